#pragma once
// LocalClient: the host's own client, joined in memory to the server of the same process. What
// it sends to the server is handled inside the send; what the server sends it is posted here as
// framed bytes and delivered at its next Update, in posting order, every frame of a post (each
// header and length checked against the bytes left). Posts made while a delivery runs wait for
// the next Update.
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OrvaneEngine::Networking
{
class MessageBase;
class NetworkServer;
class ZLocalConnectionToClient;

class LocalClient : public NetworkClient
{
public:
    // Spare records made at the first connect.
    static constexpr size_t kInitialPoolSize = 64;

    struct InternalMsg
    {
        std::vector<uint8_t> buffer;
        int channelId = 0;
    };

    LocalClient();
    ~LocalClient() override;

    // Joins the process's server; the connect notification is posted when asked for.
    bool InternalConnectLocalServer(bool generateConnectMsg);
    // Leaves the server without a notice: its end is removed and no end of it reaches this
    // client any more. What a freed client does; also one shut down while it delivers.
    void LeaveServer();
    void Disconnect() override;
    void Update() override;
    // The server hands the host's player to its own client.
    void AddLocalPlayer(const PlayerController& localPlayer);

    void PostInternalMessage(const uint8_t* bytes, int count, int channelId);
    // A message with an empty body, on channel 0.
    void PostInternalMessage(int16_t msgType);
    void InvokeHandlerOnClient(int16_t msgType, const MessageBase& msg, int channelId);
    void InvokeBytesOnClient(const uint8_t* bytes, int count, int channelId);

    size_t get_pendingCount() const { return m_IncomingMessages.size() + m_DeferredMessages.size(); }
    size_t get_poolCount() const { return m_MessagePool.size(); }
    bool get_connected() const { return m_Connected; }
    // Its update is handing posted messages to their handlers.
    bool get_delivering() const { return m_Delivering; }
    NetworkServer* get_localServer() const { return m_LocalServer; }

private:
    // The server's current end is the one made for this client.
    bool OwnsServerEnd(const NetworkServer& server) const;
    void ProcessInternalMessages();
    // `held` keeps the connection a record is delivered to alive while its handlers run (one may
    // end it); it is copied again only when the client's connection changed.
    void Deliver(const InternalMsg& record, std::shared_ptr<NetworkConnection>& held, float now);

    std::vector<InternalMsg> m_IncomingMessages;
    std::vector<InternalMsg> m_DeferredMessages;
    std::vector<InternalMsg> m_MessagePool;
    bool m_PoolMade = false;
    bool m_Delivering = false;
    NetworkServer* m_LocalServer = nullptr;
    // The server's ends made for this client. One outlives the server's own hold on it in the
    // observer lists of the objects it saw, and is detached when this client goes.
    std::vector<std::weak_ptr<ZLocalConnectionToClient>> m_ServerEnds;
    NetworkMessage m_InternalMessage;
    ByteArray m_Body;
    NetworkReader m_Reader;
    NetworkWriter m_PostWriter;
    bool m_Connected = false;
};
} // namespace OrvaneEngine::Networking
