#pragma once
// What the spawn and world scenarios' game servers share: the test prefab's copies and the
// application handlers a game server needs until the network manager gives them (connect and
// disconnect lines, a disconnect destroying the connection's players, and the add-player
// answer: a player of the test prefab for the sending connection).
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"

#include <functional>

namespace OrvaneEngine::Networking
{
class NetworkConnection;
class NetworkMessage;
} // namespace OrvaneEngine::Networking

namespace NetPeer
{
using Made = OrvaneEngine::Networking::Testing::HeadlessNetworkWorld::Made;

inline constexpr const char* kPrefabAssetId = "0123456789abcdef0123456789abcdef";

// An identity and the test behaviour, with the prefab's asset id.
Made MakeFromPrefab(OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& world, const char* name);

struct GameServerHandlers
{
    OrvaneEngine::Networking::Testing::HeadlessNetworkWorld* world = nullptr;
    // The player made for an add-player request; a copy of the test prefab when not set.
    std::function<Made()> makePlayer;
    // Each connection the server accepted, after its line.
    std::function<void(OrvaneEngine::Networking::NetworkConnection& connection)> onConnect;
    // Each player the server accepted, with its connection.
    std::function<void(Made& player, OrvaneEngine::Networking::NetworkConnection& connection)> onPlayer;

    // Registers the three handlers on the game server.
    void Register();
    void OnConnect(OrvaneEngine::Networking::NetworkMessage& m);
    void OnDisconnect(OrvaneEngine::Networking::NetworkMessage& m);
    void OnAddPlayer(OrvaneEngine::Networking::NetworkMessage& m);
};
} // namespace NetPeer
