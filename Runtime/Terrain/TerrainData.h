#pragma once
// TerrainData: the asset one or more terrains show: its painted layers, its trees, its detail
// layers and its height grid, in that order. It also keeps the game objects that use it and tells
// them, through change flags, exactly what changed, so renderers and colliders rebuild only that.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

namespace Orvane
{
class GameObject;
}

class TerrainData : public NamedObject
{
    ORVANE_DECLARE_OBJECT(TerrainData, NamedObject, 156, "TerrainData")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // The change flags sent to users (the message parameter type is "TerrainChangedFlags").
    enum ChangedFlags
    {
        kNoChange = 0,
        kChangedHeightmap = 1,
        kChangedTreeInstances = 2,
        kChangedDelayedHeightmap = 4,
        kChangedFlushEverything = 8,
        kChangedRemoveDirtyDetails = 16,
        kChangedWillBeDestroyed = 256,
    };

    TerrainData(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TerrainData() override;

    static void InitializeClass();
    static void CleanupClass();
    // Deletes every loaded terrain asset, so none outlives the engine's shut-down.
    static void BeforeShutdown();

    void AwakeFromLoadThreaded() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void CheckConsistency() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    const SplatDatabase& GetSplatDatabase() const { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    const TreeDatabase& GetTreeDatabase() const { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    const DetailDatabase& GetDetailDatabase() const { return m_DetailDatabase; }
    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }
    // Alphamaps are square.
    int GetAlphamapWidth() const { return m_SplatDatabase.GetAlphamapResolution(); }
    int GetAlphamapHeight() const { return m_SplatDatabase.GetAlphamapResolution(); }

    // Users are kept by instance ID (0 for null), ascending, each once.
    void AddUser(Orvane::GameObject* user);
    void RemoveUser(Orvane::GameObject* user);
    bool HasUser(Orvane::GameObject* user) const;
    const dynamic_array<int>& GetUsers() const { return m_Users; }
    // Every user that still resolves, in ascending instance-ID order: its terrain component
    // first, then the "OnTerrainChanged" message to the whole game object.
    void NotifyUsers(int flags);
    void NotifyUsersOnTreeUpdated(int treeIndex);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Calls each user that still resolves; the list is copied first, since a user may add or
    // remove users while it reacts.
    template<class Fn>
    void ForEachUser(Fn fn);

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    dynamic_array<int> m_Users = dynamic_array<int>(kMemTerrain);
};

void RegisterClass_TerrainData();
