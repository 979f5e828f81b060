#pragma once
// ToggleGroup: the toggles registered with it are exclusive; with allowSwitchOff all of them
// may be off. Switching one on switches the others off first, each raising its own event.
#include "scripting-api/UI/EventSystems/UIBehaviour.h"

#include <vector>

namespace OrvaneEngine::UI
{
class Toggle;

class ToggleGroup : public EventSystems::UIBehaviour
{
public:
    bool get_allowSwitchOff() const { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Switches every other member off. A toggle that is not a member raises ArgumentException
    // naming the toggle and the group, and nothing changes.
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn() const;
    // The members that are on, in list order, as they are now.
    std::vector<Toggle*> ActiveToggles() const;
    // Every member off, even when switching off is not allowed.
    void SetAllTogglesOff();

    const std::vector<Toggle*>& TogglesForTests() const { return m_Toggles; }

    static MonoClass* Register(MonoClass* uiBehaviour);

    // ---- Stored ----
    bool m_AllowSwitchOff = false;

private:
    void ValidateToggleIsInGroup(Toggle* toggle) const;
    // Strong references to the members for one walk: a listener may remove or destroy them.
    std::vector<ScriptRef<Toggle>> HoldMembers() const;

    // Not counted: a toggle holds its group, so the group's list must not hold the toggle. Each
    // toggle leaves the lists it is in when it dies.
    std::vector<Toggle*> m_Toggles;
};
} // namespace OrvaneEngine::UI
