// Text fields, password fields and text areas through real OnGUI calls: editing in place with
// keys and the mouse, and the on-screen keyboard path of a touch platform.
#include "Classes/ShellHosts.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/WindowInput.h"
#include "Platform/Application/TextInput.h"
#include "Platform/GLES/GlesLayer.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/Testing/TestKeyboardHost.h"
#include "scripting-api/Event.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIUtility.h"
#include "scripting-api/Tests/IMGUITextScriptFixture.h"
#include "scripting-api/TextEditor.h"
#include "scripting-api/TouchScreenKeyboard.h"

#include <gtest/gtest.h>

#include <functional>

namespace OrvaneEngine
{
namespace
{
// Raw event numbers as the harness's Send takes them, so they must keep matching the engine's own
// event types.
constexpr int kFieldDown = 0, kFieldUp = 1, kFieldDrag = 3, kFieldRepaint = 7;
constexpr int kTabKey = 9, kFieldKeyDown = 4;

// A test installs one field with Run, drives it with events, then reads what the last OnGUI pass
// left in the members below. The text each pass returns is fed into the next one, as a script that
// stores its field's result would do.
class GUITextFieldScriptTest : public IMGUIScriptTesting::IMGUITextScriptTest
{
protected:
    // The touch path's keyboard, registered for the test's life.
    TestKeyboardHost keyboardHost;
    // Every OnGUI runs the field on m_Text; what it saw afterwards is kept.
    void Run(std::function<std::string(const std::string&)> field)
    {
        // Assigned before the early return, so a later Run swaps the field under the probe that is
        // already there. A second probe would run the field twice on the same m_Text.
        m_Field = std::move(field);
        if (m_HasProbe)
            return;
        m_HasProbe = true;
        AddProbe().draw = [this]
        {
            m_Text = m_Field(m_Text);
            m_Changed = GUI::get_changed();
            // A control that takes an event turns it into a Used one, so reading the raw type
            // after the field tells whether the field consumed it.
            m_Used = Event::get_current()->get_rawType() == EventType::Used;
            m_Focused = GUIUtility::get_keyboardControl();
        };
    }
    // Either argument may be zero: Key(0, u'x') is a typed character without a key code,
    // Key(kTabKey, 0) a key without a character. The event goes straight to the GUI manager and
    // does not pass through the event queue.
    void Key(int keyCode, char16_t character, int modifiers = 0)
    {
        InputEvent event;
        event.Init(0);
        event.type = kFieldKeyDown;
        event.keycode = static_cast<uint16_t>(keyCode);
        event.character = character;
        event.modifiers = modifiers;
        GetGUIManagerPtr()->DoGUIEvent(event, true);
    }
    // A key as the key table describes it ("backspace", "#left").
    void KeyNamed(const char* description)
    {
        InputEvent event = Event::KeyboardEvent(description)->Record();
        event.displayIndex = 0;
        GetGUIManagerPtr()->DoGUIEvent(event, true);
    }
    // The press is built by hand because it carries a click count; the release follows through
    // Send. After a Click, m_Changed and m_Used therefore describe the release, not the press.
    void Click(float x, float y, int clickCount = 1)
    {
        InputEvent event;
        event.Init(0);
        event.type = InputEvent::kMouseDown;
        event.mousePosition = Vector2f(x, y);
        event.clickCount = clickCount;
        GetGUIManagerPtr()->DoGUIEvent(event, true);
        Send(kFieldUp, x, y);
    }
    // Looks the editor up by the focus recorded in the last pass, so a field must have been
    // focused and run first: the lookup throws for an id without a state object and gives null for
    // one of another class.
    TextEditor* FocusedEditor() { return GUIUtility::QueryStateObject<TextEditor>(m_Focused); }

    std::function<std::string(const std::string&)> m_Field;
    bool m_HasProbe = false;
    std::string m_Text;
    bool m_Changed = false;
    bool m_Used = false;
    int m_Focused = 0;
};

TEST_F(GUITextFieldScriptTest, TheMaximumLengthCutsOnTheFirstCall)
{
    // The limit counts UTF-16 units. The text with the emoji is 1 + 2 + 1 = 4 units long, so a
    // limit of 2 would split the pair and the cut falls back to "a". A negative limit cuts
    // nothing, while 0 empties the text.
    struct Case
    {
        int maxLength;
        const char* text;
        const char* shown;
    } cases[] = {{3, "abcdef", "abc"},
                 {0, "abcdef", ""},
                 {-1, "abcdef", "abcdef"},
                 {6, "abcdef", "abcdef"},
                 // Three units hold "a" and the whole pair, four would end inside nothing.
                 {2,
                  "a\xF0\x9F\x98\x80"
                  "b",
                  "a"},
                 {3,
                  "a\xF0\x9F\x98\x80"
                  "b",
                  "a\xF0\x9F\x98\x80"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxLength);
        m_Text = c.text;
        // Copied into the lambda by value, because the stored field outlives this pass of the
        // loop.
        const int maxLength = c.maxLength;
        Run([&, maxLength](const std::string& t)
            { return GUI::TextField(Rect(0, 0, 200, 20), t, maxLength, m_Style.Get()); });
        Send(kFieldRepaint, 300, 300);
        EXPECT_EQ(m_Text, c.shown);
        // Cutting an overlong text is not an edit: the shorter text is returned without
        // GUI.changed being set.
        EXPECT_FALSE(m_Changed);
    }
}

TEST_F(GUITextFieldScriptTest, TypingInsertsWhatTheFontHasAndLeavesTabsAndLoneLineFeedsUnused)
{
    m_Text = "ab";
    Run([&](const std::string& t) { return GUI::TextField(Rect(0, 0, 200, 20), t, m_Style.Get()); });
    Click(15, 10); // focus selects all of a single-line field, the click then puts the caret at 1 or 2
    ASSERT_NE(m_Focused, 0);
    TextEditor* editor = FocusedEditor();
    ASSERT_NE(editor, nullptr);
    // Both ends go to the same index, which leaves a bare caret. With a selection still standing,
    // the typed character would replace it instead of being appended.
    editor->set_cursorIndex(2);
    editor->set_selectIndex(2);

    Key(0, u'x');
    EXPECT_EQ(m_Text, "abx");
    EXPECT_TRUE(m_Changed);
    EXPECT_TRUE(m_Used);

    // Each of these must leave the text, GUI.changed and the event itself alone. The euro sign
    // stands for a missing glyph, as the fixture's font has printable ASCII and three further
    // characters.
    struct Ignored
    {
        const char* name;
        int keyCode;
        char16_t character;
        int modifiers;
    } ignored[] = {{"tab key", kTabKey, 0, 0},
                   {"tab character", 0, u'\t', 0},
                   {"line feed without Alt", 0, u'\n', 0},
                   {"a character the font lacks", 0, u'\u20AC', 0}};
    for (const Ignored& i : ignored)
    {
        SCOPED_TRACE(i.name);
        Key(i.keyCode, i.character, i.modifiers);
        EXPECT_EQ(m_Text, "abx");
        EXPECT_FALSE(m_Changed);
        EXPECT_FALSE(m_Used);
        if (m_Focused == 0) // a tab left unused moves the focus on; take it back
            Click(25, 10);
    }
    // The click that takes the focus back may have moved the caret or selected text, so the editor
    // is fetched again and the caret returned to the end before the next edit.
    editor = FocusedEditor();
    editor->set_cursorIndex(3);
    editor->set_selectIndex(3);
    Key(0, u'\n', EventModifiers::Alt);
    EXPECT_EQ(m_Text, "abx\n") << "with Alt a line feed goes in";
    KeyNamed("backspace");
    EXPECT_EQ(m_Text, "abx") << "a bound key edits";
    EXPECT_TRUE(m_Used);
    // U+0416 lies outside ASCII but has a glyph in the font, so it goes in, stored as two UTF-8
    // bytes.
    Key(0, u'\u0416');
    EXPECT_EQ(m_Text, "abx\xD0\x96");
}

TEST_F(GUITextFieldScriptTest, ADoubleClickSelectsAWordOnlyWhenTheSkinAllowsIt)
{
    for (bool allowed : {false, true})
    {
        SCOPED_TRACE(allowed);
        m_Text = "one two";
        Run(
            [&, allowed](const std::string& t)
            {
                // Set before the field on every pass, so that the field handles the click under
                // this round's setting.
                GUI::get_skin()->get_settings()->set_doubleClickSelectsWord(allowed);
                return GUI::TextField(Rect(0, 0, 200, 20), t, m_Style.Get());
            });
        // With glyphs 10 pixels wide, x = 52 is column 5, between the "t" at index 4 and the "w"
        // at index 5.
        Click(52, 10);    // into "two"
        Click(52, 10, 2); // and again
        TextEditor* editor = FocusedEditor();
        ASSERT_NE(editor, nullptr);
        if (allowed)
        {
            EXPECT_EQ(editor->get_SelectedText(), "two");
        }
        else
        {
            // Without the setting the second click is an ordinary one: it leaves the caret at
            // index 5 and selects nothing.
            EXPECT_FALSE(editor->get_hasSelection());
            EXPECT_EQ(editor->get_cursorIndex(), 5);
        }
        // Drops the focus, and the repaint records that in m_Focused, so the next round's first
        // click again meets an unfocused field.
        GUIUtility::set_keyboardControl(0);
        Send(kFieldRepaint, 300, 300);
    }
}

TEST_F(GUITextFieldScriptTest, ATripleClickSelectsTheLineAndDragsThenGoByLines)
{
    m_Text = "ab\ncd\nef";
    Run(
        [&](const std::string& t)
        {
            GUI::get_skin()->get_settings()->set_tripleClickSelectsLine(true);
            return GUI::TextArea(Rect(0, 0, 200, 60), t, m_Style.Get());
        });
    // Lines are 16 pixels high, so y = 20 falls in the second line, "cd".
    Click(5, 20);
    Click(5, 20, 2);
    // The third press is sent without Click, whose release would end the drag before it begins.
    InputEvent press;
    press.Init(0);
    press.type = InputEvent::kMouseDown;
    press.mousePosition = Vector2f(5, 20);
    press.clickCount = 3;
    GetGUIManagerPtr()->DoGUIEvent(press, true);
    TextEditor* editor = FocusedEditor();
    ASSERT_NE(editor, nullptr);
    // A line selected this way includes its line feed.
    EXPECT_EQ(editor->get_SelectedText(), "cd\n");
    EXPECT_EQ(editor->snapMode, TextEditor::DblClickSnapping::Paragraphs);
    // y = 36 is in the third line (36 / 16 = 2.25). The pointer stands near that line's start, yet
    // the whole line joins the selection, because the drag now snaps to lines.
    Send(kFieldDrag, 5, 36); // into the third line
    EXPECT_EQ(editor->get_SelectedText(), "cd\nef");
    Send(kFieldUp, 5, 36);
    // The release has to clear the snapping, or the next plain drag would still select in whole
    // units.
    EXPECT_FALSE(editor->dragSelectsWholeWords);
}

TEST_F(GUITextFieldScriptTest, DraggingSelectsAndTextAreasKeepLineFeeds)
{
    m_Text = "ab\ncd";
    Run([&](const std::string& t) { return GUI::TextArea(Rect(0, 0, 200, 60), t, m_Style.Get()); });
    Click(5, 5);
    TextEditor* editor = FocusedEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->multiline);
    // The click before gave the focus; this press starts the drag. x = 5 puts the anchor at column
    // 0, and x = 15 on the second line ends the selection at column 1.
    Send(kFieldDown, 5, 5);
    Send(kFieldDrag, 15, 20); // line 2, after "c"
    EXPECT_EQ(editor->get_SelectedText(), "ab\nc");
    Send(kFieldUp, 15, 20);
    // No Alt is needed here, unlike in a single-line field. The four selected characters "ab\nc"
    // are replaced by the line feed, which leaves "\n" and the "d" behind it.
    Key(0, u'\n');
    EXPECT_EQ(m_Text, "\nd") << "the selection gave way to the line feed";
}

TEST_F(GUITextFieldScriptTest, PasswordFieldsShowTheMaskReturnThePasswordAndKeepGUIChanged)
{
    m_Text = "abc";
    std::string shownOnRepaint, shownOnKey;
    bool changedBefore = false, changedAfter = false;
    Run(
        [&](const std::string& t)
        {
            // Every event other than a repaint writes to shownOnKey, so it holds the value of the
            // latest such pass. It is taken before the field runs and thus shows the password as
            // it was before that event's edit.
            const EventType type = Event::get_current()->get_type();
            (type == EventType::Repaint ? shownOnRepaint : shownOnKey) = GUI::PasswordFieldGetStrToShow(t, u'*');
            // Puts GUI.changed into a known state just before the field, so that changedAfter
            // tells an edit by the field from a change that was already there.
            GUI::set_changed(changedBefore);
            const std::string result = GUI::PasswordField(Rect(0, 0, 200, 20), t, u'*', m_Style.Get());
            changedAfter = GUI::get_changed();
            return result;
        });
    Send(kFieldRepaint, 300, 300);
    EXPECT_EQ(shownOnRepaint, "***");
    EXPECT_EQ(m_Text, "abc") << "nothing edited: the password, not the mask";
    EXPECT_FALSE(changedAfter);
    changedBefore = true;
    Send(kFieldRepaint, 300, 300);
    EXPECT_TRUE(changedAfter) << "a change from before the field is kept";
    changedBefore = false;

    // x = 35 lies beyond the three glyphs, which end at 30; the caret is then set to the end
    // explicitly.
    Click(35, 10);
    FocusedEditor()->set_cursorIndex(3);
    FocusedEditor()->set_selectIndex(3);
    Key(0, u'd');
    EXPECT_EQ(shownOnKey, "abc") << "key events see the real text";
    EXPECT_EQ(m_Text, "abcd");
    EXPECT_TRUE(changedAfter);
}

TEST_F(GUITextFieldScriptTest, OnTheTouchPathTheTextFollowsTheKeyboardAndChangesOnlyWhenDone)
{
    // The fixture's SetUp switches touch support off, so a test of this path has to switch it on
    // before the first event; TearDown resets it.
    TouchScreenKeyboard::SetSupportedForTests(true);
    m_Text = "hi";
    Run([&](const std::string& t) { return GUI::TextField(Rect(0, 0, 200, 20), t, 5, m_Style.Get()); });
    // The press alone opens the keyboard with the field's current text; no release is needed.
    Send(kFieldDown, 10, 10);
    ASSERT_NE(m_Focused, 0);
    EXPECT_TRUE(keyboardHost.active);
    EXPECT_EQ(keyboardHost.text, "hi");
    // The host now holds "hi there". The field's limit of 5 is applied when the text is read back,
    // which gives "hi th".
    ASSERT_TRUE(keyboardHost.Type(" there"));
    Send(kFieldRepaint, 10, 10);
    EXPECT_EQ(m_Text, "hi th") << "read on the repaint, cut to the maximum length";
    EXPECT_FALSE(m_Changed);
    ASSERT_TRUE(keyboardHost.PressDone());
    // This repaint finds the keyboard done: it reports the change once and lets go of the
    // keyboard, so the next repaint has nothing left to report.
    Send(kFieldRepaint, 10, 10);
    EXPECT_TRUE(m_Changed);
    EXPECT_EQ(FocusedEditor()->touchKeyboard, nullptr);
    Send(kFieldRepaint, 10, 10);
    EXPECT_FALSE(m_Changed) << "once";
}

// A window's keyboard (the --window mode) types into a tapped field as the phone's keyboard does:
// its text, Backspace and Return arrive as the window's key events.
TEST_F(GUITextFieldScriptTest, AWindowsTypedTextBackspaceAndReturnReachATappedField)
{
    TouchScreenKeyboard::SetSupportedForTests(true);
    // The window's keys reach the shell's keyboard, so that one stands in for the test's here.
    SetKeyboardHost(&GetShellKeyboardHost());
    // Restores the host in a destructor, so that a failed ASSERT, which returns from the test
    // early, still puts the test's keyboard back.
    struct RestoreTestKeyboard
    {
        TestKeyboardHost& host;
        ~RestoreTestKeyboard() { SetKeyboardHost(&host); }
    } restore{keyboardHost};
    m_Text = "Tom";
    Run([&](const std::string& t) { return GUI::TextField(Rect(0, 0, 200, 20), t, m_Style.Get()); });
    Send(kFieldDown, 10, 10);
    ASSERT_TRUE(OrvaneKeyboard_IsActive());
    // Empties the queue, so that the count below covers just the events forwarded from here on.
    GetGUIEventManager().ClearEvents();
    // "Tom" grows to "Tom and J\xC3\xA9x"; the last "x" is there to be deleted.
    for (const char* typed : {" a", "nd J\xC3\xA9", "x"})
        OrvaneForwardWindowInputEvent({WindowInputEvent::kText, 0, 0, typed}, 2.0f);
    // One press of Backspace arrives twice, as a key code and as the phone's key. Together they
    // must remove one character: the "x" goes and the "\xC3\xA9" before it stays.
    OrvaneForwardWindowInputEvent({WindowInputEvent::kKeyDown, 0, 0, {}, 8}, 2.0f);
    OrvaneForwardWindowInputEvent({WindowInputEvent::kBackspace, 0, 0, {}}, 2.0f);
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0) << "with the keyboard up its keys are its alone";
    Send(kFieldRepaint, 10, 10);
    EXPECT_EQ(m_Text, "Tom and J\xC3\xA9");
    EXPECT_FALSE(m_Changed) << "not before the edit ends";
    OrvaneForwardWindowInputEvent({WindowInputEvent::kReturn, 0, 0, {}}, 2.0f);
    Send(kFieldRepaint, 10, 10);
    EXPECT_TRUE(m_Changed);
    EXPECT_EQ(m_Text, "Tom and J\xC3\xA9");
    EXPECT_EQ(FocusedEditor()->touchKeyboard, nullptr) << "Return ends a single-line edit";
}

// Without an on-screen keyboard (a desktop), a field that holds the keyboard focus takes the
// window's keys as they arrive through the GUI's event queue, with no tap: each key by its code
// (the arrows and editing keys, modifiers included) and each typed character.
TEST_F(GUITextFieldScriptTest, WithoutAnOnScreenKeyboardAFocusedFieldTakesTheWindowsKeysThroughTheEventQueue)
{
    TouchScreenKeyboard::SetSupportedForTests(false);
    m_Text = "ab";
    // The focus is asked for in the first pass alone. Asking again later would hide a field that
    // loses its focus by itself.
    bool giveFocus = true;
    Run(
        [&](const std::string& t)
        {
            // The name applies to the next control, so it has to be set directly before the field.
            GUI::SetNextControlName("name");
            const std::string edited = GUI::TextField(Rect(0, 0, 200, 20), t, m_Style.Get());
            if (giveFocus)
                GUI::FocusControl("name");
            giveFocus = false;
            return edited;
        });
    Send(kFieldRepaint, 300, 300); // focus given by the script, no press anywhere
    // FocusControl runs after the field in its pass, so the field can first act on the focus in a
    // later one; the second repaint also lets m_Focused record it.
    Send(kFieldRepaint, 300, 300);
    ASSERT_NE(m_Focused, 0);
    ASSERT_FALSE(HeadlessKeyboard::IsUp());
    const auto key = [](int code, int modifiers = 0)
    { return WindowInputEvent{WindowInputEvent::kKeyDown, 0, 0, {}, code, modifiers}; };
    const auto typed = [](const char* text) { return WindowInputEvent{WindowInputEvent::kText, 0, 0, text}; };
    // Delivers what was forwarded, then empties the queue so that the second batch starts from
    // nothing.
    const auto pump = []
    {
        GetGUIManagerPtr()->SendQueuedEvents();
        GetGUIEventManager().ClearEvents(); // as the frame's end does
    };
    constexpr int kEnd = 279, kHome = 278, kLeft = 276, kBackspace = 8, kReturn = 13;
    // As the window reports them: Backspace and Return both by code and as the phone's keys.
    OrvaneForwardWindowInputEvents({key(kEnd), typed("cd"), key(kBackspace),
                                    {WindowInputEvent::kBackspace, 0, 0, {}}, key(kLeft), typed("\xC3\xA9")},
                                   2.0f);
    pump();
    EXPECT_EQ(m_Text, "ab\xC3\xA9"
                      "c");
    // The caret stands behind the "\xC3\xA9", so Shift and Home select the three characters before
    // it, and "Z" replaces them.
    OrvaneForwardWindowInputEvents({key(kHome, EventModifiers::Shift), typed("Z"), key(kReturn),
                                    {WindowInputEvent::kReturn, 0, 0, {}}},
                                   2.0f);
    pump();
    EXPECT_EQ(m_Text, "Zc") << "Shift and Home selected to the line's start";
    EXPECT_FALSE(m_Used) << "a line feed stays out of a single-line field, unused";
    EXPECT_FALSE(HeadlessKeyboard::IsUp());
}

TEST_F(GUITextFieldScriptTest, ASecondFieldTakesTheKeyboardAndAPasswordChangesOnlyWhenDone)
{
    TouchScreenKeyboard::SetSupportedForTests(true);
    std::string password = "pw";
    int firstId = 0, secondId = 0;
    m_Text = "name";
    Run(
        [&](const std::string& t)
        {
            const std::string name = GUI::TextField(Rect(0, 0, 200, 20), t, m_Style.Get());
            password = GUI::PasswordField(Rect(0, 30, 200, 20), password, u'*', m_Style.Get());
            return name;
        });
    Send(kFieldDown, 10, 10);
    firstId = GUI::HotTextFieldId;
    ASSERT_NE(GUIUtility::QueryStateObject<TextEditor>(firstId)->touchKeyboard, nullptr);
    // y = 40 is inside the second field, which spans 30 to 50. Its press must take the keyboard
    // from the first field's editor, as the two fields share one keyboard.
    Send(kFieldDown, 10, 40);
    secondId = GUI::HotTextFieldId;
    EXPECT_NE(secondId, firstId);
    EXPECT_EQ(GUIUtility::QueryStateObject<TextEditor>(firstId)->touchKeyboard, nullptr);
    EXPECT_EQ(keyboardHost.text, "pw") << "the real password, not the mask";
    ASSERT_TRUE(keyboardHost.Type("d"));
    Send(kFieldRepaint, 10, 40);
    // A text field follows the keyboard while it is being typed on; a password keeps its old value
    // until Done.
    EXPECT_EQ(password, "pw");
    ASSERT_TRUE(keyboardHost.PressDone());
    Send(kFieldRepaint, 10, 40);
    EXPECT_EQ(password, "pwd");
    // The first field must not pick up text typed for the second.
    EXPECT_EQ(m_Text, "name");
}
} // namespace
} // namespace OrvaneEngine
