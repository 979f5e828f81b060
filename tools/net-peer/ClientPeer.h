#pragma once
// What the spawn and world scenarios' remote clients share: joining through the client scene
// (ready, then add-player, at the connect), and a line for each spawn bracket, spawn and
// destruction before the client scene's own handler takes the message.
#include "scripting-api/networking/objects/NetworkInstanceId.h"

#include <functional>

namespace OrvaneEngine::Networking
{
class NetworkClient;
class NetworkMessage;
} // namespace OrvaneEngine::Networking

namespace NetPeer
{
struct ClientPeer
{
    OrvaneEngine::Networking::NetworkClient* client = nullptr;
    bool connected = false;
    bool disconnected = false;
    // Each object the client scene has just made or refreshed from a spawn.
    std::function<void(OrvaneEngine::Networking::NetworkInstanceId)> onSpawned;

    // Connect and disconnect, and the wrappers in place of the client scene's handlers (call it
    // after Connect, which registers those).
    void Register();
    void OnConnect(OrvaneEngine::Networking::NetworkMessage& m);
    void OnDisconnect(OrvaneEngine::Networking::NetworkMessage& m);
    void OnSpawnFinished(OrvaneEngine::Networking::NetworkMessage& m);
    void OnSpawn(OrvaneEngine::Networking::NetworkMessage& m);
    void OnSpawnScene(OrvaneEngine::Networking::NetworkMessage& m);
    void OnDestroy(OrvaneEngine::Networking::NetworkMessage& m);
};
} // namespace NetPeer
