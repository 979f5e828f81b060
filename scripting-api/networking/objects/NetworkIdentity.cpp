#include "scripting-api/networking/objects/NetworkIdentity.h"

namespace OrvaneEngine::Networking
{
NetworkIdentity* NetworkIdentity::FindOn(const GameObjectRef&)
{
    return nullptr;
}

void NetworkIdentity::RemoveObserverInternal(NetworkConnection&) {}
} // namespace OrvaneEngine::Networking
