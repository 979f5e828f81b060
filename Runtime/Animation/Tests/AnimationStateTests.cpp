// Legacy animation states: wrapping, fades, the automatic stop, the event cursor across bounds,
// loops and ping-pong turns, receivers that move the state, clips going away, mixing transforms.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace AnimationStateTests
{
using Names = std::vector<std::string>;

// Expected values come from a range of length 1. A loop is half-open, so 1.0 wraps to 0.0 and
// -0.25 to 0.75. Ping-pong has a period of 2: 1.25 is a quarter past the turn and reads 0.75,
// while 2.25 is already rising again and reads 0.25. The default mode and the unlisted mode 3
// return the time unchanged, even outside the range.
TEST(AnimationStateWrapTime, EveryModeOnTheUnitRangeAndAnEmptyRange)
{
    const std::pair<float, float> unit(0.0f, 1.0f);
    const struct
    {
        float time;
        int mode;
        float expected;
    } cases[] = {
        {0.5f, kWrapModeLoop, 0.5f},         {2.25f, kWrapModeLoop, 0.25f},     {-0.25f, kWrapModeLoop, 0.75f},
        {1.0f, kWrapModeLoop, 0.0f},         {1.25f, kWrapModePingPong, 0.75f}, {2.25f, kWrapModePingPong, 0.25f},
        {-0.25f, kWrapModePingPong, 0.25f},  {1.5f, kWrapModeOnce, 1.0f},       {-1.0f, kWrapModeOnce, 0.0f},
        {7.0f, kWrapModeClampForever, 1.0f}, {1.5f, kWrapModeDefault, 1.5f},    {1.5f, 3, 1.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(WrapTime(c.time, unit, c.mode), c.expected) << c.time << " mode " << c.mode;
    // With start equal to end there is no length to take a remainder by, so these three modes must
    // return the start itself.
    const std::pair<float, float> empty(0.5f, 0.5f);
    for (int mode : {kWrapModeLoop, kWrapModePingPong, kWrapModeOnce})
        EXPECT_EQ(WrapTime(3.0f, empty, mode), 0.5f) << mode;
}

// Receivers record "<event>@<state time>" and may run a hook.
MonoObject* RecordEventCall(MonoMethod* method, MonoObject*, void**);

// Drives single states by hand on a clock it owns and records which events reach a managed
// receiver. The receiver's invoker is a free function, so it finds the running test through
// s_Fixture; events may fire only between SetUp and TearDown, because that pointer is dereferenced
// unchecked.
class AnimationStateTest : public BehaviourScriptTesting::BehaviourScriptTest
{
public:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        s_Fixture = this;
        MonoClass* receiver = ManagedClassBuilder(m_TestImage, "Tests", "StateReceiver")
                                  .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                                  .CppType<BehaviourScriptTesting::LifeProbe>();
        // All four methods share one invoker, which tells them apart by the method's name. A clip
        // event with another function name would find no method here.
        for (const char* name : {"S", "A", "B", "C"})
        {
            ManagedClassBuilder::MethodSpec method{name};
            method.invoker = &RecordEventCall;
            ManagedClassBuilder(receiver).AddMethod(method);
        }
        Orvane::GameObject& actor = MakeObject("actor");
        Attach(actor, receiver);
        m_Target = &actor.GetComponentTransform();
        // The events sit at 0, 0.25, 0.5 and 1, so both bounds of the clip carry one. These
        // binary-exact times let tests land precisely on an event.
        m_Clip = &MakeClip({{"S", 0.0f}, {"A", 0.25f}, {"B", 0.5f}, {"C", 1.0f}});
    }
    void TearDown() override
    {
        s_Fixture = nullptr;
        BehaviourScriptTest::TearDown();
    }

    // Without the curve, the clip's range comes from its events alone, which is how a test gets a
    // clip of zero length.
    AnimationClip& MakeClip(const std::vector<std::pair<const char*, float>>& events, bool withCurve = true)
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(true);
        AnimationCurve line;
        line.AddKey(AnimationCurve::Keyframe(0.0f, 0.0f));
        line.AddKey(AnimationCurve::Keyframe(1.0f, 1.0f));
        if (withCurve)
            clip->SetCurve("", 108, {}, "m_Intensity", &line, true, true);
        AnimationClip::Events list;
        for (const auto& e : events)
        {
            AnimationEvent event;
            event.functionName = e.first;
            event.time = e.second;
            list.push_back(event);
        }
        clip->SetRuntimeEvents(list);
        return *clip;
    }

    // A playing state at `time` (speed 1).
    void Play(AnimationState& state, int mode, float time = 0.0f, AnimationClip* clip = nullptr)
    {
        // The state starts on the same clock value that Advance later adds to, so the first update
        // sees exactly its dt. The clock is shared by all states of a test, and each Play sets it
        // again.
        m_Global = GetTimeManager().GetCurTime();
        state.Init("state", clip != nullptr ? clip : m_Clip, m_Global, mode, false);
        state.SetEnabled(true);
        if (time != 0.0f)
            state.SetTime(time);
        // Hooks receive the state played last, not necessarily the one being updated, so a test
        // with hooks must play its state last.
        m_State = &state;
    }
    // The result is true when this update stopped the state, as at the end of a clip played once
    // or of a fade-out that stops.
    bool Advance(AnimationState& state, double dt)
    {
        m_Global += dt;
        return state.UpdateAnimationState(m_Global, *m_Target);
    }
    Names Fired(AnimationState& state, double dt)
    {
        // Clearing first limits the returned names to those of this one update.
        m_Fired.clear();
        Advance(state, dt);
        return m_Fired;
    }

    static inline AnimationStateTest* s_Fixture = nullptr;
    AnimationClip* m_Clip = nullptr;
    Transform* m_Target = nullptr;
    AnimationState* m_State = nullptr;
    double m_Global = 0;
    Names m_Fired;
    // Keyed by event name. A hook stays active for later updates until the test clears the map.
    std::map<std::string, std::function<void(AnimationState&)>> m_Hooks;
};

MonoObject* RecordEventCall(MonoMethod* method, MonoObject*, void**)
{
    AnimationStateTest& fixture = *AnimationStateTest::s_Fixture;
    // The name is recorded before the hook runs, so an event whose hook changes the state still
    // appears in the list.
    fixture.m_Fired.push_back(method->name);
    const auto hook = fixture.m_Hooks.find(method->name);
    if (hook != fixture.m_Hooks.end() && fixture.m_State != nullptr)
        hook->second(*fixture.m_State);
    return nullptr;
}

// ---- Playing and stopping ----

TEST_F(AnimationStateTest, ANewStateIsDisabledAtWeightZeroAndOnceStopsAtTheEnd)
{
    AnimationState state;
    state.Init("walk", m_Clip, 0.0, kWrapModeOnce, false);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_EQ(state.GetDirtyMask(), 3);
    EXPECT_EQ(state.GetEventState(), AnimationState::kEventSearchNeeded);
    EXPECT_EQ(state.GetStopTime(), 1.0f);
    EXPECT_EQ(state.GetLength(), 1.0f);

    Play(state, kWrapModeOnce, 0.0f, m_Clip);
    state.SetWeight(1.0f);
    EXPECT_FALSE(Advance(state, 0.75));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.75f);
    // The time passes the stop time of 1.0. Stopping rewinds the time to 0 and drops the weight to
    // 0, but the wrapped time reached, 1.0, is kept apart as the stopped wrapped time.
    EXPECT_TRUE(Advance(state, 0.75)); // time 1.5
    EXPECT_FLOAT_EQ(state.GetStoppedWrappedTime(), 1.0f);
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_FALSE(state.IsMarkedForDeletion());

    // A queued clone stopped while playing is marked for the component to delete; stopped again
    // while already stopped, a fresh one is not.
    AnimationState queued, idle;
    Play(queued, kWrapModeLoop);
    queued.SetDeleteWhenStopped(true);
    queued.Stop();
    EXPECT_TRUE(queued.IsMarkedForDeletion());
    // Initialized without Play, so it is never enabled and Stop has no running state to end.
    idle.Init("idle", m_Clip, 0.0, kWrapModeLoop, true);
    idle.SetDeleteWhenStopped(true);
    idle.Stop();
    EXPECT_FALSE(idle.IsMarkedForDeletion());
}

TEST_F(AnimationStateTest, FadesJumpBelowAMillisecondAndTwoFadesKeepTheFaster)
{
    AnimationState state;
    Play(state, kWrapModeLoop);
    // The limit is inclusive: 0.001 still jumps, 0.0011 fades.
    const struct
    {
        float length;
        bool immediate;
    } lengths[] = {{0.0f, true}, {0.001f, true}, {0.0011f, false}, {0.5f, false}};
    for (const auto& l : lengths)
    {
        // Resets the weight and ends the previous row's fade, so that every row starts from 0.
        state.SetWeightTargetImmediate(0.0f, false);
        state.SetWeightTarget(1.0f, l.length, false);
        // The step is far shorter than the shortest real fade: 0.0001 of 0.0011 seconds gives a
        // weight of about 0.09. A weight of 1 can therefore only come from a jump.
        Advance(state, 0.0001);
        EXPECT_EQ(state.GetWeight() == 1.0f, l.immediate) << l.length;
        EXPECT_EQ(state.IsFading(), !l.immediate) << l.length;
    }
    // A target equal to the weight completes at once.
    state.SetWeightTargetImmediate(0.5f, false);
    state.SetWeightTarget(0.5f, 2.0f, false);
    Advance(state, 0.001);
    EXPECT_FALSE(state.IsFading());
    EXPECT_EQ(state.GetWeight(), 0.5f);

    state.SetWeightTargetImmediate(0.0f, false);
    state.SetWeightTarget(1.0f, 0.25f, false); // 4 per second
    state.SetWeightTarget(1.0f, 2.0f, false);  // 0.5 per second: the first is kept
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 4.0f);
    state.SetWeightTarget(1.0f, 0.1f, false); // 10 per second: faster, taken
    EXPECT_FLOAT_EQ(state.GetFadeSpeed(), 10.0f);

    // Fading out with stop-when-faded stops the state.
    state.SetWeightTargetImmediate(1.0f, false);
    state.SetWeightTarget(0.0f, 0.5f, true);
    // Half of the fade has passed, so the weight is still above 0 and the state runs on. The next
    // step overshoots the end and stops it.
    EXPECT_FALSE(Advance(state, 0.25));
    EXPECT_TRUE(Advance(state, 0.5));
    EXPECT_FALSE(state.GetEnabled());
}

TEST_F(AnimationStateTest, NonFiniteTimesSpeedsAndWeightsAreRefusedAndZeroLengthStatesReadZero)
{
    AnimationState state;
    Play(state, kWrapModeLoop, 0.5f);
    state.SetSpeed(2.0f);
    state.SetWeight(0.5f);
    // Created after the valid setters, so that it counts only messages from the refused values.
    AnimationLogRecorder log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf})
    {
        state.SetTime(bad);
        state.SetSpeed(bad);
        state.SetWeight(bad);
    }
    EXPECT_EQ(state.GetTime(), 0.5);
    EXPECT_EQ(state.GetSpeed(), 2.0f);
    EXPECT_EQ(state.GetWeight(), 0.5f);
    // Three bad values through three setters: one message per refused call.
    EXPECT_EQ(AnimationLogRecorder::Entries().size(), 9u);
    EXPECT_FLOAT_EQ(state.GetNormalizedTime(), 0.5f);
    state.SetNormalizedSpeed(3.0f);
    EXPECT_EQ(state.GetSpeed(), 3.0f);

    // One event at 0 and no curves: the range is (0, 0).
    AnimationClip& empty = MakeClip({{"S", 0.0f}}, false);
    AnimationState still;
    Play(still, kWrapModeLoop, 0.0f, &empty);
    EXPECT_EQ(still.GetLength(), 0.0f);
    // A plain time is stored even at zero length. Normalized access would have to divide or scale
    // by that length, so reading gives 0 and the setters below leave time 2 and speed 1 untouched.
    still.SetTime(2.0f);
    EXPECT_EQ(still.GetNormalizedTime(), 0.0f);
    still.SetNormalizedTime(0.5f);
    still.SetNormalizedSpeed(4.0f);
    EXPECT_EQ(still.GetTime(), 2.0);
    EXPECT_EQ(still.GetSpeed(), 1.0f);
    Advance(still, 0.5);
    EXPECT_EQ(still.GetWrappedTime(), 0.0f);
}

// ---- Events ----

TEST_F(AnimationStateTest, EventsAtExactBoundsFireForwardAndBackward)
{
    AnimationState state;
    Play(state, kWrapModeLoop);
    // The first update includes its starting bound, so S at 0 fires, and it also includes the
    // bound it lands on, so A fires at 0.25. The next update starts on A without repeating it.
    EXPECT_EQ(Fired(state, 0.25), (Names{"S", "A"}));
    EXPECT_EQ(Fired(state, 0.25), (Names{"B"}));
    EXPECT_EQ(Fired(state, 0.1), Names{});

    AnimationState back;
    Play(back, kWrapModeLoop, 0.5f);
    back.SetSpeed(-1.0f);
    // Backward play has the same inclusive bounds: B at the start of 0.5, then A where it lands.
    EXPECT_EQ(Fired(back, 0.25), (Names{"B", "A"}));
    EXPECT_FLOAT_EQ(back.GetWrappedTime(), 0.25f);
}

TEST_F(AnimationStateTest, ALoopFiresTheEndThenTheStartAndAtMostTwicePerUpdate)
{
    AnimationState state;
    Play(state, kWrapModeLoop, 0.75f);
    // 0.75 + 0.5 = 1.25 wraps to 0.25. C at the end and S at the start both fire, although the
    // loop treats those two times as the same point.
    EXPECT_EQ(Fired(state, 0.5), (Names{"C", "S", "A"}));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.25f);

    AnimationState fast;
    Play(fast, kWrapModeLoop);
    // From 0 to 2.6 the play passes S, A and B three times each (A at 0.25, 1.25 and 2.25) and C
    // twice. The upper limit of two below therefore checks a real cap.
    const Names fired = Fired(fast, 2.6);
    for (const char* name : {"S", "A", "B", "C"})
    {
        const auto count = std::count(fired.begin(), fired.end(), name);
        EXPECT_GE(count, 1) << name;
        EXPECT_LE(count, 2) << name;
    }
    EXPECT_NEAR(fast.GetWrappedTime(), 0.6f, 1e-5f);

    AnimationState backward;
    Play(backward, kWrapModeLoop, 0.1f);
    backward.SetSpeed(-1.0f);
    // 0.1 - 0.2 = -0.1 wraps to 0.9, so the start is crossed before the end.
    EXPECT_EQ(Fired(backward, 0.2), (Names{"S", "C"}));
    EXPECT_NEAR(backward.GetWrappedTime(), 0.9f, 1e-5f);
}

TEST_F(AnimationStateTest, PingPongTurnsFireTheTurningEventOnce)
{
    AnimationState state;
    Play(state, kWrapModePingPong, 0.75f);
    // The time goes from 0.75 to 1.25, which folds back to 0.75. C lies on the turn and must not
    // fire again on the way back.
    EXPECT_EQ(Fired(state, 0.5), (Names{"C"}));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.75f);
    // From 1.25 to 1.75 the play runs backward, from 0.75 down to 0.25.
    EXPECT_EQ(Fired(state, 0.5), (Names{"B", "A"}));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.25f);
    // Back at the start: S once, then forward again.
    EXPECT_EQ(Fired(state, 0.5), (Names{"S", "A"}));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.25f);
}

TEST_F(AnimationStateTest, AReceiverThatReversesPlayContinuesBackwardFromItsEvent)
{
    AnimationState state;
    Play(state, kWrapModeLoop);
    m_Hooks["B"] = [](AnimationState& s) { s.SetSpeed(-1.0f); };
    // The update stops at B's time: the remaining 0.1 second is dropped, and both the time and the
    // wrapped time read 0.5.
    EXPECT_EQ(Fired(state, 0.6), (Names{"S", "A", "B"}));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.5f);
    EXPECT_DOUBLE_EQ(state.GetTime(), 0.5);
    m_Hooks.clear();
    // Play goes from 0.5 down to 0.2 and crosses A. B, already fired at the turning point, is not
    // repeated.
    EXPECT_EQ(Fired(state, 0.3), (Names{"A"}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.2f, 1e-6f);
}

TEST_F(AnimationStateTest, ASpeedOfZeroHoldsTheCursorAndALaterSpeedResumesAfterTheEvent)
{
    AnimationState state;
    Play(state, kWrapModeLoop);
    m_Hooks["B"] = [](AnimationState& s) { s.SetSpeed(0.0f); };
    EXPECT_EQ(Fired(state, 0.6), (Names{"S", "A", "B"}));
    EXPECT_EQ(state.GetEventState(), AnimationState::kEventHeldBySpeedZero);
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.5f);
    m_Hooks.clear();
    // A full second at speed 0 moves neither the time nor the cursor.
    EXPECT_EQ(Fired(state, 1.0), Names{});
    state.SetSpeed(1.0f);
    // Setting a nonzero speed makes the cursor valid at once, without waiting for an update. It
    // stands after B, so going from 0.5 to 1.1 fires C and S but not B again.
    EXPECT_EQ(state.GetEventState(), AnimationState::kEventCursorValid);
    EXPECT_EQ(Fired(state, 0.6), (Names{"C", "S"}));
    EXPECT_NEAR(state.GetWrappedTime(), 0.1f, 1e-6f);
}

TEST_F(AnimationStateTest, AReceiverThatSetsTheTimeStopsTheFiring)
{
    AnimationState state;
    Play(state, kWrapModeLoop);
    m_Hooks["A"] = [](AnimationState& s) { s.SetTime(0.9f); };
    // B at 0.5 lies within the step to 0.6 but is skipped, because the receiver's new time
    // replaces the one this update was heading for.
    EXPECT_EQ(Fired(state, 0.6), (Names{"S", "A"}));
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.9f);
    m_Hooks.clear();
    // Firing resumes from the time that was set: 0.9 + 0.2 = 1.1 crosses the end and the start.
    EXPECT_EQ(Fired(state, 0.2), (Names{"C", "S"}));
}

TEST_F(AnimationStateTest, ADestroyedClipLeavesItsStatesRunningWithoutCurvesOrEvents)
{
    AnimationState first, second;
    Play(first, kWrapModeLoop);
    Play(second, kWrapModeLoop);
    first.AllocateCurves(4);
    // With the mask cleared, the curve bit found on this state below must come from the clip's
    // destruction.
    first.ClearDirtyMask();
    // m_Clip is not reset here, so from now on Play needs an explicit clip; its default would pass
    // the destroyed one.
    DestroySingleObject(m_Clip);
    for (AnimationState* state : {&first, &second})
    {
        EXPECT_EQ(state->GetClip(), nullptr);
        EXPECT_EQ(state->GetFlags() & AnimationState::kHasEvents, 0);
        EXPECT_EQ(state->GetDirtyMask() & AnimationState::kDirtyCurves, AnimationState::kDirtyCurves);
        EXPECT_EQ(Fired(*state, 0.3), Names{});
    }
    // Only the first state is at 0.3. The second is updated after another 0.3 on the shared clock.
    EXPECT_NEAR(first.GetTime(), 0.3, 1e-6);

    // A receiver destroying the clip in the middle of the firing.
    AnimationClip& clip = MakeClip({{"S", 0.0f}, {"A", 0.25f}, {"B", 0.5f}});
    AnimationState state;
    Play(state, kWrapModeLoop, 0.0f, &clip);
    m_Hooks["A"] = [&clip](AnimationState&) { DestroySingleObject(&clip); };
    // B is not fired once the clip is gone, yet the time still advances the full 0.6. A receiver
    // that changes the speed instead holds the state at its event.
    EXPECT_EQ(Fired(state, 0.6), (Names{"S", "A"}));
    EXPECT_EQ(state.GetClip(), nullptr);
    EXPECT_NEAR(state.GetWrappedTime(), 0.6f, 1e-6f);
}

TEST_F(AnimationStateTest, TheUnstoppedStateSamplesJustAboveTheActivityThreshold)
{
    AnimationState state;
    Play(state, kWrapModeOnce);
    state.SetWeight(1.0f);
    Advance(state, 1.5);
    ASSERT_FALSE(state.GetEnabled());
    // Temporarily revives the stopped state at the wrapped time kept from the stop, with a tiny
    // weight, so the end of the clip can still be sampled. CleanupUnstoppedState must follow to
    // return it to disabled, weight 0 and wrapped time 0.
    state.SetupUnstoppedState();
    EXPECT_EQ(state.GetWeight(), 0.0001001f);
    EXPECT_TRUE(state.GetEnabled());
    EXPECT_EQ(state.GetWrappedTime(), 1.0f);
    state.CleanupUnstoppedState();
    EXPECT_EQ(state.GetWeight(), 0.0f);
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetWrappedTime(), 0.0f);
}

TEST_F(AnimationStateTest, UnknownWrapModesLogAndKeepTheWrappedTime)
{
    AnimationState state;
    Play(state, 3, 0.25f);
    AnimationLogRecorder log;
    Advance(state, 0.5);
    EXPECT_EQ(AnimationLogRecorder::Messages(), Names{"Unknown wrapMode"});
    // The old wrapped time is kept rather than the advanced one: with mode 3, WrapTime itself
    // would have passed 0.75 through.
    EXPECT_FLOAT_EQ(state.GetWrappedTime(), 0.25f);
}

// ---- Mixing transforms ----

TEST_F(AnimationStateTest, MixingTransformsRecursiveOrExactAndRemovingAnUnknownOneLogs)
{
    Transform& hips = MakeObject("hips").GetComponentTransform();
    Transform& spine = MakeObject("spine").GetComponentTransform();
    Transform& hand = MakeObject("hand").GetComponentTransform();
    Transform& other = MakeObject("other").GetComponentTransform();
    // Builds the chain hips, spine, hand, and leaves the fourth transform outside it.
    spine.SetParent(&hips, Transform::kLocalPositionStays);
    hand.SetParent(&spine, Transform::kLocalPositionStays);
    AnimationState state;
    Play(state, kWrapModeLoop);
    EXPECT_TRUE(state.ShouldMixTransform(other)); // no list: everything
    state.ClearDirtyMask();
    state.AddMixingTransform(spine, true);
    EXPECT_EQ(state.GetDirtyMask(), AnimationState::kDirtyCurves);
    // Adding a listed transform again does not change its recursive flag, which is why the hand
    // still mixes below. To change the flag, the entry has to be removed and added again.
    state.AddMixingTransform(spine, false); // the first entry stays
    EXPECT_TRUE(state.ShouldMixTransform(spine));
    EXPECT_TRUE(state.ShouldMixTransform(hand));
    // Recursion reaches down to children only; a parent of the listed transform stays out.
    EXPECT_FALSE(state.ShouldMixTransform(hips));
    state.RemoveMixingTransform(spine);
    state.AddMixingTransform(spine, false);
    EXPECT_TRUE(state.ShouldMixTransform(spine));
    EXPECT_FALSE(state.ShouldMixTransform(hand));

    AnimationLogRecorder log;
    state.ClearDirtyMask();
    state.RemoveMixingTransform(other);
    EXPECT_EQ(AnimationLogRecorder::Messages(),
              Names{"RemoveMixingTransform couldn't find transform 'other' in a list of mixing transforms. You can "
                    "only remove transforms that have been added through AddMixingTransform"});
    // Even a removal that finds nothing marks the curves dirty, while the list keeps its one
    // entry.
    EXPECT_EQ(state.GetDirtyMask(), AnimationState::kDirtyCurves);
    EXPECT_EQ(state.GetMixingTransforms().size(), 1u);
}
} // namespace AnimationStateTests
