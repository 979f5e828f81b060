#pragma once
// The relay records of a connection and of a host: who we are on a relay server's network and
// how far registration or connection through it has come.
#include <atomic>
#include <cstdint>
#include <sys/socket.h>

namespace Zarnet
{
enum RelayState : int32_t
{
    kRelayIdle = 1,
    kRelayDisconnectRequested = 2,
    kRelayDisconnected = 3,
    kRelayConnecting = 4,
    kRelayConnectedPending = 8,
    kRelayConnected = 12,
};

struct RelayNetworkUser
{
    uint8_t m_Ids[16] = {}; // network id then source id, raw as kept in memory
    uint16_t m_NodeId = 0;
    std::atomic<int32_t> m_State{kRelayIdle};
    uint8_t m_Attempts = 0;
    uint16_t m_SourceNode = 0;      // assigned to us
    uint16_t m_DestinationNode = 0; // the peer, or the relay slot

    void Reset(uint8_t attempts)
    {
        for (uint8_t& b : m_Ids)
            b = 0xFF;
        m_NodeId = 0;
        m_SourceNode = 0;
        m_DestinationNode = 0;
        m_State.store(kRelayIdle, std::memory_order_release);
        m_Attempts = attempts;
    }
    uint64_t GetNetworkId() const
    {
        uint64_t id;
        __builtin_memcpy(&id, m_Ids, sizeof(id));
        return id;
    }
};

struct RelayNetworkHost : RelayNetworkUser
{
    sockaddr_storage m_RelayAddress{};
    uint32_t m_RelayAddressLength = 0;
    uint32_t m_LastSent = 0;
};
} // namespace Zarnet
