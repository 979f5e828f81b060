// A GUILayout window drawn on Mesa and read back: its title in the bar above its contents, a
// column of three buttons laid out inside the window's padding, each with its label, and the
// window's gaps between them.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUILayout.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/Tests/IMGUIScriptPixelFixture.h"
#include "scripting-api/UI/Tests/UIFonts.h"

#include <gtest/gtest.h>

namespace OrvaneEngine
{
namespace
{
using LayoutPixelTest = IMGUIPixelTesting::GUIScriptPixelTest;
using IMGUIPixelTesting::Pixel;

TEST_F(LayoutPixelTest, AWindowLaysOutAColumnOfThreeButtonsInsideItsPadding)
{
    Font font = UITesting::DejaVuSans(14);
    if (font.GetWrapper() == nullptr)
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    GetBuiltinGameSkin()->set_font(font);
    ScriptRef<GUI::WindowFunction> column = GUI::WindowFunction::Make(
        [](int)
        {
            for (const char* text : {"A", "B", "C"})
                GUILayout::Button(std::string(text), {GUILayout::Height(24)});
        });
    AddProbe().draw = [&] { GUILayout::Window(1, Rect(8, 8, 112, 112), column.Get(), std::string("W")); };
    const std::vector<Pixel> pixels = RepaintAndRead("imgui_layout_window.png");

    // The window's padding is 6 at the sides and 18 at the top; the buttons' margins of 4
    // collapse between them: buttons at 26, 54 and 82, 24 high, 100 wide from x 14.
    const int tops[] = {26, 54, 82};
    for (int top : tops)
    {
        SCOPED_TRACE(top);
        EXPECT_TRUE(Is(At(pixels, 14, top + 12), 120, 128, 146)) << RealGfxDeviceGLES::Text(At(pixels, 14, top + 12));
        EXPECT_TRUE(Is(At(pixels, 113, top + 12), 120, 128, 146)) << RealGfxDeviceGLES::Text(At(pixels, 113, top + 12));
        EXPECT_TRUE(Is(At(pixels, 20, top + 4), 58, 64, 78)) << RealGfxDeviceGLES::Text(At(pixels, 20, top + 4));
        EXPECT_FALSE(Is(At(pixels, 13, top + 12), 120, 128, 146)); // the window's padding beside it
        EXPECT_GT(InkIn(pixels, 15, top + 1, 113, top + 23), 3);   // its label
    }
    // The title "W" sits in the bar the top padding leaves, centred above the first button and
    // inside the window's top edge; none of its ink shares the first button's rows (a title
    // drawn at the padding's top would lie under the button's label).
    EXPECT_GT(InkIn(pixels, 54, 9, 74, 26), 8);
    EXPECT_EQ(InkIn(pixels, 9, 9, 54, 26) + InkIn(pixels, 74, 9, 119, 26), 0);
    // Between two buttons the window shows: neither outline nor fill.
    for (int gap : {51, 79})
    {
        const Pixel p = At(pixels, 60, gap);
        EXPECT_FALSE(Is(p, 120, 128, 146) || Is(p, 58, 64, 78)) << gap << ": " << RealGfxDeviceGLES::Text(p);
    }
}
} // namespace
} // namespace OrvaneEngine
