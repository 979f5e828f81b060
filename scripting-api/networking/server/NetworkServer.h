#pragma once
// NetworkServer: the process-wide server. This is the part connections use (showing and hiding
// objects for a connection, finding a spawned object); hosting, players and spawning are built
// with the server.
#include "scripting-api/networking/objects/NetworkInstanceId.h"

namespace OrvaneEngine::Networking
{
class NetworkConnection;
class NetworkIdentity;

class NetworkServer
{
public:
    static void ShowForConnection(NetworkIdentity& identity, NetworkConnection& connection);
    static void HideForConnection(NetworkIdentity& identity, NetworkConnection& connection);
    // The spawned object with the id, or none.
    static NetworkIdentity* FindLocalObject(NetworkInstanceId netId);
};
} // namespace OrvaneEngine::Networking
