/*
 * Checks how the billboard atlas is sized, cut into strips and rendered again as the viewer's
 * camera turns, against a recording device and screen manager. The fixture builds a small flat
 * terrain; its tests give the tree database prototypes with chosen aspect ratios and then
 * construct the atlas, which takes its strips from them. UpdateImposters drives the rest: it
 * decides whether to render and into which of two textures. The tests follow that through its
 * return value, the still-check count and the hidden camera's target.
 */
#include "Runtime/Terrain/ImposterRenderTexture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace ImposterRenderTextureTests
{
namespace
{
void RegisterImposterClasses()
{
    RegisterClass_Material();
}

// Pi / 180, since the tests give angles in degrees and EulerToQuaternion takes radians.
constexpr float kDegToRad = 0.017453292519943295f;

class ImposterRenderTextureTest : public ShaderTesting::ShaderTest
{
protected:
    ImposterRenderTextureTest() { extraRegistration = &RegisterImposterClasses; }
    void SetUp() override
    {
        ShaderTest::SetUp();
        caps.Enable();
        m_Screen.width = 1024;
        m_Screen.height = 768;
        SetScreenManager(&m_Screen);
        SetGfxDevice(&m_Device);
        m_Device.SetBackBufferSize(1024, 768);
        data = &TerrainTesting::BuildTerrainData(33, Vector3f(60, 10, 60), TerrainTesting::Flat(0.0f));
    }
    void TearDown() override
    {
        // The atlas was built on the tree database, so it goes before the database is cleaned up
        // and while the device and screen manager are still installed. Those two are members of
        // the fixture, so the global pointers to them are cleared here, before the members are
        // destroyed.
        imposter.reset();
        data->GetTreeDatabase().MainThreadCleanup();
        TerrainTesting::ReleaseTerrainsAndAssets();
        SetGfxDevice(nullptr);
        SetScreenManager(nullptr);
        caps.Restore();
        ShaderTest::TearDown();
    }
    // Prototypes without prefabs: nothing is drawn into their strips, but each has a strip.
    void SetAspectRatios(const std::vector<float>& ratios)
    {
        dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
        prototypes.resize_initialized(ratios.size());
        {
            // The inner scope limits the log capture to this one call.
            CapturedLog log;
            data->GetTreeDatabase().SetTreePrototypes(prototypes);
        }
        // The prepared prototypes exist once SetTreePrototypes has run, so the ratios are written
        // afterwards. Call this before Make: the atlas lays out its strips when it is constructed.
        const auto& prepared = data->GetTreeDatabase().GetPrototypes();
        for (size_t i = 0; i < ratios.size(); ++i)
            prepared[i]->treeAspectRatio = ratios[i];
    }
    ImposterRenderTexture& Make()
    {
        // The new atlas is constructed before the previous one is destroyed by the assignment. A
        // reference returned by an earlier call dangles after that.
        imposter = std::make_unique<ImposterRenderTexture>(data->GetTreeDatabase());
        return *imposter;
    }
    Camera& MakeCamera()
    {
        Orvane::GameObject& go = CreateGameObject("viewer", "Transform", "Camera", nullptr);
        return *static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    }
    // Pitch, yaw and roll in degrees, in the engine's rotation order.
    static void Turn(Camera& camera, float pitch, float yaw, float roll)
    {
        camera.GetGameObject().GetComponentTransform().SetRotation(
            EulerToQuaternion(Vector3f(pitch, yaw, roll) * kDegToRad, math::kOrderZXY));
    }

    TerrainTesting::RenderTextureCapsOverride caps;
    RecordingScreenManager m_Screen;
    RecordingGfxDevice m_Device;
    TerrainData* data = nullptr;
    std::unique_ptr<ImposterRenderTexture> imposter;
};

TEST(ImposterAtlasWidth, IsTheNearerPowerOfTwoWithATieKeepingTheLargerUpToTheMaximum)
{
    struct Case
    {
        int units;
        int width;
    };
    // 643 is 131 above 512 and 381 below 1024, so it goes down. 768 is 256 away from both and goes
    // up, while its neighbours 767 and 769 each go to the nearer side.
    const Case cases[] = {{643, 512}, {768, 1024}, {767, 512}, {769, 1024}, {3000, 2048}, {1024, 1024}, {1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ImposterRenderTexture::CalculateTextureWidth(c.units), c.width) << c.units;
}

TEST_F(ImposterRenderTextureTest, StripsFollowTheAspectRatiosInsetByATexelAndTheHiddenCameraIsSetUp)
{
    SetAspectRatios({0.5f, 1.0f, 2.0f});
    ImposterRenderTexture& atlas = Make();
    ASSERT_TRUE(atlas.IsSupported());
    ASSERT_NE(atlas.GetTexture(), nullptr);
    EXPECT_EQ(atlas.GetTexture()->GetWidth(), 512);
    EXPECT_EQ(atlas.GetTexture()->GetHeight(), 256);
    EXPECT_FALSE(atlas.GetTexture()->GetMipMap());
    EXPECT_TRUE(atlas.GetMipmappedTexture()->GetMipMap());
    EXPECT_EQ(atlas.GetMipmappedTexture()->GetWidth(), 512);
    EXPECT_EQ(atlas.GetTexture()->GetName(), std::string("Tree Imposter Texture"));
    EXPECT_EQ(atlas.GetTexture()->GetHideFlags(), 61);

    // A strip is 256 units wide times its ratio, with ratios above 1 held at 1, plus one unit per
    // strip in the total: 128 + 256 + 256 + 3 = 643. That total also gives the width of 512
    // expected above.
    const float widths[] = {128.0f / 643.0f, 256.0f / 643.0f, 256.0f / 643.0f};
    const std::vector<Rectf>& tiles = atlas.GetUVRects();
    ASSERT_EQ(tiles.size(), 3u);
    float u = 0.0f;
    for (size_t i = 0; i < 3; ++i)
    {
        // u adds up the full widths, without the inset. The first strip spans 0 to 128/643 =
        // 0.1991; moved in by a texel of 1/512 at each side, it starts at 0.0020 and is 0.1952
        // wide.
        EXPECT_NEAR(tiles[i].x, u + 1.0f / 512.0f, 1e-6f) << i;
        EXPECT_NEAR(tiles[i].width, widths[i] - 2.0f / 512.0f, 1e-6f) << i;
        EXPECT_EQ(tiles[i].y, 0.0f);
        EXPECT_EQ(tiles[i].height, 1.0f);
        u += widths[i];
    }

    Camera* camera = atlas.GetImposterCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetGameObject().GetName(), std::string("Imposter Camera"));
    EXPECT_EQ(camera->GetGameObject().GetHideFlags(), 61);
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_EQ(camera->GetTargetTexture(), atlas.GetMipmappedTexture());
    EXPECT_TRUE(camera->GetOrthographic());
    EXPECT_EQ(camera->GetCullingMask(), 0);
}

TEST_F(ImposterRenderTextureTest, WithoutRenderTexturesNothingIsMade)
{
    SetAspectRatios({1.0f});
    // The capability is off just while the atlas is constructed and is back before the first
    // question, so the answers below show what the constructor decided. The one prototype gets no
    // strip either, and an update returns false.
    GetGraphicsCaps().hasRenderToTexture = false;
    ImposterRenderTexture& atlas = Make();
    GetGraphicsCaps().hasRenderToTexture = true;
    EXPECT_FALSE(atlas.IsSupported());
    EXPECT_EQ(atlas.GetImposterCamera(), nullptr);
    EXPECT_EQ(atlas.GetCurrentTexture(), nullptr);
    EXPECT_TRUE(atlas.GetUVRects().empty());
    Camera& viewer = MakeCamera();
    EXPECT_FALSE(atlas.UpdateImposters(viewer));
}

// The whole life of the atlas: the first check renders, turns re-render on the plain texture,
// 16 still checks then one rendering into the mip-mapped texture, stillness renders nothing,
// and a roll about the view axis never counts as a turn.
TEST_F(ImposterRenderTextureTest, TurnsStillnessAndRollFollowTheLastRenderingsAngles)
{
    SetAspectRatios({1.0f});
    ImposterRenderTexture& atlas = Make();
    ASSERT_TRUE(atlas.IsSupported());
    Camera& viewer = MakeCamera();
    Turn(viewer, 20.0f, 30.0f, 0.0f);

    // First check: the texture has no surface yet, so it renders without a turn test and stays on
    // the mip-mapped texture.
    EXPECT_FALSE(atlas.UpdateImposters(viewer));
    // The return value tells whether the current texture changed, not whether anything was
    // rendered. This check renders but stays on the same texture, so it returns false.
    EXPECT_TRUE(atlas.IsUsingMipmappedTexture());
    EXPECT_EQ(atlas.GetStaticFrames(), 0);
    const Matrix4x4f& toWorld = atlas.GetCameraToWorld();
    const Vector3f expectedForward = RotateVectorByQuat(
        EulerToQuaternion(Vector3f(20.0f, 30.0f, 0.0f) * kDegToRad, math::kOrderZXY), Vector3f(0, 0, 1));
    // Magnitudes are compared, so the camera's Z axis may point along the view or against it.
    EXPECT_NEAR(std::fabs(toWorld.GetAxisZ().x), std::fabs(expectedForward.x), 1e-4f);
    EXPECT_NEAR(std::fabs(toWorld.GetAxisZ().y), std::fabs(expectedForward.y), 1e-4f);

    // Without a surface each later check would render as the first one did, and the turn and
    // stillness rules below could not be observed.
    if (!atlas.GetCurrentTexture()->IsCreated())
        GTEST_SKIP() << "the device gave the atlas no surface";

    // Held still: counted, not rendered.
    EXPECT_FALSE(atlas.UpdateImposters(viewer));
    EXPECT_EQ(atlas.GetStaticFrames(), 1);

    // A turn switches to the plain texture and reports it.
    Turn(viewer, 20.0f, 31.0f, 0.0f);
    EXPECT_TRUE(atlas.UpdateImposters(viewer));
    EXPECT_FALSE(atlas.IsUsingMipmappedTexture());
    EXPECT_EQ(atlas.GetCurrentTexture(), atlas.GetTexture());
    EXPECT_EQ(atlas.GetImposterCamera()->GetTargetTexture(), atlas.GetTexture());
    EXPECT_EQ(atlas.GetStaticFrames(), 0);
    if (!atlas.GetCurrentTexture()->IsCreated())
        GTEST_SKIP() << "the device gave the atlas no surface";

    // Slow turns add up against the last rendering's angle: 0.06° twice passes 0.1°.
    Turn(viewer, 20.06f, 31.0f, 0.0f);
    EXPECT_FALSE(atlas.UpdateImposters(viewer));
    EXPECT_EQ(atlas.GetStaticFrames(), 1);
    Turn(viewer, 20.12f, 31.0f, 0.0f);
    // This check renders, as the count of 0 shows, but the plain texture is already current, so it
    // returns false. Measured from the previous check the turn would be 0.06° and would not have
    // counted.
    EXPECT_FALSE(atlas.UpdateImposters(viewer));
    EXPECT_EQ(atlas.GetStaticFrames(), 0);

    // Roll only: never a re-render.
    for (int i = 0; i < 16; ++i)
    {
        Turn(viewer, 20.12f, 31.0f, static_cast<float>(i * 20));
        EXPECT_FALSE(atlas.UpdateImposters(viewer));
    }
    // The count was 0 after the last rendering, and the 16 rolls from 0° to 300° were all taken as
    // still. Sixteen is not yet enough to go back to the mip-mapped texture.
    EXPECT_EQ(atlas.GetStaticFrames(), 16);
    EXPECT_FALSE(atlas.IsUsingMipmappedTexture());

    // The 17th still check renders once into the mip-mapped texture.
    EXPECT_TRUE(atlas.UpdateImposters(viewer));
    EXPECT_TRUE(atlas.IsUsingMipmappedTexture());
    EXPECT_EQ(atlas.GetImposterCamera()->GetTargetTexture(), atlas.GetMipmappedTexture());
    if (!atlas.GetCurrentTexture()->IsCreated())
        GTEST_SKIP() << "the device gave the atlas no surface";

    // Later still checks render nothing.
    EXPECT_FALSE(atlas.UpdateImposters(viewer));
    EXPECT_FALSE(atlas.UpdateImposters(viewer));
    EXPECT_TRUE(atlas.IsUsingMipmappedTexture());
    // The check that rendered into the mip-mapped texture left the count at 16, and the two after
    // it make 18.
    EXPECT_EQ(atlas.GetStaticFrames(), 18);
}

TEST_F(ImposterRenderTextureTest, BillboardParamsFollowTheLastRenderingsPitch)
{
    struct Case
    {
        float pitch;
        float a;
        float b;
    };
    // 60° down: x = 0.4, so the squash is 3x² − 2x³ = 0.352; below 40° it is floored at 0.1.
    const Case cases[] = {{60.0f, 0.5f, 0.352f}, {30.0f, 0.1339746f, 0.1f}, {-20.0f, 0.0603074f, 0.1f},
                          {90.0f, 1.0f, 1.0f},   {0.0f, 0.0f, 0.1f},         {45.0f, 0.2928932f, 0.1f}};
    SetAspectRatios({1.0f});
    for (const Case& c : cases)
    {
        // A new atlas has no surface yet, so its first check renders whatever angle the previous
        // case left behind.
        ImposterRenderTexture& atlas = Make();
        Camera& viewer = MakeCamera();
        Turn(viewer, c.pitch, 10.0f, 0.0f);
        atlas.UpdateImposters(viewer);
        // Neither parameter can be −1, so a value that was not written shows up as a failure.
        float a = -1.0f, b = -1.0f;
        atlas.GetBillboardParams(a, b);
        EXPECT_NEAR(a, c.a, 1e-4f) << c.pitch;
        EXPECT_NEAR(b, c.b, 1e-4f) << c.pitch;
    }
}
} // namespace
} // namespace ImposterRenderTextureTests
