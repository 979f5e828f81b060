#include "LogicCpp/Network/MsgHandlerMgr.h"

#include "LogicCpp/Network/IMsgHandlerBase.h"

#include <algorithm>

namespace LogicCpp
{

IMsgHandlerBase::~IMsgHandlerBase()
{
    if (m_Mgr != nullptr)
        m_Mgr->UnRegisterHandler(this);
}

MsgHandlerMgr::~MsgHandlerMgr()
{
    Clear();
}

void MsgHandlerMgr::RegisterHandler(short id, IMsgHandlerBase* handler)
{
    if (handler == nullptr)
        return;
    std::vector<IMsgHandlerBase*>& list = m_Handlers[id];
    if (std::find(list.begin(), list.end(), handler) == list.end())
        list.push_back(handler);
    // A handler moving to another table leaves the previous one first, so no table keeps a
    // pointer the handler cannot clear.
    if (handler->m_Mgr != nullptr && handler->m_Mgr != this)
        handler->m_Mgr->UnRegisterHandler(handler);
    handler->m_Mgr = this;
}

IMsgHandlerBase* MsgHandlerMgr::RegisterOwnedHandler(short id, std::unique_ptr<IMsgHandlerBase> handler)
{
    IMsgHandlerBase* raw = handler.get();
    if (raw == nullptr)
        return nullptr;
    m_Owned.push_back(std::move(handler));
    RegisterHandler(id, raw);
    return raw;
}

void MsgHandlerMgr::UnRegisterHandler(IMsgHandlerBase* handler)
{
    for (auto& [id, list] : m_Handlers)
        list.erase(std::remove(list.begin(), list.end(), handler), list.end());
    if (handler != nullptr && handler->m_Mgr == this)
        handler->m_Mgr = nullptr;
}

bool MsgHandlerMgr::HadRegHandler(short id) const
{
    auto found = m_Handlers.find(id);
    return found != m_Handlers.end() && !found->second.empty();
}

size_t MsgHandlerMgr::HandlerCount(short id) const
{
    auto found = m_Handlers.find(id);
    return found == m_Handlers.end() ? 0 : found->second.size();
}

void MsgHandlerMgr::HandleMsg(short id, unsigned char* data, short length, bool)
{
    // Each pass looks the list up again and calls its first handler not called yet: a handler
    // may register, leave or clear the table while it runs, and walking by position would then
    // skip the next handler or call one twice.
    if (m_Called.size() <= m_Depth)
        m_Called.emplace_back();
    std::vector<const IMsgHandlerBase*>& called = m_Called[m_Depth];
    ++m_Depth;
    struct DepthGuard
    {
        MsgHandlerMgr& table;
        std::vector<const IMsgHandlerBase*>& called;
        ~DepthGuard()
        {
            called.clear();
            if (--table.m_Depth == 0)
            {
                std::vector<std::unique_ptr<IMsgHandlerBase>> retired;
                retired.swap(table.m_Retired);
            }
        }
    } guard{*this, called};
    for (;;)
    {
        auto found = m_Handlers.find(id);
        if (found == m_Handlers.end())
            return;
        IMsgHandlerBase* next = nullptr;
        for (IMsgHandlerBase* handler : found->second)
        {
            if (std::find(called.begin(), called.end(), handler) == called.end())
            {
                next = handler;
                break;
            }
        }
        if (next == nullptr)
            return;
        called.push_back(next);
        next->Execute(id, data, length);
    }
}

void MsgHandlerMgr::Clear()
{
    std::vector<std::unique_ptr<IMsgHandlerBase>> owned;
    owned.swap(m_Owned);
    for (auto& [id, list] : m_Handlers)
    {
        for (IMsgHandlerBase* handler : list)
        {
            if (handler->m_Mgr == this)
                handler->m_Mgr = nullptr;
        }
    }
    m_Handlers.clear();
    if (m_Depth > 0)
    {
        // A handler clearing the table from its own call must outlive that call.
        for (std::unique_ptr<IMsgHandlerBase>& handler : owned)
            m_Retired.push_back(std::move(handler));
        return;
    }
    owned.clear();
}

} // namespace LogicCpp
