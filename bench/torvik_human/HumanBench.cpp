// The humanoid's per-frame work: a blend node over 8 poses and an override layer against plain
// loops over the same floats and quaternions without masks, the muscle conversions of one
// character, and twist solving beside Eigen's quaternion product rate.
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/human/twistsolve.h"
#include "bench/common/EigenQuaternionRate.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using math::float4;
using namespace torvik::human;

// Builds random humanoid poses from a fixed seed and times the runtime's blend, override, muscle
// conversion and twist calls on them. Flatten copies the same poses into plain structs, so that
// the loop versions start from the values the library calls start from. Character bundles a rig,
// its human and two skeleton poses for the benchmarks that need a skeleton. Poses are built before
// the state loop, so only the work inside the loop is timed.
std::vector<HumanPose> RandomPoses(size_t count)
{
    std::mt19937 rng(165);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<HumanPose> poses(count);
    for (HumanPose& p : poses)
    {
        // The w of 2 keeps the length at 2 or more before normalising, so there is never a
        // division by zero. With x, y and z within 1, w ends at 2 / sqrt(7) = 0.76 or more, which
        // limits the rotation to about 82 degrees. The braces also fix the draws to left-to-right
        // order.
        p.m_RootX = {float4{u(rng), u(rng), u(rng), 0}, math::normalize(float4{u(rng), u(rng), u(rng), 2}),
                     float4(1, 1, 1, 1)};
        for (HumanGoal& g : p.m_GoalArray)
            g.m_X = {float4{u(rng), u(rng), u(rng), 0}, math::normalize(float4{u(rng), u(rng), u(rng), 2}),
                     float4(1, 1, 1, 1)};
        for (float& m : p.m_DoFArray)
            m = u(rng);
        for (float& m : p.m_LeftHandPose.m_DoFArray)
            m = u(rng);
        for (float& m : p.m_RightHandPose.m_DoFArray)
            m = u(rng);
        for (float4& t : p.m_TDoFArray)
            t = float4{u(rng), u(rng), u(rng), 0};
    }
    return poses;
}

void BM_BlendNode8(benchmark::State& state)
{
    const std::vector<HumanPose> poses = RandomPoses(8);
    HumanPose acc;
    for (auto _ : state)
    {
        // Beginning again is part of the timed work, as the reset is in the plain loop. Eight
        // nodes at 0.125 give a total weight of 1.
        HumanPoseBlendBegin(acc);
        for (const HumanPose& p : poses)
            HumanPoseBlendNode(acc, &p, 0.125f);
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_BlendNode8);

// The same sums as plain loops: positions, sign-matched rotations, every muscle (the blend
// leaves scales alone).
struct Flat
{
    // Slot 0 is the root and slots 1 to 4 are goals 0 to 3.
    float4 t[5], q[5], s[5];
    // Body muscles take 0 to 51, the left hand 52 to 71 and the right hand 72 to 91.
    float m[52 + 40];
    float4 tdof[7];
};

std::vector<Flat> Flatten(const std::vector<HumanPose>& poses)
{
    std::vector<Flat> flat(poses.size());
    for (size_t i = 0; i < poses.size(); ++i)
    {
        const math::trsX* x[5] = {&poses[i].m_RootX, &poses[i].m_GoalArray[0].m_X, &poses[i].m_GoalArray[1].m_X,
                                  &poses[i].m_GoalArray[2].m_X, &poses[i].m_GoalArray[3].m_X};
        for (int k = 0; k < 5; ++k)
            flat[i].t[k] = x[k]->t, flat[i].q[k] = x[k]->q, flat[i].s[k] = x[k]->s;
        for (int k = 0; k < 52; ++k)
            flat[i].m[k] = poses[i].m_DoFArray[k];
        // The comma makes both copies one statement, so the loop without braces runs both: k = 19
        // fills m[71] from the left hand and m[91] from the right.
        for (int k = 0; k < 20; ++k)
            flat[i].m[52 + k] = poses[i].m_LeftHandPose.m_DoFArray[k],
                           flat[i].m[72 + k] = poses[i].m_RightHandPose.m_DoFArray[k];
        for (int k = 0; k < 7; ++k)
            flat[i].tdof[k] = poses[i].m_TDoFArray[k];
    }
    return flat;
}

void BM_BlendPlainLoop8(benchmark::State& state)
{
    const std::vector<Flat> flat = Flatten(RandomPoses(8));
    Flat acc;
    const math::float1 w(0.125f);
    for (auto _ : state)
    {
        acc = Flat{};
        for (const Flat& p : flat)
        {
            for (int k = 0; k < 5; ++k)
            {
                acc.t[k] = acc.t[k] + p.t[k] * w;
                // q and -q are the same rotation, so the signs are matched first; otherwise two
                // nearly equal rotations could cancel in the sum.
                acc.q[k] = acc.q[k] + math::quatSignMatch(acc.q[k], p.q[k]) * w;
            }
            for (int k = 0; k < 92; ++k)
                acc.m[k] += 0.125f * p.m[k];
            for (int k = 0; k < 7; ++k)
                acc.tdof[k] = acc.tdof[k] + p.tdof[k] * w;
        }
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_BlendPlainLoop8);

void BM_OverrideLayer(benchmark::State& state)
{
    const std::vector<HumanPose> poses = RandomPoses(2);
    HumanPose out = poses[0];
    const HumanPoseMask mask = FullBodyMask();
    for (auto _ : state)
    {
        // out is carried from one iteration to the next and not reset to poses[0].
        HumanPoseAddOverrideLayer(out, poses[1], 0.25f, mask);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_OverrideLayer);

void BM_OverridePlainLoop(benchmark::State& state)
{
    const std::vector<Flat> flat = Flatten(RandomPoses(2));
    Flat out = flat[0];
    const Flat& layer = flat[1];
    const math::float1 w(0.25f);
    for (auto _ : state)
    {
        for (int k = 0; k < 5; ++k)
        {
            // out keeps its value between iterations, so each pass closes a quarter of the
            // remaining gap: from 0 towards a layer value of 1 it goes 0.25, 0.4375 and so on.
            out.t[k] = out.t[k] + (layer.t[k] - out.t[k]) * w;
            const float4 q = math::quatSignMatch(out.q[k], layer.q[k]);
            // A weighted mix of two unit quaternions is shorter than one: at right angles, 0.75
            // and 0.25 give a length of about 0.79. Normalising makes it a rotation again for the
            // next iteration.
            out.q[k] = math::normalize(out.q[k] + (q - out.q[k]) * w);
            out.s[k] = out.s[k] + (layer.s[k] - out.s[k]) * w;
        }
        for (int k = 0; k < 92; ++k)
            out.m[k] += 0.25f * (layer.m[k] - out.m[k]);
        for (int k = 0; k < 7; ++k)
            out.tdof[k] = out.tdof[k] + (layer.tdof[k] - out.tdof[k]) * w;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_OverridePlainLoop);

struct Character
{
    // human is built from rig in the initialiser list, and members are initialised in declaration
    // order, so rig has to stay declared before human.
    Character() : human(torvik_testing::BuildHumanForRig(rig))
    {
        local = torvik::skeleton::CreateSkeletonPose<math::trsX>(rig.skeleton, rig.blob);
        scratch = torvik::skeleton::CreateSkeletonPose<math::trsX>(rig.skeleton, rig.blob);
        // Both poses start as copies of the human's own skeleton pose, so neither is used before
        // it has been filled.
        torvik::skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), local);
        torvik::skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), scratch);
        pose = RandomPoses(1)[0];
    }
    torvik_testing::HumanoidRig rig;
    Human* human;
    torvik::skeleton::SkeletonPose* local;
    torvik::skeleton::SkeletonPose* scratch;
    HumanPose pose;
};

// Muscles to the skeleton and back, one character.
void BM_MuscleConversions(benchmark::State& state)
{
    Character c;
    for (auto _ : state)
    {
        // The two calls form a loop: the pose read back from the skeleton is the input of the next
        // iteration.
        Human2SkeletonPose(c.human, &c.pose, c.local);
        Skeleton2HumanPose(c.human, c.local, &c.pose);
        benchmark::DoNotOptimize(c.pose);
    }
}
BENCHMARK(BM_MuscleConversions);

void BM_TwistSolve(benchmark::State& state)
{
    Character c;
    // The muscles are applied once, outside the timed loop. TwistSolve is then called on the same
    // local pose each time, with no reset between calls.
    Human2SkeletonPose(c.human, &c.pose, c.local);
    for (auto _ : state)
    {
        TwistSolve(c.human, c.local, c.scratch);
        benchmark::DoNotOptimize(c.local->m_X[0]);
    }
}
BENCHMARK(BM_TwistSolve);

void BM_EigenQuaternionProduct100(benchmark::State& state)
{
    RunEigenQuaternionProduct100(state);
}
BENCHMARK(BM_EigenQuaternionProduct100);
} // namespace
