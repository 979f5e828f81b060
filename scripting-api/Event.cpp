#include "scripting-api/Event.h"

#include "Runtime/Input/GUIEventManager.h"

namespace OrvaneEngine
{
bool Event::PopEvent(Event& outEvent)
{
    GUIEventManager* manager = GetGUIEventManagerPtr();
    return manager != nullptr && manager->PopEvent(outEvent.m_Native);
}

std::string Event::get_commandName() const
{
    const char* name = m_Native.GetCommandName();
    return name != nullptr ? std::string(name) : std::string();
}
} // namespace OrvaneEngine
