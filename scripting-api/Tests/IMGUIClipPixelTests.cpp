// What script GUI containers hold is cut at their edges, read back in pixels on OpenGL ES 2 and
// 3: a box and a label that cross a group's edges show only their part inside it, and a scroll
// view's rows are cut at its edges before and after a scroll.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/Tests/IMGUIScriptPixelFixture.h"
#include "scripting-api/UI/Tests/UIFonts.h"

#include <gtest/gtest.h>

#include <string>

namespace OrvaneEngine
{
namespace IMGUIClipPixelTests
{
namespace
{
using IMGUIPixelTesting::kSide;
using IMGUIPixelTesting::Pixel;

class GUIClipPixelTest : public IMGUIPixelTesting::GUIScriptPixelTest,
                         public ::testing::WithParamInterface<GfxDeviceLevelGL>
{
protected:
    // With the built-in textures made, as the app has them: a shader's white default is then a
    // real texture, which is what hid the clip texture from the GUI's materials.
    void SetUp() override
    {
        m_Level = GetParam();
        GUIScriptPixelTest::SetUp();
        if (m_Started)
            builtintex::GenerateBuiltinTextures();
    }
    void TearDown() override
    {
        if (m_Started)
            builtintex::CleanupBuiltinTextures();
        GUIScriptPixelTest::TearDown();
    }
    std::string Png(const char* name) const
    {
        return std::string(name) + (GetParam() == kGfxLevelES2 ? "-es2.png" : "-es3.png");
    }
    bool UseDejaVu()
    {
        Font font = UITesting::DejaVuSans(14);
        if (font.GetWrapper() == nullptr)
            return false;
        GetBuiltinGameSkin()->set_font(font);
        return true;
    }
    // Pixels in [x0, x1) x [y0, y1) that the clear's black does not show.
    int LitIn(const std::vector<Pixel>& pixels, int x0, int y0, int x1, int y1) const
    {
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const Pixel p = At(pixels, x, y);
                lit += p[0] > 8 || p[1] > 8 || p[2] > 8 ? 1 : 0;
            }
        return lit;
    }
};

// The built-in box's outline and fill.
constexpr int kOutline[] = {92, 98, 112};
constexpr int kFill[] = {40, 44, 52, 230};

TEST_P(GUIClipPixelTest, ABoxAndALabelHalfOutsideAGroupShowOnlyTheirInside)
{
    if (!UseDejaVu())
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    AddProbe().draw = [&]
    {
        GUI::BeginGroup(Rect(32, 32, 64, 64));
        GUI::Box(Rect(-16, 8, 48, 24), std::string());              // 16..64 across, the group's left edge at 32
        GUI::Label(Rect(24, 40, 120, 24), std::string("MMMMMMMM")); // from 56 past the right edge at 96
        GUI::Box(Rect(8, 56, 24, 24), std::string());               // 88..112 down, the bottom edge at 96
        GUI::EndGroup();
    };
    const std::vector<Pixel> pixels = RepaintAndRead(Png("imgui_group_clip").c_str());

    // Nothing outside the group.
    EXPECT_EQ(LitIn(pixels, 0, 0, 32, kSide), 0);
    EXPECT_EQ(LitIn(pixels, 96, 0, kSide, kSide), 0);
    EXPECT_EQ(LitIn(pixels, 0, 96, kSide, kSide), 0);
    EXPECT_EQ(LitIn(pixels, 0, 0, kSide, 32), 0);
    // Inside, each shows: the first box's fill from the edge on and its right outline, the
    // label's ink, the second box's top outline and fill down to the edge.
    for (const auto& [x, y] : {std::pair{32, 52}, std::pair{40, 52}, std::pair{50, 44}})
        EXPECT_TRUE(Is(At(pixels, x, y), kFill[0], kFill[1], kFill[2], kFill[3]))
            << x << "," << y << ": " << RealGfxDeviceGLES::Text(At(pixels, x, y));
    EXPECT_TRUE(Is(At(pixels, 63, 52), kOutline[0], kOutline[1], kOutline[2]))
        << RealGfxDeviceGLES::Text(At(pixels, 63, 52));
    EXPECT_TRUE(Is(At(pixels, 50, 88), kOutline[0], kOutline[1], kOutline[2]))
        << RealGfxDeviceGLES::Text(At(pixels, 50, 88));
    EXPECT_TRUE(Is(At(pixels, 50, 95), kFill[0], kFill[1], kFill[2], kFill[3]))
        << RealGfxDeviceGLES::Text(At(pixels, 50, 95));
    EXPECT_GT(InkIn(pixels, 56, 72, 96, 96), 20);
}

TEST_P(GUIClipPixelTest, AScrollViewCutsItsRowsAtItsEdgesBeforeAndAfterAScroll)
{
    if (!UseDejaVu())
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    // Twenty rows of 20 in a view 64 high: row 3 crosses the bottom edge before the scroll, and
    // scrolled by 50 row 2 crosses the top edge.
    Vector2 scroll(0, 0);
    AddProbe().draw = [&]
    {
        GUI::BeginScrollView(Rect(16, 32, 96, 64), scroll, Rect(0, 0, 64, 400));
        for (int row = 0; row < 20; ++row)
            GUI::Label(Rect(0, 20.0f * row, 64, 20), std::string("Row ") + std::to_string(row));
        GUI::EndScrollView();
    };
    for (float offset : {0.0f, 50.0f})
    {
        SCOPED_TRACE(offset);
        scroll = Vector2(0, offset);
        const std::vector<Pixel> pixels =
            RepaintAndRead(Png(offset == 0.0f ? "imgui_scroll_clip" : "imgui_scroll_clip_scrolled").c_str());
        EXPECT_EQ(InkIn(pixels, 0, 0, kSide, 32), 0);
        EXPECT_EQ(InkIn(pixels, 0, 96, kSide, kSide), 0);
        // The rows' text inside the view, above and below the edge it crosses.
        EXPECT_GT(InkIn(pixels, 16, 32, 80, 44), 10);
        EXPECT_GT(InkIn(pixels, 16, 84, 80, 96), 10);
    }
}

TEST_P(GUIClipPixelTest, InsideAWindowAScrollViewCutsItsRowsAtItsEdges)
{
    if (!UseDejaVu())
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    Vector2 scroll(0, 50);
    ScriptRef<GUI::WindowFunction> contents = GUI::WindowFunction::Make(
        [&](int)
        {
            scroll = GUI::BeginScrollView(Rect(8, 24, 96, 64), scroll, Rect(0, 0, 64, 400));
            for (int row = 0; row < 20; ++row)
                GUI::Label(Rect(0, 20.0f * row, 64, 20), std::string("Row ") + std::to_string(row));
            GUI::EndScrollView();
        });
    AddProbe().draw = [&] { GUI::Window(1, Rect(8, 8, 112, 112), contents.Get(), std::string()); };
    const std::vector<Pixel> pixels = RepaintAndRead(Png("imgui_window_scroll_clip").c_str());
    // The view spans 16..112 across and 32..96 down.
    EXPECT_EQ(InkIn(pixels, 0, 0, kSide, 32), 0);
    EXPECT_EQ(InkIn(pixels, 0, 96, kSide, kSide), 0);
    EXPECT_GT(InkIn(pixels, 16, 32, 80, 44), 10);
    EXPECT_GT(InkIn(pixels, 16, 84, 80, 96), 10);
}

INSTANTIATE_TEST_SUITE_P(Levels, GUIClipPixelTest, ::testing::Values(kGfxLevelES2, kGfxLevelES3));
} // namespace
} // namespace IMGUIClipPixelTests
} // namespace OrvaneEngine
