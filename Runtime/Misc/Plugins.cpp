#include "Runtime/Misc/Plugins.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

// 4 until a device reports its initialisation.
int s_OrvaneGraphicsRenderer = 4;

namespace
{
RuntimeStatic<OrvanePluginRegistry> s_PluginRegistry(kMemDefault, kDefaultMemoryAlignment, "OrvanePluginRegistry",
                                                     "s_PluginRegistry",
                                                     RuntimeStatic<OrvanePluginRegistry>::kInitializeAtRuntimeInit, 0);
} // namespace

OrvanePluginRegistry* GetPluginRegistry()
{
    return s_PluginRegistry.Get();
}

void PluginsSetGraphicsDevice(void* device, int renderer, GfxDeviceEventType event)
{
    if (event == kGfxDeviceEventInitialize)
        s_OrvaneGraphicsRenderer = renderer;
    GlobalCallbacks::Get().gfxDeviceEvent.Invoke(static_cast<int>(event));
    OrvanePluginRegistry* registry = GetPluginRegistry();
    if (registry == nullptr)
        return;
    for (size_t i = 0; i < registry->GetCount(); ++i)
    {
        const OrvanePluginRegistry::Plugin& plugin = registry->GetPlugin(i);
        if (plugin.deviceEvent != nullptr)
            plugin.deviceEvent(device, renderer, static_cast<int>(event));
    }
}

void PluginsRenderMarker(int eventId)
{
    OrvanePluginRegistry* registry = GetPluginRegistry();
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (registry == nullptr || device == nullptr)
        return;
    for (size_t i = 0; i < registry->GetCount(); ++i)
    {
        const OrvanePluginRegistry::Plugin& plugin = registry->GetPlugin(i);
        if (plugin.renderEvent == nullptr)
            continue;
        device->BeforePluginRender();
        plugin.renderEvent(eventId);
        device->AfterPluginRender();
    }
}

int PluginsGetCount()
{
    OrvanePluginRegistry* registry = GetPluginRegistry();
    return registry != nullptr ? static_cast<int>(registry->GetCount()) : 0;
}

int GetAudioEffectDefinitions(unsigned index, OrvaneAudioEffectDefinition*** out)
{
    OrvanePluginRegistry* registry = GetPluginRegistry();
    if (registry == nullptr || index >= registry->GetCount())
        return 0;
    const OrvanePluginRegistry::Plugin& plugin = registry->GetPlugin(index);
    return plugin.audioEffectDefinitions != nullptr ? plugin.audioEffectDefinitions(out) : 0;
}

void PluginsInitializePreloadedPlugins() {}
