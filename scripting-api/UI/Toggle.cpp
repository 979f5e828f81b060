/*
 * Switches a widget between on and off and keeps its state, its group's list and its check mark in
 * step. Clicks, submits and set_isOn all end in Set, which settles the state with the group before
 * it starts the fade and raises the event. Enabling, disabling and set_group share SetToggleGroup
 * for joining and leaving. The group calls back into Set to switch other members off, so a
 * toggle's state must be written before its group is told.
 */
#include "scripting-api/UI/Toggle.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/ToggleGroup.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace OrvaneEngine::UI
{
namespace
{
// The fade of the check mark does not follow the colour block's duration.
constexpr float kFadeDuration = 0.1f;
} // namespace

// The event exists before the selectable's defaults are set.
Toggle::Toggle()
{
    m_OnValueChanged = new ToggleEvent();
}

Toggle::~Toggle()
{
    while (!m_Memberships.empty())
    {
        // The copied reference keeps the group alive while UnregisterToggle erases the membership
        // that points to it. That call erases nothing if the group's list lacks the toggle, so the
        // entry is popped below to let the loop end.
        ScriptRef<ToggleGroup> group = m_Memberships.back();
        group->UnregisterToggle(this);
        if (!m_Memberships.empty() && m_Memberships.back().Get() == group.Get())
            m_Memberships.pop_back();
    }
}

TransformRef Toggle::transform() const
{
    return OwnRectTransform(this);
}

void Toggle::set_group(ToggleGroup* value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}

// Replaces the stored group only with setMemberValue. OnEnable passes the stored group itself, so
// differs is false and a toggle that is on rejoins without switching the others off.
void Toggle::SetToggleGroup(ToggleGroup* newGroup, bool setMemberValue)
{
    ScriptRef<ToggleGroup> old = m_Group;
    if (AliveScript(m_Group.Get()))
        m_Group->UnregisterToggle(this);
    if (setMemberValue)
        m_Group = newGroup;
    // Registration precedes NotifyToggleOn, which throws for a toggle missing from the list.
    if (AliveScript(m_Group.Get()) && IsActive())
        m_Group->RegisterToggle(this);
    const bool differs = AliveScript(old.Get()) ? (newGroup != old.Get()) : AliveScript(newGroup);
    if (AliveScript(newGroup) && differs && m_IsOn && IsActive())
        newGroup->NotifyToggleOn(this);
}

void Toggle::Set(bool value, bool sendCallback)
{
    if (m_IsOn == value)
        return;
    m_IsOn = value;
    if (AliveScript(m_Group.Get()) && IsActive())
    {
        ToggleGroup* group = m_Group.Get();
        // Switching off the only member that is on, with allowSwitchOff false, finds none on and
        // puts true back; the fade and the event then run with true. If another member has just
        // been switched on, AnyTogglesOn finds it and this one stays off.
        if (m_IsOn || (!group->AnyTogglesOn() && !group->get_allowSwitchOff()))
        {
            m_IsOn = true;
            group->NotifyToggleOn(this);
        }
    }
    PlayEffect(m_ToggleTransition == None);
    if (sendCallback && m_OnValueChanged.Get() != nullptr)
        m_OnValueChanged->Invoke(m_IsOn);
}

void Toggle::PlayEffect(bool instant)
{
    Graphic* graphic = m_Graphic.Get();
    if (!AliveScript(graphic))
        return;
    graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : kFadeDuration, true);
}

// The active and interactable checks apply to user input only; set_isOn bypasses them.
void Toggle::InternalToggle()
{
    if (!IsActive() || !IsInteractable())
        return;
    set_isOn(!m_IsOn);
}

void Toggle::OnPointerClick(EventSystems::PointerEventData& eventData)
{
    if (eventData.button != EventSystems::PointerEventData::InputButton::Left)
        return;
    InternalToggle();
}

void Toggle::OnSubmit(EventSystems::BaseEventData&)
{
    InternalToggle();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group.Get(), false);
    PlayEffect(true);
}

void Toggle::Start()
{
    PlayEffect(true);
}

// Leaves the group's list while keeping the group, so enabling again rejoins it.
void Toggle::OnDisable()
{
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::OnDidApplyAnimationProperties()
{
    Graphic* graphic = m_Graphic.Get();
    if (graphic != nullptr)
    {
        CanvasRenderer* renderer = graphic->get_canvasRenderer();
        const float alpha = renderer != nullptr ? renderer->GetColor().a : 0.0f;
        const bool visible = !Mathf::Approximately(alpha, 0.0f);
        if (visible != m_IsOn)
        {
            // An animation can write m_IsOn without going through Set, leaving the alpha at the
            // earlier state. With alpha 0 and m_IsOn true, visible is false: m_IsOn returns to
            // false so that Set(true) sees a change instead of returning at once.
            m_IsOn = visible;
            Set(!visible, true);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

MonoClass* Toggle::Register(MonoClass* selectable)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.UI.dll");
    MonoClass* toggleEvent = Events::RegisterEventClass<ToggleEvent>(image, "OrvaneEngine.UI", "Toggle/ToggleEvent");
    ManagedClassBuilder builder(image, "OrvaneEngine.UI", "Toggle");
    builder.Parent(selectable).CppType<Toggle>();
    // The group class is registered first: the toggle refers to it.
    MonoClass* group = mono_class_from_name(image, "OrvaneEngine.UI", "ToggleGroup");
    StoredFields fields(builder);
    fields.Int("m_ToggleTransition", ORVANE_SCRIPT_FIELD_OFFSET(Toggle, m_ToggleTransition));
    fields.Class("m_Graphic", Graphic::Class(), ORVANE_SCRIPT_FIELD_OFFSET(Toggle, m_Graphic));
    fields.Class("m_Group", group, ORVANE_SCRIPT_FIELD_OFFSET(Toggle, m_Group));
    fields.Class("m_OnValueChanged", toggleEvent, ORVANE_SCRIPT_FIELD_OFFSET(Toggle, m_OnValueChanged));
    fields.Bool("m_IsOn", ORVANE_SCRIPT_FIELD_OFFSET(Toggle, m_IsOn));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
