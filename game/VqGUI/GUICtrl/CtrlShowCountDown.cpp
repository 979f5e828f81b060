#include "game/VqGUI/GUICtrl/CtrlShowCountDown.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <algorithm>
#include <cmath>

namespace VqGUI::GUICtrl
{
void CtrlShowCountDown::SetText(OrvaneEngine::UI::Text* text)
{
    m_Text = text;
}

void CtrlShowCountDown::Show(uint32_t stringId, bool withSeconds)
{
    auto* text = LivePart<OrvaneEngine::UI::Text>(m_Text);
    if (text == nullptr)
        return;
    // The table comes with the downloaded resources: a text of it that is no format is shown
    // as it stands, so the countdown and its caller go on.
    const int id = static_cast<int>(stringId);
    text->set_text(withSeconds ? GameContent::Config::FormatStr(id, {m_SecondsLeft})
                               : GameContent::Config::StrDefConfig::GetStrById(id));
}

void CtrlShowCountDown::StartCountdown(uint32_t formatId, uint32_t finishedId, int seconds, DelCountDownFinish onFinish)
{
    m_FormatId = formatId;
    m_FinishedId = finishedId;
    m_Seconds = seconds;
    m_OnFinish = std::move(onFinish);
    m_SecondsLeft = seconds;
    Show(m_FormatId, true);
    m_Counting = true;
    m_StartTime = Clock().RealTimeSinceStartup();
}

int CtrlShowCountDown::SecondsLeftNow() const
{
    float elapsed = Clock().RealTimeSinceStartup() - m_StartTime;
    if (!std::isfinite(elapsed) || elapsed < 0.0f)
        elapsed = 0.0f;
    // Far past the end the whole seconds would overflow an int; the countdown is over anyway.
    if (elapsed >= static_cast<float>(m_Seconds) + 1.0f)
        return std::min(m_Seconds, 0);
    return m_Seconds - static_cast<int>(elapsed);
}

void CtrlShowCountDown::Update()
{
    if (!m_Counting)
        return;
    const int left = SecondsLeftNow();
    if (left < 1)
    {
        m_SecondsLeft = left;
        StopCountdown();
        return;
    }
    // The text changes with the whole seconds only.
    if (left == m_SecondsLeft)
        return;
    m_SecondsLeft = left;
    Show(m_FormatId, true);
}

void CtrlShowCountDown::StopCountdown()
{
    Show(m_FinishedId, false);
    m_Counting = false;
    // A copy: the callback may start the next countdown.
    if (m_OnFinish)
    {
        const DelCountDownFinish onFinish = m_OnFinish;
        onFinish();
    }
}

int CtrlShowCountDown::GetLeaveTime() const
{
    return std::max(SecondsLeftNow(), 0);
}

MonoClass* CtrlShowCountDown::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "VqGUI.GUICtrl", "CtrlShowCountDown");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<CtrlShowCountDown>()
        .Method<&CtrlShowCountDown::Update>("Update");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("m_Text",
                 mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "Text"),
                 ORVANE_SCRIPT_FIELD_OFFSET(CtrlShowCountDown, m_Text));
    return builder;
}
} // namespace VqGUI::GUICtrl
