#include "Runtime/PreloadManager/LoadOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/PreloadManagerTiming.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
enum
{
    kClassIDMaterial = 21,
    kClassIDMesh = 43,
    kClassIDAnimationClip = 74,
    kClassIDSprite = 213,
};

bool LoadOperationIsDerivedFrom(int classID, int base)
{
    return Object::ClassIDToRTTI(base) != nullptr && Object::IsDerivedFromClassID(classID, base);
}

// One walk over a queue of entries of one size; false when the walk must stop this frame.
// Returns true when the queue drained.
template<class Entry, class TakeEntry>
bool IntegrateRingEntries(GrowingRingbuffer& ring, uint64_t start, int budgetMs, TakeEntry take)
{
    for (;;)
    {
        if (PreloadElapsedMs(start) >= budgetMs)
            return false;
        size_t contiguous = 0;
        const void* at = ring.GetReadPointer(contiguous);
        if (contiguous == 0)
            return true;
        if (contiguous < sizeof(Entry))
        {
            ring.ReadAdvance(contiguous); // padding before a block's end
            continue;
        }
        Entry entry;
        std::memcpy(&entry, at, sizeof(Entry));
        if (!take(entry))
            return false;
        ring.ReadAdvance(sizeof(Entry));
    }
}

// Integrates one object when the integration lock is free.
bool TryIntegrateLoadedObject(int instanceID)
{
    PersistentManager& manager = GetPersistentManager();
    if (!manager.GetIntegrationMutex().TryLock())
        return false;
    manager.IntegrateObjectAndUnlockIntegrationMutexInternal(instanceID);
    return true;
}
} // namespace

// ---- Time-slice queue ----

TimeSliceAwakeFromLoadQueue::TimeSliceAwakeFromLoadQueue()
    : m_InstanceQueue(kMemSerialization, kInstanceQueueFirstBlock),
      m_UploadQueue(kMemSerialization, kUploadQueueFirstBlock)
{
}

void TimeSliceAwakeFromLoadQueue::AddInstance(int instanceID)
{
    RingbufferTemplates::WriteValueToRingBuffer(m_InstanceQueue, instanceID);
}

void TimeSliceAwakeFromLoadQueue::AddAsyncInstance(const AsyncInstance& instance)
{
    RingbufferTemplates::WriteValueToRingBuffer(m_UploadQueue, instance);
}

bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int budgetMs)
{
    if (IsEmpty())
        return true;
    const uint64_t start = GetPreloadManagerTiming().clockNanoseconds();
    if (!IntegrateRingEntries<int>(m_InstanceQueue, start, budgetMs, &TryIntegrateLoadedObject))
        return false;
    const bool uploadsDone = IntegrateRingEntries<AsyncInstance>(
        m_UploadQueue, start, budgetMs,
        [](const AsyncInstance& entry)
        { return GetAsyncUploadManager().HasCompleted(entry.fence) && TryIntegrateLoadedObject(entry.instanceID); });
    return uploadsDone && IsEmpty();
}

void TimeSliceAwakeFromLoadQueue::FreeBlocks()
{
    m_InstanceQueue.FreeAllBlocks();
    m_UploadQueue.FreeAllBlocks();
}

bool IsTimeSlicableAssetAndHasNoDependencies(int classID)
{
    return LoadOperationIsDerivedFrom(classID, kClassIDAnimationClip) ||
           LoadOperationIsDerivedFrom(classID, kClassTexture) || LoadOperationIsDerivedFrom(classID, kClassIDMesh);
}

bool IsTimeslicableAsset(int classID)
{
    return LoadOperationIsDerivedFrom(classID, kClassIDMaterial) ||
           LoadOperationIsDerivedFrom(classID, kClassIDSprite) || IsTimeSlicableAssetAndHasNoDependencies(classID);
}

void AddToTimeSliceAwakeFromLoadQueueProgressCallback(Object& object, void* userData)
{
    TimeSliceAwakeFromLoadQueue& queue = *static_cast<TimeSliceAwakeFromLoadQueue*>(userData);
    const AsyncUploadFence fence = GetAsyncUploadManager().GetAsyncFence(object);
    if (fence.instruction != nullptr)
    {
        queue.AddAsyncInstance({fence, object.GetInstanceID()});
        return;
    }
    if (IsTimeSlicableAssetAndHasNoDependencies(object.GetClassID()))
        queue.AddInstance(object.GetInstanceID());
}

void ExtractTimeSliceAwakeFromLoadQueue(TimeSliceAwakeFromLoadQueue& queue)
{
    std::vector<int> instanceIDs;
    GetPersistentManager().ExtractTimeSliceAwakeFromLoadQueue(instanceIDs);
    for (int instanceID : instanceIDs)
        queue.AddInstance(instanceID);
}

// ---- Load operation ----

void LoadOperation::SetNoWorkToDo()
{
    SetProgress(1.0f);
    SetStatus(kPerformed);
    SetStatus(kCompleted);
}

void LoadOperation::Perform()
{
    if (SubstanceSystem* substance = GetSubstanceSystemPtr())
        substance->IncrementStartedLoads();
    LoadProgress progress;
    progress.progress = GetProgressPointer();
    progress.scale = 0.9f;
    progress.totalItems = static_cast<float>(m_PreloadList.size());
    progress.callbacks.push_back({&AddToTimeSliceAwakeFromLoadQueueProgressCallback, &m_TimeSliceQueue});
    PersistentManager& manager = GetPersistentManager();
    manager.LoadObjectsThreaded(m_PreloadList.data(), static_cast<int>(m_PreloadList.size()), progress);
    ExtractTimeSliceAwakeFromLoadQueue(m_TimeSliceQueue);
    m_PreloadList.clear();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int budgetMs)
{
    if (!m_TimeSliceQueue.IntegrateTimeSliced(budgetMs))
        return false;
    SubstanceSystem* substance = GetSubstanceSystemPtr();
    return substance == nullptr || !substance->IsProcessing();
}

void LoadOperation::IntegrateMainThread()
{
    m_TimeSliceQueue.FreeBlocks();
}

// ---- Unused-asset sweep ----

void UnloadUnusedAssetsOperation::Perform()
{
    GetPersistentManager().UnloadNonDirtyStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    GarbageCollectSharedAssets(m_IncludeManagedReferences);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool includeManagedReferences)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(includeManagedReferences);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

LoadResourceOperation* LoadResourceOperation::LoadResource(const std::string& path)
{
    LoadResourceOperation* operation = new LoadResourceOperation();
    ResourceManager* resources = GetResourceManagerPtr();
    ResourceManager::range range;
    if (resources != nullptr)
        range = path.empty() ? resources->GetAll() : resources->GetPathRange(path);
    if (resources == nullptr || range.first == range.second)
    {
        operation->SetNoWorkToDo();
        return operation;
    }
    dynamic_array<int> dependencies(kMemTempAlloc);
    for (auto it = range.first; it != range.second; ++it)
        resources->FindDependencies(it->second.GetInstanceID(), dependencies);
    operation->m_PreloadList.insert(operation->m_PreloadList.end(), dependencies.begin(), dependencies.end());
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
