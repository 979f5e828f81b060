#pragma once
// NetworkServer: the process-wide server. This is the part the connections and the networked
// objects use: whether it is active, its connections and local connections, its scene of
// spawned objects, sending a finished writer to the ready observers of an object, and the
// least destroy. Hosting, players and spawning are built with the server.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/networking/client/NetworkScene.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkConnection;
class NetworkIdentity;
class NetworkWriter;

class NetworkServer
{
public:
    static NetworkServer& get_instance();
    static bool get_active() { return s_Active; }
    static bool get_localClientActive() { return s_LocalClientActive; }
    static uint16_t get_maxPacketSize() { return s_MaxPacketSize; }
    static int get_numChannels() { return s_NumChannels; }
    // Indexed by connection id; entries may be absent.
    static std::vector<std::shared_ptr<NetworkConnection>>& get_connections() { return s_Connections; }
    static std::vector<std::shared_ptr<NetworkConnection>>& get_localConnections() { return s_LocalConnections; }

    static void Update() {}
    static void ShowForConnection(NetworkIdentity& identity, NetworkConnection& connection);
    static void HideForConnection(NetworkIdentity& identity, NetworkConnection& connection);
    // The spawned object with the id, or none.
    static NetworkIdentity* FindLocalObject(NetworkInstanceId netId);
    static GameObjectRef FindLocalGameObject(NetworkInstanceId netId);
    void SetLocalObjectOnServer(NetworkInstanceId netId, const GameObjectRef& obj);
    // The writer's bytes to every ready observer of the object; more than 32767 bytes raise.
    static void SendWriterToReady(const GameObjectRef& contextObject, const NetworkWriter& writer, int channelId);
    // The same for an object whose identity the caller holds (its update pass).
    static void SendWriterToObservers(NetworkIdentity& identity, const NetworkWriter& writer, int channelId);
    // Removes the object from the scene, clears its observers and ends its server role.
    static void Destroy(const GameObjectRef& obj);

    NetworkScene& get_networkScene() { return m_NetworkScene; }

    // What hosting sets, for the tools and tests that stand in for it.
    static void SetActiveForTests(bool active, bool localClientActive = false);
    static void SetConfigurationForTests(int numChannels, uint16_t maxPacketSize);
    static void ResetForTests();

private:
    NetworkScene m_NetworkScene;

    static bool s_Active;
    static bool s_LocalClientActive;
    static uint16_t s_MaxPacketSize;
    static int s_NumChannels;
    static std::vector<std::shared_ptr<NetworkConnection>> s_Connections;
    static std::vector<std::shared_ptr<NetworkConnection>> s_LocalConnections;
    static std::unique_ptr<NetworkServer> s_Instance;
};
} // namespace OrvaneEngine::Networking
