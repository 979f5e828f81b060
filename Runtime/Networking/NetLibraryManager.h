#pragma once
// The transport's process-wide manager: the table of up to 16 hosts, the routing of every call
// to the right host's user side, the reactor orders that hand hosts to the reactor and take them
// back, and the per-frame update. Runs on the caller's thread (normally the main thread).
#include "Runtime/Networking/CommunicationBus.h"
#include "Runtime/Networking/Reactor.h"
#include "Runtime/Networking/VirtualUserHost.h"
#include "Runtime/Networking/ZarnetConfig.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <vector>

namespace Zarnet
{
class NetLibraryManager
{
public:
    static constexpr int kMaxHosts = 16;
    static constexpr int kWebSocketHostId = 0xFFFE;
    static constexpr uint32_t kMaxMessageSize = 0xFFF8 - 1; // 65,527

    explicit NetLibraryManager(const ZarnetGlobalProfile& profile = ZarnetGlobalProfile());
    ~NetLibraryManager();
    NetLibraryManager(const NetLibraryManager&) = delete;
    NetLibraryManager& operator=(const NetLibraryManager&) = delete;

    bool IsStarted() const { return m_Started; }
    uint16_t GetMaxPacketSize() const { return m_Config.m_Profile.MaxPacketSize; }

    // The host id, or -1 (logged).
    int AddHost(const ZarnetHostTopology& topology, const char* address, uint16_t port, int minDelay = 0,
                int maxDelay = 0);
    // True when the removal is under way or done.
    bool RemoveHost(int hostId);

    uint16_t Connect(int hostId, const char* address, uint16_t port, uint16_t exceptionId, uint8_t& error);
    bool Disconnect(int hostId, uint16_t connectionId, uint8_t& error);
    bool Send(int hostId, uint16_t connectionId, uint8_t channelId, const uint8_t* data, uint32_t size,
              uint8_t& error);
    // An event from any running host, visited round from the one after the last that answered.
    int PopData(int& hostId, uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer, uint16_t bufferSize,
                uint16_t& received, uint8_t& error);
    int PopDataFromHost(int hostId, uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer,
                        uint16_t bufferSize, uint16_t& received, uint8_t& error);

    uint32_t GetCurrentRtt(int hostId, uint16_t connectionId, uint8_t& error);
    bool GetConnectionInfo(int hostId, uint16_t connectionId, std::string& address, int& port, uint8_t& error);
    bool ConnectAsNetworkHost(int hostId, const char* relayAddress, uint16_t port, uint64_t networkId,
                              uint64_t sourceId, uint16_t nodeId, uint8_t& error);
    // Kind 1 registered, 2 registration ended, 3 nothing (also for an unknown host, error 1).
    int PopRelayHostData(int hostId, uint8_t& error);

    // An IPv4 socket address of this system (else "Invalid sockaddr object", error 8).
    uint16_t ConnectSockAddr(int hostId, const sockaddr* address, uint32_t length, uint16_t exceptionId,
                             uint8_t& error);
    bool DisconnectNetworkHost(int hostId, uint8_t& error);
    uint16_t ConnectToNetworkPeer(int hostId, const char* relayAddress, uint16_t port, uint16_t exceptionId,
                                  uint16_t relaySlotId, uint64_t networkId, uint64_t sourceId, uint16_t nodeId,
                                  uint32_t bytesPerSec, float bucketSizeFactor, uint8_t& error);
    uint32_t GetNetworkLostPacketNum(int hostId, uint16_t connectionId, uint8_t& error);
    uint32_t GetPacketSentRate(int hostId, uint16_t connectionId, uint8_t& error);
    uint32_t GetPacketReceivedRate(int hostId, uint16_t connectionId, uint8_t& error);
    uint32_t GetRemotePacketReceivedRate(int hostId, uint16_t connectionId, uint8_t& error);
    uint32_t GetRemoteDelayTimeMS(int hostId, uint16_t connectionId, uint32_t remoteTime, uint8_t& error);
    // One message to several default connections of a host (the size checks of Send).
    bool StartSendMulticast(int hostId, uint8_t channelId, const uint8_t* data, uint32_t size, uint8_t& error);
    bool SendMulticast(int hostId, uint16_t connectionId, uint8_t& error);
    bool FinishSendMulticast(int hostId, uint8_t& error);
    // The reactor's average I/O time per pass, in microseconds; the transport clock in ms.
    uint32_t GetNetIOTimeuS() const;
    uint32_t GetNetworkTimestamp() const;
    bool SetBroadcastCredentials(int hostId, uint32_t key, uint32_t version, uint32_t subversion, uint8_t& error);
    bool GetBroadcastConnectionInfo(int hostId, std::string& address, int& port, uint8_t& error);
    bool GetBroadcastConnectionMessage(int hostId, uint8_t* buffer, uint16_t bufferSize, uint16_t& received,
                                       uint8_t& error);
    // The message count per packet-stat id, incoming (direction 0) or outgoing (1); other
    // directions and ids outside 0 to 254 are ignored, and byte counts are not kept.
    void SetPacketStat(int direction, int packetStatId, int numMsgs, int numBytes);
    int GetPacketStatForTests(int direction, int packetStatId) const;

    uint32_t GetCurrentIncomingMessageAmount() const { return m_IncomingMessages.load(std::memory_order_relaxed); }
    uint32_t GetCurrentOutgoingMessageAmount() const { return m_OutgoingMessages.load(std::memory_order_relaxed); }

    // Local discovery: the host's port and the payload, sent every interval ms to the machine's
    // broadcast addresses at the broadcast port, as a broadcast with the key, version and
    // subversion a receiving host must have set.
    bool StartBroadcastDiscovery(int hostId, int broadcastPort, int64_t key, int64_t version, int64_t subversion,
                                 const uint8_t* data, uint32_t size, uint32_t interval, uint8_t& error);
    void StopBroadcastDiscovery();
    bool IsBroadcastDiscoveryRunning() const;

    // The per-frame work: in the main-thread model one reactor pass.
    void Update();

    Reactor& GetReactor() { return *m_Reactor; }
    VirtualUserHost* GetHostForTests(int hostId) { return CheckHost(hostId) ? m_Hosts[hostId].get() : nullptr; }
    size_t GetTableSizeForTests() const { return m_Hosts.size(); }

private:
    bool CheckHost(int hostId) const;
    // Send's message size rule: 1 to kMaxMessageSize bytes, else logged with its error.
    static bool CheckMessageSize(uint32_t size, uint8_t& error);
    // call on the host's user side, or error 1 and none for a host CheckHost refuses.
    template<class Result, class Call>
    Result OnHost(int hostId, uint8_t& error, Result none, Call&& call)
    {
        if (!CheckHost(hostId))
        {
            error = kErrorWrongHost;
            return none;
        }
        return call(*m_Hosts[hostId]);
    }
    void DispatchHosts();
    void Destroy(VirtualUserHost* host);

    GlobalConfig m_Config;
    std::unique_ptr<CommunicationBuses> m_Buses;
    std::unique_ptr<Reactor> m_Reactor;
    std::vector<std::unique_ptr<VirtualUserHost>> m_Hosts; // by host id; empty entries are reused
    std::vector<bool> m_RemovalRequested;
    std::vector<VirtualUserHost*> m_PendingAdd;
    std::vector<VirtualUserHost*> m_PendingRemove;
    std::vector<VirtualUserHost*> m_Running;
    size_t m_ReceivePosition = 0; // index into m_Running of the next host to ask first
    std::unique_ptr<LocalBroadcastDiscoveryHost> m_Discovery;
    in_addr m_BroadcastAddresses[kMaxHosts] = {};
    int m_BroadcastAddressCount = 0;
    static constexpr int kPacketStatIds = 255;
    std::array<int, kPacketStatIds> m_IncomingPacketStats{};
    std::array<int, kPacketStatIds> m_OutgoingPacketStats{};
    std::atomic<uint32_t> m_IncomingMessages{0};
    std::atomic<uint32_t> m_OutgoingMessages{0};
    bool m_Started = false;
};
} // namespace Zarnet
