// Input fields: the text setter's validation and limit, the character rules of each kind, the
// content-type coupling, keys edited in place through queued events (caret moves, selection,
// deletion, clipboard, Return and Escape), surrogate pairs kept whole, the touch keyboard's
// synchronisation, and the selection mesh.
#include "Platform/Application/SystemServices.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/Testing/TestKeyboardHost.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/TouchScreenKeyboard.h"
#include "scripting-api/UI/EventSystems/EventSystem.h"
#include "scripting-api/UI/EventSystems/GameObjectHandles.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Tests/UIFonts.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using OrvaneEngine::UI::InputField;
using OrvaneEngine::UI::Text;
namespace ES = OrvaneEngine::EventSystems;

// Four bytes in UTF-8 but two units in UTF-16. Limits, caret positions and expected lengths in
// these tests count units, so one of these adds 2.
const std::string kEmoji = "\xF0\x9F\x98\x80"; // U+1F600, a surrogate pair

// Keeps the payloads of the two events in the order they arrive. Listeners are bound to the log's
// address, so a log must outlive the field's use of it or have its listeners removed first.
struct FieldLog
{
    void Changed(std::string text) { changes.push_back(text); }
    void Ended(std::string text) { ends.push_back(text); }
    std::vector<std::string> changes;
    std::vector<std::string> ends;
};

class InputFieldTest : public UIHostTest
{
protected:
    void SetUp() override
    {
        // The event queue lives with the run-time statics, which stay up for the rest of the
        // program: the canvases' device keeps ids made while they are up.
        if (!IsRuntimeInitialized())
            RuntimeInitialize();
        UIHostTest::SetUp();
        // Composition strings are read from the input manager.
        m_Input = ObjectTransferTesting::Produce<InputManager>();
        // The context holds a plain pointer, and the manager stays owned by this fixture, which
        // has to take it out again in TearDown.
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        SetScreen(400, 400);
        // Without a touch keyboard a focused field edits its text in place from queued key events,
        // which is what most tests here exercise. InputFieldKeyboardTest switches support back on
        // after this.
        OrvaneEngine::TouchScreenKeyboard::SetSupportedForTests(false);
        // The queue is shared by the whole program, so keys left unread by an earlier test would
        // otherwise be typed into this one's field.
        GetGUIEventManager().ClearEvents();
    }
    void TearDown() override
    {
        OrvaneEngine::TouchScreenKeyboard::ResetForTests();
        GetGUIEventManager().ClearEvents();
        // The context lets go of the manager before it is destroyed, so that nothing can reach a
        // deleted object through it during the base class's teardown.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroySingleObject(m_Input);
        UIHostTest::TearDown();
    }
    // Builds a canvas with an event system and a field whose label is a child of the same size,
    // then hooks both events to the fixture's log. Loops call this once per case, and the log is
    // not cleared in between, so it gathers the events of all the fields a test makes.
    InputField& MakeField(const std::string& size = "size=300x40")
    {
        Build("Canvas: Canvas\n  ES: EventSystem\n  F: CanvasRenderer Image InputField " + size +
              "\n    T: CanvasRenderer Text " + size + "\n");
        Text& text = Get<Text>("T");
        text.set_font(DejaVuSans(14));
        InputField& field = Get<InputField>("F");
        field.set_textComponent(&text);
        field.get_onValueChanged()->AddListener(OrvaneAction<std::string>::Bind<&FieldLog::Changed>(&log));
        field.get_onEndEdit()->AddListener(OrvaneAction<std::string>::Bind<&FieldLog::Ended>(&log));
        return field;
    }
    // Focused as a click does it: activation is carried out at the next late update.
    void Focus(InputField& field)
    {
        // The request alone does not focus the field, so a frame has to run before the check. A
        // failed ASSERT here returns from this helper only and the calling test goes on.
        field.ActivateInputField();
        Frame();
        ASSERT_TRUE(field.get_isFocused());
    }
    // Only queues the event; the field sees it when Process runs. A character of 0 stands for a
    // key that types nothing, and modifiers is a bit mask in which the tests below use 1 for Shift
    // and 2 for Ctrl.
    static void Key(int keyCode, char16_t character = 0, int modifiers = 0)
    {
        InputEvent e;
        e.type = static_cast<int>(OrvaneEngine::EventType::KeyDown);
        e.keycode = static_cast<uint16_t>(keyCode);
        e.character = character;
        e.modifiers = modifiers;
        GetGUIEventManager().QueueEvent(e);
    }
    // Sends one event per UTF-16 unit with no key code, so a surrogate pair arrives as two
    // separate events.
    static void Type(const std::u16string& units)
    {
        for (char16_t c : units)
            Key(0, c);
    }
    // Calls the field's update handler directly instead of running a frame. One call works through
    // everything queued so far, so a test can queue a whole sequence and process it once.
    void Process(InputField& field)
    {
        auto data = Scripting::New<ES::BaseEventData>(ES::EventSystem::get_current());
        field.OnUpdateSelected(*data);
    }

    FieldLog log;
    InputManager* m_Input = nullptr;
    // The touch keyboard, registered for the test's life.
    TestKeyboardHost keyboardHost;
};

// ---- Text setter ----

TEST_F(InputFieldTest, TheTextSetterValidatesAndCutsAtTheLimitInUnits)
{
    // A limit of 0 means no limit: "12a3" then loses only its letter and "John Smith" is kept in
    // full.
    struct Case
    {
        InputField::ContentType type;
        int limit;
        std::string input;
        std::string expected;
    };
    // The cut comes before the validation: "12a3" with a limit of 3 is first cut to "12a" and then
    // loses the letter, giving "12". Validating first would give "123". The pair needs two units,
    // so "a" and the pair fit a limit of 3 exactly, while a limit of 2 leaves room for one half
    // only and the whole pair goes.
    const Case cases[] = {
        {InputField::IntegerNumber, 0, "12a3", "123"},
        {InputField::IntegerNumber, 3, "12a3", "12"}, // a still counts towards the three offered
        {InputField::Standard, 3, "abcdef", "abc"},
        {InputField::Name, 0, "jOHN sMITH", "John Smith"},
        {InputField::Standard, 1, kEmoji, ""},        // the pair is not split by the cut
        {InputField::Standard, 2, "a" + kEmoji, "a"}, // nor when it straddles it
        {InputField::Standard, 3, "a" + kEmoji + "b", "a" + kEmoji},
        {InputField::IntegerNumber, 0, "1" + kEmoji + "2", "12"}, // the validator drops both halves
    };
    for (const Case& c : cases)
    {
        InputField& field = MakeField();
        // Type and limit are set while the field is still empty, so the result comes from the text
        // setter and not from a later change of settings.
        field.set_contentType(c.type);
        field.set_characterLimit(c.limit);
        field.set_text(c.input);
        EXPECT_EQ(field.get_text(), c.expected) << c.input << " limit " << c.limit;
        // The bound is in units, not bytes: "a" with the emoji is five bytes long but its last
        // valid position is 3.
        EXPECT_LE(field.get_caretPosition(), static_cast<int>(field.TextUnits().size()));
    }
}

TEST_F(InputFieldTest, TheValueEventComesBeforeTheLabelAndOnlyOnAChange)
{
    InputField& field = MakeField();
    field.set_text("abc");
    // Setting an equal text must be silent. If the setter raised the event on every call, the log
    // would hold "abc" twice.
    field.set_text("abc");
    EXPECT_EQ(log.changes, std::vector<std::string>{"abc"});
    EXPECT_EQ(Get<Text>("T").get_text(), "abc");
}

// ---- Character rules ----

TEST_F(InputFieldTest, CharacterRulesOfEachKind)
{
    // Validate is asked whether ch may go into text at pos. It answers with the character to
    // insert, which may differ from the one offered ('j' becomes 'J'), or with 0 to refuse it.
    struct Case
    {
        InputField::CharacterValidation kind;
        std::u16string text;
        int pos;
        char16_t ch;
        char16_t expected;
    };
    // The rules look at the neighbours as well as the character. In a name, 'H' after "Jo" is
    // lowered because it follows a letter, a second space or apostrophe is refused, and digits are
    // refused. An e-mail address takes one '@' and no two dots in a row. A decimal takes one
    // point, an integer none.
    const Case cases[] = {
        {InputField::Integer, u"", 0, u'-', u'-'},
        {InputField::Integer, u"12", 2, u'-', 0},
        {InputField::Integer, u"-5", 0, u'1', 0}, // nothing goes before the minus
        {InputField::Integer, u"12", 2, u'.', 0},
        {InputField::Decimal, u"1", 1, u'.', u'.'},
        {InputField::Decimal, u"1.2", 3, u'.', 0},
        {InputField::AlphanumericValidation, u"", 0, u'_', 0},
        {InputField::AlphanumericValidation, u"", 0, u'Z', u'Z'},
        {InputField::PersonName, u"", 0, u'j', u'J'},
        {InputField::PersonName, u"Jo", 2, u'H', u'h'},
        {InputField::PersonName, u"O'", 2, u'N', u'N'}, // after an apostrophe the capital stays
        {InputField::PersonName, u"Jo ", 3, u' ', 0},
        {InputField::PersonName, u"O'N", 3, u'\'', 0},
        {InputField::PersonName, u"Jo", 2, u'3', 0},
        {InputField::Email, u"a@b", 3, u'@', 0},
        {InputField::Email, u"a", 1, u'@', u'@'},
        {InputField::Email, u"a.", 2, u'.', 0},
        {InputField::Email, u"a", 1, u'+', u'+'},
        {InputField::Email, u"a", 1, u'`', u'`'},
        {InputField::Email, u"a", 1, u'(', 0},
    };
    InputField& field = MakeField();
    for (const Case& c : cases)
    {
        field.set_characterValidation(c.kind);
        field.SetTextUnits(c.text);
        // Puts the caret at the end with nothing selected. The minus rule also looks at the
        // selection, so one left over from the previous case and reaching position 0 would let '-'
        // through after "12".
        field.set_caretPosition(static_cast<int>(c.text.size()));
        EXPECT_EQ(field.Validate(c.text, c.pos, c.ch), c.expected)
            << "kind " << c.kind << " char " << static_cast<int>(c.ch) << " at " << c.pos;
    }
}

TEST_F(InputFieldTest, TheMinusIsTakenAnywhereWhileTheSelectionReachesTheStart)
{
    InputField& field = MakeField();
    field.set_contentType(InputField::IntegerNumber);
    field.set_text("12");
    // The selection covers 0 to 2, so typing would replace the start of the text and a minus would
    // end up first. The same call with only a caret at 2 is refused in the test above.
    field.set_selectionAnchorPosition(0);
    field.set_selectionFocusPosition(2);
    EXPECT_EQ(field.Validate(u"12", 2, u'-'), u'-');
}

TEST_F(InputFieldTest, ValidationIsSkippedWhileTheFieldIsDisabled)
{
    InputField& field = MakeField();
    field.set_characterValidation(InputField::Integer);
    // The integer rule would refuse 'x'. On a disabled field the character comes back unchanged
    // instead.
    OrvaneEngine::BehaviourRef(&field).set_enabled(false);
    EXPECT_EQ(field.Validate(u"", 0, u'x'), u'x');
}

TEST_F(InputFieldTest, TheContentTypeSetsTheOtherSettingsAndTheyTurnItCustom)
{
    InputField& field = MakeField();
    // Starts from a multi-line setting so that the switch to IntegerNumber has something to
    // overwrite; the single line read back below is then its doing and not a default.
    field.set_lineType(InputField::MultiLineNewline);
    field.set_contentType(InputField::IntegerNumber);
    EXPECT_EQ(field.get_lineType(), InputField::SingleLine);
    EXPECT_EQ(field.get_keyboardType(), 4);
    EXPECT_EQ(field.get_characterValidation(), InputField::Integer);
    // Changing one coupled setting by hand only turns the content type to Custom. The settings
    // that IntegerNumber brought along, its validation and its keyboard, stay as they were.
    field.set_lineType(InputField::MultiLineSubmit);
    EXPECT_EQ(field.get_contentType(), InputField::Custom);
    EXPECT_EQ(field.get_characterValidation(), InputField::Integer);
    EXPECT_EQ(field.get_keyboardType(), 4);
    field.set_contentType(InputField::Pin);
    EXPECT_EQ(field.get_inputType(), InputField::PasswordInput);
    // The coupling works for the keyboard type too: changing it takes the field from Pin to
    // Custom, just as the line type did for IntegerNumber.
    field.set_keyboardType(0);
    EXPECT_EQ(field.get_contentType(), InputField::Custom);
}

// ---- Keys in place ----

TEST_F(InputFieldTest, FocusSelectsAllAndTypingReplacesIt)
{
    InputField& field = MakeField();
    field.set_text("old");
    // Focusing selects everything with the anchor at the end and the moving end at the start, here
    // 3 and 0. The first character typed therefore replaces the whole text. Tests that want a
    // plain caret have to press Home or End first.
    Focus(field);
    EXPECT_EQ(field.get_selectionAnchorPosition(), 3);
    EXPECT_EQ(field.get_selectionFocusPosition(), 0);
    Type(u"ab");
    Process(field);
    EXPECT_EQ(field.get_text(), "ab");
    EXPECT_EQ(field.get_caretPosition(), 2);
    EXPECT_EQ(Get<Text>("T").get_text(), "ab");
}

// One queued key, with its members in the order of Key's parameters. Character input uses key code
// 0, and keys such as the arrows use character 0.
struct KeyStep
{
    int key;
    char16_t character;
    int modifiers;
};

TEST_F(InputFieldTest, CaretMovesAndEditsFromQueuedKeys)
{
    constexpr int kShift = 1, kCtrl = 2;
    constexpr int kLeft = 276, kRight = 275, kHome = 278, kEnd = 279, kUp = 273, kDown = 274;
    // The text is set before focusing, so every non-empty case begins with all of it selected, the
    // anchor at its length and the focus at 0.
    struct Case
    {
        const char* name;
        std::string start;
        std::vector<KeyStep> keys;
        std::string text;
        // The anchor is the end that stays put while Shift is held and the focus is the end that
        // moves. The two are equal when nothing is selected.
        int anchor;
        int focus;
    };
    // Tracing "left collapses then moves": End puts both ends at 4, Shift+Left moves the focus to
    // 3, the next Left only collapses the selection to its lower end, 3, and the last one moves to
    // 2. In the Shift+Home case the anchor stays at 2 while the focus goes to 0. Ctrl+Right from 0
    // in "ab cd" passes the space and stops at 3, which is also where Ctrl+Left from the end
    // stops. Ctrl+A carries the character 'a', which must not be inserted.
    const Case cases[] = {
        {"left then type", "abc", {{kEnd, 0, 0}, {kLeft, 0, 0}, {kLeft, 0, 0}, {0, u'X', 0}}, "aXbc", 2, 2},
        {"home with shift selects to the start", "abc", {{kEnd, 0, 0}, {kLeft, 0, 0}, {kHome, 0, kShift}}, "abc", 2, 0},
        {"home collapses", "abc", {{kHome, 0, 0}}, "abc", 0, 0},
        {"left collapses a selection first", "abcd", {{kLeft, 0, 0}}, "abcd", 0, 0},
        {"left collapses then moves",
         "abcd",
         {{kEnd, 0, 0}, {kLeft, 0, kShift}, {kLeft, 0, 0}, {kLeft, 0, 0}},
         "abcd",
         2,
         2},
        {"ctrl right stops after a separator", "ab cd", {{kHome, 0, 0}, {kRight, 0, kCtrl}}, "ab cd", 3, 3},
        {"ctrl right at the end", "ab", {{kEnd, 0, 0}, {kLeft, 0, 0}, {kRight, 0, kCtrl}}, "ab", 2, 2},
        {"ctrl left from 1", "ab cd", {{kHome, 0, 0}, {kRight, 0, 0}, {kLeft, 0, kCtrl}}, "ab cd", 0, 0},
        {"ctrl left to the word start", "ab cd", {{kEnd, 0, 0}, {kLeft, 0, kCtrl}}, "ab cd", 3, 3},
        {"up on a single line", "abc", {{kEnd, 0, 0}, {kUp, 0, 0}}, "abc", 0, 0},
        {"down on a single line", "abc", {{kHome, 0, 0}, {kDown, 0, 0}}, "abc", 3, 3},
        {"backspace deletes the selection",
         "abcd",
         {{kEnd, 0, 0}, {kLeft, 0, kShift}, {kLeft, 0, kShift}, {8, 0, 0}},
         "ab",
         2,
         2},
        {"delete forward", "abc", {{kHome, 0, 0}, {127, 0, 0}}, "bc", 0, 0},
        {"select all by ctrl a then type", "abc", {{kHome, 0, 0}, {'a', u'a', kCtrl}, {0, u'z', 0}}, "z", 1, 1},
        {"a line feed is dropped on a single line", "", {{0, u'\n', 0}, {0, u'\t', 0}}, "", 0, 0},
        {"delete is no character", "ab", {{kEnd, 0, 0}, {0, 127, 0}}, "ab", 2, 2},
    };
    for (const Case& c : cases)
    {
        InputField& field = MakeField();
        field.set_text(c.start);
        Focus(field);
        // The whole sequence is queued before the field is updated once, so each key has to act on
        // the state left by the keys before it in the same batch.
        for (const KeyStep& step : c.keys)
            Key(step.key, step.character, step.modifiers);
        Process(field);
        EXPECT_EQ(field.get_text(), c.text) << c.name;
        EXPECT_EQ(field.get_selectionAnchorPosition(), c.anchor) << c.name;
        EXPECT_EQ(field.get_selectionFocusPosition(), c.focus) << c.name;
    }
}

TEST_F(InputFieldTest, BackspaceAtTheStartRaisesNoEvent)
{
    InputField& field = MakeField();
    field.set_text("ab");
    Focus(field);
    // Setting the text has already logged "ab"; clearing it leaves only what the keys raise.
    log.changes.clear();
    // Home is needed to drop the selection made by focusing. Without it the backspace would delete
    // the selected "ab" and raise a change.
    Key(278);
    Key(8);
    Process(field);
    EXPECT_EQ(field.get_text(), "ab");
    EXPECT_TRUE(log.changes.empty());
}

TEST_F(InputFieldTest, ReturnEndsEditingOrInsertsALineFeedByLineType)
{
    struct Case
    {
        InputField::LineType type;
        bool focused;
        std::string text;
    };
    const Case cases[] = {
        {InputField::SingleLine, false, "ab"},
        {InputField::MultiLineSubmit, false, "ab"},
        {InputField::MultiLineNewline, true, "ab\n"},
    };
    for (const Case& c : cases)
    {
        InputField& field = MakeField();
        // The fixture's log collects from every field of the loop, so a log of the case's own is
        // used to count the end events of this field alone.
        FieldLog own;
        field.get_onEndEdit()->AddListener(OrvaneAction<std::string>::Bind<&FieldLog::Ended>(&own));
        field.set_lineType(c.type);
        Focus(field);
        Type(u"ab");
        // Return arrives with a carriage return as its character, yet the newline field stores a
        // line feed: "ab" becomes "ab\n".
        Key(13, u'\r');
        Process(field);
        EXPECT_EQ(field.get_isFocused(), c.focused) << c.type;
        EXPECT_EQ(field.get_text(), c.text) << c.type;
        EXPECT_EQ(own.ends.size(), c.focused ? 0u : 1u) << c.type;
        // The log declared in this iteration is about to go out of scope, so the listener that
        // points to it must be removed first. This also takes off the fixture's own listener,
        // which is not needed any more.
        field.get_onEndEdit()->RemoveAllListeners();
    }
}

TEST_F(InputFieldTest, EscapeRestoresTheTextAndStillRaisesEndEdit)
{
    InputField& field = MakeField();
    field.set_text("keep");
    Focus(field);
    Type(u"gone");
    Key(27);
    Process(field);
    EXPECT_FALSE(field.get_isFocused());
    EXPECT_TRUE(field.get_wasCanceled());
    EXPECT_EQ(field.get_text(), "keep");
    // The text is restored before the event is raised, so listeners get "keep" and not the
    // abandoned "gone".
    EXPECT_EQ(log.ends, std::vector<std::string>{"keep"});
}

TEST_F(InputFieldTest, CopyCutAndPasteGoThroughTheCopyBuffer)
{
    constexpr int kCtrl = 2;
    InputField& field = MakeField();
    field.set_text("hello");
    Focus(field);
    // Nothing has to be selected by hand, because focusing has selected the whole text. Copying
    // leaves that selection in place, so the cut that follows removes all of "hello".
    Key('c', u'c', kCtrl);
    Process(field);
    EXPECT_EQ(SystemServices::PasteboardString(), "hello");
    Key('x', u'x', kCtrl);
    Process(field);
    EXPECT_EQ(field.get_text(), "");
    SystemServices::SetPasteboardString("a\vb\tc\nd");
    // The pasted string contains a line feed, which a single-line field drops when typed. The
    // newline type lets the test show that the tab and the line feed are kept and the vertical tab
    // alone is lost.
    field.set_lineType(InputField::MultiLineNewline);
    Key('v', u'v', kCtrl);
    Process(field);
    EXPECT_EQ(field.get_text(), "ab\tc\nd"); // the vertical tab is dropped

    field.set_inputType(InputField::PasswordInput);
    // Selects the text again so that there is something to copy. The empty clipboard afterwards is
    // then due to the password type and not to an empty selection, and it shows that the copy
    // overwrites the earlier contents.
    Key('a', u'a', kCtrl);
    Key('c', u'c', kCtrl);
    Process(field);
    EXPECT_EQ(SystemServices::PasteboardString(), "");
}

TEST_F(InputFieldTest, PositionsLeftBeyondATextShortenedByCodeReadInsideIt)
{
    InputField& field = MakeField();
    field.set_text("abcd");
    field.set_selectionAnchorPosition(0);
    field.set_selectionFocusPosition(4);
    // The focus was at 4 and the text now has two units, so it must read as 2. The anchor at 0 is
    // still valid and does not move.
    field.set_text("ab");
    EXPECT_EQ(field.get_selectionAnchorPosition(), 0);
    EXPECT_EQ(field.get_selectionFocusPosition(), 2);
    field.set_text("");
    EXPECT_EQ(field.get_selectionFocusPosition(), 0);
    // Checks the internal position as well as the public getter, since a stale value there would
    // index past the end of the empty text.
    EXPECT_EQ(field.caretSelectPositionInternal(), 0);
}

TEST_F(InputFieldTest, PastedTextThatIsNotUtf8IsRefusedWhole)
{
    InputField& field = MakeField();
    field.set_text("ok");
    Focus(field);
    // Must exist before the paste so that the error raised by it is captured and can be counted.
    CapturedLog captured;
    // 0xC3 opens a two-byte sequence whose second byte is absent. The valid "x" before it is not
    // taken either, and the selected "ok" is not replaced.
    field.Append(std::string("x\xC3"));
    EXPECT_EQ(field.get_text(), "ok");
    EXPECT_EQ(captured.Count("not valid UTF-8"), 1u);
}

TEST_F(InputFieldTest, APasswordLabelShowsOneMaskPerUnit)
{
    InputField& field = MakeField();
    field.set_contentType(InputField::Password);
    // Four units: 'a', 'b' and the two halves of the pair. Counting characters would give three
    // masks and counting bytes six.
    field.set_text("ab" + kEmoji);
    EXPECT_EQ(Get<Text>("T").get_text(), "****");
}

// The label shows each pair as the replacement mark and a zero-width space and every other
// character as it is, wherever it sits against the eight-unit steps the leading ASCII run is
// narrowed in: at the start, across a step, at a step's start and at the end; and characters
// just past ASCII (U+0080, U+0100), whose units a wrong ASCII test narrows to one byte.
TEST_F(InputFieldTest, TheLabelShowsPairsAsAMarkAndASpaceWhereverTheTextPutsThem)
{
    // Two UTF-16 units, the same number as the pair they replace, so a position in the label's
    // units matches the same position in the text.
    const std::string mark = "\xEF\xBF\xBD\xE2\x80\x8B"; // U+FFFD U+200B
    struct Case
    {
        std::string text;
        std::string label;
    };
    // The pair after "abcdefg" takes units 7 and 8 and so lies across the first step's end; after
    // "abcdefgh" it starts the second step. Sixteen letters fill two steps exactly, seventeen
    // leave one over, and the case ending in 0x7F fills three with the last ASCII character. The
    // literal with 0xC4 0x80 is split because a hex escape takes in all hex digits after it and
    // would swallow "def".
    const Case cases[] = {
        {"abcdefghijklmnop", "abcdefghijklmnop"},
        {"abcdefghijklmnopq", "abcdefghijklmnopq"},
        {kEmoji + "abc", mark + "abc"},
        {"abcdefg" + kEmoji + "hijklmnopq", "abcdefg" + mark + "hijklmnopq"},
        {"abcdefgh" + kEmoji + "ijklmnop" + kEmoji, "abcdefgh" + mark + "ijklmnop" + mark},
        {"abcdefghijklmno\xC3\xA9xyz" + kEmoji, "abcdefghijklmno\xC3\xA9xyz" + mark},
        {"abcdefgh\xC2\x80" + std::string("ij"), "abcdefgh\xC2\x80ij"},
        {"abc\xC4\x80"
         "defghijklmnop",
         "abc\xC4\x80"
         "defghijklmnop"},
        {"abcdefghijklmnopqrstuvw\x7F", "abcdefghijklmnopqrstuvw\x7F"},
    };
    for (const Case& c : cases)
    {
        // Wide enough for the longest case to be visible at once, since the comparison is with the
        // complete label.
        InputField& field = MakeField("size=2000x40");
        field.set_text(c.text);
        EXPECT_EQ(Get<Text>("T").get_text(), c.label) << c.text;
    }
}

TEST_F(InputFieldTest, DraggingAboveAMultiLineFieldExtendsTheSelectionALineAtATime)
{
    InputField& field = MakeField("size=200x40");
    field.set_lineType(InputField::MultiLineNewline);
    // Six lines of two characters with five line feeds between them make 17 units, and each step
    // from one line's start to the next is three units.
    field.set_text("l1\nl2\nl3\nl4\nl5\nl6");
    Focus(field);
    Key(279); // End: the window shows the last lines
    Process(field);
    // The drag test needs lines hidden above the window; with a window starting at 0 there would
    // be nothing to extend into.
    ASSERT_GT(field.DrawStart(), 0);
    auto data = Scripting::New<ES::PointerEventData>(ES::EventSystem::get_current());
    data->button = ES::PointerEventData::InputButton::Left;
    data->position = OrvaneEngine::Vector2(200, 380); // far above the field, on a 400 x 400 screen
    field.OnBeginDrag(*data);
    field.OnDrag(*data);
    const int first = field.get_selectionFocusPosition();
    EXPECT_EQ(first, field.DrawStart()) << "the pointer above the text selects from the window's start";
    // While the pointer stays above the field, each frame takes the selection one line further up
    // without another drag event. Two frames make two lines, 2 x 3 = 6 units.
    Frame();
    Frame();
    const int later = field.get_selectionFocusPosition();
    EXPECT_EQ(later, first - 6) << "two lines of three units further up";
    // Ending the drag must stop that stepping: three more frames leave the position alone.
    field.OnEndDrag(*data);
    Frames(3);
    EXPECT_EQ(field.get_selectionFocusPosition(), later);
    // No pointer-down came before the drag, so the anchor is still at the end of the text, where
    // the End key put it.
    EXPECT_EQ(field.get_selectionAnchorPosition(), 17);
}

TEST_F(InputFieldTest, OnlyTheLeftButtonPlacesTheCaretOrDragsTheSelection)
{
    using Button = ES::PointerEventData::InputButton;
    // Says whether pressing and dragging with this button is expected to move the selection, and
    // also whether the field should mark the event as used.
    struct Case
    {
        Button button;
        bool moves;
    };
    InputField& field = MakeField("size=200x40");
    field.set_lineType(InputField::MultiLineNewline);
    field.set_text("l1\nl2\nl3\nl4\nl5\nl6");
    Focus(field);
    // The left button comes last: it is the one that moves the caret.
    for (const Case& c : {Case{Button::Right, false}, Case{Button::Middle, false}, Case{Button::Left, true}})
    {
        // Puts both ends at 17 before each button, so any movement shows up as a position other
        // than 17.
        Key(279); // End
        Process(field);
        ASSERT_EQ(field.get_selectionFocusPosition(), 17);
        auto data = Scripting::New<ES::PointerEventData>(ES::EventSystem::get_current());
        data->button = c.button;
        data->position = OrvaneEngine::Vector2(200, 380); // above the field
        field.OnPointerDown(*data);
        field.OnBeginDrag(*data);
        field.OnDrag(*data);
        EXPECT_EQ(field.get_selectionFocusPosition() != 17, c.moves) << int(c.button);
        EXPECT_EQ(data->get_used(), c.moves) << int(c.button);
        field.OnEndDrag(*data);
        // Gives a drag that was wrongly started time to show itself, as a running one changes the
        // selection from frame to frame.
        Frames(2);
        // The left button's press places the anchor somewhere new, so only the refused buttons can
        // be held to the old 17.
        if (!c.moves)
            EXPECT_EQ(field.get_selectionAnchorPosition(), 17) << int(c.button);
    }
}

// ---- Surrogate pairs ----

TEST_F(InputFieldTest, ASurrogatePairIsTypedMovedOverAndDeletedWhole)
{
    constexpr int kLeft = 276, kRight = 275, kEnd = 279;
    // pair[0] is the high half and pair[1] the low half; they must be queued in that order to
    // count as one character.
    const std::u16string pair = u"\U0001F600";
    struct Case
    {
        const char* name;
        int limit;
        std::vector<KeyStep> keys;
        std::u16string text;
        int caret;
    };
    // Every case starts after a typed 'a', with the caret at 1. With a limit of 2 the high half
    // alone would fit, but the pair would need three units in all, so neither half stays. In the
    // lone-half case the low half comes first and the high half is followed by 'b', so both are
    // dropped and "ab" remains. Moving left over the pair goes from 3 to 1 in one step, and with
    // Shift held that selects both units for the backspace.
    const Case cases[] = {
        {"typed", 0, {{0, pair[0], 0}, {0, pair[1], 0}}, u"a" + pair, 3},
        {"backspace", 0, {{0, pair[0], 0}, {0, pair[1], 0}, {8, 0, 0}}, u"a", 1},
        {"cut by a limit of 2", 2, {{0, pair[0], 0}, {0, pair[1], 0}}, u"a", 1},
        {"left over it", 0, {{0, pair[0], 0}, {0, pair[1], 0}, {kLeft, 0, 0}}, u"a" + pair, 1},
        {"right over it", 0, {{0, pair[0], 0}, {0, pair[1], 0}, {kLeft, 0, 0}, {kRight, 0, 0}}, u"a" + pair, 3},
        {"delete forward", 0, {{0, pair[0], 0}, {0, pair[1], 0}, {kLeft, 0, 0}, {127, 0, 0}}, u"a", 1},
        {"a lone half is dropped", 0, {{0, pair[1], 0}, {0, pair[0], 0}, {0, u'b', 0}}, u"ab", 2},
        {"shift left selects it whole",
         0,
         {{0, pair[0], 0}, {0, pair[1], 0}, {kEnd, 0, 0}, {kLeft, 0, 1}, {8, 0, 0}},
         u"a",
         1},
    };
    for (const Case& c : cases)
    {
        InputField& field = MakeField();
        field.set_characterLimit(c.limit);
        Focus(field);
        Type(u"a");
        for (const KeyStep& step : c.keys)
            Key(step.key, step.character, step.modifiers);
        Process(field);
        EXPECT_EQ(field.TextUnits(), c.text) << c.name;
        EXPECT_EQ(field.get_caretPosition(), c.caret) << c.name;
    }
}

TEST_F(InputFieldTest, APositionInsideAPairIsMovedToItsStart)
{
    InputField& field = MakeField();
    field.set_text("a" + kEmoji);
    // Unit 0 is 'a' and units 1 and 2 are the pair, so 2 lies between its halves and is pulled
    // back to 1.
    field.set_caretPosition(2);
    EXPECT_EQ(field.get_caretPosition(), 1);
}

// ---- Touch keyboard ----

class InputFieldKeyboardTest : public InputFieldTest
{
protected:
    void SetUp() override
    {
        // The base SetUp switches keyboard support off, so it has to run first; in the other order
        // these tests would edit in place.
        InputFieldTest::SetUp();
        OrvaneEngine::TouchScreenKeyboard::SetSupportedForTests(true);
    }
};

TEST_F(InputFieldKeyboardTest, ScriptsReachTheKeyboardThroughItsScriptClass)
{
    using OrvaneEngine::TouchScreenKeyboard;
    ASSERT_NE(ScriptClass("TouchScreenKeyboard"), nullptr);
    // The calls are fetched by the names that scripts bind to, so the test covers the registration
    // and the string conversion as well as the class itself.
    auto* supported = LookupInternalCall<bool()>("OrvaneEngine.TouchScreenKeyboard::get_isSupported");
    auto* open = LookupInternalCall<TouchScreenKeyboard*(MonoString*, int, bool, bool, bool)>(
        "OrvaneEngine.TouchScreenKeyboard::Open");
    auto* text = LookupInternalCall<MonoString*(TouchScreenKeyboard*)>("OrvaneEngine.TouchScreenKeyboard::get_text");
    auto* setText =
        LookupInternalCall<void(TouchScreenKeyboard*, MonoString*)>("OrvaneEngine.TouchScreenKeyboard::set_text");
    auto* done = LookupInternalCall<bool(TouchScreenKeyboard*)>("OrvaneEngine.TouchScreenKeyboard::get_done");
    // All the calls are checked before the first is made, because calling one that was not found
    // would go through a null pointer.
    ASSERT_TRUE(supported && open && text && setText && done);
    EXPECT_TRUE(supported());

    // The second of the three flags asks for a multi-line keyboard and the third for a secure one,
    // as the checks here and on the second keyboard show.
    const ScriptRef<TouchScreenKeyboard> keyboard(
        open(OrvaneEngine::NewScriptString("hi").Get(), 4, false, true, false));
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->keyboardType(), 4);
    EXPECT_TRUE(keyboard->multiline());
    EXPECT_EQ(keyboardHost.text, "hi") << "the platform keyboard opened with the text";
    EXPECT_EQ(keyboardHost.keyboardType, 4u);
    EXPECT_TRUE(keyboardHost.multiline);
    EXPECT_TRUE(keyboardHost.active) << "and shown";
    // Typing on the host adds to the text it was opened with, so "hi" becomes "hi!". Reading it
    // back shows that changes travel from the platform to the script, and the setter below covers
    // the other direction.
    keyboardHost.Type("!");
    EXPECT_EQ(OrvaneEngine::TextOrEmpty(text(keyboard.Get())), "hi!");
    setText(keyboard.Get(), OrvaneEngine::NewScriptString("set").Get());
    EXPECT_EQ(keyboardHost.text, "set");
    EXPECT_FALSE(done(keyboard.Get()));
    keyboardHost.PressDone();
    EXPECT_TRUE(done(keyboard.Get()));
    // A type beyond the platform's table opens its default keyboard.
    const ScriptRef<TouchScreenKeyboard> other(open(OrvaneEngine::NewScriptString("").Get(), 9, false, false, true));
    ASSERT_TRUE(other);
    EXPECT_EQ(keyboardHost.keyboardType, 0u);
    EXPECT_TRUE(keyboardHost.secure);
    // One platform keyboard per Open; setting the text or pressing Done did not create another.
    EXPECT_EQ(keyboardHost.creates, 2);
}

TEST_F(InputFieldKeyboardTest, TypedTextIsValidatedAndTheKeyboardCorrected)
{
    InputField& field = MakeField();
    field.set_contentType(InputField::IntegerNumber);
    Focus(field);
    ASSERT_NE(field.get_keyboard(), nullptr);
    EXPECT_EQ(field.get_keyboard()->keyboardType(), 4);
    // The letter reaches the platform keyboard first. At the next frame the field drops it and
    // writes "12" back, so that both hold the same text.
    keyboardHost.Type("1a2");
    Frame();
    EXPECT_EQ(field.get_text(), "12");
    EXPECT_EQ(keyboardHost.text, "12");
    // The field notices Done at its next update, where it gives up focus, lets go of the keyboard
    // and raises the end event.
    keyboardHost.PressDone();
    Frame();
    EXPECT_FALSE(field.get_isFocused());
    EXPECT_EQ(field.get_keyboard(), nullptr);
    EXPECT_EQ(log.ends, std::vector<std::string>{"12"});
}

TEST_F(InputFieldKeyboardTest, CancelRestoresTheTextAndRaisesEndEdit)
{
    InputField& field = MakeField();
    field.set_text("was");
    Focus(field);
    // Typing here adds to the field's text, giving "wasmore". The select-all that makes in-place
    // typing replace the text does not apply to the platform keyboard's own text.
    keyboardHost.Type("more");
    Frame();
    EXPECT_EQ(field.get_text(), "wasmore");
    keyboardHost.PressCancel();
    Frame();
    EXPECT_TRUE(field.get_wasCanceled());
    EXPECT_EQ(field.get_text(), "was");
    // As with Escape, the old text is back before the event is raised, so it carries "was".
    EXPECT_EQ(log.ends, std::vector<std::string>{"was"});
}

TEST_F(InputFieldKeyboardTest, ALineBreakOnASubmitFieldEndsEditingWithTheTextBeforeIt)
{
    InputField& field = MakeField();
    field.set_lineType(InputField::MultiLineSubmit);
    Focus(field);
    // The keyboard is opened as multi-line although a line break is not kept on this type of
    // field; the break is what submits.
    ASSERT_TRUE(field.get_keyboard()->multiline());
    log.changes.clear();
    keyboardHost.Type("ab\ncd");
    Frame();
    EXPECT_FALSE(field.get_isFocused());
    EXPECT_EQ(field.get_text(), "ab");
    EXPECT_EQ(log.ends, std::vector<std::string>{"ab"});
    // Whether a change event is raised is left open, but if there is one, the last must carry the
    // final text and not the part after the break.
    EXPECT_TRUE(log.changes.empty() || log.changes.back() == "ab");
}

TEST_F(InputFieldKeyboardTest, ALimitKeepsTheFirstUnitsInBothPlaces)
{
    InputField& field = MakeField();
    field.set_characterLimit(5);
    Focus(field);
    // Ten units arrive in a single update. The first five are kept, and the keyboard is cut back
    // too.
    keyboardHost.Type("abcdefghij");
    Frame();
    EXPECT_EQ(field.get_text(), "abcde");
    EXPECT_EQ(keyboardHost.text, "abcde");
}

TEST_F(InputFieldKeyboardTest, PasswordAndAutocorrectFieldsAskForTheirKeyboards)
{
    InputField& password = MakeField();
    password.set_contentType(InputField::Password);
    Focus(password);
    ASSERT_NE(password.get_keyboard(), nullptr);
    EXPECT_TRUE(password.get_keyboard()->secure());
    EXPECT_FALSE(password.get_keyboard()->autocorrection());
    // Ends the first field's editing before the second is built, so the keyboard examined next
    // belongs to the second field alone.
    password.DeactivateInputField();

    InputField& corrected = MakeField();
    corrected.set_contentType(InputField::Autocorrect);
    Focus(corrected);
    ASSERT_NE(corrected.get_keyboard(), nullptr);
    EXPECT_FALSE(corrected.get_keyboard()->secure());
    EXPECT_TRUE(corrected.get_keyboard()->autocorrection());
}

TEST_F(InputFieldKeyboardTest, AReadOnlyFieldRevertsTheKeyboard)
{
    InputField& field = MakeField();
    field.set_text("fixed");
    field.set_readOnly(true);
    Focus(field);
    // The platform keyboard accepts the key, so its text differs from the field's until the next
    // frame, when the field writes "fixed" back.
    keyboardHost.Type("x");
    Frame();
    EXPECT_EQ(field.get_text(), "fixed");
    EXPECT_EQ(keyboardHost.text, "fixed");
}

// ---- Selection mesh ----

TEST_F(InputFieldTest, ASelectionOverThreeLinesIsThreeQuads)
{
    // Tall enough for three lines of the 14-point font, so no selected line is scrolled out of
    // view.
    InputField& field = MakeField("size=300x120");
    // Drawn by the field itself, not by a keyboard's own input line.
    field.set_shouldHideMobileInput(true);
    field.set_lineType(InputField::MultiLineNewline);
    field.set_text("abc\ndef\nghi");
    Focus(field);
    // Set after focusing, which would otherwise select everything. The lines start at 0, 4 and 8,
    // so the range from 1 to 10 covers "bc", "def" and "gh" and touches all three.
    field.set_selectionAnchorPosition(1);
    field.set_selectionFocusPosition(10);
    field.UpdateLabel();
    Frame();
    OrvaneEngine::Mesh mesh = field.get_mesh();
    // One quad per line with four vertices each: 3 x 4 = 12.
    EXPECT_EQ(mesh.get_vertexCount(), 12);
}
} // namespace
} // namespace UITesting
