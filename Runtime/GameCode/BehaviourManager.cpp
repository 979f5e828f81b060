#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GameCode/Behaviour.h"

namespace
{
BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

template<class T>
void DeleteBehaviourManager(T*& manager)
{
    if (manager == nullptr)
        return;
    ORVANE_DELETE(manager, kMemManager);
    manager = nullptr;
}
} // namespace

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        ORVANE_DELETE(entry.second.run, kMemManager);
        ORVANE_DELETE(entry.second.pending, kMemManager);
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int key)
{
    auto found = m_Lists.find(key);
    if (found == m_Lists.end())
    {
        ListPair lists{ORVANE_NEW(BehaviourList, kMemManager)(), ORVANE_NEW(BehaviourList, kMemManager)()};
        found = m_Lists.emplace(key, lists).first;
    }
    found->second.pending->push_back(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Lists)
        entry.second.run->splice_back(*entry.second.pending);
}

bool BaseBehaviourManager::CheckConsistency() const
{
    for (const auto& entry : m_Lists)
    {
        for (const BehaviourList* list : {entry.second.run, entry.second.pending})
        {
            for (const BehaviourListNode* node = list->begin(); node != list->end(); node = node->GetNext())
            {
                const Behaviour* behaviour = node->GetData();
                if (behaviour == nullptr || !behaviour->IsAddedToManager() || node->GetNext()->GetPrev() != node)
                    return false;
            }
        }
    }
    return true;
}

void BaseBehaviourManager::CommonUpdate(void (Behaviour::*member)())
{
    IntegrateLists();
    // A key added during the pass lands in the map without moving the others.
    for (auto& entry : m_Lists)
    {
        SafeIterator iterator(*entry.second.run);
        while (BehaviourListNode* node = iterator.Next())
        {
            // The walk chases pointers: fetching the next behaviour and the node after it
            // ahead lets those misses overlap with this call.
            if (BehaviourListNode* ahead = iterator.PeekNext())
            {
                __builtin_prefetch(ahead->GetData());
                __builtin_prefetch(ahead->GetNext());
            }
            (node->GetData()->*member)();
        }
    }
}

void BehaviourManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

void UpdateManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

BehaviourManager& GetBehaviourManager()
{
    return *gBehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *gFixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *gLateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *gUpdateManager;
}

void CreateBehaviourManagers()
{
    gBehaviourManager = ORVANE_NEW(BehaviourManager, kMemManager)();
    gFixedBehaviourManager = ORVANE_NEW(FixedBehaviourManager, kMemManager)();
    gLateBehaviourManager = ORVANE_NEW(LateBehaviourManager, kMemManager)();
    gUpdateManager = ORVANE_NEW(UpdateManager, kMemManager)();
}

void DestroyBehaviourManagers()
{
    DeleteBehaviourManager(gBehaviourManager);
    DeleteBehaviourManager(gFixedBehaviourManager);
    DeleteBehaviourManager(gLateBehaviourManager);
    DeleteBehaviourManager(gUpdateManager);
}
