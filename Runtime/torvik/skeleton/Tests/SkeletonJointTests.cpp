/*
 * Exercises the joint functions of a skeleton on small poses built in memory: reading and setting
 * degrees of freedom, aligning a bone axis, stretching and bending a two-bone chain, and deriving
 * axes from a reference pose. Joint supplies one node and its pose; Chain supplies three nodes
 * with a local pose and the global pose computed from it. A test edits the local pose or the axes,
 * makes the call, then reads the result back. Global transforms do not follow local edits by
 * themselves, so Chain::Update has to run between an edit and a read of the end position.
 */
#include "Runtime/Math/Simd/Testing/Float4Assertions.h"
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace SkeletonJointTests
{
namespace
{
using math::float4;
using math::trsX;
using math_testing::Near;
using math_testing::SameRotation;
using namespace torvik::skeleton;
using torvik_testing::BuiltSkeleton;

::testing::AssertionResult Unit(float4 q)
{
    // A NaN in any lane makes n NaN and the comparison false, so it is reported as a failure too.
    const float n = std::sqrt(q.x() * q.x() + q.y() * q.y() + q.z() * q.z() + q.w() * q.w());
    if (std::fabs(n - 1.0f) < 1e-5f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "length " << n;
}

// The angle is in radians, and the axis may have any nonzero length because it is normalised
// first. Half the angle goes into the sine and cosine: a quarter turn about z gives (0, 0, 0.707,
// 0.707).
float4 AxisAngle(float x, float y, float z, float angle)
{
    const float4 axis = math::normalize(float4(x, y, z, 0.0f));
    return math::xyzOf(axis * math::float1(std::sin(angle * 0.5f)), math::float1(std::cos(angle * 0.5f)));
}

// One node with an axes record (or none), and a pose of it.
struct Joint
{
    explicit Joint(bool withAxes = true) : built({-1}, 1), allocator(kMemAnimation)
    {
        if (withAxes)
            built.skeleton->m_Node[0].m_AxesId = 0;
        pose = CreateSkeletonPose<trsX>(built.skeleton, allocator);
    }
    // The pose is held by a raw pointer and given back here, while allocator and built still
    // exist; members are destroyed after this body. A copied Joint would give the same pose back
    // twice.
    ~Joint() { DestroySkeletonPose(pose, allocator); }
    math::Axes& axes() { return built.skeleton->m_AxesArray[0]; }
    float4 Get() { return SkeletonGetDoF(built.skeleton, pose, 0); }
    void Set(float4 d) { SkeletonSetDoF(built.skeleton, pose, d, 0); }

    BuiltSkeleton built;
    torvik::memory::TorvikAllocator allocator;
    SkeletonPose* pose;
};

// A two-bone chain along x: top at the origin, bones of the given lengths, the middle joint
// with default axes (Euler, angles passed through) bent by `bend` about z.
struct Chain
{
    // A bone's length is stored as the translation of the joint at its far end, so ab sits in node
    // 1 and bc in node 2. With lengths 1 and 1 and a bend of 0.6 the end lies at (1 + cos 0.6, sin
    // 0.6), about (1.825, 0.565).
    Chain(float ab, float bc, float bend) : built({-1, 0, 1}, 1), allocator(kMemAnimation)
    {
        built.skeleton->m_Node[1].m_AxesId = 0;
        local = CreateSkeletonPose<trsX>(built.skeleton, allocator);
        global = CreateSkeletonPose<trsX>(built.skeleton, allocator);
        local->m_X[1].t = float4(ab, 0, 0, 0);
        local->m_X[1].q = AxisAngle(0, 0, 1, bend);
        local->m_X[2].t = float4(bc, 0, 0, 0);
        Update();
    }
    ~Chain()
    {
        DestroySkeletonPose(local, allocator);
        DestroySkeletonPose(global, allocator);
    }
    void Update() { SkeletonPoseComputeGlobal(built.skeleton, local, global); }
    float4 End() { return math::xyzOf(global->m_X[2].t, float4::zero()); }

    BuiltSkeleton built;
    torvik::memory::TorvikAllocator allocator;
    SkeletonPose* local;
    SkeletonPose* global;
};
} // namespace

TEST(SkeletonJoints, DegreesOfFreedomOfANodeWithoutAxesAreHalfAngleTangents)
{
    Joint joint(false);
    // With w at zero the tangent xyz / w has no finite value. The expected numbers are xyz / 1e-6,
    // so the result has to be large but finite.
    joint.pose->m_X[0].q = float4(0.1f, 0.2f, 0.3f, 0.0f);
    EXPECT_TRUE(Near(joint.Get(), float4(1e5f, 2e5f, 3e5f, 0.0f), 0.05f));
    // The value becomes xyz beside a w of 1 and is then normalised: 0.5 stands for a turn of 2 *
    // atan(0.5), about 0.927 radians.
    joint.Set(float4(0.5f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Near(joint.pose->m_X[0].q, math::normalize(float4(0.5f, 0, 0, 1)), 1e-6f));
}

TEST(SkeletonJoints, LimitsScaleTheAnglesOfIndependentAxes)
{
    struct Row
    {
        float sgnX, minX, maxX, angle, expected;
    };
    // A positive angle is divided by max and a negative one by -min: 0.5 / 2 = 0.25 and -0.5 /
    // 0.25 = -2. A limit of zero gives 0, and a limit on the wrong side of zero leaves the angle
    // as it is. Of Sgn just the sign counts, since -2 turns 0.5 into -0.5 and not into -1.
    const Row rows[] = {{1, -1, 1, 0.5f, 0.5f},    {-2, -1, 1, 0.5f, -0.5f},  {1, -0.25f, 2, 0.5f, 0.25f},
                        {1, -0.25f, 2, -0.5f, -2}, {1, 0, 2, -0.5f, 0},       {1, 0.5f, 2, -0.5f, -0.5f},
                        {1, -1, 0, 0.5f, 0},       {1, -1, -0.5f, 0.5f, 0.5f}};
    for (const Row& row : rows)
    {
        Joint joint;
        joint.axes().m_Type = 0;
        joint.axes().m_Sgn = float4(row.sgnX, 1, 1, 1);
        joint.axes().m_Limit = {float4(row.minX, -1, -1, -1), float4(row.maxX, 1, 1, 1)};
        joint.pose->m_X[0].q = AxisAngle(1, 0, 0, row.angle);
        const float4 d = joint.Get();
        EXPECT_NEAR(d.x(), row.expected, 1e-5f) << row.sgnX << " " << row.minX << " " << row.maxX << " " << row.angle;
        EXPECT_NEAR(d.y(), 0.0f, 1e-6f);
        EXPECT_EQ(d.w(), 0.0f);
    }
}

TEST(SkeletonJoints, SetDoFWrapsIntoTheOpenHalfTurn)
{
    Joint joint;
    joint.axes().m_Type = 0;
    joint.axes().m_Limit = {float4(-1, -1, -1, -1), float4(1, 1, 1, 1)};
    // 3.5 lies past pi, so inside the half turn the same rotation is 3.5 - 2 * pi, about -2.783.
    // Setting -3.5 mirrors this to +2.783.
    const float wrapped = 2.0f * 3.14159265f - 3.5f;
    joint.Set(float4(3.5f, 0, 0, 0));
    EXPECT_TRUE(SameRotation(joint.pose->m_X[0].q, AxisAngle(1, 0, 0, -wrapped), 2e-3f));
    joint.Set(float4(-3.5f, 0, 0, 0));
    EXPECT_TRUE(SameRotation(joint.pose->m_X[0].q, AxisAngle(1, 0, 0, wrapped), 2e-3f));
}

TEST(SkeletonJoints, SetThenGetIsTheIdentityForEveryType)
{
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::normal_distribution<float> n(0.0f, 1.0f);
    // The largest error is kept per type, so a failure reports one number for the type and not one
    // for each of its 300 rounds.
    float worst[4] = {};
    for (uint32_t type = 0; type < 4; ++type)
    {
        for (int i = 0; i < 300; ++i)
        {
            Joint joint;
            math::Axes& axes = joint.axes();
            axes.m_Type = type;
            // The braces matter here: calls in a braced list run from left to right, while the
            // order of arguments in parentheses is unspecified and could draw the random numbers
            // in another sequence.
            axes.m_PreQ = math::normalize(float4{n(rng), n(rng), n(rng), n(rng)});
            axes.m_PostQ = math::normalize(float4{n(rng), n(rng), n(rng), n(rng)});
            float4 d;
            if (type == 3)
            {
                // Euler angles pass the default limits; the middle angle stays off the quarter turn.
                d = float4{unit(rng) * 2.5f, unit(rng) * 1.2f, unit(rng) * 2.5f, 0.0f};
            }
            else
            {
                // The y signs -0.5 and 3 have sizes other than 1, which must cancel out between
                // Set and Get. Below, min.x stays within -0.9 to -0.1 and max.x within 0.5 to 1.5,
                // so no limit used comes near zero, where the value would be lost. The widest lane
                // reaches 0.95 * 2.5 = 2.375, still under pi.
                axes.m_Sgn = float4{unit(rng) < 0 ? -1.0f : 1.0f, unit(rng) < 0 ? -0.5f : 3.0f, 1.0f, 1.0f};
                axes.m_Limit = {float4(-0.5f - unit(rng) * 0.4f, -1.5f, -2.0f, 0),
                                float4(1.0f + unit(rng) * 0.5f, 0.7f, 2.5f, 0)};
                // Values whose angles lie inside the half turn.
                d = float4{unit(rng) * 0.95f, unit(rng) * 0.95f, unit(rng) * 0.95f, 0.0f};
            }
            joint.Set(d);
            const float4 back = joint.Get();
            for (int lane = 0; lane < 3; ++lane)
                worst[type] = std::max(worst[type], std::fabs(back[lane] - d[lane]));
        }
    }
    EXPECT_LT(worst[0], 2e-3f);
    EXPECT_LT(worst[1], 2e-3f);
    EXPECT_LT(worst[2], 2e-3f);
    // Euler angles get three times the tolerance of the other types, the same 0.006 that the Euler
    // test below allows.
    EXPECT_LT(worst[3], 0.006f);
}

TEST(SkeletonJoints, EulerAxesIgnoreTheLimitsWhenSetAndDivideByThemWhenRead)
{
    Joint joint;
    // Limits of -1 and 1 make the division on reading neutral, so Get has to return what was set.
    joint.axes().m_Limit = {float4(-1, -1, -1, -1), float4(1, 1, 1, 1)};
    joint.Set(float4(0.3f, -0.4f, 0.5f, 0.0f));
    const float4 q = joint.pose->m_X[0].q;
    EXPECT_TRUE(Near(joint.Get(), float4(0.3f, -0.4f, 0.5f, 0.0f), 0.006f));
    // Setting must give the same quaternion as before with no tolerance, while reading now
    // divides: 0.3 / 0.5 = 0.6, -0.4 / 2 = -0.2 and 0.5 / 0.5 = 1. Dividing by 0.5 also doubles
    // the error, hence 0.012 in place of 0.006.
    joint.axes().m_Limit = {float4(-2, -2, -2, -2), float4(0.5f, 0.5f, 0.5f, 0.5f)};
    joint.Set(float4(0.3f, -0.4f, 0.5f, 0.0f));
    EXPECT_TRUE(Near(joint.pose->m_X[0].q, q, 0.0f));
    EXPECT_TRUE(Near(joint.Get(), float4(0.6f, -0.2f, 1.0f, 0.0f), 0.012f));

    // A quarter turn about y: no z angle, the rest goes into x.
    joint.axes().m_Limit = math::DefaultAxes().m_Limit;
    // With y at a quarter turn, x and z turn about the same line and cannot be told apart, so one
    // of them has to be chosen to carry the whole 0.4.
    joint.pose->m_X[0].q = math::quatMul(AxisAngle(0, 1, 0, 1.5707964f), AxisAngle(1, 0, 0, 0.4f));
    const float4 d = joint.Get();
    EXPECT_EQ(d.z(), 0.0f);
    EXPECT_NEAR(d.y(), 1.5707964f, 2e-3f);
    EXPECT_NEAR(d.x(), 0.4f, 0.006f);
}

TEST(SkeletonJoints, AlignTurnsTheBoneAxisOntoTheReference)
{
    Joint joint;
    // A PostQ other than the identity moves the bone axis off the node's x axis. Even the row
    // whose two rotations are both about x therefore has an arc to turn.
    joint.axes().m_PostQ = AxisAngle(0, 0, 1, 0.3f);
    const float4 postQ = joint.axes().m_PostQ;
    struct Row
    {
        const char* name;
        float4 reference, q;
    };
    const Row rows[] = {
        {"axes that agree", AxisAngle(1, 0, 0, 0.7f), AxisAngle(1, 0, 0, -0.2f)},
        {"a general pair", AxisAngle(0, 1, 1, 0.9f), AxisAngle(1, 2, 0, -1.1f)},
    };
    for (const Row& row : rows)
    {
        float4 q = row.q;
        SkeletonAlign(joint.built.skeleton, row.reference, q, 0);
        EXPECT_TRUE(Unit(q)) << row.name;
        // The bone axis is the x axis of the rotation times PostQ. Just this direction is
        // compared; the twist about it is left open.
        const float4 want = math::quatXAxis(math::normalize(math::quatMul(row.reference, postQ)));
        EXPECT_TRUE(Near(math::quatXAxis(math::normalize(math::quatMul(q, postQ))), want, 1e-4f)) << row.name;
    }
    // Bone axes exactly apart (-x and +x): half a turn about the bone frame's z axis.
    {
        Joint apart;
        float4 q = math::quatIdentity();
        // The reference is a half turn about z, which carries +x to -x. Between opposite
        // directions there are endless shortest arcs, so the test pins the one about z.
        SkeletonAlign(apart.built.skeleton, float4(0, 0, 1, 0), q, 0);
        EXPECT_TRUE(Unit(q));
        EXPECT_TRUE(SameRotation(q, float4(0, 0, 1, 0), 1e-6f));
    }
    Joint plain; // identity bone frame: turns about x keep the bone axis
    float4 q = AxisAngle(1, 0, 0, -0.2f);
    // Both rotations leave the bone axis on +x, so q has to keep its own twist of -0.2 and not
    // take over the 0.7 of the reference.
    SkeletonAlign(plain.built.skeleton, AxisAngle(1, 0, 0, 0.7f), q, 0);
    EXPECT_TRUE(SameRotation(q, AxisAngle(1, 0, 0, -0.2f), 1e-6f)) << "nothing to turn";
    Joint none(false);
    q = AxisAngle(0, 1, 0, 1.0f);
    SkeletonAlign(none.built.skeleton, AxisAngle(1, 0, 0, 0.7f), q, 0);
    EXPECT_TRUE(Near(q, AxisAngle(0, 1, 0, 1.0f), 0.0f)) << "a node without axes is never changed";
}

TEST(SkeletonJoints, AdjustLengthStretchesTheBonesNearTheReach)
{
    struct Row
    {
        float distance, factor;
    };
    // The chain is 2 long and may stretch by 0.1. The factors fit 1 + 0.1 * t * t, with t running
    // from 0 at nine tenths of the length to 1 at eleven tenths: a distance of 2.0 gives t = 0.5
    // and 1.025. Farther goals stay at 1.1, and nearer ones leave the bones alone.
    for (const Row& row : {Row{2.2f, 1.1f}, Row{2.0f, 1.025f}, Row{1.8f, 1.0f}, Row{1.0f, 1.0f}, Row{3.0f, 1.1f}})
    {
        // The call writes its result into the local pose, so a chain used for a second row would
        // start out already stretched.
        Chain chain(1.0f, 1.0f, 0.0f);
        Skeleton2BoneAdjustLength(chain.built.skeleton, 0, 1, 2, float4(0, row.distance, 0, 0), math::float1(0.1f),
                                  chain.local, chain.global);
        EXPECT_NEAR(chain.local->m_X[1].t.x(), row.factor, 1e-6f) << row.distance;
        EXPECT_NEAR(chain.local->m_X[2].t.x(), row.factor, 1e-6f) << row.distance;
    }
}

TEST(SkeletonJoints, TwoBoneIKReachesEveryReachableGoal)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Bones of 1.2 and 0.8 reach distances from 0.4 to 2.0; this range stays inside both ends.
    std::uniform_real_distribution<float> reach(0.55f, 1.95f);
    float worst = 0.0f;
    for (int i = 0; i < 500; ++i)
    {
        // The bend runs from -0.2 to 0.8, so the chain starts bent to either side and sometimes
        // almost straight.
        Chain chain(1.2f, 0.8f, 0.3f + 0.5f * unit(rng));
        chain.local->m_X[0].q = math::normalize(float4{unit(rng), unit(rng), unit(rng), 2.0f});
        // The root was turned after the constructor computed the global pose, and the solver is
        // given both poses, so they have to agree again.
        chain.Update();
        const float4 direction = math::normalize(float4{unit(rng), unit(rng), unit(rng), 0.0f});
        const float4 goal = direction * math::float1(reach(rng));
        Skeleton2BoneIK(chain.built.skeleton, 0, 1, 2, goal, 1.0f, chain.local, chain.global);
        ASSERT_TRUE(Unit(chain.local->m_X[0].q));
        ASSERT_TRUE(Unit(chain.local->m_X[1].q));
        // The end is judged from the local rotations alone, by rebuilding the global pose from
        // them.
        chain.Update();
        worst = std::max(worst, float(math::length3(chain.End() - goal)));
    }
    // The bound is a thousandth of the chain's full length, 1.2 + 0.8 = 2.
    EXPECT_LT(worst, 1e-3f * 2.0f);
}

TEST(SkeletonJoints, TwoBoneIKAtWeightZeroKeepsTheRotations)
{
    Chain chain(1.0f, 1.0f, 0.6f);
    // Copies are taken before the call because it writes to these same rotations. The end starts
    // about 1.91 from the top and the goal is 1.3 away, so any weight that leaked through would
    // show as a clear bend.
    const float4 qa = chain.local->m_X[0].q, qb = chain.local->m_X[1].q;
    Skeleton2BoneIK(chain.built.skeleton, 0, 1, 2, float4(0.3f, 1.2f, 0.4f, 0), 0.0f, chain.local, chain.global);
    EXPECT_TRUE(SameRotation(chain.local->m_X[0].q, qa, 1e-5f));
    EXPECT_TRUE(SameRotation(chain.local->m_X[1].q, qb, 2e-3f)) << "within the approximations' error";
}

TEST(SkeletonJoints, DegenerateChainsGiveUnitRotations)
{
    // A straight middle joint: no bend plane.
    {
        Chain chain(1.0f, 1.0f, 0.0f);
        // The goal is about 1.34 away, so two bones of 1 have to fold by roughly 96 degrees
        // although their positions give no plane to fold in.
        const float4 goal(0.6f, 1.2f, 0.0f, 0.0f);
        Skeleton2BoneIK(chain.built.skeleton, 0, 1, 2, goal, 1.0f, chain.local, chain.global);
        EXPECT_TRUE(Unit(chain.local->m_X[0].q));
        EXPECT_TRUE(Unit(chain.local->m_X[1].q));
        chain.Update();
        EXPECT_LT(float(math::length3(chain.End() - goal)), 2e-3f);
    }
    // The goal exactly opposite the end, at its distance: nothing to bend and no aim defined.
    {
        Chain chain(1.0f, 1.0f, 0.0f);
        const float4 goal(-2.0f, 0.0f, 0.0f, 0.0f);
        Skeleton2BoneIK(chain.built.skeleton, 0, 1, 2, goal, 1.0f, chain.local, chain.global);
        // Unit length is all that is asked here; arriving at the goal is not checked.
        EXPECT_TRUE(Unit(chain.local->m_X[0].q));
        EXPECT_TRUE(Unit(chain.local->m_X[1].q));
    }
    // A bone of no length (a rig whose joints coincide): no angle to bend, the chain still aims.
    struct Bones
    {
        float ab, bc;
    };
    // The lengths of 1e-30 are not zero, but their squares underflow to zero in a float, so a test
    // of the length alone would let them through to a division.
    for (const Bones& bones : {Bones{0.0f, 1.0f}, Bones{1.0f, 0.0f}, Bones{1e-30f, 1e-30f}})
    {
        Chain chain(bones.ab, bones.bc, 0.4f);
        const float4 goal(0.3f, 0.5f, 0.2f, 0.0f);
        Skeleton2BoneIK(chain.built.skeleton, 0, 1, 2, goal, 1.0f, chain.local, chain.global);
        EXPECT_TRUE(Unit(chain.local->m_X[0].q)) << bones.ab << " " << bones.bc;
        EXPECT_TRUE(Unit(chain.local->m_X[1].q)) << bones.ab << " " << bones.bc;
        chain.Update();
        // A chain of total length 1 with one empty bone cannot shorten to the goal's distance of
        // about 0.62, so the direction is compared and not the position. The tiny chain has no
        // usable direction and is left out.
        if (bones.ab + bones.bc > 0.5f)
        {
            EXPECT_TRUE(Near(math::normalize(chain.End()), math::normalize(goal), 2e-3f))
                << bones.ab << " " << bones.bc;
        }
    }
}

TEST(SkeletonJoints, AdjustHintTurnsTheChainAboutItsLine)
{
    // Slightly bent: below a threshold of 0.9 nothing moves.
    {
        Chain chain(1.0f, 1.0f, -0.2f);
        const float4 before = chain.local->m_X[0].q;
        Skeleton2BoneAdjustHint(chain.built.skeleton, 0, 1, 2, float4(1, 0, 1, 0), 1.0f, chain.local, chain.global,
                                0.9f);
        EXPECT_TRUE(Near(chain.local->m_X[0].q, before, 0.0f));
    }
    // At weight 1 the middle joint's offset from the chain's line turns onto the hint's.
    {
        Chain chain(1.0f, 1.0f, -0.8f);
        const float4 hint(1.0f, 0.0f, 1.0f, 0.0f);
        Skeleton2BoneAdjustHint(chain.built.skeleton, 0, 1, 2, hint, 1.0f, chain.local, chain.global, 0.01f);
        chain.Update();
        const float4 a = math::xyzOf(chain.global->m_X[0].t, float4::zero());
        const float4 b = math::xyzOf(chain.global->m_X[1].t, float4::zero());
        const float4 dir = math::normalize(chain.End() - a);
        // Taking away the part along dir leaves the offsets of the middle joint and of the hint
        // square to the chain's line; turning about that line must make them point the same way.
        // The bend of -0.8 keeps p well away from zero, which could not be normalised.
        const float4 p = (b - a) - dir * math::dot3(b - a, dir);
        const float4 h = (hint - a) - dir * math::dot3(hint - a, dir);
        EXPECT_TRUE(Near(math::normalize(p), math::normalize(h), 1e-4f));
        EXPECT_TRUE(Unit(chain.local->m_X[0].q));
    }
}

TEST(SkeletonJoints, SetupAxesFromAReferencePose)
{
    // The limits are given in degrees and stored in radians, so the -30 here is expected back as
    // about -0.524.
    SetupAxesInfo info{float4(0, 0, 0, 1),
                       float4(0, 0, 1, 0),
                       float4(-30, -40, -50, 0),
                       float4(60, 70, 80, 0),
                       float4(1, -1, 1, 0),
                       2,
                       1};
    for (bool side : {true, false})
    {
        Chain chain(1.0f, 1.0f, 0.0f);
        // With -1 for the axis node there is no distance to measure, and the length is the size of
        // the last argument: -2.5 becomes 2.5.
        SetupAxes(chain.built.skeleton, chain.global, info, 1, -1, side, -2.5f);
        const math::Axes& axes = chain.built.skeleton->m_AxesArray[0];
        EXPECT_TRUE(SameRotation(axes.m_PreQ, math::quatIdentity(), 1e-6f));
        EXPECT_TRUE(Near(axes.m_PostQ, math::quatIdentity(), 1e-6f));
        EXPECT_EQ(axes.m_Length, 2.5f);
        EXPECT_EQ(axes.m_Type, 2u);
        EXPECT_TRUE(Near(axes.m_Limit.m_Min, float4(-30, -40, -50, 0) * math::float1(0.0174532924f), 1e-7f));
        EXPECT_TRUE(Near(axes.m_Limit.m_Max, float4(60, 70, 80, 0) * math::float1(0.0174532924f), 1e-7f));
        // With side true the given signs are kept and w becomes 1. With side false all four lanes
        // are -1, even y, which was negative already, so this is not a plain flip.
        EXPECT_TRUE(Near(axes.m_Sgn, side ? float4(1, -1, 1, 1) : float4(-1, -1, -1, -1), 0.0f));
    }
    // Toward an axis node: the length is the distance times the factor.
    {
        Chain chain(1.0f, 1.5f, 0.0f);
        SetupAxesInfo toNode = info;
        toNode.m_AxisSelector = 0;
        SetupAxes(chain.built.skeleton, chain.global, toNode, 1, 2, true, 2.0f);
        // Node 2 lies 1.5 from node 1, and 1.5 * 2 = 3.
        EXPECT_NEAR(chain.built.skeleton->m_AxesArray[0].m_Length, 3.0f, 1e-6f);
        EXPECT_TRUE(Near(chain.built.skeleton->m_AxesArray[0].m_PostQ, math::quatIdentity(), 1e-6f));
    }
    // A main axis along the bone falls back to +z, then +y.
    for (float4 main : {float4(1, 0, 0, 0), float4(0, 0, 1, 0)})
    {
        Chain chain(1.0f, 1.0f, 0.0f);
        SetupAxesInfo along = info;
        along.m_MainAxis = main;
        // The selector is matched to the main axis so that both name one direction and span no
        // plane. For +x the fallback +z works; for +z that fallback is parallel as well, which
        // leaves +y.
        along.m_AxisSelector = main.x() != 0.0f ? 1 : 3;
        SetupAxes(chain.built.skeleton, chain.global, along, 1, -1, true, 1.0f);
        const math::Axes& axes = chain.built.skeleton->m_AxesArray[0];
        EXPECT_TRUE(Unit(axes.m_PreQ));
        EXPECT_TRUE(Unit(axes.m_PostQ));
        const float4 x = main.x() != 0.0f ? float4(1, 0, 0, 0) : float4(0, 0, 1, 0);
        EXPECT_TRUE(Near(math::quatXAxis(axes.m_PostQ), x, 1e-6f));
    }
}
} // namespace SkeletonJointTests
