// The small controls on a UI host with the kit's clock moved by hand: the wait lock's delay,
// time-out and closing; the countdown's seconds and its one callback; the fake progress's
// 71st frame and its end; the spinner's whole steps; the switch's states and its knob.
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"

#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/PlatFormFunc.h"
#include "game/VqGUI/GUICtrl/BatteryStat.h"
#include "game/VqGUI/GUICtrl/CtrlFakeProgress.h"
#include "game/VqGUI/GUICtrl/CtrlShowCountDown.h"
#include "game/VqGUI/GUICtrl/CtrlSwitch.h"
#include "game/VqGUI/GUICtrl/CtrlWaitAni.h"
#include "game/VqGUI/GUICtrl/CtrlWaitLock.h"
#include "game/VqGUI/GUICtrl/ImageAni.h"
#include "game/VqGUI/GUICtrl/TimeWidget.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <vector>

namespace
{
using namespace VqGUI::GUICtrl;
using GameContent::Config::StrDefConfig;
using VqGUI::CommonDlg::EnumCommonDlgResult;

class ControlTest : public GuiKitTesting::GuiKitHost
{
protected:
    void TearDown() override
    {
        // The string table is shared by the whole process, so texts set by one test would
        // otherwise be found by the next.
        StrDefConfig::ResetForTests();
        GuiKitHost::TearDown();
    }
    std::string TextOf(const std::string& name) { return Get<OrvaneEngine::UI::Text>(name).get_text(); }
};

// ---- Wait lock ----

class WaitLockTest : public ControlTest
{
protected:
    // Builds a lock whose panel holds a message and a spinner. The panel is a separate child
    // because the lock becomes active at once while the panel appears only after a delay.
    CtrlWaitLock& MakeLock()
    {
        Build("Canvas: Canvas\n  Lock: size=400x200\n    Panel: size=400x100\n      Msg: Text size=300x40\n"
              "      Spin: size=40x40\n");
        return AttachKit<CtrlWaitLock>(
            "Lock", [this](CtrlWaitLock& lock)
            { lock.SetParts(&Get<OrvaneEngine::UI::Text>("Msg"), Rect("Msg"), Rect("Panel"), Rect("Spin")); });
    }
    // The callback stores the result's number and whether the lock was still shown at that moment.
    // It holds the fixture's address, so it must not be called after the test.
    VqGUI::CommonDlg::CommonDlgCallBack Record()
    {
        return [this](EnumCommonDlgResult result)
        {
            results.push_back(static_cast<int>(result));
            activeAtCallback = Shown("Lock");
        };
    }
    std::vector<int> results;
    bool activeAtCallback = false;
};

// The panel waits half a second, so that short waits cause no flicker. Two frames of 0.2 s reach
// 0.4 s, just short of it. After the close another second passes, long enough for a delay still
// running to show the panel.
TEST_F(WaitLockTest, ClosedWithinHalfASecondItNeverShowsItsPanel)
{
    CtrlWaitLock& lock = MakeLock();
    lock.ShowMsg("waiting", "too slow", Record(), 5.0f, 1.0f);
    EXPECT_TRUE(Shown("Lock"));
    EXPECT_FALSE(Shown("Panel"));
    Run(0.2f, 2);
    EXPECT_FALSE(Shown("Panel"));
    // False asks for no report, so the list of results stays empty.
    lock.Close(false);
    Run(0.2f, 5);
    EXPECT_FALSE(Shown("Lock"));
    EXPECT_FALSE(Shown("Panel"));
    EXPECT_TRUE(results.empty());
}

// The last two arguments of ShowMsg are the time-out and how long its text stays. Two frames of
// 0.25 s reach 0.5 s and the panel; six more reach 2 s and the time-out; four more use up the
// text's second and close the lock.
TEST_F(WaitLockTest, ItShowsAfterTheDelayReportsTheTimeOutShowsItsTextThenCloses)
{
    CtrlWaitLock& lock = MakeLock();
    lock.ShowMsg("waiting", "too slow", Record(), 2.0f, 1.0f);
    Run(0.25f, 2);
    EXPECT_TRUE(Shown("Panel"));
    EXPECT_TRUE(Shown("Spin"));
    Run(0.25f, 6);
    ASSERT_EQ(results, std::vector<int>{2}) << "result 2 at the time-out";
    EXPECT_EQ(TextOf("Msg"), "too slow");
    EXPECT_FALSE(Shown("Spin")) << "the time-out text takes the spinner's place";
    EXPECT_TRUE(Shown("Lock"));
    EXPECT_TRUE(lock.IsShowingTimeoutText());
    Run(0.25f, 4);
    EXPECT_FALSE(Shown("Lock")) << "closed after the text's second";
    EXPECT_EQ(results.size(), 1u);
}

// With no text to show, the three seconds meant for it are skipped and the lock closes in the
// frame of the time-out, after 4 × 0.25 s. The callback comes before the close, so it still finds
// the lock active.
TEST_F(WaitLockTest, AnEmptyTimeOutTextClosesRightAfterTheCallback)
{
    CtrlWaitLock& lock = MakeLock();
    lock.ShowMsg("waiting", "", Record(), 1.0f, 3.0f);
    Run(0.25f, 4);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(activeAtCallback);
    EXPECT_FALSE(Shown("Lock"));
    EXPECT_FALSE(lock.IsRunning());
}

// The lock is closed after 0.75 s with its panel up, well before the time-out at 5 s. With notify
// set, the caller gets the same result 2 as from a time-out.
TEST_F(WaitLockTest, CloseReportsTheTimeOutResultOnlyWhenAskedTo)
{
    struct Case
    {
        bool notify;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{true, {2}}, Case{false, {}}})
    {
        results.clear();
        CtrlWaitLock& lock = MakeLock();
        lock.ShowMsg("waiting", "too slow", Record(), 5.0f, 1.0f);
        Run(0.25f, 3);
        lock.Close(c.notify);
        EXPECT_EQ(results, c.expected) << c.notify;
        EXPECT_FALSE(Shown("Lock"));
        // Another 7.5 s carry the clock past the 5 s time-out, so a timer that survived the close
        // would add a second result.
        Run(0.25f, 30);
        EXPECT_EQ(results, c.expected) << "a closed lock never times out";
    }
}

// ---- Countdown ----

TEST_F(ControlTest, ACountdownShowsEachSecondThenItsFinishedTextAndCallsBackOnce)
{
    // The {0} takes the seconds left. Text 501 serves both countdowns as the finished text, and
    // 502 is a second format that tells the restarted countdown from the first.
    StrDefConfig::SetStr(500, "{0} s");
    StrDefConfig::SetStr(501, "done");
    StrDefConfig::SetStr(502, "again {0}");
    Build("Canvas: Canvas\n  Count: Text size=200x40\n");
    CtrlShowCountDown& countdown = AttachKit<CtrlShowCountDown>("Count", [this](CtrlShowCountDown& c)
                                                                { c.SetText(&Get<OrvaneEngine::UI::Text>("Count")); });
    int finished = 0;
    countdown.StartCountdown(500, 501, 3, [&] { ++finished; });
    // Read before any time passes, so it shows that StartCountdown writes the first text itself
    // rather than in the next frame.
    std::vector<std::string> shown{TextOf("Count")};
    // Three seconds end the countdown; the fourth frame checks that the finished text stays and
    // the callback does not run again.
    for (int i = 0; i < 4; ++i)
    {
        Run(1.0f);
        shown.push_back(TextOf("Count"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3 s", "2 s", "1 s", "done", "done"}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(countdown.get_IsCountdowning());
    EXPECT_EQ(countdown.GetLeaveTime(), 0);

    // This countdown is replaced after one of its three seconds, so its callback must never run:
    // the count stays at 1 from the first countdown.
    countdown.StartCountdown(500, 501, 3, [&] { ++finished; });
    Run(1.0f);
    countdown.StartCountdown(502, 501, 10, [&] { ++finished; });
    EXPECT_EQ(TextOf("Count"), "again 10") << "a restart shows its own format and seconds at once";
    // Half a second is not a whole one, so ten seconds are still left.
    Run(0.5f);
    EXPECT_EQ(countdown.GetLeaveTime(), 10);
    EXPECT_EQ(finished, 1);
}

// Each text fails in its own way: an argument that is not there, a brace that is not closed, and a
// field width too large to accept. None may throw out of StartCountdown or out of a later frame;
// the raw text is shown in place of the number.
TEST_F(ControlTest, ACountdownWhoseTextIsNoFormatShowsTheTextAndStillEnds)
{
    // The string table comes with the downloaded resources; a text of it that is no format
    // must not stop the countdown or its caller.
    const std::vector<std::string> formats = {"{1} s", "{0 s", "{0,20000} s"};
    StrDefConfig::SetStr(501, "done");
    Build("Canvas: Canvas\n  Count0: Text size=200x40\n  Count1: Text size=200x40\n  Count2: Text size=200x40\n");
    // Shared by the three countdowns, so 3 at the end, with every text reading "done", means that
    // each has finished.
    int finished = 0;
    for (size_t i = 0; i < formats.size(); ++i)
    {
        SCOPED_TRACE(formats[i]);
        const std::string name = "Count" + std::to_string(i);
        StrDefConfig::SetStr(static_cast<int>(510 + i), formats[i]);
        CtrlShowCountDown& countdown = AttachKit<CtrlShowCountDown>(name, [&](CtrlShowCountDown& c)
                                                                    { c.SetText(&Get<OrvaneEngine::UI::Text>(name)); });
        EXPECT_NO_THROW(countdown.StartCountdown(static_cast<uint32_t>(510 + i), 501, 2, [&] { ++finished; }));
        EXPECT_EQ(TextOf(name), formats[i]);
        EXPECT_TRUE(countdown.get_IsCountdowning());
    }
    // The first second updates each text again, so the bad format is met a second time, now inside
    // a frame rather than in the call that started it.
    EXPECT_NO_THROW(Run(1.0f));
    for (size_t i = 0; i < formats.size(); ++i)
        EXPECT_EQ(TextOf("Count" + std::to_string(i)), formats[i]);
    EXPECT_NO_THROW(Run(1.0f));
    for (size_t i = 0; i < formats.size(); ++i)
        EXPECT_EQ(TextOf("Count" + std::to_string(i)), "done");
    EXPECT_EQ(finished, 3);
}

// ---- Fake progress ----

TEST_F(ControlTest, FakeProgressSlowsDownOnItsSeventyFirstFrameAndFinishesWithinTwoFrames)
{
    Build("Canvas: Canvas\n  Bar: Image size=200x20\n");
    auto& fill = Get<OrvaneEngine::UI::Image>("Bar");
    CtrlFakeProgress& progress = AttachKit<CtrlFakeProgress>("Bar", [&](CtrlFakeProgress& p) { p.SetFill(&fill); });
    progress.BeginPg();
    // Update is called directly, so each call is exactly one frame and the clock has no say in the
    // count.
    for (int i = 0; i < 70; ++i)
        progress.Update();
    EXPECT_LT(fill.get_fillAmount(), 0.7f) << "70 single-precision steps of 0.01 stay below 0.7";
    EXPECT_EQ(progress.GetState(), 0);
    // The fill crosses 0.7 in this call, which moves the state from 0 to 1. From here a frame adds
    // 0.001 instead of 0.01.
    progress.Update();
    EXPECT_GE(fill.get_fillAmount(), 0.7f);
    EXPECT_EQ(progress.GetState(), 1);
    const float slow = fill.get_fillAmount();
    progress.Update();
    EXPECT_FLOAT_EQ(fill.get_fillAmount(), slow + 0.001f);

    // FinishPg does not hide the bar at once: one more frame still shows it, and the second sets
    // the fill to exactly 1 and hides it.
    progress.FinishPg();
    progress.Update();
    EXPECT_TRUE(Shown("Bar"));
    progress.Update();
    EXPECT_EQ(fill.get_fillAmount(), 1.0f);
    EXPECT_FALSE(Shown("Bar"));
}

// ---- Spinner ----

TEST_F(ControlTest, ASpinnerTurnsInWholeStepsAndCarriesTheRestToTheNextFrame)
{
    // The spinner's last step time is compared with absolute values below, so the clock is set to
    // 0 before the spinner is attached.
    clock.gameTime = 0.0f;
    Build("Canvas: Canvas\n  Spin: size=40x40\n");
    AttachKit<CtrlWaitAni>("Spin");
    const OrvaneEngine::TransformRef spin(Handle("Spin").get_transform());
    // A step takes 0.01 s, so 0.035 s hold three, and the last step time moves to 0.03 rather than
    // to 0.035. Negative angles read back from 360 downwards, hence 345.
    Run(0.035f);
    EXPECT_NEAR(spin.get_localEulerAngles().z, 360.0f - 15.0f, 1e-3f) << "3 steps of -5 degrees";
    EXPECT_NEAR(Get<CtrlWaitAni>("Spin").GetLastStepTime(), 0.03f, 1e-6f) << "0.005 s kept";
    // The clock is at 0.041 and the last step at 0.03; the 0.011 s between them make one step and
    // move the last step to 0.04.
    Run(0.006f);
    EXPECT_NEAR(spin.get_localEulerAngles().z, 360.0f - 20.0f, 1e-3f) << "the kept 0.005 s make a step with 0.006";
    // At 0.045 only 0.005 s have gathered since 0.04, so the spinner stays where it is.
    Run(0.004f);
    EXPECT_NEAR(spin.get_localEulerAngles().z, 360.0f - 20.0f, 1e-3f);
}

// ---- Frame animation ----

TEST_F(ControlTest, AFrameAnimationStepsThroughItsSpritesAndAnEmptyListLeavesTheImageAlone)
{
    auto texture = Scripting::New<OrvaneEngine::Texture2D>(2, 2, OrvaneEngine::kTextureFormatARGB32, false);
    std::vector<ScriptRef<OrvaneEngine::Sprite>> sprites;
    // The three sprites look alike but are separate objects; the test tells them apart by address.
    for (int i = 0; i < 3; ++i)
        sprites.push_back(OrvaneEngine::Sprite::Create(
            texture.Get(), OrvaneEngine::Rect(0, 0, 2, 2), OrvaneEngine::Vector2(0.5f, 0.5f), 100.0f, 0,
            OrvaneEngine::SpriteMeshType::FullRect, OrvaneEngine::Vector4()));
    Build("Canvas: Canvas\n  Still: Image size=20x20\n  Anim: Image size=20x20\n");
    Get<OrvaneEngine::UI::Image>("Still").set_sprite(sprites[2].Get());
    // Attached without any sprites: the image must keep the sprite it was given just before,
    // through all eight frames.
    AttachKit<ImageAni>("Still");
    AttachKit<ImageAni>("Anim", [&](ImageAni& ani) { ani.SetSprites(sprites); });
    std::vector<OrvaneEngine::Sprite*> shown;
    // Starting again from 0 drops the remainder. Frame 2 reaches 0.30 and steps, then frame 4 does
    // so again. Were the 0.10 left over carried on, frame 3 would already reach 0.25 and step.
    for (int i = 0; i < 8; ++i)
    {
        Run(0.15f);
        shown.push_back(Get<OrvaneEngine::UI::Image>("Anim").get_sprite());
    }
    // 0.15 s frames: the time passes 0.2 on every second frame and starts again from 0.
    const std::vector<OrvaneEngine::Sprite*> expected{sprites[0].Get(), sprites[1].Get(), sprites[1].Get(),
                                                      sprites[2].Get(), sprites[2].Get(), sprites[0].Get(),
                                                      sprites[0].Get(), sprites[1].Get()};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Get<OrvaneEngine::UI::Image>("Still").get_sprite(), sprites[2].Get());
}

// ---- Switch ----

class SwitchTest : public ControlTest
{
protected:
    // The switch is 120 wide and its knob 40, so the knob rests at (120 - 40) / 2 = 40 on either
    // side of the centre.
    CtrlSwitch& MakeSwitch()
    {
        Build("Canvas: Canvas\n  Switch: size=120x50\n    On: size=120x50\n    Off: size=120x50\n"
              "    Knob: size=40x40\n    Wait: size=40x40\n");
        return AttachKit<CtrlSwitch>("Switch", [this](CtrlSwitch& s)
                                     { s.SetParts(Rect("On"), Rect("Off"), Rect("Knob"), Rect("Wait")); });
    }
    // The local position is measured from the switch's centre, so off and on differ only in sign.
    float KnobX() { return OrvaneEngine::TransformRef(Handle("Knob").get_transform()).get_localPosition().x; }
    // Joins the names of the visible parts in a fixed order, so one comparison checks both what is
    // shown and what is hidden.
    std::string Visible()
    {
        std::string shown;
        for (const char* part : {"On", "Off", "Knob", "Wait"})
            if (Shown(part))
                shown += std::string(shown.empty() ? "" : " ") + part;
        return shown;
    }
};

// A slide takes 0.5 s, so five frames of 0.1 s complete it. A touch while waiting goes to on, and
// a touch while on goes straight to off without waiting in between.
TEST_F(SwitchTest, TouchesGoOffWaitingOnOffWithTheKnobHiddenWhileWaitingAndSlidingToItsSide)
{
    CtrlSwitch& control = MakeSwitch();
    EXPECT_EQ(control.GetKnobOffPosition().x, -40.0f);
    EXPECT_EQ(control.GetKnobOnPosition().x, 40.0f);
    Run(0.1f, 5);
    EXPECT_EQ(Visible(), "Off Knob");
    EXPECT_NEAR(KnobX(), -40.0f, 1e-4f);

    control.OnTouch();
    EXPECT_EQ(control.get_SwitchState(), EnumSwitchState::Waiting);
    EXPECT_EQ(Visible(), "Wait");
    Run(0.1f, 5);
    EXPECT_NEAR(KnobX(), -40.0f, 1e-4f) << "waiting moves nothing";

    control.OnTouch();
    EXPECT_EQ(control.get_SwitchState(), EnumSwitchState::On);
    EXPECT_EQ(Visible(), "On Knob");
    // One frame is a fifth of the slide: sin(0.2 × 90°) is about 0.309, so the knob has covered
    // about 24.7 of its 80 units and stands near -15.3. A linear slide would stand at -24.
    Run(0.1f);
    EXPECT_NEAR(KnobX(), -40.0f + 80.0f * std::sin(0.2f * 3.14159265f / 2.0f), 1e-3f)
        << "a fifth of the time on the ease-out sine";
    Run(0.1f, 4);
    EXPECT_NEAR(KnobX(), 40.0f, 1e-4f) << "at its on position after 0.5 s";

    control.OnTouch();
    EXPECT_EQ(control.get_SwitchState(), EnumSwitchState::Off);
    Run(0.1f, 5);
    EXPECT_NEAR(KnobX(), -40.0f, 1e-4f);
}

// A number outside the enum is stored as given, but neither the visible parts nor the knob react
// to it. The next touch leads to off, so the switch cannot get stuck in such a state.
TEST_F(SwitchTest, AnUnknownStateIsKeptShowsNothingNewAndTheNextTouchTurnsItOff)
{
    CtrlSwitch& control = MakeSwitch();
    control.set_SwitchState(EnumSwitchState::On);
    Run(0.1f, 5);
    const std::string before = Visible();
    control.set_SwitchState(static_cast<EnumSwitchState>(5));
    EXPECT_EQ(static_cast<int>(control.get_SwitchState()), 5);
    Run(0.1f, 5);
    EXPECT_EQ(Visible(), before);
    EXPECT_NEAR(KnobX(), 40.0f, 1e-4f);
    control.OnTouch();
    EXPECT_EQ(control.get_SwitchState(), EnumSwitchState::Off);
}

// ---- Clock ----

TEST_F(ControlTest, TheClockWritesTheLocalDateAndTimeWhenItAwakes)
{
    // Ten characters of date, a space and five of time make 16. The length is checked rather than
    // the text, since the local time of second 0 depends on the time zone.
    EXPECT_EQ(TimeWidget::FormatLocalTime(0).size(), 16u);
    Build("Canvas: Canvas\n  Clock: Text size=200x40\n");
    // No frame is run before the text is read, so the widget must have its text part before it
    // awakes; the callback given to AttachKit sees to that.
    AttachKit<TimeWidget>("Clock", [this](TimeWidget& clock) { clock.SetText(&Get<OrvaneEngine::UI::Text>("Clock")); });
    EXPECT_TRUE(std::regex_match(TextOf("Clock"), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2})"))) << TextOf("Clock");
}

// ---- Battery ----

TEST_F(ControlTest, TheBatteryGaugeFillsToThePlatformsLevelAndRefreshesEveryThirtyFrames)
{
    float level = 0.25f;
    PlatFormFunc::Natives natives;
    // The lambda reads the local variable by reference, so the test can change the level later.
    // The natives are therefore cleared at the end of the test, before that variable is gone.
    natives.getBatteryQuantity = [&] { return level; };
    PlatFormFunc::SetNatives(natives);
    Build("Canvas: Canvas\n  Battery: size=40x20\n    Fill: Image size=40x20\n");
    auto& fill = Get<OrvaneEngine::UI::Image>("Fill");
    AttachKit<BatteryStat>("Battery", [&](BatteryStat& b) { b.SetGraphics(nullptr, &fill); });
    // Attaching alone fills the gauge; it does not wait for the first thirty frames.
    EXPECT_EQ(fill.get_fillAmount(), 0.25f);
    level = 0.75f;
    // Twenty-nine frames still show the old level although the platform already reports 0.75, and
    // the thirtieth reads it. Frames are counted here, not seconds.
    Run(0.1f, 29);
    EXPECT_EQ(fill.get_fillAmount(), 0.25f);
    Run(0.1f);
    EXPECT_EQ(fill.get_fillAmount(), 0.75f);
    PlatFormFunc::SetNatives({});
}
} // namespace
