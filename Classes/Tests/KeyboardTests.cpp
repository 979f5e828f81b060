#include "Classes/ShellHosts.h"
#include "Classes/UI/Keyboard.h"
#include "Platform/Application/DeviceProfile.h"
#include "Platform/Application/TextInput.h"
#include "PlatformDependent/iPhonePlayer/KeyboardOnScreen.h"
#include "PlatformDependent/iPhonePlayer/iPhoneNativeEvents.h"
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"
#include "Runtime/Input/KeyboardHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A 320 x 568-point view on a 640 x 1136-pixel screen; the keyboard comes up 216 points tall.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeviceFacts facts = DeviceProfile::HostFacts();
        facts.screenWidth = 640;
        facts.screenHeight = 1136;
        facts.screenScale = 2;
        SetDeviceFactsForTests(facts);
        KeyboardDelegate::ResetForTests();
        iphone::ResetPlatformEventsForTests();
        ResetTouchInputForTests();
        KeyboardDelegate::Initialize();
        SetKeyboardHost(&GetShellKeyboardHost());
    }
    void TearDown() override
    {
        keyboard.reset();
        SetKeyboardHost(nullptr);
        KeyboardDelegate::ResetForTests();
        iphone::ResetPlatformEventsForTests();
        ResetTouchInputForTests();
        ResetDeviceFacts();
    }
    // A script's request, shown at the next delivery of UI events.
    void Open(const std::string& text, unsigned type = 0, bool multiline = false)
    {
        keyboard = std::make_unique<KeyboardOnScreen>(text, type, true, multiline, false, false, "name");
        EXPECT_FALSE(HeadlessKeyboard::IsUp());
        iphone::DeliverOrvaneUIEvents();
    }

    std::unique_ptr<KeyboardOnScreen> keyboard;
};

TEST_F(KeyboardTest, DoneKeepsTheEditAndCancelTheInitialText)
{
    enum Ending
    {
        kDone,
        kReturn,
        kCancel,
    };
    struct Case
    {
        bool multiline;
        Ending ending;
        std::string expected;
    };
    const Case cases[] = {
        {false, kDone, "Tom and Jerry"}, {false, kReturn, "Tom and Jerry"},
        {false, kCancel, "Tom"},         {true, kDone, "Tom and Jerry"},
        {true, kCancel, "Tom"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.multiline ? "multi-line " : "single line ") << c.ending);
        Open("Tom", 0, c.multiline);
        ASSERT_TRUE(HeadlessKeyboard::IsUp());
        EXPECT_TRUE(keyboard->isActive());
        EXPECT_FALSE(keyboard->isDone());
        ASSERT_TRUE(HeadlessKeyboard::Type(" and Jerry"));
        EXPECT_EQ(keyboard->getText(), "Tom and Jerry");
        if (c.ending == kDone)
            ASSERT_TRUE(HeadlessKeyboard::PressDone());
        else if (c.ending == kCancel)
            ASSERT_TRUE(HeadlessKeyboard::PressCancel());
        else
            HeadlessKeyboard::PressReturn();
        EXPECT_TRUE(keyboard->isDone());
        EXPECT_EQ(keyboard->wasCanceled(), c.ending == kCancel);
        EXPECT_EQ(keyboard->getText(), c.expected);
        EXPECT_FALSE(HeadlessKeyboard::IsUp());
        EXPECT_FALSE(keyboard->isActive());
    }
}

TEST_F(KeyboardTest, ANullTextStartsEmptyAndANewRequestReplacesTheOld)
{
    Open("first");
    OrvaneKeyboard_Create(0, true, false, false, false, nullptr, nullptr);
    EXPECT_EQ(OrvaneKeyboard_GetText(), "");
    EXPECT_TRUE(OrvaneKeyboard_IsActive());
    EXPECT_FALSE(OrvaneKeyboard_IsDone());
    keyboard->setText("set by script");
    EXPECT_EQ(keyboard->getText(), "set by script");
}

TEST_F(KeyboardTest, EmojiAreFoundByTheirComposedSequences)
{
    struct Case
    {
        const char* text;
        bool emoji;
    };
    const Case cases[] = {
        {"plain text", false},
        {"\xe4\xb8\xad\xe6\x96\x87", false},        // CJK
        {"\xf0\x9f\x98\x80", true},                 // U+1F600, a surrogate pair
        {"1\xe2\x83\xa3", true},                    // 1 + combining keycap
        {"\xe2\x9c\x8c", true},                     // U+270C alone, in the symbol block
        {"\xe2\x9c\x8c\xef\xb8\x8f", true},         // U+270C with a variation selector
        {"e\xcc\x81", false},                       // e + combining acute: two units, no keycap
        {"e\xcc\x81\xe2\x98\xba", true},            // then U+263A: a sequence of its own
        {"x\xef\xb8\x8f", false},                   // a base with a selector
        {"\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", true}, // thumbs up with a skin tone
        {"\xf0\x9d\x90\x80", true},                 // U+1D400, at the block's start
        {"\xf0\x9f\xa8\x80", false},                // U+1FA00, past U+1F9FF
        {"\xe2\xac\x85", true},                     // U+2B05
        {"\xe2\x86\x92 ok", true},                  // U+2192 counts: the whole block does
        {"\xff\xfe", false},                        // malformed bytes are no emoji
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringContainsEmoji(c.text), c.emoji) << c.text;
}

TEST_F(KeyboardTest, TheSingleLineFieldRefusesEmojiButNotTheCircledDigits)
{
    Open("");
    EXPECT_FALSE(HeadlessKeyboard::Type("\xf0\x9f\x98\x80"));
    EXPECT_TRUE(HeadlessKeyboard::Type("\xe2\x9e\x8c")); // U+278C alone
    EXPECT_FALSE(HeadlessKeyboard::Type("\xe2\x9e\x8c\xe2\x9e\x8c"));
    EXPECT_TRUE(HeadlessKeyboard::Type("ab"));
    EXPECT_EQ(keyboard->getText(), "\xe2\x9e\x8c"
                                   "ab");
    HeadlessKeyboard::PressDone();
    Open("", 0, true);
    EXPECT_TRUE(HeadlessKeyboard::Type("\xf0\x9f\x98\x80")); // the text view keeps what is pasted
    EXPECT_EQ(keyboard->getText(), "\xf0\x9f\x98\x80");
}

TEST_F(KeyboardTest, HiddenInputDependsOnTheKeyboardType)
{
    struct Case
    {
        unsigned type;
        bool stripHidden;
    };
    const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {7, true}, {4, false}, {5, false}, {6, false}};
    for (const Case& c : cases)
    {
        OrvaneKeyboard_SetInputHidden(true);
        Open("", c.type);
        EXPECT_TRUE(keyboard->isInputHidden());
        TextInput* field = HeadlessKeyboard::FirstResponder();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->hidden, c.stripHidden) << c.type;
        EXPECT_EQ(field->returnKeyType, c.stripHidden ? 9 : 0) << c.type;
        // The area covers the strip only when it shows: 64 points above the keyboard.
        const Rectf rect = keyboard->GetRect();
        EXPECT_EQ(rect.y, c.stripHidden ? 704.0f : 576.0f) << c.type;
        HeadlessKeyboard::PressDone();
        OrvaneKeyboard_SetInputHidden(false);
    }
}

TEST_F(KeyboardTest, AreaIsInEnginePixelsFromTheTopWithXAlwaysZero)
{
    Open("");
    Rectf rect = keyboard->GetRect();
    EXPECT_EQ(rect.x, 0.0f);
    EXPECT_EQ(rect.y, 576.0f);      // (352 - 64) points
    EXPECT_EQ(rect.width, 640.0f);  // 320 points
    EXPECT_EQ(rect.height, 560.0f); // 216 + 64 points
    HeadlessKeyboard::MoveTo({30, 300, 200, 216});
    rect = keyboard->GetRect();
    EXPECT_EQ(rect.x, 0.0f);
    EXPECT_EQ(rect.y, 472.0f);     // the strip's top at 236 points
    EXPECT_EQ(rect.width, 460.0f); // from the strip's left edge to the keyboard's right one
}

TEST_F(KeyboardTest, AKeyboardMovedOffTheScreenClearsTheAreaButIsNotDone)
{
    Open("");
    HeadlessKeyboard::MoveTo({0, 568, 320, 216});
    const Rectf rect = keyboard->GetRect();
    EXPECT_EQ(rect, Rectf(0, 0, 0, 0));
    EXPECT_FALSE(keyboard->isDone());
    EXPECT_FALSE(keyboard->isActive());
}

TEST_F(KeyboardTest, TheStripsTouchesNeverReachTheEngine)
{
    Open("");
    TextInput* field = HeadlessKeyboard::FirstResponder();
    ASSERT_NE(field, nullptr);
    InputInit();
    TouchRef touch = std::make_shared<TouchRecord>();
    touch->view = &field->toolbar->view;
    touch->location = touch->previousLocation = {10, 300};
    iphone::OnProcessTouchEvents(TouchSet{touch}, TouchSet{touch});
    InputProcess();
    EXPECT_EQ(GetTouchCount(), 0u);
}
} // namespace

#include "Classes/UI/WindowInput.h"
#include "Platform/GLES/GlesLayer.h"

namespace
{
TEST_F(KeyboardTest, AWindowsKeysTypeDeleteAndCancel)
{
    Open("Tom");
    ASSERT_TRUE(HeadlessKeyboard::IsUp());
    for (const char* text : {" a", "nd ", "J\xC3\xA9"})
        OrvaneForwardWindowInputEvent({WindowInputEvent::kText, 0, 0, text}, 2);
    EXPECT_EQ(HeadlessKeyboard::FirstResponder()->text, "Tom and J\xC3\xA9");
    OrvaneForwardWindowInputEvent({WindowInputEvent::kBackspace, 0, 0, {}}, 2);
    EXPECT_EQ(HeadlessKeyboard::FirstResponder()->text, "Tom and J") << "one character, two bytes";
    OrvaneForwardWindowInputEvent({WindowInputEvent::kEscape, 0, 0, {}}, 2);
    EXPECT_TRUE(keyboard->wasCanceled());
    EXPECT_FALSE(HeadlessKeyboard::IsUp());
    // Without a first responder the keys go nowhere.
    OrvaneForwardWindowInputEvent({WindowInputEvent::kBackspace, 0, 0, {}}, 2);
    OrvaneForwardWindowInputEvent({WindowInputEvent::kText, 0, 0, "x"}, 2);
    EXPECT_EQ(HeadlessKeyboard::FirstResponder(), nullptr);
}

TEST_F(KeyboardTest, AWindowsReturnEndsASingleLineEdit)
{
    Open("Tom");
    OrvaneForwardWindowInputEvent({WindowInputEvent::kText, 0, 0, "!"}, 1);
    OrvaneForwardWindowInputEvent({WindowInputEvent::kReturn, 0, 0, {}}, 1);
    EXPECT_TRUE(keyboard->isDone());
    EXPECT_EQ(keyboard->getText(), "Tom!");
}
} // namespace
