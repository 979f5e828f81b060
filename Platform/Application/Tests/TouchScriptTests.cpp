/*
 * Feeds short script texts to TouchScript::Parse and checks the events and error strings that come
 * back, then steps parsed events through TouchScriptPlayer one frame at a time. What a frame does
 * is seen through the callbacks a test installs (a touch sink, a key state sink, a log check) or
 * through the text of a focused TextInput. Callbacks are set before the frame they watch is
 * played, and the typing test resets the keyboard's shared state before and after itself.
 */
#include "Platform/Application/TextInput.h"
#include "Platform/Application/TouchScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(TouchScript, ParsesEventsWithTheirOptions)
{
    // The comment and the empty line give no event, so seven lines make five events. The second
    // event's line ends in a carriage return that must not stick to tap=2, and the last line has
    // no newline but still counts.
    const std::vector<TouchScriptEvent> events = TouchScript::Parse("# a tap and a drag\n"
                                                                    "1 began 7 10.5 20\n"
                                                                    "\n"
                                                                    "1 ended 7 10.5 20 tap=2\r\n"
                                                                    "3 began 1 0 0 type=stylus force=0.5 maxforce=4\n"
                                                                    "4 moved 1 5 -3 radius=12\n"
                                                                    "4 cancelled 1 5 -3");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].frame, 1);
    EXPECT_EQ(events[0].id, 7);
    // 10.5 and 0.5 have exact float forms, so plain equality is enough here.
    EXPECT_EQ(events[0].point.x, 10.5f);
    EXPECT_EQ(events[1].phase, kTouchRecordEnded);
    EXPECT_EQ(events[1].tapCount, 2);
    EXPECT_EQ(events[2].type, kTouchRecordStylus);
    EXPECT_EQ(events[2].force, 0.5f);
    EXPECT_EQ(events[2].maximumPossibleForce, 4.0f);
    EXPECT_EQ(events[3].radius, 12.0f);
    EXPECT_EQ(events[3].point.y, -3.0f);
    EXPECT_EQ(events[4].phase, kTouchRecordCancelled);
}

// Every bad line sits between two good lines for touch 5, so one error and two events show that
// the refusal cost nothing else.
TEST(TouchScript, RefusesLinesWithTheirNumberAndPlaysTheRest)
{
    struct Case
    {
        const char* line;
        const char* reason;
    };
    // The reasons are fragments to search for, not whole messages. The last two cases depend on
    // the line before them: touch 5 is already live, and frame 2 has already been reached.
    const Case cases[] = {
        {"2 began 1", "expected FRAME PHASE ID X Y"},
        {"0 began 1 1 1", "the frame must be"},
        {"x began 1 1 1", "the frame must be"},
        {"2 pressed 1 1 1", "the phase is"},
        {"2 began -1 1 1", "the touch id"},
        {"2 began 1 nan 1", "X and Y"},
        {"2 began 1 1 1e9", "X and Y"},
        {"2 began 1 1 1 tap", "expected key=value"},
        {"2 began 1 1 1 type=pen", "type is"},
        {"2 began 1 1 1 force=-1", "force needs"},
        {"2 began 1 1 1 colour=red", "unknown option"},
        {"2 moved 9 1 1", "touch 9 has not begun"},
        {"2 began 5 1 1", "touch 5 has already begun"},
        {"1 moved 5 1 1", "frame 1 comes before frame 2"},
    };
    for (const Case& c : cases)
    {
        // The comment line is counted too, which puts the tested line at number 3.
        const std::string text = std::string("2 began 5 0 0\n# comment\n") + c.line + "\n3 ended 5 0 0\n";
        std::vector<std::string> errors;
        const std::vector<TouchScriptEvent> events = TouchScript::Parse(text, &errors);
        ASSERT_EQ(errors.size(), 1u) << c.line;
        // A reverse search limited to position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(errors[0].rfind("line 3: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        // The closing line is accepted only if touch 5 is still live, so a refused line must leave
        // the live touches alone.
        EXPECT_EQ(events.size(), 2u) << c.line;
    }
}

TEST(TouchScript, RefusesAnOversizedScriptWhole)
{
    std::vector<std::string> errors;
    // One byte over the limit, and all of it a single comment line. Read line by line it would
    // give no error, so the one error below can come only from the size check.
    const std::string text(TouchScript::kMaxFileSize + 1, '#');
    EXPECT_TRUE(TouchScript::Parse(text, &errors).empty());
    ASSERT_EQ(errors.size(), 1u);
}

TEST(TouchScript, PlayerDeliversEachFramesEventsToOneTouchRecord)
{
    TouchView view(0, 0, 100, 100);
    TouchScriptPlayer player(TouchScript::Parse("2 began 1 10 10\n2 began 2 50 50\n3 moved 1 20 15\n5 ended 1 20 15\n"
                                                "5 ended 2 50 50\n"),
                             &view);
    // Phase, set size and previous point are copied at delivery because the record is shared: by
    // the end of the script touch 1's record says ended, whatever it said earlier.
    struct Delivered
    {
        int frame;
        TouchRef touch;
        int phase;
        size_t all;
        TouchPoint previous;
    };
    std::vector<Delivered> delivered;
    // Frames 1 and 4 have no events, so the sink is not called in them and nothing is added.
    while (!player.Finished())
    {
        const int frame = player.PlayNextFrame(
            [&](const TouchSet& touches, const TouchSet& all)
            {
                // A failed ASSERT returns from the lambda only; the playing loop goes on.
                ASSERT_EQ(touches.size(), 1u);
                // The frame number is known only once PlayNextFrame returns, so 0 stands in until
                // the loop below fills it. Played frames start at 1, so 0 cannot be mistaken for
                // one.
                delivered.push_back({0, touches[0], touches[0]->phase, all.size(), touches[0]->previousLocation});
            });
        for (Delivered& d : delivered)
            if (d.frame == 0)
                d.frame = frame;
    }
    ASSERT_EQ(delivered.size(), 5u);
    EXPECT_EQ(delivered[0].frame, 2);
    EXPECT_EQ(delivered[1].all, 2u);
    EXPECT_EQ(delivered[2].frame, 3);
    EXPECT_EQ(delivered[2].touch, delivered[0].touch); // one record from began to ended
    EXPECT_EQ(delivered[2].phase, kTouchRecordMoved);
    // Touch 1 began at x 10 and moved to 20, so the move reports 10 as the previous x.
    EXPECT_EQ(delivered[2].previous.x, 10.0f);
    EXPECT_EQ(delivered[3].phase, kTouchRecordEnded);
    EXPECT_EQ(delivered[3].all, 2u); // an ending touch is still among every touch
    // Touch 1 left the live set after its own ending was delivered, so touch 2 is alone when it
    // ends in the same frame.
    EXPECT_EQ(delivered[4].all, 1u);
    // The player has dropped this record by now; the reference kept in delivered keeps it alive.
    EXPECT_EQ(delivered[0].touch->view, &view);
    // The time comes from the frame number at 60 frames a second, not from a real clock.
    EXPECT_DOUBLE_EQ(delivered[3].touch->timestamp, 5 / 60.0);
}
} // namespace

TEST(TouchScript, KeyboardLinesParseAndBadOnesAreRefusedByLine)
{
    std::vector<std::string> errors;
    const auto events = TouchScript::Parse("3 key text=1a 2\n"
                                           "4 done\n"
                                           "5 key\n"
                                           "6 key text=\xC3\n"
                                           "7 return now\n"
                                           "2 cancel\n"
                                           "8 backspace\n",
                                           &errors);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].key, TouchScriptKey::kText);
    EXPECT_EQ(events[0].text, "1a 2");
    EXPECT_EQ(events[0].frame, 3);
    EXPECT_EQ(events[1].key, TouchScriptKey::kDone);
    EXPECT_EQ(events[2].key, TouchScriptKey::kBackspace);
    // The last message names frame 4, not 7: the refused lines for frames 5, 6 and 7 did not move
    // the script's frame forward, so only accepted lines count for the order.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "line 3: expected FRAME key text=TEXT",
                          "line 4: the typed text must be UTF-8 and not empty",
                          "line 5: expected FRAME return alone",
                          "line 6: frame 2 comes before frame 4",
                      }));
}

TEST(TouchScript, KeyCodeLinesReachTheKeyStateSinkInTheirFrame)
{
    std::vector<std::string> errors;
    // Refused are a missing code, 0, 512, 9x and a pair of codes: five errors. Codes 13 and 511
    // pass, the latter being the highest allowed.
    const auto events = TouchScript::Parse("1 keydown 13\n"
                                           "2 keyup 13\n"
                                           "2 keydown\n"
                                           "2 keydown 0\n"
                                           "2 keyup 512\n"
                                           "2 keydown 9x\n"
                                           "3 keydown 96 97\n"
                                           "3 keydown 511\n",
                                           &errors);
    EXPECT_EQ(errors.size(), 5u);
    for (const std::string& error : errors)
        EXPECT_NE(error.find("a key code from 1 to 511"), std::string::npos) << error;
    ASSERT_EQ(events.size(), 3u);
    // No touch line is in this script, so no view is needed.
    TouchScriptPlayer player(events, nullptr);
    std::vector<std::pair<int, bool>> keys;
    player.SetKeyStateSink([&](int key, bool down) { keys.emplace_back(key, down); });
    const auto noTouches = [](const TouchSet&, const TouchSet&) {};
    player.PlayNextFrame(noTouches);
    // The release belongs to frame 2 and must not arrive together with the press.
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{13, true}}));
    player.PlayNextFrame(noTouches);
    player.PlayNextFrame(noTouches);
    EXPECT_EQ(keys, (std::vector<std::pair<int, bool>>{{13, true}, {13, false}, {511, true}}));
    EXPECT_TRUE(player.Finished());
}

TEST(TouchScript, KeyboardLinesTypeIntoTheFirstResponderInTheirFrame)
{
    // Focus and keyboard state are shared by the whole process, so whatever an earlier test left
    // has to go first.
    HeadlessKeyboard::ResetForTests();
    TextInput field(false);
    // Typing goes to whichever input has focus; without this call the typed text would be dropped.
    field.BecomeFirstResponder();
    TouchView view(0, 0, 320, 568);
    // Both lines of frame 2 run in script order: "ab" loses its b and then gains c. The other
    // order would end in "ab".
    TouchScriptPlayer player(TouchScript::Parse("1 key text=ab\n2 backspace\n2 key text=c\n"), &view);
    const auto noTouches = [](const TouchSet&, const TouchSet&) {};
    player.PlayNextFrame(noTouches);
    EXPECT_EQ(field.text, "ab");
    player.PlayNextFrame(noTouches);
    EXPECT_EQ(field.text, "ac");
    EXPECT_TRUE(player.Finished());
    // Resigning takes the keyboard down with its notifications, while the reset after it only
    // clears state.
    field.ResignFirstResponder();
    HeadlessKeyboard::ResetForTests();
}

namespace TouchScriptTests
{
// A wait line holds the script until its text is logged, however many frames that takes: the
// lines after it keep their frame distance from the moment it is logged.
TEST(TouchScript, AWaitLineHoldsTheScriptUntilItsTextIsLogged)
{
    std::vector<std::string> errors;
    const auto events = TouchScript::Parse("2 began 1 10 10\n"
                                           "3 wait login succeeded, main view\n"
                                           "3 ended 1 10 10\n"
                                           "4 wait\n"
                                           "4 wait \xC3\n"
                                           "5 keydown 7\n",
                                           &errors);
    EXPECT_EQ(errors, (std::vector<std::string>{"line 4: expected FRAME wait TEXT, a UTF-8 text the app logs",
                                                "line 5: expected FRAME wait TEXT, a UTF-8 text the app logs"}));
    // The two bare or malformed waits are gone, leaving began, wait, ended and keydown.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].key, TouchScriptKey::kWait);
    TouchView view(0, 0, 100, 100);
    TouchScriptPlayer player(events, &view);
    EXPECT_EQ(player.WaitTexts(), (std::vector<std::string>{"login succeeded, main view"}));
    // Captured by reference in the log check, so setting it later changes the answer the player
    // gets.
    bool logged = false;
    std::vector<std::string> asked;
    player.SetLoggedCheck(
        [&](const std::string& text)
        {
            asked.push_back(text);
            return logged;
        });
    // Phases are stored as numbers at delivery, since the shared record would show only its latest
    // one.
    std::vector<int> phases;
    const auto sink = [&](const TouchSet& touches, const TouchSet&) { phases.push_back(touches[0]->phase); };
    std::vector<int> keys;
    player.SetKeyStateSink([&](int key, bool) { keys.push_back(key); });
    EXPECT_EQ(player.PlayNextFrame(sink), 1);
    EXPECT_EQ(player.PlayNextFrame(sink), 2);
    EXPECT_FALSE(player.Holding());
    // Each held call asks about the text again and stays on frame 3.
    for (int held = 0; held < 50; ++held)
    {
        EXPECT_EQ(player.PlayNextFrame(sink), 3);
        EXPECT_TRUE(player.Holding());
        // The script's clock, which its touches' timestamps and presses are read on, stands.
        EXPECT_DOUBLE_EQ(player.Time(), 3 / 60.0);
    }
    EXPECT_EQ(phases, (std::vector<int>{kTouchRecordBegan})); // the touch's end waits with the script
    EXPECT_EQ(asked.front(), "login succeeded, main view");
    logged = true;
    EXPECT_EQ(player.PlayNextFrame(sink), 3); // the held frame plays on once the line is logged
    EXPECT_FALSE(player.Holding());
    EXPECT_EQ(phases, (std::vector<int>{kTouchRecordBegan, kTouchRecordEnded}));
    // Frame 4 is empty; the key comes two frames after the wait, just as the script's 3 and 5 say,
    // despite the fifty held calls.
    EXPECT_EQ(player.PlayNextFrame(sink), 4);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(player.PlayNextFrame(sink), 5);
    EXPECT_EQ(keys, (std::vector<int>{7}));
    EXPECT_TRUE(player.Finished());
}

// Without a way to see the log a wait holds for good (the run's hang guard reports it), rather
// than letting the steps after it race the answer.
TEST(TouchScript, AWaitWithoutALogCheckHolds)
{
    TouchScriptPlayer player(TouchScript::Parse("1 wait ready\n2 keydown 7\n"), nullptr);
    std::vector<int> keys;
    player.SetKeyStateSink([&](int key, bool) { keys.push_back(key); });
    // The first call enters frame 1 and holds; the other four stay there, so the key of frame 2 is
    // not reached.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(player.PlayNextFrame([](const TouchSet&, const TouchSet&) {}), 1);
    EXPECT_TRUE(player.Holding());
    EXPECT_TRUE(keys.empty());
}
} // namespace TouchScriptTests
