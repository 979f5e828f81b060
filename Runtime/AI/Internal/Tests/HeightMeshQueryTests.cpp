/*
 * Checks the query that replaces a point's height by the highest ground strictly below a probe,
 * which sits the vertical range above the point, looking within a small square around it. Query
 * registers meshes and optional heightmaps under one id and turns the answer into a single float,
 * with NaN for no ground. Expected values come from hand-worked tables and, for the tree, from the
 * same mesh with its nodes removed. The last test reaches terrain through a global manager, which
 * it sets at the start and clears at the end.
 */
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/Tests/NavMeshManagerFixture.h"
#include "Runtime/AI/Internal/Tests/StubTerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "tools/navmesh-tiles/AssetBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace HeightMeshQueryTests
{
namespace
{
using NavMeshManagerTesting::NavMeshManagerTest;
using NavMeshManagerTesting::StubTerrainManager;

// Each run of three vertices is a triangle of its own, with no vertex shared, so the indices
// simply count up.
HeightMeshData Triangles(const std::vector<Vector3f>& vertices, int leafSize = 1)
{
    std::vector<int> indices(vertices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = int(i);
    return navmeshtiles::BuildHeightMesh(vertices, indices, leafSize);
}

// A query over the meshes (and heightmaps), as the manager makes it.
struct Query
{
    Query(float range, float extent, const std::vector<const HeightMeshData*>& meshes,
          const dynamic_array<HeightmapData>* heightmaps = nullptr)
    {
        query.Init(range, extent);
        // The list holds pointers and ends with the constructor; the tests keep the meshes
        // themselves alive for as long as the query.
        dynamic_array<const HeightMeshData*> list;
        list.assign(meshes.begin(), meshes.end());
        query.AddHeightData(1, list, heightmaps);
    }
    // The corrected height, or NaN when the query answers false (the point must then be unchanged).
    float HeightAt(float x, float y, float z) const
    {
        float p[3] = {x, y, z};
        // A refusal that still moved the point gives -1e30, which is neither NaN nor near an
        // expected height, so both kinds of case fail on it.
        if (!query.SetPositionHeight(p))
            return (p[0] == x && p[1] == y && p[2] == z) ? NAN : -1e30f;
        return p[1];
    }
    HeightMeshQuery query;
};

// The long side lies on x + z = 1. At z = -0.5 the ground therefore ends at x = 1.5: a point at
// 1.55 still reaches it with an extent of 0.1, a point at 2.2 does not.
const std::vector<Vector3f> kFlat = {Vector3f(-1, 0, -1), Vector3f(-1, 0, 2), Vector3f(2, 0, -1)};
} // namespace

TEST(HeightMeshQueryTest, AnswersTheHighestGroundStrictlyBelowTheProbe)
{
    const HeightMeshData flat = Triangles(kFlat);
    // y = x over the triangle, so the square's highest point differs from the point's own height.
    const HeightMeshData slope = Triangles({Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 1, 0)});
    // Lies exactly at 0 + 0.42, the probe height of a point at y = 0. The bound is strict, so it
    // is not found from there, but it is from y = 0.3, where the probe is at 0.72.
    const HeightMeshData atProbe = Triangles({Vector3f(-1, 0.42f, -1), Vector3f(-1, 0.42f, 2), Vector3f(2, 0.42f, -1)});
    struct Case
    {
        const char* what;
        std::vector<const HeightMeshData*> meshes;
        float range, extent;
        Vector3f point;
        float expected; // NaN: false and the point unchanged
    };
    // On the slope y = x, a point at x = 0.5 with extent 0.1 gets 0.6, the height at the square's
    // far edge, and not 0.5. With two layers and y = -0.01 the probe is at 0.41, just under the
    // upper one, so the answer is 0.
    const Case cases[] = {
        {"nothing registered", {}, 0.42f, 0.1f, Vector3f(0, 0, 0), NAN},
        {"on a flat triangle", {&flat}, 0.42f, 0.1f, Vector3f(0, 0, 0), 0.0f},
        {"just above a flat triangle", {&flat}, 0.42f, 0.1f, Vector3f(0, 0.4f, 0), 0.0f},
        {"flat triangle above the probe", {&flat}, 0.42f, 0.1f, Vector3f(0, -0.5f, 0), NAN},
        {"triangle at the probe height", {&atProbe}, 0.42f, 0.1f, Vector3f(0, 0, 0), NAN},
        {"beside the flat triangle within the extent", {&flat}, 0.42f, 0.1f, Vector3f(1.55f, 0, -0.5f), 0.0f},
        {"beside it past the extent", {&flat}, 0.42f, 0.1f, Vector3f(2.2f, 0, -0.5f), NAN},
        {"sloped: the square's highest point", {&slope}, 1.0f, 0.1f, Vector3f(0.5f, 0.5f, 0.25f), 0.6f},
        {"sloped beside the triangle", {&slope}, 1.0f, 0.1f, Vector3f(1.05f, 1.0f, 0.0f), 1.0f},
        {"two layers: the one below the probe", {&flat, &atProbe}, 0.42f, 0.1f, Vector3f(0, -0.01f, 0), 0.0f},
        {"two layers: the higher one", {&flat, &atProbe}, 0.42f, 0.1f, Vector3f(0, 0.3f, 0), 0.42f},
    };
    for (const Case& c : cases)
    {
        const Query q(c.range, c.extent, c.meshes);
        const float got = q.HeightAt(c.point.x, c.point.y, c.point.z);
        // NaN equals nothing, itself included, so it needs its own branch.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.what << ": " << got;
        else
            EXPECT_NEAR(got, c.expected, 1e-5f) << c.what;
    }
}

TEST(HeightMeshQueryTest, ExtentHasAFloorAndEmptyDataAreNotStored)
{
    // Pairs of the extent given and the extent kept: zero and negative values rise to 0.001,
    // larger ones stay as they are.
    const float cases[][2] = {{0.0f, 0.001f}, {-3.0f, 0.001f}, {0.001f, 0.001f}, {0.0015f, 0.0015f}, {0.5f, 0.5f}};
    for (const auto& c : cases)
    {
        HeightMeshQuery query;
        query.Init(0.42f, c[0]);
        EXPECT_EQ(query.GetHorizontalExtent(), c[1]) << c[0];
        EXPECT_EQ(query.GetVerticalRange(), 0.42f);
    }
    HeightMeshQuery query;
    dynamic_array<HeightmapData> noHeightmaps;
    query.AddHeightData(3, {}, &noHeightmaps);
    query.AddHeightData(4, {}, nullptr);
    EXPECT_EQ(query.GetEntryCount(), 0u);
    const HeightMeshData flat = Triangles(kFlat);
    dynamic_array<const HeightMeshData*> meshes;
    meshes.push_back(&flat);
    query.AddHeightData(3, meshes, nullptr);
    // Adding under an id already in use leaves one entry, so a single removal is enough to empty
    // the query.
    query.AddHeightData(3, meshes, nullptr);
    EXPECT_EQ(query.GetEntryCount(), 1u);
    query.RemoveHeightData(3);
    EXPECT_EQ(query.GetEntryCount(), 0u);
}

TEST(HeightMeshQueryTest, TreeWalkEqualsTheWalkOverEveryTriangle)
{
    // Two rippled floors over 5,000 triangles: the probe's strict bound and the tree's
    // skipping both matter.
    std::vector<Vector3f> vertices;
    std::vector<int> indices;
    // A floor has 51 x 26 vertices and 50 x 25 squares of two triangles, 2,500 in all, and spans 0
    // to 20 in both directions.
    const int n = 50;
    for (int floor = 0; floor < 2; ++floor)
    {
        const int base = int(vertices.size());
        for (int j = 0; j <= n / 2; ++j)
        {
            for (int i = 0; i <= n; ++i)
            {
                const float x = float(i) * 0.4f;
                const float z = float(j) * 0.8f;
                // The floors are 1.5 apart and ripple by at most 0.3 each, so at least 0.9 lies
                // between them, more than the range of 0.42.
                vertices.emplace_back(x, float(floor) * 1.5f + 0.3f * std::sin(x) * std::cos(z), z);
            }
        }
        for (int j = 0; j < n / 2; ++j)
        {
            for (int i = 0; i < n; ++i)
            {
                // The vertex a + n + 1 is the neighbour in the next z row. The first square of the
                // lower floor gives triangles 0, 51, 1 and 1, 51, 52.
                const int a = base + j * (n + 1) + i;
                indices.insert(indices.end(), {a, a + n + 1, a + 1, a + 1, a + n + 1, a + n + 2});
            }
        }
    }
    ASSERT_EQ(indices.size() / 3, 5000u);
    const HeightMeshData tree = navmeshtiles::BuildHeightMesh(vertices, indices, 4);
    HeightMeshData flat = tree;
    // Without nodes the query has to go over all the triangles, which gives the reference answer
    // from the same geometry.
    flat.m_Nodes.clear();
    ASSERT_TRUE(IsValidHeightMesh(tree));
    ASSERT_GT(tree.m_Nodes.size(), 1000u);
    const Query withTree(0.42f, 0.25f, {&tree});
    const Query everyTriangle(0.42f, 0.25f, {&flat});
    std::mt19937 random(197);
    // The points reach one unit past the floors on each side and well below the lower one, so some
    // of them find no ground.
    std::uniform_real_distribution<float> x(-1.0f, 21.0f), y(-1.0f, 3.0f), z(-1.0f, 21.0f);
    int answered = 0;
    for (int k = 0; k < 10000; ++k)
    {
        const float px = x(random), py = y(random), pz = z(random);
        const float a = withTree.HeightAt(px, py, pz);
        const float b = everyTriangle.HeightAt(px, py, pz);
        // The heights are compared exactly: skipping parts of the tree may save work but must not
        // change the answer even in the last bit.
        ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b)))
            << px << " " << py << " " << pz << ": " << a << " " << b;
        answered += std::isnan(a) ? 0 : 1;
    }
    // Both kinds of answer occur.
    EXPECT_GT(answered, 2000);
    EXPECT_LT(answered, 9000);
}

TEST_F(NavMeshManagerTest, GeometryAndTerrainHeightsCombine)
{
    StubTerrainManager terrain;
    // The manager is global and the stub lives on this test's stack, so it has to be taken out
    // again before the test returns.
    SetITerrainManager(&terrain);
    // These objects serve only as identities here: a heightmap names one by instance ID, and the
    // stub holds pointers to the two it answers for.
    NavMeshData& planeData = MakeData("plane terrain", {});
    NavMeshData& rampData = MakeData("ramp terrain", {});
    terrain.plane = &planeData;
    terrain.ramp = &rampData;
    NavMeshData& unloaded = MakeData("unloaded terrain", {});
    // The ID is taken before the object is destroyed, which leaves a reference that no longer
    // leads to a loaded object.
    const int unloadedID = unloaded.GetInstanceID();
    DestroySingleObject(&unloaded);

    const HeightMeshData atOne = Triangles({Vector3f(-1, 1, -1), Vector3f(-1, 1, 12), Vector3f(12, 1, -1)});
    struct Case
    {
        const char* what;
        bool geometry;
        int terrainID;
        float planeHeight;
        Vector3f point;
        float expected;
    };
    // For a point at y = 1 the probe is at 1.42: ground at 1.0 and 0.9 is below it and the higher
    // wins, while terrain at 1.5 is above it and gives no answer. Terrain at 1.2 is reached from
    // 1.1, where the probe is at 1.52.
    const Case cases[] = {
        {"geometry 1.0 over terrain 0.9", true, planeData.GetInstanceID(), 0.9f, Vector3f(1, 1, 1), 1.0f},
        {"terrain 1.2 over geometry 1.0", true, planeData.GetInstanceID(), 1.2f, Vector3f(1, 1.1f, 1), 1.2f},
        {"terrain alone", false, planeData.GetInstanceID(), 0.9f, Vector3f(1, 1, 1), 0.9f},
        {"terrain above the probe", false, planeData.GetInstanceID(), 1.5f, Vector3f(1, 1, 1), NAN},
        {"outside the terrain", false, planeData.GetInstanceID(), 0.9f, Vector3f(11, 1, 1), NAN},
        {"a ramp", false, rampData.GetInstanceID(), 0.0f, Vector3f(5, 0.6f, 1), 0.5f},
        {"unloaded terrain", false, unloadedID, 0.9f, Vector3f(1, 1, 1), NAN},
        {"unloaded terrain and geometry", true, unloadedID, 0.9f, Vector3f(1, 1, 1), 1.0f},
    };
    for (const Case& c : cases)
    {
        terrain.planeHeight = c.planeHeight;
        dynamic_array<HeightmapData> heightmaps;
        heightmaps.push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>()});
        heightmaps[0].terrainData.SetInstanceID(c.terrainID);
        std::vector<const HeightMeshData*> meshes;
        if (c.geometry)
            meshes.push_back(&atOne);
        const Query q(0.42f, 0.1f, meshes, &heightmaps);
        const float got = q.HeightAt(c.point.x, c.point.y, c.point.z);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.what << ": " << got;
        else
            EXPECT_NEAR(got, c.expected, 1e-5f) << c.what;
    }
    // Must stay the last step, after the final query has run against the stub.
    SetITerrainManager(nullptr);
}
} // namespace HeightMeshQueryTests
