// The frame's batches: which animators each pass selects, the job records' stack budget, the
// first-evaluation flag and the per-layer IK callbacks.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/torvik/animation/avatar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace AnimatorFrameTests
{
class AnimatorFrameTest : public AnimatorTesting::AnimatorTest
{
protected:
    dynamic_array<DirectorJob> Jobs(std::initializer_list<Animator*> animators)
    {
        return JobsOn(m_Clock, std::vector<Animator*>(animators));
    }
    void SetDelta(double delta)
    {
        m_Clock.GetFrameData().m_LastTime = m_Clock.GetFrameData().m_Time;
        m_Clock.GetFrameData().m_Time += delta;
    }
    static long Count(const AnimatorTesting::FakeControllerPlayable& fake, const std::string& entry)
    {
        return std::count(fake.journal.begin(), fake.journal.end(), entry);
    }

    PlayableController m_Clock;
    AnimatorTesting::FakeControllerPlayable m_Fake;
    std::deque<AnimatorTesting::FakeControllerPlayable> m_Fakes; // outlive the animators holding them
};

TEST_F(AnimatorFrameTest, BatchRecordsStayOnTheStackUpToTheByteBudget)
{
    static_assert(sizeof(Job) == 16, "a record is a function and an animator");
    EXPECT_EQ(Animator::kStackJobRecords, 124u); // (1,999 - 15) / 16
    Animator& animator = MakeAnimator();
    animator.SetEnabled(false);
    for (size_t count : {size_t(0), size_t(1), Animator::kStackJobRecords, Animator::kStackJobRecords + 1})
    {
        dynamic_array<DirectorJob> jobs;
        for (size_t i = 0; i < count; ++i)
            jobs.push_back(Jobs({&animator})[0]);
        const size_t heap = Animator::UpdateAvatars(jobs, true, true, false);
        EXPECT_EQ(heap, count > Animator::kStackJobRecords ? count : 0u) << count << " jobs";
    }
}

TEST_F(AnimatorFrameTest, AnEmptyBatchTouchesNothing)
{
    Animator& animator = MakeBoundAnimator(false, m_Fake);
    m_Fake.journal.clear();
    EXPECT_EQ(Animator::UpdateAvatars(dynamic_array<DirectorJob>(), true, true, true), 0u);
    EXPECT_TRUE(m_Fake.journal.empty());
    EXPECT_TRUE(animator.GetAvatarDataSet().m_AvatarMemory->m_FirstEval);
}

// The FK pass evaluates an animator, and then clears its controllers' first-evaluation flag,
// unless it culls completely, is invisible and has had its first frame.
TEST_F(AnimatorFrameTest, FKPassSelectsByCullingModeFirstFrameAndEnabledState)
{
    struct Case
    {
        Animator::CullingMode mode;
        bool firstEval;
        bool enabled;
        bool force;
        bool evaluated;
    };
    const Case cases[] = {
        {Animator::kCullingModeAlwaysAnimate, false, true, false, true},
        {Animator::kCullingModeCullUpdateTransforms, false, true, false, true},
        {Animator::kCullingModeCullCompletely, true, true, false, true},
        {Animator::kCullingModeCullCompletely, false, true, false, false},
        {Animator::kCullingModeAlwaysAnimate, false, false, false, false},
        {Animator::kCullingModeAlwaysAnimate, false, false, true, true},
    };
    for (const Case& test : cases)
    {
        AnimatorTesting::FakeControllerPlayable& fake = m_Fakes.emplace_back();
        Animator& animator = MakeBoundAnimator(false, fake);
        animator.SetCullingMode(test.mode);
        animator.SetVisibleRenderers(false);
        animator.SetEnabled(test.enabled);
        ASSERT_TRUE(animator.Prepare());
        animator.GetAvatarDataSet().m_AvatarMemory->m_FirstEval = test.firstEval;
        fake.journal.clear();
        SetDelta(0.1);
        Animator::UpdateAvatars(Jobs({&animator}), true, false, test.force);
        EXPECT_EQ(Count(fake, "ClearFirstEvaluationFlag"), test.evaluated ? 1 : 0)
            << "mode " << test.mode << " first " << test.firstEval << " enabled " << test.enabled;
        EXPECT_FLOAT_EQ(animator.GetAvatarDataSet().m_AvatarInput->m_DeltaTime, test.evaluated ? 0.1f : 0.0f);
    }
}

TEST_F(AnimatorFrameTest, FirstEvaluationSurvivesOnlyZeroDeltaFrames)
{
    Animator& animator = MakeBoundAnimator(false, m_Fake);
    animator.SetVisibleRenderers(true);
    ASSERT_TRUE(animator.Prepare());
    const bool& firstEval = animator.GetAvatarDataSet().m_AvatarMemory->m_FirstEval;
    ASSERT_TRUE(firstEval);
    SetDelta(0.0);
    Animator::UpdateAvatars(Jobs({&animator}), true, true, false);
    EXPECT_TRUE(firstEval);
    SetDelta(1.0 / 30.0);
    Animator::UpdateAvatars(Jobs({&animator}), true, true, false);
    EXPECT_FALSE(firstEval);
}

// The per-layer IK passes: a humanoid's workspace asks for IK and a write only in layers whose
// controller asks for it; the write flag ends cleared once the batch's write ran.
TEST_F(AnimatorFrameTest, IKPassRunsPerLayerIKOnlyWhereTheControllerAsksForIt)
{
    m_Fake.layers.resize(3);
    m_Fake.layers[1].ikPass = true;
    Animator& human = MakeBoundAnimator(true, m_Fake);
    human.SetVisibleRenderers(true);
    ASSERT_TRUE(human.Prepare());
    ASSERT_TRUE(human.IsHuman());
    SetDelta(1.0 / 30.0);
    Animator::UpdateAvatars(Jobs({&human}), true, true, false);
    const torvik::animation::AvatarWorkspace& workspace = *human.GetAvatarDataSet().m_AvatarWorkspace;
    EXPECT_FALSE(workspace.m_RunIK);        // the last layer did not ask
    EXPECT_FALSE(workspace.m_WritePending); // every write ran
    EXPECT_FALSE(workspace.m_ComputeHints); // the pass-independent work ran once
    EXPECT_EQ(human.GetPassFlags(), 0u);
}
// Built-in root motion places the transform at the avatar's root, only inside the FK pass's
// OnAnimatorMove step and only while root motion is applied.
TEST_F(AnimatorFrameTest, BuiltinRootMotionMovesTheTransformOnlyInsideTheMovePass)
{
    for (bool apply : {false, true})
    {
        Animator& animator = MakeBoundAnimator(false, m_Fakes.emplace_back());
        ASSERT_TRUE(animator.Prepare());
        Transform& transform = animator.GetGameObject().GetComponentTransform();
        animator.SetApplyRootMotion(apply);
        animator.SetAvatarPosition(Vector3f(1.0f, 2.0f, 3.0f));
        animator.ApplyBuiltinRootMotion(); // as from a script outside OnAnimatorMove
        EXPECT_EQ(transform.GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
        SetDelta(1.0 / 30.0);
        Animator::UpdateAvatars(Jobs({&animator}), true, false, false);
        EXPECT_EQ(transform.GetPosition(), apply ? Vector3f(1.0f, 2.0f, 3.0f) : Vector3f(0.0f, 0.0f, 0.0f)) << apply;
        // Read back from the transform: the avatar root follows whatever placed it.
        EXPECT_EQ(animator.GetAvatarPosition(), transform.GetPosition()) << apply;
        EXPECT_EQ(animator.GetPassFlags(), 0u);
    }
}
// A disabled animator is left alone by the stages, but the script's Update(deltaTime) evaluates
// it, with that delta.
TEST_F(AnimatorFrameTest, UpdateWithDeltaEvaluatesADisabledAnimator)
{
    Animator& animator = MakeBoundAnimator(false, m_Fake);
    animator.SetVisibleRenderers(true);
    animator.SetEnabled(false);
    ASSERT_TRUE(animator.Prepare());
    m_Fake.journal.clear();
    SetDelta(0.1);
    Animator::UpdateAvatars(Jobs({&animator}), true, true, false);
    EXPECT_EQ(Count(m_Fake, "ClearFirstEvaluationFlag"), 0);
    animator.UpdateWithDelta(0.25f);
    EXPECT_EQ(Count(m_Fake, "ClearFirstEvaluationFlag"), 1);
    EXPECT_FLOAT_EQ(animator.GetAvatarDataSet().m_AvatarInput->m_DeltaTime, 0.25f);
    EXPECT_FALSE(animator.GetAvatarDataSet().m_AvatarMemory->m_FirstEval); // a non-zero step ran
}
} // namespace AnimatorFrameTests
