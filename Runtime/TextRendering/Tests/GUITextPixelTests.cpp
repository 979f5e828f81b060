// A GUIText line drawn on Mesa through its font's material (the app's UI shader over the
// font's glyph atlas), read back and compared with FreeType's own bitmap of the glyph at the
// pen position the layout gave it.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/Tests/TextMeshTestFixture.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>

using namespace FontTesting;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::GUIText;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSize = RealGfxDeviceGLES::kSize;
const ColorRGBAf kBackground(0.0f, 0.0f, 0.5f, 1.0f);

// The thresholds leave room for rounding but not for blending: opaque yellow reads back as about
// (255, 255, 0), while half coverage over the background gives about (128, 128, 64) and is
// rejected.
bool IsInk(const Pixel& p)
{
    return p[0] > 200 && p[1] > 200 && p[2] < 60;
}
// The background's blue of 0.5 is 127.5 in a byte, so 127 and 128 are both legal readings; the
// tolerance of 2 covers either.
bool IsBackground(const Pixel& p)
{
    return p[0] < 20 && p[1] < 20 && std::abs(int(p[2]) - 128) <= 2;
}
} // namespace

// Adds a real GL device to the text mesh fixture. The test is skipped, not failed, on a machine
// without the font or an ES 3 context.
class GUITextPixelTest : public TextMeshTest
{
protected:
    void SetUp() override
    {
        TextMeshTest::SetUp();
        m_Data = ReadSystemFontFile("DejaVuSans.ttf");
        if (m_Data.empty())
            GTEST_SKIP() << "the DejaVu fonts are not installed";
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        m_Started = true;
        // Another user may have initialized the shared property names already; only the fixture
        // that initialized them cleans them up.
        m_StartedNames = !Prismel::CommonPropertyNames::IsInitialized();
        if (m_StartedNames)
            Prismel::CommonPropertyNames::StaticInitialize();
        m_Screen.width = kSize;
        m_Screen.height = kSize;
    }
    // Also runs after a skip in SetUp, hence the two flags. The order matters: the base fixture
    // and the shaders are torn down while the device is still running, and the property names go
    // last.
    void TearDown() override
    {
        TextMeshTest::TearDown();
        if (m_Started)
        {
            Shader::ResetForTests();
            gpu.Stop();
        }
        ResetSharedPassContextForTests();
        if (m_StartedNames)
            Prismel::CommonPropertyNames::StaticCleanup();
    }

    RealGfxDeviceGLES gpu;
    std::vector<char> m_Data;
    bool m_Started = false;
    bool m_StartedNames = false;
};

TEST_F(GUITextPixelTest, APixelCorrectLineMatchesFreeTypesBitmapAtItsPenPosition)
{
    std::string error;
    Shader* shader = ContentShadersForTests::LoadContentShader("UI-Default", &error);
    ASSERT_NE(shader, nullptr) << error;
    Font& font = MakeAtlasFont(m_Data, 20);
    Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, 0);
    material->SetTexture(Prismel::FastPropertyName("_MainTex"), font.GetTexture());
    // The atlas holds coverage in alpha only: the sample gains white so ink takes the colour.
    material->SetColor(Prismel::FastPropertyName("_TextureSampleAdd"), ColorRGBAf(1, 1, 1, 0));
    font.SetMaterial(material);

    Orvane::GameObject& go = CreateGameObject("label", "Transform", "GUIText", nullptr);
    // A fraction of the screen rectangle: 0.25 and 0.75 of a 64 pixel side give the pen origin
    // (16, 48) that the expected positions below are built on.
    go.GetComponentTransform().SetLocalPosition(Vector3f(0.25f, 0.75f, 0.0f));
    GUIText& text = *go.QueryComponent<GUIText>();
    text.SetFont(&font);
    text.SetText("LT");
    text.SetColor(ColorRGBA32(255, 255, 0, 255));

    gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
    gpu.device->Clear(kGfxClearAll, kBackground, 1.0f, 0);
    text.RenderGUIElement(Rectf(0, 0, kSize, kSize));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
    const std::vector<Pixel> pixels = gpu.Read();
    // The coverage loops index by y * kSize + x, so a short read must stop the test here.
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    {
        // Leaves a picture in the temporary directory for inspection; no check depends on it.
        ImageReference image(kSize, kSize, kSize * 4, kTexFormatRGBA32, const_cast<Pixel*>(pixels.data()));
        ConvertImageToPNGFile(image, ::testing::TempDir() + "guitext_lt.png");
    }

    // Anchor upper left: the block's top-left is the pen origin at pixel (16, 48), y up.
    TextMeshGenerator* entry = TextMeshGenerator::GetCachedForTests().back();
    const Mesh& mesh = *entry->GetMesh();
    std::vector<Vector3f> points(mesh.GetVertexCount());
    mesh.ExtractVertexArray(points.data());
    // FreeType's coverage of each pixel, the larger where two glyphs' boxes overlap (the pair
    // is kerned together); -1 outside every glyph's bitmap.
    std::vector<int> coverage(pixels.size(), -1);
    // Each glyph owns four consecutive vertices: 0 to 3 are the L, 4 to 7 the T.
    for (int glyph = 0; glyph < 2; ++glyph)
    {
        // Taking the minimum over all four corners makes the result independent of the corner
        // order.
        float minX = FLT_MAX, minY = FLT_MAX;
        for (int k = 0; k < 4; ++k)
        {
            minX = std::min(minX, points[size_t(glyph * 4 + k)].x);
            minY = std::min(minY, points[size_t(glyph * 4 + k)].y);
        }
        unsigned width = 0, rows = 0, pitch = 0;
        Rectf vert;
        float advance = 0.0f;
        const uint8_t* bits =
            font.GetCharacterBitmap(width, rows, pitch, vert, advance, glyph == 0 ? 'L' : 'T', 0, 1.0f, 0);
        ASSERT_NE(bits, nullptr);
        ASSERT_EQ(float(int(minX)), minX) << "pixel-correct glyphs start on whole pixels";
        // Mesh y grows downwards while pixel rows grow upwards, so the smallest y is the glyph's
        // top edge and is subtracted.
        const int left = 16 + int(minX), top = 48 - int(minY);
        for (unsigned by = 0; by < rows; ++by)
            for (unsigned bx = 0; bx < width; ++bx)
            {
                // Bitmap row 0 is the topmost and lies just under the top edge. With minY 3, top
                // is 45, row 0 lands on pixel row 44 and row 1 on 43.
                const int x = left + int(bx), y = top - 1 - int(by);
                ASSERT_TRUE(x >= 0 && x < kSize && y >= 0 && y < kSize) << x << "," << y;
                int& c = coverage[size_t(y) * kSize + x];
                // An empty texel inside a box raises -1 to 0, which keeps it apart from pixels no
                // glyph's box reaches.
                c = std::max(c, int(bits[by * pitch + bx]));
            }
    }
    int inkTexels = 0, matched = 0, wrongInk = 0, strayInk = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        // Coverage from 1 to 254 matches no branch: those edge pixels are blends and go unchecked.
        if (coverage[i] == 255)
        {
            ++inkTexels;
            matched += IsInk(pixels[i]) ? 1 : 0;
        }
        else if (coverage[i] == 0)
            wrongInk += IsBackground(pixels[i]) ? 0 : 1;
        else if (coverage[i] < 0)
            strayInk += IsBackground(pixels[i]) ? 0 : 1;
    }
    // Without a minimum, a line with no solid texels would pass the next check as 0 equal to 0.
    EXPECT_GT(inkTexels, 20);
    EXPECT_EQ(matched, inkTexels) << "every fully covered texel is drawn in the text colour";
    EXPECT_EQ(wrongInk, 0) << "every empty texel shows the background";
    EXPECT_EQ(strayInk, 0) << "nothing is drawn outside the glyphs' bitmaps";
}
