// The static navigation face over the real navigation module and a mesh loaded at run time:
// 16 x 16 units of floor with a 4 x 6 box cut out of it. Paths bend round the box, a path's
// corners never outlive a new calculation, ray casts stop at the box, samples land on the
// floor, the triangulation comes in threes, the hit record's flag and refused arguments; and,
// without a mesh, three empty triangulation arrays.
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Navigation/NavMesh.h"
#include "scripting-api/Navigation/NavMeshAgent.h"
#include "scripting-api/Navigation/NavMeshObstacle.h"
#include "scripting-api/Navigation/OffMeshLink.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "tools/navmesh-tiles/TileBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace NavMeshScriptTests
{
using OrvaneEngine::NavMesh;
using OrvaneEngine::NavMeshHit;
using OrvaneEngine::NavMeshPath;
using OrvaneEngine::Vector3;

// Handed to the scripting fixture as a callback. The module list is emptied first, so modules left
// by an earlier test are not registered a second time.
void RegisterNavigationModuleClasses()
{
    ModuleManager::ResetForTests();
    RegisterModule_AI();
    ClassRegistrationContext context;
    ModuleManager::Get().InvokeRegisterClasses(context);
}

// Brings up the scripting runtime with the navigation module for each test, and makes a floor or
// an agent only on request. What was made is remembered in m_Agent and m_Layer, which TearDown
// uses to undo it. Tests that use an agent load the floor first, so that the agent has a mesh to
// stand on when its component is added.
class NavMeshScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp, which is where the extra classes get registered.
        ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterNavigationModuleClasses);
        ScriptingApiTest::SetUp();
        // Runs once the classes are registered; LoadFloor later asserts that the navigation
        // manager exists.
        ModuleManager::Get().m_InitializeModule.Invoke();
        m_Areas = static_cast<NavMeshAreas*>(
            Object::Produce(NavMeshAreas::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Puts the default areas in the table. The name lookups in the tests depend on them:
        // Walkable is 0 and Jump is 2.
        m_Areas->Reset();
        SetManagerPtrInContext(ManagerContext::kNavMeshAreas, m_Areas);
    }
    void TearDown() override
    {
        // The agent goes first, while the clock, the mesh and the areas it works with are still in
        // place.
        if (m_Agent != nullptr)
            DestroyObjectHighLevel(m_Agent);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        // A layer of -1 means that no floor was loaded. The manager is checked too, as this also
        // runs after a test that failed early.
        if (m_Layer >= 0 && GetNavMeshManagerPtr() != nullptr)
            GetNavMeshManager().UnloadData(m_Layer);
        ScriptingApiTest::TearDown();
        // Cleared only after the base TearDown, so the areas can still be found while the
        // remaining objects are taken down.
        SetManagerPtrInContext(ManagerContext::kNavMeshAreas, nullptr);
        ModuleManager::Get().m_CleanupModule.Invoke();
        ModuleManager::ResetForTests();
        // Without this, the next fixture in the same process would register the navigation classes
        // as well.
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
    }
    // The floor of 2-unit cells with cells x 3-4, z 3-5 (x 6..10, z 6..12) left out: the box.
    void LoadFloorWithBox()
    {
        navmeshtiles::TileDescription floor;
        floor.gridX = floor.gridZ = 8;
        // Cells are 2 units wide, so columns 3 and 4 run from 3 * 2 = 6 to 5 * 2 = 10 in x, and
        // rows 3 to 5 run from 6 to 6 * 2 = 12 in z: six cells in all.
        for (int x = 3; x <= 4; ++x)
            for (int z = 3; z <= 5; ++z)
                floor.holes.push_back({x, z});
        LoadFloor(floor);
    }
    // One tile of the description as the loaded mesh.
    void LoadFloor(const navmeshtiles::TileDescription& floor)
    {
        // GoogleTest's fatal assertions need a function that returns void, so the layer is handed
        // over in m_Layer and not as a result.
        ASSERT_NE(GetNavMeshManagerPtr(), nullptr);
        NavMeshParams params;
        // Taken from the same description as the tile blob below, so the mesh settings and the
        // tile agree on the size.
        params.tileSize = floor.tileSize;
        params.walkableHeight = 2.0f;
        params.walkableRadius = 0.5f;
        params.walkableClimb = 0.4f;
        params.cellSize = 0.25f;
        auto* data =
            static_cast<NavMeshData*>(Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        data->SetName("floor");
        data->SetNavMeshParams(params);
        NavMeshTileData tile;
        tile.m_MeshData = navmeshtiles::BuildTileBlob(floor);
        // The tile has to be in the data before LoadData is called, because that call is what puts
        // the mesh into use.
        data->GetNavMeshTiles().push_back(std::move(tile));
        // A negative layer means the load failed. A good one is kept so that TearDown can unload
        // it.
        m_Layer = GetNavMeshManager().LoadData(data);
        ASSERT_GE(m_Layer, 0);
    }

    // An agent standing at the point, on a clock of 50 frames a second.
    ::NavMeshAgent& MakeAgent(const Vector3f& at)
    {
        auto* time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->ResetTime(true);
        // With a capture rate, a frame counts as 1 / 50 = 0.02 seconds however long it really
        // takes, so the walking tests don't depend on the speed of the machine.
        time->SetCaptureFramerate(50);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        // The tests' loops call AIUpdate alone and don't advance this clock again, so the frame
        // time left by these updates serves every later frame.
        time->Update();
        time->Update();
        // m_Agent holds a single object for TearDown to destroy, so a test can make one agent this
        // way.
        m_Agent = &CreateGameObject("agent", "Transform", nullptr);
        // The object is moved before the component is added, so the agent starts at this point and
        // not at the origin.
        m_Agent->GetComponentTransform().SetPosition(at);
        AddComponents(*m_Agent, "NavMeshAgent", nullptr);
        return *m_Agent->QueryComponent<::NavMeshAgent>();
    }

    NavMeshAreas* m_Areas = nullptr;
    Orvane::GameObject* m_Agent = nullptr;
    // Stays negative until LoadFloor succeeds; 0 is already a valid layer.
    int m_Layer = -1;
};

TEST_F(NavMeshScriptTest, WithoutAMeshEveryAnswerIsEmpty)
{
    const OrvaneEngine::NavMeshTriangulation triangulation = NavMesh::CalculateTriangulation();
    EXPECT_TRUE(triangulation.vertices.empty());
    EXPECT_TRUE(triangulation.indices.empty());
    EXPECT_TRUE(triangulation.areas.empty());
    NavMeshHit hit;
    // The flag is raised beforehand, so reading false afterwards shows that Raycast wrote to the
    // record even with no mesh to test.
    hit.set_hit(true);
    EXPECT_FALSE(NavMesh::Raycast(Vector3(0, 0, 0), Vector3(1, 0, 0), hit, NavMesh::kAllAreas));
    EXPECT_FALSE(hit.get_hit());
    const ScriptRef<NavMeshPath> made = Scripting::New<NavMeshPath>();
    NavMeshPath& path = *made;
    EXPECT_FALSE(NavMesh::CalculatePath(Vector3(0, 0, 0), Vector3(1, 0, 0), NavMesh::kAllAreas, path));
    EXPECT_TRUE(path.get_corners().empty());
    // A failed calculation is told apart from an empty but valid path by the status.
    EXPECT_EQ(path.get_status(), OrvaneEngine::NavMeshPathStatus::PathInvalid);
}

TEST_F(NavMeshScriptTest, HitFlagStoresOneAndReadsAnyNonZero)
{
    NavMeshHit hit;
    hit.set_hit(true);
    EXPECT_EQ(hit.m_Hit, 1);
    // Written straight to the field, past the setter, to show that the getter tests for non-zero
    // and not for exactly 1.
    hit.m_Hit = 7;
    EXPECT_TRUE(hit.get_hit());
    hit.set_hit(false);
    EXPECT_EQ(hit.m_Hit, 0);
}

TEST_F(NavMeshScriptTest, PathsBendRoundTheBoxAndCornersNeverGoStale)
{
    LoadFloorWithBox();
    const ScriptRef<NavMeshPath> made = Scripting::New<NavMeshPath>();
    NavMeshPath& path = *made;
    // Both ends lie at z = 9 on opposite sides of the box, so the straight line between them would
    // enter it at x = 6.
    ASSERT_TRUE(
        NavMesh::CalculatePath(Vector3(2.0f, 0.0f, 9.0f), Vector3(14.0f, 0.0f, 9.0f), NavMesh::kAllAreas, path));
    EXPECT_EQ(path.get_status(), OrvaneEngine::NavMeshPathStatus::PathComplete);
    // Copied on purpose: get_corners answers a reference to the path's cache, which the later
    // calculations in this test replace.
    const std::vector<Vector3> corners = path.get_corners();
    // Two corners would be just the start and the end, so a path that bends needs at least one
    // more.
    ASSERT_GT(corners.size(), 2u);
    EXPECT_NEAR(corners.front().x, 2.0f, 0.3f);
    EXPECT_NEAR(corners.back().x, 14.0f, 0.3f);
    // Some corner leaves the straight line z = 9 to pass the box (z 6..12).
    bool bends = false;
    // The box's faces are at z = 6 and z = 12, each given 0.1 of tolerance. The two ends, at z =
    // 9, can't meet either condition, so only a corner in between can.
    for (const Vector3& corner : corners)
        bends = bends || corner.z <= 6.1f || corner.z >= 11.9f;
    EXPECT_TRUE(bends);

    std::vector<Vector3> two(2);
    // The path has more than two corners, so the length of the list sets the count here.
    EXPECT_EQ(path.GetCornersNonAlloc(&two), 2);
    EXPECT_EQ(path.GetCornersNonAlloc(nullptr), 0);

    // A calculation that fails leaves no corner of the last one behind.
    CapturedLog log;
    // The path still holds the corners of the last success when this call is refused, so the empty
    // list below shows that the refusal clears them too.
    EXPECT_FALSE(NavMesh::CalculatePath(Vector3(2.0f, 0.0f, 9.0f),
                                        Vector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f),
                                        NavMesh::kAllAreas, path));
    EXPECT_TRUE(path.get_corners().empty());
    EXPECT_TRUE(log.Contains("NavMesh.CalculatePath: the target position is not a finite number"));

    // A straight path on open floor: its two ends.
    ASSERT_TRUE(
        NavMesh::CalculatePath(Vector3(1.0f, 0.0f, 1.0f), Vector3(15.0f, 0.0f, 1.0f), NavMesh::kAllAreas, path));
    // At z = 1 the line passes well below the box, which starts at z = 6, so there is nothing to
    // turn round.
    EXPECT_EQ(path.get_corners().size(), 2u);
}

// A path winding through 150 walls, each with its one gap at the other end from the last, turns
// twice at every gap: its corners, far more than a short path's, run all the way to its end.
TEST_F(NavMeshScriptTest, AWindingPathKeepsEveryCornerToItsEnd)
{
    // Rows of unit depth, three cells of 100 units across; every odd row is a wall but for its
    // left or right cell in turn.
    navmeshtiles::TileDescription floor;
    floor.gridX = 3;
    floor.gridZ = 301;
    // Across x, 3 cells share 301 units, about 100.3 each; along z, 301 cells share 301 units, 1
    // each.
    floor.tileSize = 301.0f;
    // Odd rows from 1 to 299 make 150 walls. The even rows between them, with rows 0 and 300 at
    // the ends, stay open as corridors.
    for (int z = 1; z < floor.gridZ; z += 2)
    {
        // Row 1 gives 0 and has its gap at the left, row 3 gives 1 and has it at the right, row 5
        // gives 2 and is left again. The middle cell is never the gap, so the path has to cross it
        // in each corridor between two walls.
        const int gap = (z / 2) % 2 == 0 ? 0 : 2;
        for (int x = 0; x < floor.gridX; ++x)
            if (x != gap)
                floor.holes.push_back({x, z});
    }
    LoadFloor(floor);
    // The start is in the middle of open row 0 and the end in the middle of open row 300, so every
    // wall lies between them.
    const Vector3 start(150.5f, 0.0f, 0.5f);
    const Vector3 end(150.5f, 0.0f, 300.5f);
    const ScriptRef<NavMeshPath> made = Scripting::New<NavMeshPath>();
    NavMeshPath& path = *made;
    ASSERT_TRUE(NavMesh::CalculatePath(start, end, NavMesh::kAllAreas, path));
    EXPECT_EQ(path.get_status(), OrvaneEngine::NavMeshPathStatus::PathComplete);
    const std::vector<Vector3> corners = path.get_corners();
    // Two turns at each of 150 gaps make 300; the start and the end come on top of that.
    ASSERT_GE(corners.size(), 300u) << "two turns at each of the 150 gaps";
    EXPECT_NEAR(corners.front().z, start.z, 0.01f);
    EXPECT_NEAR(corners.back().x, end.x, 0.01f);
    EXPECT_NEAR(corners.back().z, end.z, 0.01f) << "the last corner is the path's end";

    // Five entries more than needed, filled with -1. The floor has no negative z, so an entry that
    // was written can't be mistaken for an untouched one.
    std::vector<Vector3> all(corners.size() + 5, Vector3(-1.0f, -1.0f, -1.0f));
    // The answer is the number of corners written, not the length of the list.
    EXPECT_EQ(path.GetCornersNonAlloc(&all), static_cast<int>(corners.size()));
    EXPECT_NEAR(all[corners.size() - 1].z, end.z, 0.01f);
    EXPECT_EQ(all[corners.size()].z, -1.0f) << "entries past the count are left as they were";
}

TEST_F(NavMeshScriptTest, RaysStopAtTheBoxAndSamplesLandOnTheFloor)
{
    LoadFloorWithBox();
    NavMeshHit hit;
    // True means that something stopped the ray. It starts at x = 2 and meets the box's face at x
    // = 6, so the distance is 6 - 2 = 4.
    EXPECT_TRUE(NavMesh::Raycast(Vector3(2.0f, 0.0f, 9.0f), Vector3(14.0f, 0.0f, 9.0f), hit, NavMesh::kAllAreas));
    EXPECT_TRUE(hit.get_hit());
    EXPECT_NEAR(hit.get_position().x, 6.0f, 0.3f);
    EXPECT_NEAR(hit.get_distance(), 4.0f, 0.3f);

    // The same record is used again while its flag is still true, so a clear ray has to reset it.
    // At z = 2 the ray misses the box, which begins at z = 6.
    EXPECT_FALSE(NavMesh::Raycast(Vector3(2.0f, 0.0f, 2.0f), Vector3(14.0f, 0.0f, 2.0f), hit, NavMesh::kAllAreas));
    EXPECT_FALSE(hit.get_hit());

    // The point is 1 unit above open floor, within the search distance of 2, so the sample drops
    // straight down: y becomes 0 and x stays at 3.
    EXPECT_TRUE(NavMesh::SamplePosition(Vector3(3.0f, 1.0f, 3.0f), hit, 2.0f, NavMesh::kAllAreas));
    EXPECT_NEAR(hit.get_position().y, 0.0f, 0.1f);
    EXPECT_NEAR(hit.get_position().x, 3.0f, 0.01f);

    // From x = 5 the box's face at x = 6 is 1 unit away, while the nearest outer edge of the
    // floor, at x = 0, is 5 away.
    EXPECT_TRUE(NavMesh::FindClosestEdge(Vector3(5.0f, 0.0f, 9.0f), hit, NavMesh::kAllAreas));
    EXPECT_NEAR(hit.get_distance(), 1.0f, 0.3f);

    const OrvaneEngine::NavMeshTriangulation triangulation = NavMesh::CalculateTriangulation();
    ASSERT_FALSE(triangulation.areas.empty());
    // There is one area for each triangle, and three indices.
    EXPECT_EQ(triangulation.indices.size(), 3 * triangulation.areas.size());
    // Addresses are compared, not contents: the retired name has to answer the same array and not
    // a copy.
    EXPECT_EQ(&triangulation.get_layers(), &triangulation.areas);
    // The cast to size_t turns a negative index into a huge one, so this one comparison catches
    // both ends of the range.
    for (int index : triangulation.indices)
        ASSERT_LT(size_t(index), triangulation.vertices.size());

    CapturedLog log;
    // An infinite search distance is refused with one log entry, even though the point itself is
    // on the floor.
    EXPECT_FALSE(NavMesh::SamplePosition(Vector3(3.0f, 0.0f, 3.0f), hit, std::numeric_limits<float>::infinity(),
                                         NavMesh::kAllAreas));
    EXPECT_EQ(log.Entries(), 1u);
}
TEST_F(NavMeshScriptTest, AnAgentWalksRoundTheBoxToItsGoal)
{
    LoadFloorWithBox();
    const OrvaneEngine::NavMeshAgentRef agent = OrvaneEngine::NavMeshAgentRef::From(&MakeAgent(Vector3f(2, 0, 9)));
    ASSERT_TRUE(agent);
    agent.set_stoppingDistance(0.5f);

    CapturedLog log;
    // The refused destination must not upset the agent: the valid one that follows is accepted and
    // walked to.
    EXPECT_FALSE(agent.SetDestination(Vector3(std::numeric_limits<float>::infinity(), 0.0f, 9.0f)));
    EXPECT_EQ(log.Entries(), 1u);
    ASSERT_TRUE(agent.SetDestination(Vector3(14.0f, 0.0f, 9.0f)));

    // Each read of the path is a new object with the same corners.
    for (int frame = 0; frame < 3; ++frame)
        gPlayerLoopCallbacks.AIUpdate();
    // Read after a few AIUpdate calls, which give the agent time to work out its path to the
    // destination.
    const ScriptRef<NavMeshPath> first = agent.get_path();
    const ScriptRef<NavMeshPath> second = agent.get_path();
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(first->get_corners().size(), second->get_corners().size());
    EXPECT_GT(first->get_corners().size(), 2u);

    const Transform& transform = m_Agent->GetComponentTransform();
    bool arrived = false;
    // At 50 frames a second, 50 * 30 = 1500 frames allow 30 simulated seconds, and the loop ends
    // early on arrival.
    for (int frame = 0; frame < 50 * 30 && !arrived; ++frame)
    {
        gPlayerLoopCallbacks.AIUpdate();
        const Vector3f p = transform.GetPosition();
        // The position is measured separately from the agent's own account, with 0.05 of slack on
        // the stopping distance of 0.5. The remaining distance counts only when no path is
        // pending.
        arrived = std::hypot(p.x - 14.0f, p.z - 9.0f) <= 0.5f + 0.05f && !agent.get_pathPending() &&
                  agent.get_remainingDistance() <= 0.5f;
    }
    EXPECT_TRUE(arrived) << transform.GetPosition().x << " " << transform.GetPosition().z;

    // The retired Stop(bool) is Stop().
    agent.Stop(true);
    agent.Resume();
    const ScriptRef<NavMeshPath> made = Scripting::New<NavMeshPath>();
    // Calculated from where the agent now stands, near the goal, into an object of the script's
    // own.
    EXPECT_TRUE(agent.CalculatePath(Vector3(2.0f, 0.0f, 2.0f), *made));
    EXPECT_FALSE(made->get_corners().empty());
}

// What a script reaches through the internal calls: area names as script strings (null names
// none), the path calculations into a script path object, the agent's path copied into a fresh
// one, and a path whose native was finalised raising on every member.
TEST_F(NavMeshScriptTest, ScriptsReachNamesAndPathsThroughTheInternalCalls)
{
    // The internal calls are looked up by their full names, as the script runtime would, so this
    // test covers the bindings as well as the methods behind them.
    auto* areaFromName = LookupInternalCall<int(MonoString*)>("OrvaneEngine.NavMesh::GetAreaFromName");
    ASSERT_NE(areaFromName, nullptr);
    EXPECT_EQ(areaFromName(OrvaneEngine::NewScriptString("Jump").Get()), 2);
    EXPECT_EQ(areaFromName(OrvaneEngine::NewScriptString("Walkable").Get()), 0);
    // Both an unknown name and a null one answer -1, which can't be confused with an area, as
    // those start at 0.
    EXPECT_EQ(areaFromName(OrvaneEngine::NewScriptString("No such area").Get()), -1);
    EXPECT_EQ(areaFromName(nullptr), -1);
    // The retired names answer as the current ones.
    auto* layerFromName = LookupInternalCall<int(MonoString*)>("OrvaneEngine.NavMesh::GetNavMeshLayerFromName");
    auto* setLayerCost = LookupInternalCall<void(int, float)>("OrvaneEngine.NavMesh::SetLayerCost");
    auto* getLayerCost = LookupInternalCall<float(int)>("OrvaneEngine.NavMesh::GetLayerCost");
    auto* addLinks = LookupInternalCall<void()>("OrvaneEngine.NavMesh::AddOffMeshLinks");
    auto* restore = LookupInternalCall<void()>("OrvaneEngine.NavMesh::RestoreNavMesh");
    ASSERT_TRUE(layerFromName && setLayerCost && getLayerCost && addLinks && restore);
    EXPECT_EQ(layerFromName(OrvaneEngine::NewScriptString("Jump").Get()), 2);
    EXPECT_EQ(layerFromName(nullptr), -1);
    // Set through the retired name and read through both, which shows that the two share one cost
    // table.
    setLayerCost(3, 4.5f);
    EXPECT_EQ(NavMesh::GetAreaCost(3), 4.5f);
    EXPECT_EQ(getLayerCost(3), 4.5f);
    addLinks();
    restore();
    // Neither of the two retired calls above may disturb the area costs.
    EXPECT_EQ(NavMesh::GetAreaCost(3), 4.5f);

    LoadFloorWithBox();
    using Path = OrvaneEngine::NavMeshPath;
    auto* calculate = LookupInternalCall<bool(const Vector3&, const Vector3&, int, Path*)>(
        "OrvaneEngine.NavMesh::INTERNAL_CALL_CalculatePathInternal");
    auto* corners =
        LookupInternalCall<std::vector<Vector3>(Path*)>("OrvaneEngine.NavMeshPath::CalculateCornersInternal");
    auto* status = LookupInternalCall<int(Path*)>("OrvaneEngine.NavMeshPath::get_status");
    auto* clear = LookupInternalCall<void(Path*)>("OrvaneEngine.NavMeshPath::ClearCornersInternal");
    auto* destroy = LookupInternalCall<void(Path*)>("OrvaneEngine.NavMeshPath::DestroyNavMeshPath");
    auto* construct = LookupInternalCall<void(Path*)>("OrvaneEngine.NavMeshPath::.ctor");
    ASSERT_TRUE(calculate && corners && status && clear && destroy && construct);

    const ScriptRef<Path> path = Scripting::New<Path>();
    ASSERT_TRUE(calculate(Vector3(2.0f, 0.0f, 9.0f), Vector3(14.0f, 0.0f, 9.0f), NavMesh::kAllAreas, path.Get()));
    EXPECT_EQ(status(path.Get()), 0);
    EXPECT_GT(corners(path.Get()).size(), 2u);
    // CalculateCornersInternal goes past the script object's cache, so the empty result that
    // follows shows that the native path itself was cleared.
    clear(path.Get());
    EXPECT_TRUE(corners(path.Get()).empty());
    // A null path raises an exception; it does not merely answer false.
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy(
                  [&] { (void)calculate(Vector3(0, 0, 0), Vector3(1, 0, 0), NavMesh::kAllAreas, nullptr); }),
              "");

    // The agent's forms: its path copied into the object given, a calculation into another.
    ::NavMeshAgent& native = MakeAgent(Vector3f(2, 0, 9));
    const OrvaneEngine::NavMeshAgentRef agent = OrvaneEngine::NavMeshAgentRef::From(&native);
    ASSERT_TRUE(agent.SetDestination(Vector3(14.0f, 0.0f, 9.0f)));
    for (int frame = 0; frame < 3; ++frame)
        gPlayerLoopCallbacks.AIUpdate();
    using Handle = OrvaneEngine::Object*;
    auto* copyPathTo = LookupInternalCall<void(Handle, Path*)>("OrvaneEngine.NavMeshAgent::CopyPathTo");
    auto* agentCalculate = LookupInternalCall<bool(Handle, const Vector3&, Path*)>(
        "OrvaneEngine.NavMeshAgent::INTERNAL_CALL_CalculatePathInternal");
    auto* setPath = LookupInternalCall<bool(Handle, Path*)>("OrvaneEngine.NavMeshAgent::SetPath");
    ASSERT_TRUE(copyPathTo && agentCalculate && setPath);
    // The instance calls take the script wrapper as their first argument, not the native
    // component.
    const auto self = static_cast<Handle>(Scripting::ScriptingWrapperFor(&native));
    const ScriptRef<Path> copy = Scripting::New<Path>();
    copyPathTo(self, copy.Get());
    EXPECT_EQ(copy->get_corners().size(), agent.get_path()->get_corners().size());
    EXPECT_GT(copy->get_corners().size(), 2u);
    const ScriptRef<Path> other = Scripting::New<Path>();
    EXPECT_TRUE(agentCalculate(self, Vector3(2.0f, 0.0f, 2.0f), other.Get()));
    EXPECT_FALSE(other->get_corners().empty());
    EXPECT_TRUE(setPath(self, other.Get()));
    // Each call gets a valid agent and a null path, so the exception can only be about the path.
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { copyPathTo(self, nullptr); }, [&] { (void)setPath(self, nullptr); },
                                            [&] { (void)agentCalculate(self, Vector3(), nullptr); }})
        EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy(call), "");

    // Finalised: every member raises, and the constructor's call makes a native again.
    destroy(path.Get());
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)status(path.Get()); }), "");
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { path->ClearCorners(); }), "");
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { (void)copyPathTo(self, path.Get()); }), "");
    // DestroyNavMeshPath cleared the pointer, so Construct finds no native and makes a new one; 2
    // is PathInvalid.
    construct(path.Get());
    EXPECT_EQ(status(path.Get()), 2) << "a new native path is invalid until calculated";
}

// The agent's queries on the floor with the box: a ray towards the box stops at its face, the
// closest edge is one unit off, the retired mask and cost names are the current ones, an area
// past the table logs the agent's text, and moves that are not finite are refused.
TEST_F(NavMeshScriptTest, AgentQueriesAndSettings)
{
    LoadFloorWithBox();
    const OrvaneEngine::NavMeshAgentRef agent = OrvaneEngine::NavMeshAgentRef::From(&MakeAgent(Vector3f(2, 0, 9)));
    ASSERT_TRUE(agent);

    OrvaneEngine::NavMeshHit hit;
    hit.set_distance(77.0f);
    // The target lies past the box, so the ray from x = 2 is stopped at the face at x = 6.
    EXPECT_TRUE(agent.Raycast(Vector3(14.0f, 0.0f, 9.0f), hit));
    EXPECT_NEAR(hit.get_position().x, 6.0f, 0.3f);
    EXPECT_TRUE(hit.get_hit());
    // The agent's edge is the static query's from where it stands.
    OrvaneEngine::NavMeshHit fromMesh;
    ASSERT_TRUE(NavMesh::FindClosestEdge(Vector3(2.0f, 0.0f, 9.0f), fromMesh, NavMesh::kAllAreas));
    EXPECT_TRUE(agent.FindClosestEdge(hit));
    EXPECT_NEAR(hit.get_distance(), fromMesh.get_distance(), 1e-3);
    EXPECT_GT(hit.get_distance(), 0.0f);

    // 0x5 has bits 0 and 2 set and -1 has them all. Each value is set under one name and read
    // under the other, so both directions are covered.
    agent.set_walkableMask(0x5);
    EXPECT_EQ(agent.get_areaMask(), 0x5);
    agent.set_areaMask(-1);
    EXPECT_EQ(agent.get_walkableMask(), -1);
    agent.SetLayerCost(3, 4.5f);
    EXPECT_EQ(agent.GetAreaCost(3), 4.5f);
    EXPECT_EQ(agent.GetLayerCost(3), 4.5f);

    CapturedLog log;
    // One index below the table and one past its end. The bad read answers 0 and doesn't fail.
    agent.SetAreaCost(-1, 2.0f);
    EXPECT_EQ(agent.GetAreaCost(99), 0.0f);
    EXPECT_TRUE(log.Contains("Area index out of bounds"));
    // The area errors are already in the log, so the count is noted here and the refusals below
    // are measured from it.
    const size_t afterAreas = log.Entries();
    const Vector3 before = agent.get_nextPosition();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Five calls follow with a value that is not finite: a move, a position, a velocity, a ray and
    // a path sample. Each adds one entry, which makes the 5 expected below.
    agent.Move(Vector3(nan, 0.0f, 0.0f));
    agent.set_nextPosition(Vector3(0.0f, std::numeric_limits<float>::infinity(), 0.0f));
    agent.set_velocity(Vector3(nan, nan, nan));
    EXPECT_FALSE(agent.Raycast(Vector3(nan, 0.0f, 0.0f), hit));
    EXPECT_FALSE(hit.get_hit());
    EXPECT_FALSE(agent.SamplePathPosition(-1, nan, hit));
    EXPECT_EQ(log.Entries(), afterAreas + 5);
    EXPECT_EQ(agent.get_nextPosition().x, before.x);

    // From z = 9 a move of 1 gives 10, along x = 2, where the box is not in the way. It also shows
    // that the refused moves left the agent usable.
    agent.Move(Vector3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(agent.get_nextPosition().z, 10.0f, 0.05f);
    agent.set_radius(0.75f);
    EXPECT_EQ(agent.get_radius(), 0.75f);
    agent.set_autoBraking(false);
    EXPECT_FALSE(agent.get_autoBraking());
    EXPECT_FALSE(agent.get_isOnOffMeshLink());
}

// The obstacle's sizes and the link's area are checked before the components store them: a
// value that is not finite, or an area past the table, changes nothing; the shape takes any
// integer and the link's ends come back as the transforms given.
TEST_F(NavMeshScriptTest, ObstacleAndLinkFacesCheckWhatTheyStore)
{
    Orvane::GameObject& rock = CreateGameObject("rock", "Transform", nullptr);
    AddComponents(rock, "NavMeshObstacle", nullptr);
    ::NavMeshObstacle& nativeObstacle = *rock.QueryComponent<::NavMeshObstacle>();
    const auto obstacle = OrvaneEngine::FaceOf<OrvaneEngine::NavMeshObstacleRef>(&nativeObstacle);
    // 9 names no shape, yet the setter accepts it and the shape reads back as Capsule.
    obstacle.set_shape(static_cast<OrvaneEngine::NavMeshObstacleShape>(9));
    EXPECT_EQ(obstacle.get_shape(), OrvaneEngine::NavMeshObstacleShape::Capsule);
    obstacle.set_shape(static_cast<OrvaneEngine::NavMeshObstacleShape>(1));
    EXPECT_EQ(obstacle.get_shape(), OrvaneEngine::NavMeshObstacleShape::Box);
    obstacle.set_size(Vector3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(obstacle.get_size().z, 6.0f);
    // The height is read from the y of the size just set, which is 4.
    EXPECT_EQ(obstacle.get_height(), 4.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    CapturedLog log;
    // Six setters each get one value that is not finite, so six entries are expected. The reads
    // that follow find the earlier size and height and a centre still at 0.
    obstacle.set_size(Vector3(nan, 1.0f, 1.0f));
    obstacle.set_center(Vector3(0.0f, inf, 0.0f));
    obstacle.set_radius(nan);
    obstacle.set_height(-inf);
    obstacle.set_velocity(Vector3(nan, 0.0f, 0.0f));
    obstacle.set_carvingMoveThreshold(nan);
    EXPECT_EQ(log.Entries(), 6u);
    EXPECT_EQ(obstacle.get_size().x, 2.0f);
    EXPECT_EQ(obstacle.get_center().y, 0.0f);
    EXPECT_EQ(obstacle.get_height(), 4.0f);

    Orvane::GameObject& ladder = CreateGameObject("ladder", "Transform", nullptr);
    Orvane::GameObject& top = CreateGameObject("top", "Transform", nullptr);
    AddComponents(ladder, "OffMeshLink", nullptr);
    const auto link = OrvaneEngine::FaceOf<OrvaneEngine::OffMeshLinkRef>(ladder.QueryComponent<::OffMeshLink>());
    link.set_navMeshLayer(3);
    EXPECT_EQ(link.get_area(), 3);
    // 32 is the first index past the table, whose last is 31, and -1 is the first below it. Both
    // leave the area at 3.
    link.set_area(32);
    link.set_area(-1);
    EXPECT_EQ(link.get_area(), 3);
    EXPECT_TRUE(log.Contains("Area index out of bounds"));
    link.set_endTransform(OrvaneEngine::ScriptTransformOf(&top.GetComponentTransform()));
    // Compared by address: the reference that comes back has to lead to the very transform that
    // was given.
    EXPECT_EQ(OrvaneEngine::EngineTransformOf(link.get_endTransform()), &top.GetComponentTransform());
    EXPECT_FALSE(link.get_startTransform());
    link.set_costOverride(nan);
    // Any comparison with NaN is false, so this would fail if the NaN were read back as it was
    // given.
    EXPECT_LT(link.get_costOverride(), 0.0f);
}
// A link across the box, shorter than the way round: the agent sees it ahead with its component
// and both ends, then stands on it and reports it as its current link.
TEST_F(NavMeshScriptTest, AnAgentSeesTheLinkAheadThenTheOneItIsOn)
{
    LoadFloorWithBox();
    Orvane::GameObject& from = CreateGameObject("from", "Transform", nullptr);
    Orvane::GameObject& to = CreateGameObject("to", "Transform", nullptr);
    // By way of the link the route is 2 + 8 + 2 = 12 units. Round the box's corners at (6, 6) and
    // (10, 6) it is 5 + 4 + 5 = 14.
    from.GetComponentTransform().SetPosition(Vector3f(4, 0, 9));
    to.GetComponentTransform().SetPosition(Vector3f(12, 0, 9));
    Orvane::GameObject& bridge = CreateGameObject("bridge", "Transform", nullptr);
    AddComponents(bridge, "OffMeshLink", nullptr);
    const auto link = OrvaneEngine::FaceOf<OrvaneEngine::OffMeshLinkRef>(bridge.QueryComponent<::OffMeshLink>());
    link.set_startTransform(OrvaneEngine::ScriptTransformOf(&from.GetComponentTransform()));
    link.set_endTransform(OrvaneEngine::ScriptTransformOf(&to.GetComponentTransform()));
    // Called after both ends are set, so that the link's connection takes their positions.
    link.UpdatePositions();

    const OrvaneEngine::NavMeshAgentRef agent = OrvaneEngine::NavMeshAgentRef::From(&MakeAgent(Vector3f(2, 0, 9)));
    // With no destination there is no path, so there is neither a link ahead nor one underfoot.
    EXPECT_FALSE(agent.get_nextOffMeshLinkData().get_valid());
    EXPECT_FALSE(agent.get_currentOffMeshLinkData().get_valid());
    ASSERT_TRUE(agent.SetDestination(Vector3(14.0f, 0.0f, 9.0f)));
    for (int frame = 0; frame < 3; ++frame)
        gPlayerLoopCallbacks.AIUpdate();

    const OrvaneEngine::OffMeshLinkData next = agent.get_nextOffMeshLinkData();
    ASSERT_TRUE(next.get_valid());
    EXPECT_TRUE(next.get_activated());
    EXPECT_EQ(next.get_linkType(), OrvaneEngine::OffMeshLinkType::LinkTypeManual);
    // The record holds only an instance ID; looking it up has to lead back to the same component.
    EXPECT_EQ(next.get_offMeshLink(), link);
    EXPECT_NEAR(next.get_startPos().x, 4.0f, 0.3f);
    EXPECT_NEAR(next.get_endPos().x, 12.0f, 0.3f);
    // Three frames are 0.06 seconds and the link starts 2 units away, so the agent is still on its
    // way.
    EXPECT_FALSE(agent.get_currentOffMeshLinkData().get_valid());

    bool onLink = false;
    // Allows 500 frames, or 10 simulated seconds, and stops at the first frame on the link so that
    // the data is read while the agent is there.
    for (int frame = 0; frame < 50 * 10 && !onLink; ++frame)
    {
        gPlayerLoopCallbacks.AIUpdate();
        onLink = agent.get_isOnOffMeshLink();
    }
    ASSERT_TRUE(onLink);
    const OrvaneEngine::OffMeshLinkData current = agent.get_currentOffMeshLinkData();
    EXPECT_TRUE(current.get_valid());
    EXPECT_EQ(current.get_offMeshLink(), link);
    EXPECT_NEAR(current.get_endPos().x, 12.0f, 0.3f);

    // A link component destroyed since reads as none.
    OrvaneEngine::OffMeshLinkData stale = current;
    // The copy keeps an ID and not a pointer, so after the destruction the lookup finds nothing
    // and answers an empty reference.
    DestroyObjectHighLevel(&bridge);
    EXPECT_FALSE(stale.get_offMeshLink());
}

TEST_F(NavMeshScriptTest, TheRetiredTriangulationFillsTheListsItIsGiven)
{
    // Both lists start with an entry, so finding them empty shows that the call replaces the
    // contents and doesn't add to them.
    std::vector<Vector3> vertices{Vector3(1, 2, 3)};
    std::vector<int> indices{7};
    OrvaneEngine::NavMesh::Triangulate(&vertices, &indices);
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(indices.empty());

    LoadFloorWithBox();
    const OrvaneEngine::NavMeshTriangulation full = OrvaneEngine::NavMesh::CalculateTriangulation();
    // Either list may be null; the other is still filled on its own.
    OrvaneEngine::NavMesh::Triangulate(&vertices, nullptr);
    EXPECT_EQ(vertices.size(), full.vertices.size());
    EXPECT_TRUE(indices.empty());
    OrvaneEngine::NavMesh::Triangulate(nullptr, &indices);
    EXPECT_EQ(indices, full.indices);
    EXPECT_FALSE(indices.empty());
}

TEST_F(NavMeshScriptTest, AnObstacleWithoutAMeshFitsTheDefaultBox)
{
    Orvane::GameObject& rock = CreateGameObject("rock", "Transform", nullptr);
    AddComponents(rock, "NavMeshObstacle", nullptr);
    const auto obstacle =
        OrvaneEngine::FaceOf<OrvaneEngine::NavMeshObstacleRef>(rock.QueryComponent<::NavMeshObstacle>());
    obstacle.set_shape(OrvaneEngine::NavMeshObstacleShape::Box);
    // The size and centre are set away from the defaults, so the values read below can only come
    // from FitExtents.
    obstacle.set_size(Vector3(2.0f, 4.0f, 6.0f));
    obstacle.set_center(Vector3(1.0f, 1.0f, 1.0f));
    obstacle.FitExtents();
    // The object has no mesh to measure, so it gets a box 1 unit on a side, centred on the object.
    EXPECT_EQ(obstacle.get_size().x, 1.0f);
    EXPECT_EQ(obstacle.get_size().z, 1.0f);
    EXPECT_EQ(obstacle.get_center().y, 0.0f);
}
} // namespace NavMeshScriptTests
