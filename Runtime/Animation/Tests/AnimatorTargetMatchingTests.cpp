// Target matching: the window a match opens from the state's time, the refusals, and the
// correction of the root motion that brings the part onto its goal by the end of the window.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/Testing/FakeControllerPlayable.h"
#include "Runtime/torvik/animation/motionoutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace AnimatorTargetMatchingTests
{
// Drives an Animator's target matching against a fake controller whose layer 0 state the tests
// write by hand. That state is set first, because MatchTarget reads its time to place the window;
// then a test calls TargetMatch directly or lets ProcessAnimationsStep reach it. Results come from
// the animator's match getters, the avatar input holding target index and time, and the motion
// output whose delta TargetMatch rewrites in place. SetState uses the same hashes each time, so a
// match sees its state as unchanged until a test overwrites them.
class AnimatorTargetMatchingTest : public AnimatorTesting::AnimatorTest
{
protected:
    AnimatorStateInfo& State() { return m_Fake.layers[0].current; }
    // Has to run before MatchTarget, which turns its window into absolute state time from these
    // values. A frame of dt advances the time by dt / length: 0.05 over a length of 2 is 0.025.
    void SetState(float normalizedTime, bool loop, float length = 2.0f)
    {
        State().m_ShortNameHash = 77;
        State().m_NameHash = 78;
        State().m_FullPathHash = 79;
        State().m_NormalizedTime = normalizedTime;
        State().m_Length = length;
        State().m_Loop = loop ? 1 : 0;
    }
    const torvik::animation::AvatarInput& Input(Animator& animator)
    {
        return *animator.GetAvatarDataSet().m_AvatarInput;
    }
    torvik::animation::MotionOutput& Motion(Animator& animator)
    {
        return *animator.GetAvatarDataSet().m_AvatarOutput->m_MotionOutput;
    }
    // The part's world position after one frame whose delta the match corrected.
    static math::float4 PartAfter(const math::trsX& root, const math::trsX& delta, const math::trsX& part)
    {
        return math::mul(math::mul(root, delta), part).t;
    }

    AnimatorTesting::FakeControllerPlayable m_Fake;
};

TEST_F(AnimatorTargetMatchingTest, TheWindowFollowsTheStatesTimeAndANonLoopingStateRefusesALaterLoop)
{
    const struct
    {
        float now;
        bool loop;
        bool starts;
        float begin;
        float targetTime;
    } cases[] = {
        {0.1f, false, true, 0.3f, 0.6f}, // before the window
        {0.4f, false, true, 0.4f, 0.6f}, // inside: starts now
        {0.7f, true, true, 1.3f, 1.6f},  // past it: the next loop
        {0.7f, false, false, 0, 0},      // past it without looping
        {2.1f, true, true, 2.3f, 2.6f},  // a later loop, before the window
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.now);
        // A fresh animator for each case, since a running match refuses the next one. The fake is
        // shared, but SetState overwrites its time and loop flag every round.
        Animator& animator = MakeBoundAnimator(true, m_Fake);
        ASSERT_TRUE(animator.IsInitialized());
        SetState(c.now, c.loop);
        MatchTargetWeightMask mask;
        // The window is given as fractions of one loop and moved to a loop that has not yet passed
        // it. At 0.7 the end 0.6 is behind, so one loop is added: 1.3 to 1.6. At 2.1 the two
        // finished loops are added: 2.3 to 2.6.
        animator.MatchTarget(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 3, mask, 0.3f, 0.6f);
        EXPECT_EQ(animator.IsMatchingTarget(), c.starts);
        if (!c.starts)
            continue;
        EXPECT_FLOAT_EQ(animator.GetMatchStartTime(), c.begin);
        EXPECT_EQ(Input(animator).m_TargetIndex, 3);
        EXPECT_FLOAT_EQ(Input(animator).m_TargetTime, c.targetTime);
        EXPECT_TRUE(animator.IsInMatchTargetState());
    }
}

TEST_F(AnimatorTargetMatchingTest, AMatchIsNotStartedWhileAnotherRunsDuringATransitionOrForAnUnknownTarget)
{
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    SetState(0.1f, true);
    MatchTargetWeightMask mask;
    // State and window are valid here, as the later call with target 0 shows, so the index alone
    // causes the refusal.
    for (int target : {6, -1})
    {
        animator.MatchTarget(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), target, mask, 0.3f, 0.6f);
        EXPECT_FALSE(animator.IsMatchingTarget()) << target;
    }
    m_Fake.layers[0].inTransition = true;
    animator.MatchTarget(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0, mask, 0.3f, 0.6f);
    EXPECT_FALSE(animator.IsMatchingTarget());
    m_Fake.layers[0].inTransition = false;

    animator.MatchTarget(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 0), 0, mask, 0.3f, 0.6f);
    ASSERT_TRUE(animator.IsMatchingTarget());
    const Quaternionf& zero = animator.GetMatchRotation(); // a zero rotation matches identity
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.w, 1.0f);
    // This request would be valid by itself, as the looping state stands at 0.1. Because the first
    // match still runs, its goal and its target index in the avatar input have to stay.
    animator.MatchTarget(Vector3f(9, 9, 9), Quaternionf(0, 0, 0, 1), 1, mask, 0.1f, 0.2f);
    EXPECT_EQ(animator.GetMatchPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(Input(animator).m_TargetIndex, 0);
}

TEST_F(AnimatorTargetMatchingTest, NonFiniteScriptValuesAreRefusedWithAWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    SetState(0.1f, true);
    MatchTargetWeightMask weights;
    weights.m_RotationWeight = inf;
    // Each row spoils one argument with a NaN or an infinity and leaves the others finite. The
    // rows can share one animator, because a refused call leaves no match behind that could block
    // the next.
    const struct
    {
        Vector3f position;
        Quaternionf rotation;
        MatchTargetWeightMask mask;
        float start;
    } cases[] = {
        {Vector3f(nan, 0, 0), Quaternionf(0, 0, 0, 1), MatchTargetWeightMask(), 0.3f},
        {Vector3f(0, 0, 0), Quaternionf(0, inf, 0, 1), MatchTargetWeightMask(), 0.3f},
        {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), weights, 0.3f},
        {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), MatchTargetWeightMask(), -inf},
    };
    for (const auto& c : cases)
    {
        AnimationLogRecorder log;
        animator.MatchTarget(c.position, c.rotation, 0, c.mask, c.start, 0.6f);
        EXPECT_FALSE(animator.IsMatchingTarget());
        ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
        EXPECT_EQ(AnimationLogRecorder::Entries()[0].instanceID, animator.GetInstanceID());
    }
}

TEST_F(AnimatorTargetMatchingTest, ThePartReachesTheGoalAtTheEndOfTheWindowAndZeroWeightsLeaveTheirAxis)
{
    // The second set of weights frees only y. There the clip alone climbs to about 2.0 while the
    // goal is 0.5, so the two outcomes cannot be confused.
    for (const Vector3f weights : {Vector3f(1, 1, 1), Vector3f(1, 0, 1)})
    {
        SCOPED_TRACE(weights.y);
        Animator& animator = MakeBoundAnimator(true, m_Fake);
        // Each frame adds 0.05 / 2 = 0.025 to the state's time, so 0.5 is reached after 20 frames,
        // and the window from 0.2 covers about the last 12.
        const float length = 2.0f, dt = 0.05f;
        SetState(0.0f, true, length);
        MatchTargetWeightMask mask;
        mask.m_PositionXYZWeight = weights;
        mask.m_RotationWeight = 1.0f;
        const Vector3f goal(2.0f, 0.5f, 3.0f);
        const Quaternionf goalRotation = Normalize(Quaternionf(0.0f, 0.38f, 0.0f, 0.92f));
        animator.MatchTarget(goal, goalRotation, 0, mask, 0.2f, 0.5f);
        ASSERT_TRUE(animator.IsMatchingTarget());

        // Each frame the clip moves the root forward and turns it a little; the target part
        // (the root itself) sits at the motion output's target placement.
        math::trsX& root = animator.GetAvatarDataSet().m_AvatarMemory->m_AvatarX;
        // The reference points into the avatar memory, so TargetMatch sees each update made to
        // root below. It starts at identity because goal and uncorrectedY are both counted from
        // the origin.
        root = math::trsIdentity();
        torvik::animation::MotionOutput& motion = Motion(animator);
        torvik::animation::AvatarInput& input = *animator.GetAvatarDataSet().m_AvatarInput;
        input.m_DeltaTime = dt;
        float uncorrectedY = 0.0f;
        int frames = 0;
        // The state's time is the frame's start: the match ends with the frame that reaches 0.5.
        while (animator.IsMatchingTarget() && frames < 100)
        {
            motion.m_DeltaTime = dt;
            math::trsX delta{math::float4(0.0f, 0.1f, 0.2f, 0.0f), math::normalize(math::float4(0, 0.02f, 0, 1)),
                             math::float4(1, 1, 1, 1)};
            // TargetMatch overwrites the delta with the corrected one, so the clip's raw delta is
            // stored anew every frame before the call.
            torvik::animation::MotionOutputSetDeltaTransform(&motion, delta);
            motion.m_TargetX = math::trsIdentity();
            // Clip and goal turn about y only, so the step is never tilted: the height gains 0.1
            // per frame, whatever the heading.
            uncorrectedY += 0.1f;
            animator.TargetMatch();
            const math::trsX corrected = torvik::animation::MotionOutputGetDeltaTransform(&motion);
            root = math::mul(root, corrected);
            State().m_NormalizedTime += dt / length;
            ++frames;
        }
        EXPECT_FALSE(animator.IsMatchingTarget());
        EXPECT_NEAR(State().m_NormalizedTime, 0.5f, 1e-5f);
        EXPECT_NEAR(root.t.x(), goal.x, 1e-4f);
        EXPECT_NEAR(root.t.z(), goal.z, 1e-4f);
        if (weights.y == 0.0f)
            EXPECT_NEAR(root.t.y(), uncorrectedY, 1e-4f);
        else
            EXPECT_NEAR(root.t.y(), goal.y, 1e-4f);
        // q and -q are the same rotation, so the absolute dot product is compared with 1.
        EXPECT_NEAR(std::fabs(float(math::dot(
                        root.q, math::float4(goalRotation.x, goalRotation.y, goalRotation.z, goalRotation.w)))),
                    1.0f, 1e-4f);
    }
}

TEST_F(AnimatorTargetMatchingTest, BeforeTheWindowNothingIsCorrected)
{
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    SetState(0.1f, true);
    // The time 0.1 lies before the start 0.3, so the match is pending. The goal is far from the
    // delta of 0.1 on x, which would make even a partial correction visible.
    animator.MatchTarget(Vector3f(5, 5, 5), Quaternionf(0, 0, 0, 1), 0, MatchTargetWeightMask(), 0.3f, 0.6f);
    torvik::animation::MotionOutput& motion = Motion(animator);
    motion.m_DeltaTime = 0.1f;
    torvik::animation::MotionOutputSetDeltaPosition(&motion, math::float4(0.1f, 0, 0, 0));
    animator.TargetMatch();
    EXPECT_FLOAT_EQ(torvik::animation::MotionOutputGetDeltaPosition(&motion).x(), 0.1f);
    EXPECT_TRUE(animator.IsMatchingTarget());
}

TEST_F(AnimatorTargetMatchingTest, InterruptingWithCompletionSnapsOnceAndWithoutItJustEnds)
{
    for (const bool complete : {true, false})
    {
        SCOPED_TRACE(complete);
        Animator& animator = MakeBoundAnimator(true, m_Fake);
        SetState(0.4f, true);
        animator.MatchTarget(Vector3f(3, 0, 0), Quaternionf(0, 0, 0, 1), 0, MatchTargetWeightMask(), 0.3f, 0.9f);
        ASSERT_TRUE(animator.IsMatchingTarget());
        math::trsX& root = animator.GetAvatarDataSet().m_AvatarMemory->m_AvatarX;
        root = math::trsIdentity();
        torvik::animation::MotionOutput& motion = Motion(animator);
        motion.m_DeltaTime = 0.1f;
        torvik::animation::MotionOutputSetDeltaTransform(&motion, math::trsIdentity());
        // With completion the match stays alive until the next TargetMatch, which spends the whole
        // remaining correction at once, although the window runs on to 0.9. Without it the match
        // is over here, and TargetMatch leaves the identity delta alone.
        animator.InterruptMatchTarget(complete);
        EXPECT_EQ(animator.IsMatchingTarget(), complete);
        animator.TargetMatch();
        // TargetMatch does not take the completion request back itself. ProcessAnimationsStep
        // would clear it, but this test calls the stages by hand.
        animator.ClearCompleteMatchTarget();
        EXPECT_FALSE(animator.IsMatchingTarget());
        const math::trsX delta = torvik::animation::MotionOutputGetDeltaTransform(&motion);
        EXPECT_NEAR(PartAfter(root, delta, math::trsIdentity()).x(), complete ? 3.0f : 0.0f, 1e-4f);
    }
}

TEST_F(AnimatorTargetMatchingTest, LeavingTheMatchedStateCompletesTheMatchInTheNextEvaluation)
{
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    SetState(0.4f, true);
    animator.MatchTarget(Vector3f(3, 0, 0), Quaternionf(0, 0, 0, 1), 0, MatchTargetWeightMask(), 0.3f, 0.9f);
    State().m_ShortNameHash = State().m_NameHash = State().m_FullPathHash = 5; // another state
    EXPECT_TRUE(animator.ShouldInterruptMatchTarget());
    Motion(animator).m_DeltaTime = 0.1f;
    animator.TargetMatch();
    EXPECT_FALSE(animator.IsMatchingTarget());
    // InterruptMatchTarget was not called: TargetMatch raised the request itself on seeing the
    // other state, and it is still set after the match has ended.
    EXPECT_TRUE(animator.GetCompleteMatchTarget());
}

TEST_F(AnimatorTargetMatchingTest, SetTargetWritesTheAvatarInputOnlyForKnownTargets)
{
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    animator.SetTarget(4, 0.75f);
    EXPECT_EQ(Input(animator).m_TargetIndex, 4);
    EXPECT_FLOAT_EQ(Input(animator).m_TargetTime, 0.75f);
    animator.SetTarget(6, 0.1f);
    animator.SetTarget(-1, 0.1f);
    EXPECT_EQ(Input(animator).m_TargetIndex, 4);
    EXPECT_FALSE(animator.IsMatchingTarget());
    // A time that is not finite would reach the target's clip sampling and the match: refused.
    AnimationLogRecorder log;
    // The recorder exists only from here on, so the two entries belong to these calls and not to
    // the unknown indexes above.
    animator.SetTarget(2, std::numeric_limits<float>::quiet_NaN());
    animator.SetTarget(3, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(AnimationLogRecorder::Entries().size(), 2u);
    EXPECT_EQ(Input(animator).m_TargetIndex, 4);
    EXPECT_FLOAT_EQ(Input(animator).m_TargetTime, 0.75f);
}
} // namespace AnimatorTargetMatchingTests

namespace AnimatorTargetMatchingTests
{
TEST_F(AnimatorTargetMatchingTest, AGenericAnimatorKeepsItsMatchUntilInterruptedAndItsDeltasStayNeutral)
{
    Animator& animator = MakeBoundAnimator(false, m_Fake);
    ASSERT_TRUE(animator.IsInitialized());
    ASSERT_FALSE(animator.AvatarHasRootMotion());
    SetState(0.4f, true);
    animator.MatchTarget(Vector3f(3, 0, 0), Quaternionf(0, 0, 0, 1), 0, MatchTargetWeightMask(), 0.3f, 0.5f);
    ASSERT_TRUE(animator.IsMatchingTarget());
    // Five steps of 0.1 take the time from 0.4 to 0.9, well past the window's end at 0.5.
    for (int frame = 0; frame < 5; ++frame)
    {
        State().m_NormalizedTime += 0.1f;
        animator.ProcessAnimationsStep();
    }
    EXPECT_TRUE(animator.IsMatchingTarget()); // no correction ran to end it
    EXPECT_EQ(animator.GetDeltaPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(animator.GetDeltaRotation().w, 1.0f);
    // Refused only because the old match still runs: the state loops, so at 0.9 the window 0.1 to
    // 0.2 could otherwise open in the next loop. The interrupt below is what makes room for a new
    // goal.
    animator.MatchTarget(Vector3f(9, 9, 9), Quaternionf(0, 0, 0, 1), 0, MatchTargetWeightMask(), 0.1f, 0.2f);
    EXPECT_EQ(animator.GetMatchPosition(), Vector3f(3, 0, 0));
    animator.InterruptMatchTarget(false);
    EXPECT_FALSE(animator.IsMatchingTarget());
}

TEST_F(AnimatorTargetMatchingTest, AHumanoidEvaluationRunsTheMatchAndClearsTheCompletionRequest)
{
    Animator& animator = MakeBoundAnimator(true, m_Fake);
    SetState(0.4f, true);
    animator.MatchTarget(Vector3f(3, 0, 0), Quaternionf(0, 0, 0, 1), 0, MatchTargetWeightMask(), 0.3f, 0.9f);
    // The state's time stays at 0.4, inside the window, so the match can end only through this
    // request. Unlike a bare TargetMatch, the full step also drops the request.
    animator.InterruptMatchTarget(true);
    animator.ProcessAnimationsStep();
    EXPECT_FALSE(animator.IsMatchingTarget());
    EXPECT_FALSE(animator.GetCompleteMatchTarget());
}
} // namespace AnimatorTargetMatchingTests
