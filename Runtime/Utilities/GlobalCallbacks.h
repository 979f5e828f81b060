#pragma once
// GlobalCallbacks: the engine-wide callback lists through which modules hook into events
// of the whole engine (scene loads, world destruction, shut-down, rendering passes, the
// log). One process-wide instance, all zero before any code runs, so modules may register
// from their class initialisation in any order. The lists are laid out in a fixed order;
// the comments give each list's position.
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <string>

class AwakeFromLoadQueue;
class GarbageCollectorThreadState;
class Camera;
class BaseRenderer;
class OrvaneScene;
struct IndexList;
struct RendererCullData;

enum
{
    kGlobalCallbackRendererTypeCount = 11
};

struct GlobalCallbacks
{
    // (scene handle, awake queue, loading mode of the scene manager)
    using SceneLoadedCallback = void (*)(int sceneHandle, AwakeFromLoadQueue& queue, int loadingMode);
    using RendererTypeCullingCallback = void (*)(BaseRenderer** renderers, size_t count, const Camera* camera);
    using LogMessageCallback = void (*)(const std::string& message, const std::string& stackTrace, LogType type,
                                        bool isMainThread);

    CallbackArray reserved0;                                         // 0
    CallbackArray didReloadMonoDomain;                               // 1 the scripting domain was reloaded
    CallbackArrayBase<void (*)(int sceneHandle)> didUnloadScene;     // 2
    CallbackArray didDestroyWorld;                                   // 3 every object of the world destroyed
    CallbackArray reserved4;                                         // 4
    CallbackArrayBase<SceneLoadedCallback> beforeSceneAwakeFromLoad; // 5 before a loaded scene's awake calls
    CallbackArrayBase<SceneLoadedCallback> afterSceneAwakeFromLoad;  // 6 after them
    CallbackArrayBase<void (*)(GarbageCollectorThreadState& state)> garbageCollectSharedAssets; // 7 root marking
    CallbackArray cleanupAfterLoad;                                     // 8 after every scene load
    CallbackArray initializedGfxDevice;                                 // 9 run by the device initialisation
    CallbackArray initializedPreloadedPlugins;                          // 10 end of start-up without graphics
    CallbackArray initializedEngineGraphics;                            // 11 graphics initialised
    CallbackArray didLoadPlayerScene;                                   // 12 after a player scene load
    CallbackArray shutdownBeforeCleanupAllObjects;                      // 13 start of object clean-up
    CallbackArray shutdownAfterFirstDeletionPass;                       // 14 after the first deletion pass
    CallbackArray afterSceneWasLoadedMessage;                           // 15 scene loaded and its message sent
    CallbackArray reserved16;                                           // 16
    CallbackArray reserved17;                                           // 17
    CallbackArray reserved18;                                           // 18
    CallbackArrayBase<void (*)(bool paused)> playerPause;               // 19 the player's paused state changed
    CallbackArray playerQuit;                                           // 20 player clean-up
    CallbackArray reserved21;                                           // 21
    CallbackArray reserved22;                                           // 22
    CallbackArray exitPlayMode;                                         // 23
    CallbackArrayBase<void (*)(Camera& camera)> beforeCameraRender;     // 24 start of each camera render
    CallbackArrayBase<void (*)(Camera& camera)> beforeStandaloneRender; // 25 start of each stand-alone render
    CallbackArrayBase<void (*)(const IndexList* visible, const RendererCullData* lists)> afterCullingOutputReady; // 26
    CallbackArrayBase<RendererTypeCullingCallback>
        afterCullingOfRendererType[kGlobalCallbackRendererTypeCount]; // 27 to 37, by renderer type
    CallbackArrayBase<LogMessageCallback> logMessage;                 // 38 every log entry
    CallbackArrayBase<void (*)(OrvaneScene* previous, OrvaneScene* active)> activeSceneChanged; // 39
    CallbackArrayBase<void (*)(int eventType)> gfxDeviceEvent; // 40 native plug-in device events
    CallbackArray beforeInitializeEngineGraphics;             // 41 start of graphics initialisation

    static GlobalCallbacks& Get();

    // Tests only: empties every list.
    static void ResetForTests();
};
