/*
 * Runs the full shutdown clean-up and checks in which order objects disappear. A watch holds names
 * and instance IDs, and global callbacks and a special component make it write down who is still
 * alive at chosen moments. Each test builds some objects, calls CleanupAllObjects once and
 * compares the collected lines, then checks that nothing is left loaded. The watch is reached
 * through a static pointer, which the fixture sets before it registers the callbacks and clears
 * after removing them.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/RenderingLifecycle.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/CleanupAllObjects.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ObjectModelTesting;

namespace
{
// The objects a clean-up run is watched through, and which of them were alive at each
// point the sequence calls out.
struct CleanupWatch
{
    // IDs are stored instead of pointers, because a pointer to a destroyed object could not be
    // tested, while looking up its ID gives null.
    std::vector<std::pair<std::string, int>> objects;
    std::vector<std::string> log;

    void Snapshot(const char* when)
    {
        // Living objects appear in the order they were added to the watch, not in the order of
        // destruction. With none left the line is just the label, as in "first pass:".
        std::string alive = std::string(when) + ":";
        for (const auto& [name, id] : objects)
        {
            if (Object::IDToPointer(id) != nullptr)
                alive += " " + name;
        }
        log.push_back(alive);
    }
};
CleanupWatch* s_CleanupWatch = nullptr;

// Class 99 (no engine class has it): snapshots the watch when its game object is being destroyed.
class DestroyWatcher : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(DestroyWatcher, Orvane::Component, 99, "DestroyWatcher")
public:
    DestroyWatcher(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    // Called while the game object is still registered, so its own name is part of the snapshot:
    // the last one to go logs "kept destroyed: kept".
    void WillDestroyComponent() override
    {
        if (s_CleanupWatch != nullptr)
            s_CleanupWatch->Snapshot((GetGameObject().GetName() + std::string(" destroyed")).c_str());
    }
};
ORVANE_IMPLEMENT_OBJECT(DestroyWatcher, false)

void RegisterCleanupTestClasses()
{
    // The watcher class is added to the common test classes, and the fixture passes this function
    // to StartObjectModel so that both are known before any object is made.
    RegisterTestClasses();
    RegisterInitializeClassCallback(DestroyWatcher::kClassID, &DestroyWatcher::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

class CleanupAllObjectsTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        Journal().clear();
        // Starts the object model directly instead of through the base SetUp, since the watcher
        // class has to be registered along with the others.
        StartObjectModel(&RegisterCleanupTestClasses);
        s_CleanupWatch = &watch;
        GlobalCallbacks::Get().shutdownBeforeCleanupAllObjects.Register([] { s_CleanupWatch->Snapshot("before"); });
        GlobalCallbacks::Get().shutdownAfterFirstDeletionPass.Register([] { s_CleanupWatch->Snapshot("first pass"); });
    }
    void TearDown() override
    {
        // The callbacks use the static pointer without a null check, so they are removed before it
        // is cleared. Clearing also drops a callback that a test added itself.
        GlobalCallbacks::Get().shutdownBeforeCleanupAllObjects.Clear();
        GlobalCallbacks::Get().shutdownAfterFirstDeletionPass.Clear();
        s_CleanupWatch = nullptr;
        ObjectModelTest::TearDown();
    }
    template<class T>
    T* Make(ClassIDType classID, const char* name)
    {
        auto* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
        // The object was made with ID 0, so the ID to watch is read back from the object.
        watch.objects.emplace_back(name, object->GetInstanceID());
        return object;
    }
    void Watch(Object& object, const char* name) { watch.objects.emplace_back(name, object.GetInstanceID()); }

    CleanupWatch watch;
};
} // namespace

TEST_F(CleanupAllObjectsTest, ScenesGoFirstThenKeptAliveObjectsThenManagersAndThePlayerSettingsLast)
{
    Orvane::GameObject& kept = MakeGameObject("kept", "RecordingComponent");
    // Hide flag 4 is what makes an object kept alive in these tests; here it is set on a game
    // object and below on a texture, which are treated differently.
    kept.SetHideFlags(4);
    Watch(kept, "kept");
    Watch(*kept.GetComponentPtrAtIndex(1), "keptComponent");
    Orvane::GameObject& scene = MakeGameObject("scene", "RecordingComponent");
    Watch(scene, "scene");
    Make<Texture2D>(kClassTexture2D, "asset");
    Make<Texture2D>(kClassTexture2D, "keptAsset")->SetHideFlags(4);
    auto* slot12 = Make<TimeManager>(TimeManager::kClassID, "slot12");
    // A TimeManager serves in the resource manager's slot, as the test only needs some object
    // there to see it survive the first pass.
    SetManagerPtrInContext(ManagerContext::kResourceManager, slot12);
    auto* settings = Make<PlayerSettings>(PlayerSettings::kClassID, "settings");
    settings->Reset();
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);

    CleanupAllObjects();

    // A kept-alive asset outlives the first deletion pass; a kept-alive game object does not,
    // since the second game-object pass already destroyed it with its components.
    EXPECT_EQ(watch.log, (std::vector<std::string>{"before: kept keptComponent scene asset keptAsset slot12 settings",
                                                   "first pass: keptAsset slot12 settings"}));
    // The log ends at the first deletion pass, so the later removal of keptAsset, slot12 and
    // settings is checked here by ID.
    for (const auto& [name, id] : watch.objects)
        EXPECT_EQ(Object::IDToPointer(id), nullptr) << name;
    // The context slots must be emptied as well, or they would point at deleted managers.
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kResourceManager), nullptr);
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
}

TEST_F(CleanupAllObjectsTest, PersistentGameObjectsAreDeletedWithoutTheHighLevelDestruction)
{
    Orvane::GameObject& prefab = MakeGameObject("prefab", "RecordingComponent");
    Watch(prefab, "prefab");
    // Set after creation, so the object starts as an ordinary scene object and is only then taken
    // out of the scene passes.
    prefab.SetIsPersistent(true);

    CleanupAllObjects();

    EXPECT_EQ(watch.log, (std::vector<std::string>{"before: prefab", "first pass:"}));
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
}

TEST_F(CleanupAllObjectsTest, SceneGameObjectsAreDestroyedBeforeKeptAliveOnes)
{
    Orvane::GameObject& kept = MakeGameObject("kept", "DestroyWatcher");
    kept.SetHideFlags(4);
    Watch(kept, "kept");
    Watch(MakeGameObject("first", "DestroyWatcher"), "first");
    Watch(MakeGameObject("second", "DestroyWatcher"), "second");
    // Creates the buffers so that their release can be observed at all.
    InitRenderBufferManager();
    // Registered after the fixture's callback for the same event and logged after it: the snapshot
    // is entry 4 and this line entry 5. By then the buffers must already be gone.
    GlobalCallbacks::Get().shutdownAfterFirstDeletionPass.Register(
        [] { s_CleanupWatch->log.push_back(IsRenderBufferManagerCreated() ? "buffers kept" : "buffers released"); });

    CleanupAllObjects();

    // Pass 2 skips the kept-alive object although it was made first; pass 3 destroys it
    // through the same high-level destruction, its components told. Within a pass the
    // registry's order holds, which is not the creation order.
    ASSERT_EQ(watch.log.size(), 6u);
    EXPECT_EQ(watch.log[0], "before: kept first second");
    // Entries 1 and 2, the destruction of the two scene objects.
    const std::vector<std::string> scenePass(watch.log.begin() + 1, watch.log.begin() + 3);
    // Reads off which object went first, so that either order passes as long as the snapshots
    // agree with it. If first leads, the second line must no longer list it.
    const bool firstGoesFirst = scenePass[0].rfind("first", 0) == 0;
    const std::vector<std::string> firstThenSecond = {"first destroyed: kept first second",
                                                      "second destroyed: kept second"};
    const std::vector<std::string> secondThenFirst = {"second destroyed: kept first second",
                                                      "first destroyed: kept first"};
    EXPECT_EQ(scenePass, firstGoesFirst ? firstThenSecond : secondThenFirst);
    // Only kept is alive here, so both scene objects were gone before its own destruction began.
    EXPECT_EQ(watch.log[3], "kept destroyed: kept");
    EXPECT_EQ(watch.log[4], "first pass:");
    EXPECT_EQ(watch.log[5], "buffers released");
    EXPECT_FALSE(IsRenderBufferManagerCreated());
}
