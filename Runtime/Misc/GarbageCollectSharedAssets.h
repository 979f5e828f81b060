#pragma once
// The marking state of the unused-asset collection and the marking calls through which the
// classes' own hooks report what they reference. A tracked object reached by marking is kept;
// an unmarked one is a candidate for unloading. The collection run itself (finding the live
// objects, following the roots, deleting the rest) builds on these.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <sparsehash/dense_hash_map>

class Object;

// One tracked object: its address and one word holding the class ID (bits 0-28), the marked
// bit (29), the persistent bit (30) and whether it carries hide flag 32 (31), which keeps it
// from being unloaded.
struct ObjectState
{
    Object* object = nullptr;
    uint32_t bits = 0;

    int GetClassID() const { return static_cast<int>(bits & 0x1FFFFFFFu); }
    bool IsMarked() const { return (bits >> 29) & 1u; }
    void SetMarked() { bits |= 1u << 29; }
    bool IsPersistent() const { return (bits >> 30) & 1u; }
    bool IsDontUnload() const { return (bits >> 31) & 1u; }
};

// One collection.
class GarbageCollectorState
{
public:
    GarbageCollectorState();

    // Tracks an object, not marked, and maps its instance ID to it.
    void AddTrackedObject(Object& object);
    // The index of a tracked object's entry, -1 when it is not in the mapping.
    int FindIndex(int instanceID) const;

    dynamic_array<ObjectState> objects;
    // Indices of the objects whose references must still be followed.
    dynamic_array<uint32_t> roots;
    // Instance ID to index into objects; empty key -1, deleted key -2.
    google::dense_hash_map<int, int> mapping;
    int loadedObjectCountAtStart = 0;
    bool includeManagedReferences = false;
};

struct LivenessState;

// The marking context handed to every marking hook.
class GarbageCollectorThreadState
{
public:
    explicit GarbageCollectorThreadState(GarbageCollectorState& collection)
        : state(collection), markStack(kMemGarbageCollector)
    {
    }

    GarbageCollectorState& state;
    // Objects marked whose references are still to be followed, last in, first out.
    dynamic_array<uint32_t> markStack;
    // The managed liveness walk; null when managed references are not included.
    LivenessState* liveness = nullptr;
    uint32_t processedRoots = 0;
};

// Classes whose objects are marked but whose references are never followed (exact IDs).
bool IsNonTraversedGarbageCollectionClass(int classID);

// Mark an object as reachable. An instance ID of 0, one not tracked, or one already marked
// changes nothing; otherwise the entry is marked and, unless its class is never traversed, its
// index joins the roots (collection form) or the mark stack (thread form).
void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorState& state);
void MarkInstanceIDAsRoot(int instanceID, GarbageCollectorThreadState& state);
void MarkObjectAsRoot(Object& object, GarbageCollectorThreadState& state);

// Follows the references of one tracked object.
void MarkDependencies(GarbageCollectorThreadState& state, uint32_t index);

// The main-thread sweep that deletes the loaded assets nothing references any more: scene
// objects are roots and never deleted; with managed references included, what scripts can
// still reach is kept too.
void GarbageCollectSharedAssets(bool includeManagedReferences);
