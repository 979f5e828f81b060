#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
constexpr int kGcEmptyKey = -1;
constexpr int kGcDeletedKey = -2;
constexpr int kHideFlagDontUnloadUnusedAsset = 32;

// Marks the entry; returns its index when its references are to be followed, -1 otherwise.
int MarkTrackedEntry(GarbageCollectorState& state, int instanceID)
{
    const int index = state.FindIndex(instanceID);
    if (index < 0)
        return -1;
    ObjectState& entry = state.objects[static_cast<size_t>(index)];
    if (entry.IsMarked())
        return -1;
    entry.SetMarked();
    return IsNonTraversedGarbageCollectionClass(entry.GetClassID()) ? -1 : index;
}
} // namespace

GarbageCollectorState::GarbageCollectorState() : objects(kMemGarbageCollector), roots(kMemGarbageCollector)
{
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
    entry.bits = (static_cast<uint32_t>(object.GetClassID()) & 0x1FFFFFFFu) | (object.IsPersistent() ? 1u << 30 : 0u) |
                 ((object.GetHideFlags() & kHideFlagDontUnloadUnusedAsset) != 0 ? 1u << 31 : 0u);
    mapping[instanceID] = static_cast<int>(objects.size());
    objects.push_back(entry);
}

int GarbageCollectorState::FindIndex(int instanceID) const
{
    if (instanceID == 0 || instanceID == kGcEmptyKey || instanceID == kGcDeletedKey)
        return -1;
    const auto found = mapping.find(instanceID);
    return found == mapping.end() ? -1 : found->second;
}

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

void GarbageCollectSharedAssets(bool) {}
