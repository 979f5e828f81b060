#pragma once
// GameManager and its two abstract kinds: global managers (loaded once from the global
// managers file) and level managers (carried by the active scene). Deleting a manager
// clears every manager-context slot that points to it.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"

class GameManager : public Object
{
    ORVANE_DECLARE_OBJECT(GameManager, Object, kClassGameManager, "GameManager")
public:
    GameManager(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}

    void MainThreadCleanup() override;
    virtual bool ShouldWriteForBuild() const { return true; }
    virtual void NetworkOnApplicationQuit() {}
    virtual void NetworkUpdate() {}
};

class LevelGameManager : public GameManager
{
    ORVANE_DECLARE_OBJECT(LevelGameManager, GameManager, kClassLevelGameManager, "LevelGameManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    LevelGameManager(MemLabelIdentifier label, ObjectCreationMode mode) : GameManager(label, mode) {}
    const char* GetName() const override { return GetClassName(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};

class GlobalGameManager : public GameManager
{
    ORVANE_DECLARE_OBJECT(GlobalGameManager, GameManager, kClassGlobalGameManager, "GlobalGameManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    GlobalGameManager(MemLabelIdentifier label, ObjectCreationMode mode) : GameManager(label, mode) {}
    const char* GetName() const override { return GetClassName(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};

void RegisterClass_GameManager();
void RegisterClass_LevelGameManager();
void RegisterClass_GlobalGameManager();
