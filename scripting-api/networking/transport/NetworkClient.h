#pragma once
// NetworkClient: the client end of a game. It opens its own transport host, resolves the
// server's address, connects (directly, through the simulator, to an end point or through a
// match's relay), owns its one connection, takes at most 500 transport events per Update and
// raises connects, disconnects and errors as messages on its handler table. Every client of the
// process stands in allClients, which UpdateClients drives once per frame.
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/Transport/Match/MatchInfo.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkMessageHandlers.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace OrvaneEngine::Networking
{
class EndPoint;
struct HostLookupRecord;

class NetworkClient
{
public:
    static constexpr int kMaxEventsPerFrame = 500;
    static constexpr int kReceiveBufferSize = 65535;
    // Name-lookup failure, produced by the client itself.
    static constexpr int kErrorLookupFailed = 11;

    enum ConnectState : int
    {
        None = 0,
        Resolving = 1,
        Resolved = 2,
        Connecting = 3,
        Connected = 4,
        Disconnected = 5,
        Failed = 6,
    };

    NetworkClient();
    // A client around an existing connection, connected from the start.
    explicit NetworkClient(std::shared_ptr<NetworkConnection> conn);
    virtual ~NetworkClient();
    NetworkClient(const NetworkClient&) = delete;
    NetworkClient& operator=(const NetworkClient&) = delete;

    void SetHandlers(NetworkConnection& conn);
    bool Configure(const ConnectionConfig& config, int maxConnections);
    bool Configure(const HostTopology& topology);
    template<class T>
    void SetNetworkConnectionClass()
    {
        static_assert(std::is_base_of_v<NetworkConnection, T>,
                      "the connection class must derive from NetworkConnection");
        m_ConnectionFactory = [] { return std::static_pointer_cast<NetworkConnection>(std::make_shared<T>()); };
    }

    void Connect(const std::string& serverIp, int serverPort);
    void ConnectWithSimulator(const std::string& serverIp, int serverPort, int latency, float packetLoss);
    void Connect(const EndPoint* secureTunnelEndPoint);
    void Connect(const MatchInfo& matchInfo);
    bool ReconnectToNewHost(const std::string& serverIp, int serverPort);
    void PrepareForConnect() { PrepareForConnect(false); }
    void PrepareForConnect(bool usePlatformSpecificProtocols);
    static bool IsValidIpV6(const std::string& address);

    virtual void Disconnect();
    void Shutdown();

    bool Send(int16_t msgType, const MessageBase& msg);
    bool SendUnreliable(int16_t msgType, const MessageBase& msg);
    bool SendByChannel(int16_t msgType, const MessageBase& msg, int channelId);
    bool SendBytes(const uint8_t* data, int numBytes, int channelId);
    bool SendWriter(const NetworkWriter& writer, int channelId);

    void SetMaxDelay(float seconds);
    void GetStatsOut(int& numMsgs, int& numBufferedMsgs, int& numBytes, int& lastBufferedPerSecond);
    void GetStatsIn(int& numMsgs, int& numBytes);
    std::map<int16_t, NetworkConnection::PacketStat>* GetConnectionStats();
    void ResetConnectionStats();
    int GetRTT();

    void RegisterHandler(int16_t msgType, const NetworkMessageDelegate& handler)
    {
        m_MessageHandlers.RegisterHandler(msgType, handler);
    }
    void RegisterHandlerSafe(int16_t msgType, const NetworkMessageDelegate& handler)
    {
        m_MessageHandlers.RegisterHandlerSafe(msgType, handler);
    }
    void UnregisterHandler(int16_t msgType) { m_MessageHandlers.UnregisterHandler(msgType); }
    void RegisterSystemHandlers(bool localClient);

    virtual void Update();
    // The client's own update is running: a handler it reached may have stopped the client,
    // which must then outlive that update.
    bool get_updating() const { return m_UpdateDepth > 0; }

    static void AddClient(NetworkClient* client);
    static bool RemoveClient(NetworkClient* client);
    static void UpdateClients();
    static void ShutdownAll();
    static void SetActive(bool state);
    static std::map<int16_t, NetworkConnection::PacketStat> GetTotalConnectionStats();
    static const std::vector<NetworkClient*>& get_allClients() { return s_Clients; }
    static bool get_active() { return s_IsActive; }
    static void ResetForTests();

    const std::optional<HostTopology>& get_hostTopology() const { return m_HostTopology; }
    const std::string& get_serverIp() const { return m_ServerIp; }
    int get_serverPort() const { return m_ServerPort; }
    int get_hostId() const { return m_ClientId; }
    const std::shared_ptr<NetworkConnection>& get_connection() const { return m_Connection; }
    NetworkHandlerMap& get_handlers() { return m_MessageHandlers.GetHandlers(); }
    int get_numChannels() const;
    bool get_isConnected() const { return m_AsyncConnect == Connected; }
    int get_connectState() const { return m_AsyncConnect; }
    int get_transportConnectionId() const { return m_ClientConnectionId; }
    const std::string& get_requestedHost() const { return m_RequestedServerHost; }

protected:
    void UpdateTransport();
    void GenerateConnectError(int error);
    void GenerateDataError(int error);
    void GenerateDisconnectError(int error);
    void GenerateError(int error);
    void OnCRC(NetworkMessage& netMsg);
    // The host's own client makes its connection and state without the transport.
    void SetLocalConnection(std::shared_ptr<NetworkConnection> connection, int connectState)
    {
        m_Connection = std::move(connection);
        m_AsyncConnect = connectState;
    }
    void SetConnectState(int connectState) { m_AsyncConnect = connectState; }

private:
    void ConnectAddress(const std::string& serverIp, bool applyIpV6Rule);
    void ContinueConnect();
    void ConnectWithRelay(const MatchInfo& info);
    // The connection to the server, or a logged connect error when the transport gave none.
    bool MakeConnection(const std::string& address, uint8_t error);
    void TakeLookupResult();
    // False for an event of another transport connection than the client's own (warned).
    bool IsOwnConnection(int kind, int connectionId);

    NetworkConnectionFactory m_ConnectionFactory;
    std::optional<HostTopology> m_HostTopology;
    int m_HostPort = 0;
    bool m_UseSimulator = false;
    int m_SimulatedLatency = 0;
    float m_PacketLoss = 0.0f;
    std::string m_ServerIp;
    int m_ServerPort = 0;
    int m_ClientId = -1;
    int m_UpdateDepth = 0;
    int m_ClientConnectionId = -1;
    int m_StatResetTime = 0;
    const EndPoint* m_RemoteEndPoint = nullptr;
    NetworkMessageHandlers m_MessageHandlers;
    std::shared_ptr<NetworkConnection> m_Connection;
    ByteArray m_MsgBuffer;
    std::unique_ptr<NetworkReader> m_MsgReader;
    int m_AsyncConnect = None;
    std::string m_RequestedServerHost;
    std::shared_ptr<HostLookupRecord> m_Lookup;

    static std::vector<NetworkClient*> s_Clients;
    static bool s_IsActive;
};
} // namespace OrvaneEngine::Networking
