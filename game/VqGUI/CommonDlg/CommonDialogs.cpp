/*
 * Fills, times and closes the shared message dialogs and hands the player's choice to a callback.
 * Each dialog binds its parts in Awake, and its ShowMsg stores the callback and writes the texts.
 * A button or an expired time then closes the dialog first and answers second, on a copy of the
 * callback, so an answer may open the same dialog again. Countdowns and the wait run on real time,
 * while the tip runs on game time. The network notice at the end takes no callback and hides
 * itself once a connection is back.
 */
#include "game/VqGUI/CommonDlg/CommonDialogs.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppManager.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/Global/TestHook.h"
#include "game/Network/NetWorkLogic.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/Application.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Text.h"

#include <algorithm>
#include <cmath>

namespace VqGUI::CommonDlg
{
namespace
{
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector2;

// Ids of the texts fetched through ZQ::GET_STR.
constexpr int kDefaultOkText = 10300;
constexpr int kDefaultCancelText = 10301;
// A format string that receives the button's text first and the remaining seconds second.
constexpr int kCountdownCaptionText = 10302;
constexpr int kIntegralLabel1Text = 20038;
constexpr int kIntegralLabel2Text = 20032;
// Shared by every notice and kept for the life of the process, so a replacement set by one test
// remains until it is changed again.
TestHook<std::function<int()>>& NotNetworkReachability()
{
    static TestHook<std::function<int()>> reachability;
    return reachability;
}

// Writes sizeDelta, which equals the size only where the rect's anchors coincide. An empty rect is
// skipped, so callers need not check optional parts.
void SetRectSize(const RectTransformRef& rect, float width, float height)
{
    if (rect)
        rect.set_sizeDelta(Vector2(width, height));
}
} // namespace

// ---- The base ---------------------------------------------------------------------------

void CommonDlgBehaviour::Close()
{
    // An inactive object gets no Update, so closing also halts a dialog's countdown.
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(false);
}

// Counts the parents too: a dialog under a hidden parent is not active. The const_cast only serves
// the reference type, and nothing is changed through it.
bool CommonDlgBehaviour::IsActive() const
{
    return OrvaneEngine::MonoBehaviourRef(const_cast<CommonDlgBehaviour*>(this))
        .get_gameObject()
        .get_activeInHierarchy();
}

void CommonDlgBehaviour::Activate()
{
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(true);
}

RectTransformRef CommonDlgBehaviour::RectOf(const GameObjectRef& part)
{
    return part ? RectTransformRef::From(part.get_transform()) : RectTransformRef();
}

// Must run before the first Fit. Fit writes the layout's preferred height, the same value that is
// read here as the minimum, so binding again after a tall message would raise the minimum for
// good. Parts that are missing stay null, which Fit allows for.
FittedMessage CommonDlgBehaviour::BindMessage() const
{
    FittedMessage message;
    message.text = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kMsg);
    message.layout = Parts().Get<OrvaneEngine::UI::LayoutElement>(DlgParts::kMsg);
    message.scroll = Parts().Get<OrvaneEngine::UI::ScrollRect>(DlgParts::kScroll);
    // The prefab's height is the least the message takes.
    message.minHeight = message.layout != nullptr ? message.layout->get_preferredHeight() : 0.0f;
    return message;
}

void CommonDlgBehaviour::CloseAndAnswer(const CommonDlgCallBack& callback, EnumCommonDlgResult result)
{
    // Called on a copy: an answer that opens its dialog again (a retry) replaces the dialog's
    // callback, which would free the one still running.
    const CommonDlgCallBack answer = callback;
    // Closing after the answer would hide a dialog that the answer has just opened again.
    Close();
    if (answer)
        answer(result);
}

void CommonDlgBehaviour::SetText(OrvaneEngine::UI::Text* text, const std::string& value)
{
    if (text != nullptr)
        text->set_text(value);
}

// ---- Message fitting and countdown captions -----------------------------------------------

void FittedMessage::Fit() const
{
    // The text has to be set before this runs, since the height comes from what the text now
    // needs.
    if (text == nullptr)
        return;
    const RectTransformRef rect = RectTransformRef::From(OrvaneEngine::ComponentRef(text).get_transform());
    const float preferred = text->get_preferredHeight();
    // With a minimum of 120, a text needing 80 gets 120 and no scrolling, while one needing 300
    // gets 300 and may scroll. A text needing exactly 120 may scroll as well.
    const bool tall = preferred >= minHeight;
    const float height = tall ? preferred : minHeight;
    if (rect)
        rect.set_sizeDelta(Vector2(rect.get_sizeDelta().x, height));
    // The layout gets the same height as the rect, so that a layout pass does not undo it.
    if (layout != nullptr)
        layout->set_preferredHeight(height);
    if (scroll != nullptr)
        scroll->set_vertical(tall);
}

// A count of 0 or less means no countdown: Tick then does nothing and the button waits for the
// player.
void CountdownCaption::Start(const std::string& text, int seconds)
{
    buttonText = text;
    countdownSeconds = seconds;
    remainingSeconds = seconds;
    countdownStart = GuiCommonDlg::RealTime();
}

// An empty button text falls back to the default Ok text. Below one second the number is left out,
// so the same call serves buttons without a countdown.
std::string CountdownCaption::CaptionText(const std::string& buttonText, int remainingSeconds)
{
    const std::string base = buttonText.empty() ? ZQ::GET_STR(kDefaultOkText) : buttonText;
    if (remainingSeconds < 1)
        return base;
    return ZQ::Format(ZQ::GET_STR(kCountdownCaptionText),
                      {OrvaneEngine::FormatArgument(base), OrvaneEngine::FormatArgument(remainingSeconds)});
}

void CountdownCaption::Show() const
{
    if (caption != nullptr)
        caption->set_text(CaptionText(buttonText, remainingSeconds));
}

// Returns true once, on the call in which the time runs out, and false on every other call.
bool CountdownCaption::Tick()
{
    if (countdownSeconds <= 0)
        return false;
    // Measured from the start instead of summed up frame by frame, so rounding does not build up.
    const float elapsed = GuiCommonDlg::RealTime() - countdownStart;
    // A clock that ran backwards or broke counts as no time passed.
    const int whole = std::isfinite(elapsed) && elapsed > 0.0f ? static_cast<int>(std::trunc(elapsed)) : 0;
    // Whole seconds only: 3.7 s into a countdown of 10 leaves 7. A long frame can take this below
    // zero, which counts as expired.
    remainingSeconds = countdownSeconds - whole;
    Show();
    if (remainingSeconds > 0)
        return false;
    // Ends the countdown before the owner acts on it, so that expiry is not reported again and a
    // countdown started by the answer is left untouched.
    countdownSeconds = 0;
    return true;
}

// ---- Ok ---------------------------------------------------------------------------------

void GuiCommonDlg::Ok::Awake()
{
    // The panel and the button are bound only so that ShowMsg can tell whether the dialog is
    // complete.
    m_Msg = BindMessage();
    m_Panel = Parts().Object(DlgParts::kPanel);
    m_BtnOk = Parts().Object(DlgParts::kBtnOk);
    m_Countdown.caption = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kBtnOkText);
}

void GuiCommonDlg::Ok::ShowMsg(const std::string& message, const CommonDlgCallBack& callback,
                               const std::string& buttonText, int countdownSeconds)
{
    // Comes before Activate, so that closing the dialogs cannot take down the one being shown. The
    // other dialogs here do not close their neighbours.
    GuiCommonDlg::CloseAll();
    Activate();
    // With a part missing, the dialog is active but keeps its earlier message and callback.
    if (m_Msg.text == nullptr || !m_Panel || !m_BtnOk)
        return;
    m_Callback = callback;
    // The text goes in before Fit, which measures it, and the countdown starts before Show, which
    // reads its remaining seconds.
    m_Msg.text->set_text(message);
    m_Countdown.Start(buttonText, countdownSeconds);
    m_Countdown.Show();
    m_Msg.Fit();
}

void GuiCommonDlg::Ok::ShowMsg(uint32_t textId, const CommonDlgCallBack& callback, const std::string& buttonText)
{
    ShowMsg(ZQ::GET_STR(static_cast<int>(textId)), callback, buttonText, 0);
}

// An expired countdown takes the same path as a press, so the callback receives Ok and cannot tell
// the two apart.
void GuiCommonDlg::Ok::Update()
{
    if (m_Countdown.Tick())
        OnBtnOkClick();
}

void GuiCommonDlg::Ok::OnBtnOkClick()
{
    CloseAndAnswer(m_Callback, EnumCommonDlgResult::Ok);
}

// ---- Ok/cancel --------------------------------------------------------------------------

void GuiCommonDlg::OkCancel::Awake()
{
    m_Msg = BindMessage();
    m_Panel = Parts().Object(DlgParts::kPanel);
    m_BtnOk = Parts().Object(DlgParts::kBtnOk);
    m_BtnCancel = Parts().Object(DlgParts::kBtnCancel);
    m_Title = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kTitle);
    m_OkCaption = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kBtnOkText);
    m_CancelCaption = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kBtnCancelText);
}

void GuiCommonDlg::OkCancel::ShowMsg(const std::string& message, const CommonDlgCallBack& callback,
                                     const std::string& title, const std::string& okText, const std::string& cancelText)
{
    // Checked before activation, so an incomplete dialog does not come up.
    if (m_Msg.text != nullptr && m_Panel && m_BtnOk && m_BtnCancel)
    {
        Activate();
        m_Callback = callback;
        m_Msg.text->set_text(message);
        // An empty title keeps the one already shown, whereas empty captions go back to the
        // default texts, so captions from an earlier call do not linger.
        if (!title.empty())
            SetText(m_Title, title);
        SetText(m_OkCaption, okText.empty() ? ZQ::GET_STR(kDefaultOkText) : okText);
        SetText(m_CancelCaption, cancelText.empty() ? ZQ::GET_STR(kDefaultCancelText) : cancelText);
    }
    // Needs no check of its own, since Fit returns when there is no text.
    m_Msg.Fit();
}

void GuiCommonDlg::OkCancel::OnBtnOkClick()
{
    CloseAndAnswer(m_Callback, EnumCommonDlgResult::Ok);
}

void GuiCommonDlg::OkCancel::OnBtnCancelClick()
{
    CloseAndAnswer(m_Callback, EnumCommonDlgResult::Cancel);
}

// ---- Input ok/cancel --------------------------------------------------------------------

void GuiCommonDlg::Input_OkCancel::Awake()
{
    // Bound as a plain text, not a fitted message: this dialog does not resize to what it says.
    m_Msg = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kMsg);
    m_Panel = Parts().Object(DlgParts::kPanel);
    m_BtnOk = Parts().Object(DlgParts::kBtnOk);
    m_BtnCancel = Parts().Object(DlgParts::kBtnCancel);
    m_Title = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kTitle);
    m_OkCaption = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kBtnOkText);
    m_CancelCaption = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kBtnCancelText);
    m_Input = Parts().Get<OrvaneEngine::UI::InputField>(DlgParts::kInput);
}

void GuiCommonDlg::Input_OkCancel::ShowMsg(const std::string& message, const CommonDlgCallBackEx& callback,
                                           const std::string& title, const std::string& okText,
                                           const std::string& cancelText)
{
    if (m_Msg == nullptr || !m_Panel || !m_BtnOk || !m_BtnCancel)
        return;
    Activate();
    m_Callback = callback;
    m_Msg->set_text(message);
    // Empty strings leave the title and both captions as they are, without the default texts that
    // OkCancel falls back to. A caller that depends on certain captions has to pass them each
    // time.
    if (!title.empty())
        SetText(m_Title, title);
    if (!okText.empty())
        SetText(m_OkCaption, okText);
    if (!cancelText.empty())
        SetText(m_CancelCaption, cancelText);
    // Cleared so that what was typed last time does not show up again.
    if (m_Input != nullptr)
        m_Input->set_text(std::string());
}

// The typed text is passed on for Cancel as well as Ok, and is empty when there is no input field.
void GuiCommonDlg::Input_OkCancel::Answer(EnumCommonDlgResult result)
{
    Close();
    // Read before the callback runs, because an answer that shows this dialog again clears the
    // field.
    const std::string text = m_Input != nullptr ? m_Input->get_text() : std::string();
    // On a copy: the answer may open this dialog again with a new callback.
    const CommonDlgCallBackEx answer = m_Callback;
    if (answer)
        answer(result, text);
}

void GuiCommonDlg::Input_OkCancel::OnBtnOkClick()
{
    Answer(EnumCommonDlgResult::Ok);
}

void GuiCommonDlg::Input_OkCancel::OnBtnCancelClick()
{
    Answer(EnumCommonDlgResult::Cancel);
}

// ---- Points -----------------------------------------------------------------------------

void GuiCommonDlg::Integral::Awake()
{
    m_Msg = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kMsg);
    m_Label1 = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kLabel1);
    m_Label2 = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kLabel2);
    m_Panel = Parts().Object(DlgParts::kPanel);
    m_BtnOk = Parts().Object(DlgParts::kBtnOk);
    m_Countdown.caption = Parts().Get<OrvaneEngine::UI::Text>(DlgParts::kBtnOkText);
    // The two labels carry fixed texts, so they are set once here and not in ShowMsg.
    SetText(m_Label1, ZQ::GET_STR(kIntegralLabel1Text));
    SetText(m_Label2, ZQ::GET_STR(kIntegralLabel2Text));
    // The labels and the button caption are switched on in case the prefab has them inactive;
    // those not found are skipped.
    for (OrvaneEngine::UI::Text* shown : {m_Label1, m_Label2, m_Countdown.caption})
        if (shown != nullptr)
            OrvaneEngine::ComponentRef(shown).get_gameObject().SetActive(true);
}

void GuiCommonDlg::Integral::ShowMsg(const std::string& message, const CommonDlgCallBack& callback, const std::string&,
                                     const std::string& buttonText, int countdownSeconds)
{
    // Activation precedes the check, as in Ok, but without closing other dialogs or fitting the
    // message.
    Activate();
    if (m_Msg == nullptr || !m_Panel || !m_BtnOk)
        return;
    m_Callback = callback;
    m_Msg->set_text(message);
    m_Countdown.Start(buttonText, countdownSeconds);
    m_Countdown.Show();
}

void GuiCommonDlg::Integral::ShowMsg(uint32_t textId, const CommonDlgCallBack& callback, const std::string& label)
{
    ShowMsg(ZQ::GET_STR(static_cast<int>(textId)), callback, label, std::string(), 0);
}

void GuiCommonDlg::Integral::Update()
{
    // Running out of time answers Ok, just as the button does.
    if (m_Countdown.Tick())
        OnBtnOkClick();
}

void GuiCommonDlg::Integral::OnBtnOkClick()
{
    CloseAndAnswer(m_Callback, EnumCommonDlgResult::Ok);
}

// ---- Tip --------------------------------------------------------------------------------

void GuiCommonDlg::Tip::Awake()
{
    // The rect is bound apart from the text because its width later serves as the limit for the
    // background.
    const GameObjectRef msg = Parts().Object(DlgParts::kMsg);
    m_Msg = msg ? msg.GetComponent<OrvaneEngine::UI::Text>().GetWrapper() : nullptr;
    m_MsgRect = RectOf(msg);
    m_Bg = RectOf(Parts().Object(DlgParts::kBg));
}

// A call while a tip is up replaces its text and restarts its time; tips are not queued. A
// duration of 0 or less shows the tip until the next Update.
void GuiCommonDlg::Tip::ShowMsg(const std::string& text, float seconds)
{
    if (m_Msg == nullptr)
        return;
    Activate();
    m_Msg->set_text(text);
    // The background follows the text but stops at the message rect's width: a text that would
    // need 500 in a rect of 300 gets 300 plus the padding on both sides. Without a rect there is
    // no limit.
    const float maxWidth = m_MsgRect ? m_MsgRect.get_rect().m_Width : m_Msg->get_preferredWidth();
    SetRectSize(m_Bg, std::min(m_Msg->get_preferredWidth(), maxWidth) + 2.0f * kHorizontalPadding,
                m_Msg->get_preferredHeight() + 2.0f * kVerticalPadding);
    m_Shown = true;
    // A NaN or infinite duration from a caller would keep the tip forever or never show it.
    m_Remaining = std::isfinite(seconds) ? seconds : 0.0f;
}

void GuiCommonDlg::Tip::ShowMsg(int textId, float seconds)
{
    ShowMsg(ZQ::GET_STR(textId), seconds);
}

void GuiCommonDlg::Tip::Update()
{
    if (!m_Shown)
        return;
    // Scaled game time: a paused game keeps its tip.
    m_Remaining -= OrvaneEngine::Time::get_deltaTime();
    if (m_Remaining > 0.0f)
        return;
    // Names the base's Close, because the tip has a Close of its own that hides it.
    CommonDlgBehaviour::Close();
    m_Shown = false;
}

// Clears the timer too, so activating the object without ShowMsg does not resume an old tip.
void GuiCommonDlg::Tip::Close()
{
    CommonDlgBehaviour::Close();
    m_Shown = false;
    m_Remaining = 0.0f;
}

// ---- Wait -------------------------------------------------------------------------------

void GuiCommonDlg::Wait::Awake()
{
    const GameObjectRef msg = Parts().Object(DlgParts::kMsg);
    m_Msg = msg ? msg.GetComponent<OrvaneEngine::UI::Text>().GetWrapper() : nullptr;
    m_MsgRect = RectOf(msg);
    m_Panel = RectOf(Parts().Object(DlgParts::kPanel));
    m_Icon = RectOf(Parts().Object(DlgParts::kIcon));
}

// Looks at the panel's own switch, which is off until the reveal delay has passed. A running wait
// can therefore report false.
bool GuiCommonDlg::Wait::IsPanelShown() const
{
    return m_Panel && m_Panel.get_gameObject().get_activeSelf();
}

// Starts both clocks but leaves the panel hidden at first, so a wait that is closed within the
// reveal delay never flashes it up. Calling again restarts everything with the new callback.
void GuiCommonDlg::Wait::ShowMsg(const std::string& message, const std::string& timeoutText,
                                 const CommonDlgCallBack& callback, float timeoutSeconds, float timeoutTextSeconds)
{
    if (m_Msg == nullptr)
        return;
    Activate();
    m_Callback = callback;
    m_Msg->set_text(message);
    m_TimeoutText = timeoutText;
    m_Counting = true;
    m_LastRealTime = GuiCommonDlg::RealTime();
    // A time that is not finite becomes 0, so the wait times out at its first Update instead of
    // hanging.
    m_Remaining = std::isfinite(timeoutSeconds) ? timeoutSeconds : 0.0f;
    m_ShowingTimeoutText = false;
    m_TimeoutTextSeconds = std::isfinite(timeoutTextSeconds) ? timeoutTextSeconds : 0.0f;
    if (m_Panel)
        m_Panel.get_gameObject().SetActive(false);
    m_RevealPending = true;
    m_RevealElapsed = 0.0f;
}

void GuiCommonDlg::Wait::ShowMsg(uint32_t messageId, uint32_t timeoutTextId, const CommonDlgCallBack& callback,
                                 float timeoutSeconds, float timeoutTextSeconds)
{
    // A time-out text id of 0 means no text: the wait then closes as soon as its time is up.
    ShowMsg(ZQ::GET_STR(static_cast<int>(messageId)),
            timeoutTextId != 0 ? ZQ::GET_STR(static_cast<int>(timeoutTextId)) : std::string(), callback, timeoutSeconds,
            timeoutTextSeconds);
}

void GuiCommonDlg::Wait::Update()
{
    // Real time keeps the wait running while the game's time stands still. Two stages follow each
    // other: first the wait is counted down, then the time-out text is shown for its own duration.
    const float now = GuiCommonDlg::RealTime();
    if (m_Counting)
    {
        const float delta = now - m_LastRealTime;
        if (m_RevealPending)
        {
            m_RevealElapsed += delta;
            if (m_RevealElapsed >= kRevealDelay)
            {
                if (m_Panel)
                    m_Panel.get_gameObject().SetActive(true);
                // The icon is switched on before FitPanel, which adds room only for an active
                // icon. An earlier time-out may have left it off.
                if (m_Icon)
                    m_Icon.get_gameObject().SetActive(true);
                FitPanel();
                m_RevealPending = false;
            }
        }
        m_LastRealTime = now;
        m_Remaining -= delta;
        if (m_Remaining > 0.0f)
            return;
        // Cleared before the callback, so that finding it set afterwards can only mean the answer
        // has started a new wait.
        m_Counting = false;
        // InstanceIfExists does not create the manager just for this. The connection is dropped
        // before the answer runs, so a reconnect started by the answer is not cut off.
        if (AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::InstanceIfExists();
            app != nullptr && app->AppNetwork())
        {
            LogModule::LogDebug("Wait: timed out, disconnecting the application server");
            app->AppNetwork()->DisconnectServer();
        }
        // On a copy: the answer may show the wait again (a retry), with a new callback.
        const CommonDlgCallBack answer = m_Callback;
        if (answer)
            answer(EnumCommonDlgResult::TimeOut);
        // That new wait counts its own time; this one's time-out text is no longer shown.
        if (m_Counting)
            return;
        if (m_TimeoutText.empty())
        {
            // The callback has already had its TimeOut, so closing must not notify it a second
            // time.
            Close(false);
            return;
        }
        m_ShowingTimeoutText = true;
        // Off before FitPanel, so the panel loses the icon's share of the height and the text
        // moves to the middle.
        if (m_Icon)
            m_Icon.get_gameObject().SetActive(false);
        // The time may have run out before the reveal delay, with the panel still hidden.
        if (m_Panel)
            m_Panel.get_gameObject().SetActive(true);
        m_Msg->set_text(m_TimeoutText);
        FitPanel();
        return;
    }
    if (m_ShowingTimeoutText)
    {
        // The last counting frame left its time here, so this stage starts where the wait ended.
        m_TimeoutTextSeconds -= now - m_LastRealTime;
        m_LastRealTime = now;
        if (m_TimeoutTextSeconds <= 0.0f)
            Close(false);
    }
}

// With notify set, the callback gets TimeOut even if time was left. The fields are reset before it
// is called, since a wait shown by the answer would otherwise lose its fresh values.
void GuiCommonDlg::Wait::Close(bool notify)
{
    CommonDlgBehaviour::Close();
    m_Counting = false;
    m_Remaining = 0.0f;
    m_ShowingTimeoutText = false;
    m_TimeoutTextSeconds = 0.0f;
    const CommonDlgCallBack answer = notify ? m_Callback : CommonDlgCallBack();
    if (answer)
        answer(EnumCommonDlgResult::TimeOut);
}

void GuiCommonDlg::Wait::FitPanel()
{
    if (m_Msg == nullptr || !m_Panel)
        return;
    // The width is limited to that of the message rect, as in the tip; the height follows the text
    // without a limit.
    const float maxWidth = m_MsgRect ? m_MsgRect.get_rect().m_Width : m_Msg->get_preferredWidth();
    const float width = std::min(m_Msg->get_preferredWidth(), maxWidth);
    const float preferred = m_Msg->get_preferredHeight();
    const bool icon = m_Icon && m_Icon.get_gameObject().get_activeSelf();
    const float iconHeight = icon ? m_Icon.get_rect().m_Height : 0.0f;
    if (m_MsgRect)
    {
        m_MsgRect.set_sizeDelta(Vector2(m_MsgRect.get_sizeDelta().x, preferred));
        // Half of the icon's height makes room above the text: an icon 40 high moves the message
        // down by 20, while the panel grows by the full 40.
        m_MsgRect.set_anchoredPosition(Vector2(m_MsgRect.get_anchoredPosition().x, icon ? -iconHeight / 2.0f : 0.0f));
    }
    SetRectSize(m_Panel, width + 2.0f * kHorizontalPadding, preferred + 2.0f * kVerticalPadding + iconHeight);
}

// ---- No network -------------------------------------------------------------------------

void GuiNotNetwork::Update()
{
    // Works in one direction only. Once the notice is hidden this returns at once, so a connection
    // lost again does not bring it back; that takes another Show. A reachability of 0 means no
    // network.
    if (!IsActive())
        return;
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(Reachability() == 0);
}

void GuiNotNetwork::Show()
{
    Activate();
}

// Setting it to false only records the value and does not show the notice again. The value before
// the change is kept beside the new one.
void GuiNotNetwork::set_HideTemp(bool hide)
{
    m_PreviousHideTemp = m_HideTemp;
    m_HideTemp = hide;
    if (hide)
        Close();
}

void GuiNotNetwork::BtnClick()
{
    CppInterface::CppInfoGetter::OpenSystemSetDlg();
}

// A function placed in the hook takes precedence over the engine's own answer.
int GuiNotNetwork::Reachability()
{
    return NotNetworkReachability() ? NotNetworkReachability()()
                                    : OrvaneEngine::Application::get_internetReachability();
}

void GuiNotNetwork::SetReachabilityForTests(std::function<int()> reachability)
{
    NotNetworkReachability() = std::move(reachability);
}

// ---- Registration -----------------------------------------------------------------------

namespace
{
MonoClass* BaseClass(MonoImage* image)
{
    // Each dialog's registration asks for the base, so the first call builds it and later ones
    // find it by name. The order in which the dialogs are registered therefore does not matter.
    if (MonoClass* known = mono_class_from_name(image, "VqGUI.CommonDlg", "CommonDlgBehaviour"))
        return known;
    return ManagedClassBuilder(image, "VqGUI.CommonDlg", "CommonDlgBehaviour")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<CommonDlgBehaviour>()
        .Method<&CommonDlgBehaviour::Close>("Close");
}

// A dialog's class: a common dialog behaviour of C++ type T under the dialogs' namespace.
template<class T>
ManagedClassBuilder DialogClass(MonoImage* image, const char* name)
{
    ManagedClassBuilder builder(image, "VqGUI.CommonDlg", name);
    builder.Parent(BaseClass(image)).CppType<T>();
    return builder;
}

// A dialog that counts its time on screen: Awake, then Update each frame.
template<class T>
ManagedClassBuilder TimedDialogClass(MonoImage* image, const char* name)
{
    // Handed back as a builder and not as a finished class, so that Ok and Integral can add their
    // button handler.
    ManagedClassBuilder builder = DialogClass<T>(image, name);
    builder.Method<&T::Awake>("Awake").template Method<&T::Update>("Update");
    return builder;
}

// A dialog answered by its two buttons.
template<class T>
MonoClass* OkCancelDialogClass(MonoImage* image, const char* name)
{
    return DialogClass<T>(image, name)
        .template Method<&T::Awake>("Awake")
        .template Method<&T::OnBtnOkClick>("OnBtnOkClick")
        .template Method<&T::OnBtnCancelClick>("OnBtnCancelClick");
}
} // namespace

MonoClass* GuiCommonDlg::Ok::Register(MonoImage* image)
{
    // The slash is Mono's notation for a nested class, here Ok inside GuiCommonDlg.
    return TimedDialogClass<Ok>(image, "GuiCommonDlg/Ok").Method<&Ok::OnBtnOkClick>("OnBtnOkClick");
}

MonoClass* GuiCommonDlg::OkCancel::Register(MonoImage* image)
{
    return OkCancelDialogClass<OkCancel>(image, "GuiCommonDlg/OkCancel");
}

MonoClass* GuiCommonDlg::Input_OkCancel::Register(MonoImage* image)
{
    return OkCancelDialogClass<Input_OkCancel>(image, "GuiCommonDlg/Input_OkCancel");
}

MonoClass* GuiCommonDlg::Integral::Register(MonoImage* image)
{
    return TimedDialogClass<Integral>(image, "GuiCommonDlg/Integral").Method<&Integral::OnBtnOkClick>("OnBtnOkClick");
}

MonoClass* GuiCommonDlg::Tip::Register(MonoImage* image)
{
    // Has no button handler, as a tip goes away only by time or by Close.
    return TimedDialogClass<Tip>(image, "GuiCommonDlg/Tip");
}

MonoClass* GuiCommonDlg::Wait::Register(MonoImage* image)
{
    return TimedDialogClass<Wait>(image, "GuiCommonDlg/Wait");
}

MonoClass* GuiNotNetwork::Register(MonoImage* image)
{
    // Built directly and not through the timed helper, since that one also registers an Awake.
    return ManagedClassBuilder(image, "VqGUI.CommonDlg", "GuiNotNetwork")
        .Parent(BaseClass(image))
        .CppType<GuiNotNetwork>()
        .Method<&GuiNotNetwork::Update>("Update")
        .Method<&GuiNotNetwork::BtnClick>("BtnClick");
}
} // namespace VqGUI::CommonDlg
