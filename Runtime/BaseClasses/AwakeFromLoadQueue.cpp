#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/BehaviourScriptHook.h"

#include <algorithm>

namespace
{
bool SortItemByInstanceID(const AwakeFromLoadQueue::Item& a, const AwakeFromLoadQueue::Item& b)
{
    return a.instanceID < b.instanceID;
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
    m_ItemArrays[DetermineQueueIndex(item.classID)].push_back(item);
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
                if (Object* object = InstanceIDToObject(queue[i].instanceID))
                    object->CheckConsistency();
            }
        }
        for (size_t i = 0; i < queue.size(); ++i)
        {
            if (Object* object = InstanceIDToObject(queue[i].instanceID))
                object->AwakeFromLoad(static_cast<AwakeFromLoadMode>(mode));
        }
    }
}

void AwakeFromLoadQueue::RegisterObjectInstanceIDs()
{
    LockObjectCreation();
    for (const dynamic_array<Item>& queue : m_ItemArrays)
        for (size_t i = 0; i < queue.size(); ++i)
        {
            if (i + Object::kInstanceIDPrefetchDistance < queue.size())
            {
                const Item& ahead = queue[i + Object::kInstanceIDPrefetchDistance];
                Object::PrefetchInstanceID(ahead.instanceID);
                __builtin_prefetch(ahead.object);
            }
            Object::RegisterInstanceIDNoLock(queue[i].object);
        }
    UnlockObjectCreation();
}

void AwakeFromLoadQueue::PersistentManagerAwakeFromLoad()
{
    for (dynamic_array<Item>& queue : m_ItemArrays)
    {
        std::sort(queue.begin(), queue.end(), SortItemByInstanceID);
        for (size_t i = 0; i < queue.size(); ++i)
        {
            if (i + Object::kInstanceIDPrefetchDistance < queue.size())
                Object::PrefetchInstanceID(queue[i + Object::kInstanceIDPrefetchDistance].instanceID);
            // Looked up again: an earlier awake may have destroyed it.
            if (Object* object = InstanceIDToObject(queue[i].instanceID))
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
    for (dynamic_array<Item>& queue : m_ItemArrays)
        queue.clear_dealloc();
}
