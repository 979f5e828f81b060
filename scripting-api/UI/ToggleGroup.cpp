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
std::string Describe(const MonoObject* object)
{
    if (object == nullptr)
        return "null";
    return ObjectRefBase(static_cast<OrvaneEngine::Object*>(const_cast<MonoObject*>(object))).ToString();
}
} // namespace

void ToggleGroup::RegisterToggle(Toggle* toggle)
{
    if (std::none_of(m_Toggles.begin(), m_Toggles.end(),
                     [toggle](const ScriptRef<Toggle>& t) { return t.Get() == toggle; }))
        m_Toggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle)
{
    const auto found = std::find_if(m_Toggles.begin(), m_Toggles.end(),
                                    [toggle](const ScriptRef<Toggle>& t) { return t.Get() == toggle; });
    if (found != m_Toggles.end())
        m_Toggles.erase(found);
}

void ToggleGroup::ValidateToggleIsInGroup(Toggle* toggle) const
{
    const bool member =
        AliveScript(toggle) && std::any_of(m_Toggles.begin(), m_Toggles.end(),
                                           [toggle](const ScriptRef<Toggle>& t) { return t.Get() == toggle; });
    if (!member)
        throw System::ArgumentException("Toggle " + Describe(toggle) + " is not part of ToggleGroup " + Describe(this));
}

// A copy of the members: a listener may add, remove or disable toggles meanwhile.
void ToggleGroup::NotifyToggleOn(Toggle* toggle)
{
    ValidateToggleIsInGroup(toggle);
    const std::vector<ScriptRef<Toggle>> members = m_Toggles;
    for (const ScriptRef<Toggle>& member : members)
        if (member.Get() != toggle)
            member->set_isOn(false);
}

bool ToggleGroup::AnyTogglesOn() const
{
    for (const ScriptRef<Toggle>& t : m_Toggles)
        if (t->get_isOn())
            return AliveScript(t.Get());
    return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle*> on;
    for (const ScriptRef<Toggle>& t : m_Toggles)
        if (t->get_isOn())
            on.push_back(t.Get());
    return on;
}

void ToggleGroup::SetAllTogglesOff()
{
    const bool oldAllowSwitchOff = m_AllowSwitchOff;
    m_AllowSwitchOff = true;
    const std::vector<ScriptRef<Toggle>> members = m_Toggles;
    for (const ScriptRef<Toggle>& member : members)
        member->set_isOn(false);
    m_AllowSwitchOff = oldAllowSwitchOff;
}

MonoClass* ToggleGroup::Register(MonoClass* uiBehaviour)
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "ToggleGroup");
    builder.Parent(uiBehaviour).CppType<ToggleGroup>();
    StoredFields fields(builder);
    fields.Bool("m_AllowSwitchOff", ORVANE_SCRIPT_FIELD_OFFSET(ToggleGroup, m_AllowSwitchOff));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
