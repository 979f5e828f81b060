// Reading stored objects: production into the activation queue (any thread), reading whole
// files or lists, and the main thread's integration.
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/InstanceIDTable.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <utility>

// Named: the activation queue, declared in the header, holds a table that hashes with it.
namespace PersistentManagerDetail
{
// The object registry's hash (Robert Jenkins' 32-bit integer hash): instance IDs of stored
// objects are even, and a hash whose low bits kept that would leave every odd bucket unused.
struct InstanceIDHashFunctor
{
    size_t operator()(int instanceID) const { return InstanceIDTable::Hash(instanceID); }
};
} // namespace PersistentManagerDetail

namespace
{
PersistentManager::ProduceBehaviourScriptFunction gProduceBehaviourScriptHook = nullptr;

// How many objects ahead a whole-file load fetches the queue slot: enough to cover a miss
// while each object is produced and read.
constexpr int kActivationQueuePrefetchDistance = 8;

// Locks the integration lock for a scope unless the scope hands it over.
class PersistentIntegrationScope
{
public:
    explicit PersistentIntegrationScope(Mutex& mutex) : m_Mutex(&mutex) { m_Mutex->Lock(); }
    ~PersistentIntegrationScope()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }
    PersistentIntegrationScope(const PersistentIntegrationScope&) = delete;
    PersistentIntegrationScope& operator=(const PersistentIntegrationScope&) = delete;
    void Release() { m_Mutex = nullptr; }

private:
    Mutex* m_Mutex;
};
} // namespace

// The flags sit beside the ID so that an entry with its key takes 32 bytes, not 40: the queue
// of a large file is touched once per object at an arbitrary place.
struct PersistentManager::ThreadedAwakeData
{
    int instanceID = 0;
    bool didSafeRead = false;
    bool completedThreadAwake = false;
    bool loadStarted = false;
    const TypeTree* oldType = nullptr;
    Object* object = nullptr;
};

namespace PersistentManagerDetail
{
// The activation queue's table memory. A large file's load grows the table through every power
// of two up to its size and empties it at the end; the freed arrays went back to the system,
// to be faulted in page by page by the next load. The two largest freed arrays of at least
// 64 KiB and at most 8 MiB are kept for the next array of their size, so a series of loads of
// similar files reuses them. Only used under the integration lock.
class ActivationQueueTableCache
{
public:
    ActivationQueueTableCache() = default;
    ActivationQueueTableCache(const ActivationQueueTableCache&) = delete;
    ActivationQueueTableCache& operator=(const ActivationQueueTableCache&) = delete;
    ~ActivationQueueTableCache()
    {
        for (const Block& block : m_Blocks)
            std::free(block.memory);
    }

    void* Allocate(size_t bytes)
    {
        for (Block& block : m_Blocks)
            if (block.memory != nullptr && block.bytes == bytes)
                return std::exchange(block.memory, nullptr);
        void* memory = std::malloc(bytes);
        if (memory == nullptr)
            throw std::bad_alloc();
        return memory;
    }

    void Free(void* memory, size_t bytes)
    {
        constexpr size_t kSmallest = 64 * 1024, kLargest = 8 * 1024 * 1024;
        if (memory == nullptr)
            return;
        Block* smallest = &m_Blocks[0];
        for (Block& block : m_Blocks)
            if (block.memory == nullptr || (smallest->memory != nullptr && block.bytes < smallest->bytes))
                smallest = &block;
        if (bytes < kSmallest || bytes > kLargest || (smallest->memory != nullptr && smallest->bytes >= bytes))
        {
            std::free(memory);
            return;
        }
        std::free(smallest->memory);
        *smallest = Block{memory, bytes};
    }

private:
    struct Block
    {
        void* memory = nullptr;
        size_t bytes = 0;
    };
    Block m_Blocks[2];
};

template<class T>
class ActivationQueueTableAllocator
{
public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = ptrdiff_t;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    template<class U>
    struct rebind
    {
        using other = ActivationQueueTableAllocator<U>;
    };

    explicit ActivationQueueTableAllocator(ActivationQueueTableCache* cache) : m_Cache(cache) {}
    template<class U>
    ActivationQueueTableAllocator(const ActivationQueueTableAllocator<U>& other) : m_Cache(other.Cache())
    {
    }

    pointer allocate(size_type count) { return static_cast<pointer>(m_Cache->Allocate(count * sizeof(T))); }
    void deallocate(pointer memory, size_type count) { m_Cache->Free(memory, count * sizeof(T)); }
    size_type max_size() const { return size_type(-1) / sizeof(T); }
    ActivationQueueTableCache* Cache() const { return m_Cache; }

private:
    ActivationQueueTableCache* m_Cache;
};
} // namespace PersistentManagerDetail

struct PersistentManager::ActivationQueue
{
    ActivationQueue()
        : map(0, PersistentManagerDetail::InstanceIDHashFunctor(), std::equal_to<int>(), Allocator(&cache))
    {
        map.set_empty_key(-1);
        map.set_deleted_key(-2);
    }
    // A hint that changes nothing; under the integration lock, as the slots may move.
    void Prefetch(int instanceID) const
    {
        if (map.bucket_count() == 0)
            return;
        // The end iterator points one past the last slot.
        const auto* slots = map.end().pos - map.bucket_count();
        __builtin_prefetch(slots +
                           (PersistentManagerDetail::InstanceIDHashFunctor()(instanceID) & (map.bucket_count() - 1)));
    }

    // Counts the changes that may move or drop entries (inserts, erases, clears), so that a
    // caller holding an entry from before a read can tell whether it still stands.
    uint64_t changes = 0;
    // Entries whose load has not started (preallocated only): while there are none, finishing
    // the preallocated objects needs no walk over the whole table.
    size_t notStarted = 0;

    using Allocator = PersistentManagerDetail::ActivationQueueTableAllocator<std::pair<const int, ThreadedAwakeData>>;
    // Before the map: it outlives the map's last array.
    PersistentManagerDetail::ActivationQueueTableCache cache;
    google::dense_hash_map<int, ThreadedAwakeData, PersistentManagerDetail::InstanceIDHashFunctor, std::equal_to<int>,
                           Allocator>
        map;
};

PersistentManager::PersistentManager(int cacheCount)
    : m_Remapper(std::make_unique<Remapper>()), m_CacheCount(cacheCount),
      m_ActivationQueue(std::make_unique<ActivationQueue>())
{
    InitializeStdConverters();
}

PersistentManager::~PersistentManager()
{
    for (size_t i = 0; i < m_Streams.size(); ++i)
        CloseStream(int(i), true);
    CleanupStdConverters();
}

void PersistentManager::SetProduceBehaviourScriptHook(ProduceBehaviourScriptFunction hook)
{
    gProduceBehaviourScriptHook = hook;
}

void LoadProgress::ItemProcessed()
{
    processedItems = std::min(processedItems + 1.0f, totalItems);
    if (progress != nullptr)
        *progress = totalItems == 0.0f ? 1.0f : processedItems * scale / totalItems;
}

// ---- Production and the activation queue ----

Object* PersistentManager::ProduceObjectInternal(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                                 int instanceID, int creationMode)
{
    int classID = 0, label = 0;
    LocalSerializedObjectIdentifier script;
    if (!file.GetProduceData(identifier.localIdentifierInFile, classID, script, label))
        return nullptr;
    Object* object =
        Object::Produce(classID, instanceID, MemLabelIdentifier(label), static_cast<ObjectCreationMode>(creationMode));
    if (object == nullptr)
    {
        ErrorString(Format("Could not produce class with ID %d.", classID).c_str());
        return nullptr;
    }
    if (script.localIdentifierInFile != 0 && object->IsDerivedFrom(kClassMonoBehaviour))
    {
        // The script reference resolves in the namespace of the file the behaviour comes from.
        const int reading = m_ReadingFile;
        m_ReadingFile = identifier.serializedFileIndex;
        int scriptID = 0;
        LocalSerializedObjectIdentifierToInstanceIDInternal(script, scriptID);
        m_ReadingFile = reading;
        Object* scriptObject = nullptr;
        {
            PersistentIntegrationScope integration(m_IntegrationLock);
            auto queued = m_ActivationQueue->map.find(scriptID);
            if (queued != m_ActivationQueue->map.end())
                scriptObject = queued->second.object;
        }
        if (scriptObject == nullptr)
        {
            LockObjectCreation();
            scriptObject = Object::IDToPointer(scriptID);
            UnlockObjectCreation();
        }
        if (scriptObject != nullptr && scriptObject->GetClassID() != kClassMonoScript)
            scriptObject = nullptr;
        if (gProduceBehaviourScriptHook != nullptr)
            gProduceBehaviourScriptHook(*object, scriptID, scriptObject);
    }
    return object;
}

PersistentManager::ThreadedAwakeData*
PersistentManager::CreateThreadActivationQueueEntry(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                                    int instanceID, bool loadStarted, int upcomingInstanceID,
                                                    uint64_t* changes)
{
    PersistentIntegrationScope integration(m_IntegrationLock);
    if (upcomingInstanceID != 0)
        m_ActivationQueue->Prefetch(upcomingInstanceID);
    auto found = m_ActivationQueue->map.find(instanceID);
    if (found != m_ActivationQueue->map.end())
    {
        if (loadStarted && !found->second.loadStarted)
        {
            found->second.loadStarted = true;
            --m_ActivationQueue->notStarted;
        }
        if (changes != nullptr)
            *changes = m_ActivationQueue->changes;
        return &found->second;
    }
    Object* object = ProduceObjectInternal(file, identifier, instanceID, kCreateObjectFromNonMainThread);
    if (object == nullptr)
        return nullptr;
    ++m_ActivationQueue->changes;
    ThreadedAwakeData& data = m_ActivationQueue->map[instanceID];
    data.instanceID = instanceID;
    data.object = object;
    data.loadStarted = loadStarted;
    if (!loadStarted)
        ++m_ActivationQueue->notStarted;
    if (changes != nullptr)
        *changes = m_ActivationQueue->changes;
    return &data;
}

void PersistentManager::PostReadActivationQueue(int instanceID, const TypeTree* typeTree, bool didSafeRead,
                                                ThreadedAwakeData* entry, uint64_t entryChanges)
{
    PersistentIntegrationScope integration(m_IntegrationLock);
    ThreadedAwakeData* data = entry;
    if (data == nullptr || m_ActivationQueue->changes != entryChanges)
    {
        auto found = m_ActivationQueue->map.find(instanceID);
        if (found == m_ActivationQueue->map.end())
            return;
        data = &found->second;
    }
    data->object->AwakeFromLoadThreaded();
    data->oldType = typeTree;
    data->didSafeRead = didSafeRead;
    data->completedThreadAwake = true;
}

Object* PersistentManager::ReadIntoActivationQueue(SerializedFile& file, const SerializedObjectIdentifier& identifier,
                                                   int instanceID, bool persistent, LoadProgress* progress,
                                                   int upcomingInstanceID, bool integrationLockHeld)
{
    uint64_t changes = 0;
    ThreadedAwakeData* data =
        CreateThreadActivationQueueEntry(file, identifier, instanceID, true, upcomingInstanceID, &changes);
    if (data == nullptr)
        return nullptr;
    Object* object = data->object;
    const int reading = m_ReadingFile;
    m_ReadingFile = identifier.serializedFileIndex;
    const TypeTree* typeTree = nullptr;
    bool didSafeRead = false;
    // The read itself never holds the integration lock: it may wait for the disk, and the
    // main thread integrates meanwhile.
    if (integrationLockHeld)
        m_IntegrationLock.Unlock();
    file.ReadObject(identifier.localIdentifierInFile, kCreateObjectFromNonMainThread, persistent, &typeTree,
                    &didSafeRead, *object);
    if (integrationLockHeld)
        m_IntegrationLock.Lock();
    m_ReadingFile = reading;
    PostReadActivationQueue(instanceID, typeTree, didSafeRead, data, changes);
    if (progress != nullptr)
        for (const auto& [callback, userData] : progress->callbacks)
            callback(*object, userData);
    return object;
}

// ---- Reading ----

SerializedFile* PersistentManager::FileOfAvailableObjectInternal(int instanceID, SerializedObjectIdentifier& identifier)
{
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    return GetSerializedFileInternalIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
}

Object* PersistentManager::ReadObjectThreaded(int instanceID)
{
    Mutex::AutoLock lock(m_LoadLock);
    {
        PersistentIntegrationScope integration(m_IntegrationLock);
        auto found = m_ActivationQueue->map.find(instanceID);
        if (found != m_ActivationQueue->map.end() && found->second.loadStarted)
            return found->second.object;
    }
    SerializedObjectIdentifier identifier;
    SerializedFile* file = FileOfAvailableObjectInternal(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    return ReadIntoActivationQueue(*file, identifier, instanceID, true, nullptr);
}

Object* PersistentManager::IntegrateObjectAndUnlockIntegrationMutexInternal(int instanceID)
{
    auto found = m_ActivationQueue->map.find(instanceID);
    if (found == m_ActivationQueue->map.end() || !found->second.completedThreadAwake)
    {
        m_IntegrationLock.Unlock();
        return nullptr;
    }
    Object* object = found->second.object;
    ++m_ActivationQueue->changes;
    if (!found->second.loadStarted)
        --m_ActivationQueue->notStarted;
    m_ActivationQueue->map.erase(found);
    Object::RegisterInstanceID(object);
    m_IntegrationLock.Unlock();
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(*object,
                                                           AwakeFromLoadQueue::kPersistentManagerAwakeFromLoadMode);
    return object;
}

Object* PersistentManager::ReadObject(int instanceID)
{
    m_IntegrationLock.Lock();
    if (Object* integrated = IntegrateObjectAndUnlockIntegrationMutexInternal(instanceID))
        return integrated;

    Mutex::AutoLock lock(m_LoadLock);
    if (m_ReadingFile != -1)
    {
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading.\n"
                    "(Constructors of script classes may not load objects either. See the stack trace.)");
        return nullptr;
    }
    Object* object = ReadObjectThreaded(instanceID);
    if (object != nullptr)
        LoadAndIntegrateAllPreallocatedObjects();
    return object;
}

Object* PersistentManager::PreallocateObjectThreaded(int instanceID)
{
    Mutex::AutoLock lock(m_LoadLock);
    if (Object* loaded = Object::IDToPointer(instanceID))
        return loaded;
    {
        PersistentIntegrationScope integration(m_IntegrationLock);
        auto found = m_ActivationQueue->map.find(instanceID);
        if (found != m_ActivationQueue->map.end())
            return found->second.object;
    }
    SerializedObjectIdentifier identifier;
    SerializedFile* file = FileOfAvailableObjectInternal(instanceID, identifier);
    if (file == nullptr)
        return nullptr;
    ThreadedAwakeData* data = CreateThreadActivationQueueEntry(*file, identifier, instanceID, false);
    return data != nullptr ? data->object : nullptr;
}

void PersistentManager::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    {
        PersistentIntegrationScope integration(m_IntegrationLock);
        // A whole-file load usually starts on an empty queue: nothing to look up then.
        if (!m_ActivationQueue->map.empty())
            for (int i = 0; i < count; ++i)
                if (m_ActivationQueue->map.find(instanceIDs[i]) != m_ActivationQueue->map.end())
                    instanceIDs[i] = 0;
    }
    Object::CheckInstanceIDsLoaded(instanceIDs, count);
}

void PersistentManager::LoadObjectsThreaded(int* instanceIDs, int count)
{
    LoadProgress progress;
    LoadObjectsThreaded(instanceIDs, count, progress);
}

void PersistentManager::LoadObjectsThreaded(const int* instanceIDs, int count, LoadProgress& progress)
{
    Mutex::AutoLock lock(m_LoadLock);
    std::vector<int> ids(instanceIDs, instanceIDs + count);
    CheckInstanceIDsLoaded(ids.data(), count);
    for (int i = 0; i < count; ++i)
    {
        progress.ItemProcessed();
        if (ids[size_t(i)] == 0)
            continue;
        SerializedObjectIdentifier identifier;
        SerializedFile* file = FileOfAvailableObjectInternal(ids[size_t(i)], identifier);
        if (file == nullptr)
            continue;
        ReadIntoActivationQueue(*file, identifier, ids[size_t(i)], true, &progress);
    }
    LoadRemainingPreallocatedObjectsInternal();
}

bool PersistentManager::LoadFileCompletelyThreaded(const std::string& path, int64_t* localIDs, int* instanceIDs,
                                                   int count, bool loadAsScene, LoadProgress& progress)
{
    Mutex::AutoLock lock(m_LoadLock);
    const int index = InsertPathNameInternal(path, true);
    if (index == -1)
        return true;
    m_Streams[size_t(index)].externalPathRefused = false;
    SerializedFile* file = GetStreamNameSpaceInternal(index).stream;
    if (file == nullptr)
        return true;

    std::vector<int64_t> allIDs;
    std::vector<int> allInstanceIDs;
    if (count == -1)
    {
        file->GetAllFileIDs(allIDs);
        const std::vector<int64_t>* destroyed = m_Streams[size_t(index)].destroyedObjects.get();
        if (destroyed != nullptr)
            allIDs.erase(
                std::remove_if(allIDs.begin(), allIDs.end(),
                               [&](int64_t id)
                               { return std::find(destroyed->begin(), destroyed->end(), id) != destroyed->end(); }),
                allIDs.end());
        count = int(allIDs.size());
        progress.totalItems += float(count);
        allInstanceIDs.assign(allIDs.size(), 0);
        localIDs = allIDs.data();
        instanceIDs = allInstanceIDs.data();
    }

    // A scene gets its IDs by arithmetic from one reserved range; local IDs that are negative or
    // would leave the instance-ID range fall back to the remapper's own IDs.
    bool useRange = loadAsScene;
    int64_t highestLocal = 0;
    for (int i = 0; i < count; ++i)
    {
        if (localIDs[i] < 0)
            useRange = false;
        highestLocal = std::max(highestLocal, localIDs[i]);
    }
    const int64_t rangeFirst = int64_t(m_Remapper->GetHighestInstanceID()) + 2;
    if (useRange && rangeFirst + highestLocal * 2 > INT_MAX)
        useRange = false;
    if (loadAsScene && !useRange)
        LogString(Format("The scene '%s' has local IDs that do not fit one instance-ID range; its objects get "
                         "individual IDs.",
                         path.c_str())
                      .c_str());
    if (useRange)
    {
        const int first = int(rangeFirst);
        const int last = int(rangeFirst + highestLocal * 2);
        m_Remapper->SetActiveRange(first, last, index);
        m_Remapper->SetHighestInstanceID(last);
        for (int i = 0; i < count; ++i)
            instanceIDs[i] = int(first + localIDs[i] * 2);
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            SerializedObjectIdentifier identifier;
            identifier.serializedFileIndex = index;
            identifier.localIdentifierInFile = localIDs[i];
            instanceIDs[i] = m_Remapper->GetOrGenerateMemoryID(identifier);
        }
        CheckInstanceIDsLoaded(instanceIDs, count);
    }

    const int reading = m_ReadingFile;
    m_ReadingFile = index;
    {
        // Without callbacks nothing runs between one object's post-read step and the next
        // one's queue entry but the progress step, so the integration lock is kept from the
        // one to the other: one hold of it an object instead of two, and the steps' own
        // holds are the recursive lock's cheap re-entries. Callbacks may run anything, so
        // with them every step takes the lock on its own.
        const bool holdAcrossObjects = progress.callbacks.empty();
        if (holdAcrossObjects)
            m_IntegrationLock.Lock();
        for (int i = 0; i < count; ++i)
        {
            progress.ItemProcessed();
            if (instanceIDs[i] == 0)
                continue;
            SerializedObjectIdentifier identifier;
            identifier.serializedFileIndex = index;
            identifier.localIdentifierInFile = localIDs[i];
            const int upcoming =
                i + kActivationQueuePrefetchDistance < count ? instanceIDs[i + kActivationQueuePrefetchDistance] : 0;
            ReadIntoActivationQueue(*file, identifier, instanceIDs[i], !loadAsScene, &progress, upcoming,
                                    holdAcrossObjects);
        }
        if (holdAcrossObjects)
            m_IntegrationLock.Unlock();
    }
    m_ReadingFile = reading;
    LoadRemainingPreallocatedObjectsInternal();
    if (useRange)
        m_Remapper->SetActiveRange(0, 0, -1);
    return false;
}

int PersistentManager::LoadFileCompletely(const std::string& path)
{
    Mutex::AutoLock lock(m_LoadLock);
    LoadProgress progress;
    const bool failed = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, progress);
    IntegrateAllThreadedObjects();
    return failed ? 1 : 0;
}

void PersistentManager::LoadRemainingPreallocatedObjectsInternal()
{
    Mutex::AutoLock lock(m_LoadLock);
    for (;;)
    {
        std::vector<int> pending;
        {
            PersistentIntegrationScope integration(m_IntegrationLock);
            if (m_ActivationQueue->notStarted != 0)
                for (const auto& [id, data] : m_ActivationQueue->map)
                    if (!data.loadStarted)
                        pending.push_back(id);
        }
        if (pending.empty())
            return;
        for (int id : pending)
        {
            if (ReadObjectThreaded(id) == nullptr)
            {
                // Its object cannot be read (the file went away): it stays empty but counts as
                // read, so the loop ends and the object is still integrated.
                PersistentIntegrationScope integration(m_IntegrationLock);
                auto found = m_ActivationQueue->map.find(id);
                if (found != m_ActivationQueue->map.end())
                {
                    if (!found->second.loadStarted)
                        --m_ActivationQueue->notStarted;
                    found->second.loadStarted = true;
                    found->second.completedThreadAwake = true;
                }
            }
        }
    }
}

void PersistentManager::LoadAndIntegrateAllPreallocatedObjects()
{
    Mutex::AutoLock lock(m_LoadLock);
    PersistentIntegrationScope integration(m_IntegrationLock);
    while (!m_ActivationQueue->map.empty())
    {
        LoadRemainingPreallocatedObjectsInternal();
        IntegrateAllThreadedObjects();
    }
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ExtractAwakeFromLoadQueue(queue);
    queue.RegisterObjectInstanceIDs();
    queue.PersistentManagerAwakeFromLoad();
}

void PersistentManager::ExtractAwakeFromLoadQueue(AwakeFromLoadQueue& queue)
{
    PersistentIntegrationScope integration(m_IntegrationLock);
    // No Reserve: it would make room for the whole batch in each of the ten kind queues.
    // The objects lie wherever the allocator put them, so each one a few entries ahead is
    // fetched while this one is added.
    auto ahead = m_ActivationQueue->map.begin();
    const auto end = m_ActivationQueue->map.end();
    for (int i = 0; i < Object::kInstanceIDPrefetchDistance && ahead != end; ++i)
        ++ahead;
    for (const auto& [id, data] : m_ActivationQueue->map)
    {
        if (ahead != end)
        {
            __builtin_prefetch(ahead->second.object);
            ++ahead;
        }
        if (data.object != nullptr)
            queue.Add(*data.object, data.oldType, data.didSafeRead);
    }
    ++m_ActivationQueue->changes;
    m_ActivationQueue->notStarted = 0;
    m_ActivationQueue->map.clear();
}

void PersistentManager::ExtractAwakeFromLoadQueue(const int* instanceIDs, int count, AwakeFromLoadQueue& queue)
{
    PersistentIntegrationScope integration(m_IntegrationLock);
    for (int i = 0; i < count; ++i)
    {
        auto found = m_ActivationQueue->map.find(instanceIDs[i]);
        if (found == m_ActivationQueue->map.end())
            continue;
        if (found->second.object != nullptr)
            queue.Add(*found->second.object, found->second.oldType, found->second.didSafeRead);
        ++m_ActivationQueue->changes;
        if (!found->second.loadStarted)
            --m_ActivationQueue->notStarted;
        m_ActivationQueue->map.erase(found);
    }
}

void PersistentManager::ExtractTimeSliceAwakeFromLoadQueue(std::vector<int>& instanceIDs)
{
    PersistentIntegrationScope integration(m_IntegrationLock);
    for (const auto& [id, data] : m_ActivationQueue->map)
        instanceIDs.push_back(id);
}

Object* PersistentManager::GetFromActivationQueue(int instanceID)
{
    PersistentIntegrationScope integration(m_IntegrationLock);
    auto found = m_ActivationQueue->map.find(instanceID);
    return found != m_ActivationQueue->map.end() ? found->second.object : nullptr;
}

Object* PersistentManager::GetPartiallyLoadedObject(int instanceID)
{
    PersistentIntegrationScope integration(m_IntegrationLock);
    auto found = m_ActivationQueue->map.find(instanceID);
    return found != m_ActivationQueue->map.end() && found->second.completedThreadAwake ? found->second.object : nullptr;
}

size_t PersistentManager::GetActivationQueueSize()
{
    PersistentIntegrationScope integration(m_IntegrationLock);
    return m_ActivationQueue->map.size();
}

bool PersistentManager::ReloadFromDisk(Object& object)
{
    Mutex::AutoLock lock(m_LoadLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(object.GetInstanceID(), identifier))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", object.GetInstanceID());
        return false;
    }
    SerializedFile* file =
        GetSerializedFileInternalIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (file == nullptr)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", object.GetInstanceID());
        return false;
    }
    const int reading = m_ReadingFile;
    m_ReadingFile = identifier.serializedFileIndex;
    const TypeTree* typeTree = nullptr;
    bool didSafeRead = false;
    file->ReadObject(identifier.localIdentifierInFile, kCreateObjectFromNonMainThread, true, &typeTree, &didSafeRead,
                     object);
    object.AwakeFromLoadThreaded();
    m_ReadingFile = reading;
    AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(object,
                                                           AwakeFromLoadQueue::kPersistentManagerAwakeFromLoadMode);
    LoadAndIntegrateAllPreallocatedObjects();
    return true;
}
