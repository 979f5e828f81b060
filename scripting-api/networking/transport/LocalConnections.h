#pragma once
// The two ends of the host's in-process connection: the server's side, which reaches the host's
// own client, and the client's side, which reaches the server. This is the part the server uses;
// their message road is built with the client world.
#include "scripting-api/networking/transport/NetworkConnection.h"

namespace OrvaneEngine::Networking
{
class LocalClient;

class ZLocalConnectionToClient : public NetworkConnection
{
public:
    explicit ZLocalConnectionToClient(LocalClient* localClient);
    LocalClient* get_localClient() const { return m_LocalClient; }

private:
    // The client owns this connection's server; it outlives the connection's place in it.
    LocalClient* m_LocalClient;
};

class ZLocalConnectionToServer : public NetworkConnection
{
public:
    ZLocalConnectionToServer();
};
} // namespace OrvaneEngine::Networking
