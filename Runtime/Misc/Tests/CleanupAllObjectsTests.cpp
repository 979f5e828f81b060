#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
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
    std::vector<std::pair<std::string, int>> objects;
    std::vector<std::string> log;

    void Snapshot(const char* when)
    {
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

class CleanupAllObjectsTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        s_CleanupWatch = &watch;
        GlobalCallbacks::Get().shutdownBeforeCleanupAllObjects.Register([] { s_CleanupWatch->Snapshot("before"); });
        GlobalCallbacks::Get().shutdownAfterFirstDeletionPass.Register([] { s_CleanupWatch->Snapshot("first pass"); });
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().shutdownBeforeCleanupAllObjects.Clear();
        GlobalCallbacks::Get().shutdownAfterFirstDeletionPass.Clear();
        s_CleanupWatch = nullptr;
        ObjectModelTest::TearDown();
    }
    template<class T>
    T* Make(ClassIDType classID, const char* name)
    {
        auto* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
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
    kept.SetHideFlags(4);
    Watch(kept, "kept");
    Watch(*kept.GetComponentPtrAtIndex(1), "keptComponent");
    Orvane::GameObject& scene = MakeGameObject("scene", "RecordingComponent");
    Watch(scene, "scene");
    Make<Texture2D>(kClassTexture2D, "asset");
    Make<Texture2D>(kClassTexture2D, "keptAsset")->SetHideFlags(4);
    auto* slot12 = Make<TimeManager>(TimeManager::kClassID, "slot12");
    SetManagerPtrInContext(ManagerContext::kResourceManager, slot12);
    auto* settings = Make<PlayerSettings>(PlayerSettings::kClassID, "settings");
    settings->Reset();
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);

    CleanupAllObjects();

    // A kept-alive asset outlives the first deletion pass; a kept-alive game object does not,
    // since the second game-object pass already destroyed it with its components.
    EXPECT_EQ(watch.log, (std::vector<std::string>{"before: kept keptComponent scene asset keptAsset slot12 settings",
                                                   "first pass: keptAsset slot12 settings"}));
    for (const auto& [name, id] : watch.objects)
        EXPECT_EQ(Object::IDToPointer(id), nullptr) << name;
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kResourceManager), nullptr);
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
}

TEST_F(CleanupAllObjectsTest, PersistentGameObjectsAreDeletedWithoutTheHighLevelDestruction)
{
    Orvane::GameObject& prefab = MakeGameObject("prefab", "RecordingComponent");
    Watch(prefab, "prefab");
    prefab.SetIsPersistent(true);

    CleanupAllObjects();

    EXPECT_EQ(watch.log, (std::vector<std::string>{"before: prefab", "first pass:"}));
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
}
