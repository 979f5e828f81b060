// Style layout, state choice and measurement, and the button's event handling, on the
// recording device with a font whose glyphs are 10 units wide and whose lines are 16 high.
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/Tests/TextMeshTestFixture.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <climits>
#include <gtest/gtest.h>

#include <tuple>

namespace
{
// One row of the layout table: the arguments for CalcContentRects first, then what it must leave
// behind. Image positions are 0 for image left of text, 1 for image above text, 2 for image only
// and 3 for text only. Alignments count 0 to 8 across a three by three grid from the upper left,
// so 4 is the centre and 8 the lower right.
struct RectCase
{
    const char* name;
    Rectf box;
    Vector2f image, text;
    int imagePosition, alignment;
    Vector2f offset;
    // The image size after the call, which shrinks the size passed to it in place.
    Vector2f fittedImage;
    Rectf imageRect, textRect;
};

// Compares for exact equality, which holds because the expected values are small whole numbers.
// The non-fatal checks report each wrong side, with what naming the rectangle.
void ExpectRect(const Rectf& actual, const Rectf& expected, const char* what)
{
    EXPECT_EQ(actual.x, expected.x) << what;
    EXPECT_EQ(actual.y, expected.y) << what;
    EXPECT_EQ(actual.width, expected.width) << what;
    EXPECT_EQ(actual.height, expected.height) << what;
}

TEST(GUIStyleLayout, ContentRectsPlaceImageAndTextByPositionAndAnchor)
{
    const Rectf none(0, 0, 0, 0);
    // Worked rows: in "image left" the 64 by 64 image becomes 20 by 20, the text starts at 20 + 1
    // = 21 and is centred on the height, (20 - 10) / 2 = 5. In "image above" the wider text sets
    // the width, so the image starts at (60 - 40) / 2 = 10 and the text follows at y 40 without a
    // gap. "Text lower right" gives 100 - 30 = 70 and 50 - 10 = 40.
    const RectCase cases[] = {
        // The image shrinks to the box's height; the text starts one pixel after it.
        {"image left",
         Rectf(0, 0, 100, 20),
         {64, 64},
         {50, 10},
         0,
         0,
         {},
         {20, 20},
         Rectf(0, 0, 20, 20),
         Rectf(21, 5, 50, 10)},
        {"image above",
         Rectf(0, 0, 100, 100),
         {40, 40},
         {60, 10},
         1,
         0,
         {},
         {40, 40},
         Rectf(10, 0, 40, 40),
         Rectf(0, 40, 60, 10)},
        {"image only, shrunk", Rectf(0, 0, 20, 10), {40, 40}, {60, 10}, 2, 0, {}, {10, 10}, Rectf(0, 0, 10, 10), none},
        {"text centred", Rectf(0, 0, 100, 50), {}, {30, 10}, 3, 4, {}, {}, none, Rectf(35, 20, 30, 10)},
        {"text lower right", Rectf(0, 0, 100, 50), {}, {30, 10}, 3, 8, {}, {}, none, Rectf(70, 40, 30, 10)},
        {"unknown anchor: the origin plus offset",
         Rectf(10, 20, 100, 50),
         {},
         {30, 10},
         3,
         9,
         {2, 3},
         {},
         none,
         Rectf(12, 23, 30, 10)},
        {"unknown position: nothing", Rectf(0, 0, 100, 50), {8, 8}, {30, 10}, 7, 0, {}, {8, 8}, none, none},
    };
    for (const RectCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy, because the call changes the size and the rows are const.
        Vector2f image = c.image;
        Rectf imageRect(0, 0, 0, 0), textRect(0, 0, 0, 0);
        // The call needs these two outputs, but no row checks them.
        float w = -1, h = -1;
        GUIStyle::CalcContentRects(c.box, image, c.text, imageRect, textRect, w, h, c.imagePosition, c.alignment,
                                   c.offset);
        EXPECT_EQ(image.x, c.fittedImage.x);
        EXPECT_EQ(image.y, c.fittedImage.y);
        ExpectRect(imageRect, c.imageRect, "image");
        ExpectRect(textRect, c.textRect, "text");
    }
}

// Gives each test a fresh style with a glyph font and a GUI state in which the GUI is enabled and
// no control is hot or focused.
class GUIStyleTest : public FontTesting::TextMeshTest
{
protected:
    void SetUp() override
    {
        TextMeshTest::SetUp();
        InitializeTextRenderingModule();
        m_Font = &MakeGlyphFont();
        m_Style.m_Font = PPtr<Object>(m_Font);
        // The bodies fetch this same state again by index 0, so what is reset here is what the
        // controls under test see.
        GUIState& state = GetSpecificGUIState(0);
        state.m_OnGUIState.m_Enabled = 1;
        state.m_EternalGUIState->m_HotControl = 0;
        state.m_MultiFrameGUIState.m_KeyboardControl = 0;
    }
    // The text module, the GUI state and the style resources are released before the base fixture,
    // which was set up first.
    void TearDown() override
    {
        CleanupTextRenderingModule();
        CleanupGlobalGUIState();
        ResetGUIStyleResourcesForTests();
        TextMeshTest::TearDown();
    }
    // The texels are never filled in: the state test only needs a texture that exists, so that a
    // background counts as set.
    Texture2D& MakeTexture()
    {
        auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1));
        return *texture;
    }
    static GUIContent Content(const char* text)
    {
        GUIContent content;
        content.m_Text = UTF16String(text);
        return content;
    }

    TextRenderingPrivate::Font* m_Font = nullptr;
    GUIStyle m_Style;
};

struct StateCase
{
    const char* name;
    const char* backgrounds; // letters of the states with one: n h a f N H A F
    bool hover, active, on, focus, enabled;
    // Letter of the state that must be chosen, in the same code as backgrounds.
    char expected;
};

TEST_F(GUIStyleTest, TheDrawnStateFollowsHoverPressFocusToggleAndEnabled)
{
    // The rows fix the precedence: disabled beats everything but the toggle, a press counts only
    // together with hover, and focus without a look of its own takes the hover look. A state
    // without a background falls back to the normal one, and an "on" style without any "on" looks
    // falls back to the plain normal state.
    const StateCase cases[] = {
        {"plain", "nhaf", false, false, false, false, true, 'n'},
        {"hover", "nhaf", true, false, false, false, true, 'h'},
        {"pressed", "nhaf", true, true, false, false, true, 'a'},
        {"pressed without hover", "nhaf", false, true, false, false, true, 'n'},
        {"focus", "nhaf", false, false, false, true, true, 'f'},
        {"focus falls back to hover", "nha", false, false, false, true, true, 'h'},
        {"hover without its look", "n", true, false, false, false, true, 'n'},
        {"disabled", "nhaf", true, true, false, true, false, 'n'},
        {"on", "nNHAF", false, false, true, false, true, 'N'},
        {"on, hover", "nNHAF", true, false, true, false, true, 'H'},
        {"on, disabled", "nNHAF", true, false, true, false, false, 'N'},
        {"on without its looks", "n", true, false, true, false, true, 'n'},
    };
    // The order must match kLetters below: one index selects both the state and its letter.
    GUIStyleState* states[8] = {&m_Style.m_Normal,   &m_Style.m_Hover,   &m_Style.m_Active,   &m_Style.m_Focused,
                                &m_Style.m_OnNormal, &m_Style.m_OnHover, &m_Style.m_OnActive, &m_Style.m_OnFocused};
    const char kLetters[] = "nhafNHAF";
    Texture2D& texture = MakeTexture();
    GUIState& state = GetSpecificGUIState(0);
    for (const StateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All eight backgrounds are written for each row, so none is left over from the row
        // before.
        for (int i = 0; i < 8; ++i)
            states[i]->m_Background = std::string(c.backgrounds).find(kLetters[i]) != std::string::npos
                                          ? PPtr<Object>(&texture)
                                          : PPtr<Object>();
        state.m_OnGUIState.m_Enabled = c.enabled ? 1 : 0;
        const GUIStyleState* chosen = m_Style.GetGUIStyleState(state, c.hover, c.active, c.on, c.focus);
        // The letter's place is the index into states, and comparing addresses tells which member
        // was returned. For 'H' the index is 5, which is m_OnHover.
        const int expected = int(std::string(kLetters).find(c.expected));
        EXPECT_EQ(chosen, states[expected]);
    }
}

TEST_F(GUIStyleTest, SizesCountTextPaddingFixedSidesAndTheLineHeight)
{
    GUIContent text = Content("abc");
    // Three glyphs of 10 units, with no padding yet.
    EXPECT_EQ(m_Style.CalcSize(text).x, 30.0f);
    m_Style.m_Padding.m_Left = 2;
    m_Style.m_Padding.m_Right = 3;
    m_Style.m_Padding.m_Top = 4;
    EXPECT_EQ(m_Style.CalcSize(text).x, 35.0f);
    GUIContent empty;
    // Only the top padding of 4 is set, so the height is one line of 16 plus 4.
    EXPECT_EQ(m_Style.CalcSize(empty).y, 16.0f + 4.0f) << "empty content is one line high";
    m_Style.m_FixedWidth = 50.0f;
    // A fixed width replaces the whole measured width, padding included: 50, not 55.
    EXPECT_EQ(m_Style.CalcSize(text).x, 50.0f);

    m_Style.m_FontSize = 8;
    EXPECT_EQ(m_Style.GetLineHeight(), 8.0f);
    m_Style.m_FontSize = 800;
    EXPECT_EQ(m_Style.GetLineHeight(), 500.0f) << "sizes above 500 count as 500";

    // The fixed width and font size are cleared so that the widths below come from the text again.
    m_Style.m_FixedWidth = 0.0f;
    m_Style.m_FontSize = 0;
    m_Style.m_WordWrap = true;
    float minW = 0, maxW = 0;
    GUIContent longer = Content("abcdefgh");
    m_Style.CalcMinMaxWidth(longer, &minW, &maxW);
    EXPECT_EQ(maxW, 80.0f + 5.0f);
    // With word wrap the minimum is 32 plus the 5 of padding, below the 80 of the unbroken text
    // although it has no space to wrap at.
    EXPECT_EQ(minW, 32.0f + 5.0f);
}

TEST_F(GUIStyleTest, PaddingsOfAnySizeAddUpWithoutOverflow)
{
    // A stored skin may hold any int; two of them together pass the int range.
    m_Style.m_Padding = RectOffset{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    GUIContent text = Content("abc");
    const Vector2f size = m_Style.CalcSize(text);
    // The sides must be added as floats, since an int sum would overflow. The result is 2 to the
    // power 32, about 4.29e9; floats there are 512 apart, so the 30 units of text vanish in the
    // rounding on both sides.
    EXPECT_EQ(size.x, 30.0f + 2.0f * float(INT_MAX));
    EXPECT_GT(m_Style.CalcHeight(text, 100.0f), 4.0e9f);
    EXPECT_GT(size.y, 4.0e9f);
}

TEST_F(GUIStyleTest, WithoutAFontTextMeasuresAsEmpty)
{
    m_Style.m_Font = PPtr<Object>();
    CapturedLog log;
    GUIContent text = Content("abc");
    EXPECT_EQ(m_Style.CalcSize(text).x, 0.0f);
    EXPECT_EQ(m_Style.GetLineHeight(), 0.0f);
}

TEST_F(GUIStyleTest, CursorPositionsAndIndicesMapThroughThePaddedAreaAndTheOffsets)
{
    m_Style.m_Padding = RectOffset{2, 2, 1, 1};
    m_Style.m_ContentOffset = Vector2f(3.0f, 0.0f);
    m_Style.m_ClipOffset = Vector2f(0.0f, 4.0f);
    GUIContent text = Content("abcd");
    const Rectf rect(10, 20, 200, 30);
    // Four characters have five cursor places; index 4 is the one after the last glyph.
    for (int index = 0; index <= 4; ++index)
    {
        SCOPED_TRACE(index);
        const Vector2f p = m_Style.GetCursorPixelPosition(rect, text, index);
        // Rectangle, left padding, glyphs and content offset add up: index 2 gives 10 + 2 + 20 + 3
        // = 35. The clip offset has no x part here.
        EXPECT_EQ(p.x, 10.0f + 2.0f + 10.0f * float(index) + 3.0f);
        // One unit right of the cursor is still nearer to it than to the next one, 10 units on, so
        // the index must come back unchanged.
        EXPECT_EQ(m_Style.GetCursorStringIndex(rect, text, p + Vector2f(1.0f, 1.0f)), index);
    }
    // Of 39 units the padding takes 4. The 35 left hold three glyphs, as a fourth would need 40.
    EXPECT_EQ(m_Style.GetNumCharactersThatFitWithinWidth(UTF16String("abcdefgh"), 4.0f + 35.0f), 3);
    m_Style.m_Font = PPtr<Object>();
    EXPECT_EQ(m_Style.GetCursorPixelPosition(rect, text, 2).x, 0.0f) << "no font, no generator";
}

// One event sent to the button, with the result of the call and the state it must leave.
struct ButtonStep
{
    const char* name;
    int type;
    Vector2f mouse;
    uint16_t character;
    bool clicked;
    bool used;
    // Whether the button is the hot control once the event has been handled.
    bool hotAfter;
};

TEST_F(GUIStyleTest, AButtonClicksOnAReleaseInsideAfterAPressInsideOrOnSpaceWithFocus)
{
    GUIState& state = GetSpecificGUIState(0);
    const Rectf rect(10, 10, 50, 20);
    const int id = 77;
    // The rows form one sequence and can't be reordered: the hot control left by one step decides
    // the next. A press inside makes the button hot; while hot it uses drags and releases even
    // outside its rectangle, and a release ends that whether or not it clicks. The rectangle
    // covers x 10 to 60 and y 10 to 30, so (59, 29) is just inside.
    const ButtonStep steps[] = {
        {"release without press", InputEvent::kMouseUp, {20, 20}, 0, false, false, false},
        {"press outside", InputEvent::kMouseDown, {5, 5}, 0, false, false, false},
        {"press inside", InputEvent::kMouseDown, {20, 20}, 0, false, true, true},
        {"drag", InputEvent::kMouseDrag, {90, 90}, 0, false, true, true},
        {"release outside", InputEvent::kMouseUp, {90, 90}, 0, false, true, false},
        {"press again", InputEvent::kMouseDown, {20, 20}, 0, false, true, true},
        {"release inside", InputEvent::kMouseUp, {59, 29}, 0, true, true, false},
        {"space without focus", 4, {0, 0}, ' ', false, false, false},
    };
    GUIContent content = Content("ok");
    for (const ButtonStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        InputEvent event;
        event.Init(0);
        event.type = step.type;
        event.mousePosition = step.mouse;
        event.character = step.character;
        // The control works on the state's current event, so the checks below read that one and
        // not the local variable. The clip state is begun anew for each event.
        state.SetEvent(event);
        state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
        // Cleared for each step, so that the check below sees only what this call changed.
        state.m_OnGUIState.m_Changed = 0;
        EXPECT_EQ(IMGUI::GUIButton(state, rect, content, m_Style, id), step.clicked);
        EXPECT_EQ(state.GetCurrentEvent().type == InputEvent::kUsed, step.used);
        EXPECT_EQ(state.m_EternalGUIState->m_HotControl == id, step.hotAfter);
        EXPECT_EQ(state.m_OnGUIState.m_Changed != 0, step.clicked);
    }

    // Space on a focused toggle flips it; other keys pass through; a disabled GUI ignores it.
    state.m_MultiFrameGUIState.m_KeyboardControl = id;
    // The toggle is passed false each time, so a result of true means that it flipped.
    for (const auto& [character, enabled, expected] :
         {std::tuple<uint16_t, bool, bool>{' ', true, true}, {'x', true, false}, {' ', false, false}})
    {
        InputEvent key;
        key.Init(0);
        key.type = 4;
        key.character = character;
        state.SetEvent(key);
        state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
        state.m_OnGUIState.m_Enabled = enabled ? 1 : 0;
        EXPECT_EQ(IMGUI::GUIToggle(state, rect, false, content, m_Style, id), expected) << character;
    }
}
} // namespace
