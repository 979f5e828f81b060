#include "scripting-api/networking/client/ClientScene.h"

#include "scripting-api/networking/transport/NetworkConnection.h"

namespace OrvaneEngine::Networking
{
bool ClientScene::s_IsReady = false;
std::shared_ptr<NetworkConnection> ClientScene::s_ReadyConnection;
std::vector<PlayerController> ClientScene::s_LocalPlayers;

void ClientScene::SetReady(std::shared_ptr<NetworkConnection> connection)
{
    s_ReadyConnection = std::move(connection);
    s_IsReady = s_ReadyConnection != nullptr;
}

void ClientScene::HandleClientDisconnect(const NetworkConnection* connection)
{
    if (connection != nullptr && s_ReadyConnection.get() == connection && s_IsReady)
    {
        s_IsReady = false;
        s_ReadyConnection.reset();
    }
}

NetworkScene& ClientScene::Scene()
{
    static NetworkScene s_Scene;
    return s_Scene;
}

void ClientScene::SetLocalObject(NetworkInstanceId netId, const GameObjectRef& obj)
{
    // Spawning is not finished before the client world's spawn messages exist.
    Scene().SetLocalObject(netId, obj, false, false);
}

void ClientScene::RegisterSystemHandlers(NetworkClient&, bool) {}

void ClientScene::Shutdown() {}

void ClientScene::ResetForTests()
{
    s_IsReady = false;
    s_ReadyConnection.reset();
    s_LocalPlayers.clear();
    Scene().ClearLocalObjects();
}
} // namespace OrvaneEngine::Networking
