/*
 * Tests the culling of lights and of shadow casters: which lights a view lists and in what order,
 * which of them reach each object, and which objects can throw a shadow into the view. Some tests
 * use tables of hand-worked numbers, others work out the answer in a plain loop and compare it
 * with the jobs' output, often bit for bit. Lights are reference counted: NewLight gives the
 * caller one reference, which is released by the test, handed to an ActiveLights by Activate, or
 * dropped once the light manager has its own. The manager and renderer scene are shared, so
 * fixtures reset them.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingUtils.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
// ---- Helpers ----

SharedLightData* NewLight(int type, float intensity, const Vector3f& position = Vector3f(0, 0, 0), float range = 10.0f)
{
    // The caller owns the one reference of the new light. The position goes in through the matrix,
    // since Activate and the culling read it back as m_WorldPosition.
    SharedLightData* light = ORVANE_NEW(SharedLightData, kMemDefault)();
    light->m_Type = type;
    light->m_Intensity = intensity;
    light->m_Range = range;
    Matrix4x4f placement;
    placement.SetTranslate(position);
    light->SetLocalToWorld(placement);
    return light;
}

// The light as light culling would list it; the active lights own the reference.
ActiveLight& Activate(ActiveLights& lights, SharedLightData* light)
{
    lights.lights.emplace_back();
    ActiveLight& active = lights.lights.back();
    // The pointer is stored without adding a reference: the caller's own passes to the list, so
    // the caller must not release the light again.
    active.light = light;
    active.cullingMask = light->m_CullingMask;
    active.renderMode = light->m_RenderMode;
    active.type = light->m_Type;
    active.visibilityIntensity = light->GetLuminance();
    const Vector3f& p = light->m_WorldPosition;
    // Sphere and box both come from the plain range. For a spot light that box is far larger than
    // its cone, so the test that uses a spot puts a tighter one in its place.
    active.boundingSphere = Vector4f(p.x, p.y, p.z, light->m_Range);
    active.boundingBox = AABB(p, Vector3f(light->m_Range, light->m_Range, light->m_Range));
    return active;
}

VisibleNode NodeAt(TestRenderer& renderer, const Vector3f& position, float halfSize = 0.5f)
{
    // The local bounds are set before the renderer is placed, so that the transform info copied
    // into the node belongs to the new bounds and position. The node keeps a bare pointer, and the
    // renderer must therefore outlive it.
    renderer.localBounds = AABB(Vector3f(0, 0, 0), Vector3f(halfSize, halfSize, halfSize));
    renderer.Place(Matrix4x4f().SetTranslate(position));
    VisibleNode node;
    node.renderer = &renderer;
    node.transformInfo = renderer.GetTransformInfo();
    return node;
}

// The lights of node n are the slice of lights from offsets[n] up to but not including offsets[n +
// 1], so there is one offset more than there are nodes. Two nodes with three lights each give the
// offsets 0, 3 and 6.
struct PerObjectOutput
{
    dynamic_array<CulledLight> lights{kMemTempJobAlloc};
    dynamic_array<uint32_t> offsets = dynamic_array<uint32_t>(kMemTempJobAlloc);

    // Returns indices into the active lights, in the order the culling sorted them. It reads the
    // offset after the node's own, so it must not be called when the offsets came back empty.
    std::vector<uint32_t> LightsOf(size_t node) const
    {
        std::vector<uint32_t> out;
        for (uint32_t k = offsets[node]; k < offsets[node + 1]; ++k)
            out.push_back(lights[k].lightIndex);
        return out;
    }
};

void CullPerObject(int path, dynamic_array<VisibleNode>& nodes, const ActiveLights& lights, PerObjectOutput& out)
{
    // The output may be read only once the jobs are done. When nothing was scheduled the fence
    // stays unset and there is nothing to wait for. The path number is 0 for vertex lit, 1 for
    // forward and 2 for the light pre-pass.
    JobFence fence;
    CullAllPerObjectLights(fence, path, nodes, lights, out.lights, out.offsets);
    if (fence.IsSet())
        CompleteFenceInternal(fence);
}

// An orthographic view down -z over x, y in [-10, 10] and depth 0.1 to 100, with shadows to
// depth 50.
void SetViewBox(SceneCullingParameters& parameters, ShadowCullData& cullData)
{
    Matrix4x4f projection;
    projection.SetOrtho(-10, 10, -10, 10, 0.1f, 100.0f);
    Plane planes[6];
    // The planes come out with left at 0, bottom at 2, near at 4 and far at 5, an order the tests
    // further down rely on when they pick planes by number.
    ExtractProjectionPlanes(projection, planes);
    SetCullingPlanes(parameters, planes, 6);
    // The camera sits at the origin without rotation, so the projection alone takes world space to
    // clip space.
    parameters.worldToClipMatrix = projection;
    parameters.cullingMask = ~0u;
    parameters.cullLights = true;
    parameters.renderingPath = 1;
    parameters.isForwardRenderingPath = true;
    cullData.cameraWorldToClip = projection;
    cullData.viewDir = Vector3f(0, 0, -1);
    cullData.projectionNear = 0.1f;
    cullData.projectionFar = 100.0f;
    cullData.shadowDistance = 50.0f;
    for (int i = 0; i < 6; ++i)
        cullData.cullingPlanes[i] = planes[i];
    // Only the shadow data gets the shorter far plane. Its normal is (0, 0, 1), so a distance of
    // 50 keeps what has z >= -50, while the planes in the parameters still reach to depth 100.
    cullData.cullingPlanes[5].distance = 50.0f;
    cullData.layerCullPlaneNormal = planes[5].normal;
    cullData.baseFarDistance = 0.0f;
    // A pointer into the caller's parameters, which must therefore live at least as long as the
    // shadow data.
    cullData.sceneCullParameters = &parameters;
}

// ---- Per-object lights ----

class PerObjectLightsTest : public ::testing::Test
{
protected:
    void TearDown() override { ResetLightManagerForTests(); }
    ActiveLights m_Lights;
    // Nodes point at these renderers, so each has its own allocation: the vector may grow without
    // moving them.
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    TestRenderer& NewRenderer()
    {
        m_Renderers.push_back(std::make_unique<TestRenderer>());
        return *m_Renderers.back();
    }
};

TEST_F(PerObjectLightsTest, DirectionalLightsReachEveryObjectInTheirMaskBrightestFirstShadowsWeighted16)
{
    SharedLightData* bright = NewLight(kLightDirectional, 1.5f);
    SharedLightData* shadowed = NewLight(kLightDirectional, 0.2f);
    shadowed->m_Shadows.m_Type = kShadowSoft;
    SharedLightData* otherLayer = NewLight(kLightDirectional, 5.0f);
    // Lights layer 3 alone, and the renderers here are not on it. Being by far the brightest, it
    // would come first if the mask were ignored.
    otherLayer->m_CullingMask = 1u << 3;
    SharedLightData* dim = NewLight(kLightDirectional, 0.5f);
    for (SharedLightData* light : {bright, shadowed, otherLayer, dim})
        Activate(m_Lights, light);
    // The list is read as consecutive groups: directional lights, spots and points of the first
    // group, then spots and points of the second. Tests that fill it by hand must add the lights
    // in that order and set the counts to match.
    m_Lights.directionalCount = 4;

    dynamic_array<VisibleNode> nodes(kMemTempJobAlloc);
    nodes.push_back(NodeAt(NewRenderer(), Vector3f(0, 0, -5)));
    nodes.push_back(NodeAt(NewRenderer(), Vector3f(1000, 0, -5)));
    PerObjectOutput out;
    CullPerObject(1, nodes, m_Lights, out);
    ASSERT_EQ(out.offsets.size(), 3u);
    // 0.2 x 16 = 3.2 beats 1.5; the layer-3 light is left out; distance does not matter.
    EXPECT_EQ(out.LightsOf(0), (std::vector<uint32_t>{1, 0, 3}));
    EXPECT_EQ(out.LightsOf(1), (std::vector<uint32_t>{1, 0, 3}));
    EXPECT_FLOAT_EQ(out.lights[0].weight, 0.2f * 16.0f);
    EXPECT_EQ(out.offsets[2], out.lights.size());
    EXPECT_FALSE(nodes[0].hasLightsOfSecondGroup);
}

TEST_F(PerObjectLightsTest, ForcedPixelLightsSortFirstAndForcedVertexLightsLast)
{
    // All four lights are 1 away from the object's centre and so are dimmed alike, to 6.4, 0.08,
    // 40 and 0.008. By weight alone the order would be 2, 0, 1, 3; the render modes move light 1
    // to the front and light 2 to the end.
    SharedLightData* strong = NewLight(kLightPoint, 8.0f, Vector3f(0, 0, -4));
    SharedLightData* important = NewLight(kLightPoint, 0.1f, Vector3f(0, 0, -6));
    important->m_RenderMode = kLightRenderModeImportant;
    SharedLightData* notImportant = NewLight(kLightPoint, 50.0f, Vector3f(0, 1, -5));
    notImportant->m_RenderMode = kLightRenderModeNotImportant;
    SharedLightData* weak = NewLight(kLightPoint, 0.01f, Vector3f(1, 0, -5));
    for (SharedLightData* light : {strong, important, notImportant, weak})
        Activate(m_Lights, light);
    m_Lights.firstPointCount = 4;
    dynamic_array<VisibleNode> nodes(kMemTempJobAlloc);
    nodes.push_back(NodeAt(NewRenderer(), Vector3f(0, 0, -5)));
    PerObjectOutput out;
    CullPerObject(1, nodes, m_Lights, out);
    EXPECT_EQ(out.LightsOf(0), (std::vector<uint32_t>{1, 0, 3, 2}));
    // Attenuated by the distance to the object's centre: 1 / (1 + 25 * 1 / 100).
    EXPECT_FLOAT_EQ(out.lights[1].weight, 8.0f / 1.25f);
}

TEST_F(PerObjectLightsTest, LocalLightsMustTouchTheObjectAndTheSecondGroupIsFlagged)
{
    // The object fills z -5.5 to -4.5. The near light reaches from z -12 to -4 and touches it, the
    // far one ends at z -26, and the third, centred at x = -3, reaches x = 1 and touches it too.
    SharedLightData* near = NewLight(kLightPoint, 1.0f, Vector3f(0, 0, -8), 4.0f);
    SharedLightData* far = NewLight(kLightPoint, 1.0f, Vector3f(0, 0, -30), 4.0f);
    SharedLightData* offscreen = NewLight(kLightPoint, 1.0f, Vector3f(-3, 0, -5), 4.0f);
    // A spot light at (0, 0, 0) looking down -z (its +z turned round) with a 30 degree cone.
    SharedLightData* spot = NewLight(kLightSpot, 1.0f, Vector3f(0, 0, 0), 20.0f);
    spot->SetLocalToWorld(Matrix4x4f().SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f),
                                              Vector3f(1, 1, 1)));
    spot->SetSpotAngle(30.0f);
    Activate(m_Lights, spot);
    Activate(m_Lights, near);
    Activate(m_Lights, far);
    Activate(m_Lights, offscreen);
    m_Lights.firstSpotCount = 1;
    m_Lights.firstPointCount = 2;
    m_Lights.secondPointCount = 1;
    // Replaces the box of 20 in every direction that Activate gave the spot by the box around the
    // five points of its cone.
    Vector3f cone[5];
    CalculateSpotLightBounds(*spot, cone);
    MinMaxAABB box(cone[0], cone[0]);
    for (const Vector3f& p : cone)
        box.Encapsulate(p);
    m_Lights.lights[0].boundingBox = AABB(box);

    // The second object begins at x = 4.25. At its depth of about 6 the cone, with a half angle of
    // 15 degrees, is only some 1.6 wide to each side, and the nearest point light is about 4.6
    // away with a range of 4.
    dynamic_array<VisibleNode> nodes(kMemTempJobAlloc);
    nodes.push_back(NodeAt(NewRenderer(), Vector3f(0, 0, -5)));
    // Inside the spot's box but outside its cone; no point light reaches it.
    nodes.push_back(NodeAt(NewRenderer(), Vector3f(4.5f, 0, -6), 0.25f));
    PerObjectOutput out;
    CullPerObject(1, nodes, m_Lights, out);
    EXPECT_EQ(out.LightsOf(0).size(), 3u);
    std::vector<uint32_t> lit = out.LightsOf(0);
    // Sorted because this test asks which lights reach the object, not in what order they come.
    std::sort(lit.begin(), lit.end());
    EXPECT_EQ(lit, (std::vector<uint32_t>{0, 1, 3}));
    // Light 3 is the one entry of the second group, and it reaches this object. The other object
    // has no lights at all and so no flag.
    EXPECT_TRUE(nodes[0].hasLightsOfSecondGroup);
    EXPECT_TRUE(out.LightsOf(1).empty());
    EXPECT_FALSE(nodes[1].hasLightsOfSecondGroup);
}

TEST_F(PerObjectLightsTest, ALightmappedObjectGetsNoLightAlreadyInItsLightmap)
{
    SharedLightData* mixed = NewLight(kLightDirectional, 1.0f);
    SharedLightData* realtime = NewLight(kLightDirectional, 0.5f);
    // Type 1 is a mixed light, type 0 one that is not baked. The object with a lightmap index must
    // drop the first, as the lightmap already holds its light; the object without one keeps both.
    Activate(m_Lights, mixed).lightmapBakeType = 1;
    Activate(m_Lights, realtime);
    m_Lights.directionalCount = 2;
    dynamic_array<VisibleNode> nodes(kMemTempJobAlloc);
    TestRenderer& lightmapped = NewRenderer();
    lightmapped.SetLightmapIndexIntNoDirty(3, kStaticLightmap);
    nodes.push_back(NodeAt(lightmapped, Vector3f(0, 0, 0)));
    nodes.push_back(NodeAt(NewRenderer(), Vector3f(0, 0, 0)));
    PerObjectOutput out;
    CullPerObject(1, nodes, m_Lights, out);
    EXPECT_EQ(out.LightsOf(0), (std::vector<uint32_t>{1}));
    EXPECT_EQ(out.LightsOf(1), (std::vector<uint32_t>{0, 1}));
}

struct ProbeLitRenderer : TestRenderer
{
    ProbeLitRenderer() { m_UseLightProbes = 1; }
};

TEST_F(PerObjectLightsTest, AProbeLitObjectSkipsBakedLightsOnlyWhileTheScenesProbesAreBakedAndBuilt)
{
    SharedLightData* mixed = NewLight(kLightDirectional, 1.0f);
    SharedLightData* realtime = NewLight(kLightDirectional, 0.5f);
    Activate(m_Lights, mixed).lightmapBakeType = 1;
    Activate(m_Lights, realtime);
    m_Lights.directionalCount = 2;
    // A baked light is skipped when there are settings, probe positions and tetrahedra and the
    // path is not vertex lit. The second, third and fifth rows each lack just one of these, so
    // each condition is seen to matter by itself.
    struct Case
    {
        const char* name;
        bool hasSettings, tetrahedra, baked;
        int path;
        std::vector<uint32_t> lit;
    } cases[] = {
        {"no lightmap settings", false, false, false, 1, {0, 1}},
        {"probes baked, no tetrahedra", true, false, true, 1, {0, 1}},
        {"tetrahedra, not baked", true, true, false, 1, {0, 1}},
        {"baked and built", true, true, true, 1, {1}},
        {"baked and built, vertex lit", true, true, true, 0, {0, 1}},
    };
    // The settings and the probe asset are objects: the probe reference resolves through the registry.
    ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses);
    for (const Case& c : cases)
    {
        // A probe asset with one probe when baked and one tetrahedron when built.
        LightProbes* probes = ObjectTransferTesting::Produce<LightProbes>();
        if (c.baked)
            probes->GetData().m_Positions.push_back(Vector3f(0.0f, 0.0f, 0.0f));
        if (c.tetrahedra)
            probes->GetData().m_Tetrahedralization.m_Tetrahedra.push_back(Tetrahedron());
        LightmapSettings* settings = ObjectTransferTesting::Produce<LightmapSettings>();
        settings->SetLightProbes(probes);
        // The settings object is made in every case; a case without settings merely leaves the
        // manager slot null.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, c.hasSettings ? settings : nullptr);
        ProbeLitRenderer renderer;
        dynamic_array<VisibleNode> nodes(kMemTempJobAlloc);
        nodes.push_back(NodeAt(renderer, Vector3f(0, 0, 0)));
        PerObjectOutput out;
        CullPerObject(c.path, nodes, m_Lights, out);
        EXPECT_EQ(out.LightsOf(0), c.lit) << c.name;
        // The slot is emptied before the settings die, so it never points at a destroyed object,
        // and the settings go before the probes they refer to.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        DestroySingleObject(settings);
        DestroySingleObject(probes);
    }
    ObjectModelTesting::StopObjectModel();
}

TEST_F(PerObjectLightsTest, WithoutLightsOrNodesNothingIsScheduledAndTheListsStayEmpty)
{
    dynamic_array<VisibleNode> nodes(kMemTempJobAlloc);
    nodes.push_back(NodeAt(NewRenderer(), Vector3f(0, 0, 0)));
    PerObjectOutput out;
    // A leftover value from an earlier cull: the call has to empty the offsets even when it
    // returns without scheduling anything.
    out.offsets.push_back(7);
    JobFence fence;
    CullAllPerObjectLights(fence, 1, nodes, m_Lights, out.lights, out.offsets);
    EXPECT_FALSE(fence.IsSet());
    EXPECT_TRUE(out.lights.empty());
    EXPECT_TRUE(out.offsets.empty());

    // Now the other way round, a light but no node to be lit.
    Activate(m_Lights, NewLight(kLightDirectional, 1.0f));
    m_Lights.directionalCount = 1;
    dynamic_array<VisibleNode> none(kMemTempJobAlloc);
    CullAllPerObjectLights(fence, 1, none, m_Lights, out.lights, out.offsets);
    EXPECT_FALSE(fence.IsSet());
    EXPECT_TRUE(out.offsets.empty());
}

TEST_F(PerObjectLightsTest, ShadowRangeIsTheSphereWhenUsedAndTheShadowPlaneOtherwise)
{
    ShadowCullData data;
    data.cullingPlanes[5] = Plane(Vector3f(0, 0, 1), 50.0f); // inside while z >= -50
    // The first box spans z -49.5 to -48.5, inside the plane at -50. The second ends at -51.5 and
    // lies wholly beyond it.
    EXPECT_TRUE(IsObjectWithinShadowRange(data, AABB(Vector3f(0, 0, -49), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_FALSE(IsObjectWithinShadowRange(data, AABB(Vector3f(0, 0, -52), Vector3f(0.5f, 0.5f, 0.5f))));
    data.useSphereCulling = true;
    // The sphere covers z -110 to -90 and takes the plane's place altogether: the box at -95
    // counts although the plane would refuse it, and the one at -49 no longer does. The box at -89
    // reaches to -91 and so touches the sphere.
    data.shadowCullCenter = Vector3f(0, 0, -100);
    data.shadowCullRadius = 10.0f;
    // The squared radius is a field of its own and has to be kept in step with the radius.
    data.shadowCullSquareRadius = 100.0f;
    EXPECT_TRUE(IsObjectWithinShadowRange(data, AABB(Vector3f(0, 0, -95), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_TRUE(IsObjectWithinShadowRange(data, AABB(Vector3f(0, 0, -89), Vector3f(2, 2, 2)))) << "reaches in";
    EXPECT_FALSE(IsObjectWithinShadowRange(data, AABB(Vector3f(0, 0, -49), Vector3f(0.5f, 0.5f, 0.5f))));
}

// ---- Active lights ----

TEST_F(PerObjectLightsTest, TheMainLightIsTheBrightestNotForcedPerVertexFirstAmongEquals)
{
    // In the second row the shadowed light weighs 0.1 x 16 = 1.6 and so beats 1.5. In the third
    // the light of 9 is passed over for its render mode, and the 0.5 leads.
    struct Case
    {
        const char* name;
        float intensities[3];
        int shadowed;
        int vertexOnly;
        int main;
    } cases[] = {
        {"equal: the first", {1.0f, 1.0f, 0.5f}, -1, -1, 0},
        {"a shadowed 0.1 beats 1.5", {1.5f, 0.1f, 0.5f}, 1, -1, 1},
        {"forced per-vertex never leads", {0.5f, 9.0f, 0.4f}, -1, 1, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<SharedLightData*> lights;
        for (int i = 0; i < 3; ++i)
        {
            lights.push_back(NewLight(kLightDirectional, c.intensities[i]));
            if (i == c.shadowed)
                lights.back()->m_Shadows.m_Type = kShadowHard;
            if (i == c.vertexOnly)
                lights.back()->m_RenderMode = kLightRenderModeNotImportant;
        }
        EXPECT_EQ(GetBrightestDirectionalLightIndex(lights.data(), 3), c.main) << c.name;
        ActiveLights active;
        AddDirectionalLights(lights.data(), 3, active);
        EXPECT_TRUE(active.hasMainLight);
        // The main light moves to entry 0 and the others follow. Even the light that may not lead
        // is still listed and counted.
        EXPECT_EQ(active.directionalCount, 3) << "every light is listed";
        EXPECT_EQ(active.lights[0].light, lights[c.main]) << c.name;
        EXPECT_EQ(active.anyDirectionalCastsShadows, c.shadowed >= 0);
        // The active list holds references of its own, so the test can give up its references
        // while that list is still alive.
        for (SharedLightData* light : lights)
            light->Release(kMemDefault);
    }
}

// The parameter is the number of workers handed to CreateJobSystem, so each test runs with several
// degrees of parallelism and must give the same results in all of them.
class LightCullingThreadedTest : public ::testing::TestWithParam<int>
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
        // The job system goes first, so that no job can still be running when the lights and the
        // scene are taken down.
        DestroyJobSystem();
        ResetLightManagerForTests();
        Orvane::DestroyRendererSceneForTests();
        GlobalCallbacks::ResetForTests();
    }
    void AddToManager(SharedLightData* light)
    {
        // The manager takes a reference of its own, and the test's is then dropped. A bare pointer
        // kept by a test stays good for as long as the manager, or some results, still hold the
        // light.
        GetLightManager().AddLight(light);
        light->Release(kMemDefault);
    }
    // Culls one dynamic list of renderers against the view box with the manager's lights.
    void Cull(CullResults& results, std::vector<SceneNode>& nodes, std::vector<AABB>& bounds)
    {
        results.Init(nullptr);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        results.shadowCullData = ORVANE_NEW(ShadowCullData, kMemTempAlloc)();
        SetViewBox(parameters, *results.shadowCullData);
        // The cull data points straight into the caller's vectors, so they must outlive the cull.
        // They may be empty, which leaves a cull of lights alone.
        parameters.renderers[kDynamicRenderers] =
            RendererCullData{bounds.data(), nodes.data(), static_cast<int>(nodes.size())};
        // The order matters: the dynamic lists are set up from the renderers given just above,
        // CullScene then schedules the work, and the results may not be read before the fences are
        // synced.
        results.InitDynamic(parameters.renderers);
        CullScene(parameters, nullptr, results);
        SyncFenceCullResults(results);
    }
};

TEST_P(LightCullingThreadedTest, LocalLightsNearTheViewFadeAndFartherOnesAreDropped)
{
    // Radius 10; the view's right edge is x = 10.
    AddToManager(NewLight(kLightPoint, 1.0f, Vector3f(0, 0, -20), 10.0f));
    // This light is 15 beyond the right edge, 5 more than its radius, so it fades to 1 - 5 / 10 =
    // 0.5. The next one, at x = 30, is 20 away, twice its radius, where the fade reaches 0 and the
    // light is dropped.
    AddToManager(NewLight(kLightPoint, 1.0f, Vector3f(25, 0, -20), 10.0f));
    AddToManager(NewLight(kLightPoint, 1.0f, Vector3f(30, 0, -20), 10.0f));
    // Right in the middle of the view, but too dim to be listed at all.
    SharedLightData* dark = NewLight(kLightPoint, 0.0005f, Vector3f(0, 0, -20), 10.0f);
    AddToManager(dark);
    CullResults results;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    Cull(results, nodes, bounds);
    const ActiveLights& active = results.activeLights;
    EXPECT_EQ(active.directionalCount, 0);
    ASSERT_EQ(active.firstPointCount, 1);
    ASSERT_EQ(active.secondPointCount, 1);
    const ActiveLight& on = active.lights[0];
    EXPECT_TRUE(on.isOnScreen);
    // A sphere of radius 10 about x = 0 spans the view from edge to edge, so its rectangle is as
    // wide as the whole screen.
    EXPECT_FLOAT_EQ(on.screenRect.width, 1.0f);
    EXPECT_FALSE(on.intersectsNear);
    EXPECT_FALSE(on.intersectsFar);
    const ActiveLight& off = active.lights[1];
    EXPECT_FALSE(off.isOnScreen);
    EXPECT_NEAR(off.fade, 0.5f, 1e-5f);
    EXPECT_EQ(off.screenRect.width, 0.0f);
}

TEST_P(LightCullingThreadedTest, ADirectionalShadowKeepsCastersOnTheLightsSideOfTheView)
{
    SharedLightData* sun = NewLight(kLightDirectional, 1.0f);
    sun->m_Shadows.m_Type = kShadowHard;
    // Shining straight down.
    sun->SetLocalToWorld(Matrix4x4f().SetTRS(
        Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.14159265f / 2.0f), Vector3f(1, 1, 1)));
    // Confirms that the quarter turn about x really points the light's forward axis down; the
    // choice of casters below depends on it.
    ASSERT_NEAR(sun->m_WorldDirection.y, -1.0f, 1e-5f);
    AddToManager(sun);
    // Reaches z -18 to -8, so it lights the two boxes around z = -10 and adds a second entry to
    // each of their light slices.
    AddToManager(NewLight(kLightPoint, 1.0f, Vector3f(0, 0, -13), 5.0f));

    std::vector<TestRenderer> renderers(4);
    // The first box is in the view, the second far above, the third far below and the fourth in
    // the same place as the first but with casting turned off. With light falling downwards, the
    // shadow of the third moves away from the view.
    const Vector3f places[4] = {Vector3f(0, 0, -10), Vector3f(0, 40, -10), Vector3f(0, -40, -10), Vector3f(0, 0, -10)};
    renderers[3].SetShadowCastingMode(kShadowCastingOff);
    std::vector<SceneNode> nodes(4);
    std::vector<AABB> bounds(4);
    for (int i = 0; i < 4; ++i)
    {
        renderers[i].localBounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        renderers[i].Place(Matrix4x4f().SetTranslate(places[i]));
        nodes[i].renderer = &renderers[i];
        renderers[i].GetWorldAABB(bounds[i]);
    }
    CullResults results;
    Cull(results, nodes, bounds);
    ASSERT_EQ(results.shadowedLights.size(), 1u);
    const ShadowedLight& shadowed = results.shadowedLights[0];
    // The link runs both ways: the shadowed light knows its active light by index, and that active
    // light points back at it.
    EXPECT_EQ(results.activeLights.lights[shadowed.lightIndex].shadowedLight, &shadowed);
    const IndexList& casters = shadowed.casterOutput.visible[kDynamicRenderers];
    ASSERT_EQ(casters.size, 2);
    EXPECT_EQ(casters.indices[0], 0);
    EXPECT_EQ(casters.indices[1], 1) << "above the view, its shadow falls into it";

    // Two visible nodes, each lit by the sun and the point light.
    ASSERT_EQ(results.nodes.size(), 2u);
    ASSERT_EQ(results.perObjectLightOffsets.size(), results.nodes.size() + 1);
    EXPECT_EQ(results.perObjectLightOffsets.back(), results.perObjectLights.size());
    EXPECT_EQ(results.perObjectLightOffsets[1] - results.perObjectLightOffsets[0], 2u);
    EXPECT_EQ(results.perObjectLightOffsets[2] - results.perObjectLightOffsets[1], 2u);
}

TEST_P(LightCullingThreadedTest, PerObjectSlicesDoNotDependOnTheWorkerCount)
{
    // A fixed seed, so every worker count is given the same scene.
    std::mt19937 random(84);
    std::uniform_real_distribution<float> coordinate(-30.0f, 30.0f);
    ActiveLights lights;
    for (int i = 0; i < 40; ++i)
    {
        const int type = i < 4 ? kLightDirectional : kLightPoint;
        SharedLightData* light =
            NewLight(type, 0.5f + (i % 7) * 0.25f, Vector3f{coordinate(random), coordinate(random), coordinate(random)},
                     3.0f + (i % 5));
        // Every ninth light shines on layer 1 alone, while the renderers are spread over layers 0
        // to 2. The slices therefore differ in length, which makes a wrong offset easy to notice.
        light->m_CullingMask = i % 9 == 0 ? 0x2u : ~0u;
        Activate(lights, light).renderMode = i % 11 == 0 ? kLightRenderModeImportant : kLightRenderModeAuto;
    }
    // The 40 lights are split by hand into 4 directional ones, 26 points of the first group and 10
    // of the second. The sum must match the list, as the groups are found by these counts.
    lights.directionalCount = 4;
    lights.firstPointCount = 26;
    lights.secondPointCount = 10;
    // Given its full size at once, because the nodes point at its elements and a later
    // reallocation would leave them dangling.
    std::vector<TestRenderer> renderers(1500);
    dynamic_array<VisibleNode> nodes(kMemTempJobAlloc);
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        renderers[i].layer = static_cast<int>(i % 3);
        nodes.push_back(NodeAt(renderers[i], Vector3f{coordinate(random), coordinate(random), coordinate(random)}));
    }
    PerObjectOutput out;
    CullPerObject(1, nodes, lights, out);
    std::vector<uint32_t> got;
    for (const CulledLight& light : out.lights)
        got.push_back(light.lightIndex);

    // Without a job system every job runs in turn on this thread.
    DestroyJobSystem();
    PerObjectOutput inline_;
    CullPerObject(1, nodes, lights, inline_);
    // Started again because TearDown expects a job system it can destroy.
    CreateJobSystem(GetParam());
    std::vector<uint32_t> expected;
    for (const CulledLight& light : inline_.lights)
        expected.push_back(light.lightIndex);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(std::vector<uint32_t>(out.offsets.begin(), out.offsets.end()),
              std::vector<uint32_t>(inline_.offsets.begin(), inline_.offsets.end()));
    EXPECT_GT(expected.size(), nodes.size()) << "the scene is lit";
}

TEST_P(LightCullingThreadedTest, CullsOfDifferentSizesInTurnListTheLightsThePlainTestsFind)
{
    // Each cull of a thread reuses the lists of the one before, small culls test their one
    // block on the calling thread, large ones in jobs: a cull after a larger or a smaller one
    // must list exactly what plain per-light tests of its own lights find, in the same order.
    struct Expected
    {
        const SharedLightData* light;
        int index;
        bool onScreen;
        Rectf rect;
        float fade;
    };
    std::mt19937 random(125);
    std::uniform_real_distribution<float> xy(-25.0f, 25.0f), z(-90.0f, 10.0f), range(1.0f, 8.0f);
    const int sizes[] = {20, 700, 5, 100, 31, 32, 20};
    for (int count : sizes)
    {
        // Empties the manager, so this round sees its own lights alone. The pointers collected in
        // an earlier round are not used again.
        ResetLightManagerForTests();
        std::vector<SharedLightData*> lights;
        for (int i = 0; i < count; ++i)
        {
            const Vector3f position{xy(random), xy(random), z(random)};
            SharedLightData* light = NewLight(i % 3 == 0 ? kLightSpot : kLightPoint, 1.0f, position, range(random));
            // Called before the light's derived values, such as m_InvCosHalfSpotAngle, are read
            // for the expected result below.
            light->Precalc();
            lights.push_back(light);
            AddToManager(light);
        }
        CullResults results;
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
        Cull(results, nodes, bounds);

        SceneCullingParameters parameters;
        ShadowCullData cullData;
        SetViewBox(parameters, cullData);
        // First-group lights and lights without pixels are kept apart by type, index 0 for spots
        // and 1 for points. The faded ones stay in one list, in the order in which they were
        // added.
        std::vector<Expected> first[2], faded, withoutPixels[2];
        for (int i = 0; i < count; ++i)
        {
            const SharedLightData& light = *lights[static_cast<size_t>(i)];
            const int type = light.m_Type == kLightSpot ? 0 : 1;
            // A spot light's sphere is centred on its tip, so its radius is the range divided by
            // the cosine of half the angle, which reaches the rim of the cone.
            const float r = type == 0 ? light.m_Range * light.m_InvCosHalfSpotAngle : light.m_Range;
            // The largest distance by which the centre lies outside any one plane, or 0 when it is
            // inside them all.
            float d = 0.0f;
            for (int p = 0; p < parameters.cullingPlaneCount; ++p)
                d = std::max(d, -(Dot(parameters.cullingPlanes[p].normal, light.m_WorldPosition) +
                                  parameters.cullingPlanes[p].distance));
            // Closer than the radius, the sphere touches the view. A light that touches it but
            // whose rectangle is thinner than 1e-5 in either direction goes into no list at all.
            if (d < r)
            {
                Rectf rect;
                if (!CalculateLightScreenBounds(cullData, light, rect))
                    withoutPixels[type].push_back({&light, i, false, Rectf(0, 0, 0, 0), 1.0f});
                else if (rect.width > 1e-5f && rect.height > 1e-5f)
                    first[type].push_back({&light, i, true, rect, 1.0f});
            }
            else if (d < 2.0f * r)
            {
                // The fade falls in a straight line from 1 at one radius to 0 at two. With a
                // radius of 4 and a distance of 5 it is 1 - 1 / 4 = 0.75.
                faded.push_back({&light, i, false, Rectf(0, 0, 0, 0), 1.0f - (d - r) / r});
            }
        }
        // The second groups: the faded lights, then those without pixels, spots before points.
        std::vector<Expected> offscreen = faded;
        for (const std::vector<Expected>& group : withoutPixels)
            offscreen.insert(offscreen.end(), group.begin(), group.end());
        std::vector<Expected> expected = first[0];
        expected.insert(expected.end(), first[1].begin(), first[1].end());
        // Picks out the spots first and then the points, without disturbing the order within each
        // type, so the faded ones still come before those without pixels.
        for (int type : {kLightSpot, kLightPoint})
            for (const Expected& e : offscreen)
                if (e.light->m_Type == type)
                    expected.push_back(e);

        const ActiveLights& active = results.activeLights;
        EXPECT_EQ(active.firstSpotCount, static_cast<int>(first[0].size())) << count;
        EXPECT_EQ(active.firstPointCount, static_cast<int>(first[1].size())) << count;
        ASSERT_EQ(active.lights.size(), expected.size()) << count << " lights";
        for (size_t k = 0; k < expected.size(); ++k)
        {
            const ActiveLight& got = active.lights[k];
            const Expected& want = expected[k];
            EXPECT_EQ(got.light, want.light) << count << " lights, entry " << k;
            EXPECT_EQ(got.lightIndex, want.index) << count << " lights, entry " << k;
            EXPECT_EQ(got.isOnScreen, want.onScreen) << count << " lights, entry " << k;
            // Rectangles are compared by their bytes, as both sides come from the same function.
            // The fade gets a small tolerance here; the test of single spheres further down
            // demands its exact bits.
            EXPECT_EQ(std::memcmp(&got.screenRect, &want.rect, sizeof(Rectf)), 0) << count << " lights, entry " << k;
            EXPECT_NEAR(got.fade, want.fade, 1e-6f) << count << " lights, entry " << k;
        }
        // Guards against a random scene that would leave a group empty and let the comparison pass
        // without testing it.
        if (count >= 100)
        {
            EXPECT_FALSE(first[0].empty() || first[1].empty() || faded.empty()) << "a mixed scene of " << count;
        }
    }
}

// Each listed light, whatever its group, holds one reference of its own for as long as the
// results live; lights left out hold none.
TEST_P(LightCullingThreadedTest, EachListedLightHoldsOneReferenceWhileItsResultsLive)
{
    // The point at x = 25 is faded but still listed, the one at x = 30 is exactly two radii out
    // and is dropped. Two lights are too dim, and the last spot lies 200 beyond the far plane.
    struct Case
    {
        int type;
        float intensity;
        Vector3f position;
        bool listed;
    };
    // Radius 10 (spots: their sphere); the view's right edge is x = 10.
    const Case cases[] = {
        {kLightDirectional, 1.0f, Vector3f(0, 0, 0), true},    {kLightPoint, 1.0f, Vector3f(0, 0, -20), true},
        {kLightSpot, 1.0f, Vector3f(3, 0, -30), true},         {kLightPoint, 1.0f, Vector3f(25, 0, -20), true},
        {kLightPoint, 1.0f, Vector3f(30, 0, -20), false},      {kLightDirectional, 0.0005f, Vector3f(0, 0, 0), false},
        {kLightDirectional, 2.0f, Vector3f(0, 0, 0), true},    {kLightPoint, 0.0005f, Vector3f(0, 0, -20), false},
        {kLightSpot, 1.0f, Vector3f(0, 0, -300), false},
    };
    std::vector<SharedLightData*> lights;
    for (const Case& c : cases)
    {
        SharedLightData* light = NewLight(c.type, c.intensity, c.position, 10.0f);
        light->Precalc();
        lights.push_back(light);
        // From here on the manager holds the one reference, which is the baseline of 1 in the
        // checks below. A listed light has a second.
        AddToManager(light);
    }
    {
        // Lives in a block of its own, so that the counts after it show whether destroying the
        // results gave back each reference.
        CullResults results;
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
        Cull(results, nodes, bounds);
        size_t listed = 0;
        for (size_t i = 0; i < lights.size(); ++i)
        {
            EXPECT_EQ(lights[i]->GetRefCount(), cases[i].listed ? 2 : 1) << "light " << i;
            listed += cases[i].listed;
        }
        EXPECT_EQ(results.activeLights.lights.size(), listed);
        // Three directional lights were added, but the one of intensity 0.0005 is too dim to be
        // listed.
        EXPECT_EQ(results.activeLights.directionalCount, 2);
        EXPECT_EQ(results.activeLights.secondPointCount, 1) << "the faded point";
    }
    for (size_t i = 0; i < lights.size(); ++i)
        EXPECT_EQ(lights[i]->GetRefCount(), 1) << "light " << i << " after its results";
}

// Results of one thread alive at the same time (a camera rendered while another's results
// live) each keep their own lists, whatever storage the thread hands from one cull to the next.
TEST_P(LightCullingThreadedTest, ResultsAliveTogetherKeepTheirOwnListsWhileOthersComeAndGo)
{
    // A copy of the values of an entry, so that a later change to the results shows up against it.
    // The light pointer serves for comparison and is not followed.
    struct Seen
    {
        const SharedLightData* light;
        int index;
        bool onScreen;
        Rectf rect;
        Vector4f sphere;
        float fade;
    };
    auto seen = [](const CullResults& results) {
        std::vector<Seen> out;
        for (const ActiveLight& a : results.activeLights.lights)
            out.push_back({a.light, a.lightIndex, a.isOnScreen, a.screenRect, a.boundingSphere, a.fade});
        return out;
    };
    // Compares the floating-point values by their bytes: a list that was overwritten with almost
    // equal values must not pass for the same.
    auto same = [](const std::vector<Seen>& a, const std::vector<Seen>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k].light != b[k].light || a[k].index != b[k].index || a[k].onScreen != b[k].onScreen ||
                std::memcmp(&a[k].rect, &b[k].rect, sizeof(Rectf)) != 0 ||
                std::memcmp(&a[k].sphere, &b[k].sphere, sizeof(Vector4f)) != 0 ||
                std::memcmp(&a[k].fade, &b[k].fade, sizeof(float)) != 0)
                return false;
        return true;
    };
    // Scenes of 6, 40 and 9 lights scattered about the view.
    std::mt19937 random(31);
    std::uniform_real_distribution<float> xy(-18.0f, 18.0f), z(-90.0f, 5.0f), range(2.0f, 9.0f);
    // Replaces the manager's lights by a new random set. Lights of earlier scenes live on as long
    // as some results still list them.
    auto fill = [&](int count) {
        ResetLightManagerForTests();
        for (int i = 0; i < count; ++i)
        {
            const Vector3f position{xy(random), xy(random), z(random)};
            SharedLightData* light = NewLight(i % 3 == 1 ? kLightSpot : kLightPoint, 1.0f, position, range(random));
            light->Precalc();
            AddToManager(light);
        }
    };
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    fill(6);
    auto first = std::make_unique<CullResults>();
    Cull(*first, nodes, bounds);
    const std::vector<Seen> firstSeen = seen(*first);
    // With too few entries a list that was overwritten could go unnoticed, so the scene must list
    // at least two lights.
    ASSERT_GE(firstSeen.size(), 2u);

    fill(40);
    auto second = std::make_unique<CullResults>();
    Cull(*second, nodes, bounds);
    const std::vector<Seen> secondSeen = seen(*second);
    ASSERT_GE(secondSeen.size(), 8u);
    EXPECT_TRUE(same(seen(*first), firstSeen)) << "the first results while the second cull ran";
    second.reset();
    EXPECT_TRUE(same(seen(*first), firstSeen)) << "the first results after the second went";

    // The same 40 lights again, into whatever the second results left behind.
    auto third = std::make_unique<CullResults>();
    Cull(*third, nodes, bounds);
    EXPECT_TRUE(same(seen(*third), secondSeen)) << "a cull of the same lights";
    EXPECT_TRUE(same(seen(*first), firstSeen)) << "the first results beside the third";

    // This time the older results go while younger ones are alive, so storage comes back in a
    // different order from the one in which it was handed out.
    first.reset();
    fill(9);
    auto fourth = std::make_unique<CullResults>();
    Cull(*fourth, nodes, bounds);
    EXPECT_TRUE(same(seen(*third), secondSeen)) << "the third results beside the fourth";
    third.reset();
    fourth.reset();
}

// The job tests several spheres at once; each must get the plain per-light test's distance to
// the bit (the fades show it), whatever its place in its block, in blocks of any length and
// start, under a tilted view whose planes make every product count, and with a NaN centre.
TEST_P(LightCullingThreadedTest, EachSphereIsListedWithTheFadeBitsOfThePlainDistanceTest)
{
    Matrix4x4f projection;
    projection.SetPerspective(70.0f, 1.3f, 0.3f, 80.0f);
    Matrix4x4f view;
    // A turn of 0.7 radians about a skewed axis leaves no plane normal along a world axis, so no
    // term of the dot products drops out as zero.
    view.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Normalize(Vector3f(0.3f, 1.0f, 0.2f)), 0.7f),
                Vector3f(1, 1, 1));
    const Matrix4x4f worldToClip = projection * view;
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    SceneCullingParameters parameters;
    SetCullingPlanes(parameters, planes, 6);
    ShadowCullData cullData;
    cullData.cameraWorldToClip = worldToClip;
    cullData.viewDir = Normalize(Vector3f(-0.6f, 0.1f, -0.8f));
    cullData.projectionNear = 0.3f;
    cullData.projectionFar = 80.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-70.0f, 70.0f), range(0.5f, 9.0f);
    // The counts sit at and beside multiples of four, so the last group of spheres is at times
    // full and at times has one or a few left over.
    for (int count : {1, 3, 4, 5, 7, 8, 13, 16, 17, 40, 203})
    {
        SCOPED_TRACE(count);
        dynamic_array<Vector4f> spheres(kMemTempAlloc);
        std::vector<SharedLightData*> lights;
        for (int i = 0; i < count; ++i)
        {
            const Vector3f centre{coordinate(random), coordinate(random), coordinate(random) - 30.0f};
            const float r = range(random);
            // The sphere in the middle gets a NaN for x, while its light keeps the real centre.
            // With a count of 1 it is the only sphere there is.
            spheres.push_back(Vector4f(i == count / 2 ? nan : centre.x, centre.y, centre.z, r));
            SharedLightData* light = NewLight(kLightPoint, 1.0f, centre, r);
            light->Precalc();
            lights.push_back(light);
        }
        std::vector<int> visible, offscreen;
        std::vector<float> fades;
        for (int i = 0; i < count; ++i)
        {
            const Vector4f& sphere = spheres[static_cast<size_t>(i)];
            // With a NaN centre each plane gives NaN, and std::max(d, NaN) returns d because the
            // comparison is false. The distance stays 0, so the sphere counts as visible, and the
            // job has to come to the same answer.
            float d = 0.0f;
            for (int p = 0; p < parameters.cullingPlaneCount; ++p)
                d = std::max(d, -(Dot(parameters.cullingPlanes[p].normal, Vector3f(sphere.x, sphere.y, sphere.z)) +
                                  parameters.cullingPlanes[p].distance));
            if (d < sphere.w)
                visible.push_back(i);
            else if (d < 2.0f * sphere.w)
            {
                offscreen.push_back(i);
                fades.push_back(1.0f - (d - sphere.w) / sphere.w);
            }
        }

        LocalLightCullOutput output;
        // Both lists have room for all the lights, since any share of them may end up in either
        // one.
        InitIndexList(output.visible, count);
        InitIndexList(output.offscreen, count);
        std::vector<uint8_t> shadowFlags(static_cast<size_t>(count), 0);
        JobFence fence;
        CullLocalLights(fence, parameters, spheres, lights.data(), cullData, output, shadowFlags.data(), nullptr,
                        nullptr);
        if (fence.IsSet())
            CompleteFenceInternal(fence);
        EXPECT_EQ(std::vector<int>(output.visible.indices, output.visible.indices + output.visible.size), visible);
        EXPECT_EQ(std::vector<int>(output.offscreen.indices, output.offscreen.indices + output.offscreen.size),
                  offscreen);
        // A fade is stored in the slot with the number of its place in the offscreen list, not of
        // its light. The second bound keeps the loop within the list if its length was wrong,
        // because the checks above do not stop the test.
        for (size_t k = 0; k < fades.size() && k < static_cast<size_t>(output.offscreen.size); ++k)
            EXPECT_EQ(std::memcmp(&output.slots[k].fade, &fades[k], sizeof(float)), 0)
                << "entry " << k << ": " << output.slots[k].fade << " against " << fades[k];
        for (int i : visible)
        {
            Rectf rect;
            const bool onScreen = CalculateLightScreenBounds(cullData, *lights[static_cast<size_t>(i)], rect);
            // Here the slot is numbered by the light itself, unlike the fades above.
            EXPECT_EQ(output.slots[static_cast<size_t>(i)].onScreen, onScreen ? 1 : 0) << "light " << i;
            EXPECT_EQ(std::memcmp(&output.slots[static_cast<size_t>(i)].screenRect, &rect, sizeof(Rectf)), 0)
                << "light " << i;
        }
        // The largest set must hold plenty of visible and of faded lights, otherwise the
        // comparison of bits would have little to compare.
        if (count == 203)
        {
            EXPECT_TRUE(visible.size() >= 10 && fades.size() >= 10) << visible.size() << " seen, " << fades.size();
        }
        DestroyIndexList(output.visible);
        DestroyIndexList(output.offscreen);
        for (SharedLightData* light : lights)
            light->Release(kMemDefault);
    }
}

// No worker, a single one, and several that can take blocks at the same time.
INSTANTIATE_TEST_SUITE_P(Workers, LightCullingThreadedTest, ::testing::Values(0, 1, 7));

// ---- Shadow-caster tests ----

TEST(ShadowCasterTest, TheCommonTestTable)
{
    ShadowCullData data;
    data.cameraPos = Vector3f(0, 0, 0);
    data.layerCullPlaneNormal = Vector3f(0, 0, 1); // distances along -z
    data.baseFarDistance = 0.0f;
    // Only layer 4 gets a limit. The others stay at 0, which means none: the first case passes at
    // depth 500.
    data.layerCullDistances[4] = 20.0f;
    // The boxes have a half size of 1. Against the plane the nearest face counts: a centre at 20.5
    // starts at 19.5 and passes, one at 21.5 starts at 20.5 and does not. In the spherical case
    // the centre alone counts: (14, 0, -14) is about 19.8 away and passes, while 20.5 fails
    // although its box reaches in. Layer 32 has no bit in a 32-bit mask and is refused.
    struct Case
    {
        const char* name;
        uint8_t castMode;
        int lightmap;
        bool exclude;
        uint32_t layer;
        uint32_t mask;
        bool spherical;
        Vector3f centre;
        bool passes;
    } cases[] = {
        {"casting, no limit on layer 0", kShadowCastingOn, -1, false, 0, ~0u, false, Vector3f(0, 0, -500), true},
        {"not casting", kShadowCastingOff, -1, false, 0, ~0u, false, Vector3f(0, 0, -5), false},
        {"shadows only still casts", kShadowCastingShadowsOnly, -1, false, 0, ~0u, false, Vector3f(0, 0, -5), true},
        {"lightmapped, not excluded", kShadowCastingOn, 2, false, 0, ~0u, false, Vector3f(0, 0, -5), true},
        {"lightmapped, excluded", kShadowCastingOn, 2, true, 0, ~0u, false, Vector3f(0, 0, -5), false},
        {"not lightmapped, excluded", kShadowCastingOn, -1, true, 0, ~0u, false, Vector3f(0, 0, -5), true},
        {"layer outside the light's mask", kShadowCastingOn, -1, false, 3, ~0u & ~(1u << 3), false, Vector3f(0, 0, -5),
         false},
        {"layer 32", kShadowCastingOn, -1, false, 32, ~0u, false, Vector3f(0, 0, -5), false},
        {"within the layer's plane distance", kShadowCastingOn, -1, false, 4, ~0u, false, Vector3f(0, 0, -20.5f), true},
        {"beyond it", kShadowCastingOn, -1, false, 4, ~0u, false, Vector3f(0, 0, -21.5f), false},
        {"spherical, inside", kShadowCastingOn, -1, false, 4, ~0u, true, Vector3f(14, 0, -14), true},
        {"spherical, the centre decides", kShadowCastingOn, -1, false, 4, ~0u, true, Vector3f(0, 20.5f, 0), false},
    };
    for (const Case& c : cases)
    {
        TestRenderer renderer;
        renderer.SetShadowCastingMode(c.castMode);
        // An index of -1 means that the renderer has no lightmap, so excluding lightmapped casters
        // does not touch it.
        renderer.SetLightmapIndexIntNoDirty(c.lightmap, kStaticLightmap);
        SceneNode node;
        node.renderer = &renderer;
        node.layer = c.layer;
        data.layerCullSpherical = c.spherical;
        ShadowCullContext context;
        context.shadowCullData = &data;
        context.excludeLightmapped = c.exclude;
        context.cullingMask = c.mask;
        EXPECT_EQ(CullCastersCommon(context, node, AABB(c.centre, Vector3f(1, 1, 1))), c.passes) << c.name;
    }
}

TEST(ShadowCasterTest, PointAndSpotCastersMustTouchTheLightsVolume)
{
    ShadowCullData data;
    std::vector<TestRenderer> renderers(3);
    const Vector3f places[3] = {Vector3f(0, 0, -5), Vector3f(0, 0, -30), Vector3f(8, 0, -5)};
    std::vector<SceneNode> nodes(3);
    std::vector<AABB> bounds(3);
    for (int i = 0; i < 3; ++i)
    {
        renderers[i].localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        renderers[i].Place(Matrix4x4f().SetTranslate(places[i]));
        renderers[i].GetTransformInfo();
        nodes[i].renderer = &renderers[i];
        bounds[i] = AABB(places[i], Vector3f(0.5f, 0.5f, 0.5f));
    }
    // The list borrows this vector's memory, so it is not passed to DestroyIndexList as the
    // allocated lists in other tests are.
    std::vector<int> storage(3);
    IndexList list;
    list.indices = storage.data();
    list.reservedSize = 3;
    // The cull functions take a list of candidates and shrink it in place, so it has to be filled
    // with 0, 1, 2 again before the second run.
    auto reset = [&]
    {
        list.size = 3;
        for (int i = 0; i < 3; ++i)
            storage[i] = i;
    };

    PointCullContext point;
    point.shadowCullData = &data;
    // The sphere covers z -14 to -2. The first box is inside and the second far behind. The third
    // has its nearest point at (7.5, 0, -5.5), about 7.9 from the centre, which is more than the
    // radius of 6.
    point.lightSphere = Vector4f(0, 0, -8, 6);
    reset();
    CullPointShadows(list, nodes.data(), bounds.data(), point);
    ASSERT_EQ(list.size, 1);
    EXPECT_EQ(list.indices[0], 0);

    // A narrow cone from the origin down -z: the third box lies beside it.
    SharedLightData* spot = NewLight(kLightSpot, 1.0f, Vector3f(0, 0, 0), 40.0f);
    spot->SetLocalToWorld(Matrix4x4f().SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265f),
                                              Vector3f(1, 1, 1)));
    spot->SetSpotAngle(20.0f);
    SpotCullContext cone;
    cone.shadowCullData = &data;
    // The light looks along its own +z, while the projection looks down -z. Flipping z after the
    // change to light space brings the two together; without it the frustum would open behind the
    // light.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    MultiplyMatrices4x4(&flip, &spot->m_WorldToLocal, &cone.worldToLight);
    cone.projection.SetPerspectiveCotan(spot->m_CotanHalfSpotAngle, 0.0001f, spot->m_Range);
    Matrix4x4f worldToClip;
    MultiplyMatrices4x4(&cone.projection, &cone.worldToLight, &worldToClip);
    // Taken from the whole chain of matrices, so the planes are in world space like the boxes they
    // are tested against.
    ExtractProjectionPlanes(worldToClip, cone.frustumPlanes);
    reset();
    CullSpotShadows(list, nodes.data(), bounds.data(), cone);
    // Half of 20 degrees makes the cone about 1 wide at depth 5.5, where the third box begins at x
    // = 7.5. The box at depth 30 is on the axis and within the range of 40, so it stays although
    // the point light above missed it.
    ASSERT_EQ(list.size, 2);
    EXPECT_EQ(list.indices[0], 0);
    EXPECT_EQ(list.indices[1], 1);
    spot->Release(kMemDefault);
}

// A perspective view from the origin down -z: 60 degrees, square, near 1, far 100.
struct PerspectiveView
{
    Matrix4x4f worldToClip;
    Matrix4x4f clipToWorld;
    Plane planes[6];
    PerspectiveView()
    {
        worldToClip.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
        // Invert_Full works in place, so the matrix is copied first and worldToClip is left as it
        // was.
        clipToWorld = worldToClip;
        clipToWorld.Invert_Full();
        ExtractProjectionPlanes(worldToClip, planes);
    }
};

bool InsideAll(const ShadowCasterCull& cull, const AABB& box)
{
    // The test errs on the side of keeping: a box is refused only when it lies wholly outside one
    // of the planes.
    return IntersectAABBPlaneBounds(box, cull.planes, cull.count);
}

TEST(ShadowCasterTest, ALightAlongTheViewKeepsTheFarPlaneAndAddsPlanesOnlyAtItsEdges)
{
    const PerspectiveView view;
    ShadowCasterCull cull;
    // Shadows end halfway to the far plane.
    CalculateShadowCasterCull(false, view.planes, view.clipToWorld, Vector3f(0, 0, 0), 1.0f, 0.5f, kLightDirectional,
                              Vector3f(0, 0, -1), cull, nullptr);
    // The far plane alone faces the light; the four side planes all face away, so the only
    // silhouette is where each of them meets the far plane.
    ASSERT_EQ(cull.count, 5);
    // The far plane comes first and the four silhouette planes follow, the left one at index 1.
    EXPECT_EQ(cull.planes[0].normal, view.planes[5].normal);
    // The left far edge at depth 50 swept along the light: x >= -50 tan 30.
    const float edge = 50.0f * std::tan(30.0f * 3.14159265f / 180.0f);
    // With the light along the view the swept edge gives an upright plane facing +x. Half the
    // width at depth 50 is 50 x 0.577, about 28.9, so the plane keeps what has x >= -28.9.
    EXPECT_NEAR(cull.planes[1].normal.x, 1.0f, 1e-4f);
    EXPECT_NEAR(cull.planes[1].distance, edge, 1e-2f);

    // The box at x = -20 is outside the view but inside that limit, and its shadow runs on into
    // the view. The one at x = -40 is past it, and the one at y = 40 is past the matching limit at
    // the top.
    struct Case
    {
        const char* name;
        Vector3f centre;
        bool kept;
    } cases[] = {
        {"behind the camera, shadow falls into the view", Vector3f(-20, 0, 10), true},
        {"beside the view, shadow passes it", Vector3f(-40, 0, -20), false},
        {"above the view, shadow passes it", Vector3f(0, 40, -20), false},
        {"inside the view", Vector3f(0, 0, -20), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsideAll(cull, AABB(c.centre, Vector3f(1, 1, 1))), c.kept) << c.name;
}

TEST(ShadowCasterTest, ALocalLightNearAPlaneBuildsNoSilhouetteOnItAndOneJustBehindMovesIt)
{
    const PerspectiveView view;
    // Five planes face the light, all but the left one. The left plane's borders with the bottom,
    // top and far planes add three more, which makes 8. The border with the near plane is added
    // once the light is far enough from that plane, which makes 9.
    struct Case
    {
        const char* name;
        Vector3f light;
        int count;
    } cases[] = {
        // Left of the view at the near plane's depth: the left plane drops out; three side
        // edges and the far edge meet it, and the near edge too once the near plane is valid.
        {"0.005 inside the near plane", Vector3f(-3, 0, -1.005f), 8},
        {"0.5 inside the near plane", Vector3f(-3, 0, -1.5f), 9},
    };
    for (const Case& c : cases)
    {
        ShadowCasterCull cull;
        CalculateShadowCasterCull(false, view.planes, view.clipToWorld, Vector3f(0, 0, 0), 1.0f, 0.5f, kLightPoint,
                                  c.light, cull, nullptr);
        EXPECT_EQ(cull.count, c.count) << c.name;
        // Every plane holds the light on its inside: nothing between it and the view is lost.
        for (int k = 0; k < cull.count; ++k)
            EXPECT_GE(Dot(cull.planes[k].normal, c.light) + cull.planes[k].distance, -1e-2f) << c.name << " " << k;
    }

    // 0.005 behind the near plane: that plane is moved onto the light.
    ShadowCasterCull cull;
    const Vector3f light(0, 0, -0.995f);
    CalculateShadowCasterCull(false, view.planes, view.clipToWorld, Vector3f(0, 0, 0), 1.0f, 0.5f, kLightPoint, light,
                              cull, nullptr);
    // The light is within the four sides and in front of the far plane, so those five stay and no
    // silhouette is needed. The near plane makes the sixth: it is shifted until its distance to
    // the light is 0, since unmoved it would cut off the light itself.
    ASSERT_EQ(cull.count, 6);
    EXPECT_NEAR(Dot(cull.planes[4].normal, light) + cull.planes[4].distance, 0.0f, 1e-5f);
    // Farther behind it the near plane drops out.
    CalculateShadowCasterCull(false, view.planes, view.clipToWorld, Vector3f(0, 0, 0), 1.0f, 0.5f, kLightPoint,
                              Vector3f(0, 0, -0.5f), cull, nullptr);
    for (int k = 0; k < cull.count; ++k)
        EXPECT_NE(cull.planes[k].normal, view.planes[4].normal);
}

TEST(ShadowCasterTest, PlanesAlreadyTestedAreNeitherKeptNorGivenSilhouettes)
{
    const PerspectiveView view;
    // The flags follow the order of the planes. The count of 5 is the far plane with its four
    // silhouettes; once the far plane itself has been tested they all go, because no other plane
    // faces this light.
    struct Case
    {
        const char* name;
        bool tested[6];
        int count;
    } cases[] = {
        {"none", {false, false, false, false, false, false}, 5},
        // The silhouette edges belong to the far plane, not to the sides.
        {"the sides", {true, true, true, true, false, false}, 5},
        {"the far plane", {false, false, false, false, false, true}, 0},
    };
    for (const Case& c : cases)
    {
        ShadowCasterCull cull;
        CalculateShadowCasterCull(false, view.planes, view.clipToWorld, Vector3f(0, 0, 0), 1.0f, 0.5f,
                                  kLightDirectional, Vector3f(0, 0, -1), cull, c.tested);
        EXPECT_EQ(cull.count, c.count) << c.name;
    }
}

TEST(ShadowCasterTest, AnEdgeAlongADirectionalLightSpansNoPlane)
{
    const PerspectiveView view;
    Plane plane;
    // The edge where the left and bottom planes meet runs from the eye along (-1, -1, -1)
    // in clip terms; a light along that very edge gives no plane.
    auto corner = [&](float z)
    {
        // Takes a clip-space corner back to world space. The division by w undoes the perspective
        // and must not be left out; z = -1 gives the near end of the edge and z = 1 the far end.
        const Vector4f v = view.clipToWorld.MultiplyVector4(Vector4f(-1, -1, z, 1));
        return Vector3f(v.x / v.w, v.y / v.w, v.z / v.w);
    };
    const Vector3f along = Normalize(corner(1.0f) - corner(-1.0f));
    // The new plane would be spanned by the edge and the direction of the light. When the two are
    // parallel they fix no plane, so the function returns false and its caller has nothing to add.
    EXPECT_FALSE(AddShadowCasterCullPlane(false, view.planes, view.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, 0, 2, 5,
                                          kLightDirectional, along, plane));
    // The same edge with a light across it does span a plane, which shows that the refusal above
    // comes from the direction and not from the choice of planes.
    EXPECT_TRUE(AddShadowCasterCullPlane(false, view.planes, view.clipToWorld, Vector3f(0, 0, 0), 1.0f, 1.0f, 0, 2, 5,
                                         kLightDirectional, Vector3f(1, 0, 0), plane));
}

// ---- Local lights into the active list ----

// The jobs' output as the merge receives it: the second group lists the lights the frustum
// test faded, in their order, then the visible lights with no pixels (spots before points, each
// in the visible order), each kind in its own pass; on-screen lights keep their rectangles.
TEST(ActiveLocalLightsTest, LightsWithoutPixelsFollowTheFadedOnesInTheSecondGroups)
{
    struct Case
    {
        int type;
        int list;   // 0 visible on screen, 1 visible without pixels, 2 faded by the frustum test
        float fade; // for the faded ones
    };
    const Case cases[] = {{kLightPoint, 2, 0.25f}, {kLightSpot, 1, 0},  {kLightPoint, 0, 0},
                          {kLightSpot, 2, 0.5f},   {kLightPoint, 1, 0}, {kLightSpot, 0, 0},
                          {kLightPoint, 2, 0.75f}, {kLightSpot, 1, 0},  {kLightPoint, 1, 0}};
    const int count = static_cast<int>(std::size(cases));
    std::vector<SharedLightData*> lights;
    dynamic_array<Vector4f> bounds(kMemTempAlloc);
    LocalLightCullOutput output;
    InitIndexList(output.visible, count);
    InitIndexList(output.offscreen, count);
    // All slots start from default values, so that a field not written below has a known content.
    output.slots.resize_initialized(static_cast<size_t>(count), LocalLightCullSlot());
    for (int i = 0; i < count; ++i)
    {
        lights.push_back(NewLight(cases[i].type, 1.0f, Vector3f(static_cast<float>(i), 0, -20), 5.0f));
        lights.back()->Precalc();
        bounds.push_back(Vector4f(static_cast<float>(i), 0, -20, 5.0f));
        // One array of slots serves two numberings: fades go by place in the offscreen list,
        // rectangles by light. Slot 1 thus ends up with the rectangle of light 1 and the fade of
        // light 3, the second faded one, and the merge has to keep them apart.
        if (cases[i].list == 2)
        {
            output.slots[static_cast<size_t>(output.offscreen.size)].fade = cases[i].fade;
            output.offscreen.indices[output.offscreen.size++] = i;
            continue;
        }
        output.visible.indices[output.visible.size++] = i;
        output.slots[static_cast<size_t>(i)].onScreen = cases[i].list == 0 ? 1 : 0;
        // Lights without pixels get a rectangle here as well. It must not reach their entries,
        // which is why the last check below expects x = 0 for them.
        output.slots[static_cast<size_t>(i)].screenRect = Rectf(0.1f * static_cast<float>(i), 0.0f, 0.05f, 0.5f);
    }
    ShadowCullData cullData;
    ActiveLights active;
    AddActiveLocalLights(cullData, lights.data(), bounds, output, active);

    // {light, on screen}, and the fades in the same order
    const int expected[][2] = {{5, 1}, {2, 1}, {3, 0}, {1, 0}, {7, 0}, {0, 0}, {6, 0}, {4, 0}, {8, 0}};
    // In the second group the spots are the faded 3, then 1 and 7; the points are the faded 0 and
    // 6, then 4 and 8. Lights without pixels keep a fade of 1, as only the frustum test dims a
    // light.
    const float fades[] = {1, 1, 0.5f, 1, 1, 0.25f, 0.75f, 1, 1};
    ASSERT_EQ(active.lights.size(), std::size(expected));
    EXPECT_EQ(active.firstSpotCount, 1);
    EXPECT_EQ(active.firstPointCount, 1);
    EXPECT_EQ(active.secondSpotCount, 3);
    EXPECT_EQ(active.secondPointCount, 4);
    for (size_t k = 0; k < std::size(expected); ++k)
    {
        const ActiveLight& light = active.lights[k];
        EXPECT_EQ(light.light, lights[static_cast<size_t>(expected[k][0])]) << k;
        EXPECT_EQ(light.lightIndex, expected[k][0]) << k;
        EXPECT_EQ(light.isOnScreen, expected[k][1] == 1) << k;
        EXPECT_FLOAT_EQ(light.fade, fades[k]) << k;
        EXPECT_FLOAT_EQ(light.screenRect.x, expected[k][1] == 1 ? 0.1f * static_cast<float>(expected[k][0]) : 0.0f)
            << k;
    }
    // The entries let go of their lights first, and after that the test gives back its own
    // references.
    active.Clear();
    for (SharedLightData* light : lights)
        light->Release(kMemDefault);
    DestroyIndexList(output.visible);
    DestroyIndexList(output.offscreen);
}

// Which lights become candidates turns on the type: the range limit of a point light, the
// range and angle limits of a spot light, none for a directional one; a point light's sphere
// is its range to the bit, a spot light's its range over the cosine of half its angle.
TEST(ActiveLocalLightsTest, EachTypeIsCheckedByItsOwnLimitsAndGetsItsOwnSphere)
{
    struct Case
    {
        int type;
        float range;
        float spotAngle;
        int list; // 0 directional, 1 local, -1 refused
    };
    // A spot's range and angle are both accepted at exactly 0.001 and refused at 0.0009. A point
    // light passes at 1e-8 and not at 1e-9, and its spot angle is ignored, however small. A
    // directional light needs no range, and an area light is refused whatever its values.
    const Case cases[] = {
        {kLightPoint, 1e-9f, 30.0f, -1},  {kLightPoint, 1e-8f, 0.0f, 1},      {kLightPoint, 0.0005f, 0.0f, 1},
        {kLightSpot, 0.0009f, 30.0f, -1}, {kLightSpot, 5.0f, 0.0009f, -1},    {kLightSpot, 0.001f, 0.001f, 1},
        {kLightSpot, 7.25f, 47.0f, 1},    {kLightDirectional, 0.0f, 0.0f, 0}, {kLightArea, 5.0f, 30.0f, -1},
        {kLightPoint, 3.5f, 0.0005f, 1},  {kLightSpot, 1e-8f, 60.0f, -1},     {kLightDirectional, 1.0f, 0.0f, 0},
    };
    const int count = static_cast<int>(std::size(cases));
    std::vector<SharedLightData*> lights;
    for (int i = 0; i < count; ++i)
    {
        SharedLightData* light =
            NewLight(cases[i].type, 1.0f, Vector3f(static_cast<float>(i), 1.0f, -5.0f), cases[i].range);
        light->SetSpotAngle(cases[i].spotAngle);
        lights.push_back(light);
        // Added straight to the manager without dropping the test's own reference, so the lights
        // can be read and released after the manager has been reset.
        GetLightManager().AddLight(light);
    }
    // Each output has room for all the lights, as the split between the two kinds is not known
    // beforehand.
    std::vector<SharedLightData*> directional(static_cast<size_t>(count)), local(static_cast<size_t>(count));
    std::vector<uint8_t> shadowFlags(static_cast<size_t>(count));
    dynamic_array<Vector4f> spheres(kMemTempAlloc);
    // Impossible values, so a count that the call failed to write would not pass for a result.
    int directionalCount = -1;
    int localCount = -1;
    FindActiveLights(directional.data(), directionalCount, local.data(), localCount, spheres, shadowFlags.data(),
                     ShadowCullData());

    std::vector<SharedLightData*> wantDirectional, wantLocal;
    std::vector<float> wantRadius;
    for (int i = 0; i < count; ++i)
    {
        SharedLightData* light = lights[static_cast<size_t>(i)];
        if (cases[i].list == 0)
            wantDirectional.push_back(light);
        if (cases[i].list == 1)
        {
            wantLocal.push_back(light);
            // This expression must stay the product of the two fields: the spheres are compared by
            // their bytes, and an equivalent formula might round differently.
            wantRadius.push_back(cases[i].type == kLightPoint ? light->m_Range
                                                              : light->m_Range * light->m_InvCosHalfSpotAngle);
        }
    }
    ASSERT_EQ(directionalCount, static_cast<int>(wantDirectional.size()));
    ASSERT_EQ(localCount, static_cast<int>(wantLocal.size()));
    ASSERT_EQ(spheres.size(), wantLocal.size());
    for (int k = 0; k < directionalCount; ++k)
        EXPECT_EQ(directional[static_cast<size_t>(k)], wantDirectional[static_cast<size_t>(k)]) << k;
    for (int k = 0; k < localCount; ++k)
    {
        const size_t n = static_cast<size_t>(k);
        EXPECT_EQ(local[n], wantLocal[n]) << k;
        const Vector3f& p = wantLocal[n]->m_WorldPosition;
        const Vector4f want(p.x, p.y, p.z, wantRadius[n]);
        EXPECT_EQ(std::memcmp(&spheres[n], &want, sizeof(Vector4f)), 0) << k;
    }
    ResetLightManagerForTests();
    for (SharedLightData* light : lights)
        light->Release(kMemDefault);
}

// The entry of a local light, field by field as the rules give it: its light's copies, its
// list's flags, the eye-plane distances to the near and far limits (a spot by its cone's five
// points), and the shadow reach that may take a mixed light off screen.
ActiveLight ExpectedLocalEntry(const ShadowCullData& cullData, SharedLightData& light, const Vector4f& sphere,
                               const Rectf& rect, bool onScreen, float fade, int index)
{
    ActiveLight e;
    e.light = &light;
    e.shadowedLight = nullptr;
    e.isOnScreen = onScreen;
    // Tells which list the light came from. Steps further down may take the light off the screen,
    // but they clear isOnScreen alone and leave this flag as it is.
    e.isOffscreen = !onScreen;
    e.screenRect = rect;
    e.fade = fade;
    e.lightIndex = index;
    e.boundingSphere = sphere;
    // 0 for a light that is not baked, 1 for a mixed one and 2 for any other baked light.
    e.lightmapBakeType = !light.m_ActuallyLightmapped ? 0 : (light.m_Lightmapping == 1 ? 1 : 2);
    e.cullingMask = light.m_CullingMask;
    e.renderMode = light.m_RenderMode;
    e.type = light.m_Type;
    // The luminance of the colour times the intensity. The result is compared to the bit, so the
    // order of the sums and products is part of what is expected.
    e.visibilityIntensity = light.m_Intensity * (0.3f * light.m_Color.r + 0.59f * light.m_Color.g + 0.11f * light.m_Color.b);
    // The distance of a point in front of the camera, measured along the view direction and not as
    // the length of a line to it.
    auto eye = [&](const Vector3f& p) { return Dot(cullData.viewDir, p) - Dot(cullData.viewDir, cullData.cameraPos); };
    const Vector3f centre(sphere.x, sphere.y, sphere.z);
    const float r = sphere.w;
    const float dist = eye(centre);
    // Both limits are drawn slightly into the view: with near 0.1 and far 100 they lie at 0.1001
    // and 99.9, so a light that just touches a plane counts as crossing it.
    const float nearLimit = 1.001f * cullData.projectionNear;
    const float farLimit = 0.999f * cullData.projectionFar;
    float zmin;
    if (light.m_Type == kLightPoint)
    {
        e.boundingBox = AABB(centre, Vector3f(r, r, r));
        // A point light is tested with its radius widened by 1.27. At eye distance 21.5 with range
        // 3 it spans 17.69 to 25.31 and meets neither limit. With a NaN centre both comparisons
        // are false.
        e.intersectsNear = dist - 1.27f * r <= nearLimit;
        e.intersectsFar = dist + 1.27f * r >= farLimit;
        zmin = dist - r;
    }
    else
    {
        Vector3f cone[5];
        CalculateSpotLightBounds(light, cone);
        MinMaxAABB box(cone[0], cone[0]);
        float lo = eye(cone[0]);
        float hi = lo;
        for (int k = 1; k < 5; ++k)
        {
            box.Encapsulate(cone[k]);
            lo = std::min(lo, eye(cone[k]));
            hi = std::max(hi, eye(cone[k]));
        }
        e.intersectsNear = lo <= nearLimit;
        e.intersectsFar = hi >= farLimit;
        // Cone and sphere each give a lower bound for the nearest depth of the light, and the
        // larger of the two is the tighter one.
        zmin = std::max(lo, dist - r);
        // The whole cone lies beyond the far plane, so the light loses its place on screen and its
        // rectangle, though the job had listed it as visible.
        if (zmin > cullData.projectionFar)
        {
            e.isOnScreen = false;
            e.screenRect = Rectf(0, 0, 0, 0);
        }
        e.boundingBox = AABB(box.GetCenter(), box.GetExtent());
    }
    // Shadows are out when even the nearest point of the light is past the shadow distance: at eye
    // distance 71.5 with range 5 that point is 66.5 against 50. A NaN makes the comparison false
    // and so takes the other branch.
    if (zmin >= cullData.shadowDistance)
        e.shadowsVisible = false;
    else
    {
        e.shadowsVisible = cullData.shadowDistance > cullData.projectionNear;
        if (e.shadowsVisible && cullData.useSphereCulling)
        {
            // The light's sphere and the shadow sphere must touch. A light at (5, 5, -20) with
            // radius 2 is at a squared distance of 150 from the centre (0, 0, -10), against (2 +
            // 4) squared = 36, so its shadows are not visible.
            const float reach = r + cullData.shadowCullRadius;
            if (SqrMagnitude(centre - cullData.shadowCullCenter) > reach * reach ||
                !IsObjectWithinShadowRange(cullData, e.boundingBox))
                e.shadowsVisible = false;
            // A mixed light whose shadows cannot be seen leaves the screen. This applies only with
            // sphere culling on, and not to a light already turned away by the shadow distance
            // above.
            if (e.lightmapBakeType == 1 && !e.shadowsVisible)
            {
                e.isOnScreen = false;
                e.screenRect = Rectf(0, 0, 0, 0);
            }
        }
    }
    return e;
}

// Stricter than == for zeros, as it tells 0 from -0, and it lets a NaN equal itself when the bits
// agree, which the case with the NaN centre needs. It suits types without padding bytes.
template<typename T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Each entry, built in one go, has every field the rules give, to the bit: point and spot
// lights on and off screen, against the near and far limits, a cone beyond the far plane,
// shadows in and out of reach, a mixed light whose shadow sphere misses the view, a NaN centre,
// and the light's own mask, mode, colour and baking, under a camera away from the origin.
TEST(ActiveLocalLightsTest, EveryFieldOfALocalEntryIsTheOneItsLightAndTheViewGive)
{
    struct Case
    {
        const char* name;
        int type;
        Vector3f position;
        float range;
        float yawDegrees;
        bool onScreen;
        float fade;
        bool mixed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"point in the middle", kLightPoint, Vector3f(1, 2, -20), 3.0f, 0, true, 1.0f, false},
        {"point across the near plane", kLightPoint, Vector3f(0, 0, 2.5f), 2.0f, 0, true, 1.0f, false},
        {"point across the far plane", kLightPoint, Vector3f(-3, 1, -98), 4.0f, 0, true, 1.0f, false},
        {"point beyond the shadows", kLightPoint, Vector3f(0, 0, -70), 5.0f, 0, true, 1.0f, false},
        {"faded point", kLightPoint, Vector3f(14, 0, -30), 5.0f, 0, false, 0.375f, false},
        {"spot facing away", kLightSpot, Vector3f(2, -1, -15), 6.0f, 180, true, 1.0f, false},
        {"spot facing the camera", kLightSpot, Vector3f(0, 3, -40), 9.0f, 0, true, 1.0f, false},
        {"spot whose cone starts past the far plane", kLightSpot, Vector3f(0, 0, -106), 8.0f, 180, true, 1.0f, false},
        {"faded spot", kLightSpot, Vector3f(-16, 2, -25), 4.0f, 90, false, 0.625f, false},
        {"mixed point whose shadows miss the sphere", kLightPoint, Vector3f(5, 5, -20), 2.0f, 0, true, 1.0f, true},
        {"mixed point within the sphere", kLightPoint, Vector3f(0, 0, -8), 2.0f, 0, true, 1.0f, true},
        {"point not mixed whose shadows miss the sphere", kLightPoint, Vector3f(5, 5, -20), 2.0f, 0, true, 1.0f, false},
        {"mixed spot within the sphere", kLightSpot, Vector3f(0, 1, -9), 3.0f, 180, true, 1.0f, true},
        {"point with a NaN centre", kLightPoint, Vector3f(nan, 0, -20), 3.0f, 0, true, 1.0f, false},
    };
    // The same table runs without and with the shadow sphere, since that sphere decides whether a
    // mixed light stays on screen.
    for (bool sphereCulling : {false, true})
    {
        SceneCullingParameters parameters;
        ShadowCullData cullData;
        SetViewBox(parameters, cullData);
        // Away from the origin, so a distance that left out the camera's position would give wrong
        // entries.
        cullData.cameraPos = Vector3f(0.25f, -0.5f, 1.5f);
        cullData.useSphereCulling = sphereCulling;
        cullData.shadowCullCenter = Vector3f(0, 0, -10);
        cullData.shadowCullRadius = 4.0f;
        cullData.shadowCullSquareRadius = 16.0f;

        const int count = static_cast<int>(std::size(cases));
        std::vector<SharedLightData*> lights;
        dynamic_array<Vector4f> bounds(kMemTempAlloc);
        LocalLightCullOutput output;
        InitIndexList(output.visible, count);
        InitIndexList(output.offscreen, count);
        output.slots.resize_initialized(static_cast<size_t>(count), LocalLightCullSlot());
        std::vector<Rectf> rects;
        for (int i = 0; i < count; ++i)
        {
            const Case& c = cases[i];
            // Built by hand instead of with NewLight, so that intensity, colour, mask, mode and
            // angle all vary with the index. An entry that took a field from the wrong light would
            // then stand out.
            SharedLightData* light = ORVANE_NEW(SharedLightData, kMemDefault)();
            light->m_Type = c.type;
            light->m_Range = c.range;
            light->m_Intensity = 0.5f + 0.25f * static_cast<float>(i);
            light->m_Color = ColorRGBAf(0.2f + 0.05f * static_cast<float>(i), 0.7f, 0.1f * static_cast<float>(i % 4), 1);
            light->m_CullingMask = 0xF0F0F0F0u >> (i % 5);
            light->m_RenderMode = i % 3;
            // Mixed lights are always baked, and every fourth light is baked without being mixed,
            // so all three bake types turn up among the entries.
            light->m_ActuallyLightmapped = c.mixed || i % 4 == 3;
            light->m_Lightmapping = c.mixed ? kLightmappingMixed : kLightmappingBakedOnly;
            light->SetSpotAngle(20.0f + 5.0f * static_cast<float>(i));
            Matrix4x4f placement;
            // The yaw of 180 degrees turns a light's +z to point away from the camera. The small
            // turns about the other two axes keep the cones from lining up with the world axes.
            placement.SetTRS(c.position, EulerToQuaternion(Vector3f(0.3f, c.yawDegrees * kDeg2Rad, 0.1f)),
                             Vector3f(1, 1, 1));
            light->SetLocalToWorld(placement);
            light->Precalc();
            lights.push_back(light);
            const float radius = c.type == kLightPoint ? c.range : c.range * light->m_InvCosHalfSpotAngle;
            bounds.push_back(Vector4f(c.position.x, c.position.y, c.position.z, radius));
            rects.push_back(Rectf(0.01f * static_cast<float>(i), 0.25f, 0.125f + 0.01f * static_cast<float>(i), 0.5f));
            if (!c.onScreen)
            {
                // As in the test above, the fade goes by place in the offscreen list, while the
                // visible lights below use their own number.
                output.slots[static_cast<size_t>(output.offscreen.size)].fade = c.fade;
                output.offscreen.indices[output.offscreen.size++] = i;
                continue;
            }
            output.visible.indices[output.visible.size++] = i;
            output.slots[static_cast<size_t>(i)].onScreen = 1;
            output.slots[static_cast<size_t>(i)].screenRect = rects.back();
        }
        ActiveLights active;
        AddActiveLocalLights(cullData, lights.data(), bounds, output, active);

        ASSERT_EQ(active.lights.size(), std::size(cases));
        for (const ActiveLight& got : active.lights)
        {
            // The merge regroups the lights by list and type, so an entry is matched to its case
            // by its light index and not by its place.
            const int i = got.lightIndex;
            ASSERT_TRUE(i >= 0 && i < count);
            const Case& c = cases[i];
            const std::string where = std::string(c.name) + (sphereCulling ? ", sphere culling" : "");
            const ActiveLight want =
                ExpectedLocalEntry(cullData, *lights[static_cast<size_t>(i)], bounds[static_cast<size_t>(i)],
                                   c.onScreen ? rects[static_cast<size_t>(i)] : Rectf(0, 0, 0, 0), c.onScreen,
                                   c.onScreen ? 1.0f : c.fade, i);
            EXPECT_EQ(got.light, want.light) << where;
            EXPECT_EQ(got.shadowedLight, nullptr) << where;
            EXPECT_EQ(got.shadowsVisible, want.shadowsVisible) << where;
            EXPECT_EQ(got.isOnScreen, want.isOnScreen) << where;
            EXPECT_EQ(got.isOffscreen, want.isOffscreen) << where;
            EXPECT_EQ(got.lightmapBakeType, want.lightmapBakeType) << where;
            EXPECT_EQ(got.cullingMask, want.cullingMask) << where;
            EXPECT_EQ(got.renderMode, want.renderMode) << where;
            EXPECT_EQ(got.type, want.type) << where;
            EXPECT_EQ(got.intersectsNear, want.intersectsNear) << where;
            EXPECT_EQ(got.intersectsFar, want.intersectsFar) << where;
            EXPECT_TRUE(SameBits(got.boundingBox.GetCenter(), want.boundingBox.GetCenter())) << where;
            EXPECT_TRUE(SameBits(got.boundingBox.GetExtent(), want.boundingBox.GetExtent())) << where;
            EXPECT_TRUE(SameBits(got.boundingSphere, want.boundingSphere)) << where;
            EXPECT_TRUE(SameBits(got.visibilityIntensity, want.visibilityIntensity)) << where;
            EXPECT_TRUE(SameBits(got.screenRect, want.screenRect)) << where;
            EXPECT_TRUE(SameBits(got.fade, want.fade)) << where;
        }
        // The table reaches each road of the rules at least once.
        int nearCount = 0, farCount = 0, shadowed = 0, takenOff = 0, beyondFar = 0;
        // A light that was given as on screen but came back off it is counted by reason: a mixed
        // one for its shadows, any other for lying past the far plane.
        for (const ActiveLight& got : active.lights)
        {
            nearCount += got.intersectsNear;
            farCount += got.intersectsFar;
            shadowed += got.shadowsVisible;
            const Case& c = cases[got.lightIndex];
            takenOff += c.onScreen && !got.isOnScreen && c.mixed;
            beyondFar += c.onScreen && !got.isOnScreen && !c.mixed;
        }
        EXPECT_GT(nearCount, 0);
        EXPECT_GT(farCount, 0);
        EXPECT_GT(shadowed, 0);
        EXPECT_EQ(beyondFar, 1) << "the cone past the far plane";
        // The table has a light in the same place that is not mixed. It must stay on screen, which
        // shows that a missing shadow alone does not remove a light.
        if (sphereCulling)
            EXPECT_GT(takenOff, 0) << "the mixed light whose shadows miss the sphere";
        else
            EXPECT_EQ(takenOff, 0) << "without the sphere no mixed light leaves the screen";
        active.Clear();
        for (SharedLightData* light : lights)
            light->Release(kMemDefault);
        DestroyIndexList(output.visible);
        DestroyIndexList(output.offscreen);
    }
}

// ---- Light screen bounds ----

TEST(LightScreenBoundsTest, ALightReachingBehindTheCameraIsBoundedByWhatLiesInFrontOfTheNearPlane)
{
    const PerspectiveView view;
    ShadowCullData cullData;
    cullData.cameraWorldToClip = view.worldToClip;
    cullData.cameraPos = Vector3f(0, 0, 0);
    cullData.viewDir = Vector3f(0, 0, -1);
    cullData.projectionNear = 1.0f;
    cullData.projectionFar = 100.0f;
    // In the second row the cube around the light begins at depth 18, where its half width of 2
    // comes to 2 x 1.732 / 18, about 0.19 in clip units. In the last row nothing lies in front of
    // the near plane, so the call returns false and the rectangle is empty.
    struct Case
    {
        const char* name;
        Vector3f position;
        float range;
        bool onScreen;
        float minX, maxX; // in clip units
    } cases[] = {
        // A cube over x 0.5 to 2.5 and z -2 to 0: behind the near plane (z = -1) it must not
        // widen the rectangle; in front its nearest left edge is x 0.5 at depth 2 (clip x is
        // x cot 30 / depth), its right side runs off the screen.
        {"reaching behind, to the right", Vector3f(1.5f, 0, -1), 1.0f, true, 0.5f * 1.7320508f / 2.0f, 1.0f},
        {"wholly in front", Vector3f(0, 0, -20), 2.0f, true, -2.0f * 1.7320508f / 18.0f, 2.0f * 1.7320508f / 18.0f},
        {"wholly behind", Vector3f(0, 0, 10), 2.0f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SharedLightData* light = NewLight(kLightPoint, 1.0f, c.position, c.range);
        Rectf rect;
        const bool visible = CalculateLightScreenBounds(cullData, *light, rect);
        EXPECT_EQ(visible, c.onScreen) << c.name;
        if (c.onScreen)
        {
            const float expectedMin = std::clamp(c.minX, -1.0f, 1.0f);
            const float expectedMax = std::clamp(c.maxX, -1.0f, 1.0f);
            // The rectangle is measured in screen fractions from 0 to 1, so doubling and taking
            // away 1 brings it back to clip units: a clip x of 0.433 is stored as about 0.717.
            EXPECT_NEAR(rect.x * 2.0f - 1.0f, expectedMin, 2e-3f) << c.name;
            EXPECT_NEAR((rect.x + rect.width) * 2.0f - 1.0f, expectedMax, 2e-3f) << c.name;
        }
        else
        {
            EXPECT_EQ(rect.width, 0.0f) << c.name;
        }
        light->Release(kMemDefault);
    }
}

namespace lightculling_deferred
{
void RegisterDeferredTestClasses()
{
    // The materials made below are engine objects, and their class has to be registered before one
    // can be created.
    RegisterClass_Material();
}

class DeferredPerObjectLightsTest : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so that the material class is already named when the
        // base fixture prepares the object model.
        extraRegistration = &RegisterDeferredTestClasses;
        ShaderTest::SetUp();
    }
    Orvane::Material* MaterialFor(const char* lightMode, int queue)
    {
        // Writes a shader with a single pass whose LightMode tag is the one asked for. The tag and
        // the queue are all that sets the materials of this test apart.
        Shader& shader =
            MakeShader(std::string("Shader \"T/") + lightMode + "\" { SubShader { Pass { Tags { \"LightMode\" = \"" +
                       lightMode + "\" }\n" + ShaderTesting::SolidColorProgram(1, 1, 1, 1) + "} } }");
        Orvane::Material* material = Orvane::Material::CreateMaterial(shader, 0);
        material->SetCustomRenderQueue(queue);
        // Confirms that the shader is usable, because otherwise a wrong number of lights below
        // could come from the shader and not from the culling.
        EXPECT_TRUE(shader.IsSupported()) << lightMode;
        return material;
    }
};

// The light pre-pass path: devices here never offer deferred shading, which takes the same
// test with its own pass.
TEST_F(DeferredPerObjectLightsTest, TheLightPrePassLightsOnlyWhatItsPassesCannot)
{
    ActiveLights lights;
    Activate(lights, NewLight(kLightDirectional, 1.0f));
    lights.directionalCount = 1;
    // The last column is the number of lights the object is given. It needs none when it is opaque
    // and has a pre-pass pass; the transparent queue of 3000 or a shader without such a pass sends
    // it back to forward lighting, with the one light listed.
    struct Case
    {
        const char* name;
        const char* lightMode;
        int queue;
        size_t lit;
    } cases[] = {
        {"opaque with a pre-pass: lit by the path", "PrePassBase", 2000, 0},
        {"a second opaque one", "PrePassBase", 2000, 0},
        {"transparent: forward", "PrePassBase", 3000, 1},
        {"no deferred pass: forward", "ForwardBase", 2000, 1},
    };
    std::vector<std::unique_ptr<TestRenderer>> renderers;
    dynamic_array<VisibleNode> nodes(kMemTempJobAlloc);
    for (const Case& c : cases)
    {
        renderers.push_back(std::make_unique<TestRenderer>());
        renderers.back()->materials.push_back(MaterialFor(c.lightMode, c.queue));
        nodes.push_back(NodeAt(*renderers.back(), Vector3f(0, 0, 0)));
    }
    PerObjectOutput out;
    // Path 2 is the light pre-pass. The number of lights of each node is read as the difference of
    // neighbouring offsets: 0, 0, 1 and 1.
    CullPerObject(2, nodes, lights, out);
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(out.offsets[i + 1] - out.offsets[i], cases[i].lit) << cases[i].name;
    // The same nodes on the forward path as a control: one light for each of the four, so the
    // zeros above are due to the path and not to the materials.
    PerObjectOutput forward;
    CullPerObject(1, nodes, lights, forward);
    EXPECT_EQ(forward.lights.size(), nodes.size()) << "forward lights everything";
}
} // namespace lightculling_deferred
} // namespace
