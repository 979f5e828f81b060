// The plain controls through real OnGUI calls: what each returns on each event of a press,
// drag and release, how button grids lay out and pick, and how textures are fitted.
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"

#include <gtest/gtest.h>

namespace OrvaneEngine
{
namespace
{

// Runs GUI controls through real OnGUI passes and compares the trace they leave with an expected
// list. Record installs a closure in a probe, Send dispatches one event, and the closure runs for
// layout and then for that event, adding a string such as "1:10" to m_Results. That vector lasts
// across Sends, so tests clear it before a new sequence. Closures keep selections and toggles in
// test locals, which makes one event's result the next one's input. Layout maths is called
// directly with hand-worked numbers.
constexpr int kDown = 0, kUp = 1, kDrag = 3, kRepaint = 7;

class GUIControlScriptTest : public IMGUIScriptTesting::IMGUIScriptTest
{
protected:
    // Runs control in every OnGUI and records "<event type>:<result>" for all but layout.
    template<class Control>
    std::vector<std::string>& Record(Control control)
    {
        // The probe keeps a copy of control, but a control that captured by reference still uses
        // the test's locals, so those must live until the last Send.
        IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
        probe.draw = [this, control]
        {
            // Read before control runs, because a control that uses the event replaces its type
            // with Used.
            const int type = GetGUIState().GetCurrentEvent().type;
            const std::string result = control();
            if (type != 8)
                m_Results.push_back(std::to_string(type) + ":" + result);
        };
        return m_Results;
    }
    static ScriptRef<GUIStyle> StyleWithMargin(int margin, const char* name = "grid")
    {
        ScriptRef<GUIStyle> style(new GUIStyle());
        style->set_name(name);
        style->set_margin(ScriptRef<RectOffset>(new RectOffset(margin, margin, margin, margin)).Get());
        return style;
    }
    static std::vector<ScriptRef<GUIContent>> Five()
    {
        return GUIContent::Temp(std::vector<std::string>{"a", "b", "c", "d", "e"});
    }
    std::vector<std::string> m_Results;
};

TEST_F(GUIControlScriptTest, ARepeatButtonIsTrueOnEveryRepaintWhileHeldOverIt)
{
    const Rect button(10, 10, 50, 20);
    std::vector<std::string>& results =
        Record([button] { return std::to_string(GUI::RepeatButton(button, std::string("hold"))); });
    Send(kDown, 20, 20);
    Send(kRepaint, 20, 20);
    Send(kRepaint, 20, 20);
    Send(kRepaint, 100, 100); // dragged off it
    Send(kRepaint, 30, 15);   // and back
    Send(kUp, 30, 15);
    Send(kRepaint, 30, 15);
    // The repaint at (100, 100) gives 0 without ending the hold, so coming back to (30, 15) gives
    // 1 again. The release inside still counts as held, and the repaint after it does not.
    EXPECT_EQ(results, (std::vector<std::string>{"0:0", "7:1", "7:1", "7:0", "7:1", "1:1", "7:0"}));
    EXPECT_EQ(GUIUtility::get_hotControl(), 0);

    results.clear();
    Send(kDown, 20, 20);
    Send(kUp, 200, 200); // released elsewhere
    EXPECT_EQ(results, (std::vector<std::string>{"0:0", "1:0"}));
    results.clear();
    Send(kDown, 200, 200); // pressed elsewhere: never held
    Send(kRepaint, 20, 20);
    EXPECT_EQ(results, (std::vector<std::string>{"0:0", "7:0"}));
}

TEST_F(GUIControlScriptTest, ButtonsClickOnReleaseInsideAndTogglesFlip)
{
    bool value = false;
    bool changed = false;
    std::vector<std::string>& results = Record(
        [&]
        {
            const bool clicked = GUI::Button(Rect(0, 0, 40, 20), std::string("ok"));
            value = GUI::Toggle(Rect(0, 30, 40, 20), value, std::string("on"));
            changed = GUI::get_changed();
            GUI::Box(Rect(0, 60, 40, 20), std::string("box"));
            GUI::Label(Rect(0, 90, 40, 20), std::string("label"));
            return std::to_string(clicked) + std::to_string(value);
        });
    Send(kDown, 5, 5);
    Send(kUp, 5, 5);
    // The toggle did not flip on this release, so the flag comes from the button's click.
    EXPECT_TRUE(changed);
    Send(kDown, 5, 35);
    Send(kUp, 5, 35);
    Send(kDown, 5, 35);
    Send(kUp, 80, 35); // released outside: no flip
    // The first digit is the click, the second the toggle's value: "1:10" is a click with the
    // toggle off, the first "1:01" a flip to on.
    EXPECT_EQ(results, (std::vector<std::string>{"0:00", "1:10", "0:00", "1:01", "0:01", "1:01"}));
}

TEST_F(GUIControlScriptTest, SelectionGridsOfFiveInTwoColumnsHaveThreeRows)
{
    ScriptRef<GUIStyle> style = StyleWithMargin(4);
    // One gap of 4 leaves (100 - 4) / 2 = 48 per column, and two gaps leave (60 - 8) / 3 = 52/3
    // per row. The function is handed these sizes and places the buttons; the y values stay
    // fractional.
    const std::vector<Rect> rects = GUI::CalcMouseRects(Rect(0, 0, 100, 60), 5, 2, 48, 52.0f / 3.0f, style.Get(),
                                                        style.Get(), style.Get(), style.Get(), false);
    ASSERT_EQ(rects.size(), 5u);
    const float rowStep = 52.0f / 3.0f + 4.0f;
    const Rect expected[] = {Rect(0, 0, 48, 52.0f / 3.0f), Rect(52, 0, 48, 52.0f / 3.0f),
                             Rect(0, rowStep, 48, 52.0f / 3.0f), Rect(52, rowStep, 48, 52.0f / 3.0f),
                             Rect(0, 2 * rowStep, 48, 52.0f / 3.0f)};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(rects[i], expected[i]) << i;
    // Half-pixel edges snap half to even: 2.5 and 4.5 go down, 3.5 goes up.
    const std::vector<Rect> snapped =
        GUI::CalcMouseRects(Rect(2.5f, 0, 10, 10), 2, 2, 1.0f, 10, GUIStyle::get_none(), GUIStyle::get_none(),
                            GUIStyle::get_none(), GUIStyle::get_none(), false);
    // Edges 2.5 and 3.5 become 2 and 4, so a button one pixel wide grows to two.
    EXPECT_EQ(snapped[0], Rect(2, 0, 2, 10));
    // Edges 3.5 and 4.5 both become 4, so the second button has no width, yet the two still meet
    // without overlap.
    EXPECT_EQ(snapped[1], Rect(4, 0, 0, 10));
}

TEST_F(GUIControlScriptTest, GridPressesInGapsTakeTheNearestButton)
{
    ScriptRef<GUIStyle> style = StyleWithMargin(4);
    int selected = 0;
    std::vector<std::string>& results = Record(
        [&]
        {
            selected = GUI::SelectionGrid(Rect(0, 0, 100, 60), selected, Five(), 2, style.Get());
            return std::to_string(selected) + (GUI::get_changed() ? "c" : "");
        });
    Send(kDown, 50, 5); // the gap between the first two buttons
    EXPECT_NE(GUIUtility::get_hotControl(), 0);
    Send(kDrag, 50, 30);
    Send(kUp, 50, 30); // released over the gap of the second row: its left button
    // Press and drag leave the selection alone; the release decides. At y 30 the row is 21.33 to
    // 38.67, and the tie between buttons 2 and 3 goes to the lower index.
    EXPECT_EQ(results, (std::vector<std::string>{"0:0", "3:0", "1:2c"}));

    results.clear();
    Send(kDown, 10, 50);
    Send(kUp, 200, 55); // outside the grid: the nearest button still counts
    // From (200, 55), button 3 ends at x 100 and y 38.67, about 101 away; button 4, the one
    // pressed, ends at x 48, 152 away. So 3 is picked.
    EXPECT_EQ(results, (std::vector<std::string>{"0:2", "1:3c"}));

    results.clear();
    Send(kDown, 200, 55); // a press outside takes nothing
    EXPECT_EQ(GUIUtility::get_hotControl(), 0);
    EXPECT_EQ(results, (std::vector<std::string>{"0:3"}));
}

TEST_F(GUIControlScriptTest, GridsKeepAnOutOfRangeSelectionAndRefuseNoColumns)
{
    int selected = 7;
    int columns = 2;
    std::vector<std::string>& results = Record(
        [&]
        {
            selected = GUI::SelectionGrid(Rect(0, 0, 100, 60), selected, Five(), columns, nullptr);
            const int none = GUI::Toolbar(Rect(0, 0, 10, 10), 5, std::vector<std::string>{});
            return std::to_string(selected) + "/" + std::to_string(none);
        });
    Send(kRepaint, 10, 10);
    EXPECT_EQ(results, (std::vector<std::string>{"7:7/5"}));
    CapturedLog log;
    // The closure holds columns by reference, so the next repaint runs the grid with none; it logs
    // and returns the selection unchanged.
    columns = 0;
    Send(kRepaint, 10, 10);
    EXPECT_TRUE(log.Contains("per row")) << log.Text();
    EXPECT_EQ(results.back(), "7:7/5");
}

TEST_F(GUIControlScriptTest, ToolbarsUseTheirFirstMiddleAndLastStylesWhenTheSkinHasThem)
{
    ScriptRef<GUISkin> skin(new GUISkin());
    ScriptRef<GUIStyle> first = StyleWithMargin(1, "button first");
    ScriptRef<GUIStyle> last = StyleWithMargin(3, "button last");
    skin->set_customStyles(std::vector<ScriptRef<GUIStyle>>{first, last});
    GUIStyle *style = nullptr, *f = nullptr, *m = nullptr, *l = nullptr;
    std::vector<std::string>& results = Record(
        [&]
        {
            GUI::set_skin(skin.Get());
            // FindStyles takes style by reference and fills a null one with the skin's button.
            // Resetting it makes both the layout pass and the repaint start from null.
            style = nullptr;
            GUI::FindStyles(style, f, m, l, " first", " middle", " last");
            return std::string();
        });
    Send(kRepaint);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(style, skin->get_button());
    EXPECT_EQ(f, first.Get());
    EXPECT_EQ(m, skin->get_button()); // no middle style: the base one
    EXPECT_EQ(l, last.Get());
    // Spacing between buttons is the larger of two neighbours' margins.
    EXPECT_EQ(GUI::CalcTotalHorizSpacing(1, m, f, m, l), 0);
    EXPECT_EQ(GUI::CalcTotalHorizSpacing(2, m, f, m, l), 3);
    ScriptRef<GUIStyle> mid = StyleWithMargin(2);
    // Three gaps: first to middle max(1, 2) = 2, middle to middle 2, middle to last max(2, 3) = 3.
    EXPECT_EQ(GUI::CalcTotalHorizSpacing(4, m, f, mid.Get(), l), 2 + 3 + 2);
}

TEST_F(GUIControlScriptTest, GridSelectionIsTheContainingOrNearestButton)
{
    // The gap runs from x 10 to 20. At 15 both buttons are 5 away and the lower index wins; at 16
    // the second is 4 away against 6. Right edges are exclusive, so x 10 lies in neither button.
    const std::vector<Rect> rects = {Rect(0, 0, 10, 10), Rect(20, 0, 10, 10)};
    const struct
    {
        Vector2 mouse;
        bool nearest;
        int expected;
    } cases[] = {
        {Vector2(5, 5), false, 0}, {Vector2(25, 5), false, 1},  {Vector2(15, 5), false, -1}, {Vector2(15, 5), true, 0},
        {Vector2(16, 5), true, 1}, {Vector2(10, 5), false, -1}, {Vector2(-50, 90), true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GUI::GetButtonGridMouseSelection(rects, c.mouse, c.nearest), c.expected) << c.mouse.x;
    EXPECT_EQ(GUI::GetButtonGridMouseSelection({}, Vector2(0, 0), true), -1);
}

TEST_F(GUIControlScriptTest, TexturesAreFittedStretchedOrCroppedByMode)
{
    // Aspect is width over height. ScaleToFit at 2 keeps the width of 100, makes the height 100 /
    // 2 = 50 and centres it at y 25. ScaleAndCrop at 2 fills the square and narrows the source to
    // half the texture's width, starting at 0.25.
    const Rect square(0, 0, 100, 100);
    const struct
    {
        ScaleMode mode;
        float aspect;
        Rect screen;
        Rect source;
    } cases[] = {
        {ScaleMode::StretchToFill, 2.0f, square, Rect(0, 0, 1, 1)},
        {ScaleMode::ScaleAndCrop, 2.0f, square, Rect(0.25f, 0, 0.5f, 1)},
        {ScaleMode::ScaleAndCrop, 0.5f, square, Rect(0, 0.25f, 1, 0.5f)},
        {ScaleMode::ScaleToFit, 2.0f, Rect(0, 25, 100, 50), Rect(0, 0, 1, 1)},
        {ScaleMode::ScaleToFit, 0.5f, Rect(25, 0, 50, 100), Rect(0, 0, 1, 1)},
    };
    for (const auto& c : cases)
    {
        Rect screen, source;
        ASSERT_TRUE(GUI::CalculateScaledTextureRects(square, c.mode, c.aspect, screen, source));
        EXPECT_EQ(screen, c.screen) << int(c.mode) << " " << c.aspect;
        EXPECT_EQ(source, c.source) << int(c.mode) << " " << c.aspect;
    }
    Rect screen, source;
    EXPECT_FALSE(GUI::CalculateScaledTextureRects(square, static_cast<ScaleMode>(3), 1.0f, screen, source));
}

TEST_F(GUIControlScriptTest, ANullTextureWarnsOnRepaintOnlyAndTooltipsAreNeverNull)
{
    std::string tooltip = "unset";
    Record(
        [&]
        {
            GUI::DrawTexture(Rect(0, 0, 10, 10), ObjectRef<Texture>());
            tooltip = GUI::get_tooltip();
            return std::string();
        });
    CapturedLog log;
    Send(kDown, 1, 1);
    // This Send ran a layout pass and a mouse press, and neither warned.
    EXPECT_EQ(log.Count("texture is null"), 0u);
    Send(kRepaint, 1, 1);
    EXPECT_EQ(log.Count("texture is null"), 1u);
    EXPECT_EQ(tooltip, "");
}
} // namespace
} // namespace OrvaneEngine
