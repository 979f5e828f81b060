/*
 * Runs whole camera culls against a small scene and checks what ends up in CullResults: visible
 * nodes, layer distances, rendering path, shadow matrices, replacement shader, trees and lights.
 * Most tests place unit-box renderers in front of or behind a camera, call Cull or StandaloneCull,
 * and search the resulting nodes for them by address. The renderer scene, graphics caps, light
 * manager, terrain manager and the LOD and culling group managers are global, so whatever a test
 * changes there has to be put back before the next one runs.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/CullingGroupManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <functional>

namespace
{
// Gives each test an empty renderer scene and restores the global graphics caps afterwards.
class CameraCullingTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Orvane::DestroyRendererSceneForTests();
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        // GetGraphicsCaps returns a reference to the global caps, so this assignment undoes
        // whatever a test wrote through it.
        GetGraphicsCaps() = m_SavedCaps;
        Orvane::DestroyRendererSceneForTests();
        CameraTest::TearDown();
    }
    // A renderer registered with the scene, a unit box at (0, 0, z).
    TestRenderer& AddRenderer(float z, int layer)
    {
        // Held by unique_ptr because the scene is given the address: growing the vector moves the
        // pointers, not the renderers.
        m_Renderers.push_back(std::make_unique<TestRenderer>());
        TestRenderer& renderer = *m_Renderers.back();
        renderer.layer = layer;
        renderer.Place(Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, z)));
        // EXPECT and not ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_GE(Orvane::GetRendererScene().AddRenderer(&renderer), 0);
        return renderer;
    }
    static bool IsVisible(const CullResults& results, const BaseRenderer& renderer)
    {
        for (const VisibleNode& node : results.nodes)
            if (node.renderer == &renderer)
                return true;
        return false;
    }

    GraphicsCaps m_SavedCaps;
    // Destroyed with the fixture, after TearDown has removed the scene, so the scene does not
    // outlive the renderers registered with it.
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

TEST_F(CameraCullingTest, ACameraDisabledInOnPreCullIsNotCulledButIsStandalone)
{
    Camera& camera = MakeProbedCamera("cam");
    TestRenderer& renderer = AddRenderer(10.0f, 0);
    // Runs in the middle of Cull, after the camera was accepted as enabled. Cull therefore has to
    // look at the enabled state again once the message has been sent.
    CameraMessageProbe::Hook() = [](Camera& c, const std::string& message)
    {
        if (message == "OnPreCull")
            c.SetEnabled(false);
    };
    CullResults culled;
    camera.Cull(culled);
    EXPECT_FALSE(culled.isValid);
    EXPECT_TRUE(culled.nodes.empty());

    CullResults standalone;
    // The camera is still disabled from the first cull, and a standalone cull must work
    // regardless.
    camera.StandaloneCull(nullptr, std::string(), standalone);
    EXPECT_TRUE(standalone.isValid);
    EXPECT_TRUE(IsVisible(standalone, renderer));
    // The culling mark must be gone after both the abandoned and the completed cull, or later
    // culls of this camera would count as recursive.
    EXPECT_FALSE(camera.IsCulling());
}

TEST_F(CameraCullingTest, SceneRenderersInsideTheFrustumAndMaskAreVisibleWithTheirPlacement)
{
    Camera& camera = MakeCamera();
    // Bit 2 alone, so just layer 2 passes. Each rejected renderer fails for one reason: `behind`
    // has the right layer, and `otherLayer` has the right position.
    camera.SetCullingMask(1 << 2);
    TestRenderer& ahead = AddRenderer(10.0f, 2);
    TestRenderer& behind = AddRenderer(-10.0f, 2);
    TestRenderer& otherLayer = AddRenderer(10.0f, 5);
    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    EXPECT_TRUE(IsVisible(results, ahead));
    EXPECT_FALSE(IsVisible(results, behind));
    EXPECT_FALSE(IsVisible(results, otherLayer));
    ASSERT_EQ(results.nodes.size(), 1u);
    // The node carries the placement itself: its world box is centred at z = 10, where the
    // renderer was put.
    EXPECT_EQ(results.nodes[0].transformInfo.worldAABB.GetCenter().z, 10.0f);
    EXPECT_EQ(ahead.becameVisible, 1);
}

TEST_F(CameraCullingTest, ALayerDistanceOfZeroMeansTheFarPlaneUnlessCullingIsSpherical)
{
    Camera& camera = MakeCamera();
    camera.SetFar(100.0f);
    // With the far plane at 100, a distance of 0 on layer 3 must not hide the renderer at 50. On
    // layer 4 the limit of 20 hides the one at 50 and keeps the one at 10.
    camera.SetLayerCullDistance(3, 0.0f);
    camera.SetLayerCullDistance(4, 20.0f);
    TestRenderer& farZero = AddRenderer(50.0f, 3);
    TestRenderer& farLimited = AddRenderer(50.0f, 4);
    TestRenderer& nearLimited = AddRenderer(10.0f, 4);
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(results.sceneCullParameters.layerCull, kLayerCullPlanar);
        EXPECT_TRUE(IsVisible(results, farZero));
        EXPECT_FALSE(IsVisible(results, farLimited));
        EXPECT_TRUE(IsVisible(results, nearLimited));
    }
    camera.SetLayerCullSpherical(true);
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(results.sceneCullParameters.layerCull, kLayerCullSpherical);
        // In spherical mode the 0 reaches the parameters unchanged, and the renderer at 50 is
        // still visible, so it must not be taken as a radius of zero.
        EXPECT_EQ(results.sceneCullParameters.layerCullDistances[3], 0.0f);
        EXPECT_EQ(results.sceneCullParameters.layerCullDistances[4], 20.0f);
        EXPECT_TRUE(IsVisible(results, farZero));
        EXPECT_FALSE(IsVisible(results, farLimited));
        EXPECT_TRUE(IsVisible(results, nearLimited));
    }
}

// Each row after the first changes one condition, so a failing row names the condition that was
// ignored.
TEST_F(CameraCullingTest, DeferredShadingFallsBackToForwardWithoutSupportOrthographicOrOblique)
{
    struct Case
    {
        const char* name;
        bool supported;
        bool orthographic;
        bool oblique;
        RenderingPath expected;
    };
    const Case cases[] = {
        {"supported", true, false, false, kRenderPathDeferred},
        {"no device support", false, false, false, kRenderPathForward},
        {"orthographic", true, true, false, kRenderPathForward},
        {"oblique projection", true, false, true, kRenderPathForward},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().renderingPath3Available = c.supported;
        // Kept true in all rows, so that the device support flag is what separates the first two.
        GetGraphicsCaps().hasRenderToTexture = true;
        Camera& camera = MakeCamera(c.name);
        camera.SetRenderingPath(kRenderPathDeferred);
        camera.SetOrthographic(c.orthographic);
        if (c.oblique)
        {
            Matrix4x4f projection = camera.GetProjectionMatrix();
            // This element is zero in a plain perspective matrix; a nonzero value makes the
            // projection oblique.
            projection.Get(2, 0) = 0.25f;
            camera.SetProjectionMatrix(projection);
        }
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(results.GetRenderingPath(), c.expected) << c.name;
        EXPECT_EQ(results.sceneCullParameters.isForwardRenderingPath, c.expected == kRenderPathForward) << c.name;
        // Every row makes its own camera, so the one just used is switched off before the next.
        camera.SetEnabled(false);
    }
}

// Compares the matrix used for shadow culling with one of two candidates: the camera's real
// world-to-clip matrix, or one rebuilt from field of view, aspect, near and far. Only the sheared
// projection calls for the rebuilt one.
TEST_F(CameraCullingTest, ShadowsOfACustomProjectionAreCulledWithTheCamerasImplicitOne)
{
    struct Case
    {
        const char* name;
        float shear;       // added to the projection's x from depth
        float farScale;    // a far plane moved off the perspective rays
        bool implicitCull; // shadows use the implicit projection
    } cases[] = {
        {"implicit", 0.0f, 1.0f, false},
        {"sheared near plane", 0.25f, 1.0f, true},
        {"off-centre but plain", 0.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera(c.name);
        // These four values are repeated in the SetPerspective call below; the two have to change
        // together.
        camera.SetNear(1.0f);
        camera.SetFar(100.0f);
        camera.SetAspect(1.0f);
        camera.SetFov(60.0f);
        // Off the origin, so the view matrix is not the identity and leaving it out would show.
        TransformOf(camera).SetPosition(Vector3f(3, 0, 0));
        if (c.shear != 0.0f)
        {
            Matrix4x4f projection = camera.GetProjectionMatrix();
            projection.Get(2, 0) = c.shear;
            camera.SetProjectionMatrix(projection);
        }
        else if (c.farScale == 0.0f)
        {
            Matrix4x4f projection;
            // The window is 1 wide but centred at x = 0.3. It is off-centre without a tilted near
            // plane, so shadows keep using the camera's own matrix.
            projection.SetFrustum(-0.2f, 0.8f, -0.5f, 0.5f, 1.0f, 100.0f);
            camera.SetProjectionMatrix(projection);
        }
        ShadowCullData data;
        SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), nullptr, data);
        // Holds in all rows: the real matrix is still reported even when shadows are culled with
        // the implicit one.
        EXPECT_TRUE(SameMatrix(data.cameraWorldToClip, camera.GetWorldToClipMatrix())) << c.name;
        Matrix4x4f implicit;
        implicit.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
        const Matrix4x4f expected =
            c.implicitCull ? implicit * camera.GetWorldToCameraMatrix() : camera.GetWorldToClipMatrix();
        EXPECT_TRUE(CompareApproximately(data.shadowCullMatrix, expected)) << c.name;
        // The caster planes are built from the inverse of the matrix culled with.
        EXPECT_TRUE(CompareApproximately(data.cameraClipToWorld * data.shadowCullMatrix, Matrix4x4f::identity, 1e-4f))
            << c.name;
        camera.SetEnabled(false);
    }
}

TEST_F(CameraCullingTest, CullingDrivesTheLODManagerAndTheCamerasCullingGroups)
{
    ManualClock clock(30.0);
    InitializeLODGroupManager();
    InitializeCullingGroupManager();
    Camera& camera = MakeCamera();
    camera.SetFov(60.0f);
    TestRenderer& fine = AddRenderer(10.0f, 0);
    TestRenderer& coarse = AddRenderer(10.0f, 0);
    // Ten units ahead the LOD distance is 10 x 2 tan 30 = 11.5: past level 0 (2), within level 1 (100).
    LODGroupDescription group;
    group.lodCount = 2;
    // For a group of size 1 the distance limit is 1 / height: 0.5 gives 2 and 0.01 gives 100.
    group.screenRelativeHeights[0] = 0.5f;
    group.screenRelativeHeights[1] = 0.01f;
    const int index = GetLODGroupManager().AddLODGroup(group, nullptr, Vector3f(0, 0, 10), 1.0f);
    Orvane::RendererScene& scene = Orvane::GetRendererScene();
    for (int n = 0; n < scene.GetNodeCount(); ++n)
    {
        SceneNode& node = scene.GetNode(n);
        node.lodGroupIndex = static_cast<uint32_t>(index);
        // One bit per level: 1 puts `fine` in level 0, and 2 puts `coarse` in level 1. At a
        // distance of 11.5 only `coarse` may be drawn.
        node.lodMask = node.renderer == &fine ? 1u : 2u;
    }
    struct Events
    {
        std::vector<CullingGroupEvent> visible;
        int batches = 0;
        // A plain function with a user pointer, so the Events object travels through `user`. The
        // first batch is copied for checking after Cull returns; later ones are just counted.
        static void Receive(void* user, const CullingGroupEvent* events, int count)
        {
            Events& self = *static_cast<Events*>(user);
            if (self.batches++ == 0)
                self.visible.assign(events, events + count);
        }
    } events;
    {
        // Scoped so that the group is gone before its target camera is destroyed and before the
        // manager is cleaned up.
        CullingGroup spheres;
        spheres.SetTargetCamera(&camera);
        Vector4f bounds[2] = {Vector4f(0, 0, 10, 1), Vector4f(0, 0, -10, 1)};
        spheres.SetBoundingSpheres(bounds, 2);
        spheres.SetStateChangedCallback(&Events::Receive, &events);

        CullResults results;
        camera.Cull(results);
        EXPECT_FALSE(IsVisible(results, fine));
        EXPECT_TRUE(IsVisible(results, coarse));
        EXPECT_EQ(GetLODGroupManager().GetCameraLODDataCount(), 1u);
        EXPECT_EQ(events.batches, 2);
        // The sphere at z = -10 must not be in the first batch.
        ASSERT_EQ(events.visible.size(), 1u);
        EXPECT_EQ(events.visible[0].index, 0) << "the sphere ahead";
    }
    // A camera that goes away takes its LOD record with it.
    DestroyObjectHighLevel(&camera.GetGameObject());
    EXPECT_EQ(GetLODGroupManager().GetCameraLODDataCount(), 0u);
    CleanupCullingGroupManager();
    CleanupLODGroupManager();
}

TEST_F(CameraCullingTest, TheStandaloneReplacementShaderWinsOverTheCamerasOwn)
{
    ContentShadersForTests::InitializeRegistries();
    const char* text = R"(Shader "Test/Replacement" { SubShader { Pass { } } })";
    std::string error;
    // Both shaders come from the same text but are separate objects, so comparing pointers tells
    // which one was chosen.
    Shader* own = ContentShadersForTests::LoadShaderText(text, &error);
    Shader* given = ContentShadersForTests::LoadShaderText(text, &error);
    ASSERT_NE(own, nullptr) << error;
    ASSERT_NE(given, nullptr) << error;
    Camera& camera = MakeCamera();
    camera.SetReplacementShader(own, "RenderType");
    {
        CullResults results;
        camera.StandaloneCull(given, std::string(), results);
        EXPECT_EQ(results.shaderReplaceData.replacementShader, given);
        // The camera's tag does not come along with a given shader: the ID is -1 and not that of
        // RenderType.
        EXPECT_EQ(results.shaderReplaceData.replacementTagID, -1);
    }
    {
        CullResults results;
        camera.StandaloneCull(nullptr, std::string(), results);
        // With a null shader the camera's own pair of shader and tag is used.
        EXPECT_EQ(results.shaderReplaceData.replacementShader, own);
        EXPECT_EQ(results.shaderReplaceData.replacementTagID, shadertag::GetShaderTagID("RenderType"));
    }
}

TEST_F(CameraCullingTest, CullingTheSameCameraFromInsideItsCullingIsRefused)
{
    // Culls its camera again from the visibility callback, which runs while the outer cull is
    // still in progress.
    struct RecursingRenderer : TestRenderer
    {
        void RendererBecameVisible() override
        {
            TestRenderer::RendererBecameVisible();
            CullResults inner;
            camera->Cull(inner);
            innerValid = inner.isValid;
        }
        Camera* camera = nullptr;
        // Starts as true, so the test also fails if the callback never runs.
        bool innerValid = true;
    };
    Camera& camera = MakeCamera();
    RecursingRenderer renderer;
    renderer.camera = &camera;
    renderer.Place(Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, 10.0f)));
    ASSERT_GE(Orvane::GetRendererScene().AddRenderer(&renderer), 0);
    CapturedLog log;
    CullResults results;
    camera.Cull(results);
    // Refusing the inner cull must not spoil the outer one.
    EXPECT_TRUE(results.isValid);
    EXPECT_FALSE(renderer.innerValid);
    EXPECT_EQ(log.Count("Recursive culling with the same camera is not possible."), 1u);
    // The renderer is a local, so it has to leave the scene before it is destroyed. It is the only
    // one registered in a fresh scene, hence index 0.
    Orvane::GetRendererScene().RemoveRenderer(0);
}
// A terrain module that counts its culls and offers one tree.
class FakeTerrainManager : public ITerrainManager
{
public:
    void CullAllTerrains(const Camera&, const SceneCullingParameters&) override { ++culls; }
    // Nodes and bounds are parallel lists: entry n of one belongs to entry n of the other, so both
    // get one entry per tree.
    void CollectTreeRenderers(const Camera&, dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds) override
    {
        SceneNode node;
        node.renderer = &tree;
        nodes.push_back(node);
        AABB box;
        tree.GetWorldAABB(box);
        bounds.push_back(box);
    }
    TestRenderer tree;
    int culls = 0;
};

TEST_F(CameraCullingTest, TerrainsAreCulledOnlyForANonZeroMaskAndTheirTreesReachTheResults)
{
    FakeTerrainManager terrain;
    terrain.tree.Place(Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, 10.0f)));
    SetITerrainManager(&terrain);
    Camera& camera = MakeCamera();
    // With no layer to draw, the terrain module must not even be called, so its counter stays at
    // 0.
    camera.SetCullingMask(0);
    CullResults none;
    camera.Cull(none);
    EXPECT_EQ(terrain.culls, 0);
    EXPECT_TRUE(none.nodes.empty());

    camera.SetCullingMask(~0);
    CullResults all;
    camera.Cull(all);
    // The global pointer refers to a local, so it is cleared while that local still exists.
    SetITerrainManager(nullptr);
    EXPECT_EQ(terrain.culls, 1);
    // The tree has its own visible list under kTreeRenderers, and must also come out among the
    // ordinary nodes.
    EXPECT_EQ(all.sceneCullingOutput.visible[kTreeRenderers].size, 1);
    EXPECT_TRUE(IsVisible(all, terrain.tree));
}

TEST_F(CameraCullingTest, ACameraCullsTheManagersLightsAndGivesEveryVisibleNodeItsSlice)
{
    SharedLightData* sun = ORVANE_NEW(SharedLightData, kMemDefault)();
    sun->m_Type = kLightDirectional;
    GetLightManager().AddLight(sun);
    // Gives up the creator's reference; the light manager's keeps the light alive for the cull.
    sun->Release(kMemDefault);
    Camera& camera = MakeCamera();
    AddRenderer(10.0f, 0);
    AddRenderer(12.0f, 0);
    CullResults results;
    camera.Cull(results);
    // Culling may leave work running in jobs, so the results are read only after this wait.
    SyncFenceCullResults(results);
    // Done before the checks, because a failing ASSERT returns at once and would leave the sun to
    // later tests.
    ResetLightManagerForTests();
    ASSERT_NE(results.shadowCullData, nullptr);
    EXPECT_FLOAT_EQ(results.shadowCullData->shadowDistance, camera.GetFar()) << "no quality settings";
    EXPECT_EQ(results.activeLights.directionalCount, 1);
    EXPECT_TRUE(results.activeLights.hasMainLight);
    ASSERT_EQ(results.nodes.size(), 2u);
    // One more offset than nodes: node n owns the range from offset n up to offset n + 1. Node 1
    // runs from 1 to 2, which is one light, the sun.
    ASSERT_EQ(results.perObjectLightOffsets.size(), 3u);
    EXPECT_EQ(results.perObjectLightOffsets[1], 1u);
    EXPECT_EQ(results.perObjectLightOffsets[2], 2u);
    EXPECT_TRUE(results.shadowedLights.empty()) << "the sun casts no shadows";
}
} // namespace
