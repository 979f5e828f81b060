// Per-frame geometry drawn for real: through culling, the batch renderer and the forward loop on
// Mesa, a sprite of a two-colour texture shows it the right way round, a flipped one mirrored,
// a run of sprites batched through geometry jobs lands each at its own place (a long one read
// by jobs too), and a line shows
// its colour gradient at its points.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dynamicgeometrypixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSize = RealGfxDeviceGLES::kSize;

// Texture times vertex colour.
std::string SpriteShader()
{
    return "Shader \"T/Sprite\" { Properties { _MainTex (\"Tex\", 2D) = \"white\" {} }\nSubShader { Pass { "
           "ZTest Always ZWrite Off Cull Off\n" +
           LoopTesting::ProgramText("in highp vec4 _glesVertex;\nin lowp vec4 _glesColor;\n"
                                    "in mediump vec4 _glesMultiTexCoord0;\nout lowp vec4 v_Color;\n"
                                    "out mediump vec2 v_UV;\nvoid main() { v_Color = _glesColor; v_UV = "
                                    "_glesMultiTexCoord0.xy; gl_Position = glstate_matrix_mvp * _glesVertex; }",
                                    "in lowp vec4 v_Color;\nin mediump vec2 v_UV;\n"
                                    "void main() { fragColor = texture(_MainTex, v_UV) * v_Color; }",
                                    "uniform lowp sampler2D _MainTex;",
                                    "Bind \"vertex\" Vertex Bind \"color\" Color Bind \"texcoord\" TexCoord0") +
           "} } }";
}

class DynamicGeometryPixels : public RenderablePixelTest
{
protected:
    void SetUp() override
    {
        DynamicVBO::ResetForTests();
        RenderablePixelTest::SetUp();
    }
    void TearDown() override
    {
        RenderablePixelTest::TearDown();
        DynamicVBO::ResetForTests();
    }

    // Left half red, right half blue; one unit across.
    Sprite& MakeSprite()
    {
        auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 1));
        texture->SetFilterMode(kTexFilterNearest);
        const ColorRGBA32 red(255, 0, 0, 255), blue(0, 0, 255, 255);
        const ColorRGBA32 pixels[4] = {red, blue, red, blue};
        texture->SetPixels32(0, pixels, 4);
        texture->Apply(false, false);
        auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 2, 2), Vector2f(0.5f, 0.5f), 2.0f, 0,
                                       kSpriteMeshTypeFullRect, Vector4f(), false));
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return *sprite;
    }
    SpriteRenderer& MakeRenderer(Sprite& sprite, Orvane::Material* material, const Vector3f& position)
    {
        Orvane::GameObject& go = CreateGameObject("sprite", "Transform", "SpriteRenderer", nullptr);
        go.GetComponentTransform().SetPosition(position);
        auto& renderer = *go.QueryComponent<SpriteRenderer>();
        renderer.SetMaterial(material, 0);
        renderer.SetSprite(&sprite);
        return renderer;
    }
    std::vector<Pixel> Draw()
    {
        Renderer::UpdateAllRenderersInternal(true);
        return RenderAndRead();
    }

    // Fills the view with a grid of sprites two pixels wide and cellHeight high, drawn in one
    // run on four workers, sprite i flipped when i % 3 == 1 and tinted black when i % 7 == 3,
    // and checks every sprite's pixels: one lost, misplaced or written with another's tint or
    // flip shows as a wrong pixel.
    void DrawAndCheckSpriteGrid(int cellHeight, const char* png)
    {
        CreateJobSystem(4);
        MakeCamera();
        Sprite& sprite = MakeSprite();
        Orvane::Material* material = Orvane::Material::CreateMaterial(MakeShader(SpriteShader()), 0);
        const int columns = kSize / 2, rows = kSize / cellHeight;
        const float width = 2.0f / float(columns), height = 2.0f / float(rows);
        for (int i = 0; i < columns * rows; ++i)
        {
            const int row = i / columns, column = i % columns;
            SpriteRenderer& r = MakeRenderer(
                sprite, material,
                Vector3f(-1.0f + (float(column) + 0.5f) * width, -1.0f + (float(row) + 0.5f) * height, 5));
            r.GetGameObject().GetComponentTransform().SetLocalScale(Vector3f(width, height, 1));
            r.SetFlipX(i % 3 == 1);
            if (i % 7 == 3)
                r.SetColor(ColorRGBAf(0, 1, 0, 1));
        }
        const std::vector<Pixel> pixels = Draw();
        DestroyJobSystem();
        ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
        const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
        int wrong = 0;
        for (int i = 0; i < columns * rows && wrong < 5; ++i)
        {
            const int row = i / columns, column = i % columns;
            const bool flipped = i % 3 == 1, dark = i % 7 == 3;
            const Pixel left = dark ? black : flipped ? blue : red;
            const Pixel right = dark ? black : flipped ? red : blue;
            for (int dy = 0; dy < cellHeight; ++dy)
            {
                const size_t y = size_t(row * cellHeight + dy) * kSize;
                if (!(pixels[y + size_t(column * 2)] == left) || !(pixels[y + size_t(column * 2 + 1)] == right))
                {
                    ADD_FAILURE() << "sprite " << i << " (row " << row << ", column " << column << ")";
                    ++wrong;
                    break;
                }
            }
        }
        KeepPNG(pixels, png);
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
    }
};

TEST_F(DynamicGeometryPixels, AFlippedSpriteShowsItsTextureMirrored)
{
    MakeCamera();
    Sprite& sprite = MakeSprite();
    Orvane::Material* material = Orvane::Material::CreateMaterial(MakeShader(SpriteShader()), 0);
    SpriteRenderer& renderer = MakeRenderer(sprite, material, Vector3f(0, 0, 5));
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    // The sprite covers the middle half of the view: its halves at 3/8 and 5/8 across.
    const int left = kSize * 3 / 8, right = kSize * 5 / 8, middle = kSize / 2;
    std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    EXPECT_EQ(pixels[size_t(middle) * kSize + left], red);
    EXPECT_EQ(pixels[size_t(middle) * kSize + right], blue);
    EXPECT_EQ(pixels[size_t(middle) * kSize + 4], black);

    renderer.SetFlipX(true);
    pixels = Draw();
    EXPECT_EQ(pixels[size_t(middle) * kSize + left], blue);
    EXPECT_EQ(pixels[size_t(middle) * kSize + right], red);
    KeepPNG(pixels, "sprite-flipped.png");
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(DynamicGeometryPixels, ABatchedRunOfTintedSpritesDrawsEachAtItsPlace)
{
    MakeCamera();
    Sprite& sprite = MakeSprite();
    Orvane::Material* material = Orvane::Material::CreateMaterial(MakeShader(SpriteShader()), 0);
    // Three small sprites in a row, the middle one flipped and tinted green-only.
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < 3; ++i)
    {
        SpriteRenderer& r = MakeRenderer(sprite, material, Vector3f(-0.6f + 0.6f * i, 0, 5));
        r.GetGameObject().GetComponentTransform().SetLocalScale(Vector3f(0.5f, 0.5f, 1));
        renderers.push_back(&r);
    }
    renderers[1]->SetFlipX(true);
    renderers[1]->SetColor(ColorRGBAf(1, 1, 0, 1));
    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    const auto at = [&](float worldX)
    {
        const int x = int((worldX + 1.0f) * 0.5f * kSize);
        return pixels[size_t(kSize / 2) * kSize + x];
    };
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    // Each sprite is half a unit wide: its halves are sampled an eighth of a unit from its centre.
    EXPECT_EQ(at(-0.6f - 0.125f), red);
    EXPECT_EQ(at(-0.6f + 0.125f), blue);
    EXPECT_EQ(at(0.0f - 0.125f), black) << "flipped: blue on the left, tinted away to black";
    EXPECT_EQ(at(0.0f + 0.125f), red);
    EXPECT_EQ(at(0.6f - 0.125f), red);
    EXPECT_EQ(at(0.6f + 0.125f), blue);
    EXPECT_EQ(at(0.3f), black) << "between the sprites the clear colour";
    KeepPNG(pixels, "sprite-run.png");
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
// A run long enough to be read by jobs on four workers: 1024 sprites of two by two pixels
// fill the view, each showing its own flip and tint at its own place.
TEST_F(DynamicGeometryPixels, ALongRunReadByJobsShowsEverySpritesFlipAndTintInPlace)
{
    DrawAndCheckSpriteGrid(2, "sprite-long-run.png");
}

// A run long enough to be read in shares by jobs on several workers: 2,048 sprites of two
// pixels by one, each flipped or tinted as its place says, so a sprite lost, misplaced or
// written with another's tint or flip shows as a wrong pixel.
TEST_F(DynamicGeometryPixels, ARunReadInSharesByJobsShowsEverySpriteInItsPlace)
{
    DrawAndCheckSpriteGrid(1, "sprite-run-in-shares.png");
}

// The second frame over the same renderers finds their draw records without reading the
// renderers: tints and flips changed between the frames must show in it.
TEST_F(DynamicGeometryPixels, ASecondFrameShowsTheTintsAndFlipsChangedAfterTheFirst)
{
    CreateJobSystem(4);
    MakeCamera();
    Sprite& sprite = MakeSprite();
    Orvane::Material* material = Orvane::Material::CreateMaterial(MakeShader(SpriteShader()), 0);
    constexpr int kCells = kSize / 2;
    const float cell = 2.0f / float(kCells);
    std::vector<SpriteRenderer*> renderers;
    for (int i = 0; i < kCells * kCells; ++i)
    {
        const int row = i / kCells, column = i % kCells;
        SpriteRenderer& r = MakeRenderer(
            sprite, material, Vector3f(-1.0f + (float(column) + 0.5f) * cell, -1.0f + (float(row) + 0.5f) * cell, 5));
        r.GetGameObject().GetComponentTransform().SetLocalScale(Vector3f(cell, cell, 1));
        renderers.push_back(&r);
    }
    Draw();
    for (int i = 0; i < kCells * kCells; ++i)
    {
        renderers[size_t(i)]->SetFlipX(i % 5 == 2);
        if (i % 4 == 1)
            renderers[size_t(i)]->SetColor(ColorRGBAf(0, 1, 0, 1));
    }
    const std::vector<Pixel> pixels = Draw();
    DestroyJobSystem();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    int wrong = 0;
    for (int i = 0; i < kCells * kCells && wrong < 5; ++i)
    {
        const int row = i / kCells, column = i % kCells;
        const bool flipped = i % 5 == 2, dark = i % 4 == 1;
        const Pixel left = dark ? black : flipped ? blue : red;
        const Pixel right = dark ? black : flipped ? red : blue;
        for (int dy = 0; dy < 2; ++dy)
        {
            const size_t y = size_t(row * 2 + dy) * kSize;
            if (!(pixels[y + size_t(column * 2)] == left) || !(pixels[y + size_t(column * 2 + 1)] == right))
            {
                ADD_FAILURE() << "sprite " << i << " (row " << row << ", column " << column << ")";
                ++wrong;
                break;
            }
        }
    }
    KeepPNG(pixels, "sprite-second-frame.png");
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(DynamicGeometryPixels, AThreePointLineShowsItsGradientAtItsPoints)
{
    MakeCamera();
    // Points on pixel centres of the middle row (one pixel is 1/32 unit), the ends nudged
    // outwards so that their pixel centres fall inside the strip.
    const auto world = [](float pixel) { return pixel / 32.0f - 1.0f; };
    const float y = world(32.5f);
    const Vector3f points[3] = {{world(8.49f), y, 5}, {world(32.5f), y, 5}, {world(56.51f), y, 5}};
    Orvane::GameObject& go = CreateGameObject("line", "Transform", "LineRenderer", nullptr);
    auto& line = *go.QueryComponent<LineRenderer>();
    line.SetUseWorldSpace(true);
    line.SetVertexCount(3);
    line.SetPositions(points, 3);
    line.GetParameters().startWidth = 0.25f;
    line.GetParameters().endWidth = 0.25f;
    line.GetParameters().m_StartColor = ColorRGBA32(255, 0, 0, 255);
    line.GetParameters().m_EndColor = ColorRGBA32(0, 0, 255, 255);
    Shader& shader = MakeShader(LoopTesting::VertexColorShader("T/LineColor", "", "ZTest Always Cull Off"));
    line.SetMaterial(Orvane::Material::CreateMaterial(shader, 0), 0);

    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    KeepPNG(pixels, "line-gradient.png");
    const auto near = [](const Pixel& got, const Pixel& expected)
    {
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(got[c]) - int(expected[c])) > 1)
                return false;
        return true;
    };
    const auto at = [&](int x, int row) { return pixels[size_t(row) * kSize + x]; };
    EXPECT_PRED2(near, at(8, 32), (Pixel{255, 0, 0, 255}));
    EXPECT_PRED2(near, at(32, 32), (Pixel{128, 0, 128, 255}));
    EXPECT_PRED2(near, at(56, 32), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(at(32, 20), (Pixel{0, 0, 0, 255})) << "four pixels each side of the line, then the clear colour";
    EXPECT_EQ(at(2, 32), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
// Spreads each billboard vertex from its position along the camera's tangent and up, by the
// outline times the asset's size and the instance's scale; orange inside, the outline's centre
// marked by its uv.
std::string BillboardShader()
{
    return "Shader \"T/Billboard\" { SubShader { Pass { ZTest Always ZWrite Off Cull Off\n" +
           LoopTesting::ProgramText(
               "in highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord0;\nin highp vec4 _glesMultiTexCoord1;\n"
               "out mediump vec2 v_UV;\nvoid main() { vec2 o = _glesMultiTexCoord0.xy;\n"
               "vec3 p = _glesVertex.xyz + orvane_BillboardTangent.xyz * ((o.x - 0.5) * orvane_BillboardSize.x * "
               "_glesMultiTexCoord1.x)\n + vec3(0.0, 1.0, 0.0) * (o.y * orvane_BillboardSize.y * "
               "_glesMultiTexCoord1.y + orvane_BillboardSize.z);\n"
               "v_UV = o; gl_Position = glstate_matrix_mvp * vec4(p, 1.0); }",
               "in mediump vec2 v_UV;\nvoid main() { fragColor = vec4(1.0, v_UV.x, v_UV.y, 1.0); }",
               "uniform highp vec4 orvane_BillboardTangent;\nuniform highp vec4 orvane_BillboardSize;",
               "Bind \"vertex\" Vertex Bind \"texcoord\" TexCoord0 Bind \"texcoord1\" TexCoord1") +
           "} } }";
}

TEST_F(DynamicGeometryPixels, ABillboardOnATurnedObjectFacesTheCameraAtItsCentreColour)
{
    MakeCamera();
    // One unit wide and high, its lower edge half a unit below the object: centred on it.
    auto& asset = *static_cast<BillboardAsset*>(
        Object::Produce(BillboardAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SharedBillboardData& data = asset.GetWritableData();
    data.width = data.height = 1.0f;
    data.bottom = -0.5f;
    data.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    data.indices = {0, 1, 2, 0, 2, 3};
    data.imageTexCoords = {Vector4f(0, 0, 1, 1)};
    asset.SetMaterial(Orvane::Material::CreateMaterial(MakeShader(BillboardShader()), 0));
    asset.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    Orvane::GameObject& go = CreateGameObject("bb", "Transform", "BillboardRenderer", nullptr);
    // Turned almost edge-on: a plane mesh would be a sliver, the billboard is not.
    go.GetComponentTransform().SetPosition(Vector3f(0, 0, 5));
    go.GetComponentTransform().SetRotation(EulerToQuaternion(Vector3f(0, 1.4f, 0)));
    go.QueryComponent<BillboardRenderer>()->SetBillboard(&asset);
    // The facing values of a camera at the origin looking along +z.
    Matrix4x4f view;
    view(2, 2) = -1.0f;
    ShaderKeywordSet keywords;
    BillboardBatchManager::SetBillboardShaderProps(keywords, gpu.device->GetBuiltinParamValues(), false, view,
                                                   Vector3f(0, 0, 0));

    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kSize) * kSize);
    KeepPNG(pixels, "billboard.png");
    const auto at = [&](int x, int y) { return pixels[size_t(y) * kSize + x]; };
    const auto near = [](const Pixel& got, const Pixel& expected)
    {
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(got[c]) - int(expected[c])) > 2)
                return false;
        return true;
    };
    EXPECT_PRED2(near, at(32, 32), (Pixel{255, 130, 130, 255})) << "the outline's centre, uv (0.5, 0.5)";
    // Half a unit wide each side of the centre: 16 pixels.
    EXPECT_EQ(at(18, 32)[0], 255);
    EXPECT_EQ(at(45, 32)[0], 255);
    EXPECT_EQ(at(13, 32), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(at(51, 32), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
} // namespace dynamicgeometrypixeltests
