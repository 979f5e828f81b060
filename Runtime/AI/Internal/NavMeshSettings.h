#pragma once
// NavMeshSettings: the scene's reference to its navigation data (manager-context slot 26). Its
// class owns the navigation manager and the three engine hooks through which scenes load and
// unload their data and keep it alive through garbage collection.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class AwakeFromLoadQueue;
class GarbageCollectorThreadState;
class NavMeshData;

class NavMeshSettings : public LevelGameManager
{
    ORVANE_DECLARE_OBJECT(NavMeshSettings, LevelGameManager, 196, "NavMeshSettings")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    NavMeshSettings(MemLabelIdentifier label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

    void Reset() override {}
    void AwakeFromLoad(AwakeFromLoadMode) override {}
    void MainThreadCleanup() override { Super::MainThreadCleanup(); }
    // A scene without navigation data leaves its settings out of a build.
    bool ShouldWriteForBuild() const override;

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NavMeshData* GetNavMeshData() const;
    void SetNavMeshData(NavMeshData* data) { m_NavMeshData = data; }

private:
    PPtr<NavMeshData> m_NavMeshData;
};

// The hooks: the scene-loaded list, the scene-unloaded list and root marking.
void NavMeshLoadScene(int scene, AwakeFromLoadQueue& queue, int loadingMode);
void NavMeshUnloadScene(int scene);
void NavMeshGarbageCollect(GarbageCollectorThreadState& state);

NavMeshSettings* GetNavMeshSettingsPtr();
void RegisterClass_NavMeshSettings();
