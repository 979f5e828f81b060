// A TextMesh in the scene drawn on Mesa by a camera through its MeshRenderer and its font's
// material, read back: its ink is in the text colour and lies only where its mesh projects.
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/TextRendering/TextFormat.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

#include <algorithm>
#include <cfloat>

namespace
{
void RegisterTextMeshPixelClasses()
{
    RegisterClass_Material();
    RegisterClass_Font();
    RegisterClass_TextMesh();
}

class TextMeshPixelTest : public RenderablePixelTest
{
protected:
    TextMeshPixelTest() { extraRegistration = &RegisterTextMeshPixelClasses; }
    void TearDown() override
    {
        TextRenderingPrivate::TextMeshGenerator::Flush();
        // The object model goes without the destruction protocol: text meshes first give up
        // the meshes they own.
        dynamic_array<Object*> textMeshes(kMemTempAlloc);
        Object::FindObjectsOfType(TextRenderingPrivate::TextMesh::kClassID, textMeshes, false);
        for (Object* object : textMeshes)
            object->MainThreadCleanup();
        RenderablePixelTest::TearDown();
    }
};

TEST_F(TextMeshPixelTest, ATextMeshDrawsItsInkInItsColourOnlyWhereItsMeshProjects)
{
    std::vector<char> data = FontTesting::ReadSystemFontFile("DejaVuSans.ttf");
    if (data.empty())
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    FontTesting::UseNoPlatformFonts();
    TextRenderingPrivate::Font* font = &FontTesting::NewAtlasFont(data, 16);
    Orvane::Material* material =
        Orvane::Material::CreateMaterial(MakeShader(ShaderTesting::ReadBuiltinShaderSource("UI-Default.shader")), 0);
    material->SetTexture(Prismel::FastPropertyName("_MainTex"), font->GetTexture());
    // The atlas holds coverage in alpha only: the sample gains white so ink takes the colour.
    material->SetColor(Prismel::FastPropertyName("_TextureSampleAdd"), ColorRGBAf(1, 1, 1, 0));
    font->SetMaterial(material);

    Camera& camera = MakeCamera();
    (void)camera;
    Orvane::GameObject& go = CreateGameObject("text", "Transform", "MeshRenderer", "TextMesh", nullptr);
    go.GetComponentTransform().SetLocalPosition(Vector3f(-0.75f, 0.5f, 5.0f));
    auto& text = *go.QueryComponent<TextRenderingPrivate::TextMesh>();
    text.SetFont(PPtr<TextRenderingPrivate::Font>(font));
    // One layout pixel is a 32nd of a world unit: a screen pixel, on this 64-pixel, 2-unit view.
    text.SetCharacterSize(1.0f / (32.0f * font->GetPixelScale()));
    text.SetColor(ColorRGBA32(255, 255, 0, 255));
    text.SetText("LT");
    MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    renderer->SetMaterial(PPtr<Orvane::Material>(material), 0);
    Renderer::UpdateAllRenderersInternal(true);
    ASSERT_TRUE(renderer->IsInScene());

    const std::vector<Pixel> pixels = RenderAndRead();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    {
        ImageReference image(kSize, kSize, kSize * 4, kTexFormatRGBA32, const_cast<Pixel*>(pixels.data()));
        ConvertImageToPNGFile(image, ::testing::TempDir() + "textmesh_lt.png");
    }

    // Where the mesh projects: world (x, y) lands at pixel ((x + 1) * 32, (y + 1) * 32), rows up.
    Mesh* mesh = text.GetMesh();
    ASSERT_NE(mesh, nullptr);
    std::vector<Vector3f> points(mesh->GetVertexCount());
    ASSERT_FALSE(points.empty());
    mesh->ExtractVertexArray(points.data());
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const Vector3f& p : points)
    {
        minX = std::min(minX, (p.x - 0.75f + 1.0f) * 32.0f);
        maxX = std::max(maxX, (p.x - 0.75f + 1.0f) * 32.0f);
        minY = std::min(minY, (p.y + 0.5f + 1.0f) * 32.0f);
        maxY = std::max(maxY, (p.y + 0.5f + 1.0f) * 32.0f);
    }
    int ink = 0, stray = 0, offColour = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const Pixel p = At(pixels, x, y);
            if (p[0] < 30 && p[1] < 30 && p[2] < 30)
                continue;
            const bool inside = x + 1 > minX && x < maxX && y + 1 > minY && y < maxY;
            (inside ? ink : stray) += 1;
            offColour += p[2] > 60 || std::abs(int(p[0]) - int(p[1])) > 4 ? 1 : 0;
        }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(stray, 0) << "ink outside (" << minX << ", " << minY << ") - (" << maxX << ", " << maxY << ")";
    EXPECT_EQ(offColour, 0) << "every inked pixel is a shade of the yellow text colour";
}
} // namespace

namespace
{
// Glyphs that a long text's caching carried through two refills of a growing atlas (their areas
// moved across the texture) draw exactly as when each refill walks the text again from its start;
// and so do those of a text cached after the space, as the generator caches it, whose first fill
// goes straight to the refill, against that fill placed glyph by glyph.
TEST_F(TextMeshPixelTest, GlyphsCarriedThroughAtlasRefillsDrawAsWhenTheTextIsWalkedAgain)
{
    std::vector<char> data = FontTesting::ReadSystemFontFile("DejaVuSans.ttf");
    if (data.empty())
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    FontTesting::UseNoPlatformFonts();
    Shader& shader = MakeShader(ShaderTesting::ReadBuiltinShaderSource("UI-Default.shader"));
    Camera& camera = MakeCamera();
    (void)camera;

    std::vector<uint16_t> distinct;
    for (unsigned ch = 0x21; distinct.size() < 1000 && ch < 0x10000; ++ch)
        distinct.push_back(static_cast<uint16_t>(ch));
    // Letters from the first fill's third area (its origin moves from (0, 128) to (256, 0) as
    // the atlas widens) and from its first.
    const std::string shown = "\xC5\x81\xC5\x82\xC5\x83\xC5\x84 LT"; // U+0141 to U+0144

    std::vector<Pixel> drawn[4];
    const char* files[4] = {"textmesh_refill_taken_up.png", "textmesh_refill_from_start.png",
                            "textmesh_after_space_straight_to_refill.png", "textmesh_after_space_glyph_by_glyph.png"};
    Renderer* previous = nullptr;
    for (int k = 0; k < 4; ++k)
    {
        TextRenderingPrivate::Font* font = &FontTesting::NewAtlasFont(data, 16);
        font->SetRefillFromStartForTests(k % 2 == 1);
        const uint16_t space = ' ';
        if (k >= 2)
        {
            ASSERT_TRUE(font->CacheFontForText(&space, 1, 0, 1.0f, 0, {}));
        }
        ASSERT_TRUE(font->CacheFontForText(distinct.data(), static_cast<int>(distinct.size()), 0, 1.0f, 0, {}));
        ASSERT_EQ(font->GetTexWidth(), 512u) << "the atlas grew twice";
        ASSERT_EQ(font->GetTexHeight(), 512u);
        Orvane::Material* material = Orvane::Material::CreateMaterial(shader, 0);
        material->SetTexture(Prismel::FastPropertyName("_MainTex"), font->GetTexture());
        material->SetColor(Prismel::FastPropertyName("_TextureSampleAdd"), ColorRGBAf(1, 1, 1, 0));
        font->SetMaterial(material);
        Orvane::GameObject& go = CreateGameObject("text", "Transform", "MeshRenderer", "TextMesh", nullptr);
        go.GetComponentTransform().SetLocalPosition(Vector3f(-0.9f, 0.2f, 5.0f));
        auto& text = *go.QueryComponent<TextRenderingPrivate::TextMesh>();
        text.SetFont(PPtr<TextRenderingPrivate::Font>(font));
        text.SetCharacterSize(1.0f / (32.0f * font->GetPixelScale()));
        text.SetColor(ColorRGBA32(255, 255, 0, 255));
        text.SetText(shown);
        MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        renderer->SetMaterial(PPtr<Orvane::Material>(material), 0);
        if (previous != nullptr)
            previous->SetEnabled(false);
        previous = renderer;
        Renderer::UpdateAllRenderersInternal(true);
        drawn[k] = RenderAndRead();
        ASSERT_EQ(drawn[k].size(), size_t(kSize * kSize));
        ImageReference image(kSize, kSize, kSize * 4, kTexFormatRGBA32, const_cast<Pixel*>(drawn[k].data()));
        ConvertImageToPNGFile(image, ::testing::TempDir() + files[k]);
    }
    for (int k = 0; k < 4; k += 2)
    {
        int ink = 0, differing = 0;
        for (size_t i = 0; i < drawn[k].size(); ++i)
        {
            const Pixel a = drawn[k][i], b = drawn[k + 1][i];
            ink += a[0] > 30 ? 1 : 0;
            differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2] ? 1 : 0;
        }
        // Seven glyphs of 16 pixels: a blank or misplaced atlas shows far less ink, or other ink.
        EXPECT_GT(ink, 150) << files[k];
        EXPECT_EQ(differing, 0) << files[k];
    }
}
} // namespace
