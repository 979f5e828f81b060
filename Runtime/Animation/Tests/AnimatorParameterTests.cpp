// The animator's parameters, layers, states and speed: forwards to every controller playable
// of the graph (writes) or the first (reads), the codes without a graph, and the diagnostics.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/Testing/FakeControllerPlayable.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace AnimatorParameterTests
{
using Fake = AnimatorTesting::FakeControllerPlayable;

// Binds an animator to two fake controller playables, calls it, and looks at both its answers and
// what the fakes now hold. The fakes keep parameters and layers as plain data and note some calls
// as text in a journal, so a test can see which of the two a call reached. Parameter calls return
// a code: 1 for success, 2 for a wrong type, 4 for a missing parameter, 16 for one driven by a
// curve and 64 when there is no graph. The codes are separate bits, so those of several playables
// can be combined. Other tests use an animator without a graph or with a real controller.
class AnimatorParameterTest : public AnimatorTesting::AnimatorTest
{
protected:
    // A graph with two controller playables that both know the parameters.
    Animator& TwoControllers()
    {
        for (Fake* fake : {&m_First, &m_Second})
        {
            // The value is a float whatever the kind, so a bool set to true reads back as 1.0f.
            fake->parameters[10] = {Fake::kFloat, 0.0f, false};
            fake->parameters[11] = {Fake::kInt, 0.0f, false};
            fake->parameters[12] = {Fake::kBool, 0.0f, false};
            fake->parameters[13] = {Fake::kTrigger, 0.0f, false};
            fake->parameters[14] = {Fake::kFloat, 0.0f, true}; // a curve drives it
            // Replaces the layers a fake starts with, so both have exactly two.
            fake->layers.assign(2, Fake::Layer());
            fake->layers[0].name = "Base Layer";
            fake->layers[1].name = "Arms";
            fake->layers[1].weight = 0.25f;
        }
        // The order of this list matters: m_First comes first, so reads are answered by it.
        return MakeBoundAnimator(false, {&m_First, &m_Second});
    }
    Fake m_First;
    Fake m_Second;
};

TEST_F(AnimatorParameterTest, WithoutAGraphEveryAccessorAnswers64AndTheNeutralValue)
{
    Animator& animator = MakeAnimator();
    // The start values differ from the neutral ones, so the checks below prove that a failed read
    // overwrites its output with 0 or false.
    float f = 5.0f;
    int i = 5;
    bool b = true;
    EXPECT_EQ(animator.SetFloat(10, 1.0f), 64);
    EXPECT_EQ(animator.SetInteger(11, 1), 64);
    EXPECT_EQ(animator.SetBool(12, true), 64);
    EXPECT_EQ(animator.GetFloat(10, f), 64);
    EXPECT_EQ(animator.GetInteger(11, i), 64);
    EXPECT_EQ(animator.GetBool(12, b), 64);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(b);
    EXPECT_EQ(animator.SetTrigger(13), 64);
    EXPECT_EQ(animator.ResetTrigger(13), 64);
    EXPECT_EQ(animator.SetFloatDamp(10, 1.0f, 0.1f, 0.1f), 64);
    EXPECT_EQ(animator.ParameterControlledByCurve(14), 64);
    EXPECT_EQ(animator.GetLayerCount(), 0);
    EXPECT_EQ(animator.GetLayerName(0), "");
    // Here -1 stands for no answer, because 0 is a valid index and a valid weight.
    EXPECT_EQ(animator.GetLayerIndex("Base Layer"), -1);
    EXPECT_EQ(animator.GetLayerWeight(0), -1.0f);
    EXPECT_FALSE(animator.IsInTransition(0));
    AnimatorStateInfo info;
    EXPECT_FALSE(animator.GetAnimatorStateInfo(0, kCurrentState, info));
    EXPECT_FALSE(animator.HasState(0, 1));
    EXPECT_EQ(animator.ResolveHash(1), "");
}

TEST_F(AnimatorParameterTest, WritesReachEveryControllerPlayableAndReadsTheFirst)
{
    Animator& animator = TwoControllers();
    EXPECT_EQ(animator.SetFloat(10, 2.5f), 1);
    EXPECT_EQ(m_First.parameters[10].value, 2.5f);
    EXPECT_EQ(m_Second.parameters[10].value, 2.5f);
    // The two now disagree, 9 against 2.5, so the read shows which playable answered.
    m_Second.parameters[10].value = 9.0f;
    float f = 0.0f;
    EXPECT_EQ(animator.GetFloat(10, f), 1);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(animator.SetInteger(11, 7), 1);
    int i = 0;
    EXPECT_EQ(animator.GetInteger(11, i), 1);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(animator.SetBool(12, true), 1);
    EXPECT_EQ(m_Second.parameters[12].value, 1.0f);

    // The codes of both are ORed: one that lacks the parameter still lets the other take it.
    m_Second.parameters.erase(10);
    // The first playable gives 1 and the second 4, so the result is 5 although the first took the
    // value. A result of exactly 1 means that no playable refused.
    EXPECT_EQ(animator.SetFloat(10, 3.0f), 1 | 4);
    EXPECT_EQ(m_First.parameters[10].value, 3.0f);
    // Both playables hold 11 as an integer, so each gives 2 and the OR stays 2. Neither knows 99,
    // which gives 4 in the same way.
    EXPECT_EQ(animator.SetFloat(11, 1.0f), 2); // an integer
    EXPECT_EQ(animator.SetFloat(99, 1.0f), 4);

    // Triggers go to the first only.
    EXPECT_EQ(animator.SetTrigger(13), 1);
    EXPECT_EQ(m_First.parameters[13].value, 1.0f);
    EXPECT_EQ(m_Second.parameters[13].value, 0.0f);
    EXPECT_EQ(animator.ResetTrigger(13), 1);
    EXPECT_EQ(m_First.parameters[13].value, 0.0f);
}

TEST_F(AnimatorParameterTest, ACurveDrivenParameterRefusesWritesWith16)
{
    Animator& animator = TwoControllers();
    m_First.parameters[14].value = 0.75f;
    EXPECT_EQ(animator.SetFloat(14, 2.0f), 16);
    EXPECT_EQ(m_First.parameters[14].value, 0.75f);
    EXPECT_EQ(animator.ParameterControlledByCurve(14), 16);
    // An existing parameter without a curve gives 1, not 0, so the result cannot be used as a yes
    // or no.
    EXPECT_EQ(animator.ParameterControlledByCurve(10), 1);
}

TEST_F(AnimatorParameterTest, DampedFloatsMoveHalfWayWhenTheDeltaEqualsTheDampTime)
{
    Animator& animator = TwoControllers();
    const struct
    {
        // The expected values fit current + (target - current) * |dt| / (damp + |dt|). The last
        // row gives 0 + 1 * 0.1 / 0.4 = 0.25, and the second 2 - 2 * 0.1 / 0.2 = 1.
        float damp, dt, current, target, expected;
    } cases[] = {
        {0.1f, 0.1f, 0.0f, 1.0f, 0.5f},
        {0.1f, -0.1f, 2.0f, 0.0f, 1.0f}, // the size of the step counts, not its sign
        {0.0f, 0.1f, 0.0f, 1.0f, 1.0f},  // no damping: straight to the value
        {0.3f, 0.1f, 0.0f, 1.0f, 0.25f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.damp);
        m_First.parameters[10].value = 42.0f; // the last controller's value is the one damped from
        m_Second.parameters[10].value = c.current;
        // If the first playable's 42 were damped from instead, the first row would end at 21.5 and
        // not at 0.5. One result is computed and written to both.
        EXPECT_EQ(animator.SetFloatDamp(10, c.target, c.damp, c.dt), 1);
        // Compared within rounding, since 0.1 and 0.3 have no exact float form.
        EXPECT_FLOAT_EQ(m_First.parameters[10].value, c.expected);
        EXPECT_FLOAT_EQ(m_Second.parameters[10].value, c.expected);
    }
}

TEST_F(AnimatorParameterTest, LayersAndStatesComeFromTheFirstAndWeightsGoToAll)
{
    Animator& animator = TwoControllers();
    EXPECT_EQ(animator.GetLayerCount(), 2);
    EXPECT_EQ(animator.GetLayerName(1), "Arms");
    EXPECT_EQ(animator.GetLayerIndex("Arms"), 1);
    EXPECT_EQ(animator.GetLayerWeight(1), 0.25f);
    animator.SetLayerWeight(1, 0.5f);
    EXPECT_EQ(m_First.layers[1].weight, 0.5f);
    EXPECT_EQ(m_Second.layers[1].weight, 0.5f);
    AnimationLogRecorder log;
    // NaN is refused with one logged line and the weight of 0.5 stays. A NaN weight would turn
    // every sum it entered into NaN.
    animator.SetLayerWeight(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(m_First.layers[1].weight, 0.5f);
    EXPECT_EQ(AnimationLogRecorder::Entries().size(), 1u);

    // The same hash serves as the current state, the state looked up and the key of the name
    // table, so the answers below all concern one state.
    m_First.layers[0].current.m_ShortNameHash = 321;
    m_First.layers[0].inTransition = true;
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_TRUE(animator.HasState(0, 321));
    AnimatorStateInfo info;
    EXPECT_TRUE(animator.GetAnimatorStateInfo(0, kCurrentState, info));
    EXPECT_EQ(info.m_ShortNameHash, 321);
    m_First.names[321] = "Run";
    EXPECT_EQ(animator.ResolveHash(321), "Run");

    animator.GotoState(0, 321, 0.5f, 0.0f, 0.0f);
    animator.GotoStateInFixedTime(1, 7, 1.5f, 0.0f, 0.0f);
    for (const Fake* fake : {&m_First, &m_Second})
    {
        // Exactly two entries: the weight changes and the reads above leave nothing in the
        // journal.
        ASSERT_EQ(fake->journal.size(), 2u);
        // Times are noted with six decimals, so 0.5 has to be matched as 0.500000.
        EXPECT_EQ(fake->journal[0], "GotoState 0 321 0.500000");
        EXPECT_EQ(fake->journal[1], "GotoStateInFixedTime 1 7 1.500000");
    }
}

TEST_F(AnimatorParameterTest, SpeedBelowZeroIsStoredAsZeroWhileTheRecorderIsOff)
{
    Animator& animator = TwoControllers();
    animator.SetSpeed(-1.0f);
    EXPECT_EQ(animator.GetSpeed(), 0.0f);
    animator.SetSpeed(1.5f);
    EXPECT_EQ(animator.GetSpeed(), 1.5f);
    // Each of the two SetSpeed calls leaves two entries, with the speed second, so the speeds are
    // at indexes 1 and 3.
    ASSERT_EQ(m_First.journal.size(), 4u);
    EXPECT_EQ(m_First.journal[0], "InPlayback 0");
    EXPECT_EQ(m_First.journal[1], "SetSpeed 0.000000");
    EXPECT_EQ(m_First.journal[3], "SetSpeed 1.500000");
    AnimationLogRecorder log;
    // Infinity is not clamped as a negative speed is: the call is refused with a logged line and
    // 1.5 stays.
    animator.SetSpeed(std::numeric_limits<float>::infinity());
    EXPECT_EQ(animator.GetSpeed(), 1.5f);
    EXPECT_EQ(AnimationLogRecorder::Entries().size(), 1u);
}

TEST_F(AnimatorParameterTest, DiagnosticsAreComposedForEachFailureAndLoggedOnlyWithLogWarnings)
{
    Animator& animator = MakeAnimator();
    const struct
    {
        int result;
        // Success and a missing graph have no text, and an empty text is never logged, whatever
        // the setting.
        const char* byName;
        const char* byHash;
    } cases[] = {
        {16, "Parameter 'Speed' is controlled by a curve.", "Parameter 'Hash 42' is controlled by a curve."},
        {4, "Parameter 'Speed' does not exist.", "Parameter 'Hash 42' does not exist."},
        {2, "Parameter type 'Speed' does not match.", "Parameter type 'Hash 42' does not match."},
        {1, "", ""},
        {64, "", ""},
    };
    // The texts must be the same in both rounds, since the setting affects logging and not what is
    // returned.
    for (const bool logWarnings : {true, false})
    {
        animator.SetLogWarnings(logWarnings);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.result);
            // A new recorder for each case starts without entries, which the exact counts below
            // depend on.
            AnimationLogRecorder log;
            EXPECT_EQ(animator.ValidateParameterString(c.result, "Speed"), c.byName);
            EXPECT_EQ(animator.ValidateParameterID(c.result, 42), c.byHash);
            // A failure logs twice when logging is on, once for the name and once for the hash.
            const bool logs = logWarnings && c.byName[0] != '\0';
            ASSERT_EQ(AnimationLogRecorder::Entries().size(), logs ? 2u : 0u);
            if (logs)
            {
                EXPECT_EQ(AnimationLogRecorder::Entries()[0].message, c.byName);
                EXPECT_EQ(AnimationLogRecorder::Entries()[0].instanceID, animator.GetInstanceID());
            }
        }
    }
}
} // namespace AnimatorParameterTests

namespace AnimatorParameterTests
{
TEST_F(AnimatorParameterTest, TheOwnedControllerPlayableAnswersAndAScriptGraphReplacesIt)
{
    Animator& animator = MakeAnimator();
    AnimatorController& controller = MakeController(1);
    animator.SetRuntimeAnimatorController(&controller);
    AnimatorControllerPlayable* playable = animator.GetControllerPlayable();
    ASSERT_NE(playable, nullptr);
    EXPECT_EQ(animator.GetPlayable(), playable);
    // Without this, the comparison of counts could pass with 0 on both sides, and there might be
    // no layer 0 to name.
    ASSERT_GT(playable->GetLayerCount(), 0);
    EXPECT_EQ(animator.GetLayerCount(), playable->GetLayerCount());
    EXPECT_EQ(animator.GetLayerName(0), playable->GetLayerName(0));
    animator.SetSpeed(2.0f);
    EXPECT_EQ(playable->GetMemory().m_ControllerInput->m_Speed, 2.0f);

    // A script's own graph: the controller is dropped and its playable destroyed.
    AnimationPlayable scriptRoot;
    // This call destroys the controller's playable, so the pointer taken above must not be used
    // from here on.
    animator.SetPlayable(&scriptRoot);
    EXPECT_EQ(animator.GetControllerPlayable(), nullptr);
    EXPECT_EQ(animator.GetRuntimeAnimatorController(), nullptr);
    EXPECT_EQ(animator.GetPlayable(), &scriptRoot);
    // The new root is no controller playable, so there are no layers to report.
    EXPECT_EQ(animator.GetLayerCount(), 0);
    // scriptRoot is a local variable and the animator outlives this function, so it has to be
    // detached before the scope ends.
    animator.SetPlayable(nullptr);
}
} // namespace AnimatorParameterTests
