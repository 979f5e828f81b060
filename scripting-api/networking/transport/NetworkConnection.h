#pragma once
// NetworkConnection: one connection to a peer over the transport. It owns a channel buffer per
// channel of its configuration, frames outgoing messages, splits received packets into frames
// (a 16-bit length, a 16-bit id, the body) and hands each to the handler of its id, and keeps
// the players, visible objects and owned objects the server and client layers need.
//
// Received bytes are outside input: every header and length is checked against the bytes left
// before it is read, a frame that runs past them ends the packet with one error line, and a
// handler that raises is logged and the next frame still dispatched.
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/transport/ChannelBuffer.h"
#include "scripting-api/networking/transport/NetworkMessageHandlers.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace OrvaneEngine::Networking
{
class ConnectionConfig;
class HostTopology;
class MessageBase;
class NetworkReader;

class NetworkConnection : public std::enable_shared_from_this<NetworkConnection>
{
public:
    class PacketStat
    {
    public:
        std::string ToString() const;
        int16_t msgType = 0;
        int count = 0;
        int bytes = 0;
    };

    // Bytes of a payload a message log shows at most.
    static constexpr int kMaxDumpBytes = 152;

    NetworkConnection();
    virtual ~NetworkConnection();
    NetworkConnection(const NetworkConnection&) = delete;
    NetworkConnection& operator=(const NetworkConnection&) = delete;

    // ---- set-up ----
    // Raises the argument-out-of-range exception for a configuration asking for platform
    // protocols off the platform that has them.
    virtual void Initialize(const std::string& networkAddress, int networkHostId, int networkConnectionId,
                            const HostTopology& hostTopology);
    void Dispose() { Dispose(true); }
    virtual void Dispose(bool disposing);
    void Disconnect();
    void SetHandlers(NetworkMessageHandlers* handlers);

    // ---- handlers ----
    void RegisterHandler(int16_t msgType, const NetworkMessageDelegate& handler);
    void UnregisterHandler(int16_t msgType);
    bool CheckHandler(int16_t msgType) const;
    bool InvokeHandler(int16_t msgType, NetworkReader* reader, int channelId);
    bool InvokeHandlerNoData(int16_t msgType) { return InvokeHandler(msgType, nullptr, 0); }
    bool InvokeHandler(NetworkMessage& netMsg);

    // ---- sending ----
    virtual bool Send(int16_t msgType, const MessageBase& message);
    virtual bool SendUnreliable(int16_t msgType, const MessageBase& message);
    virtual bool SendByChannel(int16_t msgType, const MessageBase& message, int channelId);
    virtual bool SendBytes(const uint8_t* bytes, int numBytes, int channelId);
    virtual bool SendWriter(const NetworkWriter& writer, int channelId);
    bool CheckChannel(int channelId) const;
    void FlushChannels();
    void SetMaxDelay(float seconds);
    bool SetChannelOption(int channelId, ChannelOption option, int value);
    virtual bool TransportSend(const uint8_t* bytes, int numBytes, int channelId, uint8_t& error);

    // ---- receiving ----
    virtual void TransportRecieve(const ByteArray& bytes, int numBytes, int channelId);
    void HandleBytes(const ByteArray& buffer, int receivedSize, int channelId);
    void HandleReader(NetworkReader& reader, int receivedSize, int channelId);

    // ---- players, visibility, ownership ----
    void SetPlayerController(const PlayerController& player);
    void RemovePlayerController(int16_t playerControllerId);
    bool GetPlayerController(int16_t playerControllerId, PlayerController& playerController) const;
    void AddToVisList(NetworkIdentity& identity);
    void RemoveFromVisList(NetworkIdentity& identity, bool isDestroyed);
    void RemoveObservers();
    void AddOwnedObject(NetworkIdentity& identity);
    void RemoveOwnedObject(NetworkIdentity& identity);

    // ---- statistics ----
    virtual void GetStatsOut(int& numMsgs, int& numBufferedMsgs, int& numBytes, int& lastBufferedPerSecond);
    virtual void GetStatsIn(int& numMsgs, int& numBytes);
    void ResetStats() {}
    virtual std::string ToString() const;

    bool get_isConnected() const { return hostId != -1; }
    std::vector<PlayerController>& get_playerControllers() { return m_PlayerControllers; }
    const std::vector<PlayerController>& get_playerControllers() const { return m_PlayerControllers; }
    const std::unordered_set<NetworkIdentity*>& get_visList() const { return m_VisList; }
    const std::optional<std::unordered_set<NetworkInstanceId, NetworkInstanceIdHash>>& get_clientOwnedObjects() const
    {
        return m_ClientOwnedObjects;
    }
    std::map<int16_t, PacketStat>& get_packetStats() { return m_PacketStats; }
    size_t ChannelCount() const { return m_Channels.size(); }
    // The first channel that delivers reliably and in order, or -1 when the configuration has
    // none (then only the message's own contents could tell an old one from a new one).
    int get_orderedReliableChannel() const { return m_OrderedReliableChannel; }
    bool HasChannels() const { return m_HasChannels; }
    ChannelBuffer* GetChannel(int channelId) const;
    bool IsDisposed() const { return m_Disposed; }

    int hostId = -1;
    int connectionId = -1;
    bool isReady = false;
    std::string address;
    float lastMessageTime = 0.0f;
    bool logNetworkMessages = false;

    // Whether a QoS code is one of the reliable kinds (3, 4, 5 and 7).
    static bool IsReliableQoS(int qos);
    // The first reliable sequenced channel of a configuration, or -1.
    static int OrderedReliableChannelOf(const ConnectionConfig& config);

private:
    void LogSend(const uint8_t* bytes, int numBytes) const;

    std::vector<std::unique_ptr<ChannelBuffer>> m_Channels;
    bool m_HasChannels = false;
    int m_OrderedReliableChannel = -1;
    std::unique_ptr<NetworkWriter> m_Writer;
    NetworkMessageHandlers* m_MessageHandlers = nullptr;
    NetworkHandlerMap* m_MessageHandlersDict = nullptr;
    NetworkMessage m_NetMsg;
    NetworkMessage m_MessageInfo;
    ByteArray m_PayloadArray;
    std::vector<PlayerController> m_PlayerControllers;
    std::unordered_set<NetworkIdentity*> m_VisList;
    std::optional<std::unordered_set<NetworkInstanceId, NetworkInstanceIdHash>> m_ClientOwnedObjects;
    std::map<int16_t, PacketStat> m_PacketStats;
    bool m_Disposed = false;
};

// Makes a connection of the class a server or client was told to use.
using NetworkConnectionFactory = std::function<std::shared_ptr<NetworkConnection>()>;
} // namespace OrvaneEngine::Networking
