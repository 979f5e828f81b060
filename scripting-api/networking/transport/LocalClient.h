#pragma once
// LocalClient: the host's own client, joined to the server in the same process. This is the
// part the server uses; the in-process message road is built with the client world.
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/PlayerController.h"

namespace OrvaneEngine::Networking
{
class LocalClient : public NetworkClient
{
public:
    // The server hands the host's player to its own client; nothing to do before the client world.
    void AddLocalPlayer(const PlayerController&) {}
};
} // namespace OrvaneEngine::Networking
