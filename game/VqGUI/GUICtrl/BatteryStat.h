#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine
{
struct Color;
}

namespace VqGUI::GUICtrl
{
// The fill of a battery gauge: the device's battery level (0 to 1), read again every 30
// frames.
class BatteryStat : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr float kRefreshFrames = 30.0f;

    void Awake();
    void LateUpdate();
    void SetColor(const OrvaneEngine::Color& color);
    // The platform's level; negative when unknown.
    static float GetBatteryQuantity();

    void SetGraphics(MonoObject* outline, MonoObject* fill)
    {
        m_Outline = outline;
        m_Fill = fill;
    }

    static MonoClass* Register(MonoImage* image);

private:
    void Refresh();

    ScriptRef<MonoObject> m_Outline;
    ScriptRef<MonoObject> m_Fill;
    float m_FrameCounter = 0.0f;
};
} // namespace VqGUI::GUICtrl
