// Tweens on objects of a UI host, driven by a hand-moved clock: the ease curve, values handed
// to a named method, the end call, stopping by name, the object going away, zero durations.
#include "game/VqGUI/Tween/GuiClock.h"
#include "game/VqGUI/Tween/Tween.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "game/Global/GameScripts.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace TweenTests
{
namespace
{
using namespace VqGUI::Tween;
using VqGUI::Tween::Ease;
using OrvaneEngine::GameObjectRef;

// Records the calls a tween makes. Its methods are bound by name in SetUp, because tweens reach
// them as messages rather than through C++ calls.
struct TweenReceiver : OrvaneEngine::MonoBehaviour
{
    void OnValue(float value)
    {
        values.push_back(value);
        // Destroys the object while the tween is still inside its send, so the tween's code after
        // the call runs with its own component stopped.
        if (destroyOnValue)
            OrvaneEngine::ObjectRefBase::Destroy(OrvaneEngine::BehaviourRef(this).get_gameObject());
    }
    void OnDone() { ++done; }
    std::vector<float> values;
    int done = 0;
    bool destroyOnValue = false;
};

class TweenTest : public UITesting::UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        VqGUI::SetClockForTests(&clock);
        RegisterGUIKitClasses(GameScriptImage());
        // The bound names must match the onUpdate and onComplete strings in Args, or the messages
        // find no receiver.
        MonoClass* receiver = ManagedClassBuilder(GameScriptImage(), "TweenTests", "TweenReceiver")
                                  .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
                                  .CppType<TweenReceiver>()
                                  .Method<&TweenReceiver::OnValue>("OnValue")
                                  .Method<&TweenReceiver::OnDone>("OnDone");
        Orvane::GameObject& go = MakeRect("Target");
        Attach(go, receiver);
        target = GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go)));
        probe = FindScript<TweenReceiver>("Target");
    }
    void TearDown() override
    {
        // Removed before the fixture goes, since the global clock pointer refers to its clock
        // member.
        VqGUI::SetClockForTests(nullptr);
        UIHostTest::TearDown();
    }
    void Step(float seconds, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The clock moves first, so the frame's Update reads this step as its delta. The
            // seconds apply to each frame: Step(0.25f, 6) covers 1.5 seconds.
            clock.Advance(seconds);
            Frame();
        }
    }
    TweenArgs Args(const std::string& name, float seconds)
    {
        TweenArgs args;
        args.name = name;
        // A range of 0 to 100 makes each value sent a hundred times the eased fraction.
        args.from = 0.0f;
        args.to = 100.0f;
        args.time = seconds;
        args.easeType = kEaseOutSine;
        args.onUpdate = "OnValue";
        args.onComplete = "OnDone";
        return args;
    }

    VqGUI::ManualGuiClock clock;
    GameObjectRef target;
    TweenReceiver* probe = nullptr;
};

TEST(TweenEaseTest, EaseOutSineAndLinearAtQuarterPoints)
{
    struct Case
    {
        int ease;
        float t;
        float expected;
    };
    // Ease-out sine at 0.25 is sin(22.5 degrees), about 0.3827. The last row covers times outside
    // 0 to 1, which are clamped, and the unknown ease 99, which falls back to linear.
    const Case cases[] = {
        {kEaseOutSine, 0.0f, 0.0f}, {kEaseOutSine, 0.25f, 0.3826834f}, {kEaseOutSine, 0.5f, 0.7071068f},
        {kEaseOutSine, 1.0f, 1.0f}, {kEaseLinear, 0.25f, 0.25f},       {kEaseLinear, 0.5f, 0.5f},
        {kEaseOutSine, 1.5f, 1.0f}, {kEaseOutSine, -1.0f, 0.0f},       {99, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Ease(c.ease, c.t), c.expected, 1e-6f) << "ease " << c.ease << " at " << c.t;
}

TEST_F(TweenTest, AValueTweenHandsEachEasedValueToItsMethodAndEndsOnce)
{
    ASSERT_NE(ValueTo(target, Args("fade", 1.0f)), nullptr);
    // Quarters add up exactly in floating point, so the fourth frame lands on 1.0; the two extra
    // frames would expose a late value or a second end call.
    Step(0.25f, 6);
    ASSERT_EQ(probe->values.size(), 4u) << "four quarter frames, then the tween is gone";
    EXPECT_NEAR(probe->values[0], 38.26834f, 1e-3f);
    EXPECT_NEAR(probe->values[1], 70.71068f, 1e-3f);
    EXPECT_NEAR(probe->values[2], 92.38795f, 1e-3f);
    // Exact equality holds because the last frame sends the target itself, not an eased result.
    EXPECT_EQ(probe->values[3], 100.0f);
    EXPECT_EQ(probe->done, 1);
    EXPECT_EQ(CountRunning(target), 0);
}

TEST_F(TweenTest, StopByNameLeavesTheOtherTweensRunning)
{
    TweenArgs other = Args("other", 1.0f);
    // Without an update method this tween sends no values, so every recorded value comes from
    // "fade".
    other.onUpdate.clear();
    ValueTo(target, Args("fade", 1.0f));
    ValueTo(target, other);
    Step(0.25f);
    StopByName(target, "fade");
    // Five more frames would carry both tweens past one second, so a single end call shows that
    // the stopped one sent none.
    Step(0.25f, 5);
    EXPECT_EQ(probe->values.size(), 1u) << "the stopped tween sends nothing more";
    EXPECT_EQ(probe->done, 1) << "only the other tween reached its end";
}

TEST_F(TweenTest, AMoveTweenCarriesLocalXFromWhereTheObjectIsAndLeavesY)
{
    const OrvaneEngine::TransformRef transform(target.get_transform());
    // Set before the tween starts, because a move takes its start from the object's position at
    // that moment and ignores the 0 in args.from.
    transform.set_localPosition(OrvaneEngine::Vector3(-40.0f, 7.0f, 0.0f));
    TweenArgs args = Args("knob", 0.5f);
    args.to = 40.0f;
    MoveLocalXTo(target, args);
    Step(0.25f);
    // Half the duration has passed, so the ease gives sin(45 degrees): -40 + 80 * 0.7071 is about
    // 16.57.
    EXPECT_NEAR(transform.get_localPosition().x, -40.0f + 80.0f * 0.7071068f, 1e-3f);
    Step(0.25f);
    EXPECT_EQ(transform.get_localPosition().x, 40.0f);
    EXPECT_EQ(transform.get_localPosition().y, 7.0f);
    EXPECT_EQ(probe->done, 1);
}

TEST_F(TweenTest, ADestroyedObjectStopsItsTweenWithoutACall)
{
    ValueTo(target, Args("fade", 1.0f));
    Step(0.25f);
    OrvaneEngine::ObjectRefBase::Destroy(target);
    Step(0.25f, 5);
    EXPECT_EQ(probe->values.size(), 1u);
    EXPECT_EQ(probe->done, 0);
}

TEST_F(TweenTest, AHandlerThatDestroysTheObjectGetsNoEndCall)
{
    probe->destroyOnValue = true;
    // A zero duration puts the value and the end call in the same step, so the handler destroys
    // the object exactly between them.
    ValueTo(target, Args("last", 0.0f));
    Step(0.25f, 3);
    EXPECT_EQ(probe->values.size(), 1u);
    EXPECT_EQ(probe->done, 0) << "the end call would reach a destroyed object";
}

TEST_F(TweenTest, ZeroNegativeOrNonFiniteDurationsJumpToTheEnd)
{
    // None of these is a usable divisor for the elapsed time, so each counts as finished on the
    // first step.
    for (const float seconds :
         {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        // One receiver serves all four durations, so its records are reset for each.
        probe->values.clear();
        probe->done = 0;
        ValueTo(target, Args("jump", seconds));
        Step(0.25f, 2);
        ASSERT_EQ(probe->values.size(), 1u) << seconds;
        EXPECT_EQ(probe->values[0], 100.0f) << seconds;
        EXPECT_EQ(probe->done, 1) << seconds;
    }
}

TEST_F(TweenTest, AMissingMethodIsLoggedOncePerTweenAndBadValuesStartNothing)
{
    CapturedLog log;
    TweenArgs args = Args("typo", 1.0f);
    // The quotes in the text searched for below keep "OnValue" from matching this misspelled name.
    args.onUpdate = "OnValu";
    ValueTo(target, args);
    Step(0.25f, 5);
    EXPECT_EQ(log.Count("\"OnValu\""), 1u) << log.Text();
    // A missing update method does not end the tween: it still runs its full second and sends the
    // end call.
    EXPECT_EQ(probe->done, 1);
    ValueTo(target, args);
    Step(0.25f, 5);
    // The log is cumulative, so the second tween's single warning brings the count to two.
    EXPECT_EQ(log.Count("\"OnValu\""), 2u) << "a new tween logs again";

    args.to = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ValueTo(target, args), nullptr);
    EXPECT_EQ(CountRunning(target), 0);
}

// The engine clock's touch time is the given source's (a scripted run's own clock), and real
// time again once the source is taken away; the other clocks never follow the source.
TEST_F(TweenTest, TheEngineClocksTouchTimeFollowsTheGivenSourceAndOnlyIt)
{
    // A clock of its own is needed because Clock() returns the fixture's manual one here; the
    // touch source is shared, so it reaches this instance too.
    const VqGUI::GuiClock engine;
    VqGUI::SetTouchClock([] { return 12345.5f; });
    EXPECT_EQ(engine.TouchTime(), 12345.5f);
    EXPECT_NE(engine.RealTimeSinceStartup(), 12345.5f);
    VqGUI::SetTouchClock(nullptr);
    const float before = engine.RealTimeSinceStartup();
    const float touch = engine.TouchTime();
    // Real time may advance between calls, so the touch time is bracketed by two readings instead
    // of compared for equality.
    EXPECT_GE(touch, before);
    EXPECT_LE(touch, engine.RealTimeSinceStartup());
}
} // namespace
} // namespace TweenTests
