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
