// A multicast listener of the event bus: an ordered invocation list of delegates that take the
// same arguments. One value may hold several delegates, and the same delegate more than once.
#pragma once

#include "scripting-api/Delegate.h"

#include <algorithm>
#include <vector>

template<class... Args>
class MessageHandler
{
public:
    using Single = Delegate<void(Args...)>;

    MessageHandler() = default;
    MessageHandler(Single d)
    {
        if (d)
            m_List.push_back(d);
    }

    template<auto Method, class T>
    static MessageHandler Bind(T* target)
    {
        return MessageHandler(Single::template Bind<Method>(target));
    }
    template<auto Function>
    static MessageHandler Bind()
    {
        return MessageHandler(Single::template Bind<Function>());
    }

    bool IsEmpty() const { return m_List.empty(); }
    const std::vector<Single>& InvocationList() const { return m_List; }

    // Appends the other value's invocation list.
    void Combine(const MessageHandler& other) { m_List.insert(m_List.end(), other.m_List.begin(), other.m_List.end()); }

    // Removes the last occurrence of the other value's whole invocation list; false when it
    // does not occur.
    bool RemoveLast(const MessageHandler& other)
    {
        if (other.m_List.empty() || other.m_List.size() > m_List.size())
            return false;
        for (size_t start = m_List.size() - other.m_List.size() + 1; start-- > 0;)
        {
            if (std::equal(other.m_List.begin(), other.m_List.end(),
                           m_List.begin() + static_cast<std::ptrdiff_t>(start)))
            {
                m_List.erase(m_List.begin() + static_cast<std::ptrdiff_t>(start),
                             m_List.begin() + static_cast<std::ptrdiff_t>(start + other.m_List.size()));
                return true;
            }
        }
        return false;
    }

    bool Contains(const Single& d) const { return std::find(m_List.begin(), m_List.end(), d) != m_List.end(); }

    // Drops the delegates whose target is destroyed; returns how many went.
    size_t RemoveDestroyedTargets()
    {
        const size_t before = m_List.size();
        m_List.erase(
            std::remove_if(m_List.begin(), m_List.end(), [](const Single& d) { return d.IsTargetDestroyed(); }),
            m_List.end());
        return before - m_List.size();
    }

    // Calls every delegate in order, each with its own copy of the arguments.
    void operator()(const Args&... args) const
    {
        const std::vector<Single> list = m_List;
        for (const Single& d : list)
            d(args...);
    }

private:
    std::vector<Single> m_List;
};
