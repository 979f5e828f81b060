/*
 * Shows a switch's state by activating its parts and sliding its knob. Awake works out the knob's
 * two resting places from the wired rectangles and then enters Off. State changes, from a touch or
 * from the owner, go through set_SwitchState, which stores the value and has ShowAni apply it. No
 * callback is raised on a change, so an owner reads the state with get_SwitchState.
 */
#include "game/VqGUI/GUICtrl/CtrlSwitch.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/Tween/Tween.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::GUICtrl
{
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::UI::StoredRect;

void CtrlSwitch::SetParts(const RectTransformRef& onBackground, const RectTransformRef& offBackground,
                          const RectTransformRef& knob, const RectTransformRef& waiting)
{
    m_OnBackground = OrvaneEngine::UI::StoreRect(onBackground);
    m_OffBackground = OrvaneEngine::UI::StoreRect(offBackground);
    m_Knob = OrvaneEngine::UI::StoreRect(knob);
    m_Waiting = OrvaneEngine::UI::StoreRect(waiting);
}

void CtrlSwitch::Awake()
{
    const RectTransformRef on = StoredRect(m_OnBackground);
    const RectTransformRef off = StoredRect(m_OffBackground);
    const RectTransformRef knob = StoredRect(m_Knob);
    if (on && off && knob)
    {
        // The knob rests with its outer edge on the outer edge of a background. With both
        // backgrounds 100 wide at x 0 and a knob 40 wide, the places are -50 + 20 = -30 and 50 -
        // 20 = 30. The sums take the pivots to be centred.
        const float knobHalf = knob.get_rect().get_width() / 2.0f;
        const float knobY = knob.get_anchoredPosition().y;
        m_KnobOffPosition =
            OrvaneEngine::Vector2(off.get_anchoredPosition().x - off.get_rect().get_width() / 2.0f + knobHalf, knobY);
        m_KnobOnPosition =
            OrvaneEngine::Vector2(on.get_anchoredPosition().x + on.get_rect().get_width() / 2.0f - knobHalf, knobY);
    }
    // Runs even when a part is missing, and replaces any state that was set before Awake.
    set_SwitchState(EnumSwitchState::Off);
}

void CtrlSwitch::set_SwitchState(EnumSwitchState state)
{
    // There is no test for an unchanged state: setting Off or On again also starts the slide
    // again.
    m_State = state;
    ShowAni();
}

void CtrlSwitch::MoveKnob(float x)
{
    const OrvaneEngine::GameObjectRef knob = PartObject(m_Knob);
    if (!knob)
        return;
    // A touch during the slide sends the knob the other way from where it is.
    Tween::StopByName(knob, kKnobTween);
    Tween::TweenArgs args;
    args.name = kKnobTween;
    args.to = x;
    args.time = kKnobSeconds;
    args.easeType = Tween::kEaseOutSine;
    Tween::MoveLocalXTo(knob, args);
}

void CtrlSwitch::ShowAni()
{
    switch (m_State)
    {
    case EnumSwitchState::Off:
        SetShown(m_OnBackground, false);
        SetShown(m_OffBackground, true);
        SetShown(m_Knob, true);
        SetShown(m_Waiting, false);
        MoveKnob(m_KnobOffPosition.x);
        break;
    case EnumSwitchState::On:
        SetShown(m_OnBackground, true);
        SetShown(m_OffBackground, false);
        SetShown(m_Knob, true);
        SetShown(m_Waiting, false);
        MoveKnob(m_KnobOnPosition.x);
        break;
    case EnumSwitchState::Waiting:
        // No slide is started for this state; the knob gets its next target when Off or On is
        // entered.
        SetShown(m_OnBackground, false);
        SetShown(m_OffBackground, false);
        SetShown(m_Knob, false);
        SetShown(m_Waiting, true);
        break;
    default:
        // Any other value is kept and shows nothing.
        break;
    }
}

void CtrlSwitch::OnTouch()
{
    switch (m_State)
    {
    case EnumSwitchState::Off:
        set_SwitchState(EnumSwitchState::Waiting);
        break;
    case EnumSwitchState::Waiting:
        set_SwitchState(EnumSwitchState::On);
        break;
    // Takes On and also any unknown value, so a touch brings the switch back to a known state.
    default:
        set_SwitchState(EnumSwitchState::Off);
        break;
    }
}

MonoClass* CtrlSwitch::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "VqGUI.GUICtrl", "CtrlSwitch");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<CtrlSwitch>()
        .Method<&CtrlSwitch::Awake>("Awake")
        .Method<&CtrlSwitch::OnTouch>("OnTouch");
    // The prefab's wiring.
    OrvaneEngine::UI::StoredFields fields(builder);
    // Each entry ties a field name to the offset of its member, so adding or renaming a part means
    // changing this list too. The fields are added before the builder is turned into the returned
    // class.
    fields.Engine("m_OnBackground", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(CtrlSwitch, m_OnBackground));
    fields.Engine("m_OffBackground", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(CtrlSwitch, m_OffBackground));
    fields.Engine("m_Knob", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(CtrlSwitch, m_Knob));
    fields.Engine("m_Waiting", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(CtrlSwitch, m_Waiting));
    return builder;
}
} // namespace VqGUI::GUICtrl
