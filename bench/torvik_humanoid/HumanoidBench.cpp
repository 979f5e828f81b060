// One humanoid frame per character (RetargetTo, FullBodySolve with four goals and a look-at,
// TwistSolve and the output pose, through the avatar stages) and RetargetFrom, beside Eigen's
// quaternion product rate. The frame's products and rotations are counted from the code for the
// test rig (see the note of the folder's rows): the baseline is that count at Eigen's rate.
#include "Runtime/torvik/Testing/HumanoidAvatar.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/human/retarget.h"
#include "bench/common/EigenQuaternionRate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
using math::float1;
using math::float4;
namespace a = torvik::animation;
namespace h = torvik::human;

// A walking-like posture with reachable goals and a look-at target in front.
struct BenchAvatar : torvik_testing::HumanoidAvatar
{
    BenchAvatar()
    {
        std::mt19937 rng(167);
        std::uniform_real_distribution<float> u(-0.5f, 0.5f);
        h::HumanPose& p = *output->m_HumanPose;
        p.m_RootX.t = float4(0.0f, 0.95f, 0.0f, 0.0f) / float1(human->m_Scale);
        for (float& m : p.m_DoFArray)
            m = u(rng);
        input->m_DeltaTime = 1.0f / 30.0f;
        input->m_IKOnFeet = true;
        input->m_StabilizeFeet = true;
        base = p;
    }
    // The scripts' goals: each limb end moved a little, rotations kept, and a look-at.
    void SetGoals()
    {
        h::HumanPose& p = *output->m_HumanPose;
        for (int g = 0; g < h::kLastGoal; ++g)
        {
            p.m_GoalArray[g].m_X.t = p.m_GoalArray[g].m_X.t + float4(0.03f, 0.02f, 0.04f, 0.0f);
            p.m_GoalArray[g].m_WeightT = p.m_GoalArray[g].m_WeightR = 1.0f;
            p.m_GoalArray[g].m_HintWeightT = 0.5f;
        }
        p.m_LookAtPosition = p.m_RootX.t + float4(0.4f, 0.7f, 2.0f, 0.0f);
        p.m_LookAtWeight = float4(0.5f, 0.3f, 0.8f, 1.0f);
    }
    h::HumanPose base;
};

void BM_HumanoidFrame(benchmark::State& state)
{
    BenchAvatar c;
    for (auto _ : state)
    {
        *c.output->m_HumanPose = c.base;
        a::EvaluateAvatarRetarget(c.constant, c.input, c.output, c.memory, c.workspace, true);
        c.SetGoals();
        a::EvaluateAvatarIK(c.constant, c.input, c.output, c.memory, c.workspace, true);
        a::EvaluateAvatarEnd(c.constant, c.input, c.output, c.memory, c.workspace);
        benchmark::DoNotOptimize(c.output->m_SkeletonPoseOutput->m_X[3]);
    }
}
BENCHMARK(BM_HumanoidFrame)->Unit(benchmark::kMicrosecond);

void BM_RetargetFrom(benchmark::State& state)
{
    BenchAvatar c;
    a::EvaluateAvatarRetarget(c.constant, c.input, c.output, c.memory, c.workspace, true);
    const torvik::skeleton::Skeleton* s = c.human->m_Skeleton.Get();
    torvik::skeleton::SkeletonPose* poses[4];
    for (auto*& pose : poses)
        pose = torvik::skeleton::CreateSkeletonPose<math::trsX>(s, c.rig.blob);
    h::HumanPose out;
    for (auto _ : state)
    {
        h::RetargetFrom(c.human, c.workspace->m_HumanLocalPose, &out, poses[0], poses[1], poses[2], poses[3], nullptr);
        benchmark::DoNotOptimize(out.m_DoFArray[10]);
    }
}
BENCHMARK(BM_RetargetFrom)->Unit(benchmark::kMicrosecond);

void BM_EigenQuaternionProduct100(benchmark::State& state)
{
    RunEigenQuaternionProduct100(state);
}
BENCHMARK(BM_EigenQuaternionProduct100);
} // namespace
