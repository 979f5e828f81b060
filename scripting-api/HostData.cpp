/*
 * Copies a native host record field by field into the script object, which then keeps its own
 * strings and address list.
 */
#include "scripting-api/HostData.h"

#include "Runtime/Network/MasterServerInterface.h"

namespace OrvaneEngine
{
HostData HostData::FromNative(const ::HostData& native)
{
    HostData host;
    host.m_Nat = native.useNat;
    host.m_GameType = native.gameType;
    host.m_GameName = native.gameName;
    host.m_ConnectedPlayers = native.connectedPlayers;
    host.m_PlayerLimit = native.playerLimit;
    host.m_IP = native.IP;
    host.m_Port = native.port;
    // Stored as 0 or 1, the same form set_passwordProtected writes.
    host.m_PasswordProtected = native.passwordProtected ? 1 : 0;
    host.m_Comment = native.comment;
    host.m_GUID = native.guid;
    return host;
}
} // namespace OrvaneEngine
