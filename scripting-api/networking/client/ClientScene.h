#pragma once
// ClientScene: the process-wide client-side world. This is the part the connections, the client
// and the networked objects use (readiness, the local players, disconnect handling, the table
// of local objects); spawning and object messages are built with the client world.
#include "scripting-api/networking/client/NetworkScene.h"
#include "scripting-api/networking/transport/PlayerController.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkConnection;
class NetworkClient;
namespace NetworkSystem
{
class PeerInfoMessage;
}

class ClientScene
{
public:
    static bool get_ready() { return s_IsReady; }
    static const std::shared_ptr<NetworkConnection>& get_readyConnection() { return s_ReadyConnection; }
    static std::vector<PlayerController>& get_localPlayers() { return s_LocalPlayers; }

    // Readiness on a connection, as the ready message would set it.
    static void SetReady(std::shared_ptr<NetworkConnection> connection);
    // Readiness ends when the ready connection is the one that went away.
    static void HandleClientDisconnect(const NetworkConnection* connection);
    static void ClearLocalPlayers() { s_LocalPlayers.clear(); }
    // The client's networked objects by net id.
    static const NetworkScene::LocalObjects& get_objects() { return Scene().get_localObjects(); }
    static void SetLocalObject(NetworkInstanceId netId, const GameObjectRef& obj);
    static GameObjectRef FindLocalObject(NetworkInstanceId netId) { return Scene().FindLocalObject(netId); }
    static NetworkScene& Scene();
    static void RegisterSystemHandlers(NetworkClient& client, bool localClient);
    static void Shutdown();

    // The host-migration road; the client world builds them. Until then there is no local
    // server to reconnect to and no ready or add-player message to send.
    static NetworkClient* ReconnectLocalServer() { return nullptr; }
    static bool Ready(const std::shared_ptr<NetworkConnection>&) { return false; }
    static void SetReconnectId(int, const std::vector<NetworkSystem::PeerInfoMessage>&) {}
    static bool AddPlayer(const std::shared_ptr<NetworkConnection>&, int16_t) { return false; }

    static void ResetForTests();

private:
    static bool s_IsReady;
    static std::shared_ptr<NetworkConnection> s_ReadyConnection;
    static std::vector<PlayerController> s_LocalPlayers;
};
} // namespace OrvaneEngine::Networking
