/*
 * Holds pending GUI events in a deque, appended at the back and popped from the front, so they
 * leave in the order they came. Access and removal by index share one range check that runs before
 * the deque is touched. The accessors at the end hand out the one shared queue, which the runtime
 * creates at its initialisation.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstdlib>

namespace
{
RuntimeStatic<GUIEventManager> s_GUIEventManager(kMemInput, kDefaultMemoryAlignment, "GUIEventManager",
                                                 "s_GUIEventManager",
                                                 RuntimeStatic<GUIEventManager>::kInitializeAtRuntimeInit, 0);
} // namespace

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == InputEvent::kNeverQueued)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

bool GUIEventManager::IsIndexInRange(int index, const char* caller) const
{
    if (index >= 0 && index < GetEventCount())
        return true;
#ifndef NDEBUG
    DebugStringToFile(Format("%s: index %d is out of range (%d events)", caller, index, GetEventCount()).c_str(), 0, "",
                      __LINE__, kLogModeAssert);
#endif
    return false;
}

const InputEvent& GUIEventManager::GetEventAtIndex(int index) const
{
    // Static, so that the returned reference outlives the call.
    static const InputEvent s_EmptyEvent;
    if (!IsIndexInRange(index, "GetEventAtIndex"))
        return s_EmptyEvent;
    // Refers into the queue itself: copy the event before removing it or clearing the queue.
    return m_Events[static_cast<size_t>(index)];
}

void GUIEventManager::RemoveEventAtIndex(int index)
{
    if (!IsIndexInRange(index, "RemoveEventAtIndex"))
        return;
    m_Events.erase(m_Events.begin() + index);
}

const InputEvent* GUIEventManager::GetLastEventForDisplay(int display) const
{
    // Walks from the back, so the first match is the newest.
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
    {
        if (it->displayIndex == display)
            return &*it;
    }
    return nullptr;
}

GUIEventManager* GetGUIEventManagerPtr()
{
    return s_GUIEventManager.Get();
}

GUIEventManager& GetGUIEventManager()
{
    // Only a caller that runs before run-time initialisation gets here without a queue.
    if (!s_GUIEventManager.IsInitialized())
        std::abort();
    return *s_GUIEventManager;
}
