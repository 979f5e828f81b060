/*
 * Runs the real start-up and shut-down of the engine and checks their order and what they leave
 * behind. A test module, a graphics callback and the fixture's hook class write into one shared
 * journal, together with the state they see at that moment. InitializeEngineNoGraphics comes first
 * and InitializeEngineGraphics second; CleanupEngine undoes both. Tests clear the journal between
 * phases so that a comparison covers one phase, and the inherited TearDown resets the process-wide
 * state that remains.
 */
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/RenderingLifecycle.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/InitializeEngine.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Tests/EngineTestFixture.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

using namespace EngineTesting;

namespace
{
// Records whether the hook class can already be found by name. The expected 0 means that module
// classes are announced before the registry is built.
void ModuleClasses(ClassRegistrationContext&)
{
    EngineJournal().push_back(std::string("module classes registry=") +
                              (Object::StringToClassID("EngineHookComponent") >= 0 ? "1" : "0"));
}
// Expected to see no screen manager yet, while the class hook that follows sees one: the screen is
// created between the two.
void ModuleSetup()
{
    EngineJournal().push_back(std::string("module setup screen=") + (GetScreenManagerPtr() != nullptr ? "1" : "0"));
}
void ModuleCleanup()
{
    EngineJournal().push_back("module cleanup");
}
// Records that the graphics flag is set and the built-in resources are filled by the time
// callbacks run, so a callback may rely on both.
void GraphicsReady()
{
    EngineJournal().push_back(std::string("graphics ready flag=") + (IsEngineGraphicsInitialized() ? "1" : "0") +
                              " builtins=" + (BuiltinResourceManager::AreResourcesInitialized() ? "1" : "0"));
}

class InitializeEngineTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // Must come first: it resets the module manager, which would drop a module registered
        // earlier.
        EngineTest::SetUp();
        ModuleManager::Get().RegisterModule(&ModuleClasses, nullptr, &ModuleSetup, &ModuleCleanup);
        GlobalCallbacks::Get().initializedEngineGraphics.Register(&GraphicsReady);
    }
};
} // namespace

TEST_F(InitializeEngineTest, WithoutGraphicsRegistersClassesThenSetsUpModulesAndScreenBeforeClassHooks)
{
    CapturedLog log;
    Thread::mainThreadId = Thread::ThreadID();
    ASSERT_TRUE(InitializeEngineNoGraphics());

    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    // Module classes register with the core classes, before the registry is built from them.
    EXPECT_EQ(EngineJournal(), (std::vector<std::string>{"module classes registry=0", "module setup screen=0",
                                                         "initialize class screen=1"}));
    EXPECT_GE(Object::StringToClassID("Canvas"), 0) << "the UI module registers with the linked modules";
    EXPECT_GE(Object::StringToClassID("PlayerSettings"), 0);
    // Procedural materials in bundles load in the player: their module is linked.
    EXPECT_GE(Object::StringToClassID("ProceduralMaterial"), 0);
    EXPECT_GE(Object::StringToClassID("ProceduralTexture"), 0);
    EXPECT_GE(Object::StringToClassID("SubstanceArchive"), 0);
    EXPECT_EQ(GetSubstanceSystemPtr(), nullptr) << "the generation service starts with graphics";
    // Reading and render buffers are available without graphics, whereas the job queue, checked
    // below, waits for the graphics phase.
    EXPECT_TRUE(IsAsyncReadManagerRunning());
    EXPECT_TRUE(IsRenderBufferManagerCreated());
    EXPECT_EQ(GetManagerContext().m_ManagerClassIDs[ManagerContext::kPlayerSettings], PlayerSettings::kClassID);
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    EXPECT_FALSE(JobQueueCreated());
    EXPECT_FALSE(log.Contains("Initialize engine version"));
}

TEST_F(InitializeEngineTest, TheAnimationModuleIsInstalledBeforeTheClassesRegisterTheirCustomBindings)
{
    ASSERT_TRUE(InitializeEngineNoGraphics());
    EXPECT_NE(GetIAnimation(), nullptr);
    // A binding found here was registered by its class during start-up, which needs the animation
    // module to be in place by then.
    const OrvaneEngine::Animation::GenericAnimationBindingCache& cache =
        OrvaneEngine::Animation::GetGenericAnimationBindingCache();
    for (const int classID : {int(Light::kClassID), int(Renderer::kClassID), int(SkinnedMeshRenderer::kClassID),
                              int(SpriteRenderer::kClassID)})
        EXPECT_NE(cache.FindCustomBinding(classID), nullptr) << classID;
}

TEST_F(InitializeEngineTest, GraphicsRunOnceLogTheVersionAndFillTheBuiltinsBeforeTheirCallbacks)
{
    InitPathNamePersistentManager();
    ASSERT_TRUE(InitializeEngineNoGraphics());
    // Drops the entries of the first phase, leaving those of the graphics phase to compare.
    EngineJournal().clear();
    CapturedLog log;
    // Runtime classes (the director's) register for leaving play mode before graphics start.
    const uint32_t exitHooks = GlobalCallbacks::Get().exitPlayMode.GetNumRegistered();

    // Cleaning up graphics that never started succeeds and does nothing harmful to the start that
    // follows.
    EXPECT_TRUE(CleanupEngineGraphics()) << "nothing to clean up yet";
    EXPECT_TRUE(InitializeEngineGraphics(true));
    // The repeated call reports success without running the sequence again: the journal below
    // holds one pair of entries and the log one version line.
    EXPECT_TRUE(InitializeEngineGraphics(false));

    EXPECT_EQ(EngineJournal(), (std::vector<std::string>{"post initialize class", "graphics ready flag=1 builtins=1"}));
    EXPECT_EQ(log.Count(std::string("Initialize engine version: ") + GetEngineVersionText() + "\n"), 1u);
    EXPECT_TRUE(JobQueueCreated());
    // Compared with the count taken before, as other classes register here too; graphics start-up
    // adds exactly one.
    EXPECT_EQ(GlobalCallbacks::Get().exitPlayMode.GetNumRegistered(), exitHooks + 1u);
    EXPECT_NE(GetBuiltinResourceManager().GetResourceInstanceID(128, "Arial.ttf"), 0);
    SubstanceSystem* substance = GetSubstanceSystemPtr();
    ASSERT_NE(substance, nullptr) << "the procedural materials' class post-initialisation starts it";

    EXPECT_TRUE(CleanupEngineGraphics());
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    EXPECT_TRUE(GetBuiltinResourceManager().GetResources().empty());
    // Initialised again after a clean-up, the sequence runs again.
    EngineJournal().clear();
    // The journal was emptied just before, so two entries mean the whole pair was written again.
    EXPECT_TRUE(InitializeEngineGraphics(false));
    EXPECT_EQ(EngineJournal().size(), 2u);
    // Still one more than at the beginning, not two: starting, cleaning up and starting again does
    // not pile up registrations.
    EXPECT_EQ(GlobalCallbacks::Get().exitPlayMode.GetNumRegistered(), exitHooks + 1u);
    // The same pointer as before shows that the service outlived the graphics clean-up; it ends
    // with the full engine clean-up.
    EXPECT_EQ(GetSubstanceSystemPtr(), substance) << "a second post-initialisation keeps the running service";
}

TEST_F(InitializeEngineTest, CleanupFinishesRenderingDeletesEveryObjectAndReleasesWhatStartUpMade)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    ASSERT_TRUE(InitializeEngineNoGraphics());
    ASSERT_TRUE(InitializeEngineGraphics(false));
    ObjectModelTesting::MakeGameObject("scene");
    ASSERT_GT(Object::GetLoadedObjectCount(), 0u);
    EngineJournal().clear();
    // Start-up may have used the device already; after this the first recorded call belongs to the
    // clean-up.
    device.ClearCalls();

    CleanupEngine();

    ASSERT_FALSE(device.Calls().empty());
    // Rendering is finished before any other device call of the clean-up.
    EXPECT_EQ(device.Calls().front(), "FinishRendering");
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
    // Class clean-up before the modules'.
    EXPECT_EQ(EngineJournal(), (std::vector<std::string>{"cleanup class", "module cleanup"}));
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    EXPECT_FALSE(IsRenderBufferManagerCreated());
    EXPECT_FALSE(JobQueueCreated());
    // The engine made this screen manager itself, so it also removes it.
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(GetSubstanceSystemPtr(), nullptr) << "the generation service stops with the classes";
}

// The built-in textures are objects, which the clean-up destroys: graphics started again in the
// same process make them anew rather than handing out the ids of the destroyed ones.
TEST_F(InitializeEngineTest, GraphicsStartedAgainAfterACleanupMakeTheBuiltinTexturesAnew)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // Two full rounds in one process. An id kept from the first round would name a destroyed
    // object in the second, and fetching the white texture would fail there.
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        ASSERT_TRUE(InitializeEngineNoGraphics());
        ASSERT_TRUE(InitializeEngineGraphics(false));
        Texture2D* white = builtintex::GetWhiteTexture();
        ASSERT_NE(white, nullptr);
        EXPECT_NE(builtintex::GetDefaultTexture(kTexDim2D).m_ID, 0u);
        CleanupEngine();
        // After the clean-up the getters answer null and 0 rather than the old objects, and the
        // next start relies on this to create them again.
        EXPECT_EQ(builtintex::GetWhiteTexture(), nullptr);
        EXPECT_EQ(builtintex::GetDefaultTexture(kTexDim2D).m_ID, 0u);
    }
    // The device is a local object, so it is detached before it goes out of scope.
    SetGfxDevice(nullptr);
}

TEST_F(InitializeEngineTest, AScreenManagerInstalledBeforeStartUpIsKeptAndLeftToItsOwner)
{
    // Owned by the test, not the engine. Start-up has to leave an installed manager in place, and
    // the clean-up must neither remove nor destroy it.
    RecordingScreenManager screen;
    SetScreenManager(&screen);
    ASSERT_TRUE(InitializeEngineNoGraphics());
    EXPECT_EQ(GetScreenManagerPtr(), &screen);
    CleanupEngine();
    EXPECT_EQ(GetScreenManagerPtr(), &screen);
    // Taken out by its owner before the local object ends, so that no global pointer to it remains
    // for the TearDown.
    SetScreenManager(nullptr);
}
