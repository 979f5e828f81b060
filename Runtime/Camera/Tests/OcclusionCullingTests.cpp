// The engine's side of occlusion culling, driven by a scripted occlusion module: which
// renderer each occlusion object stands for, the portal states, the static query jobs with
// their merge, the occlusion buffer test of the other lists, and the fall back to planes.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/CullingGroupManager.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Interfaces/Testing/MockUmbra.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Umbra/IndexListCombiner.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrictMock;

namespace
{
// What the simulated module keeps per visibility object: the object list it writes.
struct FakeVisibility
{
    // Where the answer goes: the caller's array if one was given, otherwise the storage in own.
    int* indices = nullptr;
    int size = 0;
    // Sized once at allocation and not resized afterwards, because indices may point into it.
    std::vector<int> own;
};

// Made-up addresses that are only passed along and compared, never dereferenced. They differ from
// each other and from null, so a mix-up of the two would show.
Umbra::Tome* const kScriptedTome = reinterpret_cast<Umbra::Tome*>(uintptr_t(0x7000));
Umbra::OcclusionBuffer* const kScriptedBuffer = reinterpret_cast<Umbra::OcclusionBuffer*>(uintptr_t(0x8000));

// Scripted answers: the static query of job j out of n, and the dynamic objects the buffer
// hides. Merging is done as the module does it, with the engine's combiner.
class ScriptedUmbra : public NiceMock<MockUmbra>
{
public:
    // Installs default answers with ON_CALL. A test can replace one by a later ON_CALL or add an
    // EXPECT_CALL, but must do so before the call it wants to influence; the object IDs, for
    // example, matter when the occlusion data is installed.
    explicit ScriptedUmbra(int objectCount) : m_ObjectCount(objectCount)
    {
        ON_CALL(*this, LoadUmbraTome(_, _)).WillByDefault(Return(kScriptedTome));
        ON_CALL(*this, GetUmbraObjectCount(_)).WillByDefault(Return(objectCount));
        // By default object i stands for entry i of the renderer table.
        ON_CALL(*this, GetObjectUserID(_, _)).WillByDefault(Invoke([](const Umbra::Tome*, int i) { return i; }));
        ON_CALL(*this, GetUmbraVisibilityOutputBuffer(_)).WillByDefault(Return(kScriptedBuffer));
        ON_CALL(*this, AllocateVisibility(_, _, _))
            .WillByDefault(Invoke(
                [this](const Umbra::Tome*, int* indices, MemLabelIdentifier)
                {
                    // Guards the list of visibilities, which belongs to the whole mock and not to
                    // a single query job.
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    // Each visibility is allocated separately, so its address stays valid while
                    // the vector grows. The address is handed out as the module's opaque pointer
                    // and lives as long as this mock.
                    m_Visibilities.push_back(std::make_unique<FakeVisibility>());
                    FakeVisibility& v = *m_Visibilities.back();
                    // Without an array from the caller the visibility needs room of its own. One
                    // slot for each object is enough, as an answer names an object at most once.
                    if (indices == nullptr)
                    {
                        v.own.resize(static_cast<size_t>(m_ObjectCount));
                        indices = v.own.data();
                    }
                    v.indices = indices;
                    return reinterpret_cast<Umbra::Visibility*>(&v);
                }));
        ON_CALL(*this, QueryPortalVisibility(_, _, _, _, _))
            .WillByDefault(Invoke(
                [this](Umbra::Visibility* visibility, const SceneCullingParameters*, uint32_t, int job, int count)
                {
                    FakeVisibility& v = *reinterpret_cast<FakeVisibility*>(visibility);
                    // A single job gives the whole answer, while with several jobs each gives its
                    // own part. The job number indexes six entries, so the scripted split works
                    // for at most six jobs.
                    const std::vector<int>& answer = count == 1 ? oneJobAnswer : sixJobAnswers[job];
                    v.size = static_cast<int>(answer.size());
                    std::copy(answer.begin(), answer.end(), v.indices);
                    // Only the log of queries is shared. The answer above goes into the visibility
                    // passed to this call, so the copy needs no lock.
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    // Packs job and count into one number: job 2 of 6 becomes 26. This stays
                    // unambiguous while the count has a single digit.
                    queriedJobs.push_back(job * 10 + count);
                    // True means that the query failed, not that it succeeded.
                    return failQuery;
                }));
        ON_CALL(*this, RemoveDuplicatesFromMultipleIndexLists(_, _, _, _))
            .WillByDefault(Invoke(
                [](CullingOutput& output, const Umbra::Tome*, Umbra::Visibility* const* visibilities, int count)
                {
                    // The result of job 0 is expected to be in the output list already, because
                    // the combiner starts from list.indices with the size of the first visibility.
                    // The other jobs are then appended from their own storage.
                    FakeVisibility& first = *reinterpret_cast<FakeVisibility*>(visibilities[0]);
                    IndexList& list = output.visible[kStaticRenderers];
                    // The reserved size serves both as the room in the list and as the limit for
                    // valid indices.
                    IndexListCombiner combiner(list.indices, first.size, list.reservedSize, list.reservedSize);
                    for (int j = 1; j < count; ++j)
                    {
                        const FakeVisibility& other = *reinterpret_cast<FakeVisibility*>(visibilities[j]);
                        combiner.Add(other.indices, other.size);
                    }
                    // The merged count goes to the output list and to the first visibility, so
                    // that the two agree on the array they share.
                    list.size = first.size = combiner.GetCount();
                }));
        ON_CALL(*this, CullDynamicObjectsUmbra(_, _, _))
            .WillByDefault(Invoke(
                [](const AABB* bounds, Umbra::OcclusionBuffer*, IndexList& list)
                {
                    // The buffer hides whatever lies beyond z = 50.
                    int kept = 0;
                    // Compacts the list in place. The write position never passes the read
                    // position, so no index is overwritten before it has been tested. The list
                    // holds indices into bounds, not positions in it.
                    for (int i = 0; i < list.size; ++i)
                        if (bounds[list[i]].GetCenter().z <= 50.0f)
                            list[kept++] = list[i];
                    list.size = kept;
                }));
    }

    // Set by the tests before culling. The lists must name no more objects than the data has,
    // since they are copied without a size check.
    std::vector<int> oneJobAnswer;
    std::array<std::vector<int>, 6> sixJobAnswers;
    bool failQuery = false;
    // Filled in the order in which the jobs happen to run, so with several workers it has to be
    // sorted before it is compared.
    std::vector<int> queriedJobs;

private:
    int m_ObjectCount;
    // Taken by allocation and query, for m_Visibilities and queriedJobs.
    std::mutex m_Mutex;
    std::vector<std::unique_ptr<FakeVisibility>> m_Visibilities;
};

// Builds a renderer scene from real mesh renderers and test renderers, installs scripted occlusion
// data on it, and lets the tests compare what a cull leaves visible. The scene and the module
// pointer are global, so both are reset around each test.
class OcclusionCullingTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // Removes whatever scene exists by now, so that the nodes and handles a test checks start
        // from nothing.
        Orvane::DestroyRendererSceneForTests();
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
        DropScene();
        SetIUmbra(nullptr);
        CameraTest::TearDown();
    }
    // The renderers leave the scene before it goes.
    void DropScene()
    {
        // The order matters. Destroying the game objects takes their renderers out of the scene
        // while it still exists. The test renderers are freed last, because the scene was given
        // plain pointers to them.
        for (Orvane::GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Objects.clear();
        Orvane::DestroyRendererSceneForTests();
        m_Dynamic.clear();
    }
    // A mesh renderer in the scene at (0, 0, z).
    Renderer& MakeStaticRenderer(float z)
    {
        // The name describes the later role: the renderer becomes a static node only when the
        // installed occlusion data refers to it.
        Orvane::GameObject& go = CreateGameObject("static", "Transform", "MeshRenderer", nullptr);
        // The position is set before activation and before UpdateRenderer, so the renderer enters
        // the scene with its final place.
        go.GetComponentTransform().SetPosition(Vector3f(0.0f, 0.0f, z));
        m_Objects.push_back(&go);
        go.Activate();
        Renderer& renderer = *go.QueryComponent<Renderer>();
        renderer.UpdateRenderer();
        EXPECT_TRUE(renderer.IsInScene());
        return renderer;
    }
    TestRenderer& AddDynamic(float z)
    {
        // Held by unique_ptr because the scene keeps the address, which must not change when the
        // vector grows.
        m_Dynamic.push_back(std::make_unique<TestRenderer>());
        m_Dynamic.back()->Place(Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, z)));
        EXPECT_GE(Orvane::GetRendererScene().AddRenderer(m_Dynamic.back().get()), 0);
        return *m_Dynamic.back();
    }
    // Loads occlusion data naming the renderers, in order, and lets the renderer scene set up.
    SceneSettings& InstallOcclusionData(IUmbra& umbra, const std::vector<Renderer*>& objects)
    {
        // The module has to be installed first, since setting the occlusion data below asks it to
        // load them.
        SetIUmbra(&umbra);
        SceneSettings* settings = ObjectTransferTesting::Produce<SceneSettings>();
        // A null renderer becomes an empty entry and is not skipped, so the later entries keep
        // their positions in the table.
        for (Renderer* r : objects)
            settings->GetPVSObjectsArray().push_back(PPtr<Renderer>(r));
        // The content does not matter, as the scripted module returns its tome for any bytes. Only
        // the length must not be zero, because empty data is not passed on to the module.
        const uint8_t bytes[4] = {1, 2, 3, 4};
        settings->SetOcclusionData(bytes, sizeof(bytes));
        SetManagerPtrInContext(ManagerContext::kSceneSettings, settings);
        // This only requests the rebuild; BeginCameraRender carries it out. After both, the static
        // nodes are in place and the tests can look at them without culling first.
        Orvane::GetRendererScene().CleanupPVSAndRequestRebuild();
        Orvane::GetRendererScene().BeginCameraRender();
        return *settings;
    }
    // Keeps the order of the nodes, so comparisons with the result also check the order: static
    // objects as the module lists them, then the dynamic ones.
    static std::vector<const BaseRenderer*> Visible(const CullResults& results)
    {
        std::vector<const BaseRenderer*> out;
        for (const VisibleNode& node : results.nodes)
            out.push_back(node.renderer);
        return out;
    }

    std::vector<std::unique_ptr<TestRenderer>> m_Dynamic;
    std::vector<Orvane::GameObject*> m_Objects;
};
// Runs with worker threads (and under the thread sanitiser).
using OcclusionCullingThreadedTest = OcclusionCullingTest;
} // namespace

TEST(IndexListCombinerTest, FirstOccurrencesKeepTheirPlaceAndNewIndicesFollowInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<int> first;
        std::vector<std::vector<int>> more;
        int capacity;
        std::vector<int> merged;
    };
    // In the first case 4 and 1 stay in front and only 6 and 2 are new, giving 4, 1, 6, 2. In the
    // second, the repeated 3 and the 0 seen by both lists count once. The data has 8 objects, so
    // -1, 8 and 9 are dropped and 7 is kept. In the last, room for 3 leaves space for one more
    // index.
    const Case cases[] = {
        {"two jobs see one object", {4, 1}, {{1, 6, 4, 2}}, 8, {4, 1, 6, 2}},
        {"three jobs, repeats inside one", {}, {{3, 3, 0}, {0, 5}}, 8, {3, 0, 5}},
        {"indices the data lacks are dropped", {2}, {{-1, 8, 9, 7}}, 8, {2, 7}},
        {"the list never outgrows its room", {0, 1}, {{2, 3, 4}}, 3, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        // The filler -99 is no valid index, so a slot that was counted but never written would
        // show in the comparison.
        std::vector<int> storage(16, -99);
        std::copy(c.first.begin(), c.first.end(), storage.begin());
        IndexListCombiner combiner(storage.data(), static_cast<int>(c.first.size()), c.capacity, 8);
        for (const std::vector<int>& list : c.more)
            combiner.Add(list.data(), static_cast<int>(list.size()));
        // Cuts the storage to the reported count, so one comparison checks count, content and
        // order.
        storage.resize(static_cast<size_t>(combiner.GetCount()));
        EXPECT_EQ(storage, c.merged) << c.name;
    }
}

TEST_F(OcclusionCullingTest, EmptyStoredDataNeverReachesTheModuleAndLogsNothing)
{
    // With a strict mock any call at all fails the test, which is how the silence of the module is
    // checked.
    StrictMock<MockUmbra> umbra;
    SetIUmbra(&umbra);
    CapturedLog log;
    SceneSettings* settings = ObjectTransferTesting::Produce<SceneSettings>();
    // The pointer is valid and only the length is 0, so it must be the length that decides.
    const uint8_t byte = 0;
    settings->SetOcclusionData(&byte, 0);
    EXPECT_EQ(settings->GetUmbraTome(), nullptr);
    EXPECT_TRUE(log.Text().empty());
}

TEST_F(OcclusionCullingTest, OcclusionObjectsBecomeTheStaticNodesInTheirOrderWithEmptyNodesForTheMissing)
{
    Renderer& a = MakeStaticRenderer(10.0f);
    // Created between the two static renderers, so they do not start out next to each other and
    // the rebuild has to sort them apart.
    TestRenderer& dynamic = AddDynamic(10.0f);
    Renderer& b = MakeStaticRenderer(10.0f);
    ScriptedUmbra umbra(4);
    // Object 1 names a missing entry, object 3 one outside the table.
    ON_CALL(umbra, GetObjectUserID(_, _))
        .WillByDefault(Invoke(
            [](const Umbra::Tome*, int i) {
                // Object 0 stands for entry 2, which is b, object 1 for the empty entry 1, and
                // object 2 for entry 0, which is a. Object 3 names entry 9 of a table with three
                // entries.
                return std::array<int, 4>{2, 1, 0, 9}[i];
            }));
    InstallOcclusionData(umbra, {&a, nullptr, &b});
    Orvane::RendererScene& scene = Orvane::GetRendererScene();
    // All four objects get a node, even the two without a renderer. Dropping the empty ones would
    // shift the rest, and an object index from the module would then pick the wrong node.
    ASSERT_EQ(scene.GetStaticObjectCount(), 4);
    EXPECT_EQ(scene.GetNode(0).renderer, &b);
    EXPECT_EQ(scene.GetNode(1).renderer, nullptr);
    EXPECT_EQ(scene.GetNode(2).renderer, &a);
    EXPECT_EQ(scene.GetNode(3).renderer, nullptr);
    // The handles follow the move: each renderer must know its new place, as later updates reach
    // its node through it.
    EXPECT_EQ(b.GetSceneHandle(), 0);
    EXPECT_EQ(a.GetSceneHandle(), 2);
    ASSERT_EQ(scene.GetDynamicObjectCount(), 1);
    EXPECT_EQ(scene.GetDynamicSceneNodes()[0].renderer, &dynamic);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scene.GetNode(i).occlusionIndex, i);
}

TEST_F(OcclusionCullingThreadedTest, TheStaticVisibleSetIsTheModulesMergedAnswerWithAnyNumberOfWorkers)
{
    // 0 runs without a job system, 1 is still handled by a single query job, and 7 is enough for
    // the split into six.
    for (int workers : {0, 1, 7})
    {
        if (workers > 0)
            CreateJobSystem(workers);
        Camera& camera = MakeCamera();
        std::vector<Renderer*> statics;
        // Only object 2 lies behind the camera. By planes alone the result would be objects 0, 1
        // and 3.
        for (float z : {10.0f, 10.0f, -10.0f, 10.0f})
            statics.push_back(&MakeStaticRenderer(z));
        TestRenderer& near = AddDynamic(20.0f);
        // Beyond z = 50, so the scripted buffer hides it.
        TestRenderer& hidden = AddDynamic(80.0f);
        ScriptedUmbra umbra(4);
        umbra.oneJobAnswer = {3, 0, 2};
        // Merged in job order this gives 3, then 0, nothing from job 2, then 2, and only repeats
        // after that: 3, 0, 2, the same as the answer of the single job. One expected list
        // therefore serves all worker counts.
        umbra.sixJobAnswers = {{{3}, {0, 3}, {}, {2, 0}, {}, {3}}};
        InstallOcclusionData(umbra, statics);
        {
            // The inner block ends the life of the results before the scene, the module and the
            // job system are taken down below.
            CullResults results;
            camera.Cull(results);
            ASSERT_TRUE(results.isValid) << workers;
            EXPECT_TRUE(results.sceneCullingOutput.useOcclusionCulling) << workers;
            // Object 2 is behind the camera and object 1 in view: the module decides, not the planes.
            EXPECT_EQ(Visible(results), (std::vector<const BaseRenderer*>{statics[3], statics[0], statics[2], &near}))
                << workers;
            (void)hidden;
        }
        // Workers finish in any order, so the log is sorted. 1 then stands for job 0 of 1, and 6
        // to 56 for jobs 0 to 5 of 6.
        std::sort(umbra.queriedJobs.begin(), umbra.queriedJobs.end());
        if (workers < 3)
            EXPECT_EQ(umbra.queriedJobs, (std::vector<int>{1})) << "one job of one";
        else
            EXPECT_EQ(umbra.queriedJobs, (std::vector<int>{6, 16, 26, 36, 46, 56})) << "six jobs of six";
        // The same steps as in TearDown, needed in each round because the module is local to the
        // loop. It is unhooked only after the scene is gone and before it is destroyed itself.
        SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
        DropScene();
        SetIUmbra(nullptr);
        if (workers > 0)
            DestroyJobSystem();
    }
}

TEST_F(OcclusionCullingTest, AFailedQueryCullsTheStaticListByPlanesAndTheOthersWithoutTheBuffer)
{
    Camera& camera = MakeCamera();
    Renderer& ahead = MakeStaticRenderer(10.0f);
    Renderer& behind = MakeStaticRenderer(-10.0f);
    // At z = 80 the scripted buffer would hide this one. That it is visible in the end shows that
    // the buffer was not used.
    TestRenderer& far = AddDynamic(80.0f);
    ScriptedUmbra umbra(2);
    // The answer names only the renderer behind the camera. If it were used despite the failure,
    // the result would be exactly the wrong object.
    umbra.oneJobAnswer = {1};
    umbra.failQuery = true; // the camera is in no cell
    EXPECT_CALL(umbra, CullDynamicObjectsUmbra(_, _, _)).Times(0);
    EXPECT_CALL(umbra, RemoveDuplicatesFromMultipleIndexLists(_, _, _, _)).Times(0);
    InstallOcclusionData(umbra, {&ahead, &behind});
    CullResults results;
    camera.Cull(results);
    EXPECT_FALSE(results.sceneCullingOutput.useOcclusionCulling);
    EXPECT_EQ(Visible(results), (std::vector<const BaseRenderer*>{&ahead, &far}));
}

TEST_F(OcclusionCullingTest, DataLeftWithoutItsModuleIsCulledByPlanes)
{
    Renderer& ahead = MakeStaticRenderer(10.0f);
    Renderer& behind = MakeStaticRenderer(-10.0f);
    ScriptedUmbra umbra(2);
    InstallOcclusionData(umbra, {&ahead, &behind});
    // Removed after the static nodes were built, so the scene still has occlusion data but nobody
    // to query.
    SetIUmbra(nullptr);
    CullResults results;
    MakeCamera().Cull(results);
    EXPECT_FALSE(results.sceneCullingOutput.useOcclusionCulling);
    // Without a module no visibility object may be allocated, so there is none to query or free
    // later.
    EXPECT_EQ(results.sceneCullingOutput.occlusionVisibility, nullptr);
    EXPECT_EQ(Visible(results), (std::vector<const BaseRenderer*>{&ahead}));
}

TEST_F(OcclusionCullingTest, ThePortalBlockIsTheModulesHandedToEveryQueryAndFreedWithTheData)
{
    Renderer& ahead = MakeStaticRenderer(10.0f);
    for (bool withPortals : {false, true})
    {
        ScriptedUmbra umbra(1);
        // Allocated by the test but freed by the scene in CleanupUmbra, so label and alignment
        // have to suit that release. In the first round there is no block, and null must work as
        // well.
        void* block = withPortals ? ORVANE_MALLOC_ALIGNED(kMemCulling, 64, 16) : nullptr;
        EXPECT_CALL(umbra, SetupPortals()).WillOnce(Return(block));
        // Starts as a value that is neither null nor the block. Otherwise the round without
        // portals would pass even if no query had run.
        const void* seen = reinterpret_cast<void*>(uintptr_t(1));
        ON_CALL(umbra, QueryPortalVisibility(_, _, _, _, _))
            .WillByDefault(Invoke(
                [&seen](Umbra::Visibility*, const SceneCullingParameters* parameters, uint32_t, int, int)
                {
                    seen = parameters->portalStates;
                    return false;
                }));
        InstallOcclusionData(umbra, {&ahead});
        EXPECT_EQ(Orvane::GetRendererScene().GetPortalStates(), block);
        CullResults results;
        MakeCamera().Cull(results);
        EXPECT_EQ(seen, block) << withPortals;
        // The sanitiser reports the block if cleaning up forgot it.
        Orvane::GetRendererScene().CleanupUmbra();
        EXPECT_EQ(Orvane::GetRendererScene().GetPortalStates(), nullptr);
        SetIUmbra(nullptr);
    }
}

TEST_F(OcclusionCullingTest, APortalCountsAsOpenUnlessItsActiveObjectClosesIt)
{
    struct Case
    {
        const char* name;
        bool onObject;
        bool active;
        bool open;
        bool enabled;
    };
    // Enabled means that the portal lets sight through. Only the last case blocks, as it needs all
    // three: a game object, an active one, and a closed flag.
    const Case cases[] = {
        {"no game object, closed", false, false, false, true},
        {"inactive object, closed", true, false, false, true},
        {"active object, open", true, true, true, true},
        {"active object, closed", true, true, false, false},
    };
    for (const Case& c : cases)
    {
        OcclusionPortal* portal = nullptr;
        if (c.onObject)
        {
            Orvane::GameObject& go = CreateGameObject("portal", "Transform", "OcclusionPortal", nullptr);
            portal = go.QueryComponent<OcclusionPortal>();
            // Inactive portals are activated first and then deactivated, so the case covers a
            // portal that was in use and not one that never started.
            go.Activate();
            if (!c.active)
                go.Deactivate(Orvane::kNormalDeactivate);
        }
        else
        {
            // Produced on its own, this component has no game object at all.
            portal = ObjectTransferTesting::Produce<OcclusionPortal>();
        }
        ASSERT_NE(portal, nullptr) << c.name;
        portal->SetIsOpen(c.open);
        EXPECT_EQ(portal->CalculatePortalEnabled(), c.enabled) << c.name;
    }
}

TEST_F(OcclusionCullingTest, OnlyAPortalWithAGateHandsItsStateToTheModule)
{
    Renderer& ahead = MakeStaticRenderer(10.0f);
    ScriptedUmbra umbra(1);
    void* block = ORVANE_MALLOC_ALIGNED(kMemCulling, 16, 16);
    ON_CALL(umbra, SetupPortals()).WillByDefault(Return(block));
    InstallOcclusionData(umbra, {&ahead});
    Orvane::GameObject& go = CreateGameObject("portal", "Transform", "OcclusionPortal", nullptr);
    OcclusionPortal& portal = *go.QueryComponent<OcclusionPortal>();

    // The portal has neither an index nor an active object yet, so changing its flag must not
    // reach the module.
    EXPECT_CALL(umbra, SetOcclusionPortalEnabled(_, _, _, _)).Times(0);
    portal.SetIsOpen(false);
    EXPECT_FALSE(portal.GetIsOpen()) << "an unreferenced portal only stores the flag";
    ::testing::Mock::VerifyAndClearExpectations(&umbra);

    go.Activate();
    // Activation and index come before the expectations are set, so calls caused by these two
    // lines are not counted in the sequence.
    portal.SetPortalIndex(3);
    {
        ::testing::InSequence order;
        // The flag is already false at this point, yet setting it to false again has to be
        // reported: the setter does not skip equal values.
        EXPECT_CALL(umbra, SetOcclusionPortalEnabled(kScriptedTome, block, 3, false));
        EXPECT_CALL(umbra, SetOcclusionPortalEnabled(kScriptedTome, block, 3, true));
        EXPECT_CALL(umbra, SetOcclusionPortalEnabled(kScriptedTome, block, 3, false));
        // This call comes from the deactivation. The portal is closed then, but is reported as
        // open. It may be reported more than once.
        EXPECT_CALL(umbra, SetOcclusionPortalEnabled(kScriptedTome, block, 3, true)).Times(::testing::AtLeast(1));
    }
    portal.SetIsOpen(false);
    portal.SetIsOpen(true);
    portal.SetIsOpen(false);
    // A deactivated portal never blocks, closed or not.
    go.Deactivate(Orvane::kNormalDeactivate);
    ::testing::Mock::VerifyAndClearExpectations(&umbra);
}

// ---- Stored forms ----

TEST_F(OcclusionCullingTest, AreasAndPortalsStoreTheirFieldsInOrderWithVectorsMarked)
{
    struct Case
    {
        ClassIDType classID;
        int version;
        std::vector<std::string> fields;
    };
    // Each string holds name, type and masked flag of a field. Order and version are part of the
    // stored form, so a change here means that existing data is read differently.
    const Case cases[] = {
        {OcclusionArea::kClassID, 2, {"m_Size Vector3f 200000", "m_Center Vector3f 200000", "m_IsViewVolume bool 0"}},
        {OcclusionPortal::kClassID, 1, {"m_Open bool 0", "m_Center Vector3f 200000", "m_Size Vector3f 200000"}},
    };
    for (const Case& c : cases)
    {
        Object* object = Object::Produce(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
        TypeTree tree;
        ObjectTransferTesting::GenerateObjectTree(*object, tree);
        EXPECT_EQ(tree.GetNode(0).m_Version, c.version) << c.classID;
        std::vector<std::string> fields;
        // Walks only the direct children of the root; the components inside a vector do not
        // appear.
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        {
            char flags[16];
            // Masks out a single flag, so the text is either 200000 or 0, whatever other flags the
            // field has.
            snprintf(flags, sizeof(flags), "%x", child.GetNode().m_MetaFlag & 0x200000);
            fields.push_back(std::string(child.Name()) + " " + child.Type() + " " + flags);
        }
        // Must stop the test on failure, since stepping back from the end by more fields than
        // there are would leave the vector.
        ASSERT_GE(fields.size(), c.fields.size()) << c.classID;
        // Only the last fields are compared. Those in front come from the base classes and are not
        // the subject here.
        EXPECT_EQ(std::vector<std::string>(fields.end() - static_cast<long>(c.fields.size()), fields.end()), c.fields)
            << c.classID;
        DestroySingleObject(object);
    }
}

TEST_F(OcclusionCullingTest, StoredNonFiniteCentresAndSizesReadAsTheDefaults)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    OcclusionArea* area = ObjectTransferTesting::Produce<OcclusionArea>();
    // One bad component is enough to replace the whole vector: the 1 and the 2 beside the NaN are
    // not kept.
    area->SetCenter(Vector3f(1.0f, nan, 2.0f));
    area->SetSize(Vector3f(inf, 3.0f, 3.0f));
    OcclusionArea* readArea = ObjectTransferTesting::Produce<OcclusionArea>();
    // Gives the target a centre other than the default, so that the zeros found afterwards must
    // come from the read.
    readArea->SetCenter(Vector3f(5.0f, 5.0f, 5.0f));
    ObjectTransferTesting::ReadObject<false>(*readArea, ObjectTransferTesting::WriteObject(*area));
    EXPECT_EQ(readArea->GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(readArea->GetSize(), Vector3f(1.0f, 1.0f, 1.0f));

    // Finite values survive, and a portal's fields are repaired alike.
    area->SetCenter(Vector3f(1.0f, -2.0f, 3.0f));
    area->SetSize(Vector3f(4.0f, 5.0f, 6.0f));
    ObjectTransferTesting::ReadObject<false>(*readArea, ObjectTransferTesting::WriteObject(*area));
    EXPECT_EQ(readArea->GetCenter(), Vector3f(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(readArea->GetSize(), Vector3f(4.0f, 5.0f, 6.0f));

    OcclusionPortal* portal = ObjectTransferTesting::Produce<OcclusionPortal>();
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*portal);
    // After the component's fields: m_Open, three padding bytes, then the centre's x.
    const size_t centreX = bytes.size() - 24;
    std::memcpy(bytes.data() + centreX, &nan, sizeof(float));
    // The last four bytes are the z of the size, so this covers a bad value in the last component.
    std::memcpy(bytes.data() + bytes.size() - 4, &inf, sizeof(float));
    OcclusionPortal* readPortal = ObjectTransferTesting::Produce<OcclusionPortal>();
    ObjectTransferTesting::ReadObject<false>(*readPortal, bytes);
    EXPECT_EQ(readPortal->GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(readPortal->GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
}

// ---- Culling groups ----

TEST_F(OcclusionCullingTest, CullingGroupSpheresAreTestedAgainstTheOcclusionBufferUnlessTheQueryFailed)
{
    InitializeCullingGroupManager();
    Camera* camera = &MakeCamera("culling camera");
    // Both spheres lie inside the plane; the buffer shows only the first.
    Vector4f spheres[2] = {Vector4f(1, 0, 0, 0.5f), Vector4f(2, 0, 0, 0.5f)};
    // Strict, so a sphere test in the round with the failed query would fail the test, as would
    // any other call to the module.
    StrictMock<MockUmbra> umbra;
    SetIUmbra(&umbra);
    FakeVisibility visibility;
    CullingOutput output;
    output.occlusionVisibility = &visibility;
    SceneCullingParameters parameters;
    // The plane is x = 0 with its inner side towards +x. The spheres at x = 1 and 2 with radius
    // 0.5 lie fully inside, so the planes alone leave both visible.
    const Plane plane(Vector3f(1, 0, 0), 0.0f);
    SetCullingPlanes(parameters, &plane, 1);
    EXPECT_CALL(umbra, GetUmbraVisibilityOutputBuffer(_)).WillRepeatedly(Return(kScriptedBuffer));
    // Expected once for two rounds, so only the round with occlusion may call it. The range 0 to 2
    // covers both spheres, and 0x80 is the bit that the answer sets or clears for each.
    EXPECT_CALL(umbra, CullBoundingSpheresUmbra(_, kScriptedBuffer, 0, 2, _, 0x80, true))
        .WillOnce(Invoke(
            [](const Vector4f*, Umbra::OcclusionBuffer*, int, int, uint8_t* flags, uint8_t bit, bool)
            {
                flags[0] |= bit;
                flags[1] &= static_cast<uint8_t>(~bit);
            }));
    for (bool useOcclusion : {true, false})
    {
        // A new group for each round, so no visibility is carried over. It also ends with the
        // round, before the manager is cleaned up.
        CullingGroup group;
        // Must be the camera passed to CullAndSendEvents below, as a group takes part only in the
        // culling of its target.
        group.SetTargetCamera(camera);
        group.SetBoundingSpheres(spheres, 2);
        output.useOcclusionCulling = useOcclusion;
        GetCullingGroupManager().CullAndSendEvents(parameters, *camera, output, JobFence());
        EXPECT_TRUE(group.IsVisible(0)) << useOcclusion;
        // Sphere 1 is hidden in the round with occlusion and visible in the other, where only the
        // planes count.
        EXPECT_EQ(group.IsVisible(1), !useOcclusion) << "occluded only by the buffer";
    }
    SetIUmbra(nullptr);
    CleanupCullingGroupManager();
}
