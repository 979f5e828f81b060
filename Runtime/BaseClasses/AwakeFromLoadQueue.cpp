#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/BehaviourScriptHook.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
bool SortItemByInstanceID(const AwakeFromLoadQueue::Item& a, const AwakeFromLoadQueue::Item& b)
{
    return a.instanceID < b.instanceID;
}

// Ascending instance IDs, as std::sort by SortItemByInstanceID: a large queue (a whole file's
// objects of one kind) is sorted by its IDs' bytes in three stable passes of 11 bits, each
// skipped where every ID has the same digit. Items of one ID are one object, so the order
// among them does not matter.
void SortItemsByInstanceID(dynamic_array<AwakeFromLoadQueue::Item>& queue)
{
    constexpr size_t kRadixSortFrom = 1024;
    constexpr unsigned kDigitBits = 11;
    constexpr size_t kBuckets = size_t(1) << kDigitBits;
    const size_t count = queue.size();
    if (count < kRadixSortFrom)
    {
        std::sort(queue.begin(), queue.end(), SortItemByInstanceID);
        return;
    }
    // The sign bit flipped: negative IDs first.
    auto keyOf = [](const AwakeFromLoadQueue::Item& item) { return uint32_t(item.instanceID) ^ 0x80000000u; };
    std::vector<AwakeFromLoadQueue::Item> buffer(count);
    AwakeFromLoadQueue::Item* from = queue.data();
    AwakeFromLoadQueue::Item* to = buffer.data();
    std::vector<size_t> starts(kBuckets);
    for (unsigned shift = 0; shift < 32; shift += kDigitBits)
    {
        std::fill(starts.begin(), starts.end(), 0);
        for (size_t i = 0; i < count; ++i)
            ++starts[(keyOf(from[i]) >> shift) & (kBuckets - 1)];
        if (starts[(keyOf(from[0]) >> shift) & (kBuckets - 1)] == count)
            continue;
        size_t start = 0;
        for (size_t& bucket : starts)
            start += std::exchange(bucket, start);
        for (size_t i = 0; i < count; ++i)
            to[starts[(keyOf(from[i]) >> shift) & (kBuckets - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != queue.data())
        std::copy(from, from + count, queue.data());
}

// Equal orders: later-created objects first.
bool SortBehaviourItemByExecutionOrderAndReverseInstanceID(const AwakeFromLoadQueue::Item& a,
                                                           const AwakeFromLoadQueue::Item& b)
{
    const int orderA = AwakeFromLoadQueue::GetScriptExecutionOrder(a.instanceID);
    const int orderB = AwakeFromLoadQueue::GetScriptExecutionOrder(b.instanceID);
    if (orderA != orderB)
        return orderA < orderB;
    return a.instanceID > b.instanceID;
}
} // namespace

int AwakeFromLoadQueue::GetScriptExecutionOrder(int instanceID)
{
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(kClassMonoBehaviour))
        return 0;
    const MonoScript* script =
        dynamic_object_cast<MonoScript>(InstanceIDToObject(GetBehaviourScriptInstanceID(*object)));
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelIdentifier label)
{
    for (dynamic_array<Item>& queue : m_ItemArrays)
        queue.set_memory_label(label);
}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    for (dynamic_array<Item>& queue : m_ItemArrays)
        queue.reserve(count);
}

int AwakeFromLoadQueue::DetermineQueueIndex(int classID)
{
    if (classID == 95)
        return 8;
    if (classID == kClassMonoBehaviour)
        return 9;
    if (classID == 156)
        return 1;
    if (classID == 50 || classID == 54)
        return 5;
    if (Object::IsDerivedFromClassID(classID, 53))
        return 6;
    if (classID == kClassGameObject)
        return 7;
    if (classID == 223)
        return 3;
    if (classID == kClassRectTransform)
        return 4;
    if (Object::IsDerivedFromClassID(classID, kClassComponent))
        return 7;
    if (Object::IsDerivedFromClassID(classID, kClassGameManager))
        return 0;
    return 2;
}

void AwakeFromLoadQueue::Add(Object& object, const TypeTree*, bool, int)
{
    Item item;
    item.object = &object;
    item.instanceID = object.GetInstanceID();
    item.classID = object.GetClassID();
    // Loads add runs of one class: its queue is worked out once per run.
    if (item.classID != m_LastClassID)
    {
        m_LastClassID = item.classID;
        m_LastQueueIndex = DetermineQueueIndex(item.classID);
    }
    m_ItemArrays[m_LastQueueIndex].push_back(item);
    m_AllRegistered = false;
}

Object* AwakeFromLoadQueue::CurrentObjectOf(const Item& item) const
{
    if (m_AllRegistered && Object::GetInstanceIDTableChanges() == m_RegisteredChanges)
        return item.object;
    return InstanceIDToObject(item.instanceID);
}

void AwakeFromLoadQueue::AwakeFromLoad(int mode, bool checkConsistency)
{
    for (int q = 0; q < kMaxQueues; ++q)
    {
        dynamic_array<Item>& queue = m_ItemArrays[q];
        if (q == 9)
            std::stable_sort(queue.begin(), queue.end(), SortBehaviourItemByExecutionOrderAndReverseInstanceID);
        if (checkConsistency)
        {
            for (size_t i = 0; i < queue.size(); ++i)
            {
                if (Object* object = CurrentObjectOf(queue[i]))
                    object->CheckConsistency();
            }
        }
        for (size_t i = 0; i < queue.size(); ++i)
        {
            if (Object* object = CurrentObjectOf(queue[i]))
                object->AwakeFromLoad(static_cast<AwakeFromLoadMode>(mode));
        }
    }
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    std::vector<Object*> objects;
    bool allEntered = true;
    uint32_t changes = 0;
    LockObjectCreation();
    for (const dynamic_array<Item>& queue : m_ItemArrays)
    {
        objects.clear();
        for (size_t i = 0; i < queue.size(); ++i)
            objects.push_back(queue[i].object);
        allEntered = Object::RegisterInstanceIDsNoLock(objects.data(), objects.size(), &changes) && allEntered;
    }
    UnlockObjectCreation();
    // A later queue's entries do not move an earlier one's: the count after the last queue
    // stands for all of them.
    m_AllRegistered = allEntered;
    m_RegisteredChanges = changes;
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad()
{
    for (dynamic_array<Item>& queue : m_ItemArrays)
    {
        SortItemsByInstanceID(queue);
        for (size_t i = 0; i < queue.size(); ++i)
        {
            // Both the object and its ID's slot: which one the next step reads depends on
            // whether an awake before it changed the registry. Prefetching memory that was
            // freed meanwhile is harmless.
            if (i + Object::kInstanceIDPrefetchDistance < queue.size())
            {
                const Item& ahead = queue[i + Object::kInstanceIDPrefetchDistance];
                __builtin_prefetch(ahead.object);
                if (!m_AllRegistered)
                    Object::PrefetchInstanceID(ahead.instanceID);
            }
            // Found again: an earlier awake may have destroyed it.
            if (Object* object = CurrentObjectOf(queue[i]))
                PersistentManagerAwakeSingleObject(*object, kPersistentManagerAwakeFromLoadMode);
        }
    }
}

void AwakeFromLoadQueue::PersistentManagerAwakeSingleObject(Object& object, int mode)
{
    object.AwakeFromLoad(static_cast<AwakeFromLoadMode>(mode));
}

void AwakeFromLoadQueue::Clear()
{
    m_AllRegistered = false;
    for (dynamic_array<Item>& queue : m_ItemArrays)
        queue.clear_dealloc();
}
