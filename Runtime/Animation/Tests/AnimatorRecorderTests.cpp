// The animator's recorder: the mode changes and their refusals, a ring of recorded frames, a
// playback time between frames restoring the earlier frame's avatar memory, and the speed a
// stopped playback leaves.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/torvik/animation/avatar.h"

#include <gtest/gtest.h>

namespace AnimatorRecorderTests
{
class AnimatorRecorderTest : public AnimatorTesting::AnimatorTest
{
protected:
    Animator& Recording(int frames)
    {
        Animator& animator = MakeBoundAnimator(true, fake);
        animator.Prepare();
        EXPECT_TRUE(animator.GetAvatarDataSet().m_IsInitialized);
        animator.StartRecording(frames);
        return animator;
    }
    static void RecordRootAt(Animator& animator, float x)
    {
        animator.GetAvatarDataSet().m_AvatarMemory->m_AvatarX.t = math::float4(x, 0.0f, 0.0f, 0.0f);
        animator.Record(0.1f);
    }
    static float RootX(const Animator& animator) { return animator.GetAvatarDataSet().m_AvatarMemory->m_AvatarX.t.x(); }

    AnimatorTesting::FakeControllerPlayable fake;
};

TEST_F(AnimatorRecorderTest, NothingRecordedAnswersMinusOneAndAnAnimatorWithoutDataDoesNotRecord)
{
    Animator& bare = MakeAnimator("inactive", false); // an inactive object builds no data
    bare.StartRecording(0);
    EXPECT_EQ(bare.GetRecorderMode(), 0);
    EXPECT_EQ(bare.GetPlaybackTime(), -1.0f);
    EXPECT_EQ(bare.GetRecorderStartTime(), -1.0f);
    Animator& animator = Recording(0);
    EXPECT_EQ(animator.GetRecorderMode(), 2);
    EXPECT_EQ(animator.GetRecorderStartTime(), -1.0f);
    EXPECT_NE(animator.GetAvatarDataSet().m_AvatarMemorySize, 0u) << "the memory became one block";
}

TEST_F(AnimatorRecorderTest, PlayingBetweenFramesRestoresTheEarlierFrame)
{
    Animator& animator = Recording(3);
    for (int i = 0; i < 5; ++i)
        RecordRootAt(animator, float(i)); // kept: 0.2, 0.3, 0.4
    ASSERT_NE(animator.GetRecorder(), nullptr);
    EXPECT_EQ(animator.GetRecorder()->GetStartIndex(), 2);
    EXPECT_FLOAT_EQ(animator.GetRecorderStartTime(), 0.2f);
    EXPECT_FLOAT_EQ(animator.GetRecorderStopTime(), 0.4f);

    animator.StartPlayback();
    EXPECT_EQ(animator.GetRecorderMode(), 2) << "refused while recording";
    animator.SetPlaybackTime(0.35f);
    EXPECT_EQ(RootX(animator), 4.0f) << "not in playback: nothing restored";
    animator.StopRecording();
    animator.StartPlayback();
    EXPECT_EQ(animator.GetRecorderMode(), 1);
    animator.StartRecording(2);
    EXPECT_EQ(animator.GetRecorderMode(), 1) << "refused while playing back";
    animator.SetPlaybackTime(0.35f);
    EXPECT_FLOAT_EQ(animator.GetPlaybackTime(), 0.35f);
    EXPECT_EQ(RootX(animator), 3.0f) << "the frame at 0.3";
    animator.SetPlaybackTime(0.0f);
    EXPECT_EQ(RootX(animator), 2.0f) << "before the first frame: the first";
}

TEST_F(AnimatorRecorderTest, StoppingPlaybackResetsANegativeSpeedAndKeepsAPositiveOne)
{
    Animator& animator = Recording(0);
    RecordRootAt(animator, 1.0f);
    animator.StopRecording();
    for (float speed : {-1.0f, 2.0f})
    {
        animator.StartPlayback();
        animator.SetSpeed(speed);
        animator.StopPlayback();
        EXPECT_EQ(animator.GetSpeed(), speed > 0.0f ? speed : 0.0f) << speed;
        EXPECT_EQ(animator.GetPlaybackTime(), -1.0f);
    }
}
} // namespace AnimatorRecorderTests
