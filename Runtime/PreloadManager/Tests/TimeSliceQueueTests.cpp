// The time-slice queue and load operations over the persistent manager: a busy integration
// lock ends the slice, and a load of many textures is integrated over many frames of 1 ms.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/PreloadManagerTiming.h"
#include "Runtime/PreloadManager/Tests/SceneLoadFixture.h"
#include "Runtime/Testing/HangGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace SceneLoadTesting
{
namespace
{
// Stores batches of small textures in one file, loads them through the persistent manager and
// checks when they appear in the object table. Reading and integrating are separate steps: loaded
// objects wait in a queue until an update or a direct call integrates them within a time budget. A
// fake clock that moves on each reading replaces real time in the frame count test, so its result
// does not depend on the speed of the machine.
std::atomic<uint64_t> gTimeSliceFakeNanoseconds{0};
// Every reading moves the clock by a quarter of a millisecond.
uint64_t TimeSliceFakeClock()
{
    // The call returns the value before the addition, so the step is added again; the first
    // reading gives 250000 and the fourth 1000000, a full millisecond.
    return gTimeSliceFakeNanoseconds.fetch_add(250000) + 250000;
}
int OneMillisecondBudget(ThreadPriority)
{
    return 1;
}

class TimeSliceQueueTest : public SceneLoadTest
{
protected:
    void SetUp() override { SceneLoadTest::SetUp(); }
    void TearDown() override
    {
        // The timing hooks outlive a test, so they are reset here even when a check stopped the
        // test early.
        ResetPreloadManagerTimingForTests();
        SceneLoadTest::TearDown();
    }

    // A file of count textures with local IDs 1..count; returns their instance IDs.
    std::vector<int> WriteTextures(const std::string& name, int count)
    {
        SerializedFileDescription description;
        // One object serves for all entries; each round changes its value and passes a new local
        // ID.
        StoredTexture texture(kMemBaseObject, kCreateObjectDefault);
        for (int i = 1; i <= count; ++i)
        {
            texture.value = i;
            AddSerializedFileObject(description, texture, i);
        }
        const std::vector<uint8_t> bytes = WriteSerializedFile(description);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before its name is mapped. Binary mode keeps the bytes unchanged.
        std::ofstream(m_Folder.Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        GetPersistentManager().SetPathRemap(name, m_Folder.Path(name));
        std::vector<int> ids;
        // Local IDs start at 1, so element 0 belongs to local ID 1.
        for (int i = 1; i <= count; ++i)
            ids.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID(name, i));
        return ids;
    }
};
} // namespace

TEST_F(TimeSliceQueueTest, ABusyIntegrationLockEndsTheSliceWithoutIntegrating)
{
    const std::vector<int> ids = WriteTextures("textures", 3);
    TimeSliceAwakeFromLoadQueue queue;
    LoadProgress progress;
    // The callback hands what is read to the queue, so the load itself does not integrate it.
    progress.callbacks.push_back({&AddToTimeSliceAwakeFromLoadQueueProgressCallback, &queue});
    GetPersistentManager().LoadObjectsThreaded(ids.data(), static_cast<int>(ids.size()), progress);
    EXPECT_FALSE(queue.IsEmpty());

    // The lock must be held by another thread than the one that integrates. One flag reports that
    // it is held, the other lets it go.
    std::atomic<bool> locked{false}, release{false};
    std::thread holder(
        [&]
        {
            GetPersistentManager().GetIntegrationMutex().Lock();
            locked = true;
            while (!release)
                std::this_thread::yield();
            GetPersistentManager().GetIntegrationMutex().Unlock();
        });
    while (!locked)
        std::this_thread::yield();
    // The budget is large, so the refusal comes from the lock and not from lack of time.
    EXPECT_FALSE(queue.IntegrateTimeSliced(1000));
    EXPECT_EQ(Object::IDToPointer(ids[0]), nullptr);
    release = true;
    // After the join the lock is surely free again for the second attempt.
    holder.join();

    EXPECT_TRUE(queue.IntegrateTimeSliced(1000));
    for (int id : ids)
        EXPECT_NE(Object::IDToPointer(id), nullptr);
}

TEST_F(TimeSliceQueueTest, OperationsWithoutWorkCompleteAtOnceAndNeverQueue)
{
    // The operation is never added to the queue, yet it reports that it is done.
    LoadOperation* operation = new LoadOperation();
    operation->SetNoWorkToDo();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    operation->Release();
}

TEST_F(TimeSliceQueueTest, ALoadOfResourcesReadsEveryDependencyOfThePathsEntries)
{
    const std::vector<int> ids = WriteTextures("resources", 4);
    auto* resources = static_cast<ResourceManager*>(
        Object::Produce(ResourceManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    auto ref = [](int id)
    {
        PPtr<Object> reference;
        reference.SetInstanceID(id);
        return reference;
    };
    // Two entries share one path, and a load of it must bring in both.
    resources->AddResource("prefabs/enemy", ref(ids[0]));
    resources->AddResource("prefabs/enemy", ref(ids[2]));
    resources->AddResource("ui/button", ref(ids[3]));
    ResourceManager::Dependency enemy;
    enemy.m_Object = ref(ids[0]);
    enemy.m_Dependencies = {ref(ids[1])};
    resources->SetDependentAssets({enemy});
    SetManagerPtrInContext(ManagerContext::kResourceManager, resources);

    // An unknown path still gives an operation, already done and never queued, which the caller
    // releases like any other.
    LoadResourceOperation* missing = LoadResourceOperation::LoadResource("prefabs/friend");
    EXPECT_TRUE(missing->IsDone());
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    missing->Release();

    // The letter case differs from the stored path, so the lookup has to ignore it.
    LoadResourceOperation* operation = LoadResourceOperation::LoadResource("Prefabs/Enemy");
    // The dependency ids[1] follows the entry that needs it, before the second entry ids[2].
    EXPECT_EQ(operation->GetPreloadList(), (std::vector<int>{ids[0], ids[1], ids[2]}));
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    for (int i : {0, 1, 2})
        EXPECT_NE(Object::IDToPointer(ids[static_cast<size_t>(i)]), nullptr) << i;
    EXPECT_EQ(Object::IDToPointer(ids[3]), nullptr) << "another path's entry";
    operation->Release();
    SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
}

class TimeSliceQueueThreaded : public TimeSliceQueueTest
{
};

TEST_F(TimeSliceQueueThreaded, TenThousandTexturesAreIntegratedOverManyFramesOfOneMillisecond)
{
    const int kCount = 10000;
    const std::vector<int> ids = WriteTextures("many", kCount);
    // Set before the operation is queued, so its integration is timed by the fake clock from the
    // start.
    SetPreloadManagerTimingForTests({&TimeSliceFakeClock, nullptr, &OneMillisecondBudget});
    LoadOperation* operation = new LoadOperation();
    // Filled before the operation is handed over, since the loading thread works from this list.
    operation->GetPreloadList() = ids;
    GetPreloadManager().AddToQueue(operation);

    int frames = 0;
    bool completeBeforeLast = false;
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        GetPreloadManager().UpdatePreloading();
        ++frames;
        // Becomes true if the operation reports done while the last texture is still absent.
        if (operation->IsDone() && frames > 1)
            completeBeforeLast = Object::IDToPointer(ids.back()) == nullptr;
        std::this_thread::yield();
    }
    ASSERT_TRUE(operation->IsDone());
    EXPECT_FALSE(completeBeforeLast);
    // A 1 ms frame integrates at most four objects of a quarter millisecond each.
    EXPECT_GE(frames, kCount / 4);
    // The first, middle and last texture stand for the whole list.
    for (int id : {ids.front(), ids[kCount / 2], ids.back()})
    {
        auto* texture = dynamic_object_cast<StoredTexture>(Object::IDToPointer(id));
        ASSERT_NE(texture, nullptr);
    }
    operation->Release();
}
} // namespace SceneLoadTesting
