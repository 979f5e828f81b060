// The animator's recorder: the mode changes and their refusals, a ring of recorded frames, a
// playback time between frames restoring the earlier frame's avatar memory, and the speed a
// stopped playback leaves.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/torvik/animation/avatar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace AnimatorRecorderTests
{
// Drives an animator's recorder through recording, stopping and playing back, and compares the
// avatar memory that playback restores with what was recorded. Recording hands out a prepared
// animator already in record mode. Frames then enter either through RecordRootAt, which sets a
// root x and records it by hand, or through whole update passes whose poses are snapshotted for
// comparison. Recording has to be stopped before playback can start, and a playback time restores
// a frame only during playback. The mode reads 0 for neither, 1 for playback and 2 for recording.
class AnimatorRecorderTest : public AnimatorTesting::AnimatorTest
{
protected:
    Animator& Recording(int frames)
    {
        Animator& animator = MakeBoundAnimator(true, fake);
        animator.Prepare();
        // StartRecording does nothing without built avatar data, so a failed Prepare is reported
        // here and not as missing frames later.
        EXPECT_TRUE(animator.GetAvatarDataSet().m_IsInitialized);
        animator.StartRecording(frames);
        return animator;
    }
    static void RecordRootAt(Animator& animator, float x)
    {
        // The root x serves as the frame's label: it is written before Record, so the value read
        // back after a seek tells which frame was restored.
        animator.GetAvatarDataSet().m_AvatarMemory->m_AvatarX.t = math::float4(x, 0.0f, 0.0f, 0.0f);
        animator.Record(0.1f);
    }
    static float RootX(const Animator& animator) { return animator.GetAvatarDataSet().m_AvatarMemory->m_AvatarX.t.x(); }

    AnimatorTesting::FakeControllerPlayable fake;
};

// The avatar's own pose: its root, feet and pivot, as a frame leaves them.
struct AvatarPoseSnapshot
{
    math::trsX root, leftFoot, rightFoot;
    math::float4 pivot;
    float pivotWeight = 0.0f;

    static AvatarPoseSnapshot Of(const torvik::animation::AvatarMemory& memory)
    {
        // The values fill the fields by position, so this list has to keep the declaration order.
        // They are copies, so later frames that overwrite the avatar memory leave a snapshot as it
        // was.
        return {memory.m_AvatarX, memory.m_LeftFootX, memory.m_RightFootX, memory.m_Pivot, memory.m_PivotWeight};
    }
};
// Compares with exact equality, since playback has to return the stored values and not an
// approximation. The checks are non-fatal, so one bad frame reports each lane that differs.
void ExpectSameFloat4(const math::float4& actual, const math::float4& expected, int frame, const char* what)
{
    const float actualLanes[] = {actual.x(), actual.y(), actual.z(), actual.w()};
    const float expectedLanes[] = {expected.x(), expected.y(), expected.z(), expected.w()};
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(actualLanes[lane], expectedLanes[lane]) << what << " lane " << lane << " of frame " << frame;
}
// Of the feet only the positions are compared; the root is compared by position and rotation.
void ExpectSamePose(const AvatarPoseSnapshot& actual, const AvatarPoseSnapshot& expected, int frame)
{
    ExpectSameFloat4(actual.root.t, expected.root.t, frame, "root position");
    ExpectSameFloat4(actual.root.q, expected.root.q, frame, "root rotation");
    ExpectSameFloat4(actual.leftFoot.t, expected.leftFoot.t, frame, "left foot");
    ExpectSameFloat4(actual.rightFoot.t, expected.rightFoot.t, frame, "right foot");
    ExpectSameFloat4(actual.pivot, expected.pivot, frame, "pivot");
    EXPECT_EQ(actual.pivotWeight, expected.pivotWeight) << frame;
}

// Sixty real frames of a moving character recorded, then scrubbed out of order: each playback
// time gives back exactly the pose the frame at or before it left, not the last one recorded.
TEST_F(AnimatorRecorderTest, SixtyRecordedFramesScrubBackToEachFramesPose)
{
    constexpr int kFrames = 60;
    constexpr double kDelta = 1.0 / 30.0;
    // With a count of 0 the sixty frames are all kept, as the start time of 0 below shows; a count
    // of 3 in a later test drops the oldest.
    Animator& animator = Recording(0);
    Transform& transform = animator.GetGameObject().GetComponentTransform();
    PlayableController clock;
    const dynamic_array<DirectorJob> jobs = JobsOn(clock, {&animator});

    std::vector<AvatarPoseSnapshot> recorded;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        // Moved between frames as a script would; the frame's move pass takes it into the avatar.
        const float angle = 0.05f * float(frame);
        transform.SetPosition(Vector3f(float(frame), 0.25f * float(frame), std::sin(angle)));
        transform.SetRotation(Quaternionf(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)));
        // The old time is saved before the clock advances, so the two differ by one kDelta. In the
        // other order the frame would have no duration.
        clock.GetFrameData().m_LastTime = clock.GetFrameData().m_Time;
        clock.GetFrameData().m_Time += kDelta;
        // The test never calls Record here: the update pass records the frame itself, and the
        // snapshot after it takes the same pose.
        Animator::UpdateAvatars(jobs, true, true, false);
        recorded.push_back(AvatarPoseSnapshot::Of(*animator.GetAvatarDataSet().m_AvatarMemory));
    }
    ASSERT_EQ(recorded.back().root.t.x(), float(kFrames - 1)) << "the frames reached the avatar";
    animator.StopRecording();
    EXPECT_FLOAT_EQ(animator.GetRecorderStartTime(), 0.0f);
    // The first frame sits at time 0, so sixty frames span 59 steps: 59 / 30 is about 1.967
    // seconds. The tolerance absorbs the rounding of the summed steps.
    EXPECT_NEAR(animator.GetRecorderStopTime(), float((kFrames - 1) * kDelta), 1e-4);

    animator.StartPlayback();
    ASSERT_EQ(animator.GetRecorderMode(), 1);
    // A quarter of a frame past each chosen frame's time: between it and the next.
    for (int frame : {30, 0, 59, 12, 45, 31, 30})
    {
        // Frame 30 gives 30.25 / 30, about 1.008, between the frames at 1.0 and 1.033. Frame 59
        // gives 1.975, already past the last frame, and still has to restore it.
        const float time = float((frame + 0.25) * kDelta);
        animator.SetPlaybackTime(time);
        EXPECT_FLOAT_EQ(animator.GetPlaybackTime(), time);
        ExpectSamePose(AvatarPoseSnapshot::Of(*animator.GetAvatarDataSet().m_AvatarMemory), recorded[size_t(frame)],
                       frame);
    }
    // This is 20 seconds, far past the recording's end, and the last frame answers.
    animator.SetPlaybackTime(float(10.0 * kFrames * kDelta));
    ExpectSamePose(AvatarPoseSnapshot::Of(*animator.GetAvatarDataSet().m_AvatarMemory), recorded.back(), kFrames - 1);
}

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
    // Five frames at 0, 0.1, 0.2, 0.3 and 0.4 go into a ring of three, so the last two overwrite
    // the first two.
    Animator& animator = Recording(3);
    for (int i = 0; i < 5; ++i)
        RecordRootAt(animator, float(i)); // kept: 0.2, 0.3, 0.4
    ASSERT_NE(animator.GetRecorder(), nullptr);
    // Frames 3 and 4 took slots 0 and 1, which leaves the oldest kept frame, number 2, in slot 2.
    EXPECT_EQ(animator.GetRecorder()->GetStartIndex(), 2);
    EXPECT_FLOAT_EQ(animator.GetRecorderStartTime(), 0.2f);
    EXPECT_FLOAT_EQ(animator.GetRecorderStopTime(), 0.4f);

    animator.StartPlayback();
    EXPECT_EQ(animator.GetRecorderMode(), 2) << "refused while recording";
    // The memory still holds the x of 4 from the last RecordRootAt; a restore would have changed
    // it to 3.
    animator.SetPlaybackTime(0.35f);
    EXPECT_EQ(RootX(animator), 4.0f) << "not in playback: nothing restored";
    animator.StopRecording();
    animator.StartPlayback();
    EXPECT_EQ(animator.GetRecorderMode(), 1);
    // A refusal also has to leave the recorded ring alone: the seeks below still find frames 3 and
    // 2.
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
        // A speed of -1 ends as 0, while 2 stays 2. The second round reuses the same recording.
        EXPECT_EQ(animator.GetSpeed(), speed > 0.0f ? speed : 0.0f) << speed;
        EXPECT_EQ(animator.GetPlaybackTime(), -1.0f);
    }
}
} // namespace AnimatorRecorderTests
