#pragma once
// NetworkMessageHandlers: the table of message handlers by id that a server or a client shares
// with all its connections; a registration is seen by every connection at once.
#include "scripting-api/networking/messages/NetworkMessage.h"

#include <cstdint>
#include <map>

namespace OrvaneEngine::Networking
{
// Ordered: a table holds a few dozen ids, and a search of them beats hashing's division, once per
// received frame.
using NetworkHandlerMap = std::map<int16_t, NetworkMessageDelegate>;

class NetworkMessageHandlers
{
public:
    // Refuses an absent handler and the library's ids (31 and below); replaces an earlier one.
    void RegisterHandler(int16_t msgType, const NetworkMessageDelegate& handler);
    // For the built-in ids: no range check, and an id already present keeps its handler.
    void RegisterHandlerSafe(int16_t msgType, const NetworkMessageDelegate& handler);
    void UnregisterHandler(int16_t msgType) { m_MsgHandlers.erase(msgType); }
    // The handler, or an absent one.
    NetworkMessageDelegate GetHandler(int16_t msgType) const;
    NetworkHandlerMap& GetHandlers() { return m_MsgHandlers; }
    void ClearMessageHandlers() { m_MsgHandlers.clear(); }

private:
    NetworkHandlerMap m_MsgHandlers;
};
} // namespace OrvaneEngine::Networking
