/*
 * Exercises obstacle carving on a loaded navigation mesh: which tiles are picked, what a cut tile
 * looks like, and when the source tile returns. The tests share one sequence: load floor tiles as
 * a layer, register crates with the carving object, then run PrepareCarving, Carve and
 * ApplyCarveResults in that order. Work items are inspected after the prepare step and tile blobs
 * after the apply step. A tile whose blob pointer equals the one in its NavMeshData is uncut; a
 * different pointer means a carved copy is in place.
 */
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"
#include "Runtime/AI/Internal/Tests/NavMeshManagerFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace NavMeshCarvingTests
{
using NavMeshManagerTesting::NavMeshManagerTest;
using ObjectModelTesting::Get;
using ObjectModelTesting::MakeGameObject;

// The 4 by 4 grid has 16 cells, the figure that the first test's polygon count must exceed once a
// crate has cut the floor.
navmeshtiles::TileDescription CarveFloor(int x)
{
    navmeshtiles::TileDescription d;
    d.tileX = x;
    d.gridX = d.gridZ = 4;
    return d;
}

// Extents are half sizes: position x 8 with extent 1 covers x 7 to 9. Tests register the returned
// obstacle with the carving object themselves, because they need the handle.
NavMeshObstacle& Crate(const char* name, const Vector3f& position, const Vector3f& extents)
{
    Orvane::GameObject& go = MakeGameObject(name, "NavMeshObstacle");
    go.GetComponentTransform().SetPosition(position);
    NavMeshObstacle& obstacle = Get<NavMeshObstacle>(go);
    obstacle.SetExtents(extents);
    return obstacle;
}

// Runs one complete carving pass, for places where a test has no need to look at the work items
// between the steps.
void Pass(NavMeshCarving& carving)
{
    carving.PrepareCarving();
    carving.Carve();
    carving.ApplyCarveResults();
}

std::vector<uint8_t> TileBytes(NavMeshManager& manager, int x)
{
    const dtMeshTile* tile = manager.GetInternalNavMesh()->getTileAt(1, x, 0);
    if (tile == nullptr)
        return {};
    return std::vector<uint8_t>(tile->blob, tile->blob + tile->blobSize);
}

TEST_F(NavMeshManagerTest, CarvingCutsAStillObstacleAndRestoresTheTileWhenItLeaves)
{
    NavMeshData& data = MakeData("floor", {CarveFloor(0), CarveFloor(1)});
    ASSERT_EQ(Manager().LoadData(&data), 1);
    NavMeshCarving& carving = *Manager().GetCarving();
    // Taken before any carving, so that later checks can compare addresses and not just contents.
    const uint8_t* source0 = data.GetNavMeshTiles()[0].m_MeshData.data();
    const uint8_t* source1 = data.GetNavMeshTiles()[1].m_MeshData.data();

    // A 2 x 2 crate in the middle of tile 0.
    NavMeshObstacle& crate = Crate("crate", Vector3f(8, 0.5f, 8), Vector3f(1, 1, 1));
    // -1 stands for "not registered". AddObstacle writes the slot index here and RemoveObstacle
    // sets it back to -1.
    int handle = -1;
    carving.AddObstacle(crate, handle);
    EXPECT_EQ(handle, 0);
    carving.PrepareCarving();
    // Tile 0 only: tile 1 starts at x 16, beyond the crate grown by the carve's reach.
    ASSERT_EQ(carving.GetWorkItems().size(), 1u);
    EXPECT_EQ(carving.GetWorkItems()[0].tileX, 0);
    carving.Carve();
    carving.ApplyCarveResults();
    const dtMeshTile* carved = Manager().GetInternalNavMesh()->getTileAt(1, 0, 0);
    ASSERT_NE(carved, nullptr);
    EXPECT_NE(carved->blob, source0);
    // Cutting the hole splits the floor around it, so the count rises above the original 16.
    EXPECT_GT(carved->header->polygonCount, 16);
    EXPECT_EQ(carved->header->treeNodeCount, 0);
    EXPECT_EQ(Manager().GetInternalNavMesh()->getTileAt(1, 1, 0)->blob, source1);
    // A pass without change does nothing.
    carving.PrepareCarving();
    EXPECT_TRUE(carving.GetWorkItems().empty());

    // Moved away to tile 1: tile 0 comes back from its source, tile 1 is cut.
    crate.GetGameObject().GetComponentTransform().SetPosition(Vector3f(24, 0.5f, 8));
    crate.UpdateState(); // the move raises the obstacle's counter
    Pass(carving);
    EXPECT_EQ(Manager().GetInternalNavMesh()->getTileAt(1, 0, 0)->blob, source0);
    EXPECT_NE(Manager().GetInternalNavMesh()->getTileAt(1, 1, 0)->blob, source1);

    // The tile is compared only after another pass, since removal leaves a dirty box for that pass
    // to work through.
    carving.RemoveObstacle(handle);
    EXPECT_EQ(handle, -1);
    Pass(carving);
    EXPECT_EQ(Manager().GetInternalNavMesh()->getTileAt(1, 1, 0)->blob, source1);
    // The freed slot is used again.
    carving.AddObstacle(crate, handle);
    EXPECT_EQ(handle, 0);
    carving.RemoveObstacle(handle);
}

// Runs six combinations, three worker counts by two registration orders, and requires
// byte-identical tiles from all of them.
TEST_F(NavMeshManagerTest, CarvingIgnoresRegistrationOrderAndWorkerCount)
{
    std::vector<std::vector<uint8_t>> results;
    for (int workers : {0, 1, 3})
        for (int order = 0; order < 2; ++order)
        {
            // With 0 workers no job system is created, so the first two results come from running
            // without one.
            if (workers > 0)
                CreateJobSystem(workers);
            NavMeshData& data = MakeData(order ? "b" : "a", {CarveFloor(0), CarveFloor(1)});
            const int layer = Manager().LoadData(&data);
            ASSERT_NE(layer, 0);
            NavMeshCarving& carving = *Manager().GetCarving();
            // One crate across the border of the two tiles, one inside the first.
            NavMeshObstacle& a = Crate("a", Vector3f(15.5f, 0.5f, 5), Vector3f(1, 1, 2));
            NavMeshObstacle& b = Crate("b", Vector3f(6, 0.5f, 9), Vector3f(2, 1, 1));
            int ha = -1, hb = -1;
            if (order == 0)
            {
                carving.AddObstacle(a, ha);
                carving.AddObstacle(b, hb);
            }
            else
            {
                carving.AddObstacle(b, hb);
                carving.AddObstacle(a, ha);
            }
            carving.PrepareCarving();
            EXPECT_EQ(carving.GetWorkItems().size(), 2u);
            carving.Carve();
            carving.ApplyCarveResults();
            std::vector<uint8_t> bytes;
            for (int x = 0; x < 2; ++x)
            {
                const dtMeshTile* tile = Manager().GetInternalNavMesh()->getTileAt(static_cast<uint32_t>(layer), x, 0);
                ASSERT_NE(tile, nullptr);
                // Proves that the tile was really carved; untouched source tiles would also match
                // each other and make the final comparison meaningless.
                EXPECT_NE(tile->blob, data.GetNavMeshTiles()[static_cast<size_t>(x)].m_MeshData.data()) << x;
                // The bytes are copied because the layer is unloaded before the results are
                // compared.
                bytes.insert(bytes.end(), tile->blob, tile->blob + tile->blobSize);
            }
            results.push_back(bytes);
            carving.RemoveObstacle(ha);
            carving.RemoveObstacle(hb);
            Pass(carving);
            Manager().UnloadData(layer);
            if (workers > 0)
                DestroyJobSystem();
        }
    for (size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i], results[0]) << i;
}

TEST_F(NavMeshManagerTest, CarvingSelectsTilesByTheirGrownBounds)
{
    const float h = NavMeshManagerTesting::DefaultParams().walkableHeight;
    // Height and side limits are both inclusive. At centre y h + 1 the bottom is exactly h and the
    // tile is selected; at h + 1.25 it is h + 0.25 and the tile is not. Sideways, a zero-width box
    // at x -0.7075 just reaches the floor's edge at 0, while the last box ends at -2.5, well short
    // of it.
    struct Case
    {
        Vector3f position;
        Vector3f extents;
        bool selected;
    } cases[] = {
        {{8, 0.5f, 8}, {1, 1, 1}, true},
        {{8, -1.5f, 8}, {1, 1, 1}, false},            // its top under the floor's bounds (y 0)
        {{8, h + 1.0f, 8}, {1, 1, 1}, true},          // its bottom exactly the walkable height above
        {{8, h + 1.25f, 8}, {1, 1, 1}, false},        // higher still
        {{-0.5f * 1.415f, 0.5f, 8}, {0, 1, 1}, true}, // touching the side grown by 1.415 r
        {{-3.0f, 0.5f, 8}, {0.5f, 1, 1}, false},
    };
    for (const Case& c : cases)
    {
        NavMeshData& data = MakeData("floor", {CarveFloor(0)});
        const int layer = Manager().LoadData(&data);
        ASSERT_NE(layer, 0);
        NavMeshCarving& carving = *Manager().GetCarving();
        NavMeshObstacle& crate = Crate("crate", c.position, c.extents);
        int handle = -1;
        carving.AddObstacle(crate, handle);
        carving.PrepareCarving();
        EXPECT_EQ(carving.GetWorkItems().size(), c.selected ? 1u : 0u) << c.position.x << " " << c.position.y;
        carving.Carve();
        carving.ApplyCarveResults();
        // Removing the crate, running a pass and unloading the layer keeps one case from
        // influencing the next.
        carving.RemoveObstacle(handle);
        Pass(carving);
        Manager().UnloadData(layer);
    }
}

TEST_F(NavMeshManagerTest, CarvingKeepsDirtyLayersUntilThereIsSomethingToCarve)
{
    NavMeshData& data = MakeData("floor", {CarveFloor(0)});
    ASSERT_EQ(Manager().LoadData(&data), 1);
    NavMeshCarving& carving = *Manager().GetCarving();
    // A freshly loaded layer starts out dirty.
    EXPECT_TRUE(carving.IsLayerDirty(1));
    carving.PrepareCarving();
    EXPECT_TRUE(carving.IsLayerDirty(1)) << "no obstacle and no dirty box: the pass stops first";
    EXPECT_TRUE(carving.GetWorkItems().empty());

    // Added and removed before any pass: the slot's zero box is dirty, the tile around the
    // origin is looked at again and restored.
    NavMeshObstacle& crate = Crate("crate", Vector3f(30, 0.5f, 30), Vector3f(1, 1, 1));
    int handle = -1;
    carving.AddObstacle(crate, handle);
    carving.RemoveObstacle(handle);
    EXPECT_EQ(carving.GetDirtyBoundsCount(), 1u);
    carving.PrepareCarving();
    // The flag is already cleared by the prepare step, before Carve runs.
    EXPECT_FALSE(carving.IsLayerDirty(1));
    // The dirty layer's tile has no obstacle over it: no work item.
    EXPECT_TRUE(carving.GetWorkItems().empty());
    // Both steps must cope with an empty work list; the dirty box is gone once they have run.
    carving.Carve();
    carving.ApplyCarveResults();
    EXPECT_EQ(carving.GetDirtyBoundsCount(), 0u);
}
} // namespace NavMeshCarvingTests
