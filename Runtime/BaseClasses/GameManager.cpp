/*
 * Registers the three abstract manager base classes and takes a manager out of the shared manager
 * context when it is cleaned up.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"

// The factories these macros generate return null, so the classes serve as bases in the registry
// but can't be produced from their own IDs.
ORVANE_IMPLEMENT_ABSTRACT_OBJECT(GameManager)
ORVANE_IMPLEMENT_ABSTRACT_OBJECT(LevelGameManager)
ORVANE_IMPLEMENT_ABSTRACT_OBJECT(GlobalGameManager)

void GameManager::MainThreadCleanup()
{
    ManagerContext& context = GetManagerContext();
    // The loop takes each slot by reference so that the assignment changes the context itself. It
    // doesn't stop at the first match, so a manager held in two slots is cleared from both, and
    // one held in none changes nothing.
    for (Object*& manager : context.m_Managers)
    {
        if (manager == this)
            manager = nullptr;
    }
    Super::MainThreadCleanup();
}

void RegisterClass_GameManager()
{
    RegisterInitializeClassCallback(GameManager::kClassID, &GameManager::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_LevelGameManager()
{
    RegisterInitializeClassCallback(LevelGameManager::kClassID, &LevelGameManager::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void RegisterClass_GlobalGameManager()
{
    RegisterInitializeClassCallback(GlobalGameManager::kClassID, &GlobalGameManager::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(LevelGameManager)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(GlobalGameManager)
