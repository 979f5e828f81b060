/*
 * Adds the object's transform to the network manager's start positions on waking and takes it out
 * on destruction, so the two calls must stay paired.
 */
#include "scripting-api/networking/components/NetworkStartPosition.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/networking/ManagedBase.h"
#include "scripting-api/networking/components/NetworkManager.h"

namespace OrvaneEngine::Networking
{
void NetworkStartPosition::Awake()
{
    NetworkManager::RegisterStartPosition(ComponentRef(this).get_transform());
}

void NetworkStartPosition::OnDestroy()
{
    // Without this the manager would keep the transform of an object that is gone and could still
    // offer it to a new player.
    NetworkManager::UnRegisterStartPosition(ComponentRef(this).get_transform());
}

MonoClass* NetworkStartPosition::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "OrvaneEngine.Networking", "NetworkStartPosition")
        .Parent(MonoBehaviourBaseClass())
        .Sealed()
        .CppType<NetworkStartPosition>()
        .Method<&NetworkStartPosition::Awake>("Awake", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkStartPosition::OnDestroy>("OnDestroy", METHOD_ATTRIBUTE_PRIVATE);
}
} // namespace OrvaneEngine::Networking
