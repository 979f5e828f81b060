#pragma once
// NetworkIdentity: what makes a game object networked. This is the part connections use (its
// id, the connection that has authority over it, the observer hook); the component itself, its
// spawning and its observers are built with the networked objects.
#include "scripting-api/networking/objects/NetworkInstanceId.h"

#include <memory>

namespace OrvaneEngine
{
class GameObjectRef;
}

namespace OrvaneEngine::Networking
{
class NetworkConnection;

class NetworkIdentity
{
public:
    // The identity of the game object; none while identities are not components yet.
    static NetworkIdentity* FindOn(const GameObjectRef& gameObject);

    void ClearClientOwner() { clientAuthorityOwner.reset(); }
    // The connection stops observing this object.
    void RemoveObserverInternal(NetworkConnection& connection);

    NetworkInstanceId netId;
    std::weak_ptr<NetworkConnection> clientAuthorityOwner;
};

struct NetworkInstanceIdHash
{
    size_t operator()(NetworkInstanceId id) const { return id.get_Value(); }
};
} // namespace OrvaneEngine::Networking
