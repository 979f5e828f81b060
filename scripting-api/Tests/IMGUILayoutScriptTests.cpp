// The automatic layout through real OnGUI calls: recording on the layout event and replaying
// on the others, the trees of each behaviour and window, GUILayout's controls, groups, areas
// and windows, and the GUI's scroll views, windows and scopes.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUIConversions.h"
#include "scripting-api/GUILayout.h"
#include "scripting-api/GUILayoutGroup.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
// Runs the automatic layout through whole OnGUI events. One Send runs a probe's draw first for the
// layout event (8), where controls are recorded, and then for the event sent, where the same calls
// get their places. The wrapper made by Probe appends what draw returns to m_Results with the
// event type in front, and most checks compare that list after the sends. A draw therefore has to
// ask for matching controls in both passes, and the mismatch tests break this rule and look at the
// script exceptions instead.
constexpr int kLayoutDown = 0, kLayoutRepaint = 7, kLayoutEvent = 8, kLayoutWheel = 6;

// Prints with %g, so whole numbers carry no decimals and the expected strings stay short: a width
// of 80.0f reads "80". Six significant digits also hide tiny float errors.
std::string LayoutRectText(const Rect& r)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", r.m_XMin, r.m_YMin, r.m_Width, r.m_Height);
    return text;
}

// Stretching is switched off unless asked for, so a control measured with this style keeps the
// size it asked for and the expected places can be added up by hand.
ScriptRef<GUIStyle> LayoutPlainStyle(bool stretchWidth = false)
{
    ScriptRef<GUIStyle> style(new GUIStyle());
    style->set_name("plain");
    style->set_stretchWidth(stretchWidth);
    return style;
}

int LayoutEventNow()
{
    return static_cast<int>(Event::get_current()->get_rawType());
}

// Gives the tests a screen of 320 x 480, which is the room the root group has, and gathers what
// the probes' draws report.
class GUILayoutScriptTest : public IMGUIScriptTesting::IMGUIScriptTest
{
protected:
    // The base fixture is set up first, and the style is made last, once scripting and the screen
    // are there.
    void SetUp() override
    {
        IMGUIScriptTest::SetUp();
        m_Screen.width = 320;
        m_Screen.height = 480;
        SetScreenManager(&m_Screen);
        m_Plain = LayoutPlainStyle();
    }
    // The screen manager points at a member of this fixture, so it is taken out before the base
    // tears down and before m_Screen itself goes.
    void TearDown() override
    {
        SetScreenManager(nullptr);
        IMGUIScriptTest::TearDown();
    }
    // Runs draw in every OnGUI; "<type>:<text>" for every event but the layout one.
    IMGUIScriptTesting::GUIScriptProbe& Probe(std::function<std::string()> draw, bool withLayout = false)
    {
        IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
        // The wrapper holds its own copy of draw, but whatever draw captures by reference or raw
        // pointer must live until the last Send. The tests keep such styles and variables as
        // locals or in m_Plain.
        probe.draw = [this, draw, withLayout]
        {
            // Read before draw runs, because draw may call Use() on the event; the label stays the
            // type the event came with.
            const int type = LayoutEventNow();
            const std::string text = draw();
            // Layout events are left out by default since the rects handed out then are only
            // dummies.
            if (withLayout || type != kLayoutEvent)
                m_Results.push_back(std::to_string(type) + ":" + text);
        };
        return probe;
    }
    // An exception thrown in OnGUI does not reach the test but ends up in a list. Joining the
    // messages lets a test search them at once; those that look for one clear the list before
    // sending.
    std::string ExceptionText() const
    {
        std::string all;
        for (const ScriptingTesting::ScriptExceptionRecord& e : ScriptingTesting::ScriptExceptions())
            all += e.message + "\n";
        return all;
    }

    RecordingScreenManager m_Screen;
    // Owns the style whose raw pointer the draws capture.
    ScriptRef<GUIStyle> m_Plain;
    // Grows over all sends and all probes in the order the draws ran; nothing here empties it
    // between two Sends.
    std::vector<std::string> m_Results;
};

// ---- the layout driver ----

TEST_F(GUILayoutScriptTest, ControlsGetDummiesOnLayoutAndUsedEventsAndTheirPlacesOnOthers)
{
    GUIStyle* plain = m_Plain.Get();
    Probe(
        [plain]
        {
            // Using the mouse event before the first control turns it into a used event, so the
            // two GetRect calls below get dummies even though this is not the layout pass.
            if (LayoutEventNow() == kLayoutDown)
                Event::get_current()->Use();
            const Rect a = GUILayoutUtility::GetRect(80, 20, plain);
            const Rect b = GUILayoutUtility::GetRect(40, 10, plain);
            return LayoutRectText(a) + LayoutRectText(b);
        },
        true);
    Send(kLayoutRepaint);
    Send(kLayoutDown, 5, 5);
    // Each Send gives two results, the layout event's first. On the repaint the second control
    // starts at y = 20, right below the first, as the style has no margins.
    EXPECT_EQ(m_Results, (std::vector<std::string>{"8:(0, 0, 1, 1)(0, 0, 1, 1)", "7:(0, 0, 80, 20)(0, 20, 40, 10)",
                                                   "8:(0, 0, 1, 1)(0, 0, 1, 1)", "0:(0, 0, 1, 1)(0, 0, 1, 1)"}));
}

TEST_F(GUILayoutScriptTest, OneControlMoreThanOnLayoutThrowsAndOneFewerWorks)
{
    GUIStyle* plain = m_Plain.Get();
    int onRepaint = 3;
    Probe(
        [plain, &onRepaint]
        {
            // Two controls are recorded on the layout event, while the other event asks for as
            // many as onRepaint says: three at first, then one.
            const int count = LayoutEventNow() == kLayoutEvent ? 2 : onRepaint;
            for (int i = 0; i < count; ++i)
                GUILayoutUtility::GetRect(10, 10, plain);
            return std::string();
        });
    ScriptingTesting::ScriptExceptions().clear();
    Send(kLayoutRepaint);
    const std::string thrown = ExceptionText();
    // Controls are counted from 0, so the third one asked for is "control 2" where only 2 were
    // recorded. The message also names the event type, 7 for the repaint.
    EXPECT_NE(thrown.find("control 2"), std::string::npos) << thrown;
    EXPECT_NE(thrown.find("only 2"), std::string::npos) << thrown;
    EXPECT_NE(thrown.find("type 7"), std::string::npos) << thrown;

    // Asking for one control of the two recorded leaves an entry unclaimed, which is no error. The
    // draw sees the new number because it captured the variable by reference.
    onRepaint = 1;
    ScriptingTesting::ScriptExceptions().clear();
    Send(kLayoutRepaint);
    EXPECT_EQ(ExceptionText(), "");
}

TEST_F(GUILayoutScriptTest, BeginningAGroupWhereAControlWasRecordedIsAMismatch)
{
    GUIStyle* plain = m_Plain.Get();
    Probe(
        [plain]
        {
            // The tree recorded here holds a plain entry, so BeginHorizontal on the repaint finds
            // something that is not a group at its place and throws.
            if (LayoutEventNow() == kLayoutEvent)
                GUILayoutUtility::GetRect(10, 10, plain);
            else
            {
                GUILayout::BeginHorizontal();
                GUILayout::EndHorizontal();
            }
            return std::string();
        });
    ScriptingTesting::ScriptExceptions().clear();
    Send(kLayoutRepaint);
    EXPECT_NE(ExceptionText().find("mismatched LayoutGroup"), std::string::npos) << ExceptionText();
}

TEST_F(GUILayoutScriptTest, BehavioursAndWindowsKeepTreesOfTheirOwn)
{
    GUIStyle* plain = m_Plain.Get();
    Probe([plain] { return LayoutRectText(GUILayoutUtility::GetRect(80, 20, plain)); });
    // The second probe's last control lies at y = 50, under its own first one of that height. In a
    // tree shared with the first probe the places would be mixed up.
    Probe(
        [plain]
        {
            GUILayoutUtility::GetRect(30, 50, plain);
            return LayoutRectText(GUILayoutUtility::GetRect(30, 10, plain));
        });
    Send(kLayoutRepaint);
    std::sort(m_Results.begin(), m_Results.end()); // the repaint runs back to front
    EXPECT_EQ(m_Results, (std::vector<std::string>{"7:(0, 0, 80, 20)", "7:(0, 50, 30, 10)"}));

    // The same number as a behaviour and as a window: two separate caches.
    GUILayoutUtility::LayoutCache* asOwner = GUILayoutUtility::SelectIDList(5, false);
    GUILayoutUtility::LayoutCache* asWindow = GUILayoutUtility::SelectIDList(5, true);
    // The flag is part of the key, so number 5 names one cache for an owner and another for a
    // window, each with a root group of its own.
    EXPECT_NE(asOwner, asWindow);
    EXPECT_NE(asOwner->topLevel.Get(), asWindow->topLevel.Get());
    // Asking again with the same number and flag finds the existing cache and does not make a new
    // one.
    EXPECT_EQ(GUILayoutUtility::SelectIDList(5, false), asOwner);
}

TEST_F(GUILayoutScriptTest, ADestroyedBehavioursTreesAreDropped)
{
    GUIStyle* plain = m_Plain.Get();
    Orvane::GameObject& first = MakeObject("first");
    Script<IMGUIScriptTesting::GUIScriptProbe>(Attach(first, m_Probe)).draw = [plain]
    { GUILayoutUtility::GetRect(10, 10, plain); };
    Send(kLayoutRepaint);
    // Taken after the first behaviour has drawn, so the number includes its trees.
    const size_t withFirst = GUILayoutUtility::GetLayoutCacheCountForTests();
    DestroyObjectHighLevel(&first);
    // Three rounds, so that trees left behind by each destroyed behaviour would add up and show in
    // the count.
    for (int i = 0; i < 3; ++i)
    {
        Orvane::GameObject& next = MakeObject("next");
        Script<IMGUIScriptTesting::GUIScriptProbe>(Attach(next, m_Probe)).draw = [plain]
        { GUILayoutUtility::GetRect(10, 10, plain); };
        Send(kLayoutRepaint);
        DestroyObjectHighLevel(&next);
    }
    // Each new behaviour's trees replaced those of the one destroyed before it.
    EXPECT_EQ(GUILayoutUtility::GetLayoutCacheCountForTests(), withFirst);
}

TEST_F(GUILayoutScriptTest, TheRootIsNoWiderThanItsContentWants)
{
    ScriptRef<GUIStyle> stretching = LayoutPlainStyle(true);
    // With an empty text the button's width is its padding alone: 50 + 30 = 80.
    stretching->m_Native.m_Padding = ::RectOffset{50, 30, 0, 0};
    stretching->set_fixedHeight(20);
    GUIStyle* style = stretching.Get();
    Probe(
        [style]
        {
            // The button's style stretches and the screen is 320 wide, yet the button ends up 80
            // wide: the root takes no more than its content's maximum, so there is no spare room
            // to hand out.
            GUILayout::Button("", style);
            return LayoutRectText(GUILayoutUtility::GetLastRect());
        });
    Send(kLayoutRepaint);
    EXPECT_EQ(m_Results, (std::vector<std::string>{"7:(0, 0, 80, 20)"}));
}

TEST_F(GUILayoutScriptTest, TheInspectorPassReturnsTheRootsMinimumHeight)
{
    GUIStyle* plain = m_Plain.Get();
    Probe(
        [plain]
        {
            if (LayoutEventNow() != kLayoutEvent)
                return std::string();
            GUILayoutUtility::GetRect(10, 30, plain);
            GUILayoutUtility::GetRect(10, 20, plain);
            // Lays the open tree out at the given width and returns the height it needs, 30 + 20 =
            // 50. The root is made the full 300 wide, although its controls ask for only 10.
            const float height = GUILayoutUtility::LayoutFromInspector(300);
            const float rootWidth = GUILayoutUtility::get_topLevel()->rect.m_Width;
            // Switches to the tree of window 7, which has no controls yet, so the next call
            // returns 0.
            GUILayoutUtility::BeginWindow(7, GUIStyle::get_none(), nullptr);
            const float windowRoot = GUILayoutUtility::LayoutFromInspector(300);
            return std::to_string(int(height)) + " " + std::to_string(int(rootWidth)) + " " +
                   std::to_string(int(windowRoot));
        },
        true);
    Send(kLayoutRepaint);
    ASSERT_FALSE(m_Results.empty());
    // Only the first result counts, the one from the layout event; the repaint adds an empty one
    // after it.
    EXPECT_EQ(m_Results[0], "8:50 300 0");
}

TEST_F(GUILayoutScriptTest, AfterTheOutermostEndTheRootIsOpenAgain)
{
    Probe(
        []
        {
            // The root is remembered before any group opens, so that the last line can tell
            // whether the two End calls led back to this very group and not just to some parent.
            GUILayoutGroup* root = GUILayoutUtility::get_topLevel();
            GUILayout::BeginVertical();
            GUILayout::BeginHorizontal();
            const bool nested = GUILayoutUtility::get_topLevel() != root;
            GUILayout::EndHorizontal();
            GUILayout::EndVertical();
            return std::string(nested ? "nested " : "flat ") +
                   (GUILayoutUtility::get_topLevel() == root ? "root" : "other");
        },
        true);
    Send(kLayoutRepaint);
    EXPECT_EQ(m_Results, (std::vector<std::string>{"8:nested root", "7:nested root"}));
}

TEST_F(GUILayoutScriptTest, TheEndOfAPassLaysOutOnlyLayoutEventsOfLayoutBehaviours)
{
    GUIStyle* plain = m_Plain.Get();
    Probe(
        [plain]
        {
            if (LayoutEventNow() != kLayoutEvent)
                return std::string();
            GUILayoutUtility::GetRect(80, 20, plain);
            GUILayoutGroup* root = GUILayoutUtility::get_topLevel();
            GUIUtility::EndGUI(0); // no automatic layout: nothing placed
            // Turned into text at once, because the following EndGUI calls overwrite the same
            // rect.
            const std::string before = LayoutRectText(root->rect);
            // Mode 1 lays the root out at what its content wants, 80 x 20, and not at the screen's
            // size.
            GUIUtility::EndGUI(1);
            const std::string laidOut = LayoutRectText(root->rect);
            GUIUtility::EndGUI(2); // the editor's pass: the whole screen, whatever the content wants
            return before + laidOut + LayoutRectText(root->rect);
        },
        true);
    Send(kLayoutRepaint);
    ASSERT_FALSE(m_Results.empty());
    EXPECT_EQ(m_Results[0], "8:(0, 0, 0, 0)(0, 0, 80, 20)(0, 0, 320, 480)");
}

// ---- GUILayout ----

TEST_F(GUILayoutScriptTest, AFlexibleSpaceTakesAlmostAllTheRoomLeftBetweenStretchingControls)
{
    ScriptRef<GUIStyle> stretching = LayoutPlainStyle(true);
    GUIStyle* style = stretching.Get();
    Probe(
        [style]
        {
            // The fixed width makes the sum simple: 300 less the two controls of 50 leaves 200 to
            // share out.
            GUILayout::BeginHorizontal({GUILayout::Width(300)});
            const Rect a = GUILayoutUtility::GetRect(50, 50, 20, 20, style);
            GUILayout::FlexibleSpace();
            // Unrounded this control starts at 50.02 + 199.96 = 249.98, which becomes 250, and its
            // width of 50.02 becomes 50.
            const Rect b = GUILayoutUtility::GetRect(50, 50, 20, 20, style);
            GUILayout::EndHorizontal();
            return LayoutRectText(a) + LayoutRectText(b);
        });
    Send(kLayoutRepaint);
    // 200 points left: the space takes 200 * 10000 / 10002, each control 200 / 10002.
    EXPECT_EQ(m_Results, (std::vector<std::string>{"7:(0, 0, 50, 20)(250, 0, 50, 20)"}));
}

TEST_F(GUILayoutScriptTest, SpaceAddsItsPixelsAlongTheGroupsAxisOnly)
{
    GUIStyle* plain = m_Plain.Get();
    Probe(
        [plain]
        {
            // The root stacks downwards, so these 10 points move the next control to y = 10 and
            // leave its x at 0. Inside the row the same call moves the control to x = 10 instead.
            GUILayout::Space(10);
            const Rect below = GUILayoutUtility::GetRect(20, 20, plain);
            GUILayout::BeginHorizontal();
            GUILayout::Space(10);
            const Rect beside = GUILayoutUtility::GetRect(20, 20, plain);
            GUILayout::EndHorizontal();
            // Once the row is closed, the last rect is that of the row within the root: 10 + 20 =
            // 30 wide, and at y = 30 below the 10 points of space and the first control.
            const Rect row = GUILayoutUtility::GetLastRect();
            return LayoutRectText(below) + LayoutRectText(beside) + LayoutRectText(row);
        });
    Send(kLayoutRepaint);
    EXPECT_EQ(m_Results, (std::vector<std::string>{"7:(0, 10, 20, 20)(10, 30, 20, 20)(0, 30, 30, 20)"}));
}

TEST_F(GUILayoutScriptTest, AnAreaPlacesItsControlsFromItsOwnCornerAtTheSizeItWasGiven)
{
    GUIStyle* plain = m_Plain.Get();
    Probe(
        [plain]
        {
            GUILayout::BeginArea(Rect(20, 30, 100, 50));
            // The area's group is the top level until EndArea, so its rect has to be read in
            // between. On the layout event the left edge is moved to 20 while the right one stays
            // at 0, which gives a width of 0 - 20 = -20.
            const Rect area = GUILayoutUtility::get_topLevel()->rect;
            const Rect inside = GUILayoutUtility::GetRect(40, 10, plain);
            GUILayout::EndArea();
            return LayoutRectText(area) + LayoutRectText(inside);
        },
        true);
    Send(kLayoutRepaint);
    // On the layout event the area starts at its corner and ends where it ended before.
    EXPECT_EQ(m_Results,
              (std::vector<std::string>{"8:(20, 30, -20, -30)(0, 0, 1, 1)", "7:(20, 30, 100, 50)(0, 0, 40, 10)"}));
}

TEST_F(GUILayoutScriptTest, ALayoutWindowGrowsToItsContentAndReportsItBack)
{
    GUIStyle* plain = m_Plain.Get();
    std::vector<std::string> inside;
    // The window's contents note their own places in a separate list, as m_Results only gets the
    // rect that the Window call returns. Layout events are skipped here too, for their dummies.
    ScriptRef<GUI::WindowFunction> contents = GUI::WindowFunction::Make(
        [plain, &inside](int)
        {
            const Rect a = GUILayoutUtility::GetRect(150, 20, plain);
            const Rect b = GUILayoutUtility::GetRect(30, 10, plain);
            if (LayoutEventNow() != kLayoutEvent)
                inside.push_back(std::to_string(LayoutEventNow()) + ":" + LayoutRectText(a) + LayoutRectText(b));
        });
    GUI::WindowFunction* f = contents.Get();
    // The rect passed in stays 100 x 20 on each call, so the larger size returned comes from the
    // layout. The content needs max(150, 30) = 150 by 20 + 10 = 30.
    Probe([f, plain] { return LayoutRectText(GUILayout::Window(1, Rect(10, 10, 100, 20), f, "w", plain)); });
    Send(kLayoutRepaint);
    Send(kLayoutDown, 200, 200); // outside the window: it is not called
    Send(kLayoutDown, 20, 20);   // inside: its contents are handed out again from the first
    Send(kLayoutRepaint);
    ASSERT_GE(m_Results.size(), 2u);
    EXPECT_EQ(m_Results.back(), "7:(10, 10, 150, 30)");
    // Three entries: the first repaint, the press inside and the last repaint. The press at (200,
    // 200) lies outside the rect that ends at (160, 40) and adds none.
    ASSERT_EQ(inside.size(), 3u);
    EXPECT_EQ(inside[0], "7:(0, 0, 150, 20)(0, 20, 30, 10)");
    EXPECT_EQ(inside[1], "0:(0, 0, 150, 20)(0, 20, 30, 10)");
    EXPECT_EQ(inside[2], inside[0]);
}
TEST_F(GUILayoutScriptTest, AToolbarMeasuresEachButtonWithTheStyleItIsDrawnWith)
{
    // Only the widths differ, so the toolbar's total width tells which styles were measured.
    const auto sized = [](const char* name, float width)
    {
        ScriptRef<GUIStyle> style = LayoutPlainStyle();
        style->set_name(name);
        style->set_fixedWidth(width);
        style->set_fixedHeight(10);
        return style;
    };
    // Only 5 wide: a toolbar measured with this style would be 10 and 20 wide and not 100 and 200.
    ScriptRef<GUIStyle> base = sized("tb", 5);
    ScriptRef<GUISkin> skin(new GUISkin());
    // The toolbar finds the styles of its buttons by name in the current skin, so these names must
    // begin with the base style's "tb".
    skin->set_customStyles(
        std::vector<ScriptRef<GUIStyle>>{sized("tb first", 10), sized("tb middle", 50), sized("tb last", 30)});
    GUIStyle* style = base.Get();
    GUISkin* custom = skin.Get();
    Probe(
        [style, custom]
        {
            // Set within OnGUI, before the toolbars, so that both the measuring and the drawing
            // pass find the three styles.
            GUI::set_skin(custom);
            std::string widths;
            for (const std::vector<std::string>& texts :
                 {std::vector<std::string>{"a", "b"}, std::vector<std::string>{"a", "b", "c", "d"}})
            {
                GUILayout::BeginHorizontal();
                GUILayout::Toolbar(0, texts, style);
                widths += std::to_string(int(GUILayoutUtility::GetLastRect().m_Width)) + " ";
                GUILayout::EndHorizontal();
            }
            return widths;
        });
    Send(kLayoutRepaint);
    // Two buttons: the first is drawn, and measured, with the middle style (50 wide). Four: the
    // first two with the first style, then the middle and the last, the widest being 50.
    EXPECT_EQ(m_Results, (std::vector<std::string>{"7:100 200 "}));
}

TEST_F(GUILayoutScriptTest, OnlyAHorizontalGroupShowsItsContentWithTheEmptyStyle)
{
    GUIStyle* plain = m_Plain.Get();
    bool vertical = true;
    Probe(
        [plain, &vertical]
        {
            // Cleared on each event, so that a mark left by an earlier one cannot be taken for
            // this group's box.
            GUIUtility::set_mouseUsed(false);
            if (vertical)
                GUILayout::BeginVertical(std::string("content"), GUIStyle::get_none());
            else
                GUILayout::BeginHorizontal(std::string("content"), GUIStyle::get_none());
            GUILayoutUtility::GetRect(50, 20, plain);
            vertical ? GUILayout::EndVertical() : GUILayout::EndHorizontal();
            // A box drawn under the mouse marks the mouse as used.
            return std::string(GUIUtility::get_mouseUsed() ? "drawn" : "none");
        });
    // The mouse at (10, 10) is over the 50 x 20 group, which a drawn box needs in order to mark it
    // as used.
    Send(kLayoutRepaint, 10, 10);
    // The same probe now takes the horizontal branch in both passes, so the recorded tree and the
    // calls still agree.
    vertical = false;
    Send(kLayoutRepaint, 10, 10);
    EXPECT_EQ(m_Results, (std::vector<std::string>{"7:none", "7:drawn"}));
}
TEST_F(GUILayoutScriptTest, APasswordFieldIsMeasuredWithTheSkinsTextFieldStyle)
{
    ScriptRef<GUIStyle> wide = LayoutPlainStyle();
    wide->m_Native.m_Padding = ::RectOffset{40, 40, 0, 0};
    GUIStyle* custom = wide.Get();
    Probe(
        [custom]
        {
            // The custom style's padding of 40 + 40 would show in the measured width if that style
            // were the one used.
            GUILayout::PasswordField("secret", u'*', custom);
            const float measured = GUILayoutUtility::GetLastRect().m_Width;
            // Measures the masked text, six asterisks for the six letters of "secret", with the
            // skin's own style.
            const float skinWidth = GUI::get_skin()->get_textField()->CalcSize(GUIContent::Temp("******")).x;
            return std::to_string(int(measured)) + " " + std::to_string(int(skinWidth));
        });
    Send(kLayoutRepaint);
    ASSERT_EQ(m_Results.size(), 1u);
    const std::string skinWidth = m_Results[0].substr(m_Results[0].rfind(' ') + 1);
    // Both numbers in the result must be the same, so the skin's width is cut out after the last
    // space and expected twice.
    EXPECT_EQ(m_Results[0], "7:" + skinWidth + " " + skinWidth);
    EXPECT_NE(skinWidth, "80"); // what the custom style would have measured
}
} // namespace
} // namespace OrvaneEngine
