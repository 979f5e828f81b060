#pragma once
// GUIEventManager: the frame's queue of user-interface events, oldest first. The platform
// layer queues events, the immediate-mode GUI dispatches them and removes those it used,
// and the player loop clears what is left at the end of every frame: events never survive
// a frame.
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/stl_allocator.h"

#include <deque>

class GUIEventManager
{
public:
    // Appends a copy; empty events (type 11) and type 16 are dropped.
    void QueueEvent(const InputEvent& event);
    // False (and out unchanged) when the queue is empty; otherwise takes the oldest.
    bool PopEvent(InputEvent& out);
    void ClearEvents() { m_Events.clear(); }
    int GetEventCount() const { return static_cast<int>(m_Events.size()); }
    // Index 0 is the oldest. An index out of range is refused: an assert entry in debug
    // builds, and an empty event (type 11) as the answer.
    const InputEvent& GetEventAtIndex(int index) const;
    // Later events move one place forward; an index out of range is refused like above.
    void RemoveEventAtIndex(int index);
    // The newest event of the display, or null.
    const InputEvent* GetLastEventForDisplay(int display) const;

private:
    bool IsIndexInRange(int index, const char* caller) const;

    std::deque<InputEvent, stl_allocator<InputEvent, kMemInput>> m_Events;
};

// Null outside run-time initialisation and clean-up.
GUIEventManager* GetGUIEventManagerPtr();
GUIEventManager& GetGUIEventManager();
