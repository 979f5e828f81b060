/*
 * Draws the lock rows and passes switch presses on to the dialog in the scene. Changes of state go
 * through SetRow, which sets switch and text together, and the switch doubles as the row's own
 * state: 2 blocks presses, and the game row counts down only while it is 1. The countdown keeps no
 * running sum; DoCountDown works out the time left from the start value and start time noted by
 * StartCountDown. When nothing is left, the dialog is asked for the lock state again.
 */
#include "game/AppLogic/MainScene/SecretTool/GuiSecretLockPanels.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/SecretTool/GuiSecretLockDlg.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/GUICtrl/CtrlSwitch.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/Color.h"
#include "scripting-api/UI/Text.h"

#include <cmath>

namespace AppLogic::MainScene::SecretTool
{
namespace
{
using VqGUI::GUICtrl::CtrlSwitch;
using VqGUI::GUICtrl::EnumSwitchState;

constexpr OrvaneEngine::Color kDim(1.0f, 1.0f, 1.0f, 0.5f);
constexpr OrvaneEngine::Color kGameLocked(1.0f, 0.258f, 0.0f, 1.0f);
constexpr OrvaneEngine::Color kLogonLocked(0.59f, 0.933f, 0.101f, 1.0f);
constexpr int32_t kDay = 86400;
} // namespace

// ---- Both rows ----

void GuiLockPanelBase::SetRow(int switchState, const std::string& text, const OrvaneEngine::Color& colour)
{
    const ScreenParts parts(this);
    // Switch and text are looked up on each call and set independently, so a row that lacks one of
    // them still updates the other.
    if (CtrlSwitch* control = parts.Get<CtrlSwitch>(kSwitchPart))
        control->set_SwitchState(static_cast<EnumSwitchState>(switchState));
    if (OrvaneEngine::UI::Text* status = parts.Get<OrvaneEngine::UI::Text>(kStatusPart))
    {
        status->set_text(text);
        status->set_color(colour);
    }
}

int GuiLockPanelBase::SwitchState() const
{
    const CtrlSwitch* control = ScreenParts(const_cast<GuiLockPanelBase*>(this)).Get<CtrlSwitch>(kSwitchPart);
    // -1 equals none of the states compared here, so a row without a switch is never busy and
    // never counts down.
    return control != nullptr ? static_cast<int>(control->get_SwitchState()) : -1;
}

std::string GuiLockPanelBase::StatusText() const
{
    return ScreenParts(const_cast<GuiLockPanelBase*>(this)).Text(kStatusPart);
}

void GuiLockPanelBase::SetWaitingStatus()
{
    SetRow(2, ZQ::GET_STR(kWaitingTextId), kDim);
}

void GuiLockPanelBase::SetQueryingStatus()
{
    SetRow(2, ZQ::GET_STR(kQueryingTextId), kDim);
}

// ---- The game lock ----

void GuiGameLockPanel::SetLockStatue(int32_t remainSeconds)
{
    // Stored first, because GetShowText reads m_Remain. A value of 0 or less is kept as well and
    // makes DoCountDown return at once.
    m_Remain = remainSeconds;
    SetRow(1, GetShowText(), kGameLocked);
    // A time below one second is no countdown: the row just shows the lock.
    if (remainSeconds >= 1)
        StartCountDown();
}

void GuiGameLockPanel::RestoreLockStatus()
{
    // The start values stay untouched, so time spent in a busy state is not lost: with a start of
    // 100 and 5 seconds passed, the next Update goes straight to 95.
    SetRow(1, GetShowText(), kGameLocked);
}

void GuiGameLockPanel::SetUnLockStatue()
{
    // m_Remain keeps its old value here; the switch at 0 is what stops the countdown.
    SetRow(0, ZQ::GET_STR(kUnlockedTextId), kDim);
}

void GuiGameLockPanel::StartCountDown()
{
    ScreenParts(this).SetText(kStatusPart, GetShowText());
    // These two form one pair: elapsed time is measured from m_StartTime and taken off
    // m_StartRemain, so one must not be changed without the other.
    m_StartRemain = m_Remain;
    m_StartTime = VqGUI::Clock().RealTimeSinceStartup();
}

std::string GuiGameLockPanel::GetShowText() const
{
    return ShowTextFor(m_Remain);
}

std::string GuiGameLockPanel::ShowTextFor(int32_t remainSeconds)
{
    const int32_t remain = remainSeconds > 0 ? remainSeconds : 0;
    // The part day is dropped: 90061 seconds read as 1 day, while 86399 falls through to 23 hours,
    // 59 minutes and 59 seconds.
    if (remain / kDay >= 1)
        return ZQ::Format(ZQ::GET_STR(kDaysTextId), {OrvaneEngine::FormatArgument(remain / kDay)});
    const int32_t hours = remain / 3600;
    const int32_t rest = remain % 3600;
    return ZQ::Format(ZQ::GET_STR(kTimeTextId),
                      {OrvaneEngine::FormatArgument(hours), OrvaneEngine::FormatArgument(rest / 60),
                       OrvaneEngine::FormatArgument(rest % 60)});
}

void GuiGameLockPanel::Update()
{
    DoCountDown();
}

void GuiGameLockPanel::DoCountDown()
{
    if (SwitchState() != 1 || m_Remain <= 0)
        return;
    const float elapsed = VqGUI::Clock().RealTimeSinceStartup() - m_StartTime;
    // A clock that goes back counts as no time passed.
    const int64_t whole = std::isfinite(elapsed) && elapsed > 0.0f ? static_cast<int64_t>(elapsed) : 0;
    // Taking whole seconds off the start value avoids drift between frames: 3662 with 1.2 seconds
    // passed gives 3661. The 64-bit subtraction cannot overflow for ordinary clock times, and the
    // clamp keeps the result from going below zero.
    int64_t remain = static_cast<int64_t>(m_StartRemain) - whole;
    if (remain < 0)
        remain = 0;
    // Texts are compared, not seconds, so the label is written only when it really changes, which
    // is once a day while days are shown.
    const std::string before = GetShowText();
    m_Remain = static_cast<int32_t>(remain);
    const std::string now = GetShowText();
    if (now != before)
        ScreenParts(this).SetText(kStatusPart, now);
    // Reached once per countdown, as m_Remain was above zero on entry and the test at the top
    // returns from now on. It stays last because an answer may set new start values through
    // SetLockStatue.
    if (m_Remain <= 0)
        GuiSecretLockDlg::ReflashLockState();
}

void GuiGameLockPanel::BtnSwitchClick()
{
    if (IsBusy())
        return;
    GuiSecretLockDlg::SendChangeGameLockStateReq();
}

MonoClass* GuiGameLockPanel::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.SecretTool", "GuiGameLockPanel")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiGameLockPanel>()
        .Method<&GuiGameLockPanel::Update>("Update")
        .Method<&GuiGameLockPanel::BtnSwitchClick>("BtnSwitchClick");
}

// ---- The logon lock ----

void GuiLogonLockPanel::SetLockStatue()
{
    SetRow(1, ZQ::GET_STR(kOnTextId), kLogonLocked);
}

void GuiLogonLockPanel::SetUnLockStatue()
{
    SetRow(0, ZQ::GET_STR(kOffTextId), kDim);
}

void GuiLogonLockPanel::BtnSwitchClick()
{
    if (IsBusy())
        return;
    GuiSecretLockDlg::SendChangeLogonLockStateReq();
}

MonoClass* GuiLogonLockPanel::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.SecretTool", "GuiLogonLockPanel")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiLogonLockPanel>()
        .Method<&GuiLogonLockPanel::BtnSwitchClick>("BtnSwitchClick");
}
} // namespace AppLogic::MainScene::SecretTool
