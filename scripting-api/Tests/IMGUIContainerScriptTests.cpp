// The GUI's containers through real OnGUI calls: scroll views and their bars, wheel and
// programmatic scrolling, windows dragged and refused, and scopes closing their containers.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUIClip.h"
#include "scripting-api/GUILayout.h"
#include "scripting-api/GUILayoutGroup.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"

#include <gtest/gtest.h>

namespace OrvaneEngine
{
namespace
{
// Runs the GUI's containers through whole OnGUI events and checks what scripts see of them. Most
// tests give a probe a draw function, deliver an event with Send or DoGUIEvent, and compare what
// the draw function recorded. One event reaches the draw function twice, first as a layout event
// and then as itself, so counts come in pairs and several tests skip the layout entry. Positions
// are usually fed back into the next call through a captured variable, as a script's field would
// be. The scroll state's own arithmetic is tested first, without any event.
constexpr int kContainerDown = 0, kContainerUp = 1, kContainerDrag = 3, kContainerWheel = 6, kContainerRepaint = 7,
              kContainerLayout = 8;

// Rectangles are compared as text so that a failure prints both sides. %g drops trailing zeros, so
// 90.0f reads "90", and its six significant digits hide small rounding differences. Four such
// numbers with their punctuation fit well inside the 96 characters.
std::string ContainerBoxText(const Rect& r)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", r.m_XMin, r.m_YMin, r.m_Width, r.m_Height);
    return text;
}

std::string ContainerPointText(const Vector2& v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%g, %g)", v.x, v.y);
    return text;
}

// Gives the number of the event being drawn, to compare with the constants above. The draw
// functions read it before they open a container, because a container can use the event up.
int ContainerEventNow()
{
    return static_cast<int>(Event::get_current()->get_rawType());
}

// A bar with a known thickness and no images. The horizontal bar gets a height and the vertical
// one a width; the other side is passed as 0 to leave it unfixed. With 10 here, a view 100 wide
// shows 90 beside its bar.
ScriptRef<GUIStyle> ContainerBarStyle(float width, float height)
{
    ScriptRef<GUIStyle> bar(new GUIStyle());
    bar->set_name("test bar");
    bar->set_fixedWidth(width);
    bar->set_fixedHeight(height);
    return bar;
}

using IMGUIContainerTest = IMGUIScriptTesting::IMGUIScriptTest;

// The view shows 100 of the 400 points of content, so the vertical position can run from 0 to 300.
// The steps build on each other: each request starts from the position the one before it left.
TEST(GUIScrollViewStateTest, ScrollRequestsMoveOnlyAsFarAsNeededAndStayInsideTheContent)
{
    ScriptRef<GUI::ScrollViewState> state(new GUI::ScrollViewState());
    state->visibleRect = Rect(0, 0, 100, 100);
    state->viewRect = Rect(0, 0, 100, 400);
    state->ScrollTo(Rect(10, 10, 20, 20)); // already in view
    EXPECT_FALSE(state->pendingScroll);
    EXPECT_EQ(ContainerPointText(state->scrollPosition), "(0, 0)");

    // The return value says whether the rectangle lies outside the view, not whether anything
    // moved. With a step of 0 it is true while the position and pendingScroll stay as they were.
    EXPECT_TRUE(state->ScrollTowards(Rect(0, 150, 10, 10), 0.0f)); // needed, but no step allowed
    EXPECT_FALSE(state->pendingScroll);
    EXPECT_EQ(ContainerPointText(state->scrollPosition), "(0, 0)");

    // Bringing 150..160 into view takes a scroll of 60, which the step limit cuts to 5.
    EXPECT_TRUE(state->ScrollTowards(Rect(0, 150, 10, 10), 5.0f));
    EXPECT_TRUE(state->pendingScroll);
    EXPECT_EQ(ContainerPointText(state->scrollPosition), "(0, 5)");

    // ScrollTo has no step limit. The rectangle's bottom at 160 less the view's height of 100
    // gives 60, the least scroll that shows it whole.
    state->ScrollTo(Rect(0, 150, 10, 10));
    EXPECT_EQ(ContainerPointText(state->scrollPosition), "(0, 60)");
    state->ScrollTo(Rect(0, 390, 10, 50)); // past the content's end: the last page
    EXPECT_EQ(ContainerPointText(state->scrollPosition), "(0, 300)");
    // At 300 the view shows 300..400, which already holds 310..320, so nothing is needed and the
    // result is false.
    EXPECT_FALSE(state->ScrollTowards(Rect(0, 310, 10, 10), 5.0f));
}

// Checks that one bar's thickness is counted when deciding on the other. Content 105 x 95 is too
// wide for 100, so the horizontal bar takes 10 from the height; the 90 left is less than 95, so
// the vertical bar is needed too. Content 95 x 95 fits and gets neither.
TEST_F(IMGUIContainerTest, ScrollBarsAppearAsTheContentNeedsThemAndEachCanBringTheOther)
{
    ScriptRef<GUIStyle> horizontal = ContainerBarStyle(0, 10), vertical = ContainerBarStyle(10, 0);
    struct Case
    {
        // The content's rectangle. The view on screen is 100 x 100 in every case.
        Rect view;
        // Passes the none style for both bars, so that they take no room: content 300 x 300 still
        // leaves 100 x 100 visible. The position (500, -5) is then held to 0..200 on both axes and
        // comes back as (200, 0).
        bool noBars;
        Vector2 scroll;
        const char* expected; // visible rectangle and the returned position on the repaint
    } cases[] = {
        {Rect(0, 0, 80, 80), false, Vector2(5, 5), "(0, 0, 100, 100)(0, 0)"},
        {Rect(0, 0, 105, 95), false, Vector2(0, 0), "(0, 0, 90, 90)(0, 0)"},  // wider: both
        {Rect(0, 0, 95, 105), false, Vector2(0, 0), "(0, 0, 90, 90)(0, 0)"},  // taller: both
        {Rect(0, 0, 95, 95), false, Vector2(0, 0), "(0, 0, 100, 100)(0, 0)"}, // fits
        {Rect(0, 0, 300, 300), true, Vector2(500, -5), "(0, 0, 100, 100)(200, 0)"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> seen;
        IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
        GUIStyle* h = c.noBars ? GUIStyle::get_none() : horizontal.Get();
        GUIStyle* v = c.noBars ? GUIStyle::get_none() : vertical.Get();
        // h and v are captured by value because they are locals of this iteration, while the
        // styles they point at outlive the loop.
        probe.draw = [&seen, &c, h, v]
        {
            const int type = ContainerEventNow();
            // The result is not fed back into c.scroll, so the layout event and the repaint start
            // from the same position.
            const Vector2 result =
                GUI::BeginScrollView(Rect(0, 0, 100, 100), c.scroll, c.view, false, false, h, v, GUIStyle::get_none());
            // Has to be read before EndScrollView, while this view is still the top one.
            const Rect visible = GUI::GetTopScrollView()->visibleRect;
            GUI::EndScrollView();
            seen.push_back(std::to_string(type) + ":" +
                           (type == kContainerLayout ? ContainerPointText(result)
                                                     : ContainerBoxText(visible) + ContainerPointText(result)));
        };
        Send(kContainerRepaint);
        SCOPED_TRACE(ContainerBoxText(c.view));
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], "8:" + ContainerPointText(c.scroll)); // the layout event keeps the caller's
        EXPECT_EQ(seen[1], std::string("7:") + c.expected);
        // The lambda refers to this iteration's seen, so it must not stay on the probe once that
        // vector is gone.
        probe.draw = nullptr;
    }
}

TEST_F(IMGUIContainerTest, TheBuiltinSkinsScrollBarsTakeRoomBesideTheContentTheyScroll)
{
    const GUISkin& skin = *GetBuiltinGameSkin();
    // The 85 expected below is the view's 100 less these 15, so a change to the skin's bars shows
    // up here first.
    EXPECT_EQ(skin.GetBuiltin(GUISkin::kVerticalScrollbar)->get_fixedWidth(), 15.0f);
    EXPECT_EQ(skin.GetBuiltin(GUISkin::kHorizontalScrollbar)->get_fixedHeight(), 15.0f);
    std::string visible;
    IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
    probe.draw = [&visible]
    {
        GUI::set_skin(GetBuiltinGameSkin());
        GUI::BeginScrollView(Rect(0, 0, 100, 100), Vector2(0, 0), Rect(0, 0, 100, 300));
        visible = ContainerBoxText(GUI::GetTopScrollView()->visibleRect);
        GUI::EndScrollView();
    };
    Send(kContainerRepaint);
    // The content is taller than the view: the vertical bar takes its width, and the narrower
    // view then needs the horizontal one too.
    EXPECT_EQ(visible, "(0, 0, 85, 85)");
    probe.draw = nullptr;
}

// Two units of wheel at twenty points each make 40. The wheel event's own pass still returns the
// old position, and the repaint after it is the first to return the new one.
TEST_F(IMGUIContainerTest, AWheelTurnOverTheViewScrollsTwentyPointsAUnitOnTheNextPass)
{
    std::vector<std::string> seen;
    Vector2 scroll(0, 0);
    AddProbe().draw = [&]
    {
        const int type = ContainerEventNow();
        scroll = GUI::BeginScrollView(Rect(0, 0, 100, 100), scroll, Rect(0, 0, 100, 400), false, false,
                                      GUIStyle::get_none(), GUIStyle::get_none(), GUIStyle::get_none());
        GUI::EndScrollView();
        if (type != kContainerLayout)
            seen.push_back(std::to_string(type) + ":" + ContainerPointText(scroll));
    };
    InputEvent wheel;
    wheel.Init(0);
    wheel.type = kContainerWheel;
    wheel.mousePosition = Vector2f(50, 50);
    wheel.delta = Vector2f(0, 2);
    GetGUIManagerPtr()->DoGUIEvent(wheel, true);
    // The view took the event, which is how the caller learns that the turn was handled.
    EXPECT_EQ(wheel.type, InputEvent::kUsed);
    Send(kContainerRepaint);
    // The first delivery left the type as kUsed, so it has to be set again before the same object
    // can be sent as a wheel event.
    wheel.type = kContainerWheel;
    wheel.mousePosition = Vector2f(150, 50); // beside the view: nothing
    GetGUIManagerPtr()->DoGUIEvent(wheel, true);
    Send(kContainerRepaint);
    EXPECT_EQ(seen, (std::vector<std::string>{"6:(0, 0)", "7:(0, 40)", "6:(0, 40)", "7:(0, 40)"}));
}

// A pass or a window's function that ends inside a scroll view (returning, leaving through
// ExitGUI, or throwing) leaves no open view for the next one: scroll requests there would move
// the stale view, and the list of open views would grow with every event.
TEST_F(IMGUIContainerTest, AScrollViewLeftOpenIsNotOpenInTheNextPassOrWindow)
{
    enum class Leave
    {
        Return,
        ExitGUI,
        Throw
    };
    const Rect view(0, 0, 100, 100), content(0, 0, 100, 400);
    Leave leave = Leave::Return;
    bool inWindow = false;
    std::vector<std::string> seen;
    // Opens a view and leaves without EndScrollView in all three ways; Return simply falls off the
    // end.
    const auto openAndLeave = [&]
    {
        GUI::BeginScrollView(view, Vector2(0, 0), content, false, false, GUIStyle::get_none(), GUIStyle::get_none(),
                             GUIStyle::get_none());
        if (leave == Leave::ExitGUI)
            GUIUtility::ExitGUI();
        if (leave == Leave::Throw)
            throw System::InvalidOperationException("left inside a scroll view");
    };
    ScriptRef<GUIStyle> plain(new GUIStyle());
    ScriptRef<GUI::WindowFunction> leaving = GUI::WindowFunction::Make(
        [&](int)
        {
            // Looked up before this run opens its own view, so an open one here can only have been
            // left by something earlier.
            seen.push_back(GUI::GetTopScrollView() == nullptr ? "window:none" : "window:open");
            openAndLeave();
        });
    AddProbe().draw = [&]
    {
        seen.push_back(GUI::GetTopScrollView() == nullptr ? "pass:none" : "pass:open");
        // In the window case the pass itself opens no view, so a stale one can only come from the
        // window's function.
        if (inWindow)
            GUI::Window(1, Rect(10, 10, 200, 200), leaving.Get(), "w", plain.Get());
        else
            openAndLeave();
    };
    // Indexed by the value of Leave, so the order must match the enum's.
    const char* names[] = {"return", "ExitGUI", "throw"};
    for (Leave way : {Leave::Return, Leave::ExitGUI, Leave::Throw})
    {
        for (bool window : {false, true})
        {
            SCOPED_TRACE(std::string(names[int(way)]) + (window ? " in a window" : " in a pass"));
            leave = way;
            inWindow = window;
            seen.clear();
            CapturedLog log;
            // Sent twice so that the second event's passes also see what the first event's repaint
            // left behind.
            Send(kContainerRepaint);
            Send(kContainerRepaint);
            for (const std::string& s : seen)
                EXPECT_EQ(s.substr(s.find(':')), ":none") << s;
            // Two events with two passes each give four entries from the passes; asking for six in
            // the window case proves that the window's function ran as well, and that the check
            // above was not empty.
            EXPECT_GE(seen.size(), window ? 6u : 4u);
            // Outside any view, a scroll request has nothing to move.
            EXPECT_FALSE(GUI::ScrollTowards(Rect(0, 300, 10, 10), 5.0f));
            // The throwing cases leave their exceptions recorded; they are expected here and must
            // not carry over into the next case.
            ScriptingTesting::ScriptExceptions().clear();
        }
    }
}

// Ten rows of 20 make content 200 high in a box 50 high. The fifth row must lie at 4 * 20 = 80,
// beyond the box's bottom, which shows that the rows are not squeezed to fit.
TEST_F(IMGUIContainerTest, ALayoutScrollViewLaysItsContentOutAtFullHeightInsideTheBox)
{
    std::vector<std::string> seen;
    const ScriptRef<GUIStyle> bars[2] = {ContainerBarStyle(0, 10), ContainerBarStyle(10, 0)};
    AddProbe().draw = [&]
    {
        GUILayout::BeginScrollView(Vector2(0, 0), false, false, bars[0].Get(), bars[1].Get(), GUIStyle::get_none(),
                                   {GUILayout::Width(100), GUILayout::Height(50)});
        Rect fifth;
        for (int i = 0; i < 10; ++i)
        {
            const Rect r = GUILayoutUtility::GetRect(60, 60, 20, 20, GUIStyle::get_none());
            if (i == 4)
                fifth = r;
        }
        // The content's rectangle as laid out, read while the view is still open.
        const Rect view = GUI::GetTopScrollView()->viewRect;
        GUILayout::EndScrollView();
        // Recorded on the repaint alone, since the layout event is still collecting the sizes that
        // the rectangles are worked out from. GetLastRect, called after the end, gives the scroll
        // view's own box.
        if (ContainerEventNow() == kContainerRepaint)
            seen.push_back(ContainerBoxText(GUILayoutUtility::GetLastRect()) + ContainerBoxText(fifth) +
                           ContainerBoxText(view));
    };
    Send(kContainerRepaint);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("(0, 0, 100, 50)(0, 80, "), std::string::npos) << seen[0];
    EXPECT_NE(seen[0].find(", 200)"), std::string::npos) << seen[0]; // the whole content is 200 high
}

// The press at (100, 55) is inside the window, which spans 10..110 across and 10..60 down. The
// mouse then moves by (30, 20), taking the window from (10, 10) to (40, 30) with its size
// unchanged.
TEST_F(IMGUIContainerTest, DraggingAWindowAnywhereMovesItAndDragsOutsideAWindowAreRefused)
{
    ScriptRef<GUIStyle> plain(new GUIStyle());
    Rect placed(10, 10, 100, 50);
    ScriptRef<GUI::WindowFunction> drag = GUI::WindowFunction::Make([](int) { GUI::DragWindow(); });
    // The returned rectangle must be stored and passed in again; the drag reaches the next pass
    // through it.
    AddProbe().draw = [&] { placed = GUI::Window(1, placed, drag.Get(), "drag me", plain.Get()); };
    // Declares the window first, so that the press has one to land on.
    Send(kContainerRepaint);
    Send(kContainerDown, 100, 55); // near the far corner
    Send(kContainerDrag, 130, 75);
    Send(kContainerUp, 130, 75);
    Send(kContainerRepaint);
    EXPECT_EQ(ContainerBoxText(placed), "(40, 30, 100, 50)");

    CapturedLog log;
    AddProbe("outside").draw = [] { GUI::DragWindow(); };
    Send(kContainerRepaint);
    EXPECT_TRUE(log.Contains("Dragwindow can only be called within a window callback"));
}

// The window follows the finger exactly from its first step on, whether placed by hand or laid
// out, with the skin's own window style.
TEST_F(IMGUIContainerTest, ADraggedWindowMovesExactlyAsFarAsTheMouseFromItsFirstStep)
{
    ScriptRef<GUI::WindowFunction> drag = GUI::WindowFunction::Make(
        [](int)
        {
            GUILayout::Label(std::string("body"));
            // The handle is the top 20 points of the window, wider than any window here. The press
            // at y = 15 falls in it, 5 below the window's top at 10.
            GUI::DragWindow(Rect(0, 0, 10000, 20));
        });
    bool layout = false;
    Rect placed(10, 10, 100, 60);
    AddProbe().draw = [&]
    {
        placed = layout ? GUILayout::Window(2, placed, drag.Get(), std::string("drag me"))
                        : GUI::Window(1, placed, drag.Get(), std::string("drag me"));
    };
    for (bool laidOut : {false, true})
    {
        SCOPED_TRACE(laidOut ? "GUILayout.Window" : "GUI.Window");
        layout = laidOut;
        placed = Rect(10, 10, 100, 60);
        Send(kContainerRepaint);
        // Taken after a repaint because a laid-out window may come back with a different size from
        // the one passed in.
        const Rect start = placed;
        Send(kContainerDown, 40, 15);
        const struct
        {
            // Mouse positions, not distances. The expected place is the start plus the step less
            // the press at (40, 15): for (52, 23) that is a move of (12, 8). The first step is a
            // single point, so a drag that swallowed its first movement would fail there.
            float x, y;
        } steps[] = {{41, 15}, {52, 23}, {90, 60}};
        for (const auto& step : steps)
        {
            Send(kContainerDrag, step.x, step.y);
            Send(kContainerRepaint);
            EXPECT_EQ(ContainerBoxText(placed),
                      ContainerBoxText(Rect(start.get_x() + step.x - 40, start.get_y() + step.y - 15, start.get_width(),
                                            start.get_height())))
                << "after the drag to " << step.x << "," << step.y;
        }
        // Ends the drag, so that the second kind of window starts with the mouse up.
        Send(kContainerUp, 90, 60);
    }
}

TEST_F(IMGUIContainerTest, AWindowInsideAWindowAndASecondModalWindowAreReported)
{
    ScriptRef<GUIStyle> plain(new GUIStyle());
    ScriptRef<GUI::WindowFunction> empty = GUI::WindowFunction::Make([](int) {});
    ScriptRef<GUI::WindowFunction> nesting =
        GUI::WindowFunction::Make([&](int) { GUI::Window(2, Rect(0, 0, 10, 10), empty.Get(), "inner", plain.Get()); });
    AddProbe().draw = [&] { GUI::Window(1, Rect(0, 0, 50, 50), nesting.Get(), "outer", plain.Get()); };
    {
        // Scoped to this block so that the second log holds nothing from the nested window's
        // event.
        CapturedLog log;
        Send(kContainerRepaint);
        EXPECT_TRUE(log.Contains("GUI.Window inside a another window's function"));
    }
    AddProbe("modal").draw = [&]
    {
        GUI::ModalWindow(3, Rect(0, 0, 50, 50), empty.Get(), "first", plain.Get());
        GUI::ModalWindow(4, Rect(0, 0, 50, 50), empty.Get(), "second", plain.Get());
    };
    CapturedLog log;
    Send(kContainerRepaint);
    EXPECT_TRUE(log.Contains("You cannot show two modal windows at once"));
}

// The window passes walk every window and run its function; from inside a window's function
// they would run that function again without end. They are refused there, as a window is.
TEST_F(IMGUIContainerTest, TheWindowPassesAreRefusedInsideAWindowsFunction)
{
    ScriptRef<GUIStyle> plain(new GUIStyle());
    int runs = 0;
    int which = 0;
    ScriptRef<GUI::WindowFunction> nesting = GUI::WindowFunction::Make(
        [&](int)
        {
            // Stops a runaway walk early, so that a failure shows as a wrong count instead of a
            // crash.
            if (++runs > 50)
                return; // the walk would otherwise only end with the stack
            if (which == 0)
                GUI::EndWindows();
            else
                GUI::BeginWindows(0, 0);
        });
    AddProbe().draw = [&] { GUI::Window(1, Rect(0, 0, 50, 50), nesting.Get(), "outer", plain.Get()); };
    const struct
    {
        const char* name;
        int call;
        int event;
    } cases[] = {{"EndWindows on the repaint", 0, kContainerRepaint}, {"BeginWindows on a press", 1, kContainerDown}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        which = c.call;
        Send(kContainerRepaint); // declares the window
        // Reset after the declaring event, whose passes run the function too, so that the count
        // covers the tested event alone.
        runs = 0;
        CapturedLog log;
        Send(c.event, 20, 20);
        // The layout pass runs the window once, the event's own pass once more.
        EXPECT_EQ(runs, 2);
        EXPECT_TRUE(log.Contains("inside a window's function"));
    }
}

// Covers the ways a scope can end: leaving its block, Dispose, dropping the last reference, and
// unwinding from an exception. The top clip rectangle shows whether the container was really
// closed.
TEST_F(IMGUIContainerTest, ScopesCloseTheirContainerOnceAndNeverThrowFromTheirDestructor)
{
    std::vector<std::string> seen;
    bool fail = false;
    AddProbe().draw = [&]
    {
        const std::string root = ContainerBoxText(GUIClip::GetTopRect());
        {
            GUI::GroupScope group(Rect(10, 10, 50, 50));
            seen.push_back(ContainerBoxText(GUIClip::GetTopRect()));
        }
        {
            GUI::ClipScope clip(Rect(5, 5, 20, 20));
            // A second real close would pop a clip that this scope did not push, which the check
            // on "Invalid GUIClip stack popping" below would catch.
            clip.Dispose();
            clip.Dispose(); // closes once
        }
        ScriptRef<GUI::GroupScope> held = GUI::Scope::Hold<GUI::GroupScope>(Rect(1, 1, 5, 5));
        held = nullptr; // dropped undisposed: an error, then closed
        seen.push_back(ContainerBoxText(GUIClip::GetTopRect()) == root ? "closed" : "open");
        if (fail)
        {
            // Its destructor runs while the exception is on its way out. A second exception
            // leaving it would end the program, so the scope has to close without throwing and let
            // "broken window" through.
            GUI::GroupScope unwinding(Rect(3, 3, 5, 5));
            throw System::InvalidOperationException("broken window");
        }
    };
    {
        CapturedLog log;
        Send(kContainerRepaint);
        EXPECT_EQ(log.Count("released without being disposed"), 2u); // once per pass
        EXPECT_FALSE(log.Contains("Invalid GUIClip stack popping"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"(10, 10, 50, 50)", "closed", "(10, 10, 50, 50)", "closed"}));

    fail = true;
    ScriptingTesting::ScriptExceptions().clear();
    CapturedLog log;
    Send(kContainerRepaint);
    ASSERT_EQ(ScriptingTesting::ScriptExceptions().size(), 2u); // the layout pass and the repaint
    for (const ScriptingTesting::ScriptExceptionRecord& e : ScriptingTesting::ScriptExceptions())
        EXPECT_NE(e.message.find("broken window"), std::string::npos) << e.message;
    EXPECT_FALSE(log.Contains("Closing a GUI scope failed"));
}

// A script may destroy its own object in OnGUI and go on drawing: its controls still take their
// IDs from the behaviour's list, in the order of the passes before, until the pass is over.
TEST_F(IMGUIContainerTest, AScriptThatDestroysItsObjectInOnGUIGoesOnDrawingThatPass)
{
    const struct
    {
        const char* name;
        // send is the event delivered, and destroyOn the pass in which the script destroys its
        // object. They differ in the first case, where the object goes on the layout pass and the
        // repaint still has to follow.
        int send, destroyOn;
    } cases[] = {{"on the layout pass", kContainerRepaint, kContainerLayout},
                 {"on the repaint", kContainerRepaint, kContainerRepaint},
                 {"on a press", kContainerDown, kContainerDown}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, since the case destroys it.
        Orvane::GameObject& go = MakeObject(c.name);
        IMGUIScriptTesting::GUIScriptProbe& probe = Script<IMGUIScriptTesting::GUIScriptProbe>(Attach(go, m_Probe));
        bool destroy = false, destroyed = false;
        std::vector<int> ids;
        probe.draw = [&]
        {
            GUILayout::Button(std::string("first"));
            if (destroy && ContainerEventNow() == c.destroyOn)
            {
                DestroyObjectHighLevel(&go);
                destroyed = true;
            }
            GUI::Button(Rect(0, 0, 10, 10), std::string("after"));
            GUILayout::Button(std::string("last"));
            // Taken after the three buttons, so it shifts if any of them took a different number
            // of IDs. One comparison thus covers the controls drawn after the destruction as well.
            ids.push_back(GUIUtility::GetControlID(FocusType::Passive));
        };
        Send(kContainerRepaint);
        // The layout and repaint IDs from before the destruction, which the later passes are
        // compared with.
        ASSERT_EQ(ids.size(), 2u);
        destroy = true;
        Send(c.send, 120, 120); // over no control
        ASSERT_TRUE(destroyed);
        for (int id : ids)
            EXPECT_EQ(id, ids[0]);
    }
}

TEST_F(IMGUIContainerTest, AScopeReleasedOutsideAnyGUIPassLogsInsteadOfThrowing)
{
    // Declared outside the draw function so that the scope outlives the pass that opened it.
    ScriptRef<GUI::GroupScope> kept;
    AddProbe().draw = [&]
    {
        // Opens the scope on the first pass alone; later passes find it held and draw nothing.
        if (kept == nullptr)
        {
            kept = GUI::Scope::Hold<GUI::GroupScope>(Rect(0, 0, 5, 5));
            GUI::EndGroup(); // balanced for the pass; the scope itself stays undisposed
        }
    };
    Send(kContainerRepaint);
    CapturedLog log;
    // The release runs with no pass around it, so closing the group fails. That failure must end
    // in the log, because it happens inside a destructor, and it comes on top of the message about
    // the missing Dispose.
    EXPECT_NO_THROW(kept = nullptr);
    EXPECT_TRUE(log.Contains("released without being disposed"));
    EXPECT_TRUE(log.Contains("Closing a GUI scope failed"));
}
} // namespace
} // namespace OrvaneEngine
