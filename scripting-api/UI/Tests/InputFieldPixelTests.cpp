// A focused input field drawn on Mesa through the UI shader: its caret and its selection
// highlight, drawn on the companion object behind the text, land on the pixels that the text
// generator's character positions give.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/UI/CanvasManager.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Material.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/TouchScreenKeyboard.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Tests/UIFonts.h"
#include "scripting-api/UI/Tests/UIGlesHost.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace UITesting
{
namespace
{
using Pixel = RealGfxDeviceGLES::Pixel;
using OrvaneEngine::Color;
using OrvaneEngine::Vector3;
using OrvaneEngine::UI::InputField;
using OrvaneEngine::UI::Text;

constexpr int kShotWidth = UIGlesTest::kGlesWidth;
constexpr int kShotHeight = UIGlesTest::kGlesHeight;

// The columns and rows holding pixels of exactly one colour.
struct ColourExtent
{
    // Starts inside out, so the first Add sets both ends of each range. If no pixel matches, maxX
    // stays -1, which the tests read as nothing drawn.
    int minX = kShotWidth, maxX = -1, minY = kShotHeight, maxY = -1;
    void Add(int x, int y)
    {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
};

class InputFieldPixelTest : public UIGlesTest
{
protected:
    void SetUp() override
    {
        UIGlesTest::SetUp();
        // TearDown still runs after a skip or a fatal failure here, and m_Input is then null,
        // which is why TearDown tests it.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Composition strings are read from the input manager.
        m_Input = ObjectTransferTesting::Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        OrvaneEngine::TouchScreenKeyboard::SetSupportedForTests(false);
    }
    void TearDown() override
    {
        OrvaneEngine::TouchScreenKeyboard::ResetForTests();
        if (m_Input != nullptr)
        {
            // The context lets go of the manager before it is destroyed, so it never holds a
            // dangling pointer.
            SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
            DestroySingleObject(m_Input);
        }
        UIGlesTest::TearDown();
    }
    // Gives a 200 x 60 field with its text in the same size, already focused. The colours are pure
    // red for the caret, pure green for the selection and white for the text, so Draw can tell
    // them apart by exact value.
    InputField& MakeFocusedField(const std::string& text)
    {
        Build(
            "Canvas: Canvas\n  ES: EventSystem\n  F: InputField size=200x60\n    T: CanvasRenderer Text size=200x60\n");
        Text& label = Get<Text>("T");
        label.set_font(m_Font);
        label.set_fontSize(32);
        label.set_color(Color(1, 1, 1, 1));
        InputField& field = Get<InputField>("F");
        field.set_textComponent(&label);
        field.set_shouldHideMobileInput(true);
        // With a rate of 0 the caret does not blink, so it cannot happen to be off in the frame
        // that is read back.
        field.set_caretBlinkRate(0.0f);
        field.set_caretWidth(3);
        field.set_customCaretColor(true);
        field.set_caretColor(Color(1, 0, 0, 1));
        field.set_selectionColor(Color(0, 1, 0, 1));
        field.set_text(text);
        field.ActivateInputField();
        Frame();
        EXPECT_TRUE(field.get_isFocused());
        return field;
    }
    // The colour's extent on screen after a frame.
    ColourExtent Draw(int r, int g, int b)
    {
        // The frame comes first because it rebuilds the meshes that the overlay pass then draws.
        // The clear colour has some blue and no red or green, so background pixels match neither
        // colour searched for.
        Frame();
        gpu.device->SetViewport(RectInt(0, 0, kShotWidth, kShotHeight));
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0.5f, 1), 1.0f, 0);
        UI::GetCanvasManager().RenderOverlays(0);
        const std::vector<Pixel> pixels = gpu.Read(kShotWidth, kShotHeight);
        ColourExtent extent;
        for (int y = 0; y < kShotHeight; ++y)
            for (int x = 0; x < kShotWidth; ++x)
            {
                const Pixel& p = pixels[size_t(y) * kShotWidth + x];
                // Exact equality leaves out pixels blended at an edge, which is one reason the
                // tests allow a tolerance of one pixel.
                if (p[0] == r && p[1] == g && p[2] == b)
                    extent.Add(x, y);
            }
        return extent;
    }
    // Where a local point of the text's rectangle lands in read-back pixels (rows from the
    // bottom, as the overlay canvas's world is the screen).
    std::pair<float, float> Screen(float x, float y)
    {
        const Vector3 world = Rect("T").TransformPoint(Vector3(x, y, 0));
        return {world.x, world.y};
    }

    InputManager* m_Input = nullptr;
};

TEST_F(InputFieldPixelTest, TheCaretStandsAtTheCharactersPositionOverTheWholeLine)
{
    InputField& field = MakeFocusedField("abcd");
    field.set_caretPosition(2);
    field.UpdateLabel();
    const ColourExtent red = Draw(255, 0, 0);
    ASSERT_GE(red.maxX, 0) << "no caret drawn";
    OrvaneEngine::TextGenerator& gen = Get<Text>("T").get_cachedTextGenerator();
    // Position 2 lies between b and c, so the caret's left edge is where character 2 starts. Its
    // right edge is 3 further on, the width set in MakeFocusedField.
    const OrvaneEngine::UICharInfo c = gen.get_characters()[2];
    const OrvaneEngine::UILineInfo line = gen.get_lines()[0];
    const auto [left, top] = Screen(c.cursorPos.x, line.topY);
    const auto [right, bottom] = Screen(c.cursorPos.x + 3, line.topY - line.height);
    EXPECT_NEAR(red.minX, left, 1.0f);
    // The extent holds the indices of the first and last pixel, both included, so the far edge is
    // one past the last: a caret on columns 10 to 12 ends at 13. Rows count upwards, so the top
    // gets the same correction.
    EXPECT_NEAR(red.maxX + 1, right, 1.0f);
    EXPECT_NEAR(red.maxY + 1, top, 1.0f);
    EXPECT_NEAR(red.minY, bottom, 1.0f);
}

TEST_F(InputFieldPixelTest, TheSelectionCoversItsCharactersFromTheFirstStartToTheLastEnd)
{
    InputField& field = MakeFocusedField("abcd");
    // Positions lie between characters: from 1 to 3 covers b and c, which are characters 1 and 2.
    // The right edge is therefore the start of character 2 plus its width.
    field.set_selectionAnchorPosition(1);
    field.set_selectionFocusPosition(3);
    field.UpdateLabel();
    const ColourExtent green = Draw(0, 255, 0);
    ASSERT_GE(green.maxX, 0) << "no selection drawn";
    // Draws another frame with the selection unchanged and looks for the caret's red in it.
    EXPECT_EQ(Draw(255, 0, 0).maxX, -1) << "no caret while a selection shows";
    OrvaneEngine::TextGenerator& gen = Get<Text>("T").get_cachedTextGenerator();
    const OrvaneEngine::UICharInfo first = gen.get_characters()[1];
    const OrvaneEngine::UICharInfo last = gen.get_characters()[2];
    const OrvaneEngine::UILineInfo line = gen.get_lines()[0];
    const auto [left, top] = Screen(first.cursorPos.x, line.topY);
    const auto [right, bottom] = Screen(last.cursorPos.x + last.charWidth, line.topY - line.height);
    EXPECT_NEAR(green.minX, left, 1.0f);
    EXPECT_NEAR(green.maxX + 1, right, 1.0f);
    EXPECT_NEAR(green.maxY + 1, top, 1.0f);
    EXPECT_NEAR(green.minY, bottom, 1.0f);
}
} // namespace
} // namespace UITesting
