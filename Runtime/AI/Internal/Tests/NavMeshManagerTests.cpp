/*
 * Follows data assets through the manager: loading them as layers, sharing them between scenes,
 * refusing bad ones, and dropping them on unload, purge or destruction. LoadData adds a layer and
 * returns its number, or 0 when it fails; LoadNavMeshData does the same for a scene and records it
 * in the scene registry. The mesh reads tile bytes straight from the data, so much of what is
 * checked here is that tiles leave the mesh before those bytes go. The mesh itself goes with its
 * last layer.
 */
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshAlloc.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"
#include "Runtime/AI/Internal/Tests/NavMeshManagerFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/navmesh-tiles/AssetBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace NavMeshManagerTests
{
namespace
{
using NavMeshManagerTesting::DefaultParams;
using NavMeshManagerTesting::NavMeshManagerTest;

navmeshtiles::TileDescription Tile(int x, int y)
{
    navmeshtiles::TileDescription d;
    d.tileX = x;
    d.tileY = y;
    d.gridX = 4;
    d.gridZ = 4;
    return d;
}

// The manager has no mesh before the first load and after the last unload, and both count as zero
// tiles.
int LiveTiles(NavMeshManager& manager)
{
    return manager.GetInternalNavMesh() != nullptr ? manager.GetInternalNavMesh()->getLiveTileCount() : 0;
}

// Takes an ID because a pointer or reference to the object could not be used once it has been
// destroyed.
bool Alive(int instanceID)
{
    return Object::IDToPointer(instanceID) != nullptr;
}
} // namespace

TEST_F(NavMeshManagerTest, ADataSharedByTwoScenesLoadsOnceAndGoesWithTheLast)
{
    NavMeshData& data = MakeData("shared", {Tile(0, 0), Tile(1, 0)});
    Manager().LoadNavMeshData(1, &data);
    Manager().LoadNavMeshData(2, &data);
    // One layer with two registry entries: the second scene adds a holder, not another copy of the
    // tiles. The layer therefore has to outlast the first unload and go with the second.
    EXPECT_EQ(Manager().GetLayerCount(), 1);
    EXPECT_EQ(LiveTiles(Manager()), 2);
    EXPECT_EQ(Manager().GetSceneRegistry().GetEntryCount(), 2u);
    Manager().UnloadNavMeshData(1);
    EXPECT_EQ(Manager().GetLayerCount(), 1);
    EXPECT_EQ(LiveTiles(Manager()), 2);
    Manager().UnloadNavMeshData(2);
    EXPECT_EQ(Manager().GetLayerCount(), 0);
    EXPECT_EQ(Manager().GetInternalNavMesh(), nullptr);
    EXPECT_EQ(Manager().GetInternalNavMeshQuery(), nullptr);
    // A null data registers nothing.
    Manager().LoadNavMeshData(3, nullptr);
    EXPECT_EQ(Manager().GetSceneRegistry().GetEntryCount(), 0u);
}

TEST_F(NavMeshManagerTest, PurgingADataDropsEveryLayerAndEverySceneThatHeldIt)
{
    NavMeshData& a = MakeData("a", {Tile(0, 0)});
    NavMeshData& b = MakeData("b", {Tile(1, 0)});
    Manager().LoadNavMeshData(1, &a);
    Manager().LoadNavMeshData(1, &b);
    Manager().LoadNavMeshData(2, &b);
    // Loaded past the scene registry, so no scene holds this layer. The number is 3 because a took
    // 1 and b took 2, and scene 2 shared b's layer instead of adding one.
    EXPECT_EQ(Manager().LoadData(&a), 3); // a second layer of the same data
    // Takes out layers 1 and 3, both made from a, and leaves layer 2. Scene 1 loses its entry for
    // b too, but scene 2 still holds b, so b's tiles stay loaded.
    Manager().PurgeData(&a);
    EXPECT_EQ(Manager().GetLayerCount(), 1);
    EXPECT_EQ(Manager().GetLayers().begin()->second.data, &b);
    // Scene 1 went whole, b's entry with it; scene 2 keeps b.
    EXPECT_EQ(Manager().GetSceneRegistry().GetEntryCount(), 1u);
    Manager().UnloadNavMeshData(2);
    EXPECT_EQ(Manager().GetLayerCount(), 0);
}

TEST_F(NavMeshManagerTest, LaterDataMustMatchTheBakeSettings)
{
    struct Case
    {
        const char* what;
        void (*change)(NavMeshParams&);
        bool loads;
    };
    // Bake values are compared with a tolerance that lies between 5e-6 and 2e-5. A NaN is false in
    // ordinary comparisons, so the check has to be written in a way that makes it a mismatch. The
    // cell size is not compared: 0.5 against 0.25 still loads.
    const Case cases[] = {
        {"climb 2e-5 off", [](NavMeshParams& p) { p.walkableClimb += 2e-5f; }, false},
        {"climb 5e-6 off", [](NavMeshParams& p) { p.walkableClimb += 5e-6f; }, true},
        {"tile size off", [](NavMeshParams& p) { p.tileSize = 17.0f; }, false},
        {"height off", [](NavMeshParams& p) { p.walkableHeight = 2.5f; }, false},
        {"radius NaN", [](NavMeshParams& p) { p.walkableRadius = NAN; }, false},
        {"cell size off", [](NavMeshParams& p) { p.cellSize = 0.5f; }, true},
    };
    // Stays loaded through the whole loop, since the first data sets the values that later data is
    // measured against.
    NavMeshData& first = MakeData("first", {Tile(0, 0)});
    ASSERT_EQ(Manager().LoadData(&first), 1);
    for (const Case& c : cases)
    {
        NavMeshParams params = DefaultParams();
        c.change(params);
        // The tile has a place of its own, so the parameters alone decide whether it loads.
        NavMeshData& second = MakeData(c.what, {Tile(1, 0)}, params);
        CapturedLog log;
        const int layer = Manager().LoadData(&second);
        EXPECT_EQ(layer != 0, c.loads) << c.what;
        EXPECT_EQ(log.Contains("Loading additional NavMesh failed. NavMeshes must be baked using identical bake "
                               "settings."),
                  !c.loads)
            << c.what;
        if (layer != 0)
            Manager().UnloadData(layer);
    }
    EXPECT_EQ(Manager().GetLayerCount(), 1);
}

TEST_F(NavMeshManagerTest, AFailingTileStopsTheLoadAndLeavesTheTilesBeforeIt)
{
    auto wrongVersionThird = [this](const char* name) -> NavMeshData&
    {
        NavMeshData& data = MakeData(name, {Tile(0, 1), Tile(1, 1), Tile(2, 1)});
        // One byte of the third blob is changed and the first two are left good, so a load gets
        // two tiles in before it stops.
        data.GetNavMeshTiles()[2].m_MeshData[4] = 17;
        return data;
    };
    {
        // The only data: the mesh goes with the failure.
        CapturedLog log;
        EXPECT_EQ(Manager().LoadData(&wrongVersionThird("alone")), 0);
        EXPECT_EQ(log.Count("Loading NavMesh failed - wrong format. Please rebake the NavMesh."), 1u);
        EXPECT_EQ(Manager().GetInternalNavMesh(), nullptr);
    }
    NavMeshData& good = MakeData("good", {Tile(0, 0)});
    ASSERT_EQ(Manager().LoadData(&good), 1);
    {
        CapturedLog log;
        EXPECT_EQ(Manager().LoadData(&wrongVersionThird("beside")), 0);
        EXPECT_EQ(log.Count("Loading NavMesh failed - wrong format. Please rebake the NavMesh."), 1u);
    }
    // One good tile and two from the failed load make 3. The two leftovers belong to no layer, so
    // the layer count stays at 1 and UnloadData has no number by which to remove them.
    EXPECT_EQ(LiveTiles(Manager()), 3) << "the two tiles before the failing one stay";
    EXPECT_EQ(Manager().GetLayerCount(), 1);
    // Those two read the failed data's bytes: they leave the mesh before the data goes, while
    // the good layer stays, and no query reaches the freed bytes.
    {
        NavMeshData& failed = wrongVersionThird("destroyed");
        ASSERT_EQ(Manager().LoadData(&failed), 0);
        // The same tile places as in the earlier failure, and still 3 + 2 = 5: tiles from
        // different loads can lie over one another.
        ASSERT_EQ(LiveTiles(Manager()), 5);
        DestroySingleObject(&failed);
        EXPECT_EQ(LiveTiles(Manager()), 3) << "only the earlier failure's tiles and the good one";
        EXPECT_EQ(Manager().GetLayerCount(), 1);
        dtQueryFilter filter;
        NavMeshHit hit;
        // Over the tiles the destroyed data shared with the earlier failure's.
        EXPECT_TRUE(Manager().SamplePosition(&hit, Vector3f(8, 0, 24), filter, 1.0f));
        EXPECT_TRUE(Manager().SamplePosition(&hit, Vector3f(8, 0, 8), filter, 1.0f));
    }
    // Any other refusal names the tile and the status.
    NavMeshData& clash = MakeData("clash", {Tile(3, 3), Tile(3, 3)});
    CapturedLog log;
    EXPECT_EQ(Manager().LoadData(&clash), 0);
    EXPECT_TRUE(log.Contains("Loading NavMesh tile #1 failed. Error code: 80000000")) << log.Text();
}

TEST_F(NavMeshManagerTest, LayersCountUpWithinAMeshAndRestartAfterItsCleanUp)
{
    NavMeshData& a = MakeData("a", {Tile(0, 0)});
    NavMeshData& b = MakeData("b", {Tile(1, 0)});
    EXPECT_EQ(Manager().LoadData(&a), 1);
    EXPECT_EQ(Manager().LoadData(&b), 2);
    Manager().UnloadData(1);
    EXPECT_EQ(Manager().LoadData(&a), 3) << "numbers are not reused within one mesh";
    // The argument is a position among the loaded layers, not a layer number: position 0 is layer
    // 2, holding b, and position 1 is layer 3, holding a.
    EXPECT_EQ(Manager().GetNavMeshDataInstanceID(0), b.GetInstanceID());
    EXPECT_EQ(Manager().GetNavMeshDataInstanceID(1), a.GetInstanceID());
    Manager().UnloadData(2);
    Manager().UnloadData(3);
    EXPECT_EQ(Manager().GetInternalNavMesh(), nullptr);
    // Unloading layers 2 and 3 took the mesh down, so numbering begins at 1 again.
    EXPECT_EQ(Manager().LoadData(&b), 1);
    // A first data without tiles makes no mesh and says nothing.
    Manager().UnloadData(1);
    CapturedLog log;
    EXPECT_EQ(Manager().LoadData(&MakeData("empty", {})), 0);
    EXPECT_EQ(log.Entries(), 0u);
    EXPECT_EQ(Manager().GetInternalNavMesh(), nullptr);
}

TEST_F(NavMeshManagerTest, SettersStoreZeroForValuesNotPositiveAndCleanUpRestoresDefaults)
{
    EXPECT_EQ(Manager().GetAvoidancePredictionTime(), 2.0f);
    EXPECT_EQ(Manager().GetPathfindingIterationsPerFrame(), 100);
    // The values are stored as 0 rather than refused, so a bad call does change the setting: -7
    // turns the default 100 into 0, as an explicit 0 does. No mesh is loaded here, so the setters
    // and Cleanup have to work without a crowd.
    Manager().SetAvoidancePredictionTime(-1.0f);
    Manager().SetPathfindingIterationsPerFrame(0);
    EXPECT_EQ(Manager().GetAvoidancePredictionTime(), 0.0f);
    EXPECT_EQ(Manager().GetPathfindingIterationsPerFrame(), 0);
    Manager().SetAvoidancePredictionTime(3.5f);
    Manager().SetPathfindingIterationsPerFrame(-7);
    EXPECT_EQ(Manager().GetAvoidancePredictionTime(), 3.5f);
    EXPECT_EQ(Manager().GetPathfindingIterationsPerFrame(), 0);
    Manager().Cleanup();
    EXPECT_EQ(Manager().GetAvoidancePredictionTime(), 2.0f);
    EXPECT_EQ(Manager().GetPathfindingIterationsPerFrame(), 100);
}

TEST_F(NavMeshManagerTest, ABadHeightMeshIsLeftOutAndTheRestLoads)
{
    const navmeshtiles::HeightMeshCorruption kinds[] = {
        navmeshtiles::HeightMeshCorruption::Index, navmeshtiles::HeightMeshCorruption::Leaf,
        navmeshtiles::HeightMeshCorruption::Escape, navmeshtiles::HeightMeshCorruption::NaN};
    for (navmeshtiles::HeightMeshCorruption kind : kinds)
    {
        navmeshtiles::AssetDescription d;
        d.tile.gridX = d.tile.gridZ = 4;
        d.tilesX = 2;
        d.heightMeshes = 2;
        d.corruptHeight = kind; // the last height mesh
        NavMeshData& data = MakeData("hills", {});
        // Fills the asset that MakeData left without tiles: two tiles side by side and two height
        // meshes. The checks that follow make sure that just the second height mesh is bad, or the
        // load below would prove nothing.
        ASSERT_TRUE(navmeshtiles::FillNavMeshData(d, data));
        ASSERT_FALSE(IsValidHeightMesh(data.GetHeightMeshes()[1])) << int(kind);
        ASSERT_TRUE(IsValidHeightMesh(data.GetHeightMeshes()[0])) << int(kind);
        CapturedLog log;
        const int layer = Manager().LoadData(&data);
        ASSERT_NE(layer, 0);
        EXPECT_EQ(log.Count("Invalid height mesh in NavMeshData 'hills'"), 1u) << int(kind) << log.Text();
        EXPECT_EQ(LiveTiles(Manager()), 2);
        // The good mesh answers over the first tile, and nothing over the second.
        float first[3] = {5.0f, 0.2f, 5.0f};
        float second[3] = {21.0f, 0.2f, 5.0f};
        EXPECT_TRUE(Manager().GetHeightMeshQuery()->SetPositionHeight(first)) << int(kind);
        EXPECT_FALSE(Manager().GetHeightMeshQuery()->SetPositionHeight(second)) << int(kind);
        // Leaves the manager empty, so the next kind of damage is loaded as a first data again.
        Manager().UnloadData(layer);
    }
}

TEST_F(NavMeshManagerTest, AutomaticLinksComeAndGoWithTheirLayer)
{
    navmeshtiles::AssetDescription d;
    d.tile.gridX = d.tile.gridZ = 4;
    d.tilesX = 2;
    d.links = 3;
    NavMeshData& data = MakeData("linked", {});
    ASSERT_TRUE(navmeshtiles::FillNavMeshData(d, data));
    const int layer = Manager().LoadData(&data);
    ASSERT_NE(layer, 0);
    // A reference into the layer's own record, which is gone after UnloadData. That is why the ref
    // needed later is copied into kept beforehand.
    const dynamic_array<uint64_t>& refs = Manager().GetLayers().at(layer).connections;
    ASSERT_EQ(refs.size(), 3u);
    const dtOffMeshConnection* c = Manager().GetInternalNavMesh()->getOffMeshConnection(refs[2]);
    ASSERT_NE(c, nullptr);
    const AutoOffMeshLinkData& link = data.GetOffMeshLinks()[2];
    EXPECT_EQ(c->area, link.m_Area);
    // The flag is one bit, picked by the area, so filters can shut out an area by masking it. A
    // cost modifier of -1 means that the connection has no cost of its own.
    EXPECT_EQ(c->flags, 1u << link.m_Area);
    EXPECT_EQ(c->linkType, link.m_LinkType);
    EXPECT_EQ(c->direction, link.m_LinkDirection);
    EXPECT_EQ(c->costModifier, -1.0f);
    EXPECT_EQ(c->ends[1].position[0], link.m_End.x);
    // Keeps the mesh alive when the linked layer is unloaded. Otherwise the last check would have
    // no mesh to ask, and could not tell a removed link from a removed mesh.
    NavMeshData& other = MakeData("other", {Tile(5, 5)});
    Manager().LoadData(&other);
    const uint64_t kept = refs[0];
    Manager().UnloadData(layer);
    EXPECT_EQ(Manager().GetInternalNavMesh()->getOffMeshConnection(kept), nullptr);
}

TEST_F(NavMeshManagerTest, OffMeshConnectionCallsNeedAMeshAndToggleTheAreaFlag)
{
    // Without a mesh the call returns 0, which is the ref that stands for no connection.
    EXPECT_EQ(Manager().AddOffMeshConnection(Vector3f(1, 0, 1), Vector3f(3, 0, 3), 42, true, 4), 0u);
    Vector3f start, end;
    float radius = 0.0f;
    EXPECT_FALSE(Manager().GetOffMeshConnection(1, &start, &end, &radius));
    Manager().LoadData(&MakeData("ground", {Tile(0, 0)}));
    const uint64_t ref = Manager().AddOffMeshConnection(Vector3f(1, 0, 1), Vector3f(3, 0, 3), 42, true, 4);
    ASSERT_NE(ref, 0u);
    ASSERT_TRUE(Manager().GetOffMeshConnection(ref, &start, &end, &radius));
    EXPECT_EQ(end, Vector3f(3, 0, 3));
    EXPECT_EQ(radius, DefaultParams().walkableRadius);
    // Fetched once and read again after each call, which works because the calls change the
    // connection in place. It must not be used after RemoveOffMeshConnection.
    const dtOffMeshConnection* c = Manager().GetInternalNavMesh()->getOffMeshConnection(ref);
    EXPECT_EQ(c->userId, 42u);
    EXPECT_EQ(c->flags, 1u << 4);
    Manager().SetOffMeshConnectionActive(ref, false);
    EXPECT_EQ(c->flags, 0u);
    // Repeating the call must leave the flag clear. The state is set, not flipped, and switching
    // on again rebuilds the bit from the area: 1 << 4 = 16.
    Manager().SetOffMeshConnectionActive(ref, false);
    EXPECT_EQ(c->flags, 0u);
    Manager().SetOffMeshConnectionActive(ref, true);
    EXPECT_EQ(c->flags, 1u << 4);
    Manager().SetOffMeshConnectionCostOverride(ref, 3.0f);
    EXPECT_EQ(c->costModifier, 3.0f);
    // Negative overrides are stored as -1, whatever their size, and so take the override away.
    Manager().SetOffMeshConnectionCostOverride(ref, -5.0f);
    EXPECT_EQ(c->costModifier, -1.0f);
    // Area 32 or more has no flag to use.
    const uint64_t noArea = Manager().AddOffMeshConnection(Vector3f(1, 0, 1), Vector3f(3, 0, 3), 0, false, 40);
    EXPECT_EQ(Manager().GetInternalNavMesh()->getOffMeshConnection(noArea)->flags, 0u);
    Manager().RemoveOffMeshConnection(ref);
    EXPECT_FALSE(Manager().GetOffMeshConnection(ref, &start, &end, &radius));
}

TEST_F(NavMeshManagerTest, SourceTilesAreSwappedOutAndBack)
{
    NavMeshData& a = MakeData("a", {Tile(0, 0), Tile(1, 0)});
    NavMeshData& b = MakeData("b", {Tile(0, 0)});
    // Pushes the real tile to index 1. The bounds below must skip the empty entry, 2 + 1 = 3
    // locations, and the lookup has to return the tile behind it.
    b.GetNavMeshTiles().insert(b.GetNavMeshTiles().begin(), NavMeshTileData()); // a placeholder
    ASSERT_EQ(Manager().LoadData(&a), 1);
    ASSERT_EQ(Manager().LoadData(&b), 2);
    dynamic_array<TileLocation> locations;
    Manager().GetSourceTileDataBounds(locations);
    ASSERT_EQ(locations.size(), 3u);
    EXPECT_EQ(locations[1].x, 1);
    EXPECT_EQ(locations[1].layer, 1);
    EXPECT_EQ(locations[2].layer, 2);
    EXPECT_EQ(locations[1].bounds.m_Min.x, 16.0f);
    // The answer points into the data asset itself and is not a copy. A place without a tile and a
    // layer that does not exist both give null.
    EXPECT_EQ(Manager().GetSourceTileDataAt(2, 0, 0), &b.GetNavMeshTiles()[1]);
    EXPECT_EQ(Manager().GetSourceTileDataAt(2, 1, 0), nullptr);
    EXPECT_EQ(Manager().GetSourceTileDataAt(9, 0, 0), nullptr);

    dtNavMesh& mesh = *Manager().GetInternalNavMesh();
    Manager().RemoveTileAt(1, 1, 0);
    EXPECT_EQ(mesh.getTileAt(1, 1, 0), nullptr);
    Manager().RestoreTileAt(1, 1, 0);
    ASSERT_NE(mesh.getTileAt(1, 1, 0), nullptr);
    // The restored tile uses the asset's bytes directly, so the asset has to stay in place and
    // unchanged for as long as the tile is in the mesh.
    EXPECT_EQ(mesh.getTileAt(1, 1, 0)->blob, a.GetNavMeshTiles()[1].m_MeshData.data());
    const uint64_t before = mesh.getTileRefAt(1, 1, 0);
    Manager().RestoreTileAt(1, 1, 0);
    EXPECT_EQ(mesh.getTileRefAt(1, 1, 0), before) << "the source tile in place stays";

    // A carved tile owned by the mesh replaces the source and is swapped back out.
    const std::vector<uint8_t>& source = a.GetNavMeshTiles()[0].m_MeshData;
    // Allocated with dtAlloc because AddTile takes the buffer over and the mesh frees it with its
    // own allocator.
    auto* carved = static_cast<unsigned char*>(dtAlloc(int(source.size())));
    std::memcpy(carved, source.data(), source.size());
    // The source tile has to leave first: a place that is still taken refuses the new tile, as the
    // end of this test shows.
    Manager().RemoveTileAt(1, 0, 0);
    Manager().AddTile(carved, int(source.size()), 1);
    EXPECT_EQ(mesh.getTileAt(1, 0, 0)->blob, carved);
    // Takes the carved tile out, which also frees its buffer, so carved must not be read after
    // this.
    Manager().RestoreTileAt(1, 0, 0);
    EXPECT_EQ(mesh.getTileAt(1, 0, 0)->blob, source.data());
    // A refused carved tile is freed here (the leak checker sees it otherwise).
    auto* refused = static_cast<unsigned char*>(dtAlloc(int(source.size())));
    std::memcpy(refused, source.data(), source.size());
    // The source tile is still in place, so the add fails. The buffer was handed over all the
    // same, and the caller must not free it.
    Manager().AddTile(refused, int(source.size()), 1);
    EXPECT_EQ(mesh.getTileAt(1, 0, 0)->blob, source.data());
}

TEST_F(NavMeshManagerTest, ADataReadAgainInPlaceIsPurgedFirst)
{
    NavMeshData& data = MakeData("reloaded", {Tile(0, 0), Tile(1, 0)});
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(data);
    Manager().LoadNavMeshData(4, &data);
    ASSERT_EQ(LiveTiles(Manager()), 2);
    // Reading into the live object replaces the tile bytes that the mesh is using. The data
    // therefore has to be purged before the read, which takes its layer, the mesh and the scene's
    // entry with it.
    ObjectTransferTesting::ReadObject<false>(data, bytes);
    EXPECT_EQ(Manager().GetLayerCount(), 0);
    EXPECT_EQ(Manager().GetInternalNavMesh(), nullptr);
    EXPECT_EQ(Manager().GetSceneRegistry().GetEntryCount(), 0u);
    // Destroying a loaded data purges it too.
    Manager().LoadNavMeshData(4, &data);
    ASSERT_EQ(Manager().GetLayerCount(), 1);
    DestroySingleObject(&data);
    EXPECT_EQ(Manager().GetLayerCount(), 0);
}

TEST_F(NavMeshManagerTest, CollectingUnusedAssetsKeepsLoadedData)
{
    NavMeshData& loaded = MakeData("loaded", {Tile(0, 0)});
    NavMeshData& unused = MakeData("unused", {Tile(1, 0)});
    // The IDs are taken first, since the references may be dead after a collection.
    const int loadedID = loaded.GetInstanceID();
    const int unusedID = unused.GetInstanceID();
    Manager().LoadNavMeshData(1, &loaded);
    CapturedLog log;
    // No object in this test refers to either asset, so being loaded is what keeps the first one.
    // After the unload nothing holds it, and the second collection takes it as well.
    GarbageCollectSharedAssets(false);
    EXPECT_TRUE(Alive(loadedID));
    EXPECT_FALSE(Alive(unusedID));
    EXPECT_EQ(LiveTiles(Manager()), 1);
    Manager().UnloadNavMeshData(1);
    GarbageCollectSharedAssets(false);
    EXPECT_FALSE(Alive(loadedID));
}
} // namespace NavMeshManagerTests
