/*
 * Keeps the list of toggles that exclude each other and switches the rest off when one comes on.
 * Membership is recorded on both sides, in the group's list and in the toggle's m_Memberships, and
 * the two must change together. Switching a member off goes through its own set_isOn, which asks
 * this group again whether that is allowed.
 */
#include "scripting-api/UI/ToggleGroup.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Toggle.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>

namespace OrvaneEngine::UI
{
namespace
{
} // namespace

void ToggleGroup::RegisterToggle(Toggle* toggle)
{
    if (toggle == nullptr || std::find(m_Toggles.begin(), m_Toggles.end(), toggle) != m_Toggles.end())
        return;
    m_Toggles.push_back(toggle);
    // This counted reference keeps the group alive for as long as the toggle is listed, so the
    // toggle's destructor can still reach it.
    toggle->m_Memberships.emplace_back(this);
}

// Does nothing for a toggle that is not listed. The toggle's on state is left alone, and no other
// member is switched on in its place.
void ToggleGroup::UnregisterToggle(Toggle* toggle)
{
    const auto found = std::find(m_Toggles.begin(), m_Toggles.end(), toggle);
    if (found == m_Toggles.end())
        return;
    m_Toggles.erase(found);
    auto& memberships = toggle->m_Memberships;
    const auto mine = std::find_if(memberships.begin(), memberships.end(),
                                   [this](const ScriptRef<ToggleGroup>& g) { return g.Get() == this; });
    if (mine != memberships.end())
        memberships.erase(mine);
}

std::vector<ScriptRef<Toggle>> ToggleGroup::HoldMembers() const
{
    return std::vector<ScriptRef<Toggle>>(m_Toggles.begin(), m_Toggles.end());
}

void ToggleGroup::ValidateToggleIsInGroup(Toggle* toggle) const
{
    const bool member = AliveScript(toggle) && std::find(m_Toggles.begin(), m_Toggles.end(), toggle) != m_Toggles.end();
    if (!member)
        throw System::ArgumentException("Toggle " + DescribeObject(toggle) + " is not part of ToggleGroup " +
                                        DescribeObject(this));
}

// A copy of the members: a listener may add, remove or disable toggles meanwhile.
void ToggleGroup::NotifyToggleOn(Toggle* toggle)
{
    ValidateToggleIsInGroup(toggle);
    const std::vector<ScriptRef<Toggle>> members = HoldMembers();
    // Members already off return early from Set and raise no event. The others stay off because
    // the caller wrote its own on state first: with A on and B just set, A's Set(false) finds B
    // on.
    for (const ScriptRef<Toggle>& member : members)
        if (member.Get() != toggle)
            member->set_isOn(false);
}

bool ToggleGroup::AnyTogglesOn() const
{
    for (Toggle* t : m_Toggles)
        if (t->get_isOn())
            return AliveScript(t);
    return false;
}

// The pointers are not counted, so they are valid only while the members live.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle*> on;
    for (Toggle* t : m_Toggles)
        if (t->get_isOn())
            on.push_back(t);
    return on;
}

void ToggleGroup::SetAllTogglesOff()
{
    const bool oldAllowSwitchOff = m_AllowSwitchOff;
    // Without this, Set would turn the last member that is on straight back on. The saved value
    // returns once the walk is done.
    m_AllowSwitchOff = true;
    const std::vector<ScriptRef<Toggle>> members = HoldMembers();
    for (const ScriptRef<Toggle>& member : members)
        member->set_isOn(false);
    m_AllowSwitchOff = oldAllowSwitchOff;
}

MonoClass* ToggleGroup::Register(MonoClass* uiBehaviour)
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "ToggleGroup");
    builder.Parent(uiBehaviour).CppType<ToggleGroup>();
    // The member list is not stored; toggles rebuild it as they are enabled.
    StoredFields fields(builder);
    fields.Bool("m_AllowSwitchOff", ORVANE_SCRIPT_FIELD_OFFSET(ToggleGroup, m_AllowSwitchOff));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
