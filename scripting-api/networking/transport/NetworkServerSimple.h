/*
 * Declares a server that derived classes adapt through the virtual On callbacks, while the
 * handling of each event kind sits in private, non-virtual Handle methods. A caller gives a
 * topology through Configure or the Listen overload that takes one, opens the host with Listen or
 * ListenRelay, and then calls Update repeatedly. The inline members only forward to the handler
 * table or read and write fields, so none of them acts on a host that is already open. Connections
 * are held by shared_ptr, so a caller's own copy outlives the slot it came from.
 */
#pragma once
// NetworkServerSimple: the transport-level server. It listens on one transport host, keeps one
// connection per remote peer in the slot of its transport connection id, drains the host's
// events once per Update and reports connects, disconnects, data and errors through its virtual
// callbacks. All its connections share its handler table.
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/Transport/Types/NetworkIdentifiers.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkMessageHandlers.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkServerSimple
{
public:
    static constexpr int kMessageBufferSize = 65535;
    // Connection ids the server keeps a slot for: the transport's ids are 16 bits.
    static constexpr int kMaxConnectionId = 65535;
    // Events one Update takes per connection the topology allows (plus one), the rest next frame.
    static constexpr int kMaxEventsPerConnection = 500;

    NetworkServerSimple();
    virtual ~NetworkServerSimple();
    // The host id is a plain number, so a copy would name the same transport host as the original
    // and share its connection objects.
    NetworkServerSimple(const NetworkServerSimple&) = delete;
    NetworkServerSimple& operator=(const NetworkServerSimple&) = delete;

    virtual void Initialize();
    bool Configure(const ConnectionConfig& config, int maxConnections);
    bool Configure(const HostTopology& topology);
    bool Listen(const std::string& ipAddress, int serverListenPort);
    bool Listen(int serverListenPort);
    bool Listen(int serverListenPort, const HostTopology& topology);
    void ListenRelay(const std::string& relayIp, int relayPort, Types::NetworkID netGuid, Types::SourceID sourceId,
                     Types::NodeID nodeId);
    void Stop();

    void RegisterHandler(int16_t msgType, const NetworkMessageDelegate& handler)
    {
        m_MessageHandlers.RegisterHandler(msgType, handler);
    }
    void RegisterHandlerSafe(int16_t msgType, const NetworkMessageDelegate& handler)
    {
        m_MessageHandlers.RegisterHandlerSafe(msgType, handler);
    }
    void UnregisterHandler(int16_t msgType) { m_MessageHandlers.UnregisterHandler(msgType); }
    void ClearHandlers() { m_MessageHandlers.ClearMessageHandlers(); }

    // Connections of the class T (a NetworkConnection) from now on.
    template<class T>
    void SetNetworkConnectionClass()
    {
        // NetworkConnection itself also passes this check. T must have an accessible default
        // constructor too, because the factory passes no arguments.
        static_assert(std::is_base_of_v<NetworkConnection, T>,
                      "the connection class must derive from NetworkConnection");
        // The lambda captures nothing and builds a new object on each call. Replacing the factory
        // leaves connections already made with their old class. The cast changes only the pointer
        // type: the control block still destroys a T.
        m_ConnectionFactory = [] { return std::static_pointer_cast<NetworkConnection>(std::make_shared<T>()); };
    }

    void Update();
    void UpdateConnections();

    std::shared_ptr<NetworkConnection> FindConnection(int connectionId) const;
    bool SetConnectionAtIndex(const std::shared_ptr<NetworkConnection>& connection);
    bool RemoveConnectionAtIndex(int connectionId);
    void Disconnect(int connectionId);
    void DisconnectAllConnections();
    void SendBytesTo(int connectionId, const uint8_t* bytes, int numBytes, int channelId);
    void SendWriterTo(int connectionId, const NetworkWriter& writer, int channelId);

    virtual void OnConnectError(int connectionId, uint8_t error);
    // The reference does not keep the connection alive. An override that needs it after the
    // callback must hold a shared_ptr of its own.
    virtual void OnDataError(NetworkConnection& connection, uint8_t error);
    virtual void OnDisconnectError(NetworkConnection& connection, uint8_t error);
    virtual void OnConnected(NetworkConnection& connection);
    virtual void OnDisconnected(NetworkConnection& connection);
    // Only the payload's length is passed, not its bytes. The server has a single message buffer,
    // so an override must copy what it wants to keep.
    virtual void OnData(NetworkConnection& connection, int receivedSize, int channelId);

    const ByteArray& get_messageBuffer() const { return m_MessageBuffer; }
    // Borrowed pointer: the server keeps ownership, so callers must neither delete it nor use it
    // after the server is gone.
    NetworkReader* get_messageReader() const { return m_MessageReader.get(); }
    const std::optional<HostTopology>& get_hostTopology() const { return m_HostTopology; }
    // This is the live vector, indexed by connection id, so changes to the slots show through the
    // reference. Check an entry for null before using it.
    const std::vector<std::shared_ptr<NetworkConnection>>& get_connections() const { return m_Connections; }
    // Returns the live map by mutable reference: edits made through it bypass the Register and
    // Unregister methods.
    NetworkHandlerMap& get_handlers() { return m_MessageHandlers.GetHandlers(); }
    int get_listenPort() const { return m_ListenPort; }
    void set_listenPort(int value) { m_ListenPort = value; }
    int get_serverHostId() const { return m_ServerHostId; }
    void set_serverHostId(int value) { m_ServerHostId = value; }
    bool get_useWebSockets() const { return m_UseWebSockets; }
    void set_useWebSockets(bool value) { m_UseWebSockets = value; }
    int get_relaySlotId() const { return m_RelaySlotId; }

private:
    void HandleConnect(int connectionId, uint8_t error);
    void HandleDisconnect(int connectionId, uint8_t error);
    void HandleData(int connectionId, int channelId, int receivedSize, uint8_t error);
    bool FinishListen(int hostId, const std::string& where);

    bool m_Initialized = false;
    int m_ListenPort = 0;
    // Starts at -1, the value that AddHost also returns for a refused host, so it names no host
    // until one is set.
    int m_ServerHostId = -1;
    int m_RelaySlotId = -1;
    bool m_UseWebSockets = false;
    ByteArray m_MessageBuffer;
    std::unique_ptr<NetworkReader> m_MessageReader;
    NetworkConnectionFactory m_ConnectionFactory;
    std::optional<HostTopology> m_HostTopology;
    std::vector<std::shared_ptr<NetworkConnection>> m_Connections;
    NetworkMessageHandlers m_MessageHandlers;
};
} // namespace OrvaneEngine::Networking
