/*
 * Checks the arithmetic on human poses: copy, clear, add, subtract, weight, mirror, blend and
 * layers, along with the masks that select parts and the folding of a missing bone's muscles onto
 * its neighbour. RandomPose supplies inputs from seeded generators, Differ names the first
 * transform or muscle part that disagrees, and ExpectUntouched samples members the arithmetic must
 * leave alone. Destinations usually start with other random contents, so a part that an operation
 * forgets to write shows up. Blending has a fixed order: HumanPoseBlendBegin, one
 * HumanPoseBlendNode per pose, then HumanPoseBlendEnd with the sum of the weights.
 */
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace HumanPoseTests
{
namespace
{
using math::float4;
using math::trsX;
using namespace torvik::human;

// The draws are made one statement each: the order of a call's arguments differs between
// compilers, and every build must test the same poses.
template<class Distribution>
float4 Draw4(std::mt19937& rng, Distribution& d, bool fourth)
{
    const float x = d(rng);
    const float y = d(rng);
    const float z = d(rng);
    // When fourth is false the distribution is not called for w, so changing the flag at one call
    // shifts the values drawn after it from the same generator.
    const float w = fourth ? d(rng) : 0.0f;
    return float4(x, y, z, w);
}

float4 RandomVector(std::mt19937& rng)
{
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    return Draw4(rng, d, false);
}

float4 RandomQuat(std::mt19937& rng)
{
    // Four independent normal draws have no preferred direction, so normalizing them spreads the
    // rotations evenly; uniform draws would favour the corners of a cube.
    std::normal_distribution<float> d;
    return math::normalize(Draw4(rng, d, true));
}

HumanPose RandomPose(std::mt19937& rng, bool unitScale = false)
{
    // Scales stay between 0.5 and 2, positive and clear of 0, while muscles and goal weights cover
    // -1 to 1.
    std::uniform_real_distribution<float> d(-1.0f, 1.0f), s(0.5f, 2.0f);
    HumanPose pose;
    auto x = [&]
    {
        const float4 t = RandomVector(rng);
        const float4 q = RandomQuat(rng);
        // With unitScale set no scale is drawn, so the same seed yields different later values
        // than without it.
        return trsX{t, q, unitScale ? float4(1, 1, 1, 1) : math::xyzOf(Draw4(rng, s, false), float4(1, 1, 1, 1))};
    };
    pose.m_RootX = x();
    for (HumanGoal& g : pose.m_GoalArray)
    {
        g.m_X = x();
        g.m_WeightT = d(rng);
        g.m_HintT = RandomVector(rng);
    }
    for (float& v : pose.m_DoFArray)
        v = d(rng);
    for (float& v : pose.m_LeftHandPose.m_DoFArray)
        v = d(rng);
    for (float& v : pose.m_RightHandPose.m_DoFArray)
        v = d(rng);
    for (float4& t : pose.m_TDoFArray)
        t = RandomVector(rng);
    pose.m_LookAtPosition = RandomVector(rng);
    // Not 0, so an operation that scaled or zeroed the grab would be caught by ExpectUntouched.
    pose.m_LeftHandPose.m_Grab = 0.75f;
    return pose;
}

// The first difference between the transform and muscle parts, or "" when none exceeds epsilon;
// rotations compare up to sign.
std::string Differ(const HumanPose& a, const HumanPose& b, float epsilon)
{
    // Written so that a NaN lane never compares near.
    auto near4 = [&](float4 x, float4 y, bool rotation)
    {
        // opposite starts out false for positions and scales, so a negated vector never passes;
        // only a rotation may match with all four lanes negated.
        bool same = true, opposite = rotation;
        for (int i = 0; i < 4; ++i)
        {
            same = same && std::fabs(x[i] - y[i]) <= epsilon;
            opposite = opposite && std::fabs(x[i] + y[i]) <= epsilon;
        }
        return same || opposite;
    };
    auto nearX = [&](const trsX& x, const trsX& y)
    { return near4(x.t, y.t, false) && near4(x.q, y.q, true) && near4(x.s, y.s, false); };
    // Returning the name of the part lets a failed EXPECT_EQ against "" print where the poses
    // part. Goal weights, hints, the look-at position and the grab are not compared here;
    // ExpectUntouched samples those.
    if (!nearX(a.m_RootX, b.m_RootX))
        return "root";
    for (int g = 0; g < kLastGoal; ++g)
        if (!nearX(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X))
            return "goal " + std::to_string(g);
    // The negated <= also reports a NaN difference. Two equal infinities count as different too,
    // because their difference is NaN.
    for (int i = 0; i < kLastDoF; ++i)
        if (!(std::fabs(a.m_DoFArray[i] - b.m_DoFArray[i]) <= epsilon))
            return "muscle " + std::to_string(i);
    for (int i = 0; i < torvik::hand::kLastDoF; ++i)
        if (!(std::fabs(a.m_LeftHandPose.m_DoFArray[i] - b.m_LeftHandPose.m_DoFArray[i]) <= epsilon) ||
            !(std::fabs(a.m_RightHandPose.m_DoFArray[i] - b.m_RightHandPose.m_DoFArray[i]) <= epsilon))
            return "hand muscle " + std::to_string(i);
    for (int i = 0; i < kLastTDoF; ++i)
        if (!near4(a.m_TDoFArray[i], b.m_TDoFArray[i], false))
            return "tdof " + std::to_string(i);
    return "";
}

// A new pose is the cleared state: identity transforms with scale 1 and all muscles at 0. Being a
// plain function, it can stand directly as the expected member of a table row.
HumanPose Cleared()
{
    return HumanPose();
}

// Parts outside the arithmetic keep their values.
void ExpectUntouched(const HumanPose& pose, const HumanPose& before, const char* name)
{
    // One lane or element stands for its whole member, which is enough to notice a copy, a clear
    // or a scaling of it.
    EXPECT_EQ(pose.m_LookAtPosition.x(), before.m_LookAtPosition.x()) << name;
    EXPECT_EQ(pose.m_GoalArray[2].m_WeightT, before.m_GoalArray[2].m_WeightT) << name;
    EXPECT_EQ(pose.m_GoalArray[1].m_HintT.y(), before.m_GoalArray[1].m_HintT.y()) << name;
    EXPECT_EQ(pose.m_LeftHandPose.m_Grab, before.m_LeftHandPose.m_Grab) << name;
}

TEST(HumanPoseArithmetic, Table)
{
    std::mt19937 rng(115);
    const HumanPose a = RandomPose(rng), b = RandomPose(rng);
    HumanPoseMask none;
    struct Case
    {
        const char* name;
        std::function<void(HumanPose&)> run; // runs on a copy of a whose other members are b's
        std::function<HumanPose()> expected;
        // 0 for rows that only move or reset values, 1e-6 for rows that compute with them.
        float epsilon;
    };
    const Case cases[] = {
        {"copy with all bits is the full copy", [&](HumanPose& out) { HumanPoseCopy(out, a, FullBodyMask()); },
         [&] { return a; }, 0.0f},
        {"copy with no bits clears", [&](HumanPose& out) { HumanPoseCopy(out, a, none); }, Cleared, 0.0f},
        {"clear", [&](HumanPose& out) { HumanPoseClear(out); }, Cleared, 0.0f},
        {"masked clear with every bit changes nothing", [&](HumanPose& out) { HumanPoseClear(out, FullBodyMask()); },
         [&] { return b; }, 0.0f},
        {"muscles-only copy keeps the transforms", [&](HumanPose& out) { HumanPoseCopy(out, a, true); },
         [&]
         {
             // The flag leaves out only the root and goal transforms; body muscles, both hands and
             // the translation values in m_TDoFArray still come from a.
             HumanPose e = a;
             e.m_RootX = b.m_RootX;
             for (int g = 0; g < kLastGoal; ++g)
                 e.m_GoalArray[g].m_X = b.m_GoalArray[g].m_X;
             return e;
         },
         0.0f},
        {"add a cleared pose", [&](HumanPose& out) { HumanPoseAdd(out, a, Cleared()); }, [&] { return a; }, 1e-6f},
        {"sub a pose from itself", [&](HumanPose& out) { HumanPoseSub(out, a, a); }, Cleared, 1e-6f},
        {"weight by 1", [&](HumanPose& out) { HumanPoseWeight(out, a, 1.0f); },
         [&]
         {
             HumanPose e = a;
             // Weighting does not carry scales over: even a weight of 1 yields scale 1, whatever a
             // holds.
             e.m_RootX.s = float4(1, 1, 1, 1);
             for (HumanGoal& g : e.m_GoalArray)
                 g.m_X.s = float4(1, 1, 1, 1);
             return e;
         },
         1e-6f},
        {"weight by 0", [&](HumanPose& out) { HumanPoseWeight(out, a, 0.0f); }, Cleared, 0.0f},
        {"in place: add onto itself the cleared pose",
         [&](HumanPose& out)
         {
             // out is both an input and the destination here, so the add must not read a part it
             // has already overwritten.
             HumanPoseCopy(out, a);
             HumanPoseAdd(out, out, Cleared());
         },
         [&] { return a; }, 1e-6f},
    };
    for (const Case& c : cases)
    {
        // Each row begins with b's values, so a part the operation fails to write keeps them and
        // differs from the result expected from a.
        HumanPose out = b;
        c.run(out);
        EXPECT_EQ(Differ(out, c.expected(), c.epsilon), "") << c.name;
        ExpectUntouched(out, b, c.name);
    }

    // Masked copy part by part.
    HumanPoseMask some;
    // One bit of each kind: the root, a single muscle, a goal, a whole hand and a translation
    // entry. The hand bit stands for all muscles of that hand.
    some.set(kMaskRootIndex);
    some.set(kMaskDoFStartIndex + 7);
    some.set(kMaskGoalStartIndex + kRightHandGoal);
    some.set(kMaskRightHand);
    some.set(kMaskTDoFStartIndex + 6);
    HumanPose out = b;
    HumanPoseCopy(out, a, some);
    // Built from a cleared pose rather than from b, because a masked copy resets the parts whose
    // bit is clear instead of leaving them.
    HumanPose expected;
    expected.m_RootX = a.m_RootX;
    expected.m_DoFArray[7] = a.m_DoFArray[7];
    expected.m_GoalArray[kRightHandGoal].m_X = a.m_GoalArray[kRightHandGoal].m_X;
    for (int i = 0; i < torvik::hand::kLastDoF; ++i)
        expected.m_RightHandPose.m_DoFArray[i] = a.m_RightHandPose.m_DoFArray[i];
    expected.m_TDoFArray[6] = a.m_TDoFArray[6];
    EXPECT_EQ(Differ(out, expected, 0.0f), "");
    HumanPose kept = b;
    // In HumanPoseClear a set bit means keep. The same mask that chose what to take from a above
    // now chooses what survives of b, and the rest is reset.
    HumanPoseClear(kept, some);
    HumanPose keptExpected;
    keptExpected.m_RootX = b.m_RootX;
    keptExpected.m_DoFArray[7] = b.m_DoFArray[7];
    keptExpected.m_GoalArray[kRightHandGoal].m_X = b.m_GoalArray[kRightHandGoal].m_X;
    for (int i = 0; i < torvik::hand::kLastDoF; ++i)
        keptExpected.m_RightHandPose.m_DoFArray[i] = b.m_RightHandPose.m_DoFArray[i];
    keptExpected.m_TDoFArray[6] = b.m_TDoFArray[6];
    EXPECT_EQ(Differ(kept, keptExpected, 0.0f), "");
}

// Weighting by 0 clears the transforms exactly whatever the rotation: a w that the reciprocal
// estimate leaves a unit in the last place short of 1 (about a third of them) is no exception.
TEST(HumanPoseArithmetic, WeightByZeroGivesExactlyTheIdentityForEveryRotation)
{
    std::mt19937 rng(9);
    int checked = 0;
    for (int run = 0; run < 100; ++run)
    {
        const HumanPose in = RandomPose(rng);
        HumanPose out = RandomPose(rng);
        HumanPoseWeight(out, in, 0.0f);
        // Part -1 stands for the root, so one loop covers the root and all goals.
        for (int part = -1; part < kLastGoal; ++part)
        {
            const trsX& x = part < 0 ? out.m_RootX : out.m_GoalArray[part].m_X;
            const float4 q = x.q;
            // w may be 1 or -1, since weighting keeps its sign and both are the identity; the
            // comparison is otherwise exact, with no epsilon.
            ASSERT_TRUE(q.x() == 0.0f && q.y() == 0.0f && q.z() == 0.0f && std::fabs(q.w()) == 1.0f)
                << run << " part " << part << ": (" << q.x() << ", " << q.y() << ", " << q.z() << ", " << q.w() << ")";
            ASSERT_TRUE(x.t.x() == 0.0f && x.t.y() == 0.0f && x.t.z() == 0.0f) << run << " part " << part;
            ++checked;
        }
    }
    // Counts the transforms tested, the goals plus the root in each of 100 runs, so that loops
    // which ran short could not pass unnoticed.
    EXPECT_EQ(checked, 100 * (kLastGoal + 1));
}

TEST(HumanPoseArithmetic, AddOfSubRestoresRotationsAndPositions)
{
    std::mt19937 rng(3);
    for (int run = 0; run < 200; ++run)
    {
        // HumanPoseSub expresses a relative to b, and adding that difference to b must lead back
        // to a. b has unit scales, which leaves rotations and positions as the things to restore.
        const HumanPose a = RandomPose(rng), b = RandomPose(rng, true);
        HumanPose d, back;
        HumanPoseSub(d, a, b);
        HumanPoseAdd(back, b, d);
        // The scales come back as 1 (not divided), so compare rotations and positions.
        HumanPose expected = a;
        expected.m_RootX.s = float4(1, 1, 1, 1);
        for (HumanGoal& g : expected.m_GoalArray)
            g.m_X.s = float4(1, 1, 1, 1);
        ASSERT_EQ(Differ(back, expected, 2e-5f), "") << run;
    }
}

TEST(HumanPoseArithmetic, MaskBits)
{
    const HumanPoseMask full = FullBodyMask();
    for (uint32_t bit = 0; bit < 66; ++bit)
        EXPECT_TRUE(full.test(bit)) << bit;
    // 66 bits need three 32-bit words; the last holds bits 64 and 65, whose value is 1 + 2 = 3.
    EXPECT_EQ(full.m_Words[2], 3u) << "the top 30 bits stay 0";
    EXPECT_FALSE(full.test(66));
    HumanPoseMask m;
    EXPECT_FALSE(MaskHasLeftFootGoal(m));
    // Bits are given as plain numbers on purpose of the check: 53 and 54 must be what the two foot
    // helpers look at, independently of the named constants.
    m.set(53);
    EXPECT_TRUE(MaskHasLeftFootGoal(m));
    EXPECT_FALSE(MaskHasRightFootGoal(m));
    m.set(54);
    EXPECT_TRUE(MaskHasRightFootGoal(m));
    // Bits 53 and 54 are bits 21 and 22 of the second word, and nothing else in it may be set.
    EXPECT_EQ(m.m_Words[1], (1u << (53 - 32)) | (1u << (54 - 32)));
    m.set(54, false);
    EXPECT_FALSE(MaskHasRightFootGoal(m));

    // Ranges inside one word, across the word boundary, up to the last bit and past it.
    HumanPoseMask muscles;
    // Bits 0 and 53 stay clear on either side of the run, so a range that reaches one bit too far
    // must fail.
    for (uint32_t bit = 1; bit <= 52; ++bit)
        muscles.set(bit);
    const struct
    {
        // A range is a first bit and a count: {1, 31} ends on bit 31, the last of the first word,
        // {1, 32} takes in bit 32 of the second, and {40, 13} ends on bit 52. An empty range such
        // as {5, 0} counts as all set.
        uint32_t first, count;
        bool all;
    } ranges[] = {{1, 52, true}, {1, 31, true}, {1, 32, true}, {0, 52, false}, {1, 53, false},
                  {40, 13, true}, {52, 1, true}, {53, 1, false}, {5, 0, true}};
    for (const auto& r : ranges)
        EXPECT_EQ(muscles.all(r.first, r.count), r.all) << r.first << " " << r.count;
    EXPECT_TRUE(full.all(0, 66));
    // A range reaching past bit 65 is false even on a full mask, and a start beyond the width is
    // false even when the count is 0.
    EXPECT_FALSE(full.all(0, 67));
    EXPECT_FALSE(full.all(66, 1));
    EXPECT_FALSE(full.all(67, 0));
    muscles.set(33, false);
    EXPECT_FALSE(muscles.all(1, 52)) << "a clear bit past the first word";
}

// Filling whole words must set exactly the bits a bit-by-bit fill sets, for widths that end
// inside a word and on a word boundary.
template<uint32_t N>
void ExpectSetAllIsEveryBit()
{
    // For N = 33 the fill must produce a full first word and a single bit in the second, just as
    // the bit-by-bit loop does.
    torvik::bitset<N> filled;
    filled.set_all();
    torvik::bitset<N> oneByOne;
    for (uint32_t bit = 0; bit < N; ++bit)
        oneByOne.set(bit);
    EXPECT_TRUE(filled == oneByOne) << N;
    EXPECT_TRUE(filled.all(0, N)) << N;
}

TEST(HumanPoseArithmetic, SetAllFillsEveryBitAndNothingPastTheWidth)
{
    ExpectSetAllIsEveryBit<1>();
    ExpectSetAllIsEveryBit<31>();
    ExpectSetAllIsEveryBit<32>();
    ExpectSetAllIsEveryBit<33>();
    ExpectSetAllIsEveryBit<64>();
    ExpectSetAllIsEveryBit<66>();
}

// A whole-body mask takes the untested muscle loop; a mask lacking one muscle tests each bit.
// Both must give the same bits on every part they both select.
TEST(HumanPoseArithmetic, WholeBodyAndPartialMasksAgreeOnSharedParts)
{
    std::mt19937 rng(71);
    const HumanPose base = RandomPose(rng), layer = RandomPose(rng);
    const int32_t dropped = 17;
    HumanPoseMask partial = FullBodyMask();
    partial.set(kMaskDoFStartIndex + uint32_t(dropped), false);
    for (float weight : {0.25f, 1.0f})
    {
        HumanPose whole = base, some = base;
        HumanPoseAddOverrideLayer(whole, layer, weight, FullBodyMask());
        HumanPoseAddOverrideLayer(some, layer, weight, partial);
        // The muscle missing from the mask must keep base's value exactly. It is then overwritten
        // with the other result's value, so that the whole-pose comparison below covers only
        // shared parts.
        EXPECT_EQ(some.m_DoFArray[dropped], base.m_DoFArray[dropped]) << weight;
        some.m_DoFArray[dropped] = whole.m_DoFArray[dropped];
        EXPECT_EQ(Differ(whole, some, 0.0f), "") << "override " << weight;
        for (int32_t i = 0; i < kLastDoF; ++i)
        {
            // From weight 1 on the layer's value is taken as is, because the formula can round:
            // with base 1 and layer 1e-9 the difference rounds to -1 and the sum to 0, not 1e-9.
            const float expected = weight >= 1.0f
                                       ? layer.m_DoFArray[i]
                                       : base.m_DoFArray[i] + weight * (layer.m_DoFArray[i] - base.m_DoFArray[i]);
            if (i != dropped)
            {
                EXPECT_EQ(whole.m_DoFArray[i], expected) << i;
            }
        }
    }
    HumanPose whole = base, some = base;
    HumanPoseAddAdditiveLayer(whole, layer, 0.5f, FullBodyMask());
    // The additive path is held to the same agreement, with the dropped muscle again checked and
    // then evened out.
    HumanPoseAddAdditiveLayer(some, layer, 0.5f, partial);
    EXPECT_EQ(some.m_DoFArray[dropped], base.m_DoFArray[dropped]);
    some.m_DoFArray[dropped] = whole.m_DoFArray[dropped];
    EXPECT_EQ(Differ(whole, some, 0.0f), "") << "additive";
}

TEST(HumanPoseArithmetic, WeightingAHalfTurnByZeroGivesTheIdentity)
{
    HumanPose in;
    // A half turn has w = 0, so scaling x, y and z by 0 leaves a quaternion of length 0, which
    // cannot be normalized. The expected result is the identity, not NaN.
    in.m_RootX.q = float4(0, 1, 0, 0);
    in.m_GoalArray[0].m_X.q = float4(0, 0, 1, 0);
    HumanPose out;
    HumanPoseWeight(out, in, 0.0f);
    EXPECT_EQ(Differ(out, Cleared(), 0.0f), "");
    // A unit rotation, as 0.36 + 0.64 = 1, with a negative w. Its weighted form is (0, 0, 0, -1),
    // the same rotation as the identity, which is why w is checked directly.
    in.m_RootX.q = float4(0.6f, 0, 0, -0.8f);
    HumanPoseWeight(out, in, 0.0f);
    EXPECT_EQ(out.m_RootX.q.w(), -1.0f) << "the sign of w stays";
}
TEST(HumanPoseArithmetic, MirrorTwiceRestoresEveryPart)
{
    std::mt19937 rng(12);
    for (int run = 0; run < 50; ++run)
    {
        const HumanPose a = RandomPose(rng);
        HumanPose m = a;
        // Source and destination are the same pose. Since sides are exchanged, each value must be
        // saved before its partner is written over it, or one side would end up on both.
        HumanPoseMirror(m, m);
        HumanPose twice = m;
        HumanPoseMirror(twice, twice);
        // Sign included: compare rotations lane by lane, not up to sign.
        for (int g = 0; g < kLastGoal; ++g)
            for (int i = 0; i < 4; ++i)
                ASSERT_NEAR(twice.m_GoalArray[g].m_X.q[i], a.m_GoalArray[g].m_X.q[i], 1e-6f) << g;
        ASSERT_EQ(Differ(twice, a, 1e-6f), "") << run;
        ExpectUntouched(twice, a, "mirror");

        // One mirror: sides exchange, signs per the tables.
        EXPECT_EQ(m.m_DoFArray[1], -a.m_DoFArray[1]);
        EXPECT_EQ(m.m_DoFArray[3], a.m_DoFArray[3]);
        EXPECT_EQ(m.m_DoFArray[12], a.m_DoFArray[12]) << "eye values are not exchanged";
        EXPECT_EQ(m.m_DoFArray[13], -a.m_DoFArray[13]);
        // Paired muscles trade places: 34 on the left arm with 43 on the right, nine apart, and 18
        // with 26 on the legs, eight apart.
        EXPECT_EQ(m.m_DoFArray[34], a.m_DoFArray[43]);
        EXPECT_EQ(m.m_DoFArray[26], a.m_DoFArray[18]);
        EXPECT_EQ(m.m_LeftHandPose.m_DoFArray[5], a.m_RightHandPose.m_DoFArray[5]);
        // The mirror plane is x = 0: a position negates x, while a rotation keeps x and negates y.
        EXPECT_EQ(m.m_RootX.t.x(), -a.m_RootX.t.x());
        EXPECT_EQ(m.m_RootX.q.y(), -a.m_RootX.q.y());
        EXPECT_EQ(m.m_RootX.q.x(), a.m_RootX.q.x());
        EXPECT_EQ(m.m_GoalArray[kLeftFootGoal].m_X.t.x(), -a.m_GoalArray[kRightFootGoal].m_X.t.x());
        EXPECT_EQ(m.m_GoalArray[kLeftFootGoal].m_X.s.y(), a.m_GoalArray[kRightFootGoal].m_X.s.y());
        // Translation entries 3 and 4 are a pair, as are 5 and 6; entry 0 has no partner and is
        // mirrored in place.
        EXPECT_EQ(m.m_TDoFArray[3].x(), -a.m_TDoFArray[4].x());
        EXPECT_EQ(m.m_TDoFArray[6].y(), a.m_TDoFArray[5].y());
        EXPECT_EQ(m.m_TDoFArray[0].x(), -a.m_TDoFArray[0].x());
    }
    // The foot goal's frame: a right foot at identity becomes a left foot turned half about y.
    HumanPose p;
    HumanPoseMirror(p, p);
    // Compared with itself, a pose can only differ through a NaN or an infinity, so this checks
    // that the mirrored values are finite.
    EXPECT_EQ(Differ(p, p, 0.0f), "");
    // A quaternion with y = 1 is (0, 1, 0, 0), the half turn about y; the hand goals get theirs
    // about z instead.
    EXPECT_EQ(p.m_GoalArray[kLeftFootGoal].m_X.q.y(), 1.0f);
    EXPECT_EQ(p.m_GoalArray[kRightHandGoal].m_X.q.z(), 1.0f);
}

TEST(HumanPoseArithmetic, BlendOfOnePose)
{
    std::mt19937 rng(21);
    const HumanPose a = RandomPose(rng);
    for (float weight : {1.0f, 0.5f})
    {
        // The accumulator starts with random values, so the result is right only if
        // HumanPoseBlendBegin resets the parts that are summed.
        HumanPose acc = RandomPose(rng);
        const HumanPose before = acc;
        HumanPoseBlendBegin(acc);
        HumanPoseBlendNode(acc, &a, weight);
        HumanPoseBlendEnd(acc, weight);
        // Scales are left at 1, positions and muscles scaled by the weight, rotations pulled
        // towards the identity by what the weights lack of 1.
        HumanPose expected;
        // Weight 1 serves to obtain a with scales at 1; the other parts are replaced or scaled
        // below.
        HumanPoseWeight(expected, a, 1.0f);
        auto blendQ = [&](float4 q)
        {
            // The rotation sum starts at zero, so the dot product is 0 or -0. signbit tells these
            // apart where < 0 would not, and the sign matters at weight 0.5, because the
            // identity's share is added to w afterwards.
            const float4 signed_ = std::signbit(float(math::dot(float4::zero(), q))) ? -q : q;
            // At weight 0.5 a half turn (0, 1, 0, 0) becomes (0, 0.5, 0, 0.5) before normalizing,
            // which is a quarter turn.
            return math::normalize(signed_ * math::float1(weight) + float4(0, 0, 0, 1.0f - weight));
        };
        expected.m_RootX.t = a.m_RootX.t * math::float1(weight);
        expected.m_RootX.q = blendQ(a.m_RootX.q);
        for (int g = 0; g < kLastGoal; ++g)
        {
            expected.m_GoalArray[g].m_X.t = a.m_GoalArray[g].m_X.t * math::float1(weight);
            expected.m_GoalArray[g].m_X.q = blendQ(a.m_GoalArray[g].m_X.q);
        }
        for (float& v : expected.m_DoFArray)
            v *= weight;
        for (float& v : expected.m_LeftHandPose.m_DoFArray)
            v *= weight;
        for (float& v : expected.m_RightHandPose.m_DoFArray)
            v *= weight;
        for (float4& t : expected.m_TDoFArray)
            t = t * math::float1(weight);
        EXPECT_EQ(Differ(acc, expected, 1e-6f), "") << weight;
        ExpectUntouched(acc, before, "blend");
    }
    // Weights 1 and -1 on one turn cancel it with a weight sum of 1: the identity, not NaN.
    HumanPose p;
    p.m_RootX.q = math::normalize(float4(0, 0.6f, 0, 0.8f));
    HumanPose acc;
    HumanPoseBlendBegin(acc);
    HumanPoseBlendNode(acc, &p, 1.0f);
    HumanPoseBlendNode(acc, &p, -1.0f);
    // The sum is passed as 1 although the weights add up to 0, so no identity share is added and
    // the rotation to normalize has length 0.
    HumanPoseBlendEnd(acc, 1.0f);
    EXPECT_EQ(Differ(acc, HumanPose(), 0.0f), "");
}

TEST(HumanPoseArithmetic, Layers)
{
    std::mt19937 rng(33);
    const HumanPose base = RandomPose(rng), layer = RandomPose(rng);
    // The mask holds the muscles up to the first arm muscle, the root and one translation entry.
    // Goals, hands and the remaining muscles are unselected and must stay as in base.
    HumanPoseMask legsOnly;
    for (int32_t m = kLeftLegDoFStart; m < kLeftArmDoFStart; ++m)
        legsOnly.set(kMaskDoFStartIndex + uint32_t(m));
    legsOnly.set(kMaskRootIndex);
    legsOnly.set(kMaskTDoFStartIndex + 2);
    // 0, -1 and NaN must all leave base unchanged. The test weight > 0 is false for NaN as well,
    // so one condition covers the three.
    for (float weight : {1.0f, 0.0f, 0.25f, -1.0f, std::nanf("")})
    {
        HumanPose out = base;
        HumanPoseAddOverrideLayer(out, layer, weight, legsOnly);
        HumanPose expected = base;
        if (weight > 0)
        {
            auto lerp = [&](float a, float b) { return a + weight * (b - a); };
            for (int32_t m = kLeftLegDoFStart; m < kLeftArmDoFStart; ++m)
                expected.m_DoFArray[m] = lerp(base.m_DoFArray[m], layer.m_DoFArray[m]);
            // The layer's rotation is negated when it lies in the opposite half of quaternion
            // space, so that the blend takes the shorter way round; the interpolated lanes are
            // then normalized back to a rotation.
            const float4 q =
                std::signbit(float(math::dot(base.m_RootX.q, layer.m_RootX.q))) ? -layer.m_RootX.q : layer.m_RootX.q;
            const math::float1 w(weight);
            expected.m_RootX = {base.m_RootX.t + (layer.m_RootX.t - base.m_RootX.t) * w,
                                math::normalize(base.m_RootX.q + (q - base.m_RootX.q) * w),
                                base.m_RootX.s + (layer.m_RootX.s - base.m_RootX.s) * w};
            expected.m_TDoFArray[2] = base.m_TDoFArray[2] + (layer.m_TDoFArray[2] - base.m_TDoFArray[2]) * w;
        }
        EXPECT_EQ(Differ(out, expected, 1e-6f), "") << "override " << weight;
        if (weight == 1.0f)
        {
            // At weight 1 the selected parts must equal the layer with an epsilon of 0, which is
            // stricter than the 1e-6 allowed above.
            HumanPose replaced = base;
            for (int32_t m = kLeftLegDoFStart; m < kLeftArmDoFStart; ++m)
                replaced.m_DoFArray[m] = layer.m_DoFArray[m];
            replaced.m_RootX = layer.m_RootX;
            replaced.m_TDoFArray[2] = layer.m_TDoFArray[2];
            EXPECT_EQ(Differ(out, replaced, 0.0f), "") << "replaced exactly";
        }
        ExpectUntouched(out, base, "override");
    }

    // Additive at 0.5: muscles add half the layer; transforms compose with the half-weighted layer.
    HumanPose out = base;
    HumanPoseAddAdditiveLayer(out, layer, 0.5f, legsOnly);
    HumanPose expected = base;
    // Additive muscles are offsets, not targets: base 0.2 and layer 0.6 at weight 0.5 give 0.2 +
    // 0.3 = 0.5, where an override would give 0.4.
    for (int32_t m = kLeftLegDoFStart; m < kLeftArmDoFStart; ++m)
        expected.m_DoFArray[m] = base.m_DoFArray[m] + 0.5f * layer.m_DoFArray[m];
    HumanPose half;
    HumanPoseWeight(half, layer, 0.5f);
    // base stands on the left of the product, so the weighted layer is applied in base's own
    // frame; swapping the operands would give another transform.
    expected.m_RootX = math::mul(base.m_RootX, half.m_RootX);
    expected.m_TDoFArray[2] = base.m_TDoFArray[2] + layer.m_TDoFArray[2] * math::float1(0.5f);
    EXPECT_EQ(Differ(out, expected, 1e-6f), "");
    HumanPose unchanged = base;
    // A weight of 0 returns base exactly, even with every part selected, instead of passing it
    // through the arithmetic.
    HumanPoseAddAdditiveLayer(unchanged, layer, 0.0f, FullBodyMask());
    EXPECT_EQ(Differ(unchanged, base, 0.0f), "");
}

TEST(HumanPoseArithmetic, NonFiniteValuesStayInTheirParts)
{
    // Scripts set goals and weights: NaN and infinities pass through the arithmetic as values,
    // never as indexes, and leave the other members alone.
    std::mt19937 rng(9);
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY};
    for (float v : bad)
    {
        HumanPose a = RandomPose(rng), b = RandomPose(rng);
        // One bad value goes into each kind of part: a rotation, a goal position, a muscle and a
        // translation entry.
        a.m_RootX.q = float4(v, 0, 0, v);
        a.m_GoalArray[1].m_X.t = float4(v, v, v, v);
        a.m_DoFArray[10] = v;
        a.m_TDoFArray[3] = float4(v, 0, 0, 0);
        const HumanPose before = b;
        HumanPose out = b;
        HumanPoseAdd(out, a, b);
        HumanPoseSub(out, out, a);
        // The bad value also acts as the weight here and in two of the layer calls below.
        HumanPoseWeight(out, out, v);
        HumanPoseAddOverrideLayer(out, a, 0.5f, FullBodyMask());
        HumanPoseAddOverrideLayer(out, a, v, FullBodyMask());
        HumanPoseAddAdditiveLayer(out, a, 0.5f, FullBodyMask());
        HumanPoseAddAdditiveLayer(out, a, v, FullBodyMask());
        HumanPoseCopy(out, a, FullBodyMask());
        // An empty mask keeps nothing, so every masked part is reset. It must be assigned rather
        // than multiplied by 0, since NaN times 0 is still NaN.
        HumanPoseClear(out, HumanPoseMask());
        EXPECT_EQ(Differ(out, Cleared(), 0.0f), "") << v;
        ExpectUntouched(out, before, "non-finite");
    }
}

TEST(HumanPoseArithmetic, MissingBonesFoldOntoTheirNeighbours)
{
    // Distinct muscle values, so a fold onto the wrong muscle or from the wrong one shows.
    auto value = [](int32_t i) { return float(i + 1) / 64.0f; };
    struct Fold
    {
        // The muscle from gives its value times factor to onto and ends at 0. No muscle in the
        // table is both a source and a target, so the order of the folds does not matter.
        int32_t from, onto;
        float factor;
    };
    struct Case
    {
        const char* name;
        std::vector<int32_t> missing;
        std::vector<Fold> folds;
    };
    // A missing neck or chest passes its three muscles on in full, a missing shoulder only a
    // fraction. For muscle 34 onto 36 that is 37/64 + 0.15 * 35/64, about 0.660.
    const std::vector<Case> cases = {
        {"all mapped", {}, {}},
        {"no neck", {kNeck}, {{6, 9, 1.0f}, {7, 10, 1.0f}, {8, 11, 1.0f}}},
        {"no chest", {kChest}, {{3, 0, 1.0f}, {4, 1, 1.0f}, {5, 2, 1.0f}}},
        {"no left shoulder", {kLeftShoulder}, {{34, 36, 0.15f}, {35, 37, 0.28125f}}},
        {"no right shoulder", {kRightShoulder}, {{43, 45, 0.15f}, {44, 46, 0.28125f}}},
        {"none of them",
         {kNeck, kChest, kLeftShoulder, kRightShoulder},
         {{6, 9, 1.0f},
          {7, 10, 1.0f},
          {8, 11, 1.0f},
          {3, 0, 1.0f},
          {4, 1, 1.0f},
          {5, 2, 1.0f},
          {34, 36, 0.15f},
          {35, 37, 0.28125f},
          {43, 45, 0.15f},
          {44, 46, 0.28125f}}},
        // Optional bones other than these four (toes, eyes, jaw) keep their muscles.
        {"no toes, eyes or jaw", {kLeftToes, kRightToes, kLeftEye, kRightEye, kJaw}, {}},
    };
    torvik::memory::ChainedAllocator allocator(4096);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Created without a skeleton: the adjustment has only the bone index table filled below to
        // go by.
        Human* human = CreateHuman(nullptr, nullptr, 0, 0, allocator);
        // The index only has to differ from -1, which marks a bone as missing, so each bone simply
        // gets its own number.
        for (int32_t b = 0; b < kLastBone; ++b)
            human->m_HumanBoneIndex[b] = b;
        for (int32_t b : c.missing)
            human->m_HumanBoneIndex[b] = -1;

        HumanPose pose;
        for (int32_t i = 0; i < kLastDoF; ++i)
            pose.m_DoFArray[i] = value(i);
        pose.m_TDoFArray[0] = float4(1, 2, 3, 0);
        HumanPoseAdjustForMissingBones(human, &pose);

        float expected[kLastDoF];
        for (int32_t i = 0; i < kLastDoF; ++i)
            expected[i] = value(i);
        for (const Fold& f : c.folds)
        {
            // Computed from the starting values rather than from expected, so each fold is stated
            // on its own.
            expected[f.onto] = value(f.onto) + f.factor * value(f.from);
            expected[f.from] = 0.0f;
        }
        for (int32_t i = 0; i < kLastDoF; ++i)
            EXPECT_FLOAT_EQ(pose.m_DoFArray[i], expected[i]) << "muscle " << i;
        // Only muscles are folded; the translation entry set above must come through unchanged.
        EXPECT_EQ(pose.m_TDoFArray[0][1], 2.0f);
        // The allocator is shared by all cases, so each human is handed back to it before the next
        // is created.
        DestroyHuman(human, allocator);
    }
}
} // namespace
} // namespace HumanPoseTests
