// A canvas with a Text and a Button labelled by a Text, drawn on Mesa through the app's UI
// shader over the font's glyph atlas, read back and compared with FreeType's bitmap of each
// glyph at the place its quad gave it.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Material.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Tests/UIFonts.h"
#include "scripting-api/UI/Tests/UIGlesHost.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;
using OrvaneEngine::Color;
using OrvaneEngine::TextAnchor;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::UI::Text;
constexpr int kWidth = UIGlesTest::kGlesWidth;
constexpr int kHeight = UIGlesTest::kGlesHeight;
const ColorRGBAf kNavyBackground(0.0f, 0.0f, 0.5f, 1.0f);

bool Near(const Pixel& p, int r, int g, int b, int tolerance)
{
    return std::abs(int(p[0]) - r) <= tolerance && std::abs(int(p[1]) - g) <= tolerance &&
           std::abs(int(p[2]) - b) <= tolerance;
}

struct GlyphPlacement
{
    char character;
    int left, top; // pixel column of the bitmap's first column, row above its first row
};

class TextPixelTest : public UIGlesTest
{
protected:
    std::vector<Pixel> Draw()
    {
        Frame();
        gpu.device->SetViewport(RectInt(0, 0, kWidth, kHeight));
        gpu.device->Clear(kGfxClearAll, kNavyBackground, 1.0f, 0);
        UI::GetCanvasManager().RenderOverlays(0);
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        return gpu.Read(kWidth, kHeight);
    }
    static const Pixel& At(const std::vector<Pixel>& pixels, int x, int y) { return pixels[size_t(y) * kWidth + x]; }

    // Where each drawn glyph of the text landed: its quads from the generator the text drew
    // with, taken to screen pixels through the text's transform (the overlay canvas's world is
    // the screen). Spaces draw no ink and are left out.
    std::vector<GlyphPlacement> Placements(const std::string& name)
    {
        Text& text = Get<Text>(name);
        const std::vector<OrvaneEngine::UIVertex>& verts = text.get_cachedTextGenerator().get_verts();
        const std::string& str = text.get_text();
        const OrvaneEngine::RectTransformRef rt = Rect(name);
        std::vector<GlyphPlacement> out;
        size_t quad = 0;
        for (char c : str)
        {
            if (quad * 4 + 4 > verts.size() - 4)
                break;
            float minX = 1e9f, maxY = -1e9f;
            for (size_t k = 0; k < 4; ++k)
            {
                const Vector3 world = rt.TransformPoint(verts[quad * 4 + k].position);
                minX = std::min(minX, world.x);
                maxY = std::max(maxY, world.y);
            }
            ++quad;
            if (c == ' ')
                continue;
            EXPECT_NEAR(minX, std::round(minX), 1e-3f) << c << ": glyphs start on whole pixels";
            EXPECT_NEAR(maxY, std::round(maxY), 1e-3f) << c;
            out.push_back({c, int(std::lround(minX)), int(std::lround(maxY))});
        }
        return out;
    }

    // FreeType's coverage of each pixel under the glyphs (the larger where two overlap);
    // -1 where no glyph's bitmap reaches.
    void AddCoverage(const std::vector<GlyphPlacement>& glyphs, std::vector<int>& coverage, int& inkBoxes)
    {
        TextRenderingPrivate::Font& font = m_Font.Native();
        for (const GlyphPlacement& g : glyphs)
        {
            unsigned width = 0, rows = 0, pitch = 0;
            Rectf vert;
            float advance = 0.0f;
            const uint8_t* bits = font.GetCharacterBitmap(width, rows, pitch, vert, advance,
                                                          static_cast<unsigned char>(g.character), 0, 1.0f, 0);
            ASSERT_NE(bits, nullptr) << g.character;
            ++inkBoxes;
            for (unsigned by = 0; by < rows; ++by)
                for (unsigned bx = 0; bx < width; ++bx)
                {
                    const int x = g.left + int(bx), y = g.top - 1 - int(by);
                    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << g.character << " " << x << "," << y;
                    int& c = coverage[size_t(y) * kWidth + x];
                    c = std::max(c, int(bits[by * pitch + bx]));
                }
        }
    }
};

TEST_F(TextPixelTest, ALabelAndAButtonCaptionMatchFreeTypesGlyphsAndTheCaptionIsCentred)
{
    Build("Canvas: Canvas\n"
          "  Label: CanvasRenderer Text size=200x48\n"
          "  Btn: CanvasRenderer Image Button size=80x40\n"
          "    Caption: CanvasRenderer Text size=80x40\n");
    Rect("Label").set_anchoredPosition(Vector2(0, 30));
    Rect("Btn").set_anchoredPosition(Vector2(0, -30));
    Text& label = Get<Text>("Label");
    label.set_font(m_Font);
    label.set_fontSize(32);
    label.set_text("Hello 123");
    label.set_color(Color(1, 1, 0, 1));
    Text& caption = Get<Text>("Caption");
    caption.set_font(m_Font);
    caption.set_fontSize(32);
    caption.set_alignment(TextAnchor::MiddleCenter);
    caption.set_text("OK");
    caption.set_color(Color(0, 0, 0, 1));

    const std::vector<Pixel> pixels = Draw();
    ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
    {
        ImageReference image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, const_cast<Pixel*>(pixels.data()));
        const std::string path = ::testing::TempDir() + "ui_text_and_button.png";
        ConvertImageToPNGFile(image, path);
        std::printf("picture: %s\n", path.c_str());
    }

    const std::vector<GlyphPlacement> labelGlyphs = Placements("Label");
    const std::vector<GlyphPlacement> captionGlyphs = Placements("Caption");
    ASSERT_EQ(labelGlyphs.size(), 8u) << "\"Hello 123\" draws eight glyphs";
    ASSERT_EQ(captionGlyphs.size(), 2u);

    // The button spans 88..168 x 14..54 on screen.
    const int buttonLeft = 88, buttonRight = 168, buttonBottom = 14, buttonTop = 54;
    auto inButton = [&](int x, int y)
    { return x >= buttonLeft && x < buttonRight && y >= buttonBottom && y < buttonTop; };

    struct Check
    {
        const char* what;
        const std::vector<GlyphPlacement>* glyphs;
        int ink[3];
        int ground[3];
    };
    const Check checks[] = {
        {"label", &labelGlyphs, {255, 255, 0}, {0, 0, 128}},
        {"caption", &captionGlyphs, {0, 0, 0}, {255, 255, 255}},
    };
    std::vector<int> all(pixels.size(), -1);
    for (const Check& check : checks)
    {
        std::vector<int> coverage(pixels.size(), -1);
        int boxes = 0;
        AddCoverage(*check.glyphs, coverage, boxes);
        AddCoverage(*check.glyphs, all, boxes);
        int full = 0, matched = 0, wrongInk = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            if (coverage[i] == 255)
            {
                ++full;
                matched += Near(pixels[i], check.ink[0], check.ink[1], check.ink[2], 2) ? 1 : 0;
            }
            else if (coverage[i] == 0)
                wrongInk += Near(pixels[i], check.ground[0], check.ground[1], check.ground[2], 2) ? 0 : 1;
        }
        EXPECT_GT(full, 40) << check.what;
        EXPECT_EQ(matched, full) << check.what << ": every fully covered pixel shows the text colour";
        EXPECT_EQ(wrongInk, 0) << check.what << ": every uncovered pixel of a glyph box shows what is behind";
    }
    // Outside every glyph's bitmap: the background, or the button's white.
    int stray = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            if (all[size_t(y) * kWidth + x] >= 0)
                continue;
            const Pixel& p = At(pixels, x, y);
            stray += (inButton(x, y) ? Near(p, 255, 255, 255, 2) : Near(p, 0, 0, 128, 2)) ? 0 : 1;
        }
    EXPECT_EQ(stray, 0) << "nothing is drawn beside the glyphs";

    // The caption's ink is centred on the button.
    int inkLeft = kWidth, inkRight = -1, inkBottom = kHeight, inkTop = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Near(At(pixels, x, y), 0, 0, 0, 60))
            {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkBottom = std::min(inkBottom, y);
                inkTop = std::max(inkTop, y);
            }
    ASSERT_GE(inkRight, 0) << "the caption drew";
    EXPECT_TRUE(inButton(inkLeft, inkBottom) && inButton(inkRight, inkTop)) << "inside the button";
    EXPECT_NEAR((inkLeft + inkRight + 1) / 2.0, (buttonLeft + buttonRight) / 2.0, 1.5) << "centred across";
    EXPECT_NEAR((inkBottom + inkTop + 1) / 2.0, (buttonBottom + buttonTop) / 2.0, 6.0) << "about centred up and down";
}

// Resetting a font's atlas empties it under the texts that already hold places in it: a device
// that made its resources anew (an app back from the background) and a font given new names
// both do. The texts are told, so the next frame draws them from the refilled atlas exactly as
// before.
TEST_F(TextPixelTest, TextsDrawTheSameAfterTheirFontsAtlasIsReset)
{
    Build("Canvas: Canvas\n"
          "  Label: CanvasRenderer Text size=240x48\n");
    Text& label = Get<Text>("Label");
    label.set_font(m_Font);
    label.set_fontSize(32);
    label.set_text("Hello 123");
    label.set_color(Color(1, 1, 0, 1));
    TextRenderingPrivate::Font& font = m_Font.Native();
    struct Cause
    {
        const char* what;
        std::function<void()> reset;
    };
    const Cause causes[] = {
        {"the device reloaded its resources",
         [this]
         {
             // As the text rendering module hooks fonts to the device.
             CallbackArray& made = GfxDevice::InitializeGfxDeviceResourcesCallbacks();
             made.Register(&TextRenderingPrivate::Font::LoadAllFonts);
             gpu.device->ReloadResources();
             made.Unregister(&TextRenderingPrivate::Font::LoadAllFonts);
         }},
        {"the device's resources were made anew", [] { TextRenderingPrivate::Font::LoadAllFonts(); }},
        {"the font was given new names",
         [&font] {
             font.SetFontNames({"DejaVu Sans", "Other"});
         }},
    };
    for (const Cause& cause : causes)
    {
        SCOPED_TRACE(cause.what);
        // Each cause from a label freshly laid out on the font's first names.
        font.SetFontNames({"DejaVu Sans"});
        label.set_text("");
        Draw();
        label.set_text("Hello 123");
        Draw();
        const std::vector<Pixel> before = Draw();
        int ink = 0;
        for (const Pixel& p : before)
            ink += Near(p, 255, 255, 0, 2) ? 1 : 0;
        ASSERT_GT(ink, 100) << "the label drew";

        cause.reset();
        ASSERT_FALSE(font.HasCharacterInTexture('H', 0, 0)) << "the atlas was emptied";
        const std::vector<Pixel> after = Draw();
        int differing = 0;
        for (size_t i = 0; i < before.size(); ++i)
            differing += before[i] == after[i] ? 0 : 1;
        EXPECT_EQ(differing, 0) << "the label draws as before";
        EXPECT_TRUE(font.HasCharacterInTexture('H', 0, 0)) << "its glyphs are back in the atlas";
    }
}
} // namespace
} // namespace UITesting
