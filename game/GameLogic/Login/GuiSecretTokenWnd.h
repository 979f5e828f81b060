// The PIN pad on which the player enters a passport's secret token (app-common dialog 6). The
// opener passes a callback that gets the digits entered, or the empty text when the player
// returns or the countdown ends. The digits are a secret: they are never logged, and the buffer
// is wiped once the callback has them.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"

#include <functional>
#include <string>
#include <vector>

namespace OrvaneEngine::UI
{
class InputField;
class Text;
} // namespace OrvaneEngine::UI

namespace VqGUI::GUICtrl
{
class CtrlShowCountDown;
}

namespace GameLogic::Login
{
using SecretTokenCallBack = std::function<void(const std::string& token)>;

class GuiSecretTokenWnd : public GUIBaseWindow
{
public:
    static constexpr int kNoDigitText = 10179;
    static constexpr int kCountDownEndText = 10308;
    static constexpr int kCountDownText = 10309;

    // Shows the pad over the current dialog; the callback and countdown go to it when it is one.
    static void ShowDlg(SecretTokenCallBack callback, bool withCountDown, int seconds);

    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void SetCallBack(SecretTokenCallBack callback) { m_CallBack = std::move(callback); }
    void SetCountDown(bool on, int seconds);

    void OnNumberPress(int32_t digit);
    void OnDelPress();
    void ResetUI();
    // 0 when a digit is entered, else the text to show.
    int CheckSecretToken() const;
    void BtnSecretTokenOkClick();
    void BtnReturnClick() override;
    void DelCountDownFinish();

    // How many digits are entered, and the indicators shown ('1') or hidden ('0') in order.
    size_t DigitCount() const { return m_Digits.size(); }
    std::string ShownIndicators() const;
    size_t MaxDigits() const { return m_Indicators.size(); }

    // Parts given in code; the prefab stores them.
    void SetParts(std::vector<OrvaneEngine::RectTransformRef> indicators, OrvaneEngine::UI::InputField* input,
                  VqGUI::GUICtrl::CtrlShowCountDown* countDown, OrvaneEngine::UI::Text* label);
    void Awake();

    static MonoClass* Register(MonoImage* image);

private:
    // Hands the answer over once, wipes the digits, then closes.
    void Answer(bool withDigits);
    void WipeDigits();
    // Stops a running countdown so that its end answers nothing.
    void RetireCountDown();

    SecretTokenCallBack m_CallBack;
    uint32_t m_Showing = 0;
    std::string m_Digits;
    ScriptRef<MonoArray> m_StoredIndicators;
    std::vector<ScriptRef<MonoObject>> m_Indicators;
    ScriptRef<MonoObject> m_Input;
    ScriptRef<MonoObject> m_CountDown;
    ScriptRef<MonoObject> m_Label;
};
} // namespace GameLogic::Login
