/*
 * Checks what the area table, the navigation data asset and the scene settings keep when they are
 * written, read back and loaded. Objects are written to a byte buffer with the transfer helpers,
 * read into the same or a newly produced object, and compared field by field. The byte order tests
 * then hand the object they read to the manager, so a blob has to be usable and not merely equal.
 * Tests on the fixture start from areas that were just reset; the path test needs no engine state
 * at all.
 */
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/AI/Internal/Tests/NavMeshManagerFixture.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NavMeshDataTests
{
namespace
{
using NavMeshManagerTesting::NavMeshManagerTest;
using namespace ObjectTransferTesting;

// The stored form of the areas: the entry list alone, of any length.
struct StoredAreas
{
    DECLARE_SERIALIZE_NO_PPTR(StoredAreas)
    std::vector<NavMeshAreas::NavMeshAreaData> areas;
};

template<class TransferFunction>
void StoredAreas::Transfer(TransferFunction& transfer)
{
    TRANSFER(areas);
}

// The names come in by value and are moved out one by one, so the caller's own vector stays as it
// was. Every entry gets the same cost, which lets a test tell a value that was read from a slot's
// reset value.
StoredAreas AreasNamed(std::vector<std::string> names, float cost)
{
    StoredAreas stored;
    for (std::string& name : names)
        stored.areas.push_back({std::move(name), cost});
    return stored;
}

// A tile of 4 by 4 cells whose place in the world is its coordinates times 16. With swap set the
// blob is written in the other byte order; this touches the blob alone, and the asset's fields are
// turned separately by SwappedBytes.
navmeshtiles::TileDescription Tile(int x, int y, bool swap = false)
{
    navmeshtiles::TileDescription d;
    d.tileX = x;
    d.tileY = y;
    d.gridX = 4;
    d.gridZ = 4;
    d.tileSize = 16.0f;
    d.detailPoints = 1;
    d.bvTree = true;
    d.swap = swap;
    return d;
}
} // namespace

TEST_F(NavMeshManagerTest, AreasHaveTheirDefaultsAndFindNamesExactly)
{
    EXPECT_EQ(m_Areas->GetArea(0).name, "Walkable");
    EXPECT_EQ(m_Areas->GetArea(1).name, "Not Walkable");
    EXPECT_EQ(m_Areas->GetArea(2).name, "Jump");
    // Slot 2 is the one slot that does not cost 1 after a reset, so a test that wants to see a
    // reset value looks at slot 2 first.
    for (unsigned i = 0; i < 32; ++i)
        EXPECT_EQ(m_Areas->GetAreaCost(i), i == 2 ? 2.0f : 1.0f) << i;
    for (int i = 3; i < 32; ++i)
        EXPECT_EQ(m_Areas->GetArea(i).name, "") << i;

    struct Case
    {
        const char* name;
        int area;
        bool warns;
    };
    // Names match whole and with their case: "jump" and "Jum" both give -1. "Default" is a second
    // name for area 0 and logs a warning. The empty name is an ordinary search: slots 0 to 2 have
    // names, so the first slot with an empty one is 3.
    const Case cases[] = {
        {"Jump", 2, false}, {"jump", -1, false}, {"Jum", -1, false}, {"Default", 0, true}, {"", 3, false},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, or the warning from "Default" would still be in the log when
        // the empty name is checked.
        CapturedLog log;
        EXPECT_EQ(m_Areas->GetAreaFromName(c.name), c.area) << c.name;
        EXPECT_EQ(log.Contains("The area name 'Default' is obsolete, please use 'Walkable' instead."), c.warns)
            << c.name;
    }
}

TEST_F(NavMeshManagerTest, AreaCostsRefuseIndicesPastTheLast)
{
    CapturedLog log;
    m_Areas->SetAreaCost(31, 7.5f);
    EXPECT_EQ(m_Areas->GetAreaCost(31), 7.5f);
    EXPECT_FALSE(log.Contains("Index out of bounds"));
    // Index 32 is one past the last slot. The setter logs and the getter logs as well, so the
    // count goes from 1 to 2, and the getter answers 0 rather than the 3.0 that was passed in.
    m_Areas->SetAreaCost(32, 3.0f);
    EXPECT_EQ(log.Count("Index out of bounds"), 1u);
    EXPECT_EQ(m_Areas->GetAreaCost(32), 0.0f);
    EXPECT_EQ(log.Count("Index out of bounds"), 2u);
    // Not clamped.
    m_Areas->SetAreaCost(5, -2.0f);
    EXPECT_EQ(m_Areas->GetAreaCost(5), -2.0f);
}

TEST_F(NavMeshManagerTest, StoredAreasAreReadIntoTheThirtyTwoSlots)
{
    struct Case
    {
        const char* what;
        StoredAreas stored;
        const char* area0;
        float cost2;  // cost of slot 2 after the read
        float cost31; // cost of slot 31
    };
    std::vector<std::string> many(40, "x");
    many[0] = "Default";
    // With three entries slot 2 is read as 4 and slot 31 falls back to 1. With one entry slot 2 is
    // left out too and gets its reset cost, 2. With forty entries the first 32 fill the table, so
    // slot 31 costs 6. A stored first name of "Default" comes out as "Walkable", while another
    // name such as "Ground" is kept.
    const Case cases[] = {
        // A slot the data leaves out gets its reset value, whatever it held before.
        {"three entries", AreasNamed({"Default", "b", "c"}, 4.0f), "Walkable", 4.0f, 1.0f},
        {"one entry", AreasNamed({"Ground"}, 4.0f), "Ground", 2.0f, 1.0f},
        {"forty entries", AreasNamed(many, 6.0f), "Walkable", 6.0f, 6.0f},
    };
    for (const Case& c : cases)
    {
        // The cost 9 appears in no expected value, so a slot that the read failed to set would
        // show up as 9.
        for (unsigned i = 0; i < 32; ++i)
            m_Areas->SetAreaCost(i, 9.0f);
        StoredAreas stored = c.stored;
        const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(stored);
        // The number of bytes read must match the whole buffer even for forty entries: the eight
        // that have no slot still have to be consumed, or whatever follows in a stream would be
        // read from the wrong place.
        EXPECT_EQ(ReadObject<false>(*m_Areas, bytes), bytes.size()) << c.what;
        EXPECT_EQ(m_Areas->GetArea(0).name, c.area0) << c.what;
        EXPECT_EQ(m_Areas->GetAreaCost(2), c.cost2) << c.what;
        EXPECT_EQ(m_Areas->GetAreaCost(31), c.cost31) << c.what;
    }
}

TEST_F(NavMeshManagerTest, AreasRoundTripEveryWay)
{
    // 3.5 differs from the reset cost of 1, so finding it again proves that it was transferred.
    // The checks on slots 2 and 1 show that the defaults survive beside it.
    m_Areas->SetAreaCost(7, 3.5f);
    ExpectRoundTripsAllWays<NavMeshAreas>(
        *m_Areas, [] { return Produce<NavMeshAreas>(); },
        [](NavMeshAreas& read)
        {
            EXPECT_EQ(read.GetAreaCost(7), 3.5f);
            EXPECT_EQ(read.GetAreaCost(2), 2.0f);
            EXPECT_EQ(read.GetArea(1).name, "Not Walkable");
        });
}

TEST(NavMeshPathTest, ReservesInStepsOfThirtyTwo)
{
    // Capacity is the request rounded up to a multiple of 32: 33 gives 64 and 65 gives 96, while
    // 32 and 64 stay as they are and 0 reserves nothing. The count stays 0, since reserving adds
    // no polygons.
    const int cases[][2] = {{0, 0}, {1, 32}, {32, 32}, {33, 64}, {64, 64}, {65, 96}};
    for (const auto& c : cases)
    {
        NavMeshPath path;
        EXPECT_EQ(path.GetStatus(), NavMeshPath::kPathInvalid);
        EXPECT_EQ(path.GetTimeStamp(), 0);
        path.ReservePolygons(c[0]);
        EXPECT_EQ(path.GetPolygonCapacity(), c[1]) << c[0];
        EXPECT_EQ(path.GetPolygonCount(), 0);
    }
}

TEST_F(NavMeshManagerTest, DataRoundTripsEveryWayWithItsHeightDataAndLinks)
{
    NavMeshData& data = MakeData("rooms", {Tile(0, 0), Tile(1, 0)});
    HeightMeshData mesh;
    mesh.m_Vertices = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)};
    mesh.m_Indices = {0, 1, 2};
    mesh.m_Nodes.push_back(HeightMeshBVNode{Vector3f(0, 0, 0), Vector3f(1, 0, 1), 0, 1});
    mesh.m_Bounds = AABB(Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f));
    data.GetHeightMeshes().push_back(mesh);
    // The pointer is stored as a reference to another object, and the areas object serves as a
    // target that is alive during the test. That is why the check further down compares instance
    // IDs.
    data.GetHeightmaps().push_back(HeightmapData{Vector3f(1, 2, 3), PPtr<Object>(m_Areas)});
    data.GetOffMeshLinks().push_back(AutoOffMeshLinkData{Vector3f(1, 0, 1), Vector3f(5, 1, 5), 0.3f, 7, 4, 1});
    const std::vector<uint8_t> firstTile = data.GetNavMeshTiles()[0].m_MeshData;
    ExpectRoundTripsAllWays<NavMeshData>(
        data, [] { return Produce<NavMeshData>(); },
        [&](NavMeshData& read)
        {
            // The blobs' own byte order is the other test's: a stream swapped by its tree
            // leaves them as they were.
            ASSERT_EQ(read.GetNavMeshTiles().size(), 2u);
            EXPECT_EQ(read.GetNavMeshTiles()[0].m_MeshData.size(), firstTile.size());
            EXPECT_EQ(read.GetNavMeshParams().walkableClimb, 0.4f);
            ASSERT_EQ(read.GetHeightMeshes().size(), 1u);
            EXPECT_EQ(read.GetHeightMeshes()[0].m_Nodes[0].n, 1);
            EXPECT_EQ(read.GetHeightMeshes()[0].m_Vertices[1].x, 1.0f);
            ASSERT_EQ(read.GetHeightmaps().size(), 1u);
            EXPECT_EQ(read.GetHeightmaps()[0].terrainData.GetInstanceID(), m_Areas->GetInstanceID());
            ASSERT_EQ(read.GetOffMeshLinks().size(), 1u);
            EXPECT_EQ(read.GetOffMeshLinks()[0].m_LinkType, 7);
            EXPECT_EQ(read.GetOffMeshLinks()[0].m_End.y, 1.0f);
        });
    // A plain read in the machine's own order has no swap in it, so here the blob can be compared
    // byte for byte and not just by its size.
    NavMeshData* streamed = Produce<NavMeshData>();
    ReadObject<false>(*streamed, WriteObject(data));
    EXPECT_EQ(streamed->GetNavMeshTiles()[0].m_MeshData, firstTile);
}

TEST_F(NavMeshManagerTest, OtherByteOrderAssetLoadsToTheSameMesh)
{
    NavMeshData& little = MakeData("little", {Tile(0, 0), Tile(1, 0), Tile(0, 1)});
    // The same asset as a big-endian machine writes it: blobs in its order, fields in its order.
    NavMeshData& written = MakeData("big", {Tile(0, 0, true), Tile(1, 0, true), Tile(0, 1, true)});
    // Two things have to be turned: the tiles were built with swap set, and SwappedBytes turns the
    // fields around them. Turning one without the other would give an asset that no machine
    // writes.
    const dynamic_array<uint8_t> big = SwappedBytes(written, WriteObject(written));
    NavMeshData* read = Produce<NavMeshData>();
    CapturedLog log;
    EXPECT_EQ(ReadObject<true>(*read, big), big.size());
    EXPECT_EQ(log.Entries(), 0u) << log.Text();
    // The read must bring the blobs back to this machine's order, so they equal those of the asset
    // that was built in that order from the start.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(read->GetNavMeshTiles()[i].m_MeshData, little.GetNavMeshTiles()[i].m_MeshData) << i;

    NavMeshManager::Triangulation fromLittle;
    NavMeshManager::Triangulation fromBig;
    // Both loads give layer 1: purging the first data removes the only layer and the mesh with it,
    // and numbering starts again with the next mesh. Without the purge the second triangulation
    // would contain both assets.
    ASSERT_EQ(Manager().LoadData(&little), 1);
    Manager().Triangulate(fromLittle);
    Manager().PurgeData(&little);
    ASSERT_EQ(Manager().LoadData(read), 1);
    Manager().Triangulate(fromBig);
    // Two empty triangulations would compare equal, so the first must be shown to hold something.
    ASSERT_FALSE(fromLittle.vertices.empty());
    EXPECT_EQ(std::vector<int>(fromBig.indices.begin(), fromBig.indices.end()),
              std::vector<int>(fromLittle.indices.begin(), fromLittle.indices.end()));
    ASSERT_EQ(fromBig.vertices.size(), fromLittle.vertices.size());
    for (size_t i = 0; i < fromBig.vertices.size(); ++i)
        EXPECT_EQ(fromBig.vertices[i], fromLittle.vertices[i]) << i;
}

TEST_F(NavMeshManagerTest, ASwapOfABadBlobIsLoggedAndRefusedAtLoad)
{
    NavMeshData& written = MakeData("bad", {Tile(0, 0, true), Tile(1, 0, true)});
    // The first blob's magic is unknown in either order; the second is cut short.
    written.GetNavMeshTiles()[0].m_MeshData[0] ^= 0x5A;
    written.GetNavMeshTiles()[1].m_MeshData.resize(100);
    const dynamic_array<uint8_t> big = SwappedBytes(written, WriteObject(written));
    NavMeshData* read = Produce<NavMeshData>();
    CapturedLog log;
    ReadObject<true>(*read, big);
    // Two bad blobs give one message of each kind: one fails when its header is swapped, the other
    // when its data is. The read itself goes on, and it is LoadData that turns the asset away with
    // 0 and leaves no mesh behind.
    EXPECT_EQ(log.Count("!dtNavMeshHeaderSwapEndian (&data[0])"), 1u) << log.Text();
    EXPECT_EQ(log.Count("!dtNavMeshDataSwapEndian (&data[0], data.size ())"), 1u) << log.Text();
    EXPECT_EQ(Manager().LoadData(read), 0);
    EXPECT_TRUE(log.Contains("Loading NavMesh failed - wrong format. Please rebake the NavMesh.")) << log.Text();
    EXPECT_EQ(Manager().GetInternalNavMesh(), nullptr);
}

TEST_F(NavMeshManagerTest, ScenesLoadTheDataTheirSettingsName)
{
    NavMeshData& data = MakeData("scene data", {Tile(0, 0)});
    // Two settings objects name the same data, one for the load queue and one for the context
    // slot. The layer count therefore tells whether the source a case offers was the one
    // consulted.
    auto* own = Produce<NavMeshSettings>();
    own->SetNavMeshData(&data);
    auto* context = Produce<NavMeshSettings>();
    context->SetNavMeshData(&data);
    SetManagerPtrInContext(ManagerContext::kNavMeshSettings, context);

    struct Case
    {
        const char* what;
        int mode;
        bool settingsInQueue;
        bool contextSettings;
        int layers;
    };
    // Mode 0 takes the settings from the context, and the other modes used here take them from the
    // queue. Each kind is also run with the settings in the wrong place, where it must load
    // nothing: the first row has context settings but is additive, and the last has queued
    // settings but is single.
    const Case cases[] = {
        {"additive without settings", 1, false, true, 0},
        {"additive (5) without settings", 5, false, true, 0},
        {"additive with settings", 1, true, false, 1},
        {"single with the context's settings", 0, false, true, 1},
        {"single without context settings", 0, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, c.contextSettings ? context : nullptr);
        AwakeFromLoadQueue queue(kMemTempAlloc);
        if (c.settingsInQueue)
            queue.Add(*own);
        GlobalCallbacks::Get().beforeSceneAwakeFromLoad.Invoke(7, queue, c.mode);
        EXPECT_EQ(Manager().GetLayerCount(), c.layers) << c.what;
        // The unload passes the same scene handle, 7, as the load. It has to remove the layer and
        // the registry entry, also when nothing was loaded, because the next case counts from
        // zero.
        GlobalCallbacks::Get().didUnloadScene.Invoke(7);
        EXPECT_EQ(Manager().GetLayerCount(), 0) << c.what;
        EXPECT_EQ(Manager().GetSceneRegistry().GetEntryCount(), 0u) << c.what;
    }
}

TEST_F(NavMeshManagerTest, SettingsWithoutDataAreLeftOutOfABuild)
{
    auto* settings = Produce<NavMeshSettings>();
    EXPECT_FALSE(settings->ShouldWriteForBuild());
    settings->SetNavMeshData(&MakeData("d", {Tile(0, 0)}));
    EXPECT_TRUE(settings->ShouldWriteForBuild());
}
} // namespace NavMeshDataTests
