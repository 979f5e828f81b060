#include "scripting-api/networking/transport/LocalConnections.h"

namespace OrvaneEngine::Networking
{
ZLocalConnectionToClient::ZLocalConnectionToClient(LocalClient* localClient) : m_LocalClient(localClient)
{
    address = "localClient";
}

ZLocalConnectionToServer::ZLocalConnectionToServer()
{
    address = "localServer";
}
} // namespace OrvaneEngine::Networking
