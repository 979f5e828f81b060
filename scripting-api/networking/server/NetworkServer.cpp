#include "scripting-api/networking/server/NetworkServer.h"

namespace OrvaneEngine::Networking
{
void NetworkServer::ShowForConnection(NetworkIdentity&, NetworkConnection&) {}

void NetworkServer::HideForConnection(NetworkIdentity&, NetworkConnection&) {}

NetworkIdentity* NetworkServer::FindLocalObject(NetworkInstanceId)
{
    return nullptr;
}
} // namespace OrvaneEngine::Networking
