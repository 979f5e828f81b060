#include "Runtime/Misc/Tests/EngineTestFixture.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderingLifecycle.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerLifecycle.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/InitializeEngine.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace EngineTesting
{
ORVANE_IMPLEMENT_OBJECT(EngineHookComponent, false)

std::vector<std::string>& EngineJournal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

void EngineHookComponent::InitializeClass()
{
    EngineJournal().push_back(std::string("initialize class screen=") + (GetScreenManagerPtr() != nullptr ? "1" : "0"));
}

void EngineHookComponent::PostInitializeClass()
{
    EngineJournal().push_back("post initialize class");
}

void EngineHookComponent::CleanupClass()
{
    EngineJournal().push_back("cleanup class");
}

void RegisterEngineTestClasses()
{
    RegisterInitializeClassCallback(EngineHookComponent::kClassID, &EngineHookComponent::RegisterClass,
                                    &EngineHookComponent::InitializeClass, &EngineHookComponent::PostInitializeClass,
                                    &EngineHookComponent::CleanupClass);
}

void EngineTest::SetUp()
{
    EngineJournal().clear();
    // As in the process: the run-time is up before the engine starts, and its clean-up
    // afterwards undoes the registry's initialisations that module loading ran.
    m_StartedRuntime = !IsRuntimeInitialized();
    RuntimeInitialize();
    ModuleManager::ResetForTests();
    SetEngineExtraClassRegistration(&RegisterEngineTestClasses);
}

void EngineTest::StartEngine(bool withGraphics)
{
    ASSERT_TRUE(InitializeEngineNoGraphics());
    m_EngineRunning = true;
    if (withGraphics)
    {
        ASSERT_TRUE(InitializeEngineGraphics(false));
    }
}

void EngineTest::TearDown()
{
    // Tests that start the engine without cleaning it up still stop the deletion thread, after
    // it has freed what it was handed and before the object model goes.
    CleanupBatchDelete();
    ObjectModelTesting::StopObjectModel();
    // A started engine's quality level sets the process-wide texture policies: back to their
    // start values for the next test.
    Texture::SetMasterTextureLimit(0, false);
    Texture::SetAnisoLimit(Texture::kAnisoEnable);
    if (GetPersistentManagerIfExists() != nullptr)
        CleanupPersistentManager();
    if (JobQueueCreated())
        DestroyJobSystem();
    if (IsAsyncReadManagerRunning())
        CleanupAsyncReadManager();
    ResetScreenManagerPlatformForTests();
    ResetRenderingLifecycleForTests();
    ResetEngineInitializationForTests();
    BuiltinResourceManager::StaticDestroy();
    SetEngineExtraClassRegistration(nullptr);
    ModuleManager::ResetForTests();
    GlobalCallbacks::ResetForTests();
    SetGfxDevice(nullptr);
    if (m_StartedRuntime)
        RuntimeCleanup();
    EngineJournal().clear();
}
} // namespace EngineTesting
