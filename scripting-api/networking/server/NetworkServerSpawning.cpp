// The server's group sends, the host client's direct invokes and the summed statistics. The
// present connections are the non-absent entries of the server's list, in index order: the
// local connection (slot 0), remote and external ones.
#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MessageBase.h"
#include "scripting-api/networking/messages/NetBuffer.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalConnections.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

#include <algorithm>
#include <cstring>

namespace OrvaneEngine::Networking
{
namespace
{
enum class SendKind
{
    Reliable,
    Unreliable,
    ByChannel
};

bool SendOne(NetworkConnection& connection, SendKind kind, int16_t msgType, const MessageBase& msg, int channelId)
{
    switch (kind)
    {
    case SendKind::Reliable:
        return connection.Send(msgType, msg);
    case SendKind::Unreliable:
        return connection.SendUnreliable(msgType, msg);
    default:
        return connection.SendByChannel(msgType, msg, channelId);
    }
}

void LogGroupSend(int16_t msgType)
{
    if (LogFilter::get_logDev())
        Debug::Log(Format("Server group send of message %d", msgType));
}

// A copy of the list: a failed send may end a connection and so change it.
std::vector<std::shared_ptr<NetworkConnection>> PresentConnections()
{
    std::vector<std::shared_ptr<NetworkConnection>> present;
    for (const auto& connection : NetworkServer::get_connections())
        if (connection)
            present.push_back(connection);
    return present;
}

bool SendAll(SendKind kind, int16_t msgType, const MessageBase& msg, int channelId)
{
    LogGroupSend(msgType);
    bool result = true;
    for (const auto& connection : PresentConnections())
        result &= SendOne(*connection, kind, msgType, msg, channelId);
    return result;
}

bool SendReady(const GameObjectRef& contextObject, SendKind kind, int16_t msgType, const MessageBase& msg,
               int channelId)
{
    LogGroupSend(msgType);
    bool result = true;
    if (!contextObject)
    {
        for (const auto& connection : PresentConnections())
            if (connection->isReady)
                result &= SendOne(*connection, kind, msgType, msg, channelId);
        return result;
    }
    NetworkIdentity* identity = NetworkIdentity::FindOn(contextObject);
    if (identity == nullptr || identity->get_observers() == nullptr)
        return false;
    const std::vector<std::shared_ptr<NetworkConnection>> observers = *identity->get_observers();
    for (const auto& connection : observers)
        if (connection && connection->isReady)
            result &= SendOne(*connection, kind, msgType, msg, channelId);
    return result;
}

// The first present connection, in index order, with a valid player controller for the player.
NetworkConnection* ConnectionOfPlayer(const GameObjectRef& player)
{
    for (const auto& connection : NetworkServer::get_connections())
    {
        if (!connection)
            continue;
        for (const PlayerController& controller : connection->get_playerControllers())
            if (controller.IsValid() && controller.gameObject && controller.gameObject == player)
                return connection.get();
    }
    return nullptr;
}
} // namespace

bool NetworkServer::SendToAll(int16_t msgType, const MessageBase& msg)
{
    return SendAll(SendKind::Reliable, msgType, msg, 0);
}

bool NetworkServer::SendUnreliableToAll(int16_t msgType, const MessageBase& msg)
{
    return SendAll(SendKind::Unreliable, msgType, msg, 0);
}

bool NetworkServer::SendByChannelToAll(int16_t msgType, const MessageBase& msg, int channelId)
{
    return SendAll(SendKind::ByChannel, msgType, msg, channelId);
}

bool NetworkServer::SendToReady(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg)
{
    return SendReady(contextObject, SendKind::Reliable, msgType, msg, 0);
}

bool NetworkServer::SendUnreliableToReady(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg)
{
    return SendReady(contextObject, SendKind::Unreliable, msgType, msg, 0);
}

bool NetworkServer::SendByChannelToReady(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg,
                                         int channelId)
{
    return SendReady(contextObject, SendKind::ByChannel, msgType, msg, channelId);
}

bool NetworkServer::SendToObservers(const GameObjectRef& contextObject, int16_t msgType, const MessageBase& msg)
{
    LogGroupSend(msgType);
    NetworkIdentity* identity = contextObject ? NetworkIdentity::FindOn(contextObject) : nullptr;
    if (identity == nullptr || identity->get_observers() == nullptr)
        return false;
    const std::vector<std::shared_ptr<NetworkConnection>> observers = *identity->get_observers();
    bool result = true;
    for (const auto& connection : observers)
        if (connection)
            result &= connection->Send(msgType, msg);
    return result;
}

void NetworkServer::SendToClient(int connectionId, int16_t msgType, const MessageBase& msg)
{
    const auto& connections = get_connections();
    if (connectionId >= 0 && static_cast<size_t>(connectionId) < connections.size())
        if (const std::shared_ptr<NetworkConnection> connection = connections[static_cast<size_t>(connectionId)])
        {
            connection->Send(msgType, msg);
            return;
        }
    if (LogFilter::get_logError())
        Debug::LogError(Format("Send to client %d: no such connection", connectionId));
}

void NetworkServer::SendToClientOfPlayer(const GameObjectRef& player, int16_t msgType, const MessageBase& msg)
{
    if (NetworkConnection* connection = ConnectionOfPlayer(player))
    {
        connection->Send(msgType, msg);
        return;
    }
    if (LogFilter::get_logError())
        Debug::LogError(Format("Send to the client of %s: no connection has that player",
                               player ? player.get_name().c_str() : "null"));
}

void NetworkServer::SendBytesToPlayer(const GameObjectRef& player, const uint8_t* buffer, int numBytes, int channelId)
{
    for (const auto& connection : PresentConnections())
        for (const PlayerController& controller : connection->get_playerControllers())
            if (controller.IsValid() && controller.gameObject && controller.gameObject == player)
            {
                connection->SendBytes(buffer, numBytes, channelId);
                break;
            }
}

bool NetworkServer::InvokeBytes(const uint8_t* buffer, int numBytes, int channelId)
{
    NetworkServer& server = get_instance();
    if (buffer == nullptr || numBytes < 4 || !server.m_LocalConnection)
        return false;
    ByteArray bytes = MakeByteArray(static_cast<size_t>(numBytes));
    std::memcpy(bytes->data(), buffer, static_cast<size_t>(numBytes));
    NetworkReader reader(bytes);
    reader.ReadUInt16(); // the size, not used
    const int16_t msgType = reader.ReadInt16();
    if (server.m_SimpleServer.get_handlers().count(msgType) == 0)
        return false;
    // Held for the call: a handler may remove the local client.
    const std::shared_ptr<ZLocalConnectionToClient> local = server.m_LocalConnection;
    local->InvokeHandler(msgType, &reader, channelId);
    return true;
}

bool NetworkServer::InvokeHandlerOnServer(NetworkConnection& conn, int16_t msgType, const MessageBase& msg,
                                          int channelId)
{
    NetworkServer& server = get_instance();
    if (server.m_SimpleServer.get_handlers().count(msgType) == 0 || !server.m_LocalConnection)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Local invoke from connection %d: no handler for message %d or no local client",
                                   conn.connectionId, msgType));
        return false;
    }
    NetworkWriter writer;
    msg.Serialize(writer);
    NetworkReader reader(writer);
    const std::shared_ptr<ZLocalConnectionToClient> local = server.m_LocalConnection;
    local->InvokeHandler(msgType, &reader, channelId);
    return true;
}

void NetworkServer::GetStatsOut(int& numMsgs, int& numBufferedMsgs, int& numBytes, int& lastBufferedPerSecond)
{
    numMsgs = numBufferedMsgs = numBytes = lastBufferedPerSecond = 0;
    for (const auto& connection : PresentConnections())
    {
        int msgs = 0, buffered = 0, bytes = 0, perSecond = 0;
        connection->GetStatsOut(msgs, buffered, bytes, perSecond);
        numMsgs += msgs;
        numBufferedMsgs += buffered;
        numBytes += bytes;
        lastBufferedPerSecond += perSecond;
    }
}

void NetworkServer::GetStatsIn(int& numMsgs, int& numBytes)
{
    numMsgs = numBytes = 0;
    for (const auto& connection : PresentConnections())
    {
        int msgs = 0, bytes = 0;
        connection->GetStatsIn(msgs, bytes);
        numMsgs += msgs;
        numBytes += bytes;
    }
}

std::map<int16_t, NetworkConnection::PacketStat> NetworkServer::GetConnectionStats()
{
    std::map<int16_t, NetworkConnection::PacketStat> stats;
    for (const auto& connection : PresentConnections())
        for (const auto& [msgType, stat] : connection->get_packetStats())
        {
            auto [entry, added] = stats.try_emplace(msgType, stat);
            if (!added)
            {
                entry->second.count += stat.count;
                entry->second.bytes += stat.bytes;
            }
        }
    return stats;
}

void NetworkServer::ResetConnectionStats()
{
    for (const auto& connection : PresentConnections())
        connection->ResetStats();
}
} // namespace OrvaneEngine::Networking
