#pragma once
// FakeTransport: the recording fake behind the transport seam. Hosts and connections get ids
// from 1; a test queues events (kinds 0-4, any connection, channel and error) on a host, sets the
// codes sends and connects answer with, links two connections so that what one sends arrives
// at the other (with loss and reordering on request), and reads back every call made.
#include "scripting-api/networking/transport/TransportCalls.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OrvaneEngine::Networking::Testing
{
class FakeTransport : public TransportCalls
{
public:
    struct Event
    {
        int kind = 3;
        int connectionId = 0;
        int channelId = 0;
        uint8_t error = 0;
        std::vector<uint8_t> bytes;
        // A received size other than the bytes' count (a lying transport), when set.
        bool overrideSize = false;
        int receivedSize = 0;
        // A broadcast's (kind 4) sender, and the error its message read reports.
        std::string senderAddress;
        int senderPort = 0;
        uint8_t messageError = 0;
    };
    struct Sent
    {
        int hostId;
        int connectionId;
        int channelId;
        std::vector<uint8_t> bytes;
    };
    struct Host
    {
        int port = 0;
        bool simulator = false;
        int minTimeout = 0;
        int maxTimeout = 0;
        int nextConnectionId = 1;
        std::deque<Event> events;
    };

    FakeTransport();
    ~FakeTransport() override;

    // ---- the seam ----
    void Init() override;
    bool IsStarted() override { return initCount > 0; }
    void Shutdown() override;
    int AddHost(const HostTopology& topology, int port, const char* ip) override;
    int AddHostWithSimulator(const HostTopology& topology, int minTimeout, int maxTimeout, int port) override;
    int AddWebsocketHost(const HostTopology& topology, int port, const char* ip) override;
    bool RemoveHost(int hostId) override;
    int Connect(int hostId, const std::string& address, int port, int exceptionConnectionId, uint8_t& error) override;
    int ConnectWithSimulator(int hostId, const std::string& address, int port, int exceptionConnectionId,
                             uint8_t& error, const ConnectionSimulatorConfig& config) override;
    int ConnectEndPoint(int hostId, const EndPoint& endPoint, int exceptionConnectionId, uint8_t& error) override;
    bool DoesEndPointUsePlatformProtocols(const EndPoint& endPoint) override;
    int ConnectToNetworkPeer(int hostId, const std::string& address, int port, int exceptionConnectionId,
                             int relaySlotId, Types::NetworkID network, Types::SourceID source, Types::NodeID node,
                             uint8_t& error) override;
    void ConnectAsNetworkHost(int hostId, const std::string& address, int port, Types::NetworkID network,
                              Types::SourceID source, Types::NodeID node, uint8_t& error) override;
    int ReceiveRelayEventFromHost(int hostId, uint8_t& error) override;
    bool Disconnect(int hostId, int connectionId, uint8_t& error) override;
    bool Send(int hostId, int connectionId, int channelId, const uint8_t* bytes, int size, uint8_t& error) override;
    int ReceiveFromHost(int hostId, int& connectionId, int& channelId, uint8_t* buffer, int bufferSize,
                        int& receivedSize, uint8_t& error) override;
    void GetConnectionInfo(int hostId, int connectionId, std::string& address, int& port, uint8_t& error) override;
    int GetCurrentRtt(int hostId, int connectionId, uint8_t& error) override;
    bool StartBroadcastDiscovery(int hostId, int broadcastPort, int key, int version, int subversion,
                                 const uint8_t* buffer, int size, int timeout, uint8_t& error) override;
    void StopBroadcastDiscovery() override;
    void SetBroadcastCredentials(int hostId, int key, int version, int subversion, uint8_t& error) override;
    void GetBroadcastConnectionInfo(int hostId, std::string& address, int& port, uint8_t& error) override;
    void GetBroadcastConnectionMessage(int hostId, uint8_t* buffer, int bufferSize, int& receivedSize,
                                       uint8_t& error) override;

    // ---- what a test sets ----
    void Push(int hostId, Event event);
    // A broadcast from the sender; a reportedSize of -1 or more is the size its read reports
    // (with error 7 when above the buffer, as the transport does for a long one).
    void PushBroadcast(int hostId, const std::string& sender, std::vector<uint8_t> bytes, int reportedSize = -2);
    void PushKind(int hostId, int kind, int connectionId, uint8_t error = 0, int channelId = 0,
                  std::vector<uint8_t> bytes = {});
    // What one connection sends arrives at the other as data, both ways.
    void Link(int hostA, int connectionA, int hostB, int connectionB);
    // Codes the next sends answer with, one each; then sendError for every send.
    std::deque<uint8_t> sendErrors;
    uint8_t sendError = 0;
    // Connects answer with this code, and with id 0 when refused.
    uint8_t connectError = 0;
    bool refuseConnect = false;
    // Hosts are refused (id -1) while set.
    bool refuseHost = false;
    // Linked sends: drop the next ones, or hold each back until the one after it has arrived.
    int loseNext = 0;
    bool reorder = false;
    int rtt = 0;
    int relayEvent = 3;
    std::string peerAddress = "127.0.0.1";
    int peerPort = 50000;
    // Per-connection addresses (host, connection) for GetConnectionInfo; peerAddress otherwise.
    std::map<std::pair<int, int>, std::string> connectionAddresses;
    // Broadcast start answers this code (refused when not 0).
    uint8_t broadcastError = 0;
    // What StartBroadcastDiscovery was last given, and whether it runs.
    std::vector<uint8_t> broadcastPayload;
    bool broadcasting = false;

    // ---- what a test reads ----
    std::vector<std::string> calls;
    std::vector<Sent> sent;
    int HostCount() const { return static_cast<int>(m_Hosts.size()); }
    bool HasHost(int hostId) const { return m_Hosts.count(hostId) != 0; }
    const Host* GetHost(int hostId) const;
    size_t CountCalls(const std::string& prefix) const;
    int initCount = 0;

private:
    void Record(std::string call) { calls.push_back(std::move(call)); }
    int NewConnection(int hostId, uint8_t& error);

    std::map<int, Host> m_Hosts;
    int m_NextHostId = 1;
    std::map<std::pair<int, int>, std::pair<int, int>> m_Links;
    bool m_HoldingReordered = false;
    int m_HeldHost = 0;
    Event m_HeldEvent;
    // The broadcast the last kind-4 receive of each host reported.
    std::map<int, Event> m_CurrentBroadcast;
};

// Installs a fake in the seam for its lifetime.
class FakeTransportScope
{
public:
    FakeTransportScope();
    ~FakeTransportScope();
    FakeTransport& operator*() { return m_Fake; }
    FakeTransport* operator->() { return &m_Fake; }
    const FakeTransport* operator->() const { return &m_Fake; }

private:
    FakeTransport m_Fake;
};

// A real-time clock the test moves by hand, for the channel buffers' flushes.
class ManualRealTime
{
public:
    ManualRealTime();
    ~ManualRealTime();
    void Set(double seconds);
    void Advance(double seconds);
};
} // namespace OrvaneEngine::Networking::Testing
