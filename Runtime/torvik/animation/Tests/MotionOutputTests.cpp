/*
 * Checks the motion output functions: the delta between two times of a looping clip, weighted
 * blending, override layers, copying, clearing, and the conversion between deltas and velocities.
 * Transform results are compared with Eigen's isometries as an independent reference. Copying and
 * layering are checked by filling a source and a destination with values from separate ranges,
 * then asking of each group of fields whether it now equals the source or still equals the old
 * contents. Blends run in a fixed order: Begin on the output, Node once per input, then End with
 * the sum of the weights.
 */
#include "Runtime/Math/Simd/Testing/Float4Assertions.h"
#include "Runtime/torvik/animation/motionoutput.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace MotionOutputTests
{
namespace
{
using namespace torvik::animation;
using math::float4;
using math::trsX;
using math_testing::Near;
using math_testing::SameRotation;
namespace h = torvik::human;

// A translation with a turn about y and unit scale. The quaternion takes half the angle and stores
// w last.
trsX Yaw(float x, float y, float z, float angle)
{
    return {float4(x, y, z, 0.0f), float4(0.0f, std::sin(angle / 2), 0.0f, std::cos(angle / 2)),
            float4(1.0f, 1.0f, 1.0f, 1.0f)};
}

// A motion curve that moves and turns over one cycle, not starting at the identity.
trsX MotionAt(float u)
{
    // Runs from translation (0.2, 0, 0) and yaw 0.3 at u = 0 to (1.2, 0.1, 0.5) and yaw 1.1 at u =
    // 1. Because the start is not the identity, a delta that forgets to remove it comes out wrong.
    trsX x = Yaw(0.2f + u, 0.1f * u, 0.5f * u, 0.3f + 0.8f * u);
    // A tilt, so the rotations do not commute.
    x.q = math::normalize(math::quatMul(x.q, float4(std::sin(0.1f * u), 0.0f, 0.0f, std::cos(0.1f * u))));
    return x;
}

// Drops the scale, so a test that cares about scale must check it separately.
Eigen::Isometry3f ToEigen(const trsX& x)
{
    Eigen::Isometry3f e = Eigen::Isometry3f::Identity();
    // Eigen appends each step on the right, so translating first and rotating second builds T · R:
    // a point is rotated, then moved.
    e.translate(Eigen::Vector3f(x.t.x(), x.t.y(), x.t.z()));
    // Eigen's constructor takes w first, while float4 holds it last.
    e.rotate(Eigen::Quaternionf(x.q.w(), x.q.x(), x.q.y(), x.q.z()));
    return e;
}

::testing::AssertionResult SameTransform(const trsX& x, const Eigen::Isometry3f& e, float epsilon)
{
    // A quaternion recovered from a matrix can come out with either sign, so comparing its
    // components directly could fail on equal rotations.
    const Eigen::Quaternionf q(e.rotation());
    const Eigen::Vector3f t = e.translation();
    if (!Near(x.t, float4(t.x(), t.y(), t.z(), 0.0f), epsilon))
        return Near(x.t, float4(t.x(), t.y(), t.z(), 0.0f), epsilon) << " (translation)";
    return SameRotation(x.q, float4(q.x(), q.y(), q.z(), q.w()), epsilon);
}

// The travelled motion at normalised time n of a looping clip, by whole cycles then the part.
Eigen::Isometry3f Travelled(float n)
{
    // For n = 2.5 this is two whole cycles and a part of 0.5. It holds for n of 0 or more; a
    // negative n would get no cycle from the loop below.
    const float k = std::floor(n);
    const Eigen::Isometry3f start = ToEigen(MotionAt(0.0f));
    // One cycle's motion seen from the clip's start: start⁻¹ · stop.
    const Eigen::Isometry3f cycle = start.inverse() * ToEigen(MotionAt(1.0f));
    Eigen::Isometry3f x = Eigen::Isometry3f::Identity();
    for (int i = 0; i < int(k); ++i)
        x = x * cycle;
    // Removing the start from the part as well makes the travel at n = 0 the identity.
    return x * start.inverse() * ToEigen(MotionAt(n - k));
}

// Every field its own value, from base.
void Fill(MotionOutput& m, float base)
{
    // Draws 93 numbers, from base + 1 to base + 93: 7 up to the angular velocity, 10 for each of 8
    // transforms, then 6 weights and speeds. Bases 100 or more apart therefore give ranges that do
    // not overlap.
    float v = base;
    const auto next = [&v]() { return v += 1.0f; };
    const auto x = [&]()
    {
        trsX r;
        r.t = float4(next(), next(), next(), 0.0f);
        r.q = math::normalize(float4(next(), next(), next(), next()));
        r.s = float4(next(), next(), next(), 1.0f);
        return r;
    };
    m.m_DeltaTime = next();
    m.m_Velocity = float4(next(), next(), next(), 0.0f);
    m.m_AngularVelocity = float4(next(), next(), next(), 0.0f);
    m.m_PrevMotionX = x();
    m.m_MotionX = x();
    m.m_MotionStartX = x();
    m.m_MotionStopX = x();
    m.m_PrevRootX = x();
    m.m_PrevLeftFootX = x();
    m.m_PrevRightFootX = x();
    m.m_TargetX = x();
    m.m_GravityWeight = next();
    m.m_FeetPivotWeight = next();
    m.m_LeftFootSpeedT = next();
    m.m_LeftFootSpeedQ = next();
    m.m_RightFootSpeedT = next();
    m.m_RightFootSpeedQ = next();
}

// Exact in all four lanes, so q and -q count as different here although they are the same
// rotation.
bool Same(const trsX& a, const trsX& b)
{
    return math::all(a.t == b.t) && math::all(a.q == b.q) && math::all(a.s == b.s);
}

// Which of the groups of a motion output equal the source's (and the rest the old contents').
struct Copied
{
    // Group a is the velocities and the gravity weight, b the motion transforms, c1 the root and
    // target, c2 and c3 the left and right foot, c4 the pivot weight and foot speeds.
    bool a, b, c1, c2, c3, c4;
};

::testing::AssertionResult GroupsCopied(const MotionOutput& out, const MotionOutput& source, const MotionOutput& old,
                                        const Copied& expected)
{
    // Tests both directions: a field expected to be copied must equal the source, and one expected
    // to be left alone must equal the old contents.
    const auto check = [&](bool copied, bool equalSource, bool equalOld, const char* field)
    {
        if (copied ? equalSource : equalOld)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << field << (copied ? " not copied" : " copied");
    };
    const auto f = [](float a, float b) { return a == b; };
    const auto v = [](float4 a, float4 b) { return math::all(a == b); };
    ::testing::AssertionResult r = ::testing::AssertionSuccess();
// Returns from the enclosing function at the first mismatch, with the field's own name in the
// message.
#define TORVIK_CHECK(copied, field, eq)                                                                                \
    if (!(r = check(copied, eq(out.field, source.field), eq(out.field, old.field), #field)))                           \
        return r;
    // The delta time and the previous motion belong to no group: they must keep their old values
    // whatever the flags and mask.
    TORVIK_CHECK(false, m_DeltaTime, f)
    TORVIK_CHECK(false, m_PrevMotionX, Same)
    TORVIK_CHECK(expected.a, m_Velocity, v)
    TORVIK_CHECK(expected.a, m_AngularVelocity, v)
    TORVIK_CHECK(expected.a, m_GravityWeight, f)
    TORVIK_CHECK(expected.b, m_MotionX, Same)
    TORVIK_CHECK(expected.b, m_MotionStartX, Same)
    TORVIK_CHECK(expected.b, m_MotionStopX, Same)
    TORVIK_CHECK(expected.c1, m_PrevRootX, Same)
    TORVIK_CHECK(expected.c1, m_TargetX, Same)
    TORVIK_CHECK(expected.c2, m_PrevLeftFootX, Same)
    TORVIK_CHECK(expected.c3, m_PrevRightFootX, Same)
    TORVIK_CHECK(expected.c4, m_FeetPivotWeight, f)
    TORVIK_CHECK(expected.c4, m_LeftFootSpeedT, f)
    TORVIK_CHECK(expected.c4, m_LeftFootSpeedQ, f)
    TORVIK_CHECK(expected.c4, m_RightFootSpeedT, f)
    TORVIK_CHECK(expected.c4, m_RightFootSpeedQ, f)
#undef TORVIK_CHECK
    return r;
}

h::HumanPoseMask MaskOf(std::initializer_list<uint32_t> bits)
{
    h::HumanPoseMask mask;
    for (uint32_t b : bits)
        mask.set(b);
    return mask;
}
} // namespace

TEST(MotionOutput, DeltaAcrossLoopWrapsMatchesCompositionByHand)
{
    struct Row
    {
        float previous, current;
    } rows[] = {{0.5f, 0.7f}, {0.9f, 1.1f}, {0.5f, 2.5f}, {0.2f, 3.9f}};
    const trsX start = MotionAt(0.0f), stop = MotionAt(1.0f);
    for (const Row& row : rows)
    {
        // The rows cross 0, 1, 2 and 3 loop ends: from 0.2 to 3.9 the floors are 0 and 3.
        const int loops = int(std::floor(row.current)) - int(std::floor(row.previous));
        const trsX delta = GetDeltaX(MotionAt(row.current - std::floor(row.current)),
                                     MotionAt(row.previous - std::floor(row.previous)), start, stop, loops);
        EXPECT_TRUE(SameTransform(delta, Travelled(row.previous).inverse() * Travelled(row.current), 2e-5f))
            << row.previous << " -> " << row.current;
        // The Eigen comparison ignores scale, so it is checked here, and exactly.
        EXPECT_TRUE(Near(delta.s, float4(1.0f, 1.0f, 1.0f, 1.0f), 0.0f));
    }
}

TEST(MotionOutput, PowerComposesTheTransformWithItself)
{
    const trsX x = MotionAt(0.7f);
    EXPECT_TRUE(SameTransform(xformPow(x, 0), Eigen::Isometry3f::Identity(), 0.0f));
    // A negative power gives the identity, not the inverse.
    EXPECT_TRUE(SameTransform(xformPow(x, -2), Eigen::Isometry3f::Identity(), 0.0f));
    EXPECT_TRUE(SameTransform(xformPow(x, 1), ToEigen(x), 1e-6f));
    EXPECT_TRUE(SameTransform(xformPow(x, 3), ToEigen(x) * ToEigen(x) * ToEigen(x), 1e-5f));
}

TEST(MotionOutput, OppositeQuaternionsBlendToTheSameRotation)
{
    const h::HumanPoseMask none;
    MotionOutput a, b, out;
    a.m_MotionX.q = math::normalize(float4(0.1f, 0.5f, -0.2f, 0.8f));
    // The same rotation with the opposite sign. Summing the two at equal weights without aligning
    // signs would cancel to zero.
    b.m_MotionX.q = -a.m_MotionX.q;
    a.m_MotionX.t = float4(2.0f, 0.0f, 0.0f, 0.0f);
    b.m_MotionX.t = float4(0.0f, 4.0f, 0.0f, 0.0f);
    MotionOutputBlendBegin(&out, true, false);
    MotionOutputBlendNode(&out, &a, 0.5f, true, false, none);
    MotionOutputBlendNode(&out, &b, 0.5f, true, false, none);
    // The last argument is the sum of the node weights, 0.5 + 0.5.
    MotionOutputBlendEnd(&out, true, false, none, 1.0f);
    // Compared by component, so the result must also keep the sign of the first input.
    EXPECT_TRUE(Near(out.m_MotionX.q, a.m_MotionX.q, 1e-6f));
    EXPECT_TRUE(Near(out.m_MotionX.t, float4(1.0f, 2.0f, 0.0f, 0.0f), 1e-6f));
    // Unmasked groups of a generic blend stay as Begin left them: zero sums filled with identity.
    EXPECT_TRUE(Near(out.m_PrevRootX.q, float4::zero(), 0.0f));
}

TEST(MotionOutput, AWeightSumBelowOneFillsTheRestWithTheIdentity)
{
    const h::HumanPoseMask full = h::FullBodyMask();
    MotionOutput in, out;
    const float4 q = math::normalize(float4(0.3f, -0.4f, 0.1f, 0.6f));
    in.m_TargetX.q = q;
    in.m_GravityWeight = 2.0f;
    in.m_FeetPivotWeight = 1.0f;
    in.m_LeftFootSpeedQ = 3.0f;
    MotionOutputBlendBegin(&out, false, true);
    MotionOutputBlendNode(&out, &in, 0.25f, false, true, full);
    MotionOutputBlendEnd(&out, false, true, full, 0.25f);
    // The missing 0.75 of weight goes to the identity quaternion before normalizing.
    EXPECT_TRUE(Near(out.m_TargetX.q, math::normalize(q * math::float1(0.25f) + float4(0, 0, 0, 0.75f)), 1e-6f));
    // The weighted sum is divided by the total weight: 2 · 0.25 / 0.25 = 2.
    EXPECT_FLOAT_EQ(out.m_GravityWeight, 2.0f);
    EXPECT_FLOAT_EQ(out.m_FeetPivotWeight, 1.0f);
    EXPECT_EQ(out.m_LeftFootSpeedQ, 3.0f) << "speeds take the largest, unweighted";

    // Weights summing to 0 leave the weights undivided and every rotation the identity.
    MotionOutputBlendBegin(&out, false, true);
    // No node was added, so dividing by the weight sum would be 0 / 0 and give NaN instead of the
    // 0 expected below.
    MotionOutputBlendEnd(&out, false, true, full, 0.0f);
    EXPECT_TRUE(Near(out.m_TargetX.q, math::quatIdentity(), 0.0f));
    EXPECT_EQ(out.m_GravityWeight, 0.0f);
}

TEST(MotionOutput, OverrideLayerWeights)
{
    const h::HumanPoseMask full = h::FullBodyMask();
    MotionOutput layer, base;
    // The layer's plain numbers are larger than the base's, so taking the larger speed picks the
    // layer's.
    Fill(layer, 100.0f);
    Fill(base, 0.0f);
    // Any weight of 1 or more, infinity included, must act as a plain copy rather than
    // extrapolate.
    for (float w : {1.0f, 2.5f, std::numeric_limits<float>::infinity()})
    {
        MotionOutput copied = base, overridden = base;
        MotionOutputCopy(&copied, &layer, true, true, full);
        MotionAddOverrideLayer(&overridden, &layer, w, true, true, full);
        EXPECT_TRUE(GroupsCopied(overridden, layer, base, {true, true, true, true, true, true})) << w;
        EXPECT_TRUE(GroupsCopied(overridden, copied, base, {true, true, true, true, true, true})) << w;
    }
    // NaN compares false with everything, so it must end up with the weights that change nothing.
    for (float w : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        MotionOutput overridden = base;
        MotionAddOverrideLayer(&overridden, &layer, w, true, true, full);
        EXPECT_TRUE(GroupsCopied(overridden, layer, base, {false, false, false, false, false, false})) << w;
    }
    MotionOutput half = base;
    MotionAddOverrideLayer(&half, &layer, 0.5f, true, true, full);
    EXPECT_TRUE(Near(half.m_Velocity, (base.m_Velocity + layer.m_Velocity) * math::float1(0.5f), 1e-4f));
    EXPECT_TRUE(
        Near(half.m_PrevLeftFootX.t, (base.m_PrevLeftFootX.t + layer.m_PrevLeftFootX.t) * math::float1(0.5f), 1e-4f));
    EXPECT_TRUE(Near(half.m_MotionX.q, math::quatLerp(base.m_MotionX.q, layer.m_MotionX.q, math::float1(0.5f)), 1e-6f));
    // The inputs are 89 and 189, so half weight gives 139.
    EXPECT_FLOAT_EQ(half.m_FeetPivotWeight, (base.m_FeetPivotWeight + layer.m_FeetPivotWeight) / 2);
    EXPECT_EQ(half.m_RightFootSpeedQ, layer.m_RightFootSpeedQ) << "the larger speed";
}

TEST(MotionOutput, CopyGroupsFollowTheFlagsAndTheMask)
{
    // The feet's bits are found by adding the goal's number to the first goal bit.
    const uint32_t root = h::kMaskRootIndex;
    const uint32_t leftFoot = h::kMaskGoalStartIndex + h::kLeftFootGoal;
    const uint32_t rightFoot = h::kMaskGoalStartIndex + h::kRightFootGoal;
    struct Row
    {
        // Group a needs root motion, or human with the root bit; b needs root motion alone. Groups
        // c1 to c3 need human and their own bit, while c4 follows the human flag whatever the
        // mask.
        bool rootMotion, human;
        h::HumanPoseMask mask;
        Copied expected;
    } rows[] = {
        {false, false, h::FullBodyMask(), {false, false, false, false, false, false}},
        {true, false, h::FullBodyMask(), {true, true, false, false, false, false}},
        {true, false, h::HumanPoseMask(), {true, true, false, false, false, false}},
        {false, true, h::FullBodyMask(), {true, false, true, true, true, true}},
        {false, true, h::HumanPoseMask(), {false, false, false, false, false, true}},
        {false, true, MaskOf({root}), {true, false, true, false, false, true}},
        {false, true, MaskOf({leftFoot}), {false, false, false, true, false, true}},
        {false, true, MaskOf({rightFoot, 5}), {false, false, false, false, true, true}},
        {true, true, h::HumanPoseMask(), {true, true, false, false, false, true}},
        {true, true, h::FullBodyMask(), {true, true, true, true, true, true}},
    };
    MotionOutput source, old;
    Fill(source, 1000.0f);
    Fill(old, 0.0f);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        // Each row starts from the old contents again, so a copy made by one row cannot hide a
        // missing one in the next.
        MotionOutput out = old;
        MotionOutputCopy(&out, &source, rows[i].rootMotion, rows[i].human, rows[i].mask);
        EXPECT_TRUE(GroupsCopied(out, source, old, rows[i].expected)) << "row " << i;
    }
}

TEST(MotionOutput, ClearResetsAllButThePreviousMotionAndTheFeetSpeeds)
{
    MotionOutput m;
    Fill(m, 0.0f);
    // Taken before clearing, to tell the fields that survive from those that are reset.
    const MotionOutput before = m;
    MotionOutputClear(&m);
    EXPECT_TRUE(Same(m.m_PrevMotionX, before.m_PrevMotionX));
    EXPECT_EQ(m.m_LeftFootSpeedT, before.m_LeftFootSpeedT);
    EXPECT_EQ(m.m_RightFootSpeedQ, before.m_RightFootSpeedQ);
    EXPECT_EQ(m.m_DeltaTime, 0.0f);
    EXPECT_EQ(m.m_FeetPivotWeight, 0.0f);
    EXPECT_TRUE(Same(m.m_TargetX, math::trsIdentity()));
    EXPECT_TRUE(Same(m.m_MotionX, math::trsIdentity()));
    EXPECT_TRUE(Near(m.m_AngularVelocity, float4::zero(), 0.0f));
}

TEST(MotionOutput, DeltaRotationAndVelocities)
{
    MotionOutput m;
    // Must be set before the delta, which is divided by it to get velocities: 0.5 / 0.5 = 1 and -1
    // / 0.5 = -2.
    m.m_DeltaTime = 0.5f;
    EXPECT_TRUE(Near(MotionOutputGetDeltaRotation(&m), math::quatIdentity(), 0.0f)) << "zero angular velocity";

    // About y by 0.6 rad in half a second: 1.2 rad/s, within the arc cosine's approximation.
    const trsX delta = Yaw(0.5f, 0.0f, -1.0f, 0.6f);
    MotionOutputSetDeltaTransform(&m, delta);
    EXPECT_TRUE(Near(m.m_Velocity, float4(1.0f, 0.0f, -2.0f, 0.0f), 1e-6f));
    EXPECT_TRUE(Near(m.m_AngularVelocity, float4(0.0f, 1.2f, 0.0f, 0.0f), 4e-3f));
    // The way back multiplies by the same delta time, so the round trip must return the delta that
    // was set.
    const trsX back = MotionOutputGetDeltaTransform(&m);
    EXPECT_TRUE(Near(back.t, delta.t, 1e-6f));
    EXPECT_TRUE(SameRotation(back.q, delta.q, 2e-3f));

    // No rotation, and no time, give no angular velocity.
    MotionOutputSetDeltaRotation(&m, math::quatIdentity());
    EXPECT_TRUE(Near(m.m_AngularVelocity, float4::zero(), 0.0f));
    // Dividing by this zero would give infinities; both velocities must come out as zero instead.
    m.m_DeltaTime = 0.0f;
    MotionOutputSetDeltaTransform(&m, delta);
    EXPECT_TRUE(Near(m.m_Velocity, float4::zero(), 0.0f));
    EXPECT_TRUE(Near(m.m_AngularVelocity, float4::zero(), 0.0f));
}
} // namespace MotionOutputTests
