#pragma once
// The queue of objects awaiting AwakeFromLoad, in the kind order that loading and
// activation rely on: managers, assets, canvases, rect transforms, bodies, colliders, game
// objects and components, animators, and script components last.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
class TypeTree;

class AwakeFromLoadQueue
{
public:
    enum
    {
        kMaxQueues = 10,
        // The mode of objects read by the persistent manager.
        kPersistentManagerAwakeFromLoadMode = 3,
    };
    struct Item
    {
        Object* object;
        int instanceID;
        int classID;
    };

    explicit AwakeFromLoadQueue(MemLabelIdentifier label);

    void Reserve(size_t count);
    void Add(Object& object, const TypeTree* oldTypeTree = nullptr, bool didSafeRead = false, int mode = -1);
    // Every queued object that still exists gets CheckConsistency (when asked) and then
    // AwakeFromLoad(mode), queue by queue.
    void AwakeFromLoad(int mode, bool checkConsistency);
    // Enters every queued object into the object registry under one hold of the creation lock.
    void RegisterObjectInstanceIDs();
    // The persistent manager's order: each queue by ascending instance ID, mode 3.
    void PersistentManagerAwakeFromLoad();
    static void PersistentManagerAwakeSingleObject(Object& object, int mode);
    void Clear();

    // The execution order of a script component's script; 0 for an ID that is not a script
    // component, or whose script is missing.
    static int GetScriptExecutionOrder(int instanceID);

    static int DetermineQueueIndex(int classID);
    const dynamic_array<Item>& GetQueue(int index) const { return m_ItemArrays[index]; }

private:
    // The object an item's ID names now: its own while the registry has not changed since
    // every item was entered with it, else looked up again.
    Object* CurrentObjectOf(const Item& item) const;

    dynamic_array<Item> m_ItemArrays[kMaxQueues];
    int m_LastClassID = -1;
    int m_LastQueueIndex = 0;
    // Set when RegisterObjectInstanceIDs entered every item, with the registry's change count
    // right after; cleared when items are added or dropped.
    bool m_AllRegistered = false;
    uint32_t m_RegisteredChanges = 0;
};
