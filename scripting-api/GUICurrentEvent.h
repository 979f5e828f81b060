#pragma once
// The event a GUI control handles: Event.current, or outside the dispatcher (a test, a script's
// own call) the display's master event.
#include "scripting-api/Event.h"

namespace OrvaneEngine
{
inline Event& GUICurrentEventOrMaster()
{
    Event* current = Event::get_current();
    if (current == nullptr)
    {
        Event::set_current(nullptr);
        current = Event::get_current();
    }
    return *current;
}
} // namespace OrvaneEngine
