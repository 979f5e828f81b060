#pragma once
// A handler table: for each 16-bit message id an ordered list of handlers, each handler at
// most once per id. Handlers the table adopts are freed when it is cleared; others belong to
// their creator.
#include "LogicCpp/Network/IMsgHandlerBase.h"

#include <deque>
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
    // Calls Execute on every handler of the id's list in registration order. Handlers may
    // register, leave or clear the table meanwhile: a handler is called at most once per
    // dispatch, one removed before its turn is not called, and one added during the dispatch
    // is called in it too. Handlers the table owns and drops during a dispatch are freed once
    // the outermost dispatch has returned, never inside their own call.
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
    // Owned handlers cleared while a dispatch runs; freed when it ends.
    std::vector<std::unique_ptr<IMsgHandlerBase>> m_Retired;
    // The handlers called so far, per nested dispatch; the addresses are only compared. Each
    // depth keeps its list, so a dispatch allocates nothing once the lists have grown (a deque,
    // so that deeper dispatches never move the lists of the outer ones).
    std::deque<std::vector<const IMsgHandlerBase*>> m_Called;
    size_t m_Depth = 0;
    bool m_DropMalformed = false;
};

} // namespace LogicCpp
