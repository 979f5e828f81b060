#include "scripting-api/UI/EventSystems/EventTrigger.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace OrvaneEngine::EventSystems
{
EventTrigger::EntryList& EventTrigger::get_triggers()
{
    if (!m_Triggers)
        m_Triggers = std::make_shared<EntryList>();
    return *m_Triggers;
}

void EventTrigger::Execute(EventTriggerType id, BaseEventData& eventData)
{
    // Entries added by a callback wait for the next event; the list is held so a callback that
    // replaces it does not pull it away mid-walk, and the bound is checked again should one
    // remove entries.
    const std::shared_ptr<EntryList> entries = m_Triggers;
    if (!entries)
        return;
    const size_t count = entries->size();
    for (size_t i = 0; i < count && i < entries->size(); ++i)
    {
        const Entry& entry = (*entries)[i];
        if (entry.triggerType != id || entry.response == nullptr)
            continue;
        const ScriptRef<TriggerEvent> response = entry.response;
        response->Invoke(&eventData);
    }
}

MonoClass* EventTrigger::Register()
{
    MonoImage* ui = mono_orvane_register_image("OrvaneEngine.UI.dll");
    MonoImage* engine = mono_orvane_register_image("OrvaneEngine.dll");
    Events::RegisterEventClass<TriggerEvent>(ui, "OrvaneEngine.EventSystems", "EventTrigger/TriggerEvent");
    return ManagedClassBuilder(ui, "OrvaneEngine.EventSystems", "EventTrigger")
        .Parent(mono_class_from_name(engine, "OrvaneEngine", "MonoBehaviour"))
        .CppType<EventTrigger>();
}
} // namespace OrvaneEngine::EventSystems
