#pragma once
// A static script event: a multicast list of delegates. Adding appends; removing takes out the
// last delegate equal to the one given (same target, same method), as the runtime's delegate
// removal does. Raising calls a copy of the list, so a handler may add or remove handlers.
#include "scripting-api/Delegate.h"

#include <algorithm>
#include <vector>

namespace OrvaneEngine
{
template<class Signature>
class ScriptEventList
{
public:
    using Handler = Delegate<Signature>;

    void Add(const Handler& handler)
    {
        if (handler)
            m_Handlers.push_back(handler);
    }
    void Remove(const Handler& handler)
    {
        const auto found = std::find(m_Handlers.rbegin(), m_Handlers.rend(), handler);
        if (found != m_Handlers.rend())
            m_Handlers.erase(std::next(found).base());
    }
    void Clear() { m_Handlers.clear(); }
    bool IsSet() const { return !m_Handlers.empty(); }

    template<class... Args>
    void Invoke(Args&&... args) const
    {
        if (m_Handlers.empty())
            return;
        const std::vector<Handler> handlers = m_Handlers;
        for (const Handler& handler : handlers)
            handler(args...);
    }

private:
    std::vector<Handler> m_Handlers;
};
} // namespace OrvaneEngine
