/*
 * Answers a game server's connect, disconnect and add-player messages, printing a JSON line for
 * each one it handles. Register must run first, and the handler object must outlive the
 * registrations because the delegates are bound to its address. An accepted add-player request
 * ends in onPlayer.
 */
#include "tools/net-peer/GameServerPeer.h"

#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "tools/net-peer/NetPeer.h"

#include <string>

namespace NetPeer
{
using namespace OrvaneEngine::Networking;

Made MakeFromPrefab(Testing::HeadlessNetworkWorld& world, const char* name)
{
    Made made = world.MakeNetworked(name, {world.classes.a});
    // Every copy carries the same asset id, the one clients pass to RegisterPrefab for their own
    // player prefab.
    made.identity->SetDynamicAssetId(NetworkHash128::Parse(kPrefabAssetId));
    return made;
}

void GameServerHandlers::Register()
{
    NetworkServer::RegisterHandler(MsgType::Connect,
                                   NetworkMessageDelegate::Bind<&GameServerHandlers::OnConnect>(this, "OnConnect"));
    NetworkServer::RegisterHandler(
        MsgType::Disconnect, NetworkMessageDelegate::Bind<&GameServerHandlers::OnDisconnect>(this, "OnDisconnect"));
    NetworkServer::RegisterHandler(MsgType::AddPlayer,
                                   NetworkMessageDelegate::Bind<&GameServerHandlers::OnAddPlayer>(this, "OnAddPlayer"));
}

void GameServerHandlers::OnConnect(NetworkMessage& m)
{
    Line("{\"event\":\"connect\",\"conn\":" + std::to_string(m.conn->connectionId) + "}");
    // The hook is optional; calling an empty std::function would throw.
    if (onConnect)
        onConnect(*m.conn);
}

void GameServerHandlers::OnDisconnect(NetworkMessage& m)
{
    Line("{\"event\":\"disconnect\",\"conn\":" + std::to_string(m.conn->connectionId) + "}");
    NetworkServer::DestroyPlayersForConnection(*m.conn);
}

void GameServerHandlers::OnAddPlayer(NetworkMessage& m)
{
    NetworkSystem::AddPlayerMessage message;
    m.ReadMessage(message);
    // The server's own share of the sending connection (its slot is its id).
    const auto& connections = NetworkServer::get_connections();
    const size_t index = static_cast<size_t>(m.conn->connectionId);
    // Runs before a player is made, so a refused request creates nothing. With three slots, id 3
    // is out of range; an empty slot or one holding another connection fails the pointer
    // comparison.
    if (m.conn->connectionId < 0 || index >= connections.size() || connections[index].get() != m.conn)
        return;
    // makePlayer takes precedence; without it world is dereferenced and must be set.
    Made player = makePlayer ? makePlayer() : MakeFromPrefab(*world, "Player");
    if (!NetworkServer::AddPlayerForConnection(connections[index], player.gameObject, message.playerControllerId))
    {
        Line("{\"event\":\"error\",\"what\":\"addPlayer\"}");
        return;
    }
    Line("{\"event\":\"addPlayer\",\"conn\":" + std::to_string(m.conn->connectionId) +
         ",\"netId\":" + player.identity->get_netId().ToString() + "}");
    // Reached only after the server accepted the player and its line was printed.
    if (onPlayer)
        onPlayer(player, *m.conn);
}
} // namespace NetPeer
