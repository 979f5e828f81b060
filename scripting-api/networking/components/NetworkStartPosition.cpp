#include "scripting-api/networking/components/NetworkStartPosition.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/networking/components/NetworkManager.h"

namespace OrvaneEngine::Networking
{
void NetworkStartPosition::Awake()
{
    NetworkManager::RegisterStartPosition(ComponentRef(this).get_transform());
}

void NetworkStartPosition::OnDestroy()
{
    NetworkManager::UnRegisterStartPosition(ComponentRef(this).get_transform());
}

MonoClass* NetworkStartPosition::Register(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "OrvaneEngine.Networking", "NetworkStartPosition")
        .Parent(monoBehaviour)
        .Sealed()
        .CppType<NetworkStartPosition>()
        .Method<&NetworkStartPosition::Awake>("Awake", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkStartPosition::OnDestroy>("OnDestroy", METHOD_ATTRIBUTE_PRIVATE);
}
} // namespace OrvaneEngine::Networking
