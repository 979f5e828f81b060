// The script face of GUI events: key descriptions, modifier bits, identity, ownership of the
// native record and the current event the dispatcher hands out.
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Event.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

namespace OrvaneEngine
{
namespace
{
using IMGUIScriptTesting::IMGUIScriptTest;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Checks the script Event wrapper and its link to the GUI state. KeyboardEvent turns a text such
// as "%&home" into a key-down event with key code, character and modifier bits, and two tables pin
// that parsing. Other tests pin Equals against GetHashCode, the independence of copies and the
// exception raised without a native record. The last ones follow shared state: a display's
// GUIState points at the record its GUI reads, and set_current moves that pointer, so the enabled
// flag and the current event are put back after use.
class EventScriptTest : public IMGUIScriptTest
{
};

TEST_F(EventScriptTest, KeyDescriptionsSetModifiersCharacterAndKeyCode)
{
    // Leading #, ^, % and & add Shift, Control, Command and Alt; the rest is looked up without
    // regard to case. A modifier in front of a plain letter clears the character, so "#a" has 0
    // where "a" has 'a', but "^return" keeps its newline. An empty text gives key 0 silently,
    // while a lone "^" is an error.
    const struct
    {
        const char* description;
        int keyCode;
        int character;
        int modifiers;
        bool logsError;
    } cases[] = {
        {"#a", 97, 0, Shift, false},
        {"a", 97, 'a', 0, false},
        {"A", 97, 'a', 0, false},
        {"$a", 0, 0, 0, true}, // '$' is no modifier: "$a" names no key
        {"^", 0, 0, Control, true},
        {"", 0, 0, 0, false},
        {"%&home", 278, 0, Command | Alt | FunctionKey, false},
        {"HOME", 278, 0, FunctionKey, false},
        {"^return", 13, '\n', Control, false},
        {"[+]", 270, '+', 0, false},
        {"#f15", 296, 0, Shift | FunctionKey, false},
        {"pgup", 280, 0, FunctionKey, false},
        {"page down", 281, 0, FunctionKey, false},
        {"space", 32, ' ', 0, false},
        // Not in the table: the input key names decide.
        {"caps lock", 301, 0, 0, false},
        {"Joystick Button 3", 333, 0, 0, false},
        {"nokey", 0, 0, 0, true},
    };
    for (const auto& c : cases)
    {
        // A fresh log per case, so an error from one description cannot satisfy the next.
        CapturedLog log;
        ScriptRef<Event> event = Event::KeyboardEvent(c.description);
        EXPECT_EQ(event->get_rawType(), EventType::KeyDown) << c.description;
        EXPECT_EQ(event->get_keyCode(), c.keyCode) << c.description;
        EXPECT_EQ(int(event->get_character()), c.character) << c.description;
        EXPECT_EQ(event->get_modifiers(), c.modifiers) << c.description;
        EXPECT_EQ(log.Contains("names no key"), c.logsError) << c.description << ": " << log.Text();
    }
}

TEST_F(EventScriptTest, EveryKeyNameRoundTripsToItsKeyAndBack)
{
    // name, key code, character (-1: none set), function-key bit
    const struct
    {
        // Several names can lead to one key, such as "pgup" and "page up" to 280, so the way back
        // from key code to name gives only one of them.
        const char* name;
        int keyCode;
        int character;
        bool function;
    } names[] = {
        {"[0]", 256, '0', false},     {"[1]", 257, '1', false},    {"[2]", 258, '2', false},
        {"[3]", 259, '3', false},     {"[4]", 260, '4', false},    {"[5]", 261, '5', false},
        {"[6]", 262, '6', false},     {"[7]", 263, '7', false},    {"[8]", 264, '8', false},
        {"[9]", 265, '9', false},     {"[.]", 266, '.', false},    {"[/]", 267, '/', false},
        {"[-]", 269, '-', false},     {"[+]", 270, '+', false},    {"equals", 272, '=', false},
        {"[=]", 272, '=', false},     {"enter", 271, '\n', false}, {"up", 273, -1, true},
        {"down", 274, -1, true},      {"left", 276, -1, true},     {"right", 275, -1, true},
        {"insert", 277, -1, true},    {"home", 278, -1, true},     {"end", 279, -1, true},
        {"page down", 281, -1, true}, {"page up", 280, -1, true},  {"pgup", 280, -1, true},
        {"pgdown", 281, -1, true},    {"backspace", 8, -1, true},  {"delete", 127, -1, true},
        {"tab", 9, -1, false},        {"f1", 282, -1, true},       {"f2", 283, -1, true},
        {"f3", 284, -1, true},        {"f4", 285, -1, true},       {"f5", 286, -1, true},
        {"f6", 287, -1, true},        {"f7", 288, -1, true},       {"f8", 289, -1, true},
        {"f9", 290, -1, true},        {"f10", 291, -1, true},      {"f11", 292, -1, true},
        {"f12", 293, -1, true},       {"f13", 294, -1, true},      {"f14", 295, -1, true},
        {"f15", 296, -1, true},       {"escape", 27, -1, false},   {"return", 13, '\n', false},
        {"space", 32, ' ', false},
    };
    ASSERT_EQ(std::size(names), 49u);
    for (const auto& n : names)
    {
        ScriptRef<Event> event = Event::KeyboardEvent(n.name);
        EXPECT_EQ(event->get_keyCode(), n.keyCode) << n.name;
        EXPECT_EQ(int(event->get_character()), n.character < 0 ? 0 : n.character) << n.name;
        EXPECT_EQ(event->get_functionKey(), n.function) << n.name;
        // The input key table names the same key the same way where it names it at all.
        const std::string& inputName = KeyToString(n.keyCode);
        // Names the input table spells differently are skipped; a shared spelling must parse to
        // the same key.
        if (inputName == n.name)
            EXPECT_EQ(Event::KeyboardEvent(inputName)->get_keyCode(), n.keyCode) << n.name;
    }
}

TEST_F(EventScriptTest, ModifierSettersTouchTheirOwnBitOnly)
{
    Event event;
    event.set_modifiers(Shift | Numeric | Alt);
    event.set_numeric(false);
    EXPECT_EQ(event.get_modifiers(), Shift | Alt);
    event.set_capsLock(true);
    event.set_control(true);
    EXPECT_EQ(event.get_modifiers(), Shift | Alt | CapsLock | Control);
    event.set_shift(false);
    EXPECT_FALSE(event.get_shift());
    EXPECT_TRUE(event.get_alt());
    EXPECT_TRUE(event.get_capsLock());
    EXPECT_FALSE(event.get_functionKey());
}

TEST_F(EventScriptTest, CapsLockSplitsHashesButNotEquality)
{
    ScriptRef<Event> plain = Event::KeyboardEvent("#a");
    ScriptRef<Event> caps = Event::KeyboardEvent("#a");
    caps->set_capsLock(true);
    EXPECT_TRUE(plain->Equals(caps.Get()));
    // Equals leaves CapsLock out and the hash keeps its bit, so these two equal events have
    // different hashes.
    EXPECT_EQ(plain->GetHashCode() | CapsLock, caps->GetHashCode());
    EXPECT_NE(plain->GetHashCode(), caps->GetHashCode());
    // The hash is the key code times 37 with the modifier bits OR-ed in: 97 * 37 = 3589, then
    // Shift.
    EXPECT_EQ(plain->GetHashCode(), 97 * 37 | Shift);
    EXPECT_FALSE(plain->Equals(Event::KeyboardEvent("#b").Get()));
    EXPECT_FALSE(plain->Equals(Event::KeyboardEvent("a").Get()));
    EXPECT_FALSE(plain->Equals(nullptr));
    EXPECT_TRUE(plain->Equals(plain.Get()));

    // Mouse events compare positions; events of other kinds never compare equal.
    Event a, b;
    a.set_type(EventType::MouseDrag);
    b.set_type(EventType::MouseDrag);
    a.set_mousePosition(Vector2(3, 4));
    b.set_mousePosition(Vector2(3, 4));
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    b.set_mousePosition(Vector2(3, 5));
    EXPECT_FALSE(a.Equals(&b));
    a.set_type(EventType::Repaint);
    b.set_type(EventType::Repaint);
    EXPECT_FALSE(a.Equals(&b));
    // Neither the position nor a key enters the hash of a repaint, so it is a bare 37 with no
    // modifiers set.
    EXPECT_EQ(a.GetHashCode(), 37);
}

TEST_F(EventScriptTest, RecordsAreOwnedCopiedAndCheckedForPresence)
{
    Event original(3);
    EXPECT_EQ(original.get_rawType(), EventType::Ignore);
    EXPECT_EQ(original.get_displayIndex(), 3);
    original.set_commandName("Copy");
    // The copy holds a record of its own, so renaming the original's command afterwards does not
    // reach it; the display index comes along.
    ScriptRef<Event> copy = Event::Copy(&original);
    original.set_commandName("Paste");
    EXPECT_EQ(copy->get_commandName(), "Copy");
    EXPECT_EQ(copy->get_displayIndex(), 3);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { Event::Copy(nullptr); }).rfind("ArgumentException: ", 0), 0u);

    // Adopting null gives a wrapper with no native record. That call succeeds, and the exception
    // comes at first access, from getters, a setter and Use alike.
    ScriptRef<Event> empty = Event::Adopt(nullptr);
    for (const auto& access :
         std::initializer_list<std::function<void()>>{[&] { empty->get_keyCode(); }, [&] { empty->set_shift(true); },
                                                      [&] { empty->Use(); }, [&] { empty->get_type(); }})
        EXPECT_EQ(ScriptExceptionRaisedBy(access), "NullReferenceException: GetRef");

    // The mouse ray ignores assignments.
    Event event;
    event.set_mouseRay(Ray(Vector3(5, 5, 5), Vector3(1, 0, 0)));
    // The assigned origin (5, 5, 5) and direction (1, 0, 0) leave no trace; both read back as (0,
    // 1, 0).
    EXPECT_EQ(event.get_mouseRay().get_origin(), Vector3(0, 1, 0));
    EXPECT_EQ(event.get_mouseRay().get_direction(), Vector3(0, 1, 0));
}

TEST_F(EventScriptTest, UseStoresUsedEvenWhereTheGUIIsDisabled)
{
    GUIState& state = GetSpecificGUIState(0);
    state.m_OnGUIState.m_Enabled = 0;
    Event event(0);
    event.set_type(EventType::KeyDown);
    EXPECT_EQ(event.get_type(), EventType::Ignore); // a disabled GUI sees no keys
    // get_type filters what the script sees, while get_rawType reads the record. Use writes to the
    // record, so afterwards both give Used with the GUI still disabled.
    event.Use();
    EXPECT_EQ(event.get_rawType(), EventType::Used);
    EXPECT_EQ(event.get_type(), EventType::Used);
    // The state is reached by reference and is not owned by this test, so the flag is put back by
    // hand. The EXPECT checks above do not return early on failure, so this line is still reached.
    state.m_OnGUIState.m_Enabled = 1;
}

TEST_F(EventScriptTest, TheMasterEventIsCurrentDuringDispatchAndNullFallsBackToIt)
{
    IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
    std::vector<int> types;
    std::vector<Event*> currents;
    probe.draw = [&]
    {
        currents.push_back(Event::get_current());
        types.push_back(static_cast<int>(Event::get_current()->get_type()));
    };
    Send(4, 0, 0, 'x');
    // One Send runs the closure twice, first for layout (8) and then for the key press (4), with
    // the same Event object both times.
    ASSERT_EQ(types, (std::vector<int>{8, 4}));
    EXPECT_EQ(currents[0], currents[1]);
    Event* master = currents[0];

    // Another event made current is what the GUI reads; null brings the master back.
    ScriptRef<Event> mine(new Event(0));
    mine->set_type(EventType::KeyUp);
    Event::set_current(mine.Get());
    EXPECT_EQ(GetSpecificGUIState(0).GetCurrentEvent().type, 5);
    Event::set_current(nullptr);
    EXPECT_EQ(Event::get_current(), master);
    // An event another display still reads, once freed, leaves that display a copy of its own.
    ScriptRef<Event> other(new Event(1));
    other->set_type(EventType::ScrollWheel);
    Event::set_current(other.Get());
    Event::set_current(nullptr);
    // Display 1 still points at other's record here, since setting null did not touch it.
    EXPECT_EQ(GetSpecificGUIState(1).m_CurrentEvent, &other->Record());
    // Drops the last reference, which destroys the event; the read below then depends on the copy
    // kept for display 1.
    other = nullptr;
    EXPECT_EQ(GetSpecificGUIState(1).GetCurrentEvent().type, 6);
}
} // namespace
} // namespace OrvaneEngine
