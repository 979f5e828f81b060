/*
 * Tests the full-body solve on generated humanoid rigs in random but repeatable postures. A Solver
 * builds the rig, its human and matching local and global poses; a test then sets goals or a
 * look-at target, calls Solve and judges the local pose, often through globals recomputed by
 * Fresh. Solvers with equal options and seeds start out identical, so several tests run two side
 * by side and compare them bit for bit. Targets derived from the starting pose must be set before
 * Solve, which works on those same poses.
 */
#include "Runtime/Math/Simd/Testing/Float4Assertions.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/human/fullbodyik.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/memory/Allocator.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

namespace FullBodyIKTests
{
namespace
{
using math::float1;
using math::float4;
using math::trsX;
using math_testing::AngleDegrees;
using torvik::skeleton::SkeletonPose;
using torvik_testing::BuildHumanForRig;
using torvik_testing::HumanoidRig;
using torvik_testing::HumanoidRigOptions;
namespace h = torvik::human;

// Uses the cross product's length and the dot product, so neither vector needs unit length and
// small angles stay precise. For (1,0,0) and (0,2,0) the terms are 2 and 0, which gives 90
// degrees.
float VectorAngleDegrees(float4 a, float4 b)
{
    const double c = double(float(math::length3(math::cross(a, b)))), d = double(float(math::dot3(a, b)));
    return float(std::atan2(c, d) * 57.29577951308232);
}

// A posed character: local and global poses of a random posture, and the pose to solve with.
struct Solver
{
    // The order matters: Pose copies from human, so human comes first, and global can be computed
    // only once Posture has filled local.
    explicit Solver(const HumanoidRigOptions& options = HumanoidRigOptions(), uint32_t seed = 120) : rig(options)
    {
        human = BuildHumanForRig(rig);
        local = Pose();
        global = Pose();
        scratch = Pose();
        std::mt19937 rng(seed);
        Posture(rng, local);
        torvik::skeleton::SkeletonPoseComputeGlobal(rig.skeleton, local, global);
    }
    SkeletonPose* Pose()
    {
        SkeletonPose* pose = torvik::skeleton::CreateSkeletonPose<math::trsX>(rig.skeleton, rig.blob);
        torvik::skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), pose);
        return pose;
    }
    // The second and later postures keep the first one's spine, head and shoulders, so the limbs'
    // top joints stay where they are and the other posture's hands and feet are in reach.
    void Posture(std::mt19937& rng, SkeletonPose* into)
    {
        std::uniform_real_distribution<float> muscle(-0.5f, 0.5f);
        h::HumanPose muscles;
        for (int32_t m = 0; m < h::kLastDoF; ++m)
        {
            const bool body = m < h::kLeftLegDoFStart || m == 34 || m == 35 || m == 43 || m == 44;
            // Drawn even when the value is replaced below, so the limb values do not depend on
            // whether this is the first posture.
            muscles.m_DoFArray[m] = muscle(rng);
            if (body && postured)
                muscles.m_DoFArray[m] = first.m_DoFArray[m];
        }
        if (!postured)
            first = muscles;
        postured = true;
        // Bent elbows and knees, so the chains have a bend plane.
        muscles.m_DoFArray[21] = muscles.m_DoFArray[29] = 0.3f;
        muscles.m_DoFArray[39] = muscles.m_DoFArray[48] = 0.3f;
        torvik::skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), into);
        h::Human2SkeletonPose(human, &muscles, into);
    }
    int32_t Node(int32_t bone) const { return human->m_HumanBoneIndex[bone]; }
    // Solves in place. global has to match local on entry, so a second solve needs it recomputed
    // first.
    void Solve() { h::FullBodySolve(human, &pose, local, global, scratch); }
    // Recomputes the globals from the solved local pose into a pose of its own, so checks see what
    // local alone implies and the member global stays as the solver left it.
    SkeletonPose* Fresh()
    {
        SkeletonPose* g = Pose();
        torvik::skeleton::SkeletonPoseComputeGlobal(rig.skeleton, local, g);
        return g;
    }
    // The head looks along the negative y axis of its axes frame, which is the node's rotation
    // times m_PostQ.
    float4 HeadLook(const SkeletonPose* g) const
    {
        const float4 frame =
            math::normalize(math::quatMul(g->m_X[Node(h::kHead)].q, h::GetAxes(human, h::kHead).m_PostQ));
        return math::quatMulVec(frame, float4(0.0f, -1.0f, 0.0f, 0.0f));
    }
    // Takes the midpoint of the eyes' translations in the human's stored pose as an offset in the
    // head's space, then scales and turns it with the head of g; eye movement in g has no effect.
    // If either eye is unmapped, the head's position stands in.
    float4 EyesCentre(const SkeletonPose* g) const
    {
        const trsX& head = g->m_X[Node(h::kHead)];
        if (Node(h::kLeftEye) < 0 || Node(h::kRightEye) < 0)
            return head.t;
        const SkeletonPose* r = human->m_SkeletonPose.Get();
        return head.t + math::quatMulVec(head.q, head.s * (r->m_X[Node(h::kLeftEye)].t + r->m_X[Node(h::kRightEye)].t) *
                                                     float1(0.5f));
    }
    // A point straight along the head's look, turned by degrees about the global y axis.
    float4 TargetOffLook(float degrees, float distance = 2.0f) const
    {
        // The quaternion holds the half angle: 90 degrees give 0.707 for both sine and cosine. A
        // look tilted towards the y axis ends up closer to the target than the degrees asked for,
        // since the turn is about y and not about an axis square to the look.
        const float a = degrees * 0.0174532924f;
        const float4 turn(0.0f, std::sin(a * 0.5f), 0.0f, std::cos(a * 0.5f));
        return EyesCentre(global) + math::quatMulVec(turn, HeadLook(global) * float1(distance));
    }

    HumanoidRig rig;
    h::Human* human;
    SkeletonPose *local, *global, *scratch;
    h::HumanPose pose;
    h::HumanPose first;
    bool postured = false;
};

// Compares raw bytes, so a difference in the last bit counts, and so does 0 against -0. count is
// in transforms and must not exceed the nodes of either pose.
bool SamePose(const SkeletonPose* a, const SkeletonPose* b, int32_t count)
{
    return std::memcmp(a->m_X.Get(), b->m_X.Get(), sizeof(trsX) * size_t(count)) == 0;
}

TEST(FullBodyIK, AllWeightsZeroLeaveThePosesBitIdentical)
{
    Solver s;
    s.pose.m_LookAtPosition = float4(3.0f, 1.0f, -4.0f, 0.0f);
    for (h::HumanGoal& g : s.pose.m_GoalArray)
    {
        g.m_X.t = float4(5.0f, 5.0f, 5.0f, 0.0f);
        g.m_HintT = float4(-1.0f, 0.0f, 2.0f, 0.0f);
        g.m_WeightT = g.m_WeightR = g.m_HintWeightT = 0.0f;
    }
    s.pose.m_GoalArray[1].m_WeightT = -0.5f;
    s.pose.m_GoalArray[2].m_WeightR = std::nanf("");
    // The components are clamp, body, head and eyes. Clamp is set, but the other three are zero,
    // negative and not a number; those have to act as 0, like the odd goal weights above, so no
    // part of the look may run.
    s.pose.m_LookAtWeight = float4(1.0f, 0.0f, -1.0f, std::nanf(""));
    SkeletonPose* local = s.Pose();
    SkeletonPose* global = s.Pose();
    torvik::skeleton::SkeletonPoseCopy(s.local, local);
    torvik::skeleton::SkeletonPoseCopy(s.global, global);
    s.Solve();
    EXPECT_TRUE(SamePose(s.local, local, s.rig.NodeCount()));
    EXPECT_TRUE(SamePose(s.global, global, s.rig.NodeCount()));
}

// Each row solves one character twice, changing one input, and says whether the results must be
// bit-identical.
struct SameResultCase
{
    const char* name;
    std::function<void(h::HumanPose&, Solver&)> first, second;
    bool same;
};

TEST(FullBodyIK, WeightsActAsTheyAreClamped)
{
    const SameResultCase cases[] = {
        {"position weight 1.3 acts as 1",
         [](h::HumanPose& p, Solver& s)
         {
             // About 0.24 away from the hand's present place, so the arm has to move for the goal.
             p.m_GoalArray[2].m_X.t = s.global->m_X[s.Node(h::kLeftHand)].t + float4(0.1f, -0.2f, 0.1f, 0.0f);
             p.m_GoalArray[2].m_WeightT = 1.0f;
         },
         [](h::HumanPose& p, Solver& s)
         {
             p.m_GoalArray[2].m_X.t = s.global->m_X[s.Node(h::kLeftHand)].t + float4(0.1f, -0.2f, 0.1f, 0.0f);
             p.m_GoalArray[2].m_WeightT = 1.3f;
         },
         true},
        {"head weight 1.7 acts as 1",
         [](h::HumanPose& p, Solver& s)
         {
             p.m_LookAtPosition = s.TargetOffLook(40.0f);
             p.m_LookAtWeight = float4(0.0f, 0.0f, 1.0f, 0.0f);
         },
         [](h::HumanPose& p, Solver& s)
         {
             p.m_LookAtPosition = s.TargetOffLook(40.0f);
             // Tests two limits at once: a clamp of -2 has to act as 0 and a head weight of 1.7 as
             // 1.
             p.m_LookAtWeight = float4(-2.0f, 0.0f, 1.7f, 0.0f);
         },
         true},
        {"a target inside the cone is not moved",
         [](h::HumanPose& p, Solver& s)
         {
             p.m_LookAtPosition = s.TargetOffLook(30.0f);
             p.m_LookAtWeight = float4(0.0f, 1.0f, 1.0f, 1.0f);
         },
         [](h::HumanPose& p, Solver& s)
         {
             p.m_LookAtPosition = s.TargetOffLook(30.0f);
             p.m_LookAtWeight = float4(0.5f, 1.0f, 1.0f, 1.0f); // 90 degrees allowed
         },
         true},
        {"a target outside the cone is moved",
         [](h::HumanPose& p, Solver& s)
         {
             // Turned by 120 degrees, past the 90 that clamp 0.5 allows, so the two results must
             // differ; equal ones would mean the clamp is ignored.
             p.m_LookAtPosition = s.TargetOffLook(120.0f);
             p.m_LookAtWeight = float4(0.0f, 0.0f, 1.0f, 0.0f);
         },
         [](h::HumanPose& p, Solver& s)
         {
             p.m_LookAtPosition = s.TargetOffLook(120.0f);
             p.m_LookAtWeight = float4(0.5f, 0.0f, 1.0f, 0.0f);
         },
         false},
        {"the hint runs with position weight 0", [](h::HumanPose&, Solver&) {},
         [](h::HumanPose& p, Solver& s)
         {
             // The other side leaves its pose as constructed, so a difference can come only from
             // the hint, which lies off the lower arm's joint.
             p.m_GoalArray[2].m_WeightT = 0.0f;
             p.m_GoalArray[2].m_HintT = s.global->m_X[s.Node(h::kLeftLowerArm)].t + float4(0.0f, -0.3f, 0.3f, 0.0f);
             p.m_GoalArray[2].m_HintWeightT = 1.0f;
         },
         false},
    };
    for (const SameResultCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both start from the default seed and so from the same posture, which leaves the inputs
        // as the one source of difference.
        Solver a, b;
        c.first(a.pose, a);
        c.second(b.pose, b);
        a.Solve();
        b.Solve();
        EXPECT_EQ(c.same, SamePose(a.local, b.local, a.rig.NodeCount()));
    }
}

TEST(FullBodyIK, TheConeKeepsTheLookAheadAsTheTargetGoesBehind)
{
    // Clamp 0: the head follows a target far behind; clamp 1: it hardly turns.
    Solver free, held;
    for (Solver* s : {&free, &held})
    {
        s->pose.m_LookAtPosition = s->TargetOffLook(170.0f);
        s->pose.m_LookAtWeight = float4(s == &free ? 0.0f : 1.0f, 0.0f, 1.0f, 0.0f);
    }
    // One starting look serves both solvers, as they begin identical; it is read before Solve
    // alters the poses.
    const float4 before = free.HeadLook(free.global);
    free.Solve();
    held.Solve();
    EXPECT_GT(VectorAngleDegrees(before, free.HeadLook(free.Fresh())), 60.0f);
    EXPECT_LT(VectorAngleDegrees(before, held.HeadLook(held.Fresh())), 60.0f);
}

// The correction weights of the body and head steps, seen on the first bone each step turns.
TEST(FullBodyIK, BodyAndHeadCorrectionsTakeTheirShares)
{
    struct Case
    {
        const char* name;
        bool chest;
        float4 weights;
        int32_t bone;
        float expectedWeight;
    };
    // With a chest the spine's share of body weight 1 is 0.5; without one the spine takes it
    // whole. The neck takes half of the head weight: 0.5 * 0.5 = 0.25.
    const Case cases[] = {
        {"body 1 with a chest: spine 0.5", true, float4(0.0f, 1.0f, 0.0f, 0.0f), h::kSpine, 0.5f},
        {"body 1 without a chest: spine 1", false, float4(0.0f, 1.0f, 0.0f, 0.0f), h::kSpine, 1.0f},
        {"head 0.5: neck 0.25", true, float4(0.0f, 0.0f, 0.5f, 0.0f), h::kNeck, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HumanoidRigOptions options;
        options.chest = c.chest;
        Solver s(options);
        const float4 target = s.TargetOffLook(50.0f);
        s.pose.m_LookAtPosition = target;
        s.pose.m_LookAtWeight = c.weights;
        const int32_t n = s.Node(c.bone);
        const trsX before = s.global->m_X[n];
        const float4 frame =
            math::normalize(math::quatMul(s.global->m_X[s.Node(h::kHead)].q, h::GetAxes(s.human, h::kHead).m_PostQ));
        // The body step aims from the head's position, the head step from the eyes centre.
        const float4 eyes = c.bone == h::kSpine ? s.global->m_X[s.Node(h::kHead)].t : s.EyesCentre(s.global);
        const float4 up(0.0f, 1.0f, 0.0f, 0.0f);
        const float4 full = h::GetLookAtDeltaQ(before.t, eyes, frame, up, target, float1(1.0f));
        const float4 expected = h::GetLookAtDeltaQ(before.t, eyes, frame, up, target, float1(c.expectedWeight));
        s.Solve();
        // The turn the bone gained in global space: its new rotation times the inverse of the old.
        // As the first bone its step turns, it inherits no turn from a parent, so this is its own
        // correction.
        const float4 turned = math::normalize(math::quatMul(s.Fresh()->m_X[n].q, math::quatConj(before.q)));
        EXPECT_LE(AngleDegrees(turned, expected), 0.01f);
        // A partial share must also lie clearly away from the full correction, or a match would
        // say little about the weight. At weight 1 the two are the same rotation, so the check is
        // skipped.
        if (c.expectedWeight < 1.0f)
        {
            EXPECT_GT(AngleDegrees(turned, full), 1.0f);
        }
    }
}

// Without a neck the head takes its three turns alone; at head weight 0.5 each is a correction of
// weight 0.25, taken from the head's current frame and eyes centre.
TEST(FullBodyIK, HeadWeightHalfTurnsTheHeadThreeTimesAQuarter)
{
    HumanoidRigOptions options;
    options.neck = false;
    Solver s(options);
    const float4 target = s.TargetOffLook(60.0f);
    s.pose.m_LookAtPosition = target;
    s.pose.m_LookAtWeight = float4(0.0f, 0.0f, 0.5f, 0.0f);
    const int32_t head = s.Node(h::kHead);
    const float4 postQ = h::GetAxes(s.human, h::kHead).m_PostQ;
    const float4 eyes =
        (s.human->m_SkeletonPose->m_X[s.Node(h::kLeftEye)].t + s.human->m_SkeletonPose->m_X[s.Node(h::kRightEye)].t) *
        float1(0.5f);
    // Replays the expected turns outside the solver. The rotation carries over from turn to turn
    // while the position stays, as the head turns about its own joint.
    const auto turns = [&](float weight)
    {
        trsX x = s.global->m_X[head];
        for (int i = 0; i < 3; ++i)
        {
            // Rebuilt in each pass, because a turn changes both the head's frame and the eyes
            // centre that the next turn starts from.
            const float4 frame = math::normalize(math::quatMul(x.q, postQ));
            const float4 centre = x.t + math::quatMulVec(x.q, x.s * eyes);
            const float4 c =
                h::GetLookAtDeltaQ(x.t, centre, frame, float4(0.0f, 1.0f, 0.0f, 0.0f), target, float1(weight));
            x.q = math::normalize(math::quatMul(c, x.q));
        }
        return x.q;
    };
    // The replay at weight 0.5 is the counter-check: the solver has to match the quarter and miss
    // the half by more than a degree.
    const float4 quarter = turns(0.25f), half = turns(0.5f);
    s.Solve();
    const float4 solved = s.Fresh()->m_X[head].q;
    EXPECT_LE(AngleDegrees(solved, quarter), 0.01f);
    EXPECT_GT(AngleDegrees(solved, half), 1.0f);
}

TEST(FullBodyIK, OneEyeOnlyTurnsThatEye)
{
    Solver s;
    const int32_t rightEye = s.Node(h::kRightEye);
    s.human->m_HumanBoneIndex[h::kRightEye] = -1;
    const float4 target = s.global->m_X[s.Node(h::kLeftEye)].t + float4(0.4f, 0.3f, 2.0f, 0.0f);
    s.pose.m_LookAtPosition = target;
    s.pose.m_LookAtWeight = float4(0.0f, 0.0f, 0.0f, 1.0f);
    // Copied before the solve. The node still exists in the skeleton after its bone is unmapped,
    // and the solver must leave it untouched.
    const trsX right = s.local->m_X[rightEye];
    s.Solve();
    EXPECT_EQ(0, std::memcmp(&right, &s.local->m_X[rightEye], sizeof(trsX)));
    const SkeletonPose* g = s.Fresh();
    const trsX& eye = g->m_X[s.Node(h::kLeftEye)];
    const float4 frame = math::normalize(math::quatMul(eye.q, h::GetAxes(s.human, h::kLeftEye).m_PostQ));
    // An eye looks along the positive x axis of its axes frame, unlike the head with its negative
    // y.
    EXPECT_LE(VectorAngleDegrees(math::quatMulVec(frame, float4(1.0f, 0.0f, 0.0f, 0.0f)), target - eye.t), 1.0f);
    // Without the second eye the eyes centre is the head's position.
    const float4 centre = s.EyesCentre(s.global);
    EXPECT_EQ(0, std::memcmp(&s.global->m_X[s.Node(h::kHead)].t, &centre, sizeof(float4)));
}

TEST(FullBodyIK, ReachableGoalsAreReachedAndTheHeadLooksAtTheTarget)
{
    std::mt19937 rng(1201);
    float worstT = 0.0f, worstQ = 0.0f, worstLook = 0.0f;
    for (int i = 0; i < 30; ++i)
    {
        // Seeds 2000 to 2029 give the runs different starting postures, while rng runs on from one
        // goal posture to the next.
        Solver s(HumanoidRigOptions(), 2000u + uint32_t(i));
        // Goals where another posture of the same body puts hands and feet.
        SkeletonPose* other = s.Pose();
        s.Posture(rng, other);
        torvik::skeleton::SkeletonPoseComputeGlobal(s.rig.skeleton, other, other);
        for (int32_t g = 0; g < h::kLastGoal; ++g)
        {
            const int32_t bone = h::s_HumanGoalInfo[g][0];
            h::HumanGoal& goal = s.pose.m_GoalArray[g];
            goal.m_X.t = other->m_X[s.Node(bone)].t;
            // Goal rotations are expressed in the bone's axes frame, so m_PostQ is applied here
            // and again when the result is measured.
            goal.m_X.q = math::normalize(math::quatMul(other->m_X[s.Node(bone)].q, h::GetAxes(s.human, bone).m_PostQ));
            goal.m_WeightT = goal.m_WeightR = 1.0f;
        }
        const float4 target = s.TargetOffLook(25.0f, 3.0f) + float4(0.0f, 0.3f, 0.0f, 0.0f);
        s.pose.m_LookAtPosition = target;
        s.pose.m_LookAtWeight = float4(0.3f, 0.0f, 1.0f, 0.0f);
        s.Solve();
        const SkeletonPose* g = s.Fresh();
        for (int32_t k = 0; k < h::kLastGoal; ++k)
        {
            // Columns 1 to 3 of the goal table give the chain's top, middle and end bones; column
            // 0 gives the bone the goal belongs to.
            const int32_t top = s.Node(h::s_HumanGoalInfo[k][1]), mid = s.Node(h::s_HumanGoalInfo[k][2]);
            const int32_t end = s.Node(h::s_HumanGoalInfo[k][3]);
            // Both segments added up, so the position error is relative to the limb: for a chain
            // of 0.8 the limit of 1e-3 allows 0.0008.
            const float length =
                float(math::length3(g->m_X[mid].t - g->m_X[top].t) + math::length3(g->m_X[end].t - g->m_X[mid].t));
            worstT = std::max(worstT, float(math::length3(g->m_X[end].t - s.pose.m_GoalArray[k].m_X.t)) / length);
            const int32_t bone = h::s_HumanGoalInfo[k][0];
            const float4 frame =
                math::normalize(math::quatMul(g->m_X[s.Node(bone)].q, h::GetAxes(s.human, bone).m_PostQ));
            worstQ = std::max(worstQ, AngleDegrees(frame, s.pose.m_GoalArray[k].m_X.q));
        }
        // Measured from the solved eyes centre, because turning the head moves the eyes too.
        worstLook = std::max(worstLook, VectorAngleDegrees(s.HeadLook(g), target - s.EyesCentre(g)));
    }
    EXPECT_LE(worstT, 1e-3f);
    EXPECT_LE(worstQ, 0.5f);
    EXPECT_LE(worstLook, 1.0f);
    std::printf("goals: worst %g of the chain length, %g degrees; look %g degrees\n", worstT, worstQ, worstLook);
}

TEST(FullBodyIK, PositionsOfAllLimbsComeBeforeAnyRotation)
{
    // One solve with both weights equals a position solve followed by a rotation solve.
    Solver both, split;
    std::mt19937 rng(77);
    SkeletonPose* other = both.Pose();
    both.Posture(rng, other);
    torvik::skeleton::SkeletonPoseComputeGlobal(both.rig.skeleton, other, other);
    for (int32_t g = 0; g < h::kLastGoal; ++g)
    {
        const int32_t bone = h::s_HumanGoalInfo[g][0];
        // other comes from both's skeleton but suits split as well, since the two share rig
        // options and starting posture.
        for (Solver* s : {&both, &split})
        {
            s->pose.m_GoalArray[g].m_X.t = other->m_X[s->Node(bone)].t;
            s->pose.m_GoalArray[g].m_X.q =
                math::normalize(math::quatMul(other->m_X[s->Node(bone)].q, h::GetAxes(s->human, bone).m_PostQ));
        }
        both.pose.m_GoalArray[g].m_WeightT = both.pose.m_GoalArray[g].m_WeightR = 0.8f;
        split.pose.m_GoalArray[g].m_WeightT = 0.8f;
    }
    both.Solve();
    split.Solve();
    // The first solve changed local, so global is brought back in line before the second solve
    // starts from it.
    torvik::skeleton::SkeletonPoseComputeGlobal(split.rig.skeleton, split.local, split.global);
    for (h::HumanGoal& g : split.pose.m_GoalArray)
    {
        g.m_WeightT = 0.0f;
        g.m_WeightR = 0.8f;
    }
    split.Solve();
    // Bit equality asks for the same steps in the same order, not merely for a similar pose.
    EXPECT_TRUE(SamePose(both.local, split.local, both.rig.NodeCount()));
}

TEST(FullBodyIK, DegenerateLookAtGivesTheIdentity)
{
    // Pivot and eyes are both at (0,1,0) and the look points down. The first target gives a
    // direction of zero length; the second, (0,3,0), lies straight up, where the cross product
    // with the look is zero and gives no turning axis.
    const float4 p(0.0f, 1.0f, 0.0f, 0.0f), axis(0.0f, 1.0f, 0.0f, 0.0f);
    // The look point lies below the eyes (the axis is passed negated); a target at the pivot and
    // one exactly opposite the look point leave no arc.
    for (float4 target : {p, p + float4(0.0f, 2.0f, 0.0f, 0.0f)})
    {
        const float4 d = h::GetLookAtDeltaQ(p, p, math::quatIdentity(), axis, target, float1(1.0f));
        const float4 identity = math::quatIdentity();
        EXPECT_EQ(0, std::memcmp(&d, &identity, sizeof(float4)));
    }
}
TEST(FullBodyIK, AGoalBoneAtTheSkeletonRootTurnsInGlobalSpace)
{
    Solver solver;
    // A stored human may map a goal's bone to the root node, which has no parent.
    solver.human->m_HumanBoneIndex[h::kLeftHand] = 0;
    // A global pose of its own heap block, so a read before its first node is caught.
    torvik::memory::TorvikAllocator heap(kMemAnimation);
    SkeletonPose* global = torvik::skeleton::CreateSkeletonPose<math::trsX>(solver.rig.skeleton, heap);
    torvik::skeleton::SkeletonPoseCopy(solver.global, global);
    const float4 postQ = h::GetAxes(solver.human, h::kLeftHand).m_PostQ;
    const float4 wanted = math::normalize(float4(0.1f, 0.7f, 0.2f, 0.6f));
    // The function takes the node's rotation, not the axes frame, so m_PostQ is taken out first:
    // (wanted * conj(postQ)) * postQ gives wanted back.
    h::ReachGoalRotation(solver.human, math::normalize(math::quatMul(wanted, math::quatConj(postQ))), h::kLeftHandGoal,
                         solver.local, global, solver.scratch);
    // The bone points as wanted; its twist about the bone may go to the lower arm.
    const float4 reached = math::normalize(math::quatMul(solver.local->m_X[0].q, postQ));
    // Node 0 has no parent, so its local rotation is also its global one and can be compared with
    // wanted directly.
    EXPECT_LT(VectorAngleDegrees(math::quatXAxis(reached), math::quatXAxis(wanted)), 0.5f);
    torvik::skeleton::DestroySkeletonPose(global, heap);
}
} // namespace
} // namespace FullBodyIKTests
