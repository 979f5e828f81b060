// The device's back key on this host: the window's Escape and the input script's back line are
// key 27, pressed and released within one frame, unless the on-screen keyboard is up, which
// they then cancel instead.
#include "Classes/UI/WindowInput.h"
#include "Platform/Application/TextInput.h"
#include "Platform/Application/TouchScript.h"
#include "Platform/GLES/GlesLayer.h"
#include "Platform/WebView/WebView.h"
#include "Platform/WebView/WebViewOverlay.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ObjectModelTesting;
using namespace ObjectTransferTesting;

namespace
{
// Puts a fresh InputManager into the manager context, where keys from the window and from input
// scripts arrive. The on-screen keyboard and the web view overlay are static state, so they are
// reset to keep one test's keyboard or view from taking the next test's key.
class BackKeyTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        input = Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        HeadlessKeyboard::ResetForTests();
    }
    void TearDown() override
    {
        HeadlessKeyboard::ResetForTests();
        WebView::ResetOverlayForTests();
        // The context holds a bare pointer, so it is cleared before the base fixture takes down
        // its objects.
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        ObjectModelTest::TearDown();
    }
    // What a script reading the back key sees in the frame.
    struct Seen
    {
        // A press and release within one frame set both edges while the key no longer counts as
        // held: {true, true, false}.
        bool down, up, held;
        bool operator==(const Seen&) const = default;
    };
    Seen Frame() const
    {
        return {input->GetKeyDown(kBackKeyCode), input->GetKeyUp(kBackKeyCode), input->GetKey(kBackKeyCode)};
    }

    InputManager* input = nullptr;
};

TEST_F(BackKeyTest, EscapeAndTheScriptsBackLineAreKey27OrCancelTheKeyboard)
{
    // Two routes to the same key: the loop puts both through identical checks, so they cannot
    // drift apart.
    const std::function<void()> presses[] = {
        [] {
            OrvaneForwardWindowInputEvent({WindowInputEvent::kEscape, 0, 0, {}}, 1);
        },
        []
        {
            TouchView view(0, 0, 320, 568);
            TouchScriptPlayer player(TouchScript::Parse("1 back\n"), &view);
            // The player only reports the back line to its sink; this connection is what brings it
            // to the input manager or the keyboard.
            player.SetBackKeySink(OrvanePressBackKey);
            player.PlayNextFrame([](const TouchSet&, const TouchSet&) {});
        },
    };
    for (size_t i = 0; i < std::size(presses); ++i)
    {
        SCOPED_TRACE(i);
        presses[i]();
        EXPECT_EQ(Frame(), (Seen{true, true, false})) << "pressed and released in the frame";
        // Ends the frame and clears both edges; without it the next check would still see the
        // press.
        input->InputEndFrame();
        EXPECT_EQ(Frame(), (Seen{false, false, false})) << "gone in the next frame";

        // With the keyboard up the press cancels it and no key reaches the scripts.
        TextInput field(false);
        TextToolbar strip;
        bool cancelled = false;
        strip.onCancel = [&] { cancelled = true; };
        field.toolbar = &strip;
        field.BecomeFirstResponder();
        ASSERT_TRUE(HeadlessKeyboard::IsUp());
        presses[i]();
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(Frame(), (Seen{false, false, false}));
        // The field gives up the keyboard before the pass ends, or the next pass would start with
        // it up and its first press would cancel instead of reaching the scripts. The toolbar
        // pointer is then cleared because strip, declared after field, is destroyed first.
        field.ResignFirstResponder();
        field.toolbar = nullptr;
    }
}

TEST_F(BackKeyTest, AScriptsBackLinePlaysInItsFrameAndBadOnesAreRefused)
{
    std::vector<std::string> errors;
    // Only the first line survives. The second has a word too many, and the third is out of order.
    // The third is compared with frame 2, not 3: a refused line is reported and skipped without
    // moving the script's current frame.
    const auto events = TouchScript::Parse("2 back\n3 back now\n1 back\n", &errors);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, TouchScriptKey::kBack);
    EXPECT_EQ(events[0].frame, 2);
    EXPECT_EQ(errors,
              (std::vector<std::string>{"line 2: expected FRAME back alone", "line 3: frame 1 comes before frame 2"}));
    TouchView view(0, 0, 320, 568);
    TouchScriptPlayer player(events, &view);
    int backs = 0;
    player.SetBackKeySink([&] { ++backs; });
    const auto noTouches = [](const TouchSet&, const TouchSet&) {};
    // The first call plays frame 1, which has no line; the second plays frame 2 and its back key,
    // after which the script is finished.
    player.PlayNextFrame(noTouches);
    EXPECT_EQ(backs, 0);
    player.PlayNextFrame(noTouches);
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(player.Finished());
}
TEST_F(BackKeyTest, TheWindowsAndTheScriptsKeyCodesReachTheInputManager)
{
    // Return (13) and the back-quote (96), the keys the debug tools listen to.
    OrvaneForwardWindowInputEvent({WindowInputEvent::kKeyDown, 0, 0, {}, 96}, 1);
    // Press and release are separate events here, unlike Escape, so GetKey() is true after the
    // first and false after the second.
    EXPECT_TRUE(input->GetKeyDown(96));
    EXPECT_TRUE(input->GetKey(96));
    input->InputEndFrame();
    OrvaneForwardWindowInputEvent({WindowInputEvent::kKeyUp, 0, 0, {}, 96}, 1);
    EXPECT_TRUE(input->GetKeyUp(96));
    EXPECT_FALSE(input->GetKey(96));
    input->InputEndFrame();

    TouchView view(0, 0, 320, 568);
    TouchScriptPlayer player(TouchScript::Parse("1 keydown 13\n2 keyup 13\n"), &view);
    // Script keys take another way in than window keys: the sink passes them to
    // OrvaneSetKeyState(), which takes the state as 1 or 0.
    player.SetKeyStateSink([](int key, bool down) { OrvaneSetKeyState(key, down ? 1 : 0); });
    const auto noTouches = [](const TouchSet&, const TouchSet&) {};
    player.PlayNextFrame(noTouches);
    EXPECT_TRUE(input->GetKeyDown(13));
    input->InputEndFrame();
    player.PlayNextFrame(noTouches);
    EXPECT_TRUE(input->GetKeyUp(13));
}

// A shown web view lies above the app: the window's Escape is its back key, key code 4, and
// the scripts see no key 27. Hidden again, Escape is the app's back key; an open keyboard is
// cancelled first either way.
TEST_F(BackKeyTest, WithAWebViewShownEscapeIsKeyCode4ToTheViewAlone)
{
    // Declared before the view, whose callback refers to it, so that it outlives the view.
    std::vector<WebView::WebViewEvent> heard;
    WebView::WebViewStandIn view([&](const WebView::WebViewEvent& event) { heard.push_back(event); });
    const auto escape = [] { OrvaneForwardWindowInputEvent({WindowInputEvent::kEscape, 0, 0, {}}, 1); };

    view.Show();
    escape();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, WebView::WebViewEventKind::KeyCode);
    EXPECT_EQ(heard[0].keyCode, 4);
    EXPECT_EQ(Frame(), (Seen{false, false, false})) << "the app hears no back key";
    input->InputEndFrame();

    TextInput field(false);
    TextToolbar strip;
    bool cancelled = false;
    strip.onCancel = [&] { cancelled = true; };
    field.toolbar = &strip;
    field.BecomeFirstResponder();
    // Escape has three possible takers, tried in order: the open keyboard, the shown web view,
    // then the app. The view is still shown here, so the unchanged count of 1 proves that the
    // keyboard comes first.
    escape();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(heard.size(), 1u) << "the keyboard took the key";
    field.ResignFirstResponder();
    field.toolbar = nullptr;

    view.Hide();
    escape();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(Frame(), (Seen{true, true, false})) << "hidden, the view no longer takes the key";
    input->InputEndFrame();

    view.Show();
    // Destroyed while still shown, without a Hide() before it, so Destroy() itself has to take the
    // view out of the key's path.
    view.Destroy();
    escape();
    EXPECT_EQ(heard.size(), 1u) << "a destroyed view is no longer the shown one";
    EXPECT_EQ(Frame(), (Seen{true, true, false}));
}
} // namespace
