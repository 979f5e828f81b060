#include "scripting-api/networking/components/NetworkMigrationManager.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/networking/ManagedBase.h"

namespace OrvaneEngine::Networking
{
void NetworkMigrationManager::Initialize(NetworkClient* newClient, const MatchInfo*)
{
    client = newClient;
}

MonoClass* NetworkMigrationManager::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "OrvaneEngine.Networking", "NetworkMigrationManager")
        .Parent(MonoBehaviourBaseClass())
        .CppType<NetworkMigrationManager>();
}
} // namespace OrvaneEngine::Networking
