// The LOD group component on game objects: which renderers it claims and how their scene
// nodes are tagged, its manager entry through enabling, transform changes and removals, its
// bounds, the stored form's old levels and forcing a level.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/Culling/CullingUtils.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ObjectModelTesting;

namespace
{
// A renderer with a unit box around its origin.
class LODTestRenderer : public Renderer
{
    // The tests ask culling whether a node is visible, so this class needs a box and a scene node
    // but no drawing.
    ORVANE_DECLARE_OBJECT(LODTestRenderer, Renderer, 17, "LODTestRenderer")
public:
    LODTestRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const ChannelAssigns&) override {}
    // The second vector is a half size: the box runs from -1 to 1 on an axis, so a renderer at x =
    // 5 covers 4 to 6, which the bounds test counts on.
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); }
};
ORVANE_IMPLEMENT_OBJECT(LODTestRenderer, false)

void RegisterLODTestClasses()
{
    RegisterTestClasses();
    RegisterClass_LODGroup();
    RegisterInitializeClassCallback(LODTestRenderer::kClassID, &LODTestRenderer::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

// Gives a test an emptied renderer scene, a started object model and a LOD group manager, with
// helpers to build groups and to ask culling what it would draw.
class LODGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Orvane::DestroyRendererSceneForTests();
        StartObjectModel(&RegisterLODTestClasses);
        InitializeLODGroupManager();
    }
    void TearDown() override
    {
        // The manager and the scene go after the object model, so whatever stopping it destroys
        // can still reach both.
        StopObjectModel();
        CleanupLODGroupManager();
        Orvane::DestroyRendererSceneForTests();
    }

    // A renderer in the scene at x.
    LODTestRenderer& MakeRenderer(const char* name, float x = 0.0f)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "LODTestRenderer", nullptr);
        LODTestRenderer& renderer = Get<LODTestRenderer>(go);
        go.GetComponentTransform().SetPosition(Vector3f(x, 0, 0));
        // This update puts the new renderer into the scene. NodeOf needs the scene handle it gets
        // there, hence the check that follows.
        Renderer::UpdateAllRenderersInternal(true);
        EXPECT_TRUE(renderer.IsInScene());
        return renderer;
    }
    LODGroup& MakeGroup(const char* name)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "LODGroup", nullptr);
        return Get<LODGroup>(go);
    }
    static LODGroup::LOD Level(float height, std::vector<Renderer*> renderers)
    {
        LODGroup::LOD level;
        level.screenRelativeHeight = height;
        for (Renderer* renderer : renderers)
            level.renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(renderer)});
        return level;
    }
    static const SceneNode& NodeOf(const Renderer& renderer)
    {
        return Orvane::GetRendererScene().GetNode(renderer.GetSceneHandle());
    }
    // Whether culling at this LOD distance (orthographic) would draw the renderer.
    bool DrawnAt(const Renderer& renderer, float distance)
    {
        m_Clock.Advance(0.1);
        SceneCullingParameters parameters;
        parameters.isOrthographic = true;
        // The LOD distance of an orthographic view is twice orthoSize. At distance 2, orthoSize is
        // 1 and a group of size 1 fills 0.5 of the view height.
        parameters.orthoSize = distance * 0.5f;
        parameters.cullingMask = ~0u;
        const LODDataArray lod = GetLODGroupManager().CalculateLODDataArray(parameters, nullptr, 0.0f);
        // The parameters keep a pointer to this local array, so they must not outlive the
        // function.
        parameters.lodDataArrays = &lod;
        return IsNodeVisibleFast(NodeOf(renderer), parameters);
    }

    ManualClock m_Clock{5.0};
};

// Level i sets bit i of a node's mask, so a renderer listed in levels 0 and 2 gets 0b101, yet it
// counts once in the group's renderer list. A mask of 0 marks a node that no group has claimed.
TEST_F(LODGroupTest, EachRendererIsTaggedWithTheGroupsEntryAndTheBitsOfTheLevelsListingIt)
{
    LODTestRenderer& both = MakeRenderer("in 0 and 2");
    LODTestRenderer& middle = MakeRenderer("in 1");
    LODTestRenderer& free = MakeRenderer("in none");
    LODGroup& group = MakeGroup("group");
    group.SetLODArray({Level(0.6f, {&both}), Level(0.3f, {&middle}), Level(0.1f, {&both})});
    // Index 0 means that the group has no entry, so a registered group has 1 or more.
    ASSERT_GE(group.GetLODGroupManagerIndex(), 1);
    EXPECT_EQ(NodeOf(both).lodMask, 0b101u);
    EXPECT_EQ(NodeOf(middle).lodMask, 0b010u);
    EXPECT_EQ(NodeOf(both).lodGroupIndex, group.GetLODGroupManagerIndex());
    EXPECT_EQ(NodeOf(free).lodMask, 0u);
    EXPECT_EQ(group.GetCachedRendererCount(), 2u);
    EXPECT_EQ(both.GetLODGroup(), &group);

    // Size 1: level limits 1.67, 3.33 and 10.
    struct Case
    {
        // A limit is size divided by height, as in 1 / 0.6 = 1.67. Distance 1 picks level 0, 2
        // picks level 1, and 5 picks level 2, where the first renderer shows again; 11 is past the
        // last limit, so both are hidden.
        float distance;
        bool both, middle;
    } cases[] = {{1.0f, true, false}, {2.0f, false, true}, {5.0f, true, false}, {11.0f, false, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(DrawnAt(both, c.distance), c.both) << c.distance;
        EXPECT_EQ(DrawnAt(middle, c.distance), c.middle) << c.distance;
        EXPECT_TRUE(DrawnAt(free, c.distance));
    }

    // A renderer entering the scene later asks its group for the same tags.
    both.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    both.GetGameObject().Activate();
    Renderer::UpdateAllRenderersInternal(true);
    ASSERT_TRUE(both.IsInScene());
    EXPECT_EQ(NodeOf(both).lodMask, 0b101u);
    EXPECT_EQ(NodeOf(both).lodGroupIndex, group.GetLODGroupManagerIndex());
}

// Scene handles held from the old scene may name other nodes in the new one. Destroying the group
// must therefore detach its renderers without writing through those handles, or a stranger's tags
// would be lost.
TEST_F(LODGroupTest, AGroupClearsNoNodeOfASceneTornDownUnderItsRenderers)
{
    LODTestRenderer& renderer = MakeRenderer("kept");
    LODTestRenderer& other = MakeRenderer("other", 2.0f);
    LODGroup& group = MakeGroup("group");
    group.SetLODArray({Level(0.5f, {&renderer, &other})});
    ASSERT_EQ(group.GetCachedRendererCount(), 2u);

    // A new scene whose only node belongs to a renderer the group never claimed.
    Orvane::DestroyRendererSceneForTests();
    LODTestRenderer& stranger = MakeRenderer("stranger");
    // A group with one level uses bit 0 of the mask, so bit 3 is a mark that a clear or a retag by
    // it would visibly destroy.
    Orvane::GetRendererScene().GetNode(stranger.GetSceneHandle()).lodMask = 0b1000u;

    DestroyObjectHighLevel(&group.GetGameObject());
    EXPECT_EQ(other.GetLODGroup(), nullptr);
    EXPECT_EQ(renderer.GetLODGroup(), nullptr);
    EXPECT_EQ(Orvane::GetRendererScene().GetNode(stranger.GetSceneHandle()).lodMask, 0b1000u);
}

// The first claim wins. The second group leaves the renderer's node and group pointer alone and
// logs a message at each registration, here one from SetLODArray and one from SetSize.
TEST_F(LODGroupTest, ARendererClaimedByTwoGroupsStaysWithTheFirstAndTheSecondWarnsEachTime)
{
    LODTestRenderer& renderer = MakeRenderer("shared");
    LODGroup& first = MakeGroup("first");
    LODGroup& second = MakeGroup("second");
    first.SetLODArray({Level(0.5f, {&renderer})});
    CapturedLog log;
    second.SetLODArray({Level(0.5f, {&renderer})});
    second.SetSize(2.0f); // registers again
    EXPECT_EQ(log.Count("Renderer 'shared' is registered with more than one LODGroup ('second' and 'first')."), 2u);
    EXPECT_EQ(renderer.GetLODGroup(), &first);
    EXPECT_EQ(NodeOf(renderer).lodGroupIndex, first.GetLODGroupManagerIndex());
}

// Disabling gives up the manager entry but keeps the claim. The node's mask stays 1 with no entry
// to select a level, so it is hidden, unlike a node with mask 0, which is drawn at any distance.
TEST_F(LODGroupTest, DisablingHidesEveryLevelAndEnablingBringsSelectionBack)
{
    LODTestRenderer& renderer = MakeRenderer("r");
    LODGroup& group = MakeGroup("group");
    group.SetLODArray({Level(0.5f, {&renderer})});
    ASSERT_TRUE(DrawnAt(renderer, 1.0f));
    group.SetEnabled(false);
    EXPECT_EQ(group.GetLODGroupManagerIndex(), 0);
    // The one entry left is entry 0, which no group holds.
    EXPECT_EQ(GetLODGroupManager().GetEntryCount(), 1u);
    EXPECT_EQ(NodeOf(renderer).lodMask, 1u) << "still claimed";
    EXPECT_FALSE(DrawnAt(renderer, 1.0f));
    group.SetEnabled(true);
    EXPECT_GE(group.GetLODGroupManagerIndex(), 1);
    EXPECT_TRUE(DrawnAt(renderer, 1.0f));
}

// Size 1 at height 0.5 gives distance 2. Moving to x = 10 puts the reference point at 10 + 1 = 11
// and leaves the distance. Scale (1, -3, 2) makes the world size 3 and the distance 3 / 0.5 = 6;
// the point stays at 11 because the x scale is 1.
TEST_F(LODGroupTest, ScalingRecomputesTheDistancesAndMovingOnlyMovesTheReferencePoint)
{
    LODTestRenderer& renderer = MakeRenderer("r");
    LODGroup& group = MakeGroup("group");
    group.SetLocalReferencePoint(Vector3f(1, 0, 0));
    group.SetLODArray({Level(0.5f, {&renderer})});
    const int index = group.GetLODGroupManagerIndex();
    Transform& transform = group.GetGameObject().GetComponentTransform();
    transform.SetPosition(Vector3f(10, 0, 0));
    const LODGroupManager::LODSelectionData& moved = GetLODGroupManager().GetSelectionData(index);
    EXPECT_FLOAT_EQ(moved.worldReferencePoint.x, 11.0f);
    EXPECT_FLOAT_EQ(moved.lodDistances[0], 2.0f);
    transform.SetLocalScale(Vector3f(1, -3, 2));
    const LODGroupManager::LODSelectionData& scaled = GetLODGroupManager().GetSelectionData(index);
    EXPECT_FLOAT_EQ(scaled.worldSize, 3.0f) << "the largest absolute scale";
    EXPECT_FLOAT_EQ(scaled.lodDistances[0], 6.0f);
    EXPECT_FLOAT_EQ(scaled.worldReferencePoint.x, 11.0f);
}

// Entries stay packed, so the last one fills the gap. The moved group and its renderers' nodes
// must both take the new index, or culling would look up the wrong entry. With first at 1 and last
// at 2, last ends at 1.
TEST_F(LODGroupTest, RemovingAGroupMovesTheLastGroupAndItsRenderersToTheFreedEntry)
{
    LODTestRenderer& a = MakeRenderer("a");
    LODTestRenderer& b = MakeRenderer("b");
    LODGroup& first = MakeGroup("first");
    LODGroup& last = MakeGroup("last");
    first.SetLODArray({Level(0.5f, {&a})});
    last.SetLODArray({Level(0.5f, {&b})});
    const int freed = first.GetLODGroupManagerIndex();
    ASSERT_NE(freed, last.GetLODGroupManagerIndex());
    DestroyObjectHighLevel(&first.GetGameObject());
    EXPECT_EQ(last.GetLODGroupManagerIndex(), freed);
    EXPECT_EQ(NodeOf(b).lodGroupIndex, freed);
    EXPECT_EQ(NodeOf(a).lodMask, 0u) << "released";
    EXPECT_EQ(a.GetLODGroup(), nullptr);
    // A renderer destroyed before its group leaves the group's list.
    DestroyObjectHighLevel(&b.GetGameObject());
    EXPECT_EQ(last.GetCachedRendererCount(), 0u);
}

TEST_F(LODGroupTest, BoundsComeFromTheLevelsRenderersInTheGroupsSpace)
{
    // The reference point and size start away from the defaults, so the checks below show that the
    // calculation wrote them. A level whose renderer is null counts as having none.
    LODGroup& empty = MakeGroup("no renderers");
    empty.SetLocalReferencePoint(Vector3f(5, 5, 5));
    empty.SetSize(7.0f);
    empty.SetLODArray({Level(0.5f, {nullptr})});
    CalculateLODGroupBoundingBox(empty);
    EXPECT_EQ(empty.GetLocalReferencePoint(), Vector3f(0, 0, 0));
    EXPECT_EQ(empty.GetSize(), 1.0f);

    LODTestRenderer& left = MakeRenderer("left", -3.0f);
    LODTestRenderer& right = MakeRenderer("right", 5.0f);
    LODGroup& group = MakeGroup("group");
    // The offset tells world space from the group's: the box's world centre is x = 1, which is 0
    // for the group. The size is the longest side, 10, not the 2 of y and z.
    group.GetGameObject().GetComponentTransform().SetPosition(Vector3f(1, 0, 0));
    group.SetLODArray({Level(0.5f, {&left}), Level(0.2f, {&right})});
    CalculateLODGroupBoundingBox(group);
    // World x from -4 to 6, in the group's space -5 to 5; y and z from -1 to 1.
    EXPECT_NEAR(group.GetLocalReferencePoint().x, 0.0f, 1e-5f);
    EXPECT_NEAR(group.GetSize(), 10.0f, 1e-5f);
}

TEST_F(LODGroupTest, ResetsLevelLimitsAndOldStoredFadeModes)
{
    LODGroup& group = MakeGroup("group");
    group.Reset();
    group.SmartReset();
    ASSERT_EQ(group.GetLODCount(), 3);
    EXPECT_FLOAT_EQ(group.GetLOD(0).screenRelativeHeight, 0.6f);
    EXPECT_FLOAT_EQ(group.GetLOD(1).screenRelativeHeight, 0.3f);
    EXPECT_FLOAT_EQ(group.GetLOD(2).screenRelativeHeight, 0.1f);
    EXPECT_EQ(group.GetLOD(0).fadeTransitionWidth, 0.0f);

    // Nine levels are one more than a group holds; the array is cut to 8 rather than refused.
    std::vector<LODGroup::LOD> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(Level(0.9f - 0.1f * static_cast<float>(i), {}));
    group.SetLODArray(nine);
    EXPECT_EQ(group.GetLODCount(), 8);

    // The old form stored a fade mode per level, while a group has a single one. The mode set on
    // level 0 must become the group's, and heights and fade widths must carry over level by level.
    struct Case
    {
        int oldMode;
        int loaded;
    } cases[] = {{1, kLODFadeModeSpeedTree}, {2, kLODFadeModeCrossFade}, {0, kLODFadeModeNone}};
    for (const Case& c : cases)
    {
        LODGroup& old = MakeGroup("old");
        std::vector<LODGroup::LODStruct50> levels(2);
        levels[0].fadeMode = c.oldMode;
        levels[0].screenRelativeHeight = 0.4f;
        levels[1].fadeTransitionWidth = 0.25f;
        old.UpgradeFrom50Asset(levels);
        EXPECT_EQ(old.GetFadeMode(), c.loaded) << c.oldMode;
        ASSERT_EQ(old.GetLODCount(), 2);
        EXPECT_FLOAT_EQ(old.GetLOD(0).screenRelativeHeight, 0.4f);
        EXPECT_FLOAT_EQ(old.GetLOD(1).fadeTransitionWidth, 0.25f);
    }
}

// With size 1 the limits are 2 and 4, so distance 0.5 picks level 0 by itself. Forcing 1 overrides
// that, -1 returns to selection by distance, and 2, past the last level, logs a message and leaves
// that selection working.
TEST_F(LODGroupTest, ForcingALevelShowsItAtAnyDistanceAndAMissingLevelWarns)
{
    LODTestRenderer& fine = MakeRenderer("fine");
    LODTestRenderer& coarse = MakeRenderer("coarse");
    LODGroup& group = MakeGroup("group");
    group.SetLODArray({Level(0.5f, {&fine}), Level(0.25f, {&coarse})});
    ForceLODLevel(group, 1);
    EXPECT_TRUE(DrawnAt(coarse, 0.5f));
    EXPECT_FALSE(DrawnAt(fine, 0.5f));
    ForceLODLevel(group, -1);
    EXPECT_TRUE(DrawnAt(fine, 0.5f));
    CapturedLog log;
    ForceLODLevel(group, 2);
    EXPECT_TRUE(log.Contains("SetLODs: Attempting to force a LOD outside the number available LODs"));
    EXPECT_TRUE(DrawnAt(fine, 0.5f));
}
} // namespace
