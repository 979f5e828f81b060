// An embedded wait indicator: its panel and spinner appear only after half a second (a quick
// answer shows nothing), and after the time-out it reports result 2 and shows a time-out text
// for a while or closes. It counts real time, so it runs on while the game is paused.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/RectTransformRef.h"

#include <cstdint>
#include <string>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class Text;
}

namespace VqGUI::GUICtrl
{
class CtrlWaitLock : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr float kPanelDelay = 0.5f;

    void ShowMsg(const std::string& text, const std::string& timeoutText, CommonDlg::CommonDlgCallBack callback,
                 float timeoutSeconds, float timeoutTextSeconds);
    // A time-out text id of 0 means no time-out text.
    void ShowMsg(uint32_t textId, uint32_t timeoutTextId, CommonDlg::CommonDlgCallBack callback, float timeoutSeconds,
                 float timeoutTextSeconds);
    void Close(bool notify);
    void Update();
    void AdjustPanel();

    void SetParts(OrvaneEngine::UI::Text* text, const OrvaneEngine::RectTransformRef& textRect,
                  const OrvaneEngine::RectTransformRef& panel, const OrvaneEngine::RectTransformRef& spinner);
    bool IsRunning() const { return m_Running; }
    bool IsShowingTimeoutText() const { return m_ShowingTimeoutText; }

    static MonoClass* Register(MonoImage* image);

private:
    void SetText(const std::string& text);

    ScriptRef<MonoObject> m_Text;
    ScriptRef<MonoObject> m_TextRect;
    ScriptRef<MonoObject> m_Panel;
    ScriptRef<MonoObject> m_Spinner;
    CommonDlg::CommonDlgCallBack m_Callback;
    std::string m_TimeoutText;
    bool m_Running = false;
    float m_LastTime = 0.0f;
    float m_TimeLeft = 0.0f;
    bool m_ShowingTimeoutText = false;
    float m_TimeoutTextTimeLeft = 0.0f;
    bool m_DelayPending = false;
    float m_DelayElapsed = 0.0f;
    float m_Margin = 32.0f;
    float m_StoredTextWidth = 0.0f;
};
} // namespace VqGUI::GUICtrl
