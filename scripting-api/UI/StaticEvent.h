#pragma once
// StaticEvent: a process-wide event of the script API, a list of listeners that are each a
// function and its target (removal matches both, the last one added first, as a delegate list
// removes). Raising calls a snapshot of the list, taken into a pooled list, so listeners may
// come and go during the call and a steady-state raise allocates nothing. ActionList is the same
// over delegates: a multicast delegate whose listeners are combined and removed by equality.
#include "scripting-api/Delegate.h"
#include "scripting-api/UI/ListPool.h"

#include <vector>

namespace OrvaneEngine::UI
{
template<class... Args>
class StaticEvent
{
public:
    using Method = void (*)(void* target, Args... args);

    void Add(Method method, void* target) { m_Listeners.push_back({method, target}); }
    void Remove(Method method, void* target)
    {
        for (size_t i = m_Listeners.size(); i-- > 0;)
            if (m_Listeners[i].method == method && m_Listeners[i].target == target)
            {
                m_Listeners.erase(m_Listeners.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    void Invoke(Args... args) const
    {
        PooledList<Listener> snapshot;
        snapshot->assign(m_Listeners.begin(), m_Listeners.end());
        for (const Listener& listener : *snapshot)
            listener.method(listener.target, args...);
    }
    void Clear() { m_Listeners.clear(); }

private:
    struct Listener
    {
        Method method;
        void* target;
    };
    std::vector<Listener> m_Listeners;
};

template<class... Args>
class ActionList
{
public:
    // Combines the action in (a null one changes nothing).
    void Add(OrvaneAction<Args...> action)
    {
        if (action)
            m_Actions.push_back(std::move(action));
    }
    // Removes the last action equal to this one.
    void Remove(const OrvaneAction<Args...>& action)
    {
        for (size_t i = m_Actions.size(); i-- > 0;)
            if (m_Actions[i] == action)
            {
                m_Actions.erase(m_Actions.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    bool Empty() const { return m_Actions.empty(); }
    void Invoke(Args... args) const
    {
        if (m_Actions.empty())
            return;
        PooledList<OrvaneAction<Args...>> snapshot;
        snapshot->assign(m_Actions.begin(), m_Actions.end());
        for (const OrvaneAction<Args...>& action : *snapshot)
            action(args...);
    }
    void Clear() { m_Actions.clear(); }

private:
    std::vector<OrvaneAction<Args...>> m_Actions;
};
} // namespace OrvaneEngine::UI
