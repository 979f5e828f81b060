/*
 * Checks the script-side Time properties against a native TimeManager driven by a clock that moves
 * only when a test moves it. The fixture creates the manager, resets it and registers it in the
 * manager context, where the static Time calls find it. Tests advance frames with Update and run
 * fixed steps with StepFixedTime, then compare what scripts would read.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ScriptingApiTesting
{
namespace
{
using OrvaneEngine::Time;

class TimeTest : public ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        manager =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        manager->ResetTime(true);
        SetManagerPtrInContext(ManagerContext::kTimeManager, manager);
    }
    void TearDown() override
    {
        // Unregistered before the base class tears down, so the context does not keep a pointer to
        // this test's manager.
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        ScriptingApiTest::TearDown();
    }

    // Members are built before SetUp runs, so ResetTime already sees 99.98 as the current time.
    ManualClock clock{99.98};
    TimeManager* manager = nullptr;
};

TEST_F(TimeTest, SettersClampAndRefuse)
{
    // NaN marks a setter that is not called, because 0 and negative numbers are real inputs here.
    // It never compares equal to itself, hence the isnan tests below.
    const float kNotSet = std::nanf("");
    struct Case
    {
        const char* what;
        float maximumFirst, fixed, maximum, scale;
        float expectFixed, expectMaximum, expectScale;
        bool expectError;
    };
    // A fixed step is clamped to 0.0001..10, and the maximum is never left below it: fixed 100
    // becomes 10 and lifts the maximum from 1/3 to 10. A time scale out of range is refused
    // instead of clamped, so 100.5 leaves it at 1 and logs.
    const Case cases[] = {
        {"fixed 0", kNotSet, 0.0f, kNotSet, kNotSet, 0.0001f, 1 / 3.0f, 1.0f, false},
        {"fixed 100", kNotSet, 100.0f, kNotSet, kNotSet, 10.0f, 10.0f, 1.0f, false},
        {"fixed 0.5 raises a maximum of 0.1", 0.1f, 0.5f, kNotSet, kNotSet, 0.5f, 0.5f, 1.0f, false},
        {"maximum below the fixed step", kNotSet, kNotSet, 0.01f, kNotSet, 0.02f, 0.02f, 1.0f, false},
        {"scale 100", kNotSet, kNotSet, kNotSet, 100.0f, 0.02f, 1 / 3.0f, 100.0f, false},
        {"scale 100.5", kNotSet, kNotSet, kNotSet, 100.5f, 0.02f, 1 / 3.0f, 1.0f, true},
        {"scale -0.1", kNotSet, kNotSet, kNotSet, -0.1f, 0.02f, 1 / 3.0f, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        manager->Reset();
        CapturedLog log;
        // Goes first so that a maximum of 0.1 is already in force when the fixed step of 0.5
        // arrives and has to raise it.
        if (!std::isnan(c.maximumFirst))
            Time::set_maximumDeltaTime(c.maximumFirst);
        if (!std::isnan(c.fixed))
            Time::set_fixedDeltaTime(c.fixed);
        if (!std::isnan(c.maximum))
            Time::set_maximumDeltaTime(c.maximum);
        if (!std::isnan(c.scale))
            Time::set_timeScale(c.scale);
        EXPECT_FLOAT_EQ(Time::get_fixedDeltaTime(), c.expectFixed) << c.what;
        EXPECT_FLOAT_EQ(Time::get_maximumDeltaTime(), c.expectMaximum) << c.what;
        EXPECT_FLOAT_EQ(Time::get_timeScale(), c.expectScale) << c.what;
        EXPECT_EQ(log.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."), c.expectError)
            << c.what;
    }
    Time::set_captureFramerate(25);
    EXPECT_EQ(Time::get_captureFramerate(), 25);
}

TEST_F(TimeTest, InsideTheFixedStepLoopTheClockIsTheFixedOne)
{
    // The frame after the reset, the one after it (a nominal step), then a frame 0.05 s later.
    for (double now : {99.98, 100.0, 100.05})
    {
        clock.Set(now);
        manager->Update();
        // Uses up the fixed steps of the first two frames; those of the last one are kept for the
        // loop below.
        if (now < 100.05)
            while (manager->StepFixedTime())
                ;
    }
    const float frameTime = Time::get_time();
    // 0 from the first frame, the nominal 0.02 and then 0.05.
    EXPECT_NEAR(frameTime, 0.07f, 1e-5f);
    EXPECT_NEAR(Time::get_deltaTime(), 0.05f, 1e-5f);
    EXPECT_EQ(Time::get_frameCount(), manager->GetFrameCount());
    EXPECT_NEAR(Time::get_unscaledDeltaTime(), 0.05f, 1e-5f);

    int steps = 0;
    while (manager->StepFixedTime())
    {
        ++steps;
        EXPECT_FLOAT_EQ(Time::get_deltaTime(), Time::get_fixedDeltaTime());
        EXPECT_FLOAT_EQ(Time::get_time(), Time::get_fixedTime());
        EXPECT_LE(Time::get_time(), frameTime + 1e-6f);
    }
    // With steps of 0.02, fixed times 0.04 and 0.06 fit under 0.07 and 0.08 does not.
    EXPECT_EQ(steps, 2);
    // Out of the loop again: the frame clock.
    EXPECT_FLOAT_EQ(Time::get_time(), frameTime);
    // The StepFixedTime call that returned false has put the frame's values back.
    EXPECT_NEAR(Time::get_deltaTime(), 0.05f, 1e-5f);

    // Real time moves within the frame; the frame's clocks do not.
    const float before = Time::get_realtimeSinceStartup();
    clock.Advance(0.5);
    EXPECT_NEAR(Time::get_realtimeSinceStartup() - before, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(Time::get_time(), frameTime);
    // Managed code finds these functions by name, so the names must be registered exactly as
    // written.
    EXPECT_NE(mono_orvane_lookup_internal_call("OrvaneEngine.Time::set_timeScale"), nullptr);
    EXPECT_NE(mono_orvane_lookup_internal_call("OrvaneEngine.Time::get_realtimeSinceStartup"), nullptr);
}
} // namespace
} // namespace ScriptingApiTesting
