// Canvases drawn on Mesa through the whole road: canvas renderers batched, the default UI
// material's pass applied (the app's own UI shader), textures uploaded from their pixels, and
// the target read back. An image is its texture times its colour; text's ink is the text
// colour over the background; clip rectangles cut both.
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/UI/Tests/UITestFixture.h"
#include "Runtime/UI/UIVertex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF16String.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace canvaspixeltests
{
using Pixel = RealGfxDeviceGLES::Pixel;
constexpr int kSize = RealGfxDeviceGLES::kSize;
const ColorRGBAf kBackground(0.1f, 0.2f, 0.3f, 1.0f);
const Pixel kBackgroundPixel = {26, 51, 77, 255};

struct Vertex
{
    float x, y;
    ColorRGBA32 color;
    float u, v;
};

std::string Describe(const Pixel& p)
{
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// Every log entry by its type, console lines apart.
struct LogEntry
{
    LogType type;
    std::string text;
};
std::vector<LogEntry> s_Entries;
bool RecordEntry(LogType type, const char* format, va_list args)
{
    char buffer[8192];
    vsnprintf(buffer, sizeof(buffer), format, args);
    s_Entries.push_back({type, buffer});
    return false;
}

bool Near(const Pixel& a, const Pixel& b, int tolerance = 1)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
            return false;
    return true;
}

class CanvasPixelTest : public UITesting::UITest, public ::testing::WithParamInterface<GfxDeviceLevelGL>
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        if (!gpu.Start(GetParam()))
            GTEST_SKIP() << "no context of this level on the host";
        screen.width = kSize;
        screen.height = kSize;
        root = &MakeCanvas("root");
        material = MakeMaterial();
    }
    void TearDown() override
    {
        // Shaders and textures go while their device is still there.
        UITest::TearDown();
        Shader::ResetForTests();
        gpu.Stop();
    }

    // A mesh of quads (4 vertices each, corners counter-clockwise) in canvas units, the root
    // canvas's centre at the origin: canvas (x, y) lands on pixel (32 + x, 32 + y).
    // The channels are position, colour and the first texture coordinates unless others are
    // given (their other channels zero).
    Mesh* MakeMesh(const std::vector<Vertex>& vertices, uint32_t channels = (1u << kShaderChannelVertex) |
                                                                          (1u << kShaderChannelColor) |
                                                                          (1u << kShaderChannelTexCoord0))
    {
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const uint32_t count = static_cast<uint32_t>(vertices.size());
        mesh->ResizeVertices(count, channels);
        std::vector<Vector3f> positions;
        std::vector<ColorRGBA32> colors;
        std::vector<Vector2f> uvs;
        std::vector<uint16_t> indices;
        for (const Vertex& v : vertices)
        {
            positions.emplace_back(v.x, v.y, 0.0f);
            colors.push_back(v.color);
            uvs.emplace_back(v.u, v.v);
        }
        for (uint16_t q = 0; uint32_t(q) + 3 < count; q += 4)
            for (uint16_t k : {0, 1, 2, 2, 3, 0})
                indices.push_back(static_cast<uint16_t>(q + k));
        mesh->SetVertices(positions.data(), count);
        mesh->SetColors(colors.data(), count);
        mesh->SetUv(0, uvs.data(), count);
        mesh->SetSubMeshCount(1);
        mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
        mesh->RecalculateBounds();
        return mesh;
    }

    static std::vector<Vertex> Quad(float x0, float y0, float x1, float y1)
    {
        const ColorRGBA32 white(255, 255, 255, 255);
        return {{x0, y0, white, 0, 0}, {x0, y1, white, 0, 1}, {x1, y1, white, 1, 1}, {x1, y0, white, 1, 0}};
    }

    // Red, green (bottom row), blue, grey (top row).
    Texture2D* MakeImageTexture()
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(2, 2, kTexFormatRGBA32);
        const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 200, 200, 200, 255};
        EXPECT_TRUE(texture->SetPixelData(pixels, sizeof(pixels)));
        // Point sampling: every pixel of a quarter reads its texel exactly.
        texture->SetFilterAndWrapMode(kTexFilterNearest, kTexWrapClamp);
        texture->UpdateImageDataDontTouchMipmap();
        return texture;
    }

    std::vector<Pixel> Draw()
    {
        RunCanvasFrame();
        gpu.device->SetViewport(RectInt(0, 0, kSize, kSize));
        gpu.device->Clear(kGfxClearAll, kBackground, 1.0f, 0);
        UI::GetCanvasManager().RenderOverlays(0);
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        return gpu.Read();
    }
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y) { return pixels[size_t(y) * kSize + x]; }

    RealGfxDeviceGLES gpu;
    UI::Canvas* root = nullptr;
    Orvane::Material* material = nullptr;
};

TEST_P(CanvasPixelTest, AnImageIsItsTextureTimesItsColourAndItsClipRectCutsIt)
{
    // 32 x 32 pixels from (8, 8): each texel covers a 16 x 16 square.
    UI::CanvasRenderer& image =
        MakeRenderer("image", &UITesting::TransformOf(*root), MakeMesh(Quad(-24, -24, 8, 8)), material);
    image.SetTexture(MakeImageTexture());
    image.SetColor(ColorRGBAf(1.0f, 0.5f, 0.5f, 1.0f));
    std::vector<Pixel> pixels = Draw();
    KeepPNG(pixels, GetParam() == kGfxLevelES2 ? "canvas-image-es2.png" : "canvas-image-es3.png");
    struct Probe
    {
        int x, y;
        Pixel expected;
    };
    const Probe probes[] = {
        {16, 16, {255, 0, 0, 255}},     {32, 16, {0, 128, 0, 255}}, {16, 32, {0, 0, 128, 255}},
        {32, 32, {200, 100, 100, 255}}, {4, 4, kBackgroundPixel},   {48, 48, kBackgroundPixel},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(At(pixels, p.x, p.y), p.expected))
            << p.x << "," << p.y << ": " << Describe(At(pixels, p.x, p.y)) << " wanted " << Describe(p.expected);

    // Clipped to its left half (canvas x < -8): the right half shows the background.
    image.EnableRectClipping(Rectf(-32, -32, 24, 64));
    pixels = Draw();
    KeepPNG(pixels, GetParam() == kGfxLevelES2 ? "canvas-image-clipped-es2.png" : "canvas-image-clipped-es3.png");
    EXPECT_TRUE(Near(At(pixels, 16, 16), {255, 0, 0, 255})) << Describe(At(pixels, 16, 16));
    EXPECT_TRUE(Near(At(pixels, 16, 32), {0, 0, 128, 255})) << Describe(At(pixels, 16, 32));
    EXPECT_TRUE(Near(At(pixels, 32, 16), kBackgroundPixel)) << Describe(At(pixels, 32, 16));
    EXPECT_TRUE(Near(At(pixels, 32, 32), kBackgroundPixel)) << Describe(At(pixels, 32, 32));
}

// Two white images whose meshes store every channel of the canvas vertex, so the batching
// copies their vertices whole and only moves their positions: one moved by its transform, one
// in place, batched together. Each texel shows in its own colour exactly where the moved quads
// lie, and the second element's indices point at its own vertices.
TEST_P(CanvasPixelTest, MovedWhiteImagesInTheCanvasLayoutShowTheirTexelsWhereTheyWereMoved)
{
    Texture2D* texture = MakeImageTexture();
    UI::CanvasRenderer& moved = MakeRenderer("moved", &UITesting::TransformOf(*root),
                                             MakeMesh(Quad(-24, -24, 8, 8), UI::kUIVertexChannelMask), material);
    moved.SetTexture(texture);
    UITesting::TransformOf(moved).SetLocalPosition(Vector3f(16, 8, 0));
    UI::CanvasRenderer& small = MakeRenderer("small", &UITesting::TransformOf(*root),
                                             MakeMesh(Quad(-30, -30, -14, -14), UI::kUIVertexChannelMask), material);
    small.SetTexture(texture);
    const std::vector<Pixel> pixels = Draw();
    KeepPNG(pixels, GetParam() == kGfxLevelES2 ? "canvas-moved-es2.png" : "canvas-moved-es3.png");
    struct Probe
    {
        int x, y;
        Pixel expected;
    };
    const Pixel red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255}, grey = {200, 200, 200, 255};
    const Probe probes[] = {
        // The moved quad covers pixels 24-56 by 16-48, each texel 16 x 16.
        {32, 24, red},
        {48, 24, green},
        {32, 40, blue},
        {48, 40, grey},
        // Where it lay before being moved, and beside it.
        {12, 30, kBackgroundPixel},
        {60, 30, kBackgroundPixel},
        // The small one covers pixels 2-18 both ways, each texel 8 x 8.
        {6, 6, red},
        {14, 6, green},
        {6, 14, blue},
        {14, 14, grey},
        {21, 10, kBackgroundPixel},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(At(pixels, p.x, p.y), p.expected))
            << p.x << "," << p.y << ": " << Describe(At(pixels, p.x, p.y)) << " wanted " << Describe(p.expected);
}

TEST_P(CanvasPixelTest, TextInkIsTheTextColourItsGapsTheBackgroundAndItsClipRectCutsIt)
{
    const std::vector<char> data = FontTesting::ReadSystemFontFile("DejaVuSans.ttf");
    if (data.empty())
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    auto* atlas = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    auto* font = static_cast<TextRenderingPrivate::Font*>(
        Object::Produce(TextRenderingPrivate::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetTexture(atlas);
    font->SetConvertCase(TextRenderingPrivate::kDynamicFont);
    font->SetFontSize(24);
    font->GetFontData() = data;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);

    // "O  O": two rings with a wide gap between them, each with background inside.
    UTF16String text("O  O");
    dynamic_array<UI::UIVertex> generated;
    generated.resize_initialized(static_cast<size_t>(text.length) * 4 + 4, UI::UIVertex());
    TextRenderingPrivate::NativeTextGenerator generator(text, font, ColorRGBA32(255, 255, 255, 255), 0, 1.0f,
                                                        Vector2f(0.0f, FLT_MAX), false, 0, 1.0f, 0, 4, true, 1.0f, 1.0f,
                                                        false, false, &generated);
    ASSERT_TRUE(generator.Setup());
    ASSERT_TRUE(generator.ProcessString());
    // The glyph quads (spaces have none), moved so the text's box starts at canvas (-24, -8).
    std::vector<Vertex> vertices;
    float minX = FLT_MAX, minY = FLT_MAX;
    for (int i = 0; i < generator.GetQuadCount() * 4; ++i)
    {
        minX = std::min(minX, generated[size_t(i)].position[0]);
        minY = std::min(minY, generated[size_t(i)].position[1]);
    }
    std::vector<float> quadLeft, quadRight;
    float quadBottom = FLT_MAX, quadTop = -FLT_MAX;
    for (int q = 0; q < generator.GetQuadCount(); ++q)
    {
        const UI::UIVertex* corner = &generated[size_t(q) * 4];
        if (corner[0].position[0] == corner[2].position[0] || corner[0].position[1] == corner[2].position[1])
            continue; // a space: a quad without area
        float left = FLT_MAX, right = -FLT_MAX;
        for (int k = 0; k < 4; ++k)
        {
            const float x = corner[k].position[0] - minX - 24.0f;
            left = std::min(left, x);
            right = std::max(right, x);
            quadBottom = std::min(quadBottom, corner[k].position[1] - minY - 8.0f + 32.0f);
            quadTop = std::max(quadTop, corner[k].position[1] - minY - 8.0f + 32.0f);
            vertices.push_back(
                {x, corner[k].position[1] - minY - 8.0f, corner[k].color, corner[k].uv0[0], corner[k].uv0[1]});
        }
        quadLeft.push_back(left + 32.0f);
        quadRight.push_back(right + 32.0f);
    }
    ASSERT_EQ(quadLeft.size(), 2u);
    const int textCentreY = int((quadBottom + quadTop) / 2.0f);
    ASSERT_GT(quadLeft[1] - quadRight[0], 4.0f) << "the glyphs are apart";

    UI::CanvasRenderer& label = MakeRenderer("text", &UITesting::TransformOf(*root), MakeMesh(vertices), material);
    label.SetTexture(atlas);
    label.SetColor(ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f));
    // The atlas was filled while the text was laid out; glyph uploads reached the device.
    std::vector<Pixel> pixels = Draw();

    // Each glyph has ink in the text colour; the space between them is background.
    auto inkColumns = [&](const std::vector<Pixel>& image, int from, int to)
    {
        int ink = 0;
        for (int x = from; x <= to; ++x)
            for (int y = 0; y < kSize; ++y)
                ink += Near(At(image, x, y), {255, 255, 0, 255}, 2) ? 1 : 0;
        return ink;
    };
    const int first = inkColumns(pixels, int(quadLeft[0]), int(quadRight[0]));
    const int second = inkColumns(pixels, int(quadLeft[1]), int(quadRight[1]));
    EXPECT_GT(first, 10);
    EXPECT_GT(second, 10);
    // The ring's hole: the glyph quad's centre shows the background, not the text colour.
    for (int q = 0; q < 2; ++q)
    {
        const int x = int((quadLeft[size_t(q)] + quadRight[size_t(q)]) / 2.0f);
        const Pixel centre = At(pixels, x, textCentreY);
        EXPECT_TRUE(Near(centre, kBackgroundPixel)) << "hole of glyph " << q << ": " << Describe(centre);
    }
    for (int x = int(quadRight[0]) + 1; x < int(quadLeft[1]); ++x)
        for (int y = 0; y < kSize; ++y)
            ASSERT_TRUE(Near(At(pixels, x, y), kBackgroundPixel))
                << x << "," << y << ": " << Describe(At(pixels, x, y));
    // Every pixel is the background, the text colour or a blend of the two (blue falls as
    // red and green rise).
    for (const Pixel& p : pixels)
        ASSERT_TRUE(p[2] <= kBackgroundPixel[2] + 1 && p[0] + 1 >= kBackgroundPixel[0]) << Describe(p);

    // Clipped before the second glyph: its ink goes, the first's stays.
    label.EnableRectClipping(Rectf(-32, -32, quadRight[0] + 2.0f, 64));
    pixels = Draw();
    EXPECT_EQ(inkColumns(pixels, int(quadLeft[0]), int(quadRight[0])), first);
    EXPECT_EQ(inkColumns(pixels, int(quadLeft[1]), int(quadRight[1])), 0);
}
TEST_P(CanvasPixelTest, ACorruptedUIShaderDrawsMagentaAndReportsItsFailureOnce)
{
    Shader* errorShader = ContentShadersForTests::LoadContentShader("Internal-ErrorShader");
    ASSERT_NE(errorShader, nullptr);
    Shader::SetDefaultForTests(errorShader);
    // The UI shader as a damaged pack would hold it: its fragment code no longer compiles.
    std::ifstream file(std::string(ORVANE_SHADER_SOURCE_DIR) + "/UI-Default.shader", std::ios::binary);
    std::ostringstream source;
    source << file.rdbuf();
    std::string text = source.str();
    for (size_t at = text.find("discard;"); at != std::string::npos; at = text.find("discard;", at))
        text.replace(at, 8, "discard ?");
    s_Entries.clear();
    SetLogEntryHandler(&RecordEntry);
    std::string error;
    Shader* broken = ContentShadersForTests::LoadShaderText(text, &error);
    ASSERT_NE(broken, nullptr) << error;
    const size_t entriesAfterLoad = s_Entries.size();
    Orvane::Material* brokenMaterial = Orvane::Material::CreateMaterial(*broken, 0);
    MakeRenderer("image", &UITesting::TransformOf(*root), MakeMesh(Quad(-24, -24, 8, 8)), brokenMaterial);
    for (int frame = 0; frame < 3; ++frame)
    {
        Draw();
        Shader::HandleShadersWithErrors();
    }
    const std::vector<Pixel> pixels = Draw();
    EXPECT_TRUE(Near(At(pixels, 24, 24), {255, 0, 255, 255})) << Describe(At(pixels, 24, 24));
    EXPECT_TRUE(Near(At(pixels, 48, 48), kBackgroundPixel)) << Describe(At(pixels, 48, 48));
    SetLogEntryHandler(nullptr);
    // The failure is told once, when the shader is built (the compiler's report, with the
    // program's lines as console detail, and the switch to the error shader); drawing with
    // it frame after frame adds nothing.
    auto count = [](const char* piece)
    {
        return std::count_if(s_Entries.begin(), s_Entries.end(),
                             [piece](const LogEntry& e) { return e.text.find(piece) != std::string::npos; });
    };
    EXPECT_EQ(count("Shader compilation failed"), 1);
    EXPECT_EQ(count("'UI/Default' - Setting to default shader"), 1);
    EXPECT_EQ(s_Entries.size(), entriesAfterLoad);
    // The demoted shader shares the error shader's runtime shader: it goes first, while that
    // one is still the default, so the runtime shader is freed once, with its own shader.
    DestroySingleObject(broken);
    Shader::SetDefaultForTests(nullptr);
}

// Two images of one material and two textures, the later one's texture sorting first: apart,
// both show; when the earlier one is moved under the later one, the later one must still be
// drawn over it where they overlap, frame after frame as the canvas brings its order up to date
// (a tint in between changes nothing the sort reads), and once moved off again both show whole.
TEST_P(CanvasPixelTest, AnImageMovedUnderALaterOneStaysBelowItFrameAfterFrame)
{
    auto solid = [](uint8_t r, uint8_t g, uint8_t b)
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(2, 2, kTexFormatRGBA32);
        const uint8_t pixels[16] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
        EXPECT_TRUE(texture->SetPixelData(pixels, sizeof(pixels)));
        texture->SetFilterAndWrapMode(kTexFilterNearest, kTexWrapClamp);
        texture->UpdateImageDataDontTouchMipmap();
        return texture;
    };
    Texture2D* blue = solid(0, 0, 255);
    Texture2D* red = solid(255, 0, 0);
    ASSERT_LT(blue->GetTextureID().m_ID, red->GetTextureID().m_ID) << "the later image's texture sorts first";
    // The earlier image (red) at pixels 4-20 by 24-40, the later one (blue) at 36-60 by 20-44.
    UI::CanvasRenderer& under = MakeRenderer("under", &UITesting::TransformOf(*root),
                                             MakeMesh(Quad(-28, -8, -12, 8), UI::kUIVertexChannelMask), material);
    under.SetTexture(red);
    UI::CanvasRenderer& over = MakeRenderer("over", &UITesting::TransformOf(*root),
                                            MakeMesh(Quad(4, -12, 28, 12), UI::kUIVertexChannelMask), material);
    over.SetTexture(blue);
    const Pixel redPixel = {255, 0, 0, 255}, bluePixel = {0, 0, 255, 255};
    struct Frame
    {
        const char* what;
        float underX;     // the earlier image's move
        bool tint;        // a tint of the later one, nothing the sort reads
        Pixel at40, at12; // pixels (40, 32) and (12, 32)
    };
    const Pixel tinted = {0, 0, 128, 255};
    const Frame frames[] = {
        {"apart", 0, false, bluePixel, redPixel},
        // Moved by 36: the red image covers pixels 40-56, inside the blue one.
        {"moved under", 36, false, bluePixel, kBackgroundPixel},
        {"tinted", 36, true, tinted, kBackgroundPixel},
        {"moved off", 0, true, tinted, redPixel},
    };
    int n = 0;
    for (const Frame& f : frames)
    {
        UITesting::TransformOf(under).SetLocalPosition(Vector3f(f.underX, 0, 0));
        over.SetColor(f.tint ? ColorRGBAf(1, 1, 0.5f, 1) : ColorRGBAf(1, 1, 1, 1));
        const std::vector<Pixel> pixels = Draw();
        const std::string name = std::string("canvas-under-") + std::to_string(n++) +
                                 (GetParam() == kGfxLevelES2 ? "-es2.png" : "-es3.png");
        KeepPNG(pixels, name.c_str());
        EXPECT_TRUE(Near(At(pixels, 40, 32), f.at40)) << f.what << ": " << Describe(At(pixels, 40, 32));
        EXPECT_TRUE(Near(At(pixels, 12, 32), f.at12)) << f.what << ": " << Describe(At(pixels, 12, 32));
        EXPECT_TRUE(Near(At(pixels, 58, 32), f.at40)) << f.what << ": " << Describe(At(pixels, 58, 32));
    }
}

// The app's device is OpenGL ES 2.0 where the shell asks for it, 3.x otherwise.
INSTANTIATE_TEST_SUITE_P(Levels, CanvasPixelTest, ::testing::Values(kGfxLevelES2, kGfxLevelES3));
} // namespace canvaspixeltests
