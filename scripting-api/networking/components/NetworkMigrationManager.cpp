#include "scripting-api/networking/components/NetworkMigrationManager.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace OrvaneEngine::Networking
{
void NetworkMigrationManager::Initialize(NetworkClient* newClient, const MatchInfo*)
{
    client = newClient;
}

MonoClass* NetworkMigrationManager::Register(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "OrvaneEngine.Networking", "NetworkMigrationManager")
        .Parent(monoBehaviour)
        .CppType<NetworkMigrationManager>();
}
} // namespace OrvaneEngine::Networking
