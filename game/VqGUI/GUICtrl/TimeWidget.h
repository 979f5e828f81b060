// A clock text: the local date and time ("2026-12-20 05:48"), written again every 30 frames.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <ctime>
#include <string>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class Text;
}

namespace VqGUI::GUICtrl
{
class TimeWidget : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr float kRefreshFrames = 30.0f;

    void Awake() { SetTime(); }
    void LateUpdate();
    void SetTime();

    void SetText(OrvaneEngine::UI::Text* text);
    static std::string FormatLocalTime(std::time_t time);

    static MonoClass* Register(MonoImage* image);

private:
    ScriptRef<MonoObject> m_Text;
    float m_FrameCounter = 0.0f;
};
} // namespace VqGUI::GUICtrl
