/*
 * Tests of the avatar evaluation stages, which run in the order DX, X, Retarget, IK and End on one
 * avatar's input, memory, workspace and output. Most tests start from a standing humanoid, set up
 * last frame's state by hand, run one or more stages and compare the result with a value worked
 * out independently. A walk clip then drives whole frames, and a crowd runs the stages as jobs to
 * show that the result does not depend on the number of workers. The memory carries feet, pivot
 * and avatar transform from one frame to the next, so a test that skips a stage must set what that
 * stage would have left.
 */
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/torvik/Testing/HumanoidAvatar.h"
#include "Runtime/torvik/Testing/MuscleClipBuilder.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/motionoutput.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace AvatarStagesTests
{
namespace
{
using math::float1;
using math::float4;
using math::trsX;
using torvik_testing::HumanoidAvatar;
namespace a = torvik::animation;
namespace h = torvik::human;

// Looks at all four lanes, so a bad w in a translation or scale counts too.
bool Finite(float4 v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()) && std::isfinite(v.w());
}

// Stricter than comparing floats: 0 and -0 differ, while a NaN equals a NaN with the same bits. It
// suits checks that something was not written at all, or was computed in exactly the same way.
bool SameBytes(const void* x, const void* y, size_t size)
{
    return std::memcmp(x, y, size) == 0;
}

// Only x, y and z take part. For quaternions this means that w is not compared.
float Distance(float4 x, float4 y)
{
    return float(math::length3(x - y));
}

// A humanoid avatar whose human pose holds a standing body with its feet goals in avatar space.
struct Standing : HumanoidAvatar
{
    // Positions in the human pose are stored divided by the human scale, so the metre values below
    // are divided before they are written. trsOutput chooses which output pose the avatar has: the
    // trs one or the affine one.
    explicit Standing(bool trsOutput = true) : HumanoidAvatar(torvik_testing::HumanoidRigOptions(), trsOutput)
    {
        input->m_DeltaTime = 1.0f / 30.0f;
        h::HumanPose& p = *output->m_HumanPose;
        p.m_RootX.t = float4(0.0f, 0.95f, 0.0f, 0.0f) / float1(human->m_Scale);
        p.m_GoalArray[0].m_X.t = float4(-0.1f, 0.08f, 0.0f, 0.0f) / float1(human->m_Scale);
        p.m_GoalArray[1].m_X.t = float4(0.1f, 0.08f, 0.0f, 0.0f) / float1(human->m_Scale);
        a::MotionOutputClear(output->m_MotionOutput);
        // Set after the clear, so that the value stands whatever the clear writes.
        output->m_MotionOutput->m_DeltaTime = input->m_DeltaTime;
    }
    a::MotionOutput& Motion() { return *output->m_MotionOutput; }
    h::HumanGoal& Goal(int g) { return output->m_HumanPose->m_GoalArray[g]; }
};

TEST(AvatarStages, AGenericAvatarIsLeftAloneButStillIntegratesItsRootMotion)
{
    // The last argument makes the avatar generic, which the assertion below confirms. Its motion
    // output must still exist, because the X stage integrates it.
    HumanoidAvatar generic(torvik_testing::HumanoidRigOptions(), false, false);
    ASSERT_FALSE(a::AvatarIsHuman(*generic.constant));
    ASSERT_NE(generic.output->m_MotionOutput, nullptr);
    a::MotionOutput& mo = *generic.output->m_MotionOutput;
    mo.m_DeltaTime = 0.5f;
    mo.m_Velocity = float4(1.0f, 0.0f, 2.0f, 0.0f);
    // These copies cover the records themselves. The output pose lies behind a pointer, so its
    // nodes are copied separately below.
    const a::AvatarMemory memoryBefore = *generic.memory;
    const a::AvatarWorkspace workspaceBefore = *generic.workspace;
    const a::MotionOutput motionBefore = mo;
    const torvik::skeleton::SkeletonPoseAffine* out = generic.output->m_AffinePoseOutput;
    ASSERT_NE(out, nullptr);
    const std::vector<math::affineX> affine(out->m_X.Get(), out->m_X.Get() + out->m_Count);
    // Four of the five stages run first and must change nothing. EvaluateAvatarX is kept for later
    // because it is the one that moves a generic avatar.
    a::EvaluateAvatarDX(&generic.binding, generic.input, generic.memory, generic.workspace, generic.output);
    a::EvaluateAvatarRetarget(generic.constant, generic.input, generic.output, generic.memory, generic.workspace, true);
    a::EvaluateAvatarIK(generic.constant, generic.input, generic.output, generic.memory, generic.workspace, true);
    a::EvaluateAvatarEnd(generic.constant, generic.input, generic.output, generic.memory, generic.workspace);
    EXPECT_TRUE(SameBytes(&memoryBefore, generic.memory, sizeof memoryBefore));
    EXPECT_TRUE(SameBytes(&workspaceBefore, generic.workspace, sizeof workspaceBefore));
    EXPECT_TRUE(SameBytes(&motionBefore, &mo, sizeof mo));
    EXPECT_TRUE(SameBytes(affine.data(), out->m_X.Get(), sizeof(math::affineX) * out->m_Count));

    // No human scale: the avatar moves by the motion's own delta.
    a::EvaluateAvatarX(generic.constant, generic.input, generic.output, generic.memory, generic.workspace);
    // Velocity times delta time from a start at the origin: (1, 0, 2) x 0.5 = (0.5, 0, 1). The
    // humanoid below gets the same motion multiplied by its human scale.
    EXPECT_LE(Distance(generic.memory->m_AvatarX.t, float4(0.5f, 0.0f, 1.0f, 0.0f)), 1e-6f);
    Standing humanoid;
    humanoid.Motion().m_DeltaTime = 0.5f;
    humanoid.Motion().m_Velocity = float4(1.0f, 0.0f, 2.0f, 0.0f);
    a::EvaluateAvatarX(humanoid.constant, humanoid.input, humanoid.output, humanoid.memory, humanoid.workspace);
    EXPECT_LE(Distance(humanoid.memory->m_AvatarX.t, float4(0.5f, 0.0f, 1.0f, 0.0f) * float1(humanoid.human->m_Scale)),
              1e-6f);
}

// The feet pivot: its weight and place from the feet speeds, and the root-motion correction.
TEST(AvatarStages, TheFeetPivotFollowsTheSlowerFoot)
{
    struct Case
    {
        const char* name;
        float deltaTime, pivotWeight, pivotActive;
        bool firstEval;
        float4 leftMove, rightMove; // of this frame's goals against last frame's feet
        // The position of the pivot between the feet: 0 is the left foot, 1 the right foot, 0.5
        // the midpoint.
        float expectedWeight;
        bool velocityChanges;
    };
    // A move of 0.02 in one frame of 1/30 s is a speed of 0.6 per second, against a foot that does
    // not move at all.
    const float4 still = float4::zero(), moved(0.0f, 0.0f, 0.02f, 0.0f);
    const Case cases[] = {
        {"zero delta time: the midpoint, no velocity", 0.0f, 1.0f, 1.0f, false, moved, still, 0.5f, true},
        {"feet pivot weight 0: the midpoint", 1.0f / 30.0f, 0.0f, 1.0f, false, moved, still, 0.5f, false},
        {"weight 1, right foot still: on the right foot", 1.0f / 30.0f, 1.0f, 1.0f, false, moved, still, 1.0f, true},
        {"weight 1, left foot still: on the left foot", 1.0f / 30.0f, 1.0f, 1.0f, false, still, moved, 0.0f, true},
        {"first frame: no correction", 1.0f / 30.0f, 1.0f, 1.0f, true, moved, still, 1.0f, false},
        {"pivot inactive: no correction", 1.0f / 30.0f, 1.0f, 0.0f, false, moved, still, 1.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Standing s;
        a::MotionOutput& mo = s.Motion();
        mo.m_DeltaTime = c.deltaTime;
        mo.m_FeetPivotWeight = c.pivotWeight;
        mo.m_Velocity = float4(0.0f, 0.0f, 1.0f, 0.0f);
        s.input->m_FeetPivotActive = c.pivotActive;
        // On a first evaluation there is no earlier pivot to hold on to, so the weight is still
        // computed but the velocity stays as it was.
        s.memory->m_FirstEval = c.firstEval;
        s.memory->m_Pivot = float4(0.05f, 0.0f, 0.03f, 0.0f); // not where last frame's feet put it
        s.memory->m_PivotWeight = 0.5f;
        // The distance the root motion covers this frame: 1/30 in the normal cases and 0 in the
        // case with zero delta time.
        const float dz = float(a::MotionOutputGetDeltaPosition(&mo).z());
        mo.m_PrevLeftFootX = s.Goal(0).m_X;
        mo.m_PrevRightFootX = s.Goal(1).m_X;
        // Goals are relative to the body, so a foot that stands still in the world slides back by
        // dz as the body advances. Last frame's foot is therefore this goal plus dz, less the move
        // wanted: with dz = 0.0333 and a move of 0.02 it lies 0.0133 ahead of the goal.
        mo.m_PrevLeftFootX.t = mo.m_PrevLeftFootX.t + float4(0.0f, 0.0f, dz, 0.0f) - c.leftMove;
        mo.m_PrevRightFootX.t = mo.m_PrevRightFootX.t + float4(0.0f, 0.0f, dz, 0.0f) - c.rightMove;
        const float4 velocity = mo.m_Velocity;
        a::EvaluateAvatarDX(&s.binding, s.input, s.memory, s.workspace, s.output);
        EXPECT_FLOAT_EQ(s.memory->m_PivotWeight, c.expectedWeight);
        // The pivot is interpolated between this frame's goals, not last frame's feet, so the
        // deliberately wrong pivot in memory must be overwritten.
        const float4 expectedPivot = s.Goal(0).m_X.t + (s.Goal(1).m_X.t - s.Goal(0).m_X.t) * float1(c.expectedWeight);
        EXPECT_LE(Distance(s.memory->m_Pivot, expectedPivot), 1e-6f);
        // The comparison is bitwise: where no correction is due, the velocity must not even be
        // rewritten with a rounding difference.
        EXPECT_EQ(!c.velocityChanges, SameBytes(&velocity, &mo.m_Velocity, sizeof velocity));
        EXPECT_EQ(0.0f, mo.m_Velocity.y()) << "the vertical offset is dropped";
        // A division by the zero delta time of the first case would show up here as an infinity or
        // NaN.
        EXPECT_TRUE(Finite(s.memory->m_Pivot) && Finite(s.workspace->m_NextAvatarX.t));
    }
}

// Covers the three things done to a foot goal: its weights are raised to 1, its movement since
// last frame is limited when stabilising, and the feet are moved apart by the spacing.
TEST(AvatarStages, SetIKOnFeetEnablesHoldsAndSpacesTheFoot)
{
    struct Case
    {
        const char* name;
        bool stabilize;
        float deltaTime, footSpeedT, footSpeedQ, spacing;
        float4 moveT;      // of this frame's goal against last frame's, in the foot's frame
        float turnRadians; // about the foot's y axis
        float expectedMoveT, expectedTurn;
        float footScale = 1.0f; // of last frame's foot transform
    };
    const float dt = 1.0f / 30.0f;
    const float4 step(0.0f, 0.0f, 0.01f, 0.0f);
    // The allowance is speed times dt, and the smaller of move and allowance wins. At 0.2 it is
    // 0.2 / 30 = 0.0067, less than the step of 0.01, so the foot is held; at 0.5 it is 0.0167 and
    // the whole step passes. At 1.5 the doubled allowance is 3 / 30 = 0.1 against a step of 0.2.
    // For a foot of scale 2, 0.0067 in foot units is 0.0133 in the world, so 0.01 passes and 0.03
    // is held to 0.0133.
    const Case cases[] = {
        {"no stabilisation: weights still 1", false, dt, 0.0f, 0.0f, 0.0f, step, 0.2f, 0.01f, 0.2f},
        {"speeds at the 0.1 floor: the foot stays", true, dt, 0.1f, 0.0f, 0.0f, step, 0.0f, 0.0f, 0.0f},
        {"0.2 m/s allowed: the foot moves 0.2 dt", true, dt, 0.2f, 0.0f, 0.0f, step, 0.0f, 0.2f * dt, 0.0f},
        {"a slow foot keeps its move", true, dt, 0.5f, 0.0f, 0.0f, step, 0.0f, 0.01f, 0.0f},
        {"above 1 m/s the allowance doubles", true, dt, 1.5f, 0.0f, 0.0f, float4(0.0f, 0.0f, 0.2f, 0.0f), 0.0f,
         3.0f * dt, 0.0f},
        {"turn at the 0.174533 floor: no turn", true, dt, 0.0f, 0.174533f, 0.0f, float4::zero(), 0.1f, 0.0f, 0.0f},
        {"0.5 rad/s allowed: the foot turns 0.5 dt", true, dt, 0.0f, 0.5f, 0.0f, float4::zero(), 0.1f, 0.0f, 0.5f * dt},
        {"zero delta time: no movement at all", true, 0.0f, 5.0f, 5.0f, 0.0f, step, 0.1f, 0.0f, 0.0f},
        {"spacing moves the feet apart horizontally", false, dt, 0.0f, 0.0f, 0.05f, float4::zero(), 0.0f, 0.0f, 0.0f},
        // Measured in the foot's scale and applied back through it: the move is the world's.
        {"a foot of scale 2 keeps a slow move", true, dt, 0.2f, 0.0f, 0.0f, step, 0.0f, 0.01f, 0.0f, 2.0f},
        {"a foot of scale 2 is held to 0.2 dt", true, dt, 0.2f, 0.0f, 0.0f, step * float1(3.0f), 0.0f, 0.4f * dt, 0.0f,
         2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Standing s;
        s.input->m_DeltaTime = c.deltaTime;
        s.input->m_StabilizeFeet = c.stabilize;
        // The feet stored in memory below stand for last frame's result, so this must not count as
        // a first evaluation.
        s.memory->m_FirstEval = false;
        s.human->m_FeetSpacing = c.spacing;
        s.workspace->m_NextAvatarX = s.memory->m_AvatarX; // the body stands still
        a::MotionOutput& mo = s.Motion();
        mo.m_LeftFootSpeedT = mo.m_RightFootSpeedT = c.footSpeedT;
        mo.m_LeftFootSpeedQ = mo.m_RightFootSpeedQ = c.footSpeedQ;
        trsX last[2];
        for (int g = 0; g < 2; ++g)
        {
            // Last frame's feet turned a little, so frames and the world differ.
            last[g] = {s.Goal(g).m_X.t, math::normalize(float4(0.0f, 0.3f, 0.0f, 1.0f)),
                       float4(c.footScale, c.footScale, c.footScale, 1.0f)};
            const float half = c.turnRadians * 0.5f;
            // The move is turned into last frame's foot frame but not multiplied by its scale, so
            // its world length is the length of moveT even for a foot of scale 2.
            s.Goal(g).m_X.t = last[g].t + math::quatMulVec(last[g].q, c.moveT);
            // A rotation by an angle about y has y = sin(angle / 2) and w = cos(angle / 2), hence
            // half. Multiplied on the right, it turns the foot about its own axis rather than the
            // world's.
            s.Goal(g).m_X.q = math::quatMul(last[g].q, float4(0.0f, std::sin(half), 0.0f, std::cos(half)));
        }
        s.memory->m_LeftFootX = last[0];
        s.memory->m_RightFootX = last[1];
        // One call handles one foot. Both feet get the same speeds, move and turn, so the same
        // expectations serve both in the loop below.
        a::SetIKOnFeet(true, *s.constant, *s.input, *s.memory, *s.workspace, *s.output);
        a::SetIKOnFeet(false, *s.constant, *s.input, *s.memory, *s.workspace, *s.output);
        for (int g = 0; g < 2; ++g)
        {
            SCOPED_TRACE(g == 0 ? "left" : "right");
            const h::HumanGoal& goal = s.Goal(g);
            EXPECT_EQ(1.0f, goal.m_WeightT);
            EXPECT_EQ(1.0f, goal.m_WeightR);
            // Recomputes the spacing offset: scale times spacing along the foot's own x axis,
            // negative for the left foot, with the vertical part dropped after the rotation.
            // Taking it off leaves only the movement that the stabilisation let through.
            const float k = (g == 0 ? -1.0f : 1.0f) * s.human->m_Scale * c.spacing;
            const float4 side = math::quatMulVec(goal.m_X.q, float4(k, 0.0f, 0.0f, 0.0f));
            const float4 spaced = float4(side.x(), 0.0f, side.z(), 0.0f);
            const float4 unspaced = goal.m_X.t - spaced;
            EXPECT_NEAR(Distance(unspaced, last[g].t), c.expectedMoveT, 1e-5f);
            // The turn from last frame's foot to the goal, in the foot's frame. The absolute
            // values make q and -q, which are the same rotation, give the same angle.
            const float4 turn = math::quatMul(math::quatConj(last[g].q), goal.m_X.q);
            EXPECT_NEAR(2.0f * std::atan2(std::fabs(turn.y()), std::fabs(turn.w())), c.expectedTurn, 2e-4f);
            if (c.stabilize)
            {
                // What is stored for the next frame must be the limited goal, not the one that
                // came in; otherwise the held foot would drift by the rejected move.
                EXPECT_TRUE(
                    SameBytes(g == 0 ? &s.memory->m_LeftFootX : &s.memory->m_RightFootX, &goal.m_X, sizeof(trsX)) ||
                    c.spacing != 0.0f);
            }
            if (c.spacing != 0.0f)
            {
                // Exact equality works because this case has no move and the offset has no
                // vertical part.
                EXPECT_EQ(goal.m_X.t.y(), last[g].t.y());
                // Left along its own -x, right along +x.
                const float4 axis = math::quatMulVec(goal.m_X.q, float4(1.0f, 0.0f, 0.0f, 0.0f));
                EXPECT_GT((g == 0 ? -1.0f : 1.0f) * float(math::dot3(goal.m_X.t - last[g].t, axis)), 0.0f);
            }
        }
    }
}

TEST(AvatarStages, IKWithoutWeightsOrHintsRunsNoSolver)
{
    Standing s;
    // Retarget fills the local and global human poses, which serve as the baseline for what IK may
    // change.
    a::EvaluateAvatarRetarget(s.constant, s.input, s.output, s.memory, s.workspace, true);
    torvik::skeleton::SkeletonPose* local = s.workspace->m_HumanLocalPose;
    torvik::skeleton::SkeletonPose* global = s.workspace->m_HumanGlobalPose;
    const size_t bytes = sizeof(trsX) * local->m_Count;
    std::vector<trsX> localBefore(local->m_X.Get(), local->m_X.Get() + local->m_Count);
    std::vector<trsX> globalBefore(global->m_X.Get(), global->m_X.Get() + global->m_Count);
    // The root is changed after Retarget, so the test can tell that IK copies it into the local
    // pose even when no solver runs.
    s.output->m_HumanPose->m_RootX.t = float4(0.0f, 1.25f, 0.5f, 0.0f);
    s.output->m_HumanPose->m_GoalArray[0].m_HintT = float4(9.0f, 9.0f, 9.0f, 0.0f);
    a::EvaluateAvatarIK(s.constant, s.input, s.output, s.memory, s.workspace, false);
    // Node 0 is the one local node expected to differ. The global pose is expected to stay as
    // Retarget left it, without the new root.
    localBefore[0] = s.output->m_HumanPose->m_RootX;
    EXPECT_TRUE(SameBytes(localBefore.data(), local->m_X.Get(), bytes));
    EXPECT_TRUE(SameBytes(globalBefore.data(), global->m_X.Get(), bytes));
    // The foot goals are remembered for the next frame even though their weights are zero and
    // nothing was solved.
    EXPECT_TRUE(SameBytes(&s.memory->m_LeftFootX, &s.Goal(0).m_X, sizeof(trsX)));
    EXPECT_TRUE(SameBytes(&s.memory->m_RightFootX, &s.Goal(1).m_X, sizeof(trsX)));
    EXPECT_EQ(9.0f, s.Goal(0).m_HintT.x()) << "no hints asked for";
}

TEST(AvatarStages, GoalsAndLookAtThatAreNotFiniteTakeNoPart)
{
    const float inf = INFINITY, nan = std::nanf("");
    // Both avatars get the same valid goal 2, so a solver does run in both. The dirty one also
    // gets bad values, and its final pose must still match the clean one bit for bit.
    Standing clean, dirty;
    for (Standing* s : {&clean, &dirty})
    {
        a::EvaluateAvatarRetarget(s->constant, s->input, s->output, s->memory, s->workspace, true);
        s->Goal(2).m_X.t = s->Goal(2).m_X.t + float4(0.1f, -0.1f, 0.2f, 0.0f);
        s->Goal(2).m_WeightT = 1.0f;
    }
    // Each bad value sits in a different input at full weight: a goal position, a goal rotation, a
    // hint and the look-at position. Zero weights would hide a missing check.
    dirty.Goal(3).m_X.t = float4(nan, 0.0f, 0.0f, 0.0f);
    dirty.Goal(3).m_WeightT = 1.0f;
    dirty.Goal(1).m_X.q = float4(0.0f, inf, 0.0f, 1.0f);
    dirty.Goal(1).m_WeightR = 1.0f;
    dirty.Goal(0).m_HintT = float4(0.0f, nan, 0.0f, 0.0f);
    dirty.Goal(0).m_HintWeightT = 1.0f;
    dirty.output->m_HumanPose->m_LookAtPosition = float4(inf, 1.0f, 1.0f, 0.0f);
    dirty.output->m_HumanPose->m_LookAtWeight = float4(1.0f, 1.0f, 1.0f, 1.0f);
    // Taken before IK runs. Goal 1 has the infinite rotation, and storing it would carry the bad
    // value into the next frame's stabilisation.
    const trsX rightFoot = dirty.memory->m_RightFootX;
    for (Standing* s : {&clean, &dirty})
    {
        a::EvaluateAvatarIK(s->constant, s->input, s->output, s->memory, s->workspace, false);
        a::EvaluateAvatarEnd(s->constant, s->input, s->output, s->memory, s->workspace);
    }
    const torvik::skeleton::SkeletonPose* c = clean.output->m_SkeletonPoseOutput;
    const torvik::skeleton::SkeletonPose* d = dirty.output->m_SkeletonPoseOutput;
    EXPECT_TRUE(SameBytes(c->m_X.Get(), d->m_X.Get(), sizeof(trsX) * c->m_Count));
    EXPECT_TRUE(SameBytes(&rightFoot, &dirty.memory->m_RightFootX, sizeof(trsX))) << "a foot goal not remembered";
}

// After End, every avatar node outside the human skeleton keeps its reference transform, node 0
// holds the avatar transform, and the hips sit where the human pose put them.
TEST(AvatarStages, EndWritesTheHumanSkeletonIntoTheAvatarPose)
{
    // The same checks run for both kinds of output pose.
    for (bool trsOutput : {true, false})
    {
        SCOPED_TRACE(trsOutput ? "trs output" : "affine output");
        Standing s(trsOutput);
        // An avatar that is moved and turned makes sure that node 0 is really written and that the
        // hips are compared under a transform other than the identity.
        s.memory->m_AvatarX = {float4(1.0f, 0.0f, -2.0f, 0.0f), math::normalize(float4(0.0f, 0.4f, 0.0f, 1.0f)),
                               float4(1.0f, 1.0f, 1.0f, 1.0f)};
        s.output->m_HumanPose->m_DoFArray[18] = 0.4f;
        a::EvaluateAvatarRetarget(s.constant, s.input, s.output, s.memory, s.workspace, true);
        a::EvaluateAvatarIK(s.constant, s.input, s.output, s.memory, s.workspace, false);
        a::EvaluateAvatarEnd(s.constant, s.input, s.output, s.memory, s.workspace);
        const uint32_t count = s.skeleton->m_Count;
        std::vector<trsX> out(count);
        // Affine nodes are converted to trs, so the checks below do not care which output was
        // used.
        for (uint32_t i = 0; i < count; ++i)
            out[i] = trsOutput ? s.output->m_SkeletonPoseOutput->m_X[i]
                               : a::AffineToTrs(s.output->m_AffinePoseOutput->m_X[i]);
        // Node 1 and the prop are avatar nodes with no counterpart in the human skeleton, so they
        // must keep the reference pose.
        for (int32_t i : {1, s.prop})
        {
            EXPECT_LE(Distance(out[size_t(i)].t, s.pose->m_X[i].t), 1e-5f) << i;
            EXPECT_LE(Distance(out[size_t(i)].q, s.pose->m_X[i].q), 1e-5f) << i;
            EXPECT_LE(Distance(out[size_t(i)].s, s.pose->m_X[i].s), 1e-5f) << i;
        }
        EXPECT_LE(Distance(out[0].t, s.memory->m_AvatarX.t), 1e-5f);
        EXPECT_LE(Distance(out[0].q, s.memory->m_AvatarX.q), 1e-5f);
        // The hips in the world where the retargeted body root put them.
        std::vector<trsX> world(count);
        // Works in one pass because a parent comes before its children: world of the parent is
        // already filled when a child needs it.
        for (uint32_t i = 0; i < count; ++i)
        {
            const int32_t p = s.skeleton->m_Node[i].m_ParentId;
            world[i] = p < 0 ? out[i] : math::mul(world[size_t(p)], out[i]);
        }
        const int32_t hips = s.human->m_HumanBoneIndex[h::kHips];
        // In the human skeleton, node 0 is the body root in the world and the hips are placed
        // relative to it.
        const trsX expected =
            math::mul(s.workspace->m_HumanLocalPose->m_X[0], s.workspace->m_HumanLocalPose->m_X[hips]);
        // Human node i is avatar node i + 2, because avatar nodes 0 and 1 come before the human
        // skeleton.
        EXPECT_LE(Distance(world[size_t(hips + 2)].t, expected.t), 1e-5f);
    }
    // The affine decomposition gives the trs back.
    std::mt19937 rng(131);
    // The seed is fixed, so a failure can be repeated. Scales stay positive because a
    // decomposition cannot tell a pair of negative scales from a half turn.
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), scale(0.5f, 2.0f);
    for (int i = 0; i < 50; ++i)
    {
        const trsX x = {float4{u(rng), u(rng), u(rng), 0.0f}, math::normalize(float4{u(rng), u(rng), u(rng), u(rng)}),
                        float4{scale(rng), scale(rng), scale(rng), 1.0f}};
        const trsX back = a::AffineToTrs(math::trsToAffine(x));
        EXPECT_LE(Distance(back.t, x.t), 1e-5f);
        EXPECT_LE(float(math::length3(back.s - x.s)), 1e-5f);
        // The quaternion may come back with the opposite sign and still be the same rotation, so
        // the absolute dot product is compared with 1.
        EXPECT_LE(std::fabs(std::fabs(float(math::dot(back.q, x.q))) - 1.0f), 1e-5f);
    }
}

// A looping walk: the left foot planted for the first half of the cycle while the root moves on,
// the right foot for the second half; 1.2 s a cycle, one metre of travel each.
void BuildWalk(torvik_testing::MuscleClipBuilder& b)
{
    using torvik_testing::CurvePart;
    // The foot's forward position relative to the root. It goes from 0.25 at t = 0 to -0.25 at t =
    // 0.6 at 1/1.2 a second, exactly cancelling the root's advance, so the foot stands still in
    // the world; then it swings back to 0.25 at 1.2.
    const auto stance = [](float t) { return t < 0.6f ? 0.25f - t / 1.2f : -0.25f + (t - 0.6f) / 1.2f; };
    b.Channel("RootT.y", [](float) { return 0.95f; });
    b.Channel(
        "RootT.z", [](float t) { return t / 1.2f; }, CurvePart::kStreamed);
    b.Channel("LeftFootT.x", [](float) { return -0.1f; });
    // Relative to the root like the forward curve: 0.95 - 0.87 = 0.08, the same foot height that
    // Standing uses.
    b.Channel("LeftFootT.y", [](float) { return -0.87f; });
    b.Channel("LeftFootT.z", stance);
    b.Channel("RightFootT.x", [](float) { return 0.1f; });
    b.Channel("RightFootT.y", [](float) { return -0.87f; });
    // The same curve half a cycle later: t = 0 reads stance(0.6) = -0.25, the start of the swing,
    // and t = 0.6 reads stance(0) = 0.25, the start of the contact.
    b.Channel("RightFootT.z", [stance](float t) { return stance(t < 0.6f ? t + 0.6f : t - 0.6f); });
    // One full sine per cycle of 1.2 s, with the right leg in opposite phase, so the joints move
    // while the goals hold the feet.
    b.Channel("Left Upper Leg Front-Back", [](float t) { return 0.4f * std::sin(6.2831853f * t / 1.2f); });
    b.Channel("Right Upper Leg Front-Back", [](float t) { return -0.4f * std::sin(6.2831853f * t / 1.2f); });
    b.Build();
}

// Plays the walk for 4 s through whole frames and checks that planted feet stay in place in the
// world and that the avatar travels exactly as far as the clip says.
TEST(AvatarStages, AWalkClipDrivesTheAvatarWithPlantedFeet)
{
    torvik_testing::MuscleClipBuilder b(0.0f, 1.2f);
    BuildWalk(b);
    // Without stabilisation the planted goals come from the clip and the integrated root motion
    // alone; with it, last frame's goal holds.
    for (bool stabilize : {false, true})
    {
        SCOPED_TRACE(stabilize ? "stabilised" : "not stabilised");
        torvik_testing::MusclePlayer player(*b.constant);
        Standing s;
        s.input->m_IKOnFeet = true;
        s.input->m_StabilizeFeet = stabilize;
        const float dt = 1.0f / 30.0f;
        s.input->m_DeltaTime = dt;
        float previous = 0.0f, worstPlanted = 0.0f;
        float4 clipTravel = float4::zero();
        int planted = 0;
        float4 stanceStart[2] = {float4::zero(), float4::zero()};
        bool inStance[2] = {false, false};
        bool finite = true;
        // 120 frames of 1/30 s make 4 s, or three and a third cycles of 1.2 s, so the loop point
        // is crossed three times.
        for (int frame = 1; frame <= 120; ++frame)
        {
            const float time = float(frame) * dt;
            // The player gets the interval from the last time to this one, from which it gives
            // both the pose and the root motion. Time is not wrapped here.
            player.Step(previous, time);
            previous = time;
            // The avatar's pose and motion are replaced each frame before its stages run. Frame()
            // then works on fresh goals, while the avatar's memory carries on from the last frame.
            h::HumanPoseCopy(*s.output->m_HumanPose, player.pose, false);
            *s.output->m_MotionOutput = player.motion;
            // Summed apart from the avatar, to serve as the reference for how far it should have
            // gone.
            clipTravel = clipTravel + a::MotionOutputGetDeltaPosition(&player.motion);
            s.Frame();
            for (int g = 0; g < 2; ++g)
            {
                const float speed = g == 0 ? player.motion.m_LeftFootSpeedT : player.motion.m_RightFootSpeedT;
                const float4 goal = s.Goal(g).m_X.t;
                finite = finite && Finite(goal);
                // The clip's own foot speed decides when a foot is planted, so the test does not
                // depend on the stages under test for that.
                if (speed < 1e-4f)
                {
                    // The first frame of a contact sets the reference. Later frames are measured
                    // against it rather than against the frame before, so a slow slide adds up and
                    // is caught.
                    if (!inStance[g])
                        stanceStart[g] = goal;
                    else
                    {
                        worstPlanted = std::max(worstPlanted, Distance(goal, stanceStart[g]));
                        ++planted;
                    }
                    inStance[g] = true;
                }
                else
                    inStance[g] = false;
            }
            for (uint32_t i = 0; i < s.output->m_SkeletonPoseOutput->m_Count; ++i)
            {
                const trsX& x = s.output->m_SkeletonPoseOutput->m_X[i];
                finite = finite && Finite(x.t) && Finite(x.q) && Finite(x.s);
            }
        }
        EXPECT_TRUE(finite);
        // Each foot is planted for about half of the 120 frames. This bound keeps the distance
        // check from passing just because no planted frame was found.
        EXPECT_GT(planted, 60);
        EXPECT_LE(worstPlanted, 1e-3f);
        // The clip's own root motion, in the character's scale: planted feet ask for no correction.
        EXPECT_GT(clipTravel.z(), 3.0f);
        // The clip's travel is in units of the human scale, so both the expected distance and the
        // tolerance are multiplied by it.
        EXPECT_LE(Distance(s.memory->m_AvatarX.t, clipTravel * float1(s.human->m_Scale)), 1e-3f * s.human->m_Scale);
        std::printf("walk, %s: %d planted frames, feet within %g\n", stabilize ? "stabilised" : "free", planted,
                    worstPlanted);
    }
}

// 16 avatars evaluated as jobs, each frame's stages on one avatar per job: the poses must not
// depend on the worker count.
struct Crowd
{
    explicit Crowd(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            avatars.emplace_back(new Standing());
            Standing& s = *avatars.back();
            s.input->m_IKOnFeet = true;
            s.input->m_StabilizeFeet = true;
            // Each avatar starts at a different place along x, so results mixed up between avatars
            // would show.
            s.memory->m_AvatarX.t = float4(float(i), 0.0f, 0.0f, 0.0f);
        }
    }
    // Runs one frame of one avatar. It writes only to the avatar at its index and reads frame,
    // which stays constant while jobs are running, so no lock is needed.
    static void Job(void* user, unsigned index)
    {
        Crowd& crowd = *static_cast<Crowd*>(user);
        Standing& s = *crowd.avatars[index];
        // Every avatar reaches for a goal and looks somewhere of its own.
        const float phase = float(index) * 0.37f + float(crowd.frame) * 0.1f;
        h::HumanPose& p = *s.output->m_HumanPose;
        p.m_DoFArray[18] = 0.5f * std::sin(phase);
        p.m_DoFArray[26] = -0.5f * std::sin(phase);
        s.output->m_MotionOutput->m_Velocity = float4(0.0f, 0.0f, 1.0f + 0.1f * std::cos(phase), 0.0f);
        s.output->m_MotionOutput->m_DeltaTime = s.input->m_DeltaTime;
        a::EvaluateAvatarDX(&s.binding, s.input, s.memory, s.workspace, s.output);
        a::EvaluateAvatarX(s.constant, s.input, s.output, s.memory, s.workspace);
        a::EvaluateAvatarRetarget(s.constant, s.input, s.output, s.memory, s.workspace, true);
        // Offset from where the goal stands after Retarget, and set before IK, the stage that
        // solves for it.
        p.m_GoalArray[2].m_X.t = p.m_GoalArray[2].m_X.t + float4(0.1f * std::sin(phase), 0.1f, 0.1f, 0.0f);
        p.m_GoalArray[2].m_WeightT = 1.0f;
        p.m_LookAtPosition = p.m_RootX.t + float4(std::sin(phase), 0.5f, 2.0f, 0.0f);
        p.m_LookAtWeight = float4(0.5f, 0.3f, 0.8f, 1.0f);
        a::EvaluateAvatarIK(s.constant, s.input, s.output, s.memory, s.workspace, true);
        a::EvaluateAvatarEnd(s.constant, s.input, s.output, s.memory, s.workspace);
        // The stages are called directly here, so the flag is cleared by hand. From the second
        // frame on, the remembered pivot and feet take part, and a difference in one frame would
        // carry on into the next.
        s.memory->m_FirstEval = false;
    }
    std::vector<trsX> Run(int frames)
    {
        // The loop counter is the member itself, because Job reads it to work out the phase.
        for (frame = 0; frame < frames; ++frame)
        {
            JobFence fence;
            ScheduleJobForEachInternal(fence, &Crowd::Job, this, int(avatars.size()), nullptr);
            // Waiting inside the loop keeps the counter from changing under a running job, and
            // makes an avatar's next frame start from its finished last one.
            CompleteFenceInternal(fence);
        }
        // Poses are joined in avatar order, not in the order the jobs finished, so two runs can be
        // compared byte by byte.
        std::vector<trsX> poses;
        for (const auto& s : avatars)
            poses.insert(poses.end(), s->output->m_SkeletonPoseOutput->m_X.Get(),
                         s->output->m_SkeletonPoseOutput->m_X.Get() + s->output->m_SkeletonPoseOutput->m_Count);
        return poses;
    }
    std::vector<std::unique_ptr<Standing>> avatars;
    int frame = 0;
};

TEST(AvatarStages, ThreadedAvatarsGiveTheSamePosesForAnyWorkerCount)
{
    std::vector<trsX> reference;
    // The run with 0 workers comes first and becomes the reference for the others.
    for (int workers : {0, 1, 4})
    {
        SCOPED_TRACE(workers);
        CreateJobSystem(workers);
        std::vector<trsX> poses;
        {
            // The inner scope destroys the crowd before the job system is shut down; only the
            // copied poses live on.
            Crowd crowd(16);
            poses = crowd.Run(10);
        }
        DestroyJobSystem();
        if (reference.empty())
            reference = poses;
        ASSERT_EQ(reference.size(), poses.size());
        // No tolerance is allowed: each avatar does the same arithmetic in the same order, so any
        // difference means that avatars share state.
        EXPECT_TRUE(SameBytes(reference.data(), poses.data(), sizeof(trsX) * poses.size()));
    }
}
} // namespace
} // namespace AvatarStagesTests
