#include "tools/net-peer/ClientPeer.h"

#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "tools/net-peer/NetPeer.h"

#include <string>

namespace NetPeer
{
using namespace OrvaneEngine::Networking;

void ClientPeer::Register()
{
    client->RegisterHandler(MsgType::Connect, NetworkMessageDelegate::Bind<&ClientPeer::OnConnect>(this, "OnConnect"));
    client->RegisterHandler(MsgType::Disconnect,
                            NetworkMessageDelegate::Bind<&ClientPeer::OnDisconnect>(this, "OnDisconnect"));
    // A registration does not replace one: the client scene's go first.
    for (int16_t id :
         {MsgType::ObjectSpawnFinished, MsgType::ObjectSpawn, MsgType::ObjectSpawnScene, MsgType::ObjectDestroy})
        client->UnregisterHandler(id);
    client->RegisterHandlerSafe(MsgType::ObjectSpawnFinished,
                                NetworkMessageDelegate::Bind<&ClientPeer::OnSpawnFinished>(this, "OnSpawnFinished"));
    client->RegisterHandlerSafe(MsgType::ObjectSpawn,
                                NetworkMessageDelegate::Bind<&ClientPeer::OnSpawn>(this, "OnSpawn"));
    client->RegisterHandlerSafe(MsgType::ObjectSpawnScene,
                                NetworkMessageDelegate::Bind<&ClientPeer::OnSpawnScene>(this, "OnSpawnScene"));
    client->RegisterHandlerSafe(MsgType::ObjectDestroy,
                                NetworkMessageDelegate::Bind<&ClientPeer::OnDestroy>(this, "OnDestroy"));
}

void ClientPeer::OnConnect(NetworkMessage&)
{
    connected = true;
    Line("{\"event\":\"connect\"}");
    ClientScene::Ready(client->get_connection());
    ClientScene::AddPlayer(0);
}

void ClientPeer::OnDisconnect(NetworkMessage&)
{
    disconnected = true;
    Line("{\"event\":\"disconnect\"}");
}

void ClientPeer::OnSpawnFinished(NetworkMessage& m)
{
    NetworkSystem::ObjectSpawnFinishedMessage message;
    m.ReadMessage(message);
    Line("{\"event\":\"spawnFinished\",\"state\":" + std::to_string(message.state) + "}");
    m.reader->SeekZero();
    ClientScene::OnObjectSpawnFinished(m);
}

void ClientPeer::OnSpawn(NetworkMessage& m)
{
    NetworkSystem::ObjectSpawnMessage message;
    m.ReadMessage(message);
    Line("{\"event\":\"spawn\",\"netId\":" + message.netId.ToString() + ",\"assetId\":\"" + message.assetId.ToString() +
         "\"}");
    m.reader->SeekZero();
    ClientScene::OnObjectSpawn(m);
    if (onSpawned)
        onSpawned(message.netId);
}

void ClientPeer::OnSpawnScene(NetworkMessage& m)
{
    NetworkSystem::ObjectSpawnSceneMessage message;
    m.ReadMessage(message);
    Line("{\"event\":\"spawn\",\"netId\":" + message.netId.ToString() + ",\"sceneId\":" + message.sceneId.ToString() +
         "}");
    m.reader->SeekZero();
    ClientScene::OnObjectSpawnScene(m);
    if (onSpawned)
        onSpawned(message.netId);
}

void ClientPeer::OnDestroy(NetworkMessage& m)
{
    NetworkSystem::ObjectDestroyMessage message;
    m.ReadMessage(message);
    Line("{\"event\":\"destroy\",\"netId\":" + message.netId.ToString() + "}");
    m.reader->SeekZero();
    ClientScene::OnObjectDestroy(m);
}
} // namespace NetPeer
