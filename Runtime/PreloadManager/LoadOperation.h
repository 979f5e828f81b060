#pragma once
// LoadOperation: a queued operation that reads a list of objects on the loading thread and
// integrates them on the main thread a few milliseconds at a time. Objects that reference
// nothing (textures, meshes, animation clips) join the time-slice queue as soon as they are
// read; the rest follow when the thread part extracts the activation queue. The main thread
// only tries the persistent manager's integration lock: a busy lock ends the slice.
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Utilities/GrowingRingbuffer.h"

#include <string>
#include <vector>

class Object;

class TimeSliceAwakeFromLoadQueue
{
public:
    // The upload fence, then the instance ID.
    struct AsyncInstance
    {
        AsyncUploadFence fence;
        int instanceID;
    };
    enum
    {
        kInstanceQueueFirstBlock = 4096,
        kUploadQueueFirstBlock = 12288, // rounded up to 16384
    };

    TimeSliceAwakeFromLoadQueue();

    // ---- Loading thread ----
    void AddInstance(int instanceID);
    void AddAsyncInstance(const AsyncInstance& instance);

    // ---- Main thread ----
    // True when both queues are empty after the call.
    bool IntegrateTimeSliced(int budgetMs);
    bool IsEmpty() const { return m_InstanceQueue.IsEmpty() && m_UploadQueue.IsEmpty(); }
    // Only once the thread part has finished.
    void FreeBlocks();

    GrowingRingbuffer& GetInstanceQueue() { return m_InstanceQueue; }
    GrowingRingbuffer& GetUploadQueue() { return m_UploadQueue; }

private:
    GrowingRingbuffer m_InstanceQueue;
    GrowingRingbuffer m_UploadQueue;
};

// The classes that reference no other objects (and their subclasses): AnimationClip (74),
// Texture (27), Mesh (43).
bool IsTimeSlicableAssetAndHasNoDependencies(int classID);
// Those, Material (21) and Sprite (213).
bool IsTimeslicableAsset(int classID);

// The per-object callback of a load's progress; userData is the TimeSliceAwakeFromLoadQueue.
void AddToTimeSliceAwakeFromLoadQueueProgressCallback(Object& object, void* queue);
// Appends every object waiting in the activation queue.
void ExtractTimeSliceAwakeFromLoadQueue(TimeSliceAwakeFromLoadQueue& queue);

class LoadOperation : public PreloadManagerOperation
{
public:
    LoadOperation() = default;

    // Complete at once, never queued.
    void SetNoWorkToDo();

    void Perform() override;
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;

    std::vector<int>& GetPreloadList() { return m_PreloadList; }
    TimeSliceAwakeFromLoadQueue& GetTimeSliceQueue() { return m_TimeSliceQueue; }

protected:
    std::vector<int> m_PreloadList;
    TimeSliceAwakeFromLoadQueue m_TimeSliceQueue;
};

// The asynchronous load of the Resources entries under a path: everything they depend on is
// read on the loading thread, so the script side's synchronous load afterwards finds it in
// memory.
class LoadResourceOperation : public LoadOperation
{
public:
    // The new operation with one reference for the caller: queued, or complete at once when
    // nothing is stored under the path (an empty path means every entry).
    static LoadResourceOperation* LoadResource(const std::string& path);
};

// The sweep of assets nothing references any more; the loading thread waits after its thread
// part until the main thread has run the collection.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    explicit UnloadUnusedAssetsOperation(bool includeManagedReferences)
        : m_IncludeManagedReferences(includeManagedReferences)
    {
    }
    void Perform() override;
    void IntegrateMainThread() override;
    bool GetAllowParallelExecution() const override { return false; }

private:
    bool m_IncludeManagedReferences;
};

// Queued; the caller owns one reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeManagedReferences);
