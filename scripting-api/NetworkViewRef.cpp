#include "scripting-api/NetworkViewRef.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
namespace
{
ScriptRef<MonoArray> ObjectArray(std::initializer_list<MonoObject*> args)
{
    ScriptRef<MonoArray> array(mono_array_new(mono_domain_get(), mono_orvane_defaults().objectClass, args.size()));
    size_t i = 0;
    for (MonoObject* arg : args)
    {
        mono_gc_wbarrier_set_arrayref(array.Get(), mono_array_addr_with_size(array.Get(), sizeof(MonoObject*), i), arg);
        ++i;
    }
    return array;
}
} // namespace

::NetworkView& NetworkViewRef::Native() const
{
    return static_cast<::NetworkView&>(NativeObjectOrRaise(GetWrapper()));
}

void NetworkViewRef::RPC(const std::string& name, RPCMode mode, std::initializer_list<MonoObject*> args) const
{
    ::NetworkView& view = Native();
    ScriptRef<MonoArray> array = ObjectArray(args);
    view.RPCCall(name, static_cast<int>(mode), array.Get());
}

void NetworkViewRef::RPC(const std::string& name, NetworkPlayer target, std::initializer_list<MonoObject*> args) const
{
    ::NetworkView& view = Native();
    ScriptRef<MonoArray> array = ObjectArray(args);
    view.RPCCallSpecificTarget(name, target.index, array.Get());
}

ObjectRef<> NetworkViewRef::get_observed() const
{
    return FaceOf<ObjectRef<>>(Native().GetObserved());
}

void NetworkViewRef::set_observed(const ComponentRef& value) const
{
    ::NetworkView& view = Native();
    view.SetObserved(value ? static_cast<Orvane::Component*>(&NativeObjectOrRaise(value.GetWrapper())) : nullptr);
}

NetworkStateSynchronization NetworkViewRef::get_stateSynchronization() const
{
    return static_cast<NetworkStateSynchronization>(Native().GetStateSynchronization());
}

void NetworkViewRef::set_stateSynchronization(NetworkStateSynchronization value) const
{
    Native().SetStateSynchronization(static_cast<int>(value));
}

NetworkViewID NetworkViewRef::get_viewID() const
{
    return NetworkViewID::FromNative(Native().GetViewID());
}

void NetworkViewRef::set_viewID(const NetworkViewID& value) const
{
    Native().SetViewID(value.ToNative());
}

int NetworkViewRef::get_group() const
{
    return static_cast<int>(Native().GetGroup());
}

void NetworkViewRef::set_group(int value) const
{
    ::NetworkView& view = Native();
    if (value < 0 || value > 31)
    {
        ErrorString("Network groups are 0 to 31; the group was not changed");
        return;
    }
    view.SetGroup(static_cast<uint32_t>(value));
}

bool NetworkViewRef::SetScope(NetworkPlayer player, bool relevancy) const
{
    return Native().SetPlayerScope(player.index, relevancy);
}

NetworkViewRef NetworkViewRef::Find(const NetworkViewID& id)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? FaceOf<NetworkViewRef>(manager->ViewIDToNetworkView(id.ToNative())) : NetworkViewRef();
}

NetworkViewRef NetworkViewOf(const NetworkMessageInfo& info)
{
    if (info.networkView == NetworkViewID::get_unassigned())
    {
        ErrorString("The message has no network view: its view ID is unassigned");
        return NetworkViewRef();
    }
    return NetworkViewRef::Find(info.networkView);
}

void NetworkViewRef::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "NetworkView").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
