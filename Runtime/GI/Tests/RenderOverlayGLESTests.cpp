// The GI overlay's drawing on Mesa: a texture shown pixel for pixel sits at (5, 5) from the top
// left inside a one-texel amber frame, its texels as they are for albedo and RGBM-decoded for
// irradiance; a world bounding box is its twelve edges blended in the UV colour; a mesh
// renderer's lightmap UVs are blended in the UV colour over the texture where its scale-offset
// puts them; without the debug shaders nothing is drawn and nothing fails.
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/GI/RenderOverlay.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace scenepasstests
{
namespace RenderOverlayGLESTests
{
using Pixel = RealGfxDeviceGLES::Pixel;

class RenderOverlayTest : public ScenePassTest
{
protected:
    void RegisterDebugShaders()
    {
        Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Unlit-Color.shader")), "Unlit/Color");
        Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("GIDebug-TextureUV.shader")),
                 "Hidden/GIDebug/TextureUV");
    }
    // A 4 × 2 texture: red, green, blue, white below; RGBM (1, 0.5, 0, a = 1) above.
    Texture2D* MakeTexture()
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(4, 2, kTexFormatRGBA32, 0, 1, -1, 0);
        texture->SetFilterMode(0);
        ImageReference image;
        EXPECT_TRUE(texture->GetWriteImageReference(&image, 0, 0));
        const uint8_t bottom[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        const uint8_t top[16] = {51, 25, 0, 255, 51, 25, 0, 255, 51, 25, 0, 255, 51, 25, 0, 255};
        std::memcpy(image.GetRowPtr(0), bottom, 16);
        std::memcpy(image.GetRowPtr(1), top, 16);
        texture->Apply(false, false);
        return texture;
    }
    // Screen pixel (x, y) counted from the top left.
    static Pixel TopLeft(const std::vector<Pixel>& pixels, int x, int y)
    {
        return pixels[static_cast<size_t>(kSize - 1 - y) * kSize + static_cast<size_t>(x)];
    }
    // The overlay drawn on black: pixel for pixel without an object, or at a scale with the
    // object's UVs of the lightmap type over the texture.
    std::vector<Pixel> Draw(Texture2D* texture, int type, Object* object = nullptr, float scale = 0.0f,
                            int lightmapType = 1)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        DoRenderUVOverlay(texture, lightmapType, object, type, scale);
        return gpu.Read();
    }
};

TEST_F(RenderOverlayTest, APixelForPixelTextureSitsInsideItsAmberFrameAtTheTopLeft)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    RegisterDebugShaders();
    Texture2D* texture = MakeTexture();
    const std::vector<Pixel> pixels = Draw(texture, 1);
    KeepPNG(pixels, "gi-overlay.png");
    const Pixel amber = {242, 184, 68, 255};
    EXPECT_EQ(TopLeft(pixels, 4, 4), amber) << "the frame's corner";
    EXPECT_EQ(TopLeft(pixels, 9, 7), amber) << "the opposite corner: 4 + 6 − 1, 4 + 4 − 1";
    EXPECT_EQ(TopLeft(pixels, 3, 3), (Pixel{0, 0, 0, 255})) << "outside the frame";
    EXPECT_EQ(TopLeft(pixels, 10, 8), (Pixel{0, 0, 0, 255}));
    // The overlay's projection puts v = 0 at the top: the texture's first row (the red, green,
    // blue, white one) is the overlay's top row, as the lightmap UVs lay the system out.
    EXPECT_EQ(TopLeft(pixels, 5, 5), (Pixel{255, 0, 0, 255})) << "red, as stored (albedo)";
    EXPECT_EQ(TopLeft(pixels, 6, 5), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(TopLeft(pixels, 7, 5), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(TopLeft(pixels, 8, 5), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(TopLeft(pixels, 5, 6), (Pixel{51, 25, 0, 255}));

    // Irradiance is RGBM with range 5: 0.2 × 5 = 1, 0.1 × 5 = 0.5 (taken to linear in gamma).
    const std::vector<Pixel> decoded = Draw(texture, 3);
    const Pixel top = TopLeft(decoded, 5, 6);
    EXPECT_NEAR(top[0], 255, 2);
    const float g = 25.0f / 255.0f * 5.0f;
    const float expected = GetActiveColorSpace() == kGammaColorSpace ? std::pow(g, 2.2f) : g;
    EXPECT_NEAR(top[1], expected * 255.0f, 3.0f) << "0.49, taken to linear in gamma space";
    EXPECT_EQ(top[2], 0);
    DestroySingleObject(texture);
}

// The box seen through an orthographic view sheared by z, so its front face (z = +e) and back face
// (z = −e) fall on different squares: e = 12.5 / 32 and a shear of 0.125 / e put every face edge
// on a pixel's centre line (front face pixels 23 to 48, back face 15 to 40, counted from the
// bottom left). An edge is the UV colour blended once over the grey clear; inside the faces and
// outside the box the clear colour. The box is in world space: the world matrix is ignored and
// given back.
TEST_F(RenderOverlayTest, AWorldBoundingBoxIsItsEdgesBlendedInTheUVColour)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    RegisterDebugShaders();
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
    const float grey = 100.0f / 255.0f;
    gpu.device->Clear(kGfxClearAll, ColorRGBAf(grey, grey, grey, 1.0f), 1.0f, 0);
    const float e = 12.5f / 32.0f;
    Matrix4x4f projection;
    projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, -10.0f, 10.0f);
    Matrix4x4f view = Matrix4x4f::identity;
    view.Get(0, 2) = 0.125f / e;
    view.Get(1, 2) = 0.125f / e;
    gpu.device->SetProjectionMatrix(projection);
    gpu.device->SetViewMatrix(view);
    Matrix4x4f world = Matrix4x4f::identity;
    world.Get(0, 3) = 0.5f;
    gpu.device->SetWorldMatrix(world);
    DoRenderBoundingBox(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(e, e, e)));
    EXPECT_EQ(gpu.device->GetWorldMatrix().Get(0, 3), 0.5f) << "the world matrix is given back";
    const std::vector<Pixel> pixels = gpu.Read();
    KeepPNG(pixels, "gi-overlay-box.png");
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)]; };
    // 125, 176, 250 at alpha 95 over 100: c × 0.3725 + 100 × 0.6275.
    const int edge[3] = {109, 128, 156};
    struct Case
    {
        const char* name;
        int x, y;
        bool onEdge;
    } cases[] = {
        {"the front face's top edge", 36, 48, true}, {"the front face's right edge", 48, 30, true},
        {"the back face's left edge", 15, 28, true}, {"the back face's bottom edge", 28, 15, true},
        {"inside both faces", 32, 32, false},        {"inside the front face only", 44, 30, false},
        {"outside, lower left", 5, 5, false},        {"outside, upper right", 58, 58, false},
    };
    for (const Case& c : cases)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(at(c.x, c.y)[k], c.onEdge ? edge[k] : 100, 2) << c.name << " channel " << k;
}

// A mesh renderer's lightmap UVs over the texture: one triangle, (0, 0), (1, 0), (0, 1) in its
// baked UVs, placed by its baked scale-offset in the right half. The GLES device has no
// wireframe and fills it (its edges would be its lines elsewhere): inside the triangle each
// pixel is the UV colour blended once over the texture's, outside it the texture is as it was.
TEST_F(RenderOverlayTest, AMeshRenderersUVsAreBlendedInTheUVColourWhereItsScaleOffsetPutsThem)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    RegisterDebugShaders();
    Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("GIDebug-UV1sAsPositions.shader")),
             "Hidden/GIDebug/UV1sAsPositions");
    Texture2D* texture = MakeTexture();
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    mesh.SetVertices(positions, 3);
    mesh.SetUv(1, uvs, 3);
    const uint16_t triangle[3] = {0, 1, 2};
    mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Orvane::GameObject& go = CreateGameObject("uv mesh", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    static_cast<MeshFilter*>(go.QueryComponentExactTypeImplementation(MeshFilter::kClassID))->SetSharedMesh(&mesh);
    auto& renderer = *static_cast<MeshRenderer*>(go.QueryComponentExactTypeImplementation(MeshRenderer::kClassID));
    renderer.SetMaterial(
        Orvane::Material::CreateMaterial(MakeShader(ShaderTesting::ReadBuiltinShaderSource("Unlit-Color.shader")), 0),
        0);
    renderer.SetLightmapST(Vector4f(0.5f, 1.0f, 0.5f, 0.0f), kStaticLightmap);

    const std::vector<Pixel> plain = Draw(texture, 0, nullptr, 1.0f, 0);
    const std::vector<Pixel> overlaid = Draw(texture, 0, &renderer, 1.0f, 0);
    KeepPNG(overlaid, "gi-overlay-mesh-uvs.png");
    const OverlayManager::Layout layout = OverlayManager::ComputeLayout(kSize, kSize, 4, 2, 1.0f);
    ASSERT_GT(layout.width, 16);
    const int left = layout.frameX + 1, top = layout.frameY + 1;
    const int uv[3] = {125, 176, 250};
    const float alpha = 95.0f / 255.0f;
    int blended = 0, kept = 0;
    for (int y = top; y < top + layout.height; ++y)
        for (int x = left; x < left + layout.width; ++x)
        {
            // Where the pixel lies in the texture (v from the top, as the overlay draws it), and
            // in the triangle's own UVs through the scale-offset.
            const float u = (static_cast<float>(x - left) + 0.5f) / static_cast<float>(layout.width);
            const float v = (static_cast<float>(y - top) + 0.5f) / static_cast<float>(layout.height);
            const float a = (u - 0.5f) / 0.5f, b = v;
            const float margin = 2.0f / static_cast<float>(layout.height);
            const Pixel before = TopLeft(plain, x, y), after = TopLeft(overlaid, x, y);
            if (a > margin && b > margin && a + b < 1.0f - 2.0f * margin)
            {
                ++blended;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(after[static_cast<size_t>(k)], uv[k] * alpha + before[static_cast<size_t>(k)] * (1.0f - alpha),
                                2.0f)
                        << "inside the triangle at " << x << ", " << y << " channel " << k;
            }
            else if (a < -margin || a + b > 1.0f + 2.0f * margin)
            {
                ++kept;
                EXPECT_EQ(after, before) << "outside the triangle at " << x << ", " << y;
            }
        }
    EXPECT_GT(blended, 20);
    EXPECT_GT(kept, 100);
    // Outside the texture's rectangle nothing changes either.
    EXPECT_EQ(TopLeft(overlaid, kSize - 2, kSize - 2), TopLeft(plain, kSize - 2, kSize - 2));

    DestroyObjectHighLevel(&go);
    DestroySingleObject(&mesh);
    DestroySingleObject(texture);
}

void RegisterTerrainOverlayClasses()
{
    RegisterClass_Material();
    RegisterClass_Terrain();
}

class TerrainOverlayTest : public RenderOverlayTest
{
protected:
    TerrainOverlayTest() { scenePassRegistration = &RegisterTerrainOverlayClasses; }
    void TearDown() override
    {
        SetITerrainManager(previous);
        RenderOverlayTest::TearDown();
    }
    std::vector<Pixel> DrawAtScale(Texture2D* texture, Object* object) { return Draw(texture, 1, object, 1.0f); }
    ITerrainManager* previous = GetITerrainManager();
    TerrainManager terrains;
};

// A terrain's realtime UVs over its system's texture, through its GI proxy mesh: with a
// realtime scale-offset of the left half, the overlay changes the texture there and nowhere
// else. (The GLES device fills what it is asked to draw as a wireframe, so the left half is
// covered; with lines only its edges would be; either way nothing lies outside it.)
TEST_F(TerrainOverlayTest, ATerrainsUVsAreDrawnOverItsRectangleOfTheTextureOnly)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    RegisterDebugShaders();
    Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("GIDebug-UV1sAsPositions.shader")),
             "Hidden/GIDebug/UV1sAsPositions");
    SetITerrainManager(&terrains);
    Texture2D* texture = MakeTexture();
    Orvane::GameObject& go = CreateGameObject("terrain", "Transform", "Terrain", nullptr);
    Terrain* terrain = go.QueryComponent<Terrain>();
    ASSERT_NE(terrain, nullptr);
    terrain->SetLightmapST(Vector4f(0.5f, 1.0f, 0.0f, 0.0f), 1);
    const std::vector<Pixel> plain = DrawAtScale(texture, nullptr);
    const std::vector<Pixel> overlaid = DrawAtScale(texture, terrain);
    KeepPNG(overlaid, "gi-overlay-terrain.png");
    const OverlayManager::Layout layout = OverlayManager::ComputeLayout(kSize, kSize, 4, 2, 1.0f);
    ASSERT_GT(layout.width, 8);
    // From the top left: the texture starts one texel inside the frame.
    const int left = layout.frameX + 1, top = layout.frameY + 1;
    int changed = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const size_t at = static_cast<size_t>(kSize - 1 - y) * kSize + static_cast<size_t>(x);
            if (plain[at] == overlaid[at])
                continue;
            ++changed;
            EXPECT_TRUE(x >= left && x <= left + layout.width / 2 && y >= top && y < top + layout.height)
                << "pixel " << x << ", " << y << " from the top left, outside the terrain's half";
        }
    EXPECT_GT(changed, 0) << "the terrain's UVs drew nothing";

    // Without a terrain module there is no proxy mesh to draw.
    SetITerrainManager(nullptr);
    EXPECT_EQ(DrawAtScale(texture, terrain), plain);
    DestroySingleObject(texture);
    // Through the destruction protocol: the terrain deletes its proxy mesh.
    DestroyObjectHighLevel(&go);
}

TEST_F(RenderOverlayTest, WithoutTheDebugShadersNothingIsDrawn)
{
    if (!started)
        GTEST_SKIP() << "no Mesa device";
    Texture2D* texture = MakeTexture();
    const std::vector<Pixel> pixels = Draw(texture, 1);
    for (const Pixel& p : pixels)
        ASSERT_EQ(p, (Pixel{0, 0, 0, 255}));
    DestroySingleObject(texture);
}
} // namespace RenderOverlayGLESTests
} // namespace scenepasstests
