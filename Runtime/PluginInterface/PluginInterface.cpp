#include "Runtime/PluginInterface/PluginInterface.h"

#include "Runtime/Misc/Plugins.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <map>

namespace
{
using InterfaceRegistry = std::map<OrvaneInterfaceGUID, IOrvaneInterface*>;

IOrvaneInterfaces s_OrvaneInterfaces = {};
IOrvaneGraphics s_OrvaneGraphics = {};
InterfaceRegistry* s_OrvaneInterfaceRegistry = nullptr;

IOrvaneInterface* GetInterfaceImpl(OrvaneInterfaceGUID guid)
{
    if (s_OrvaneInterfaceRegistry == nullptr)
        return nullptr;
    auto found = s_OrvaneInterfaceRegistry->find(guid);
    return found == s_OrvaneInterfaceRegistry->end() ? nullptr : found->second;
}

void RegisterInterfaceImpl(OrvaneInterfaceGUID guid, IOrvaneInterface* ptr)
{
    if (s_OrvaneInterfaceRegistry != nullptr)
        s_OrvaneInterfaceRegistry->emplace(guid, ptr); // an existing entry is kept
}

int GetRendererImpl()
{
    return s_OrvaneGraphicsRenderer;
}

// The plug-ins' device-event callbacks take the event type itself, so they get a list of
// their own (64 slots, the same refusal when full), run from the engine's device-event list.
CallbackArrayBase<IOrvaneGraphicsDeviceEventCallback> s_DeviceEventCallbacks;

void InvokeDeviceEventCallbacks(int eventType)
{
    s_DeviceEventCallbacks.Invoke(static_cast<OrvaneGfxDeviceEventType>(eventType));
}

void RegisterDeviceEventCallbackImpl(IOrvaneGraphicsDeviceEventCallback callback)
{
    s_DeviceEventCallbacks.Register(callback);
}

void UnregisterDeviceEventCallbackImpl(IOrvaneGraphicsDeviceEventCallback callback)
{
    s_DeviceEventCallbacks.Unregister(callback);
}

// The graphics interface needs the registry: it is initialised after it.
RegisterRuntimeInitializeAndCleanup s_InterfacesCallbacks([](void*) { StaticInitializeIOrvaneInterfaces(); },
                                                          [](void*) { StaticCleanupIOrvaneInterfaces(); }, 0);
RegisterRuntimeInitializeAndCleanup s_GraphicsCallbacks([](void*) { StaticInitializeIOrvaneGraphics(); }, nullptr, 1);
} // namespace

IOrvaneInterfaces* GetOrvaneInterfaces()
{
    return s_OrvaneInterfaceRegistry != nullptr ? &s_OrvaneInterfaces : nullptr;
}

void StaticInitializeIOrvaneInterfaces()
{
    delete s_OrvaneInterfaceRegistry;
    s_OrvaneInterfaceRegistry = new InterfaceRegistry();
    s_OrvaneInterfaces.GetInterface = &GetInterfaceImpl;
    s_OrvaneInterfaces.RegisterInterface = &RegisterInterfaceImpl;
}

void StaticInitializeIOrvaneGraphics()
{
    s_OrvaneGraphics.GetRenderer = &GetRendererImpl;
    s_OrvaneGraphics.RegisterDeviceEventCallback = &RegisterDeviceEventCallbackImpl;
    s_OrvaneGraphics.UnregisterDeviceEventCallback = &UnregisterDeviceEventCallbackImpl;
    CallbackArrayBase<void (*)(int)>& deviceEvents = GlobalCallbacks::Get().gfxDeviceEvent;
    if (!deviceEvents.IsRegistered(&InvokeDeviceEventCallbacks))
        deviceEvents.Register(&InvokeDeviceEventCallbacks);
    s_OrvaneInterfaces.RegisterInterface(kIOrvaneGraphicsGUID, reinterpret_cast<IOrvaneInterface*>(&s_OrvaneGraphics));
}

void StaticCleanupIOrvaneInterfaces()
{
    delete s_OrvaneInterfaceRegistry;
    s_OrvaneInterfaceRegistry = nullptr;
    s_DeviceEventCallbacks.Clear();
    GlobalCallbacks::Get().gfxDeviceEvent.Unregister(&InvokeDeviceEventCallbacks);
}
