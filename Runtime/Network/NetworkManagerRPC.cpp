// The manager's sending side of remote calls: to the server, to every player, to one player, and
// the server's onward step of a targeted call. Every call goes reliable and ordered on channel 0.
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/RPCPacking.h"

void NetworkManager::RegisterRPC(const char* name, PeerKit::RPCFunction function)
{
    if (m_Peer != nullptr)
        m_Peer->RegisterAsRemoteProcedureCall(name, function);
}

void NetworkManager::PerformRPC(const std::string& name, int mode, const PeerKit::BitStream& stream,
                                const NetworkViewID& viewID, uint32_t group)
{
    const PeerKit::Time timestamp = GetTimestamp();
    if (IsServer())
    {
        BroadcastRPC(name.c_str(), stream, PeerKit::HIGH_PRIORITY, PeerKit::UNASSIGNED_SYSTEM_ADDRESS, &timestamp,
                     group);
        NetworkInfo(this, "Sent RPC call '%s' to all connected clients\n", name.c_str());
        if ((mode & kRPCBufferedBit) != 0)
            AddRPC(name, m_PlayerID, viewID, group, stream);
        return;
    }
    if (!IsClient())
        return;
    if (m_UseProxy && MaySendToPlayer(m_ServerAddress, group))
    {
        NetworkLog(this, "Performing proxied RPC '%s' to server %s", name.c_str(), m_ServerAddress.ToString().c_str());
        if (!m_Peer->RPC(name.c_str(), &stream, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, m_ProxyAddress,
                         false, &timestamp, kProxyToServer, m_ServerAddress))
            NetworkError(this, "Couldn't send proxied RPC function '%s' to proxy server\n", name.c_str());
        return;
    }
    if (!m_Peer->RPC(name.c_str(), &stream, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, m_ServerAddress,
                     false, &timestamp))
        NetworkError(this, "Couldn't send RPC function '%s' to server\n", name.c_str());
}

void NetworkManager::PerformRPCSpecificTarget(const char* name, const PlayerTable& target,
                                              const PeerKit::BitStream& stream, uint32_t group)
{
    if (!MaySendToPlayer(target.address, group))
        return;
    const PeerKit::Time timestamp = GetTimestamp();
    bool sent = false;
    if (IsServer() && target.relayed)
    {
        NetworkLog(this, "Server sending specific target RPC '%s' to %s", name, target.address.ToString().c_str());
        sent = m_Peer->RPC(name, &stream, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, m_ProxyAddress, false,
                           &timestamp, kProxyToClient, target.address);
    }
    else if (IsClient() && m_UseProxy)
    {
        NetworkLog(this, "Client sending specific target RPC '%s' to %s", name, target.address.ToString().c_str());
        sent = m_Peer->RPC(name, &stream, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, m_ProxyAddress, false,
                           &timestamp, kProxyToServer, target.address);
    }
    else
        sent = m_Peer->RPC(name, &stream, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, target.address, false,
                           &timestamp);
    if (!sent)
        NetworkError(this, "Couldn't send RPC function '%s'\n", name);
}

void NetworkManager::PerformRPCRelaySpecific(const char* name, const PeerKit::BitStream& stream, int player)
{
    // Only a server passes calls on: a client asked by a stranger would otherwise forward anything.
    if (!IsServer())
    {
        NetworkError(this, "Relay of RPC call '%s' ignored: this peer is not the server", name);
        return;
    }
    const PlayerTable* entry = GetPlayerEntry(player);
    if (entry == nullptr)
    {
        NetworkError(this, "Couldn't relay RPC call '%s' because the player %d is not connected", name, player);
        return;
    }
    const PeerKit::Time timestamp = GetTimestamp();
    bool sent = false;
    if (entry->relayed)
    {
        NetworkLog(this, "Server sending proxied relay specific target RPC '%s' to %s", name,
                   entry->address.ToString().c_str());
        sent = m_Peer->RPC(name, &stream, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, m_ProxyAddress, false,
                           &timestamp, kProxyToClient, entry->address);
    }
    else
        sent = m_Peer->RPC(name, &stream, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, entry->address, false,
                           &timestamp);
    if (!sent)
        NetworkError(this, "Couldn't relay RPC call '%s'", name);
}
