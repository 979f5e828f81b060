// A progress bar that moves by itself while a page loads: quickly to 0.7, then creeping, and
// once told the load is done it runs to the end in a few frames and hides.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class Image;
}

namespace VqGUI::GUICtrl
{
class CtrlFakeProgress : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr float kSlowDownPoint = 0.7f;
    static constexpr float kFastStep = 0.01f;
    static constexpr float kSlowStep = 0.001f;
    static constexpr float kFinishStep = 0.2f;

    void BeginPg();
    void FinishPg();
    void Update();

    void SetFill(OrvaneEngine::UI::Image* fill);
    void set_hideWhenDone(bool hide) { m_HideWhenDone = hide; }
    // 0 fast, 1 slow, 2 finishing.
    int GetState() const { return m_State; }

    static MonoClass* Register(MonoImage* image);

private:
    ScriptRef<MonoObject> m_Fill;
    bool m_HideWhenDone = true;
    int m_State = 0;
};
} // namespace VqGUI::GUICtrl
