/*
 * Unloads loaded objects that nothing reaches, by mark and sweep. GarbageCollectSharedAssets
 * builds a table of live objects, marks the roots, maps the remaining ones by instance ID, then
 * follows references from roots, managers, callbacks and, on request, managed code. The marking
 * functions turn an instance ID into a table index and queue it at most once, and MarkDependencies
 * takes each queued index and marks what that object refers to. Because roots, mapping and stack
 * all hold table indices, the table must not be reordered once they are in use. Entries still
 * unmarked at the end are deleted in one batch.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Threads/HostClock.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

namespace
{
// The hash map reserves these two values for its empty and deleted slots, so no object with such
// an ID can be stored or looked up.
constexpr int kGcEmptyKey = -1;
constexpr int kGcDeletedKey = -2;
constexpr int kHideFlagDontUnloadUnusedAsset = 32;

// Marks the entry; returns its index when its references are to be followed, -1 otherwise.
int MarkTrackedEntry(GarbageCollectorState& state, int instanceID)
{
    // An ID is absent if the object is not tracked or, during a collection, if it was already
    // marked as a root before the mapping was built. Neither needs more work.
    const int index = state.FindIndex(instanceID);
    if (index < 0)
        return -1;
    ObjectState& entry = state.objects[static_cast<size_t>(index)];
    // Stopping at marked entries queues each one at most once, which is what ends the marking when
    // references form a cycle.
    if (entry.IsMarked())
        return -1;
    entry.SetMarked();
    return IsNonTraversedGarbageCollectionClass(entry.GetClassID()) ? -1 : index;
}
} // namespace

GarbageCollectorState::GarbageCollectorState() : objects(kMemGarbageCollector), roots(kMemGarbageCollector)
{
    // Both reserved keys have to be set before the map is first used.
    mapping.set_empty_key(kGcEmptyKey);
    mapping.set_deleted_key(kGcDeletedKey);
}

void GarbageCollectorState::AddTrackedObject(Object& object)
{
    const int instanceID = object.GetInstanceID();
    if (instanceID == 0 || instanceID == kGcEmptyKey || instanceID == kGcDeletedKey)
        return;
    ObjectState entry;
    entry.object = &object;
    // Packs the class ID into the low 29 bits, persistence into bit 30 and the don't-unload flag
    // into bit 31. A persistent object of class 114 gives 0x40000072.
    entry.bits = (static_cast<uint32_t>(object.GetClassID()) & 0x1FFFFFFFu) | (object.IsPersistent() ? 1u << 30 : 0u) |
                 ((object.GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0 ? 1u << 31 : 0u);
    // The size before the push is the index the new entry is about to get.
    mapping[instanceID] = static_cast<int>(objects.size());
    objects.push_back(entry);
}

int GarbageCollectorState::FindIndex(int instanceID) const
{
    // Zero is the null reference, and the reserved keys must not be passed to find.
    if (instanceID == 0 || instanceID == kGcEmptyKey || instanceID == kGcDeletedKey)
        return -1;
    const auto found = mapping.find(instanceID);
    return found == mapping.end() ? -1 : found->second;
}

// Objects of these classes are marked when reached, but their references are not followed, so they
// alone keep nothing else loaded.
bool IsNonTraversedGarbageCollectionClass(int classID)
{
    switch (classID)
    {
    case 27:  // Texture
    case 28:  // Texture2D
    case 43:  // Mesh
    case 78:  // TagManager
    case 84:  // RenderTexture
    case 89:  // Cubemap
    case 115: // MonoScript
    case 117: // Texture3D
    case 142: // AssetBundle
    case 147: // ResourceManager
    case 149: // NetworkManager
    case 150: // PreloadData
    case 158: // WebCamTexture
    case 171: // SparseTexture
        return true;
    default:
        return false;
    }
}

// Queues into the shared root list, for use before the thread state exists. The other overload
// queues on the thread's mark stack.
void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorState& state)
{
    const int index = MarkTrackedEntry(state, instanceID);
    if (index >= 0)
        state.roots.push_back(static_cast<uint32_t>(index));
}

void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorThreadState& state)
{
    const int index = MarkTrackedEntry(state.state, instanceID);
    if (index >= 0)
        state.markStack.push_back(static_cast<uint32_t>(index));
}

void MarkObjectAsRoot(Object& object, GarbageCollectorThreadState& state)
{
    MarkInstanceIDAsRoot(object.GetInstanceID(), state);
}

// ---- The collection run ----

namespace
{
constexpr ClassIDType kGcClassAssetBundle = 142;
// Inclusive, so slots 0 to 22 are visited, 23 in all.
constexpr int kGcLastGlobalManagerSlot = 22;

// The reference-remapping transfer's functor: every reference it visits is marked.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(GarbageCollectorThreadState& state) : m_State(state) {}
    int GenerateInstanceID(int instanceID, TransferMetaFlags) override
    {
        // The transfer is used only to visit references. Handing back the same ID means none is
        // remapped.
        MarkInstanceIDAsRoot(instanceID, m_State);
        return instanceID;
    }

private:
    GarbageCollectorThreadState& m_State;
};

// Kept at file scope because MarkDependencies receives only the thread state and an index, yet
// needs the transfer. A null transfer turns generic reference following off.
struct GcMarkingContext
{
    GarbageCollectorThreadState* thread;
    RemapPPtrTransfer* transfer;
};
GcMarkingContext gGcMarking{};

// Receives managed wrappers in batches from the liveness calculation and marks their native
// objects. userData must be the thread state passed when the calculation began.
void GcLivenessFilteredObjects(ScriptingObjectPtr* objects, int count, void* userData)
{
    auto* state = static_cast<GarbageCollectorThreadState*>(userData);
    for (int i = 0; i < count; ++i)
        MarkInstanceIDAsRoot(Scripting::GetInstanceIDFromScriptingWrapper(objects[i]), *state);
}

// While the managed world is stopped nothing may allocate through the engine: the walk
// reports the world started around its own list growth.
void GcWorldStopped()
{
    MemoryManager::DisallowAllocationsOnThisThread();
}
void GcWorldStarted()
{
    MemoryManager::ReallowAllocationsOnThisThread();
}

// Adapts the coroutine visitor's untyped argument, which must be the current liveness state.
void GcFollowCoroutineEnumerator(ScriptingObjectPtr enumerator, void* liveness)
{
    scripting_liveness_calculation_from_root(enumerator, static_cast<LivenessState*>(liveness));
}

float GcMilliseconds(uint64_t from, uint64_t to)
{
    // Goes from nanoseconds to seconds to milliseconds: 2,500,000 ns becomes 0.0025 s, then 2.5
    // ms. The subtraction is unsigned, so from must not be later than to.
    return static_cast<float>(static_cast<double>(TimeToNanoseconds(to - from)) * 1e-9 * 1000.0);
}

void GcMarkGameObjectOf(const ObjectState& entry, GarbageCollectorThreadState& state)
{
    // Game objects that are not persistent have been dropped from the table, so only a persistent
    // component has one to mark.
    if (entry.IsPersistent())
        static_cast<const Orvane::Component*>(entry.object)->MarkGameObjectAndComponentDependencies(state);
}

// An explicit stack replaces recursion, so long reference chains do not deepen the call stack. The
// index is popped before it is processed because processing may push more.
void GcDrainMarkStack(GarbageCollectorThreadState& state)
{
    while (!state.markStack.empty())
    {
        const uint32_t index = state.markStack.back();
        state.markStack.pop_back();
        MarkDependencies(state, index);
    }
}
} // namespace

void MarkDependencies(GarbageCollectorThreadState& state, uint32_t index)
{
    const ObjectState& entry = state.state.objects[index];
    Object* object = entry.object;
    switch (entry.GetClassID())
    {
    case kClassGameObject:
        if (entry.IsPersistent())
            static_cast<Orvane::GameObject*>(object)->MarkGameObjectAndComponentDependencies(state);
        return;
    case kClassTransform:
    {
        GcMarkGameObjectOf(entry, state);
        auto* transform = static_cast<Transform*>(object);
        // Children and parent are both marked, so reaching one tracked transform reaches the rest
        // of its hierarchy.
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            MarkObjectAsRoot(transform->GetChild(i), state);
        if (Transform* parent = transform->GetParent())
            MarkObjectAsRoot(*parent, state);
        return;
    }
    case kClassMonoBehaviour:
    {
        auto* behaviour = static_cast<MonoBehaviour*>(object);
        // A behaviour can exist without a game object, and then there is none to mark.
        if (behaviour->GetGameObjectPtr() != nullptr)
            GcMarkGameObjectOf(entry, state);
        if (state.liveness != nullptr)
        {
            // With managed liveness running, the instance and its coroutines are traced by the
            // scripting runtime and the transfer below is skipped. The script reference is
            // therefore marked by hand.
            MarkInstanceIDAsRoot(behaviour->GetScript().GetInstanceID(), state);
            if (ScriptingObjectPtr instance = behaviour->GetInstance())
                scripting_liveness_calculation_from_root(instance, state.liveness);
            behaviour->VisitCoroutineEnumerators(&GcFollowCoroutineEnumerator, state.liveness);
            return;
        }
        break;
    }
    default:
        break;
    }
    // The general case: the transfer visits the object's references and its functor marks each
    // one.
    if (gGcMarking.transfer != nullptr)
        object->VirtualRedirectTransfer(*gGcMarking.transfer);
}

void GarbageCollectSharedAssets(bool includeManagedReferences)
{
    const uint64_t t0 = GetHostClockTicks();
    GarbageCollectorState state;
    state.includeManagedReferences = includeManagedReferences;
    // Compared again after marking, which must not load anything, and used for the final count.
    state.loadedObjectCountAtStart = static_cast<int>(Object::GetLoadedObjectCount());
    const uint64_t t1 = GetHostClockTicks();

    // ---- Find live objects and classify them ----
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::FindObjectsOfType(kClassObject, live, false);
    state.objects.reserve(live.size());
    for (Object* object : live)
    {
        // Applies the same exclusions and bit layout as AddTrackedObject but leaves the mapping
        // for later, because the removals below move entries.
        if (object->GetInstanceID() == 0 || object->GetInstanceID() == kGcEmptyKey ||
            object->GetInstanceID() == kGcDeletedKey)
            continue;
        ObjectState entry;
        entry.object = object;
        entry.bits = (static_cast<uint32_t>(object->GetClassID()) & 0x1FFFFFFFu) |
                     (object->IsPersistent() ? 1u << 30 : 0u) |
                     ((object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0 ? 1u << 31 : 0u);
        state.objects.push_back(entry);
    }
    // Removal copies the last entry into slot i without advancing, so the moved entry is examined
    // next: removing A from A, B, C leaves C, B with i still 0. Slots before i no longer change,
    // so root indices already stored remain valid.
    for (size_t i = 0; i < state.objects.size();)
    {
        ObjectState& entry = state.objects[i];
        const ClassIDType classID = entry.GetClassID();
        const bool persistent = entry.IsPersistent();
        // Removed entries cannot be deleted by this run. That covers asset bundles as well as game
        // objects and plain transforms that are not persistent.
        bool remove = classID == kGcClassAssetBundle;
        remove = remove || (!persistent && (classID == kClassGameObject || classID == kClassTransform));
        if (remove)
        {
            entry = state.objects.back();
            state.objects.pop_back();
            continue;
        }
        bool root = false;
        // A non-persistent behaviour is a root if it sits on a game object or has the don't-unload
        // flag. Other non-persistent components are roots outright, and everything else needs the
        // flag.
        if (!persistent && classID == kClassMonoBehaviour)
            root = static_cast<MonoBehaviour*>(entry.object)->GetGameObjectPtr() != nullptr || entry.IsDontUnload();
        else if (!persistent && Object::IsDerivedFromClassID(classID, kClassComponent))
            root = true;
        else
            root = entry.IsDontUnload();
        if (root)
        {
            // Marked even when its references are not followed, since the mark is what spares it
            // from deletion.
            entry.SetMarked();
            if (!IsNonTraversedGarbageCollectionClass(classID))
                state.roots.push_back(static_cast<uint32_t>(i));
        }
        ++i;
    }
    const uint64_t t2 = GetHostClockTicks();

    // ---- Map the unmarked objects ----
    const uint64_t t3 = GetHostClockTicks();
    // Sized up front at twice the table, so the map need not grow repeatedly while it is filled.
    state.mapping.resize(2 * state.objects.size());
    for (size_t i = 0; i < state.objects.size(); ++i)
    {
        // Marked entries need no lookup, because finding them again would change nothing.
        if (!state.objects[i].IsMarked())
            state.mapping[state.objects[i].object->GetInstanceID()] = static_cast<int>(i);
    }
    const uint64_t t4 = GetHostClockTicks();

    // ---- Mark ----
    const uint64_t t5 = GetHostClockTicks();
    // Managers are marked through the mapping, so one that is already marked is not queued twice.
    // Empty slots are passed over.
    for (int slot = 0; slot <= kGcLastGlobalManagerSlot; ++slot)
    {
        if (Object* manager = GetManagerPtrFromContext(slot))
            MarkInstanceIDAsRoot(manager->GetInstanceID(), state);
    }
    GarbageCollectorThreadState thread(state);
    // Reserved before marking starts: marking itself allocates nothing.
    thread.markStack.reserve(state.objects.size());
    GenericSlowGarbageCollector functor(thread);
    RemapPPtrTransfer transfer(static_cast<TransferInstructionFlags>(0x2002000), false);
    transfer.SetGenerateIDFunctor(&functor);
    // Must be set before the first MarkDependencies call, which reads the transfer from here.
    gGcMarking = GcMarkingContext{&thread, &transfer};

    ScriptingManager* scripting = GetScriptingManagerPtr();
    // If any condition fails, no liveness calculation is begun, and MarkDependencies then treats
    // behaviours through the transfer.
    if (includeManagedReferences && scripting != nullptr && scripting->GetClassIDTableSize() > 0)
        thread.liveness = scripting_liveness_calculation_begin(
            scripting->ClassIDToScriptingClass(kClassObject), static_cast<int>(state.objects.size()),
            &GcLivenessFilteredObjects, &thread, &GcWorldStopped, &GcWorldStarted);
    if (thread.liveness != nullptr)
        MemoryManager::DisallowAllocationsOnThisThread();

    // Starts at the root count. fetch_add returns the old value, so with 3 roots the loop takes 2,
    // 1, 0 and stops at -1.
    std::atomic<int> rootCursor{static_cast<int>(state.roots.size())};
    // Callbacks mark through the thread state, so what they add goes on the mark stack and not
    // into the root list.
    GlobalCallbacks::Get().garbageCollectSharedAssets.Invoke(thread);
    if (thread.liveness != nullptr)
        scripting_liveness_calculation_from_statics(thread.liveness);
    // Root indices are handed out from the last to the first.
    for (int root = rootCursor.fetch_add(-1) - 1; root >= 0; root = rootCursor.fetch_add(-1) - 1)
    {
        MarkDependencies(thread, state.roots[static_cast<size_t>(root)]);
        ++thread.processedRoots;
        GcDrainMarkStack(thread);
    }
    // With no roots the loop body never runs, so this drain handles what the callbacks and managed
    // statics pushed.
    GcDrainMarkStack(thread);
    if (thread.liveness != nullptr)
    {
        MemoryManager::ReallowAllocationsOnThisThread();
        scripting_liveness_calculation_end(thread.liveness);
        thread.liveness = nullptr;
    }
    // Both pointers refer to locals of this function and must not outlive it.
    gGcMarking = GcMarkingContext{};
    const uint64_t t6 = GetHostClockTicks();
    if (static_cast<int>(Object::GetLoadedObjectCount()) != state.loadedObjectCountAtStart)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                    "crashes.");

    // ---- Delete ----
    const uint64_t t7 = GetHostClockTicks();
    // Holds IDs, not pointers, so an object that disappears during the notifications below is not
    // touched through a stale address.
    dynamic_array<int> unloaded(kMemTempAlloc);
    dynamic_array<int> scriptObjects(kMemTempAlloc);
    for (const ObjectState& entry : state.objects)
    {
        if (entry.IsMarked())
            continue;
        unloaded.push_back(entry.object->GetInstanceID());
        if (entry.GetClassID() == kClassMonoBehaviour)
            scriptObjects.push_back(entry.object->GetInstanceID());
    }
    // Behaviours are notified while all the objects to unload are still in place, before the batch
    // deletion. Each ID is looked up again, and one that no longer resolves is skipped.
    for (int instanceID : scriptObjects)
    {
        if (auto* behaviour = dynamic_object_cast<MonoBehaviour>(Object::IDToPointer(instanceID)))
            behaviour->WillUnloadScriptableObject();
    }
    BatchDeleteObjectInternal(unloaded.data(), static_cast<int>(unloaded.size()));
    const uint64_t t8 = GetHostClockTicks();

    // ---- Report ----
    const uint64_t t9 = GetHostClockTicks();
    // The reported number is the change in the loaded object count, not the length of the unloaded
    // list: 500 at the start and 420 now prints 80.
    const int liveNow = static_cast<int>(Object::GetLoadedObjectCount());
    printf_console("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                   state.loadedObjectCountAtStart - liveNow, liveNow);
    // The total runs from t0 to t9 and includes the setup between phases, so it can exceed the sum
    // of the four parts.
    printf_console("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                   "DeleteObjects: %f ms)\n\n",
                   static_cast<double>(GcMilliseconds(t0, t9)), static_cast<double>(GcMilliseconds(t1, t2)),
                   static_cast<double>(GcMilliseconds(t3, t4)), static_cast<double>(GcMilliseconds(t5, t6)),
                   static_cast<double>(GcMilliseconds(t7, t8)));
}
