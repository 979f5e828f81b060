/*
 * Runs a timed wait message through three phases: a hidden delay, the wait itself and an optional
 * time-out text. ShowMsg sets up the state and activates the object, then Update advances the
 * phases from the difference between two readings of the real-time clock. m_Running marks the wait
 * and m_ShowingTimeoutText the text after it; with neither set, Update does nothing. Close clears
 * both and deactivates the object. AdjustPanel refits the panel whenever Update changes what it
 * shows.
 */
#include "game/VqGUI/GUICtrl/CtrlWaitLock.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/UI/Text.h"

#include <cmath>

namespace VqGUI::GUICtrl
{
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::UI::StoredRect;

void CtrlWaitLock::SetParts(OrvaneEngine::UI::Text* text, const RectTransformRef& textRect,
                            const RectTransformRef& panel, const RectTransformRef& spinner)
{
    m_Text = text;
    m_TextRect = OrvaneEngine::UI::StoreRect(textRect);
    m_Panel = OrvaneEngine::UI::StoreRect(panel);
    m_Spinner = OrvaneEngine::UI::StoreRect(spinner);
}

void CtrlWaitLock::SetText(const std::string& text)
{
    if (auto* shown = LivePart<OrvaneEngine::UI::Text>(m_Text))
        shown->set_text(text);
}

void CtrlWaitLock::ShowMsg(const std::string& text, const std::string& timeoutText,
                           CommonDlg::CommonDlgCallBack callback, float timeoutSeconds, float timeoutTextSeconds)
{
    OwnObject(this).SetActive(true);
    m_Callback = std::move(callback);
    SetText(text);
    m_TimeoutText = timeoutText;
    m_Running = true;
    m_LastTime = Clock().RealTimeSinceStartup();
    // A time-out of 0 or less runs out in the first Update after this call.
    m_TimeLeft = FiniteOr(timeoutSeconds, 0.0f, "The wait lock's time-out");
    m_ShowingTimeoutText = false;
    m_TimeoutTextTimeLeft = FiniteOr(timeoutTextSeconds, 0.0f, "The wait lock's time-out text duration");
    SetShown(m_Panel, false);
    // Update shows the panel once this delay has run; showing the lock again starts the delay
    // anew.
    m_DelayPending = true;
    m_DelayElapsed = 0.0f;
}

// Looks the texts up and passes them to the string version. The empty string used for id 0 is what
// makes Update close the lock straight after the time-out.
void CtrlWaitLock::ShowMsg(uint32_t textId, uint32_t timeoutTextId, CommonDlg::CommonDlgCallBack callback,
                           float timeoutSeconds, float timeoutTextSeconds)
{
    using GameContent::Config::StrDefConfig;
    const std::string timeoutText =
        timeoutTextId == 0 ? std::string() : StrDefConfig::GetStrById(static_cast<int>(timeoutTextId));
    ShowMsg(StrDefConfig::GetStrById(static_cast<int>(textId)), timeoutText, std::move(callback), timeoutSeconds,
            timeoutTextSeconds);
}

// The state is cleared before the callback runs, so a ShowMsg made from inside it is not undone
// here.
void CtrlWaitLock::Close(bool notify)
{
    OwnObject(this).SetActive(false);
    m_Running = false;
    m_ShowingTimeoutText = false;
    m_DelayPending = false;
    m_TimeLeft = 0.0f;
    m_TimeoutTextTimeLeft = 0.0f;
    m_DelayElapsed = 0.0f;
    // A copy: the callback may show the lock again with a new one.
    if (notify && m_Callback)
    {
        const CommonDlg::CommonDlgCallBack callback = m_Callback;
        callback(CommonDlg::EnumCommonDlgResult::TimeOut);
    }
}

void CtrlWaitLock::Update()
{
    const float now = Clock().RealTimeSinceStartup();
    if (m_Running)
    {
        const float dt = now - m_LastTime;
        // Comes before the time-out test, so one long frame that passes both limits still shows
        // the panel.
        if (m_DelayPending)
        {
            m_DelayElapsed += dt;
            if (m_DelayElapsed >= kPanelDelay)
            {
                SetShown(m_Panel, true);
                SetShown(m_Spinner, true);
                // Must follow the two SetShown calls, because the text width depends on whether
                // the spinner is shown.
                AdjustPanel();
                m_DelayPending = false;
            }
        }
        m_LastTime = now;
        m_TimeLeft -= dt;
        if (m_TimeLeft > 0.0f)
            return;
        // Cleared before the callback so that a true value afterwards can only mean the lock was
        // started again.
        m_Running = false;
        if (m_Callback)
        {
            const CommonDlg::CommonDlgCallBack callback = m_Callback;
            callback(CommonDlg::EnumCommonDlgResult::TimeOut);
            // The owner may have closed or restarted the lock from its callback.
            if (m_Running || !OwnObject(this).get_activeSelf())
                return;
        }
        if (m_TimeoutText.empty())
        {
            // No notification: the callback has already had its result above.
            Close(false);
            return;
        }
        m_ShowingTimeoutText = true;
        SetShown(m_Spinner, false);
        SetText(m_TimeoutText);
        AdjustPanel();
        return;
    }
    if (!m_ShowingTimeoutText)
        return;
    // m_LastTime still holds the frame of the time-out, so the text's duration counts from there.
    m_TimeoutTextTimeLeft -= now - m_LastTime;
    m_LastTime = now;
    if (m_TimeoutTextTimeLeft <= 0.0f)
        Close(false);
}

// Sets the text's width, then its height, then the panel's height; each step uses the one before
// it. With any part gone it changes nothing.
void CtrlWaitLock::AdjustPanel()
{
    auto* text = LivePart<OrvaneEngine::UI::Text>(m_Text);
    const RectTransformRef textRect = StoredRect(m_TextRect);
    const RectTransformRef panel = StoredRect(m_Panel);
    const RectTransformRef spinner = StoredRect(m_Spinner);
    if (text == nullptr || !textRect || !panel || !spinner)
        return;
    // The width is measured once and kept as the base, so the spinner's width never piles up. With
    // a base of 300 and a spinner of 40, the text is 340 wide without the spinner and 300 again
    // when it returns.
    if (std::fabs(m_StoredTextWidth) < 0.00001f)
        m_StoredTextWidth = textRect.get_rect().get_width();
    float width = m_StoredTextWidth;
    // Without the spinner the text takes its place.
    if (!IsShown(m_Spinner))
        width += spinner.get_rect().get_width();
    textRect.SetSizeWithCurrentAnchors(RectTransformRef::Axis::Horizontal, width);
    textRect.SetSizeWithCurrentAnchors(RectTransformRef::Axis::Vertical, text->get_preferredHeight());
    // One margin above and one below: a text 50 high gives 50 + 2 * 32 = 114 with the default
    // margin.
    panel.SetSizeWithCurrentAnchors(RectTransformRef::Axis::Vertical,
                                    textRect.get_rect().get_height() + 2.0f * m_Margin);
}

MonoClass* CtrlWaitLock::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "CtrlWaitLock")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<CtrlWaitLock>()
        .Method<&CtrlWaitLock::Update>("Update");
}
} // namespace VqGUI::GUICtrl
