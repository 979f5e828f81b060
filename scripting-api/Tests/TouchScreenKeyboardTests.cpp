// The script keyboard over its native KeyboardOnScreen: what each Open hands the keyboard, the
// members once the native object is gone, the platform table and the area in pixels.
#include "Classes/ShellHosts.h"
#include "Classes/UI/Keyboard.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/TextInput.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "PlatformDependent/iPhonePlayer/KeyboardOnScreen.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "Runtime/Input/KeyboardHost.h"
#include "Runtime/Input/Testing/TestKeyboardHost.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/TouchScreenKeyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace TouchScreenKeyboardTests
{
namespace
{
using OrvaneEngine::TouchScreenKeyboard;
using OrvaneEngine::TouchScreenKeyboard_InternalConstructorHelperArguments;

// Each test starts with this recording host already receiving keyboard calls, so its fields show
// what the engine side asked for. A test that switches to the shell's own host must put this one
// back before it ends.
class TouchScreenKeyboardTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // The keyboard and platform event state is cleared before the base fixture tears down, while
    // the host member is still alive; gtest destroys the members only after TearDown returns.
    void TearDown() override
    {
        TouchScreenKeyboard::ResetForTests();
        iphone::ResetPlatformEventsForTests();
        ScriptingApiTest::TearDown();
    }
    TestKeyboardHost host;
};

TEST_F(TouchScreenKeyboardTest, EachOpenHandsTheKeyboardItsArgumentsAndTheDefaultsForTheRest)
{
    using Open = std::function<ScriptRef<TouchScreenKeyboard>()>;
    struct Case
    {
        const char* name;
        Open open;
        unsigned type;
        bool autocorrection, multiline, secure, alert;
        const char* placeholder;
    };
    // One row for each argument count, from seven down to one. Arguments left out come back as
    // type 0, autocorrection on, multiline, secure and alert off, and an empty placeholder. Type 7
    // still passes through unchanged, while 8 and -1 both turn into 0.
    const Case cases[] = {
        {"seven", [] { return TouchScreenKeyboard::Open("t", 5, false, true, true, true, "Code"); }, 5, false, true,
         true, true, "Code"},
        {"six", [] { return TouchScreenKeyboard::Open("t", 4, false, true, true, true); }, 4, false, true, true, true,
         ""},
        {"five", [] { return TouchScreenKeyboard::Open("t", 4, false, true, true); }, 4, false, true, true, false, ""},
        {"four", [] { return TouchScreenKeyboard::Open("t", 3, false, true); }, 3, false, true, false, false, ""},
        {"three", [] { return TouchScreenKeyboard::Open("t", 2, false); }, 2, false, false, false, false, ""},
        {"two", [] { return TouchScreenKeyboard::Open("t", 7); }, 7, true, false, false, false, ""},
        // Beyond the keyboard table, negative ones too: the default keyboard.
        {"type 8", [] { return TouchScreenKeyboard::Open("t", 8); }, 0, true, false, false, false, ""},
        {"type -1", [] { return TouchScreenKeyboard::Open("t", -1); }, 0, true, false, false, false, ""},
        {"one", [] { return TouchScreenKeyboard::Open("abc"); }, 0, true, false, false, false, ""},
    };
    int creates = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both fields start at the opposite of what the case expects, so a match can only come
        // from this Open. In "seven", for example, alert is expected true and therefore starts
        // false.
        host.active = false;
        host.alert = !c.alert;
        const auto keyboard = c.open();
        ASSERT_TRUE(keyboard);
        // The running count requires exactly one creation for each Open, so nine cases end at
        // nine. A keyboard created twice or reused would break the sequence at that case.
        EXPECT_EQ(host.creates, ++creates);
        EXPECT_EQ(host.keyboardType, c.type);
        EXPECT_EQ(host.autocorrection, c.autocorrection);
        EXPECT_EQ(host.multiline, c.multiline);
        EXPECT_EQ(host.secure, c.secure);
        EXPECT_EQ(host.alert, c.alert);
        EXPECT_EQ(host.placeholder, c.placeholder);
        EXPECT_TRUE(host.active) << "shown without a further call";
        ASSERT_NE(keyboard->native(), nullptr);
        // The native object has to report the same values the host received, including the
        // corrected type: after opening with 8, both sides say 0.
        EXPECT_EQ(keyboard->native()->keyboardType(), c.type);
        EXPECT_EQ(keyboard->native()->alert(), c.alert);
        EXPECT_EQ(keyboard->native()->placeholder(), c.placeholder);
    }
    // Only the last case opens with "abc"; the others use "t". The host's text therefore belongs
    // to the latest Open.
    EXPECT_EQ(host.text, "abc");
}

TEST_F(TouchScreenKeyboardTest, ADestroyedKeyboardAnswersFalseAndEmptyAndLeavesTheShellsKeyboardUp)
{
    const auto keyboard = TouchScreenKeyboard::Open("12", 4);
    // Typing appends to the opening text: "12" followed by "3" reads as "123" while the native
    // object still exists.
    ASSERT_TRUE(host.Type("3"));
    EXPECT_EQ(keyboard->get_text(), "123");
    keyboard->Destroy();
    // A second Destroy must be harmless, since the first has already cleared the native pointer.
    keyboard->Destroy();
    EXPECT_EQ(keyboard->native(), nullptr);
    EXPECT_TRUE(host.active) << "destruction leaves the keyboard up";
    EXPECT_TRUE(TouchScreenKeyboard::get_visible());
    // Cancel reaches the host, which is still up after Destroy. The script object nevertheless
    // reports neither done nor cancelled, because its answers depend on its own native object and
    // not on the host's state.
    ASSERT_TRUE(host.PressCancel());
    EXPECT_EQ(keyboard->get_text(), "");
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    EXPECT_EQ(keyboard->keyboardType(), 0);
    // Writes without a native object are dropped: the host keeps "123" instead of taking "9", and
    // set_active(true) does not raise the keyboard that Cancel has just closed.
    keyboard->set_text("9");
    keyboard->set_active(true);
    EXPECT_EQ(host.text, "123");
    EXPECT_FALSE(host.active);
    // The target display does not store the value given: 2 goes in and 0 is read back.
    keyboard->set_targetDisplay(2);
    EXPECT_EQ(keyboard->get_targetDisplay(), 0);
}

TEST_F(TouchScreenKeyboardTest, TheFinaliserDestroysTheNativeKeyboardOnly)
{
    {
        // The inner block exists to release the script reference before the checks. The keyboard
        // must still be showing afterwards, just as it is after an explicit Destroy.
        const auto keyboard = TouchScreenKeyboard::Open("");
    }
    EXPECT_TRUE(host.active);
    EXPECT_TRUE(TouchScreenKeyboard::get_visible());
}

TEST_F(TouchScreenKeyboardTest, ScriptsConstructAndDestroyThroughTheNativeHelper)
{
    using Keyboard = TouchScreenKeyboard*;
    // Instance members take the keyboard as an explicit first argument, while Open and the area
    // take none because they are static. The area comes back through a pointer instead of a return
    // value.
    auto* open =
        LookupInternalCall<Keyboard(MonoString*, int, bool, bool, bool)>("OrvaneEngine.TouchScreenKeyboard::Open");
    auto* helper = LookupInternalCall<void(Keyboard, TouchScreenKeyboard_InternalConstructorHelperArguments*,
                                           MonoString*, MonoString*)>(
        "OrvaneEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper");
    auto* destroy = LookupInternalCall<void(Keyboard)>("OrvaneEngine.TouchScreenKeyboard::Destroy");
    auto* done = LookupInternalCall<bool(Keyboard)>("OrvaneEngine.TouchScreenKeyboard::get_done");
    auto* area = LookupInternalCall<void(OrvaneEngine::Rect*)>("OrvaneEngine.TouchScreenKeyboard::INTERNAL_get_area");
    ASSERT_TRUE(open && helper && destroy && done && area);

    // This Open already gives the object a native keyboard with autocorrection on. The helper then
    // runs on the same object, so the checks below also show that its arguments replace the
    // earlier ones.
    const ScriptRef<TouchScreenKeyboard> keyboard(open(OrvaneEngine::NewScriptString("").Get(), 0, true, false, false));
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
    // Autocorrection is left untouched in the struct and is expected to arrive as false, although
    // Open passed true. The helper takes its settings from the struct and carries nothing over
    // from the earlier keyboard.
    arguments.keyboardType = 5;
    arguments.secure = 1;
    arguments.alert = 1;
    helper(keyboard.Get(), &arguments, OrvaneEngine::NewScriptString("x").Get(),
           OrvaneEngine::NewScriptString("Phone").Get());
    EXPECT_EQ(host.keyboardType, 5u);
    EXPECT_FALSE(host.autocorrection);
    EXPECT_TRUE(host.secure);
    EXPECT_TRUE(host.alert);
    EXPECT_EQ(host.placeholder, "Phone");
    ASSERT_TRUE(host.PressDone());
    EXPECT_TRUE(done(keyboard.Get()));
    destroy(keyboard.Get());
    destroy(keyboard.Get());
    EXPECT_FALSE(done(keyboard.Get()));
    // The rectangle starts at 1 in every field, so a zero width shows that the call wrote to it.
    OrvaneEngine::Rect rect(1, 1, 1, 1);
    area(&rect);
    EXPECT_EQ(rect.m_Width, 0.0f) << "nothing shown";
}

// What a script's poll reads through the internal calls from the shell's own keyboard: the text
// copied once from the keyboard's buffer into a new script string each call (single- and
// multi-line, after typing, after Cancel, and once the native keyboard is gone), the flags as
// the shell holds them.
TEST_F(TouchScreenKeyboardTest, ThePollThroughTheInternalCallsReadsTheShellKeyboardsTextAndFlags)
{
    using Keyboard = TouchScreenKeyboard*;
    auto* getText = LookupInternalCall<MonoString*(Keyboard)>("OrvaneEngine.TouchScreenKeyboard::get_text");
    auto* active = LookupInternalCall<bool(Keyboard)>("OrvaneEngine.TouchScreenKeyboard::get_active");
    auto* done = LookupInternalCall<bool(Keyboard)>("OrvaneEngine.TouchScreenKeyboard::get_done");
    auto* canceled = LookupInternalCall<bool(Keyboard)>("OrvaneEngine.TouchScreenKeyboard::get_wasCanceled");
    ASSERT_TRUE(getText && active && done && canceled);
    const std::string longText(300, '7');
    struct Case
    {
        const char* name;
        std::string opening; // the text the keyboard opens with
        bool multiline;
        std::string typed;
        bool cancel;
        std::string expected;
        // Length in UTF-16 units, not bytes. The non-ASCII row is 13 bytes of UTF-8 but 8 units:
        // its two- and three-byte characters count one each and its four-byte character counts
        // two.
        int32_t utf16Length;
        bool ascii;
    };
    const Case cases[] = {
        {"a phone number", "1380013", false, "", false, "1380013", 7, true},
        {"empty", "", false, "", false, "", 0, true},
        {"typed after the opening text", "13", false, "80", false, "1380", 4, true},
        {"non-ASCII", "Zo\xc3\xab \xe2\x98\x8e \xf0\x9f\x93\x9e", false, "", false,
         "Zo\xc3\xab \xe2\x98\x8e \xf0\x9f\x93\x9e", 8, false},
        {"multi-line", "line one\nline two", true, "!", false, "line one\nline two!", 18, true},
        {"longer than a string's own buffer", longText, false, "", false, longText, 300, true},
        {"cancelled: the opening text", "555", false, "12", true, "555", 3, true},
    };
    // The delegate is reset and initialised before its host is installed, so the cases run against
    // a fresh shell keyboard and leave the recording host out of the path.
    KeyboardDelegate::ResetForTests();
    KeyboardDelegate::Initialize();
    SetKeyboardHost(&GetShellKeyboardHost());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto keyboard = TouchScreenKeyboard::Open(c.opening, 4, false, c.multiline);
        // The shell's keyboard is checked only after the pending UI events have been delivered,
        // both here and after the hide at the end of each case.
        iphone::DeliverOrvaneUIEvents();
        ASSERT_TRUE(HeadlessKeyboard::IsUp());
        if (!c.typed.empty())
        {
            EXPECT_TRUE(HeadlessKeyboard::Type(c.typed));
        }
        EXPECT_TRUE(active(keyboard.Get()));
        EXPECT_FALSE(done(keyboard.Get()));
        if (c.cancel)
        {
            ASSERT_TRUE(HeadlessKeyboard::PressCancel());
            EXPECT_TRUE(done(keyboard.Get()));
            EXPECT_TRUE(canceled(keyboard.Get()));
            EXPECT_FALSE(active(keyboard.Get()));
        }
        // Two reads are held side by side so that their addresses can be compared. Equal contents
        // at different addresses mean that neither read handed out a shared string.
        MonoString* first = getText(keyboard.Get());
        MonoString* second = getText(keyboard.Get());
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second) << "each read is a new string: nothing keeps the text";
        EXPECT_EQ(first->text, c.expected);
        EXPECT_EQ(second->text, c.expected);
        EXPECT_EQ(mono_string_length(first), c.utf16Length);
        EXPECT_EQ(mono_orvane_string_is_ascii(first), c.ascii);
        EXPECT_EQ(keyboard->get_text(), c.expected);
        keyboard->Destroy();
        MonoString* closed = getText(keyboard.Get());
        ASSERT_NE(closed, nullptr) << "a keyboard without its native object reads as the empty text";
        EXPECT_EQ(closed->text, "");
        EXPECT_FALSE(active(keyboard.Get()));
        EXPECT_FALSE(done(keyboard.Get()));
        EXPECT_FALSE(canceled(keyboard.Get()));
        // Destroy leaves the shell's keyboard up, so it is hidden explicitly and the events are
        // delivered before the next case opens its own.
        OrvaneKeyboard_Hide();
        iphone::DeliverOrvaneUIEvents();
    }
    // The recording host goes back in before the delegate is reset, so the fixture's teardown
    // finds the host it started with.
    SetKeyboardHost(&host);
    KeyboardDelegate::ResetForTests();
}

TEST_F(TouchScreenKeyboardTest, TheTouchPlayersOfTheRuntimesTableAreSupported)
{
    for (int code = 0; code < 32; ++code)
    {
        // Seven codes in the range count as touch players: 8, 11 and 18 to 22. The loop covers the
        // other 25 as well, so a code wrongly added to the table fails here too.
        const bool touch = code == 8 || code == 11 || (code >= 18 && code <= 22);
        EXPECT_EQ(TouchScreenKeyboard::IsSupportedOn(code), touch) << code;
    }
    EXPECT_TRUE(TouchScreenKeyboard::get_isSupported()) << "this app is code 8";
}

// The shell's own keyboard: a 320 x 568-point view on a 640 x 1136-pixel screen.
TEST_F(TouchScreenKeyboardTest, TheAreaIsTheShellKeyboardsFrameInPixels)
{
    DeviceFacts facts = DeviceProfile::HostFacts();
    facts.screenWidth = 640;
    facts.screenHeight = 1136;
    facts.screenScale = 2;
    // The facts are installed before the delegate is initialised, so the keyboard is laid out for
    // this screen and not for the machine running the tests.
    SetDeviceFactsForTests(facts);
    KeyboardDelegate::ResetForTests();
    KeyboardDelegate::Initialize();
    SetKeyboardHost(&GetShellKeyboardHost());
    {
        const auto keyboard = TouchScreenKeyboard::Open("");
        iphone::DeliverOrvaneUIEvents();
        ASSERT_TRUE(HeadlessKeyboard::IsUp());
        const TextRect frame = HeadlessKeyboard::Frame();
        const OrvaneEngine::Rect area = TouchScreenKeyboard::get_area();
        EXPECT_EQ(area.m_XMin, 0.0f);
        EXPECT_EQ(area.m_Width, frame.width * 2);
        // The default keyboard shows its editing strip, 64 points above the keys.
        EXPECT_EQ(area.m_YMin, (frame.y - 64) * 2);
        // The strip raises the top edge and adds the same amount to the height, so the bottom edge
        // stays put. A frame at y 352 with height 216, for example, gives a top of 576 and a
        // height of 560, which end at pixel 1136.
        EXPECT_EQ(area.m_Height, (frame.height + 64) * 2);
        const Rectf native = keyboard->native()->GetRect();
        EXPECT_EQ(native, Rectf(area.m_XMin, area.m_YMin, area.m_Width, area.m_Height));
    }
    // The block above has already released the keyboard, so that happens while the shell's host is
    // still installed. Only then are the host, the delegate and the device facts put back.
    SetKeyboardHost(&host);
    KeyboardDelegate::ResetForTests();
    ResetDeviceFacts();
}
} // namespace
} // namespace TouchScreenKeyboardTests
