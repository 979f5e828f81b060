#include "scripting-api/NetworkViewID.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"

#include <cstring>

namespace OrvaneEngine
{
::NetworkViewID NetworkViewID::ToNative() const
{
    ::NetworkViewID native;
    if (static_cast<uint32_t>(type) == ::NetworkViewID::kSceneID)
    {
        native.SetSceneID(static_cast<uint32_t>(id));
        native.ReplaceLevelPrefix(static_cast<uint32_t>(levelPrefix));
    }
    else
        native.SetAllocatedID(static_cast<uint32_t>(id));
    return native;
}

NetworkViewID NetworkViewID::FromNative(const ::NetworkViewID& native)
{
    NetworkViewID id;
    id.levelPrefix = static_cast<int32_t>(native.GetLevelPrefix());
    id.id = static_cast<int32_t>(native.GetIDValue());
    id.type = static_cast<int32_t>(native.GetType());
    return id;
}

bool NetworkViewID::get_isMine() const
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->WasViewIdAllocatedByMe(ToNative());
}

NetworkPlayer NetworkViewID::get_owner() const
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return NetworkPlayer{manager != nullptr ? manager->GetNetworkViewIDOwner(ToNative()) : -1};
}

std::string NetworkViewID::ToString() const
{
    return ToNative().ToString();
}

bool NetworkViewID::Equals(MonoObject* other) const
{
    if (other == nullptr || mono_object_get_class(other) != GetCoreScriptingClasses().networkViewID)
        return false;
    NetworkViewID boxed;
    std::memcpy(&boxed, mono_object_unbox(other), sizeof(boxed));
    return *this == boxed;
}
} // namespace OrvaneEngine
