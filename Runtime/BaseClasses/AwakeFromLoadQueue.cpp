#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>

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
        {
            // Without script execution orders, later-created behaviours come first.
            std::stable_sort(queue.begin(), queue.end(),
                             [](const Item& a, const Item& b) { return a.instanceID > b.instanceID; });
        }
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

void AwakeFromLoadQueue::Clear()
{
    for (dynamic_array<Item>& queue : m_ItemArrays)
        queue.clear_dealloc();
}
