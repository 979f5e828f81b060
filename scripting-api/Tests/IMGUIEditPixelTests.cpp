// Editing and value controls drawn with the built-in skin on Mesa and read back: a focused text
// field paints the selection colour behind exactly the selected glyphs and a caret in the
// cursor colour; a slider at the middle of its range draws its thumb centred in the trough.
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/IMGUI/GUIState.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/SliderHandler.h"
#include "scripting-api/Tests/IMGUIScriptPixelFixture.h"
#include "scripting-api/TextEditor.h"
#include "scripting-api/TouchScreenKeyboard.h"
#include "scripting-api/UI/Tests/UIFonts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace OrvaneEngine
{
namespace
{
using IMGUIPixelTesting::Pixel;
// Repaints a control, reads the frame back and compares pixels with the geometry the control's own
// code reports. The probe closure draws the control and notes glyph positions or the thumb's
// rectangle, so those locals hold useful numbers only after a dispatch. The text test must focus
// the field before it can fetch the TextEditor and move its indices, which the next repaint then
// shows. Selection and caret get pure blue and pure green so that counting pixels tells them
// apart.
constexpr int kEditSide = IMGUIPixelTesting::kSide;

class GUIEditPixelTest : public IMGUIPixelTesting::GUIScriptPixelTest
{
protected:
    void SetUp() override
    {
        GUIScriptPixelTest::SetUp();
        // Selections and carets are filled with the white texture, made at start-up.
        if (m_Started)
            builtintex::GenerateBuiltinTextures();
    }
    void TearDown() override
    {
        TouchScreenKeyboard::ResetForTests();
        // The textures go before the base class is torn down, the reverse of the order in SetUp.
        if (m_Started)
            builtintex::CleanupBuiltinTextures();
        GUIScriptPixelTest::TearDown();
    }
    // Each channel may be off by up to 24, so (20, 10, 240) still counts as (0, 0, 255). Alpha is
    // not compared.
    static bool Near(const Pixel& p, int r, int g, int b)
    {
        return std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 && std::abs(p[2] - b) <= 24;
    }
    // The rectangle is half-open and clipped to the image, so callers may pass edges outside it;
    // an empty range counts 0.
    int CountIn(const std::vector<Pixel>& pixels, int x0, int y0, int x1, int y1, int r, int g, int b) const
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(kEditSide, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kEditSide, x1); ++x)
                n += Near(At(pixels, x, y), r, g, b) ? 1 : 0;
        return n;
    }
};

TEST_F(GUIEditPixelTest, AFocusedFieldShowsTheSelectionBehindItsGlyphsAndTheCaretInTheCursorColour)
{
    Font font = UITesting::DejaVuSans(14);
    if (font.GetWrapper() == nullptr)
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    GUISkin* skin = GetBuiltinGameSkin();
    skin->set_font(font);
    GUISettings* settings = skin->get_settings();
    settings->set_selectionColor(Color(0, 0, 1, 1));
    settings->set_cursorColor(Color(0, 1, 0, 1));
    settings->set_cursorFlashSpeed(0.0f); // always drawn
    TouchScreenKeyboard::SetSupportedForTests(false);

    const Rect field(8, 8, 112, 28);
    std::string text = "hello";
    // Five letters have six cursor positions: entry i is the left edge of letter i, and entry 5
    // the end of the text.
    Rect glyphs[6];
    IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
    probe.draw = [&]
    {
        text = GUI::TextField(field, text);
        GUIStyle* style = GUI::get_skin()->get_textField();
        for (int i = 0; i < 6; ++i)
        {
            const Vector2 p = style->GetCursorPixelPosition(field, GUIContent::Temp(text), i);
            glyphs[i] = Rect(p.x, p.y, 0, style->get_lineHeight());
        }
    };
    Send(0, 12, 20); // focus
    TextEditor* editor = GUIUtility::QueryStateObject<TextEditor>(GUIUtility::get_keyboardControl());
    ASSERT_NE(editor, nullptr);
    editor->set_cursorIndex(4);
    editor->set_selectIndex(1); // "ell"

    const std::vector<Pixel> selected = RepaintAndRead("imgui_edit_selection.png");
    // Rounding inward and dropping one more pixel keeps partly covered edge rows out: 13.3 gives
    // 15 at the top.
    const int top = int(std::ceil(glyphs[1].m_YMin)) + 1,
              bottom = int(std::floor(glyphs[1].m_YMin + glyphs[1].m_Height)) - 1;
    ASSERT_LT(top, bottom);
    const int from = int(std::ceil(glyphs[1].m_XMin)) + 1, to = int(std::floor(glyphs[4].m_XMin)) - 1;
    ASSERT_LT(from, to);
    // Glyph ink hides some of the fill, so one blue pixel per column is enough.
    for (int x = from; x < to; ++x)
        EXPECT_GT(CountIn(selected, x, top, x + 1, bottom, 0, 0, 255), 0) << "selection behind column " << x;
    EXPECT_EQ(CountIn(selected, 0, 0, int(glyphs[1].m_XMin) - 1, kEditSide, 0, 0, 255), 0) << "left of 'e'";
    EXPECT_EQ(CountIn(selected, int(glyphs[4].m_XMin) + 3, 0, kEditSide, kEditSide, 0, 0, 255), 0) << "from 'o' on";
    EXPECT_EQ(CountIn(selected, 0, 0, kEditSide, kEditSide, 0, 255, 0), 0) << "no caret while selecting";

    // With both indices at 4 the selection is empty, which is what lets the caret be drawn.
    editor->set_selectIndex(4); // the caret alone, after the second 'l'
    const std::vector<Pixel> caret = RepaintAndRead("imgui_edit_caret.png");
    const int cx = int(std::floor(glyphs[4].m_XMin));
    // The caret may land on any of three columns around the rounded position. Green pixels must
    // number three quarters of the rows: for 14 rows, 14 * 3 / 4 = 10.
    EXPECT_GE(CountIn(caret, cx - 1, top, cx + 2, bottom, 0, 255, 0), (bottom - top) * 3 / 4) << "a caret line";
    EXPECT_EQ(CountIn(caret, 0, 0, cx - 1, kEditSide, 0, 255, 0), 0);
    EXPECT_EQ(CountIn(caret, cx + 2, 0, kEditSide, kEditSide, 0, 255, 0), 0);
    EXPECT_EQ(CountIn(caret, 0, 0, kEditSide, kEditSide, 0, 0, 255), 0) << "no selection";
    EXPECT_GT(InkIn(caret, int(field.m_XMin), int(field.m_YMin), int(field.m_XMin + field.m_Width),
                    int(field.m_YMin + field.m_Height)),
              10)
        << "the text itself";
}

TEST_F(GUIEditPixelTest, ASliderAtTheMiddleOfItsRangeDrawsItsThumbCentredInTheTrough)
{
    const Rect trough(8, 56, 112, 16);
    float value = 50;
    Rect thumb;
    IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
    probe.draw = [&]
    {
        value = GUI::HorizontalSlider(trough, value, 0, 100);
        GUISkin* skin = GUI::get_skin();
        // Built from the same trough, value and range as the drawn slider, so ThumbRect gives the
        // place to hold the pixels against.
        thumb = SliderHandler(trough, value, 0, 0, 100, skin->GetBuiltin(GUISkin::kHorizontalSlider),
                              skin->GetBuiltin(GUISkin::kHorizontalSliderThumb), true, 0)
                    .ThumbRect();
    };
    const std::vector<Pixel> pixels = RepaintAndRead("imgui_edit_slider.png");
    ASSERT_GT(thumb.m_Width, 0.0f);
    const float troughCentre = trough.m_XMin + trough.m_Width / 2;
    EXPECT_NEAR(thumb.m_XMin + thumb.m_Width / 2, troughCentre, 1.0f);

    // The thumb's colour: what differs from the trough along the middle row.
    const int row = int(trough.m_YMin + trough.m_Height / 2);
    // Column 11 is far from the centre at 64, so this sample is bare trough.
    const Pixel troughInside = At(pixels, int(trough.m_XMin) + 3, row);
    int left = -1, right = -1;
    // Two pixels at either end are skipped so that the trough's edge is not taken for the thumb.
    for (int x = int(trough.m_XMin) + 2; x < int(trough.m_XMin + trough.m_Width) - 2; ++x)
    {
        const Pixel p = At(pixels, x, row);
        const bool differs =
            std::abs(p[0] - troughInside[0]) + std::abs(p[1] - troughInside[1]) + std::abs(p[2] - troughInside[2]) > 30;
        if (differs && left < 0)
            left = x;
        if (differs)
            right = x;
    }
    ASSERT_GE(left, 0) << "a thumb is drawn";
    // right is the last differing column, so the span ends at right + 1: columns 59 to 68 give (59
    // + 68 + 1) / 2 = 64 and a width of 10.
    EXPECT_NEAR((left + right + 1) / 2.0f, troughCentre, 1.5f);
    EXPECT_NEAR(float(right + 1 - left), thumb.m_Width, 2.0f);
}
} // namespace
} // namespace OrvaneEngine
