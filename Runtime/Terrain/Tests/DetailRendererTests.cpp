#include "Runtime/Terrain/DetailRenderer.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace DetailRendererTests
{
namespace
{
void RegisterDetailRendererClasses()
{
    RegisterClass_Material();
}

// Indexed by detail render mode. InstallDetailShaders registers entry i under
// DetailRenderer::kShaderNames[i], so the order here must follow the mode values or a mode would
// get another mode's shader.
const char* const kShaderFiles[kDetailRenderModeCount] = {"TerrainEngine-Details-BillboardWavingDoublePass.shader",
                                                          "TerrainEngine-Details-Vertexlit.shader",
                                                          "TerrainEngine-Details-WavingDoublePass.shader"};

// Each test runs on its own instance, so the grid, cache and wave time start afresh. The global
// managers point into this object's members, which is why TearDown has to unhook them before the
// members are destroyed.
class DetailRendererTest : public ShaderTesting::ShaderTest
{
protected:
    // Set in the constructor because gtest runs that before SetUp, so the hook is already in place
    // when ShaderTest::SetUp runs.
    DetailRendererTest() { extraRegistration = &RegisterDetailRendererClasses; }
    void SetUp() override
    {
        ShaderTest::SetUp();
        m_Screen.width = 1024;
        m_Screen.height = 768;
        SetScreenManager(&m_Screen);
        // The screen manager and the device are held globally by address; both are members of the
        // fixture, so they outlive every use up to TearDown.
        SetGfxDevice(&m_Device);
        m_Device.SetBackBufferSize(1024, 768);
        time = &TerrainTesting::StartSteadyTimeManager();
        InitializeModule_Terrain();

        // 8 x 8 patches of 8 x 8 samples, one patch per 8 world units, one grass blade per sample.
        data = &TerrainTesting::BuildTerrainData(33, Vector3f(64, 10, 64), TerrainTesting::Flat(0.25f));
        data->GetSplatDatabase().SetAlphamapResolution(16);
        data->GetSplatDatabase().SetBaseMapResolution(16);
        grass = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        grass->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
        DetailDatabase& details = data->GetDetailDatabase();
        // The order matters: setting a resolution leaves the layers empty, and layer 0 needs a
        // prototype to refer to, so the grid comes first, then the prototype, then the 64 * 64 =
        // 4096 sample counts.
        details.SetDetailResolution(64, 8);
        dynamic_array<DetailPrototype> prototypes(kMemTempAlloc);
        DetailPrototype blade;
        blade.prototypeTexture = grass;
        blade.renderMode = kDetailMeshGrass;
        prototypes.push_back(blade);
        details.SetDetailPrototypes(prototypes);
        std::vector<int> ones(64 * 64, 1);
        EXPECT_TRUE(details.SetLayer(0, 0, 64, 64, 0, ones.data(), ones.size()));
    }
    void TearDown() override
    {
        // The renderer goes first, while the terrain data, the device and the managers it was
        // built against still exist. Left to the unique_ptr's own destructor, it would die only
        // after all of them had been torn down.
        renderer.reset();
        TerrainTesting::ReleaseTerrainsAndAssets();
        CleanupModule_Terrain();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        SetGfxDevice(nullptr);
        SetScreenManager(nullptr);
        ShaderTest::TearDown();
    }
    void InstallDetailShaders()
    {
        // Must run before a DetailRenderer is constructed, because the constructor looks the
        // shaders up and falls back to "Diffuse" when they are missing.
        for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
            Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource(kShaderFiles[mode])),
                     DetailRenderer::kShaderNames[mode]);
    }
    // Creates the renderer on the first call and returns the same one afterwards, so repeated
    // calls within a test see one cache. The delay lets a test register other shaders, or none,
    // beforehand.
    DetailRenderer& Renderer()
    {
        if (!renderer)
        {
            InstallDetailShaders();
            renderer = std::make_unique<DetailRenderer>(PPtr<TerrainData>(data), Vector3f(0, 0, 0));
        }
        return *renderer;
    }
    // A camera at the position looking straight down, or along +x.
    Camera& MakeCamera(const Vector3f& position, bool down = true)
    {
        Orvane::GameObject& go = CreateGameObject("camera", "Transform", "Camera", nullptr);
        // The angle is a quarter turn in radians. Unrotated, the camera looks along +z; turning
        // about x points it at -y, turning about y points it at +x.
        go.GetComponentTransform().SetPosition(position);
        go.GetComponentTransform().SetRotation(down ? AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f)
                                                    : AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
        return *static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    }
    static void MoveCamera(Camera& camera, const Vector3f& position)
    {
        camera.GetGameObject().GetComponentTransform().SetPosition(position);
    }
    // The patches cached in one mode, as (x, y).
    std::set<std::pair<int, int>> Cached(int mode) const
    {
        // Reads the member directly, so Renderer() must have been called earlier in the test;
        // before that the pointer is null. The set orders pairs by x first, which lets callers
        // take the lowest and highest column from its two ends.
        std::set<std::pair<int, int>> out;
        for (const auto& [key, entry] : renderer->GetPatches(mode))
            out.insert({entry.x, entry.y});
        return out;
    }
    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        // Sized before the copy, since ExtractVertexArray writes through a bare pointer and cannot
        // grow the vector.
        std::vector<Vector3f> out(mesh.GetVertexCount());
        mesh.ExtractVertexArray(out.data());
        return out;
    }

    RecordingScreenManager m_Screen;
    RecordingGfxDevice m_Device;
    TimeManager* time = nullptr;
    TerrainData* data = nullptr;
    Texture2D* grass = nullptr;
    std::unique_ptr<DetailRenderer> renderer;
};

// A camera 100 units beyond the terrain's x = 0 edge: the window is clamped to column 0, and the
// distance test culls those patches, so nothing is drawn.
TEST_F(DetailRendererTest, ACameraBeyondTheEdgeSeesTheBorderColumnCulledByDistance)
{
    Camera& camera = MakeCamera(Vector3f(-100, 5, 32), false);
    Renderer().Render(camera, 10.0f, 0, 1.0f, true);
    const std::set<std::pair<int, int>> cached = Cached(kDetailMeshGrass);
    // cz = floor(8 * 32 / 64 + 0.5) = 4, rz = ceil(8 * 10 / 64) + 1 = 3: rows 1..7.
    ASSERT_EQ(cached.size(), 7u);
    for (const auto& [x, y] : cached)
    {
        EXPECT_EQ(x, 0);
        EXPECT_GE(y, 1);
    }
    EXPECT_TRUE(camera.GetIntermediateRenderers().empty());
}

// A view distance far below one patch still spans two patches on each side of the centre
// patch, but only the patch the camera stands in is drawn.
TEST_F(DetailRendererTest, ATinyViewDistanceSpansTwoPatchesEachSideAndDrawsOnlyThoseInReach)
{
    // The window centre is rounded, not truncated: floor(8 * 36 / 64 + 0.5) = 5, with a reach of
    // ceil(8 * 0.1 / 64) + 1 = 2, giving columns and rows 3..7. The camera itself stands in patch
    // 36 / 8 = 4, so the drawn patch is (4, 4), not the window's centre.
    Camera& camera = MakeCamera(Vector3f(36, 3, 36));
    Renderer().Render(camera, 0.1f, 5, 1.0f, true);
    const std::set<std::pair<int, int>> cached = Cached(kDetailMeshGrass);
    EXPECT_EQ(cached.size(), 25u);
    EXPECT_EQ(cached.begin()->first, 3);
    EXPECT_EQ(cached.rbegin()->first, 7);
    EXPECT_TRUE(Cached(kDetailMeshLit).size() == 25u && Cached(kDetailBillboard).size() == 25u)
        << "every mode is fetched; those without prototypes hold no mesh";
    ASSERT_EQ(camera.GetIntermediateRenderers().size(), 1u);
    auto& queued = static_cast<MeshIntermediateRenderer&>(camera.GetIntermediateRenderers()[0]);
    EXPECT_EQ(queued.GetLayer(), 5);
    EXPECT_EQ(queued.GetMaterial(0), PPtr<Orvane::Material>(Renderer().GetMaterial(kDetailMeshGrass)));
    EXPECT_EQ(queued.GetMesh(), Renderer().GetPatches(kDetailMeshGrass).at(4 + 4 * 8).mesh);
    EXPECT_EQ(queued.GetShadowCastingMode(), 0);
    EXPECT_TRUE(queued.GetReceiveShadows());
    EXPECT_EQ(queued.GetLightmapIndexInt(kStaticLightmap), -1);
    // The per-frame parameters reach the queued renderer.
    const ShaderPropertySheet* sheet = queued.GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    // A negative offset means the sheet lacks the property, so it is asserted before being used to
    // read the value.
    const int32_t wave =
        sheet->FindPropertyOffset(Prismel::FastPropertyName("_WaveAndDistance"), ShaderPropertySheet::kVector);
    ASSERT_GE(wave, 0);
    const Vector4f w = sheet->GetVectorValue(wave);
    EXPECT_FLOAT_EQ(w.y, 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(w.z, 0.5f * 6.0f);
    // The view distance passed to Render, 0.1, arrives squared.
    EXPECT_FLOAT_EQ(w.w, 0.1f * 0.1f);
    const int32_t position =
        sheet->FindPropertyOffset(Prismel::FastPropertyName("_CameraPosition"), ShaderPropertySheet::kVector);
    ASSERT_GE(position, 0);
    EXPECT_FLOAT_EQ(sheet->GetVectorValue(position).x, 36.0f);
    EXPECT_EQ(Renderer().GetMaterial(kDetailMeshGrass)->GetTexture(Prismel::FastPropertyName("_MainTex")),
              data->GetDetailDatabase().GetAtlasTexture());
}

// With collection on, a patch is dropped in the first frame it is outside the window and comes
// back identical when the camera returns.
TEST_F(DetailRendererTest, CollectionDropsAPatchTheFrameItLeavesAndRebuildsItIdentical)
{
    // The centre is floor(8 * 8 / 64 + 0.5) = 1 and the reach ceil(8 * 8 / 64) + 1 = 2, so the
    // window clamps to 0..3 and patch (3, 0) is on its last column. At 56 the centre is 7 and the
    // window 5..7, which shares no patch with the first.
    Camera& camera = MakeCamera(Vector3f(8, 30, 8));
    Renderer().Render(camera, 8.0f, 0, 1.0f, true);
    ASSERT_EQ(Cached(kDetailMeshGrass).count({3, 0}), 1u);
    const DetailPatchRender& before = Renderer().GetPatches(kDetailMeshGrass).at(3);
    ASSERT_NE(before.mesh, nullptr);
    // The ID and positions are copied out now because the next Render drops this entry, after
    // which the reference and its mesh must not be touched.
    const int oldID = before.meshID;
    const std::vector<Vector3f> oldPositions = Positions(*before.mesh);

    MoveCamera(camera, Vector3f(56, 30, 56));
    Renderer().Render(camera, 8.0f, 0, 1.0f, true);
    EXPECT_EQ(Cached(kDetailMeshGrass).count({3, 0}), 0u);
    EXPECT_EQ(Object::IDToPointer(oldID), nullptr) << "its mesh is destroyed";
    for (const auto& [x, y] : Cached(kDetailMeshGrass))
        EXPECT_TRUE(x >= 5 && y >= 5) << x << ", " << y;

    MoveCamera(camera, Vector3f(8, 30, 8));
    Renderer().Render(camera, 8.0f, 0, 1.0f, true);
    const DetailPatchRender& after = Renderer().GetPatches(kDetailMeshGrass).at(3);
    ASSERT_NE(after.mesh, nullptr);
    EXPECT_NE(after.meshID, oldID);
    EXPECT_EQ(Positions(*after.mesh), oldPositions);
}

// Without collection every patch is built once and kept wherever the camera goes.
TEST_F(DetailRendererTest, WithoutCollectionEveryPatchIsBuiltAndKept)
{
    Camera& camera = MakeCamera(Vector3f(8, 30, 8));
    Renderer().Render(camera, 8.0f, 0, 1.0f, false);
    EXPECT_EQ(Cached(kDetailMeshGrass).size(), 64u);
    // Patch (7, 7) lies outside the 0..3 window around the camera, so its presence shows that the
    // whole grid is built when collection is off. An unchanged mesh ID later shows that it was not
    // rebuilt.
    const int id = Renderer().GetPatches(kDetailMeshGrass).at(7 + 7 * 8).meshID;
    MoveCamera(camera, Vector3f(56, 30, 56));
    Renderer().Render(camera, 8.0f, 0, 1.0f, false);
    EXPECT_EQ(Renderer().GetPatches(kDetailMeshGrass).at(7 + 7 * 8).meshID, id);
    EXPECT_FALSE(Renderer().GetPatches(kDetailMeshGrass).at(0).isCulledVisible);
}

// SetLayer tells the terrain, whose detail renderers drop exactly the changed patches; the next
// frame rebuilds those and keeps every other mesh.
TEST_F(DetailRendererTest, SetLayerRebuildsOnlyTheChangedPatches)
{
    // Called directly because the terrain constructs its own DetailRenderer in GetRenderer; the
    // fixture's renderer is not used in this test.
    InstallDetailShaders();
    Orvane::GameObject& go = CreateGameObject("terrain", "Transform", "Terrain", nullptr);
    Terrain& terrain = *go.QueryComponent<Terrain>();
    terrain.SetTerrainData(data);
    Camera& camera = MakeCamera(Vector3f(32, 40, 32));
    DetailRenderer& details = *terrain.GetRenderer(camera, true)->details;
    details.Render(camera, 80.0f, 0, 1.0f, false);
    std::map<uint32_t, int> ids;
    for (const auto& [key, entry] : details.GetPatches(kDetailMeshGrass))
        ids[key] = entry.meshID;
    ASSERT_EQ(ids.size(), 64u);

    // One sample of patch (2, 3) changes; writing the same value into patch (5, 5) changes nothing.
    std::vector<int> three(1, 3), one(1, 1);
    // Sample (17, 28) falls in patch (17 / 8, 28 / 8) = (2, 3). Its count goes from 1 to 3.
    ASSERT_TRUE(data->GetDetailDatabase().SetLayer(2 * 8 + 1, 3 * 8 + 4, 1, 1, 0, three.data(), 1));
    ASSERT_TRUE(data->GetDetailDatabase().SetLayer(5 * 8, 5 * 8, 1, 1, 0, one.data(), 1));
    // Checked before the next Render and with collection off, so only SetLayer can have removed
    // the entry.
    EXPECT_EQ(details.GetPatches(kDetailMeshGrass).count(2 + 3 * 8), 0u);
    details.Render(camera, 80.0f, 0, 1.0f, false);
    for (const auto& [key, entry] : details.GetPatches(kDetailMeshGrass))
    {
        if (key == 2 + 3 * 8)
            EXPECT_NE(entry.meshID, ids[key]);
        else
            EXPECT_EQ(entry.meshID, ids[key]) << key;
    }
    // 63 samples with one blade and one with three make 66 blades of four vertices each, 264 in
    // all.
    EXPECT_EQ(details.GetPatches(kDetailMeshGrass).at(2 + 3 * 8).mesh->GetVertexCount(), (64u + 2u) * 4u);
}

// A new detail resolution lays the patches out anew: what was built for the old grid is neither
// drawn nor taken for the new patch that reuses its place in the cache.
TEST_F(DetailRendererTest, ANewDetailResolutionDrawsOnlyTheNewPatches)
{
    Camera& camera = MakeCamera(Vector3f(32, 80, 32));
    for (bool collect : {false, true})
    {
        SCOPED_TRACE(collect ? "collecting" : "keeping every patch");
        DetailDatabase& details = data->GetDetailDatabase();
        details.SetDetailResolution(64, 8);
        std::vector<int> ones(64 * 64, 1);
        ASSERT_TRUE(details.SetLayer(0, 0, 64, 64, 0, ones.data(), ones.size()));
        // This renderer was created without a Terrain to pass layer changes on, so the cache is
        // emptied by hand. On the second pass it still holds patches of the 4 x 4 grid.
        Renderer().ReloadAllDetails();
        Renderer().Render(camera, 200.0f, 0, 1.0f, collect);
        ASSERT_EQ(camera.GetIntermediateRenderers().size(), 64u);
        // Render appends to the camera's list and nothing here consumes it; without clearing, the
        // next count would include these 64.
        camera.GetIntermediateRenderers().Clear();

        // 4 x 4 patches of 16 x 16 samples, 16 world units each, all empty; then grass in patch
        // (1, 1) alone, whose key is old patch (5, 0)'s.
        details.SetDetailResolution(64, 16);
        std::vector<int> block(16 * 16, 1);
        ASSERT_TRUE(details.SetLayer(16, 16, 16, 16, 0, block.data(), block.size()));
        // No ReloadAllDetails this time: the renderer has to notice the new grid itself. Key 5 is
        // 1 + 1 * 4 now and was 5 + 0 * 8 before.
        Renderer().Render(camera, 200.0f, 0, 1.0f, collect);
        ASSERT_EQ(camera.GetIntermediateRenderers().size(), 1u);
        const auto& queued = static_cast<MeshIntermediateRenderer&>(camera.GetIntermediateRenderers()[0]);
        ASSERT_NE(queued.GetMesh(), nullptr);
        for (const Vector3f& p : Positions(*queued.GetMesh()))
        {
            // Patch (1, 1) covers 16..32 on both axes, with one unit of slack for blades that
            // overhang it. Old patch (5, 0) covered x 40..48 and z 0..8, so its mesh would fail
            // here.
            EXPECT_TRUE(p.x >= 15.0f && p.x <= 33.0f && p.z >= 15.0f && p.z <= 33.0f) << p.x << ", " << p.z;
        }
        camera.GetIntermediateRenderers().Clear();
    }
}

TEST_F(DetailRendererTest, NegativeDensityDrawsNothingAndTheWavePhaseFollowsTheFrameTime)
{
    Camera& camera = MakeCamera(Vector3f(32, 30, 32));
    Renderer().Render(camera, 80.0f, 0, -1.0f, true);
    EXPECT_TRUE(camera.GetIntermediateRenderers().empty());
    for (const auto& [key, entry] : Renderer().GetPatches(kDetailMeshGrass))
        EXPECT_TRUE(entry.isMeshNull);
    // Emptying the cache makes the next Render build its patches at the new density. The wave time
    // and render count carry on across it, as the checks below rely on.
    Renderer().ReloadAllDetails();
    EXPECT_TRUE(Renderer().GetPatches(kDetailMeshGrass).empty());
    Renderer().Render(camera, 80.0f, 0, 2.0f, true);
    EXPECT_FALSE(camera.GetIntermediateRenderers().empty()) << "above 1 draws as 1";

    // Strength 0.5 at 50 frames a second: 0.5 * 0.02 * 0.05 a frame.
    const float start = Renderer().GetWaveTime();
    // Two renders have run on the same frame time, and each advanced the phase, including the one
    // that drew nothing.
    EXPECT_FLOAT_EQ(start, 2.0f * 0.5f * time->GetDeltaTime() * 0.05f);
    time->Update();
    Renderer().Render(camera, 80.0f, 0, 1.0f, true);
    EXPECT_FLOAT_EQ(Renderer().GetWaveTime() - start, 0.5f * 0.02f * 0.05f);
    EXPECT_EQ(Renderer().GetRenderCount(), 3);
}

// Missing detail shaders fall back to "Diffuse" with one error for the three.
TEST_F(DetailRendererTest, MissingShadersFallBackToDiffuseWithOneError)
{
    // Only "Diffuse" is registered when the renderer below is constructed, so the lookup for all
    // three modes fails.
    Shader& diffuse = MakeShader(ShaderTesting::ReadBuiltinShaderSource("Diffuse.shader"));
    Register(diffuse, "Diffuse");
    CapturedLog log;
    DetailRenderer fallback(PPtr<TerrainData>(data), Vector3f(0, 0, 0));
    EXPECT_EQ(log.Count("Unable to find shaders used for the terrain engine."), 1u);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        ASSERT_NE(fallback.GetMaterial(mode), nullptr);
        EXPECT_EQ(fallback.GetMaterial(mode)->GetShader(), &diffuse);
        EXPECT_EQ(fallback.GetMaterial(mode)->GetHideFlags(), 61);
    }
    // Cleared so that the earlier error cannot be counted against the second renderer, which
    // Renderer() builds after installing the real shaders.
    log.Clear();
    DetailRenderer& found = Renderer();
    EXPECT_EQ(log.Count("Unable to find shaders"), 0u);
    EXPECT_FLOAT_EQ(found.GetMaterial(kDetailMeshGrass)->GetFloat(Prismel::FastPropertyName("_Cutoff")), 0.375f);
}
} // namespace
} // namespace DetailRendererTests
