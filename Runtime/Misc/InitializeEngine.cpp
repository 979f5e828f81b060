#include "Runtime/Misc/InitializeEngine.h"

#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderingLifecycle.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/ScreenManagerLifecycle.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/CleanupAllObjects.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Shaders/ShaderRuntime.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool g_sIsEngineGraphicsInitialized = false;
void (*s_ExtraClassRegistration)() = nullptr;
bool s_ProcessCleanupRegistered = false;

// Module classes register with the core's, before the registry is built from them.
void RegisterModuleAndExtraClasses()
{
    ModuleManager& modules = ModuleManager::Get();
    modules.Load();
    ClassRegistrationContext context;
    modules.InvokeRegisterClasses(context);
    if (s_ExtraClassRegistration != nullptr)
        s_ExtraClassRegistration();
}

// The asynchronous read thread lives as long as the process's run-time: the engine half
// starts it, the run-time clean-up stops it.
void StopAsyncReadManager(void*)
{
    if (IsAsyncReadManagerRunning())
        CleanupAsyncReadManager();
}

void ClearRendererSceneOnExitPlayMode()
{
    ClearRendererSceneIntermediateRenderers();
}
} // namespace

bool InitializeEngineNoGraphics()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    // Before class registration: destroying anything from here on may hand it to this thread.
    InitializeBatchDelete();

    RegisterAndInitializeAllClasses(&RegisterModuleAndExtraClasses);

    if (!IsAsyncReadManagerRunning())
        InitializeAsyncReadManager();
    if (!s_ProcessCleanupRegistered)
    {
        s_ProcessCleanupRegistered = true;
        RegisterRuntimeInitializeAndCleanup::Register(nullptr, &StopAsyncReadManager, 0, nullptr);
    }

    Orvane::GameObject::InitializeMessageIdentifiers();
    ManagerContextInitializeClasses();
    InstallDerivedClassNames();
    InitRenderBufferManager();
    ModuleManager::Get().InvokeSetup();
    InitScreenManager();
    InitFloatExceptions();
    Object::CallInitializeClass();
    return true;
}

bool InitializeEngineGraphics(bool)
{
    if (g_sIsEngineGraphicsInitialized)
        return true;
    GlobalCallbacks::Get().beforeInitializeEngineGraphics.Invoke();
    printf_console("Initialize engine version: %s\n", kOrvaneEngineVersionString);
    if (!JobQueueCreated())
        CreateJobSystem();
    InitializeShaderRuntime();
    Object::CallPostInitializeClass();
    Orvane::GameObject::InitializeMessageHandlers();
    BuiltinResourceManager::InitializeAllResources();
    LoadDefaultShaders();
    if (GetManagerPtrFromContext(ManagerContext::kGraphicsSettings) != nullptr)
        WarmupPreloadedShaders();
    // Until the render settings exist, their class start-up step is taken here.
    builtintex::GenerateBuiltinTextures();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // Registered once however often graphics come up in a process.
    callbacks.exitPlayMode.Unregister(&ClearRendererSceneOnExitPlayMode);
    callbacks.exitPlayMode.Register(&ClearRendererSceneOnExitPlayMode);
    g_sIsEngineGraphicsInitialized = true;
    callbacks.initializedEngineGraphics.Invoke();
    return true;
}

bool CleanupEngineGraphics()
{
    if (!g_sIsEngineGraphicsInitialized)
        return true;
    CleanupShaders();
    BuiltinResourceManager::DestroyAllResources();
    builtintex::CleanupBuiltinTextures();
    g_sIsEngineGraphicsInitialized = false;
    return true;
}

void CleanupEngine()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    CleanupAllObjects();
    Object::CleanupAllClasses();
    ModuleManager::Get().InvokeCleanupAllModules();
    ReleaseSkyboxVertexBuffers();
    CleanupRenderBufferManager();
    CleanupEngineGraphics();
    // Every object is gone, so the batch thread has nothing left to free; the bundle workers
    // and then the job system go.
    CleanupBatchDelete();
    DestroyBackgroundJobQueue();
    ReleaseCachingManager();
    if (JobQueueCreated())
        DestroyJobSystem();
    Cursors::CleanupCursors();
    ReleaseScreenManager();
}

bool IsEngineGraphicsInitialized()
{
    return g_sIsEngineGraphicsInitialized;
}

const char* GetEngineVersionText()
{
    return kOrvaneEngineVersionString;
}

void SetEngineExtraClassRegistration(void (*registerClasses)())
{
    s_ExtraClassRegistration = registerClasses;
}

void ResetEngineInitializationForTests()
{
    g_sIsEngineGraphicsInitialized = false;
    // What the graphics start made goes with the flag, as in the graphics clean-up.
    builtintex::CleanupBuiltinTextures();
}
