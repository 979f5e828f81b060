// The common dialogs themselves: plain behaviours on the roots of their prefabs (none derives
// from the base window); show and close are activating and deactivating that root. Each finds
// its parts by name below its root when it wakes; a dialog whose prefab lacks a required part
// shows nothing for ShowMsg.
#pragma once

#include "game/AppLogic/ScreenParts.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/RectTransformRef.h"

#include <string>

namespace OrvaneEngine::UI
{
class Text;
class LayoutElement;
class ScrollRect;
class InputField;
} // namespace OrvaneEngine::UI

namespace VqGUI::CommonDlg
{
// A common dialog's parts: what the prefab names them.
struct DlgParts
{
    static constexpr const char* kMsg = "Msg";
    static constexpr const char* kPanel = "Panel";
    static constexpr const char* kBtnOk = "BtnOk";
    static constexpr const char* kBtnOkText = "BtnOkText";
    static constexpr const char* kBtnCancel = "BtnCancel";
    static constexpr const char* kBtnCancelText = "BtnCancelText";
    static constexpr const char* kTitle = "Title";
    static constexpr const char* kScroll = "Scroll";
    static constexpr const char* kInput = "Input";
    static constexpr const char* kLabel1 = "Label1";
    static constexpr const char* kLabel2 = "Label2";
    static constexpr const char* kBg = "Bg";
    static constexpr const char* kIcon = "Icon";
};

struct FittedMessage;

// The base of the common dialogs: its root, its parts by name and the close.
class CommonDlgBehaviour : public OrvaneEngine::MonoBehaviour
{
public:
    void Close();
    bool IsActive() const;

protected:
    void Activate();
    // The dialog's parts below its root.
    AppLogic::ScreenParts Parts() const { return AppLogic::ScreenParts(this); }
    static OrvaneEngine::RectTransformRef RectOf(const OrvaneEngine::GameObjectRef& part);
    // The message part of the ok and ok/cancel dialogs.
    FittedMessage BindMessage() const;
    // A button's answer: the dialog closes first, then the callback hears it.
    void CloseAndAnswer(const CommonDlgCallBack& callback, EnumCommonDlgResult result);
    static void SetText(OrvaneEngine::UI::Text* text, const std::string& value);
};

// The message of the ok and ok/cancel dialogs fits its text, down to the prefab's height,
// scrolling when it is taller.
struct FittedMessage
{
    OrvaneEngine::UI::Text* text = nullptr;
    OrvaneEngine::UI::LayoutElement* layout = nullptr;
    OrvaneEngine::UI::ScrollRect* scroll = nullptr;
    float minHeight = 0.0f;
    void Fit() const;
};

// A button caption with a countdown (ok and points dialogs).
struct CountdownCaption
{
    OrvaneEngine::UI::Text* caption = nullptr;
    std::string buttonText;
    int countdownSeconds = 0;
    int remainingSeconds = 0;
    float countdownStart = 0.0f;
    void Start(const std::string& text, int seconds);
    void Show() const;
    // The caption for a button text (empty: the default one) and the seconds left: the
    // countdown caption from 1 second up, else the text alone.
    static std::string CaptionText(const std::string& buttonText, int remainingSeconds);
    // One frame: whether the countdown ran out now.
    bool Tick();
};

class GuiCommonDlg::Ok : public CommonDlgBehaviour
{
public:
    void Awake();
    void Update();
    void ShowMsg(const std::string& message, const CommonDlgCallBack& callback, const std::string& buttonText,
                 int countdownSeconds);
    void ShowMsg(uint32_t textId, const CommonDlgCallBack& callback, const std::string& buttonText);
    void OnBtnOkClick();
    const CountdownCaption& Countdown() const { return m_Countdown; }
    static MonoClass* Register(MonoImage* image);

private:
    FittedMessage m_Msg;
    OrvaneEngine::GameObjectRef m_Panel, m_BtnOk;
    CommonDlgCallBack m_Callback;
    CountdownCaption m_Countdown;
};

class GuiCommonDlg::OkCancel : public CommonDlgBehaviour
{
public:
    void Awake();
    void ShowMsg(const std::string& message, const CommonDlgCallBack& callback, const std::string& title,
                 const std::string& okText, const std::string& cancelText);
    void OnBtnOkClick();
    void OnBtnCancelClick();
    static MonoClass* Register(MonoImage* image);

private:
    FittedMessage m_Msg;
    OrvaneEngine::GameObjectRef m_Panel, m_BtnOk, m_BtnCancel;
    OrvaneEngine::UI::Text* m_Title = nullptr;
    OrvaneEngine::UI::Text* m_OkCaption = nullptr;
    OrvaneEngine::UI::Text* m_CancelCaption = nullptr;
    CommonDlgCallBack m_Callback;
};

class GuiCommonDlg::Input_OkCancel : public CommonDlgBehaviour
{
public:
    void Awake();
    void ShowMsg(const std::string& message, const CommonDlgCallBackEx& callback, const std::string& title,
                 const std::string& okText, const std::string& cancelText);
    void OnBtnOkClick();
    void OnBtnCancelClick();
    static MonoClass* Register(MonoImage* image);

private:
    void Answer(EnumCommonDlgResult result);
    OrvaneEngine::UI::Text* m_Msg = nullptr;
    OrvaneEngine::GameObjectRef m_Panel, m_BtnOk, m_BtnCancel;
    OrvaneEngine::UI::Text* m_Title = nullptr;
    OrvaneEngine::UI::Text* m_OkCaption = nullptr;
    OrvaneEngine::UI::Text* m_CancelCaption = nullptr;
    OrvaneEngine::UI::InputField* m_Input = nullptr;
    CommonDlgCallBackEx m_Callback;
};

class GuiCommonDlg::Integral : public CommonDlgBehaviour
{
public:
    void Awake();
    void Update();
    // The label is accepted and not shown.
    void ShowMsg(const std::string& message, const CommonDlgCallBack& callback, const std::string& label,
                 const std::string& buttonText, int countdownSeconds);
    void ShowMsg(uint32_t textId, const CommonDlgCallBack& callback, const std::string& label);
    void OnBtnOkClick();
    static MonoClass* Register(MonoImage* image);

private:
    OrvaneEngine::UI::Text* m_Msg = nullptr;
    OrvaneEngine::UI::Text* m_Label1 = nullptr;
    OrvaneEngine::UI::Text* m_Label2 = nullptr;
    OrvaneEngine::GameObjectRef m_Panel, m_BtnOk;
    CommonDlgCallBack m_Callback;
    CountdownCaption m_Countdown;
};

class GuiCommonDlg::Tip : public CommonDlgBehaviour
{
public:
    static constexpr float kVerticalPadding = 32.0f;
    static constexpr float kHorizontalPadding = 60.0f;
    void Awake();
    void Update();
    void ShowMsg(const std::string& text, float seconds);
    void ShowMsg(int textId, float seconds);
    void Close();
    bool IsShown() const { return m_Shown; }
    float Remaining() const { return m_Remaining; }
    static MonoClass* Register(MonoImage* image);

private:
    OrvaneEngine::UI::Text* m_Msg = nullptr;
    OrvaneEngine::RectTransformRef m_MsgRect, m_Bg;
    bool m_Shown = false;
    float m_Remaining = 0.0f;
};

class GuiCommonDlg::Wait : public CommonDlgBehaviour
{
public:
    static constexpr float kVerticalPadding = 32.0f;
    static constexpr float kHorizontalPadding = 60.0f;
    static constexpr float kRevealDelay = 0.5f;
    void Awake();
    void Update();
    void ShowMsg(const std::string& message, const std::string& timeoutText, const CommonDlgCallBack& callback,
                 float timeoutSeconds, float timeoutTextSeconds);
    void ShowMsg(uint32_t messageId, uint32_t timeoutTextId, const CommonDlgCallBack& callback, float timeoutSeconds,
                 float timeoutTextSeconds);
    void Close(bool notify);
    bool IsCounting() const { return m_Counting; }
    bool IsPanelShown() const;
    bool IsShowingTimeoutText() const { return m_ShowingTimeoutText; }
    static MonoClass* Register(MonoImage* image);

private:
    void FitPanel();
    OrvaneEngine::UI::Text* m_Msg = nullptr;
    OrvaneEngine::RectTransformRef m_MsgRect, m_Panel, m_Icon;
    CommonDlgCallBack m_Callback;
    std::string m_TimeoutText;
    bool m_Counting = false;
    float m_LastRealTime = 0.0f;
    float m_Remaining = 0.0f;
    bool m_ShowingTimeoutText = false;
    float m_TimeoutTextSeconds = 0.0f;
    bool m_RevealPending = false;
    float m_RevealElapsed = 0.0f;
};

class GuiNotNetwork : public CommonDlgBehaviour
{
public:
    void Update();
    void Show();
    bool get_HideTemp() const { return m_HideTemp; }
    void set_HideTemp(bool hide);
    void RevertHideTempFlag() { m_HideTemp = m_PreviousHideTemp; }
    void BtnClick();
    // The reachability the indicator watches (the platform's unless a test gives one).
    static int Reachability();
    static void SetReachabilityForTests(std::function<int()> reachability);
    static MonoClass* Register(MonoImage* image);

private:
    bool m_HideTemp = false;
    bool m_PreviousHideTemp = false;
};
} // namespace VqGUI::CommonDlg
