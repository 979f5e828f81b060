// The frame's batches give the same results whichever worker runs which animator: each job
// touches only its own animator's records.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Director/AnimatorControllerResults.h"
#include "Runtime/Animation/Director/AnimatorInfoRecords.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace AnimatorFrameThreadedTests
{
class AnimatorFrameThreadedTest : public AnimatorTesting::AnimatorTest
{
protected:
    template<class T>
    static void Append(std::vector<uint32_t>& out, const T* values, size_t count)
    {
        const size_t words = sizeof(T) * count / sizeof(uint32_t);
        if (words == 0)
            return;
        const size_t at = out.size();
        out.resize(at + words);
        std::memcpy(out.data() + at, values, words * sizeof(uint32_t));
    }
    // Every output of one animator's evaluation, as bits; its float values also into `floats`.
    static void Snapshot(Animator& animator, std::vector<uint32_t>& out, std::vector<float>& floats)
    {
        for (StateInfoIndex which : {kCurrentState, kNextState})
        {
            AnimatorStateInfo info;
            animator.GetAnimatorStateInfo(0, which, info);
            Append(out, &info, 1);
        }
        const Animator::AvatarDataSet& set = animator.GetAvatarDataSet();
        const torvik::animation::AvatarOutput& output = *set.m_AvatarOutput;
        if (const torvik::ValueArray* values = output.m_DynamicValues)
        {
            Append(out, values->m_FloatValues.Get(), values->m_FloatCount);
            floats.insert(floats.end(), values->m_FloatValues.Get(),
                          values->m_FloatValues.Get() + values->m_FloatCount);
            Append(out, values->m_PositionValues.Get(), values->m_PositionCount);
            Append(out, values->m_QuaternionValues.Get(), values->m_QuaternionCount);
        }
        if (const torvik::human::HumanPose* pose = output.m_HumanPose)
        {
            Append(out, &pose->m_RootX, 1);
            Append(out, pose->m_DoFArray, torvik::human::kLastDoF);
        }
        if (const torvik::skeleton::SkeletonPose* pose = output.m_SkeletonPoseOutput)
            Append(out, pose->m_X.Get(), pose->m_Count);
        Append(out, &set.m_AvatarMemory->m_AvatarX, 1);
    }
};

TEST_F(AnimatorFrameThreadedTest, HundredMixedAnimatorsGiveTheSameBitsOnZeroAndFourWorkers)
{
    constexpr int kAnimators = 100;
    constexpr int kFrames = 60;
    std::vector<float> firstFloats, lastFloats;
    int frame = 0;
    const std::vector<std::vector<uint32_t>> runs = RunOnZeroAndFourWorkers(
        kAnimators, kFrames,
        [this](int i) -> Animator&
        {
            Animator& animator = MakeAnimator();
            animator.SetAvatar(&MakeAvatar(i % 2 == 0));
            animator.SetRuntimeAnimatorController(&MakeController(2));
            animator.SetCullingMode(Animator::CullingMode(i % 3));
            animator.SetVisibleRenderers(true);
            EXPECT_TRUE(animator.Prepare());
            animator.SetFloat(int(torvik_testing::kSampleSpeedID), 0.25f * float(i % 5));
            return animator;
        },
        [&](const std::vector<Animator*>& animators, std::vector<uint32_t>& bits)
        {
            std::vector<float> floats;
            for (Animator* animator : animators)
                Snapshot(*animator, bits, floats);
            if (frame++ % kFrames == 0)
                firstFloats = floats;
            lastFloats = floats;
        });
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_GT(runs[0].size(), size_t(kAnimators * kFrames));
    EXPECT_TRUE(runs[0] == runs[1]);
    // The state machines moved, so equal runs mean equal evaluations, not idle ones.
    const size_t frameBits = runs[0].size() / kFrames;
    EXPECT_FALSE(
        std::equal(runs[0].begin(), runs[0].begin() + ptrdiff_t(frameBits), runs[0].end() - ptrdiff_t(frameBits)));
    // The walk clip's samples reach the value arrays: they hold curves and change over the run.
    ASSERT_FALSE(firstFloats.empty());
    EXPECT_NE(firstFloats, lastFloats);
}
} // namespace AnimatorFrameThreadedTests
