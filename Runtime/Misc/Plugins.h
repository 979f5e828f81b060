#pragma once
// The native plug-in registry: the statically linked native plug-ins and their optional
// entry points. Graphics devices report their creation and destruction through it,
// script-issued render events reach the plug-ins through it with the device state saved
// around each call, and the audio module collects plug-in audio effects from it.
#include "Runtime/Utilities/dynamic_array.h"

struct OrvaneAudioEffectDefinition;

enum GfxDeviceEventType : int
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};

class OrvanePluginRegistry
{
public:
    struct Plugin
    {
        const char* name = "";
        void (*deviceEvent)(void* device, int renderer, int eventType) = nullptr;
        void (*renderEvent)(int eventId) = nullptr;
        // Fills *out with the plug-in's effect list and returns its length.
        int (*audioEffectDefinitions)(OrvaneAudioEffectDefinition*** out) = nullptr;
    };

    // Appended in link order; the walks keep it.
    void AddPlugin(const Plugin& plugin) { m_Plugins.push_back(plugin); }
    size_t GetCount() const { return m_Plugins.size(); }
    const Plugin& GetPlugin(size_t index) const { return m_Plugins[index]; }

private:
    dynamic_array<Plugin> m_Plugins;
};

// Null outside run-time initialisation and clean-up.
OrvanePluginRegistry* GetPluginRegistry();

// The renderer reported with the last device-initialise event.
extern int s_OrvaneGraphicsRenderer;

// Called by a device when it is initialised (event 0) and destroyed (event 1, no device):
// the engine's own device-event callbacks run first, then every plug-in's device entry.
void PluginsSetGraphicsDevice(void* device, int renderer, GfxDeviceEventType event);
// With a device: every plug-in's render entry in list order, the device told before and after each.
void PluginsRenderMarker(int eventId);
int PluginsGetCount();
// 0 (and out untouched) for an index at or past the count or a plug-in without effects.
int GetAudioEffectDefinitions(unsigned index, OrvaneAudioEffectDefinition*** out);
// Statically linked plug-ins need no start of their own: no effect.
void PluginsInitializePreloadedPlugins();
