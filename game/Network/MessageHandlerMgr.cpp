#include "game/Network/MessageHandlerMgr.h"

#include "game/Global/TypeName.h"
#include "game/Network/NetLog.h"

#include <algorithm>

namespace Network
{
void LogMessageTypeMismatch(const std::type_info& expected)
{
    NetLog(NetLogLevel::Debug, "message dropped: it is not a " + TypeDisplayName(expected));
}

bool MessageHandlerMgr::RecordType(int16_t id, const std::type_info& type)
{
    return m_Types.emplace(id, &type).second;
}

void MessageHandlerMgr::AddHandler(int16_t id, std::shared_ptr<IMsgHandler> handler)
{
    if (!m_Handlers.emplace(id, std::move(handler)).second)
        NetLog(NetLogLevel::Debug, "message " + std::to_string(id) + " already has a handler; the new one is ignored");
}

const std::type_info* MessageHandlerMgr::GetMessageType(int16_t id) const
{
    const auto found = m_Types.find(id);
    return found == m_Types.end() ? nullptr : found->second;
}

size_t MessageHandlerMgr::DelegateCount(int16_t id) const
{
    const auto found = m_Delegates.find(id);
    return found == m_Delegates.end() ? 0 : found->second.size();
}

std::vector<int16_t> MessageHandlerMgr::IdsListenedTo() const
{
    std::vector<int16_t> ids;
    for (const auto& entry : m_Handlers)
        ids.push_back(entry.first);
    for (const auto& entry : m_Delegates)
        if (!entry.second.empty() && m_Handlers.count(entry.first) == 0)
            ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void MessageHandlerMgr::HandleMsg(int16_t id, const MessageObject& msg)
{
    if (const auto handler = m_Handlers.find(id); handler != m_Handlers.end())
    {
        // The handler may remove itself while it runs.
        const std::shared_ptr<IMsgHandler> keep = handler->second;
        keep->Execute(msg);
    }
    // Delegates may add and remove delegates of this id while it is dispatched, and the last
    // removal drops the id's list. Each pass looks the list up again and calls its first entry
    // not called yet; the called owners are kept alive so that their addresses stay unique.
    // Every dispatch depth reuses its own list of called owners, so a message costs no
    // allocation once the lists have grown.
    if (m_Called.size() <= m_Depth)
        m_Called.emplace_back();
    std::vector<std::shared_ptr<DelegateOwner>>& called = m_Called[m_Depth];
    struct DepthGuard
    {
        size_t& depth;
        std::vector<std::shared_ptr<DelegateOwner>>& called;
        ~DepthGuard()
        {
            called.clear();
            --depth;
        }
    } guard{++m_Depth, called};
    for (;;)
    {
        const auto found = m_Delegates.find(id);
        if (found == m_Delegates.end())
            return;
        std::shared_ptr<DelegateOwner> next;
        for (const auto& owner : found->second)
        {
            if (std::find(called.begin(), called.end(), owner) == called.end())
            {
                next = owner;
                break;
            }
        }
        if (!next)
            return;
        called.push_back(next);
        next->Execute(msg);
    }
}
} // namespace Network
