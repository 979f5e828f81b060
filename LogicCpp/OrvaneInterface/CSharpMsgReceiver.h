#pragma once
// The dispatcher of bridge messages from the behaviours: a handler table keyed by bridge id.
#include "LogicCpp/Network/MsgHandlerMgr.h"

namespace LogicCpp
{

class CSharpMsgReceiver
{
public:
    void HandleMsg(short id, unsigned char* data, short length) { m_Handlers.HandleMsg(id, data, length, false); }
    void RegisterHandler(short id, IMsgHandlerBase* handler) { m_Handlers.RegisterHandler(id, handler); }
    IMsgHandlerBase* RegisterOwnedHandler(short id, std::unique_ptr<IMsgHandlerBase> handler)
    {
        return m_Handlers.RegisterOwnedHandler(id, std::move(handler));
    }
    bool HadRegHandler(short id) const { return m_Handlers.HadRegHandler(id); }
    size_t HandlerCount(short id) const { return m_Handlers.HandlerCount(id); }
    void Clear() { m_Handlers.Clear(); }

private:
    MsgHandlerMgr m_Handlers;
};

} // namespace LogicCpp
