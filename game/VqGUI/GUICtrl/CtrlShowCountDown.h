// A whole-second countdown shown in a text: a string-table format takes the seconds left, a
// second string is shown at the end, when the finish callback is also called. Real time.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstdint>
#include <functional>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class Text;
}

namespace VqGUI::GUICtrl
{
using DelCountDownFinish = std::function<void()>;

class CtrlShowCountDown : public OrvaneEngine::MonoBehaviour
{
public:
    void StartCountdown(uint32_t formatId, uint32_t finishedId, int seconds, DelCountDownFinish onFinish);
    void StopCountdown();
    // At least 0.
    int GetLeaveTime() const;
    bool get_IsCountdowning() const { return m_Counting; }
    void Update();

    void SetText(OrvaneEngine::UI::Text* text);

    static MonoClass* Register(MonoImage* image);

private:
    int SecondsLeftNow() const;
    void Show(uint32_t stringId, bool withSeconds);

    ScriptRef<MonoObject> m_Text;
    DelCountDownFinish m_OnFinish;
    uint32_t m_FormatId = 0;
    uint32_t m_FinishedId = 0;
    int m_Seconds = 60;
    bool m_Counting = false;
    float m_StartTime = 0.0f;
    int m_SecondsLeft = 0;
};
} // namespace VqGUI::GUICtrl
