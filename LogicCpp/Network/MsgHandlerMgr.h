#pragma once
// A handler table: for each 16-bit message id an ordered list of handlers, each handler at
// most once per id. Handlers the table adopts are freed when it is cleared; others belong to
// their creator.
#include "LogicCpp/Network/IMsgHandlerBase.h"

#include <map>
#include <memory>
#include <vector>

namespace LogicCpp
{

class IMsgHandlerBase;

class MsgHandlerMgr
{
public:
    MsgHandlerMgr() = default;
    MsgHandlerMgr(const MsgHandlerMgr&) = delete;
    MsgHandlerMgr& operator=(const MsgHandlerMgr&) = delete;
    ~MsgHandlerMgr();

    void RegisterHandler(short id, IMsgHandlerBase* handler);
    // Registers and takes ownership: the registration sets of the start entries are made
    // afresh on every start, and the previous set is freed with the next Clear.
    IMsgHandlerBase* RegisterOwnedHandler(short id, std::unique_ptr<IMsgHandlerBase> handler);
    void UnRegisterHandler(IMsgHandlerBase* handler);
    bool HadRegHandler(short id) const;
    // Calls Execute on every handler of the id's list in registration order.
    void HandleMsg(short id, unsigned char* data, short length, bool structMsg);
    void Clear();

    size_t HandlerCount(short id) const;

    // A table fed from a server connection: its protocol-buffer handlers drop payloads that
    // do not parse instead of processing the fields read so far.
    void SetDropMalformed(bool drop) { m_DropMalformed = drop; }
    bool DropsMalformed() const { return m_DropMalformed; }

private:
    std::map<short, std::vector<IMsgHandlerBase*>> m_Handlers;
    std::vector<std::unique_ptr<IMsgHandlerBase>> m_Owned;
    bool m_DropMalformed = false;
};

} // namespace LogicCpp
