#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingUtils.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// A box of planes |x|, |y|, |z| <= 10 (normals inward).
void SetBoxPlanes(CullingParameters& parameters)
{
    const Plane planes[6] = {Plane(1, 0, 0, 10),  Plane(-1, 0, 0, 10), Plane(0, 1, 0, 10),
                             Plane(0, -1, 0, 10), Plane(0, 0, 1, 10),  Plane(0, 0, -1, 10)};
    SetCullingPlanes(parameters, planes, 6);
}

// ---- Node tests ----

struct NodeCase
{
    const char* name;
    uint32_t layer;
    uint32_t mask;
    uint32_t lodMask;
    uint8_t activeLOD;
    int layerCull;
    float distance;
    Vector3f centre;
    float extent;
    bool visible;
};

TEST(VisibilityTest, NodeTestsDecideByLayerLodAndLayerDistance)
{
    const NodeCase cases[] = {
        {"layer 31 with bit 31", 31, 0x80000000u, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, true},
        {"layer 31 without bit 31", 31, 0x7FFFFFFFu, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, false},
        {"layer 32, every bit", 32, ~0u, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, false},
        {"layer 64, every bit", 64, ~0u, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, false},
        {"lodMask 0 ignores the LOD data", 0, ~0u, 0, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, true},
        {"active LOD mask 0", 0, ~0u, 1, 0, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, false},
        {"active LOD matches", 0, ~0u, 2, 6, kLayerCullNone, 0, Vector3f(0, 0, 0), 1, true},
        {"spherical distance 0: no limit", 0, ~0u, 0, 0, kLayerCullSpherical, 0, Vector3f(1000, 0, 0), 1, true},
        {"spherical: centre inside", 0, ~0u, 0, 0, kLayerCullSpherical, 10, Vector3f(9.9f, 0, 0), 1, true},
        {"spherical: centre beyond, box reaching inside", 0, ~0u, 0, 0, kLayerCullSpherical, 10, Vector3f(10.5f, 0, 0),
         5, false},
        {"planar: in front of the layer plane", 0, ~0u, 0, 0, kLayerCullPlanar, 20, Vector3f(0, 0, 15), 1, true},
        {"planar: behind the layer plane", 0, ~0u, 0, 0, kLayerCullPlanar, 20, Vector3f(0, 0, 25), 1, false},
        {"planar: box straddling", 0, ~0u, 0, 0, kLayerCullPlanar, 20, Vector3f(0, 0, 20.5f), 1, true},
    };
    TestRenderer renderer;
    for (const NodeCase& c : cases)
    {
        SceneCullingParameters parameters;
        parameters.cullingMask = c.mask;
        parameters.layerCull = c.layerCull;
        parameters.cullingPlanes[5] = Plane(0, 0, -1, 100); // far plane, looking down +z
        for (float& d : parameters.layerCullDistances)
            d = c.distance;
        const uint8_t masks[2] = {0xFF, c.activeLOD};
        LODDataArray lod[2];
        lod[1].activeLODMask = masks;
        lod[1].groupCount = 2;
        parameters.lodDataArrays = lod;
        SceneNode node;
        node.renderer = &renderer;
        node.layer = c.layer;
        node.lodMask = c.lodMask;
        node.lodGroupManagerIndex = 1;
        node.lodGroupIndex = 1;
        const AABB box(c.centre, Vector3f(c.extent, c.extent, c.extent));
        EXPECT_EQ(IsNodeVisible(node, box, parameters), c.visible) << c.name;
    }
}

TEST(VisibilityTest, NodesWithoutRendererOrBeingRemovedAreNeverVisible)
{
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0u;
    TestRenderer renderer;
    SceneNode empty;
    EXPECT_FALSE(IsNodeVisibleFast(empty, parameters));
    SceneNode disabled;
    disabled.renderer = &renderer;
    disabled.disable = true;
    EXPECT_FALSE(IsNodeVisibleFast(disabled, parameters));
}

TEST(VisibilityTest, SphereCullingWithoutClearOnlySetsBits)
{
    CullingParameters parameters;
    SetBoxPlanes(parameters);
    const Vector4f spheres[3] = {Vector4f(0, 0, 0, 1), Vector4f(50, 0, 0, 1), Vector4f(10.5f, 0, 0, 1)};
    for (bool clear : {false, true})
    {
        uint8_t flags[3] = {0, 0x4 | 0x1, 0x1};
        CullBoundingSpheresWithoutUmbra(parameters, spheres, 0, 3, flags, 0x4, clear);
        EXPECT_EQ(flags[0], 0x4) << clear;
        EXPECT_EQ(flags[1], clear ? 0x1 : 0x5) << clear;
        EXPECT_EQ(flags[2], 0x5) << clear; // touching counts as inside
    }
}

// ---- Scene culling ----

class SceneCullingThreadedTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        GlobalCallbacks::ResetForTests();
        Orvane::DestroyRendererSceneForTests();
        CreateJobSystem(GetParam());
    }
    void TearDown() override
    {
        DestroyJobSystem();
        Orvane::DestroyRendererSceneForTests();
        GlobalCallbacks::ResetForTests();
    }

    // One list of renderers as the scene's dynamic list, culled against the test box.
    void Cull(CullResults& results, const std::vector<SceneNode>& nodes, const std::vector<AABB>& bounds,
              int list = kDynamicRenderers)
    {
        results.Init(nullptr);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        SetBoxPlanes(parameters);
        parameters.cullingMask = m_Mask;
        parameters.renderers[list].nodes = nodes.data();
        parameters.renderers[list].bounds = bounds.data();
        parameters.renderers[list].rendererCount = static_cast<int>(nodes.size());
        results.InitDynamic(parameters.renderers);
        CullScene(parameters, nullptr, results);
    }

    uint32_t m_Mask = ~0u;
};

TEST_P(SceneCullingThreadedTest, AllListsEmptyScheduleNothingAndCallNoTypeCallback)
{
    static int typeCalls;
    typeCalls = 0;
    GlobalCallbacks::Get().afterCullingOfRendererType[0].Register([](BaseRenderer**, size_t, const Camera*)
                                                                  { ++typeCalls; });
    CullResults results;
    JobFence fence;
    SceneCullingParameters parameters;
    CullDynamicScene(fence, JobFence(), parameters, results.sceneCullingOutput);
    EXPECT_FALSE(fence.IsSet());
    Cull(results, {}, {});
    EXPECT_TRUE(results.nodes.empty());
    EXPECT_EQ(typeCalls, 0);
}

std::vector<TestRenderer> MakeRenderers(size_t count)
{
    return std::vector<TestRenderer>(count);
}

// Random boxes and layers against a plain loop over the same tests.
TEST_P(SceneCullingThreadedTest, TheVisibleSetMatchesABruteForceReference)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> position(-15.0f, 15.0f);
    std::uniform_real_distribution<float> size(0.0f, 2.0f);
    std::uniform_int_distribution<int> layer(0, 33);
    const size_t count = 10000;
    std::vector<TestRenderer> renderers = MakeRenderers(count);
    std::vector<SceneNode> nodes(count);
    std::vector<AABB> bounds(count);
    for (size_t i = 0; i < count; ++i)
    {
        nodes[i].renderer = &renderers[i];
        nodes[i].layer = static_cast<uint32_t>(layer(random));
        bounds[i] = AABB(Vector3f(position(random), position(random), position(random)),
                         Vector3f(size(random), size(random), size(random)));
    }
    nodes[17].disable = true;
    m_Mask = 0xF0F0F0F5u;

    CullResults results;
    Cull(results, nodes, bounds);

    Plane planes[6];
    std::copy(results.sceneCullParameters.cullingPlanes, results.sceneCullParameters.cullingPlanes + 6, planes);
    std::vector<int> expected;
    for (size_t i = 0; i < count; ++i)
    {
        const bool inMask = nodes[i].layer < 32 && (m_Mask >> nodes[i].layer) & 1u;
        if (inMask && !nodes[i].disable && IntersectAABBPlaneBounds(bounds[i], planes, 6))
            expected.push_back(static_cast<int>(i));
    }
    ASSERT_GT(expected.size(), 1000u);
    const IndexList& visible = results.sceneCullingOutput.visible[kDynamicRenderers];
    ASSERT_EQ(visible.size, static_cast<int>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), visible.indices));
    ASSERT_EQ(results.nodes.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(results.nodes[k].renderer, &renderers[static_cast<size_t>(expected[k])]) << k;
}

struct EmptySecondRange
{
    static void Callback(const SceneNode*, const AABB*, IndexList& slice, void*)
    {
        // The slice starting at node 256 (the second range) loses everything.
        if (slice.size > 0 && slice.indices[0] >= 256 && slice.indices[0] < 512)
            slice.size = 0;
    }
};

TEST_P(SceneCullingThreadedTest, ACustomCallbackEmptyingItsSliceRemovesOnlyThatRange)
{
    const size_t count = 1024;
    std::vector<TestRenderer> renderers = MakeRenderers(count);
    std::vector<SceneNode> nodes(count);
    std::vector<AABB> bounds(count, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    for (size_t i = 0; i < count; ++i)
        nodes[i].renderer = &renderers[i];
    CullResults results;
    results.sceneCullParameters.customCullCallback = &EmptySecondRange::Callback;
    Cull(results, nodes, bounds);
    const IndexList& visible = results.sceneCullingOutput.visible[kDynamicRenderers];
    const int ranges = CalculateJobCountWithMinIndicesPerJob(static_cast<int>(count), 256);
    if (ranges == 1)
    {
        // One range holding node 0: the callback keeps it whole.
        EXPECT_EQ(visible.size, 1024);
        return;
    }
    ASSERT_EQ(visible.size, 1024 - 256);
    for (int k = 0; k < visible.size; ++k)
        ASSERT_EQ(visible.indices[k], k < 256 ? k : k + 256) << k;
}

TEST_P(SceneCullingThreadedTest, ARendererAddedInOnWillRenderObjectIsRefused)
{
    struct AddingRenderer : TestRenderer
    {
        void SendWillRenderObjectMessage() override
        {
            ++messages;
            added = Orvane::GetRendererScene().AddRenderer(&other);
        }
        TestRenderer other;
        int added = 0;
        int messages = 0;
    };
    AddingRenderer renderer;
    std::vector<SceneNode> nodes(1);
    nodes[0].renderer = &renderer;
    nodes[0].needsCullCallback = true;
    std::vector<AABB> bounds(1, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    CullResults results;
    Cull(results, nodes, bounds, kCameraIntermediateRenderers);
    EXPECT_EQ(renderer.messages, 1);
    EXPECT_EQ(renderer.added, -1);
    EXPECT_EQ(Orvane::GetRendererScene().GetNodeCount(), 0);
    EXPECT_FALSE(Orvane::GetRendererScene().IsAddRemoveBlocked());
}

TEST_P(SceneCullingThreadedTest, OnlyTypesWithACallbackCollectTheirVisibleRenderers)
{
    static std::vector<size_t> counts;
    counts.clear();
    GlobalCallbacks::Get().afterCullingOfRendererType[2].Register([](BaseRenderer**, size_t count, const Camera*)
                                                                  { counts.push_back(count); });
    TestRenderer typeTwo(2), typeThree(3), hidden(2);
    std::vector<SceneNode> nodes(3);
    nodes[0].renderer = &typeTwo;
    nodes[1].renderer = &typeThree;
    nodes[2].renderer = &hidden;
    std::vector<AABB> bounds = {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)),
                                AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1))};
    CullResults results;
    Cull(results, nodes, bounds);
    ASSERT_EQ(results.visibleByRendererType[2].size(), 1u);
    EXPECT_EQ(results.visibleByRendererType[2][0], &typeTwo);
    EXPECT_TRUE(results.visibleByRendererType[3].empty());
    EXPECT_EQ(counts, std::vector<size_t>{1});
    // Culling copies each visible renderer's placement into its node.
    ASSERT_EQ(results.nodes.size(), 2u);
    EXPECT_EQ(typeTwo.updateCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Workers, SceneCullingThreadedTest, ::testing::Values(0, 1, 7));
} // namespace
