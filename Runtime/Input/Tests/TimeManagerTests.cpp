/*
 * Runs the time manager against a hand-set clock and checks how long each frame counts as, how the
 * fixed steps catch up with it, and how the three settings are limited and stored. A frame is
 * Update followed by StepFixedTime until that returns false. While it returns true the getters
 * answer for the fixed step, and afterwards for the frame again. The first two frames after a
 * reset follow rules of their own, so tests about ordinary frames begin with WarmUp.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>

using namespace ObjectModelTesting;
using namespace ObjectTransferTesting;

namespace
{
class TimeManagerTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        time = Produce<TimeManager>();
        time->Reset();
        // No frame is run here, unlike in a warmed-up test, because several tests check the very
        // first frame after the reset.
        time->ResetTime(true);
    }

    // One frame at the given clock reading: the time step, then the fixed-step loop as the
    // frame runs it. Returns the number of fixed steps.
    int Frame(double now)
    {
        clock.Set(now);
        time->Update();
        int steps = 0;
        // Has to run until false: the refusing call also leaves fixed mode, and only then does
        // GetDeltaTime give the frame's own delta again.
        while (time->StepFixedTime())
            ++steps;
        return steps;
    }

    // The frame after the reset and the one after it (which counts as the first after a
    // pause: a nominal 0.02 s); from then on game time is the clock minus 99.98 s.
    void WarmUp()
    {
        // The first frame advances nothing and the second by the nominal 0.02 s. The clock also
        // moves by 0.02 s here, so game time and clock keep the constant distance of 99.98 that
        // the tests calculate with.
        Frame(99.98);
        Frame(100.0);
        ASSERT_NEAR(time->GetCurTime(), 0.02, 1e-12);
    }

    ManualClock clock{99.98};
    TimeManager* time = nullptr;
};
} // namespace

TEST_F(TimeManagerTest, TheFirstFrameAfterAResetAdvancesOnlyTheCountsAndRunsOneStillFixedStep)
{
    clock.Set(100.23);
    time->Update();
    EXPECT_EQ(time->GetFrameCount(), 1);
    EXPECT_EQ(time->GetRenderFrameCount(), 1);
    // The time since the reset, 100.23 - 99.98 = 0.25, goes into the unscaled time only. Game time
    // stays at 0, though the delta already reads the nominal 0.02.
    EXPECT_NEAR(time->GetUnscaledTime(), 0.25, 1e-9);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);

    // The first step runs at fixed time 0 without moving the fixed clock, so fixed updates run
    // once before any game time has passed. The second call finds nothing due and ends the loop.
    EXPECT_TRUE(time->StepFixedTime());
    EXPECT_TRUE(time->IsUsingFixedTimeStep());
    EXPECT_EQ(time->GetFixedTime(), 0.0);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f); // the fixed record is active
    EXPECT_FALSE(time->StepFixedTime());
    EXPECT_FALSE(time->IsUsingFixedTimeStep());
}

TEST_F(TimeManagerTest, AtScaleOneTheTimeIsTheRealElapsedTimeExactly)
{
    WarmUp();
    const double now = 100.016;
    Frame(now);
    // Compared exactly: at scale 1 game time is the clock minus its offset, 100.016 - 99.98, and
    // not a sum of rounded deltas that would drift over a long session.
    EXPECT_EQ(time->GetCurTime(), now - 99.98);
    EXPECT_EQ(time->GetDeltaTime(), static_cast<float>((now - 99.98) - 0.02));
    EXPECT_FLOAT_EQ(time->GetInvDeltaTime(), 1.0f / time->GetDeltaTime());

    time->SetTimeScale(0.5f);
    Frame(now + 0.016);
    // At half speed 0.016 s of real time add 0.008 s.
    EXPECT_NEAR(time->GetCurTime(), (now - 99.98) + 0.008, 1e-9);
}

TEST_F(TimeManagerTest, AtScaleZeroTimeStandsAndOnlyTheFrameAfterTheResetRunsAFixedStep)
{
    time->SetTimeScale(0.0f);
    EXPECT_EQ(Frame(100.0), 1);
    for (int i = 1; i <= 5; ++i)
    {
        EXPECT_EQ(Frame(100.0 + 0.1 * i), 0) << i;
        EXPECT_EQ(time->GetCurTime(), 0.0);
        EXPECT_EQ(time->GetDeltaTime(), 0.0f);
        // A zero delta has no inverse, so 1 is returned in place of a division by zero.
        EXPECT_EQ(time->GetInvDeltaTime(), 1.0f);
    }
    // 100.5 - 99.98 = 0.52: neither the scale nor the standing game time holds the unscaled time
    // back.
    EXPECT_NEAR(time->GetUnscaledTime(), 0.52, 1e-9); // the real clock still runs
}

TEST_F(TimeManagerTest, AHitchAdvancesByTheMaximumTimestepAndRunsSixteenOrSeventeenSteps)
{
    WarmUp();
    const double before = time->GetCurTime();
    const int steps = Frame(102.0);
    // The clock jumps by 2 s but the frame counts as 1/3 s, which holds 16.67 fixed steps of 0.02
    // s. Whether 16 or 17 run depends on how far the fixed clock trailed before. Without the limit
    // about 100 would be due.
    EXPECT_TRUE(steps == 16 || steps == 17) << steps;
    EXPECT_DOUBLE_EQ(time->GetCurTime() - before, static_cast<double>(1.0f / 3.0f));
    // The fixed clock trails the dynamic one by less than one step.
    EXPECT_LT(time->GetDynamicTime() - time->GetFixedTime(), 0.02);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 1.0f / 3.0f); // the dynamic record is active again

    // Game time follows real time from the hitch on: the next 16 ms frame is 16 ms long.
    Frame(102.016);
    // The part of the hitch beyond 1/3 s is dropped for good and not caught up in later frames.
    EXPECT_NEAR(time->GetDeltaTime(), 0.016, 1e-6);
    EXPECT_EQ(Frame(102.017), 0); // less than a fixed step since the last one ran
}

TEST_F(TimeManagerTest, ACaptureRateAdvancesByItsFrameLengthWhateverTheClockSays)
{
    time->SetCaptureFramerate(30);
    time->SetTimeScale(2.0f);
    Frame(100.0); // even the frame after the reset
    // One frame is 1/30 s times the scale of 2, even here, where an ordinary frame after a reset
    // would not advance.
    EXPECT_DOUBLE_EQ(time->GetCurTime(), 2.0 / 30.0);
    Frame(100.0);
    // The clock stood still in the frame before and jumps 50 s in this one, yet both count as 2/30
    // s, and the maximum timestep plays no part.
    Frame(150.0);
    EXPECT_DOUBLE_EQ(time->GetCurTime(), 3 * (2.0 / 30.0));
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), static_cast<float>(2.0 / 30.0));
}

TEST_F(TimeManagerTest, TheFrameAfterAPauseAdvancesByTheNominalStepAndRestartsTheSmoothing)
{
    WarmUp();
    Frame(100.05);
    Frame(100.10);
    // Two ordinary frames have built the weight up, so the zero expected after the pause is a real
    // restart.
    EXPECT_GT(time->GetDynamicTimeHolder().m_SmoothingWeight, 0.3f);

    time->SetTimeScale(1.5f);
    time->SetPause(true);
    const double before = time->GetCurTime();
    Frame(130.0); // thirty seconds in the background
    // The 29.9 s on the clock are replaced by the nominal 0.02 s, and the scale still applies:
    // 0.02 * 1.5 = 0.03.
    EXPECT_NEAR(time->GetCurTime() - before, 0.02 * 1.5, 1e-7);
    EXPECT_EQ(time->GetDynamicTimeHolder().m_SmoothingWeight, 0.0f);

    // The smoothed delta then starts from the first frame's delta again.
    const double resumed = time->GetCurTime();
    Frame(130.02);
    // Back to real time: 0.02 s on the clock times 1.5. With the weight restarted from 0, the
    // smoothed delta equals this frame's delta and carries nothing over from before the pause.
    EXPECT_NEAR(time->GetCurTime() - resumed, 0.03, 1e-6);
    EXPECT_FLOAT_EQ(time->GetSmoothDeltaTime(), time->GetDeltaTime());
}

TEST_F(TimeManagerTest, ALoadedSceneNeverBecomesAFramesDelta)
{
    WarmUp();
    Frame(100.2);
    time->DidFinishLoadingScene();
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.0, 1e-12);
    const double before = time->GetCurTime();
    Frame(105.0); // the load took five seconds
    // The first frame after a load advances nothing, so the five seconds reach neither game time
    // nor a script's delta.
    EXPECT_EQ(time->GetCurTime(), before);
    Frame(105.01);
    // The clock moved by only 0.01 s, but this frame counts as the nominal 0.02 s.
    EXPECT_NEAR(time->GetCurTime() - before, 0.02, 1e-9); // the frame after a pause
}

TEST_F(TimeManagerTest, SettersClampOrRefuse)
{
    using Setting = std::optional<float>; // empty: not set
    struct Case
    {
        const char* what;
        Setting fixed, maximum, scale; // applied in this order
        // The fixed step is clamped to 0.0001 to 10, and the maximum is never below it: a step of
        // 20 becomes 10 and lifts the maximum from 1/3 to 10. A scale outside 0 to 100 is refused,
        // not clamped, and the old one stays.
        float expectFixed, expectMaximum, expectScale;
        const char* expectLog; // nullptr: nothing logged
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float third = 1.0f / 3.0f;
    const char* scaleError = "Time.timeScale is out of range. Needs to be between 0 and 100.";
    const Setting none;
    const Case cases[] = {
        {"fixed 0", 0.0f, none, none, 0.0001f, third, 1.0f, nullptr},
        {"fixed 20", 20.0f, none, none, 10.0f, 10.0f, 1.0f, nullptr},
        {"fixed 0.5 raises the maximum", 0.5f, none, none, 0.5f, 0.5f, 1.0f, nullptr},
        {"fixed NaN keeps the last step", nan, none, none, 0.02f, third, 1.0f, "not a number"},
        {"fixed infinity", inf, none, none, 10.0f, 10.0f, 1.0f, "infinite"},
        {"fixed minus infinity", -inf, none, none, 0.0001f, third, 1.0f, "infinite"},
        {"maximum below the fixed step", none, 0.01f, none, 0.02f, 0.02f, 1.0f, nullptr},
        {"maximum NaN", none, nan, none, 0.02f, third, 1.0f, "finite"},
        {"maximum infinity", none, inf, none, 0.02f, third, 1.0f, "finite"},
        {"scale -1", none, none, -1.0f, 0.02f, third, 1.0f, scaleError},
        {"scale 101", none, none, 101.0f, 0.02f, third, 1.0f, scaleError},
        {"scale NaN", none, none, nan, 0.02f, third, 1.0f, scaleError},
        {"scale infinity", none, none, inf, 0.02f, third, 1.0f, scaleError},
        {"scale 100", none, none, 100.0f, 0.02f, third, 100.0f, nullptr},
        {"scale 0", none, none, 0.0f, 0.02f, third, 0.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Back to 0.02, 1/3 and 1, so that each row starts from the defaults and not from the row
        // before.
        time->Reset();
        CapturedLog log;
        if (c.fixed)
            time->SetFixedDeltaTime(*c.fixed);
        if (c.maximum)
            time->SetMaximumDeltaTime(*c.maximum);
        if (c.scale)
            time->SetTimeScale(*c.scale);
        EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), c.expectFixed);
        EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), c.expectMaximum);
        EXPECT_FLOAT_EQ(time->GetTimeScale(), c.expectScale);
        if (c.fixed)
        {
            // The inverse is stored beside the step, so the setter has to update both, also when
            // it clamps or refuses the value.
            EXPECT_FLOAT_EQ(time->GetFixedTimeHolder().m_InvDeltaTime * time->GetFixedDeltaTime(), 1.0f);
        }
        if (c.expectLog != nullptr)
            EXPECT_TRUE(log.Contains(c.expectLog)) << log.Text();
        else
            EXPECT_EQ(log.Text(), "");
    }
}

namespace time_manager_bad_values
{
// Frames run after a bad value must still end their fixed loops: at most the frame's advance
// over the smallest fixed step. The cap only stops a broken loop so the test can fail.
constexpr int kStepCap = 200000;
// A result equal to kStepCap means the loop was cut off. The longest legitimate one is far
// shorter: with the smallest step, 0.0001 s, a frame of 0.05 s takes about 500 steps.
int BoundedFixedSteps(TimeManager& time)
{
    int steps = 0;
    while (steps < kStepCap && time.StepFixedTime())
        ++steps;
    return steps;
}
} // namespace time_manager_bad_values

TEST_F(TimeManagerTest, TheFixedLoopEndsAfterEveryBadValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::function<void(TimeManager&)> settings[] = {
        [&](TimeManager& t) { t.SetFixedDeltaTime(nan); },   [&](TimeManager& t) { t.SetFixedDeltaTime(inf); },
        [&](TimeManager& t) { t.SetFixedDeltaTime(-inf); },  [&](TimeManager& t) { t.SetMaximumDeltaTime(nan); },
        [&](TimeManager& t) { t.SetMaximumDeltaTime(inf); }, [&](TimeManager& t) { t.SetTimeScale(nan); },
        [&](TimeManager& t) { t.SetTimeScale(inf); },
    };
    for (size_t i = 0; i < std::size(settings); ++i)
    {
        SCOPED_TRACE(i);
        time->Reset();
        time->ResetTime(true);
        clock.Set(99.98);
        WarmUp();
        CapturedLog log;
        // Applied after the warm-up, so the bad value meets clocks that are already running.
        settings[i](*time);
        double now = 100.0;
        for (int frame = 0; frame < 5; ++frame)
        {
            now += 0.05;
            clock.Set(now);
            time->Update();
            const int steps = time_manager_bad_values::BoundedFixedSteps(*time);
            EXPECT_LT(steps, time_manager_bad_values::kStepCap);
            // Checked apart from the step count, because comparisons with NaN are false: a loop
            // could end promptly and still leave a clock that never recovers.
            EXPECT_TRUE(std::isfinite(time->GetFixedTime()));
            EXPECT_TRUE(std::isfinite(time->GetCurTime()));
        }
    }
}

TEST_F(TimeManagerTest, TheThreeSettingsRoundTripInEveryReadAndAreCheckedAfterLoading)
{
    time->SetFixedDeltaTime(0.05f);
    time->SetMaximumDeltaTime(0.25f);
    time->SetTimeScale(0.75f);
    const dynamic_array<uint8_t> bytes = WriteObject(*time);
    // Three floats of four bytes, in the order fixed step, maximum, scale. Everything else in the
    // manager is derived or belongs to the running session and is not stored.
    ASSERT_EQ(bytes.size(), 12u);
    float stored[3];
    std::memcpy(stored, bytes.data(), sizeof(stored));
    EXPECT_EQ(stored[0], 0.05f);
    EXPECT_EQ(stored[1], 0.25f);
    EXPECT_EQ(stored[2], 0.75f);

    TypeTree tree;
    GenerateObjectTree(*time, tree);
    for (const char* name : {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"})
    {
        TypeTreeIterator node = FindNode(tree.Root(), name);
        ASSERT_FALSE(node.IsNull()) << name;
        EXPECT_STREQ(node.Type(), "float") << name;
        // Compared with the whole mask, so each of its bits has to be set and not just one.
        EXPECT_EQ(node.GetNode().m_MetaFlag & kSimpleEditorMask, kSimpleEditorMask) << name;
    }

    ExpectRoundTripsAllWays<TimeManager>(
        *time, [] { return Produce<TimeManager>(); },
        [](TimeManager& loaded)
        {
            // The inverse and the smoothed delta are not among the stored bytes. They are checked
            // after this call, as 1 / 0.05 = 20 and 0.05.
            loaded.AwakeFromLoad(kDidLoadFromDisk);
            EXPECT_FLOAT_EQ(loaded.GetFixedDeltaTime(), 0.05f);
            EXPECT_FLOAT_EQ(loaded.GetFixedTimeHolder().m_InvDeltaTime, 20.0f);
            EXPECT_FLOAT_EQ(loaded.GetFixedTimeHolder().m_SmoothDeltaTime, 0.05f);
            EXPECT_FLOAT_EQ(loaded.GetMaximumDeltaTime(), 0.25f);
            EXPECT_FLOAT_EQ(loaded.GetTimeScale(), 0.75f);
        });

    // Stored values out of range, not numbers or infinite are brought inside the invariants by
    // the consistency check.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Stored
    {
        float fixed, maximum, scale;
        float expectFixed, expectMaximum, expectScale;
    };
    // A NaN falls back to the default of its setting, 0.02 or 1, and a maximum that is not finite
    // to 1/3. Other values are clamped, and the maximum is lifted to the fixed step. Unlike the
    // setter, which refuses a bad scale, this check clamps it: 1000 becomes 100, and -3 becomes 0.
    const Stored storedRows[] = {
        {0.0f, 0.0f, 1.0f, 0.0001f, 0.0001f, 1.0f},   {nan, 0.5f, 1.0f, 0.02f, 0.5f, 1.0f},
        {inf, 0.5f, 1.0f, 10.0f, 10.0f, 1.0f},        {0.02f, nan, 1.0f, 0.02f, 1.0f / 3.0f, 1.0f},
        {0.02f, inf, 1.0f, 0.02f, 1.0f / 3.0f, 1.0f}, {0.02f, 0.5f, nan, 0.02f, 0.5f, 1.0f},
        {0.02f, 0.5f, 1000.0f, 0.02f, 0.5f, 100.0f},  {0.02f, 0.5f, -3.0f, 0.02f, 0.5f, 0.0f},
        {0.02f, 0.5f, -inf, 0.02f, 0.5f, 0.0f},
    };
    for (const Stored& row : storedRows)
    {
        SCOPED_TRACE(testing::Message() << row.fixed << " " << row.maximum << " " << row.scale);
        // The bytes are put together by hand, since the setters would clamp or refuse such values
        // before they could be written.
        const float bad[3] = {row.fixed, row.maximum, row.scale};
        dynamic_array<uint8_t> badBytes(sizeof(bad));
        std::memcpy(badBytes.data(), bad, sizeof(bad));
        TimeManager* loaded = Produce<TimeManager>();
        ReadObject<false>(*loaded, badBytes);
        CapturedLog log;
        loaded->CheckConsistency();
        EXPECT_FLOAT_EQ(loaded->GetFixedDeltaTime(), row.expectFixed);
        EXPECT_FLOAT_EQ(loaded->GetMaximumDeltaTime(), row.expectMaximum);
        EXPECT_FLOAT_EQ(loaded->GetTimeScale(), row.expectScale);
    }
}
