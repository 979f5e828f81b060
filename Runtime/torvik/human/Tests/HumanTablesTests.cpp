/*
 * Pins the constant tables that describe the humanoid body and its hands, and the small lookup
 * functions over them. Expected values are written out here by hand, so a changed table entry
 * shows up even when the forward and backward lookups still agree with each other. Bones, muscles
 * and translation degrees are plain indexes, and -1 stands for "no such entry". The tests share no
 * state and can run in any order. The names joined from several tables also have their combined
 * order and their hashes checked, because channels are found by hash.
 */
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/human/hand.h"
#include "Runtime/torvik/human/humantables.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace HumanTablesTests
{
namespace
{
namespace human = torvik::human;
namespace hand = torvik::hand;

TEST(HumanTables, MuscleAndBoneMappingsGiveTheTableEntries)
{
    struct Case
    {
        int32_t bone, axis, muscle;
    };
    // Two kinds of row expect -1: a real bone axis that has no muscle, such as (5, 0), and an
    // index out of range, such as axis 3, bone -1 or bone 1000. The lookup has to reject the
    // second kind itself.
    const Case cases[] = {
        {0, 0, -1},  {0, 1, -1}, {0, 2, -1},              // the hips carry no muscle: their motion is the root
        {1, 0, 20},  {1, 2, 18}, {1, 1, 19},  {5, 1, 24}, // the foot twists about y
        {5, 0, -1},  {3, 1, -1}, {23, 2, 16}, {21, 1, 13}, {18, 2, 50},
        {24, 0, -1}, {3, 3, -1}, {-1, 0, -1}, {3, -1, -1}, {1000, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(human::MuscleFromBone(c.bone, c.axis), c.muscle) << c.bone << ", " << c.axis;

    // There are 52 body muscles, 0 to 51, and 7 translation degrees, 0 to 6, so 52 and 7 test the
    // first index past the end.
    EXPECT_EQ(human::BoneFromMuscle(52), -1);
    EXPECT_EQ(human::BoneFromMuscle(-1), -1);
    EXPECT_EQ(human::BoneFromMuscle(0), human::kSpine);
    EXPECT_EQ(human::BoneFromMuscle(51), human::kRightHand);
    EXPECT_EQ(human::BoneFromTDoF(7), -1);
    EXPECT_EQ(human::BoneFromTDoF(-1), -1);
    EXPECT_EQ(human::BoneFromTDoF(0), human::kSpine);
    EXPECT_EQ(human::BoneFromTDoF(6), human::kRightShoulder);
}

TEST(HumanTables, MusclesAndBonesAreInverse)
{
    // Walking the bones alone would miss a muscle that no bone axis leads to. Counting the hits
    // closes that gap: such a muscle stays at 0, and one shared by two axes reaches 2.
    int32_t seen[human::kLastDoF] = {};
    for (int32_t b = 0; b < human::kLastBone; ++b)
        for (int32_t a = 0; a < 3; ++a)
        {
            const int32_t m = human::MuscleFromBone(b, a);
            if (m < 0)
                continue;
            // This has to be an ASSERT: m indexes seen[] below, and an EXPECT would carry on and
            // write past the array.
            ASSERT_LT(m, human::kLastDoF);
            EXPECT_EQ(human::BoneFromMuscle(m), b) << m;
            ++seen[m];
        }
    for (int32_t m = 0; m < human::kLastDoF; ++m)
        EXPECT_EQ(seen[m], 1) << "muscle " << m << " belongs to one bone axis";

    int32_t handSeen[hand::kLastDoF] = {};
    for (int32_t b = 0; b < hand::kLastBone; ++b)
        for (int32_t a = 0; a < 3; ++a)
        {
            const int32_t m = hand::MuscleFromBone(b, a);
            if (m < 0)
                continue;
            ASSERT_LT(m, hand::kLastDoF);
            EXPECT_EQ(hand::BoneFromMuscle(m), b) << m;
            ++handSeen[m];
        }
    for (int32_t m = 0; m < hand::kLastDoF; ++m)
        EXPECT_EQ(handSeen[m], 1) << "hand muscle " << m;
}

TEST(HumanTables, RequiredBonesFollowTheMask)
{
    EXPECT_FALSE(human::RequiredBone(8));
    EXPECT_TRUE(human::RequiredBone(10));
    EXPECT_FALSE(human::RequiredBone(24));
    // 0xFFFFFFFF is -1 converted to unsigned, so the index of a missing bone must come out as not
    // required instead of being read from the table.
    EXPECT_FALSE(human::RequiredBone(0xFFFFFFFFu));
    uint32_t mask = 0;
    int count = 0;
    for (uint32_t b = 0; b < uint32_t(human::kLastBone); ++b)
    {
        EXPECT_EQ(human::RequiredBone(b), human::kBoneRequired[b]) << b;
        if (human::RequiredBone(b))
        {
            mask |= 1u << b;
            ++count;
        }
    }
    // 0x7E4FF has bits 0 to 7, bit 10 and bits 13 to 18 set: 8 + 1 + 6 = 15 required bones.
    EXPECT_EQ(mask, 0x7E4FFu);
    EXPECT_EQ(count, 15);
}

TEST(HumanTables, DefaultMassesSumTo82AndAHalf)
{
    // Summing in double keeps rounding from building up. The rig tests divide by this total to get
    // a bone's share, for example 0.8 / 82.5 for a foot with toes, so changing one mass shifts the
    // share of the others.
    double sum = 0;
    for (float m : human::HumanBoneDefaultMass)
        sum += m;
    EXPECT_NEAR(sum, 82.5, 1e-5);
    EXPECT_EQ(human::HumanBoneDefaultMass[human::kChest], 24.0f);
    EXPECT_EQ(human::HumanBoneDefaultMass[human::kLeftFoot], 0.8f);
}

TEST(HumanTables, HandMappings)
{
    EXPECT_EQ(hand::MuscleFromBone(4, 2), 6); // index intermediate, z: "2 Stretched"
    EXPECT_EQ(hand::MuscleFromBone(4, 1), -1);
    EXPECT_EQ(hand::MuscleFromBone(0, 0), -1); // no finger twists
    EXPECT_EQ(hand::MuscleFromBone(12, 1), 17);
    EXPECT_EQ(hand::MuscleFromBone(14, 2), 19);
    EXPECT_EQ(hand::BoneFromMuscle(5), 3); // index proximal, "Spread"
    // A finger has four muscles and three bones, and its first bone takes two of the muscles.
    // Finger f therefore starts at muscle 4f and bone 3f: muscle 17 is 4 * 4 + 1, the second
    // muscle of finger 4, on bone 12.
    const int32_t expected[hand::kLastDoF] = {0, 0, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14};
    for (int32_t m = 0; m < hand::kLastDoF; ++m)
        EXPECT_EQ(hand::BoneFromMuscle(m), expected[m]) << m;
    EXPECT_STREQ(hand::FingerName(4), "Little");
    EXPECT_STREQ(hand::PhalangeName(1), "Intermediate");
    EXPECT_STREQ(hand::FingerDoFName(1), "Spread");
}

TEST(HumanTables, GoalsAndTranslationDegrees)
{
    // The first and last columns repeat the end bone of the limb, with the two bones above it in
    // between. The channel names below are built from the first column.
    const int32_t goals[4][4] = {{5, 1, 3, 5}, {6, 2, 4, 6}, {17, 13, 15, 17}, {18, 14, 16, 18}};
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(human::s_HumanGoalInfo[g][i], goals[g][i]) << g << ", " << i;
    // 0.707107 rounded, not the float nearest sqrt(1/2) (0x3F3504F3).
    EXPECT_EQ(std::bit_cast<uint32_t>(human::s_HumanGoalOrientationOffset[2][0]), 0x3F3504F7u);
    // Compared by bits because the two candidates lie just four units in the last place apart,
    // which EXPECT_FLOAT_EQ would accept as equal.
    EXPECT_EQ(std::bit_cast<uint32_t>(human::s_HumanGoalOrientationOffset[3][3]), 0x3F3504F7u);
    // The two arrays run in parallel by translation degree. Degree 2, for example, moves bone 9
    // and is measured from bone 8.
    const int32_t parents[7] = {0, 7, 8, 0, 0, 8, 8};
    const int32_t bones[7] = {7, 8, 9, 1, 2, 11, 12};
    for (int d = 0; d < 7; ++d)
    {
        EXPECT_EQ(human::TDoF2Bone[d], bones[d]);
        EXPECT_EQ(human::TDoF2BoneParent[d], parents[d]);
    }
}

TEST(HumanTables, TheChannelNamesBuiltFromTheTablesAreDistinct)
{
    std::vector<std::string> names;
    // The parts ending in T are translations and get no .w lane, so this gives 3 + 4 + 3 + 4 = 14
    // names.
    for (const char* part : {"MotionT", "MotionQ", "RootT", "RootQ"})
        for (const char* lane : {".x", ".y", ".z", ".w"})
            if (!(lane[1] == 'w' && part[std::strlen(part) - 1] == 'T'))
                names.push_back(std::string(part) + lane);
    for (int g = 0; g < human::kLastGoal; ++g)
    {
        const std::string bone = human::BoneName(uint32_t(human::s_HumanGoalInfo[g][0]));
        for (const char* lane : {".x", ".y", ".z"})
            names.push_back(bone + "T" + lane);
        for (const char* lane : {".x", ".y", ".z", ".w"})
            names.push_back(bone + "Q" + lane);
    }
    for (uint32_t m = 0; m < uint32_t(human::kLastDoF); ++m)
        names.push_back(human::MuscleName(m));
    for (const char* side : {"LeftHand.", "RightHand."})
        for (uint32_t f = 0; f < uint32_t(hand::kLastFinger); ++f)
            for (uint32_t d = 0; d < uint32_t(hand::kLastFingerDoF); ++d)
                names.push_back(std::string(side) + hand::FingerName(f) + "." + hand::FingerDoFName(d));
    for (int32_t d = 0; d < human::kLastTDoF; ++d)
        for (const char* lane : {".x", ".y", ".z"})
            names.push_back(std::string(human::BoneName(uint32_t(human::BoneFromTDoF(d)))) + "TDOF" + lane);

    // The blocks add up in the order they were pushed: 14 root, 4 * 7 = 28 goal, 52 body muscle, 2
    // * 20 = 40 finger and 7 * 3 = 21 translation names. The hands therefore start at 94 and the
    // translations at 134. It is an ASSERT because fixed positions are read next.
    ASSERT_EQ(names.size(), 155u);
    EXPECT_EQ(names[14], "LeftFootT.x");
    EXPECT_EQ(names[41], "RightHandQ.w");
    EXPECT_EQ(names[42], "Spine Front-Back");
    EXPECT_EQ(names[95], "LeftHand.Thumb.Spread");
    EXPECT_EQ(names[134], "SpineTDOF.x");
    std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    // Different strings can still share a CRC-32, so distinct names alone do not prove distinct
    // ids. A collision would make two channels answer to one id.
    std::set<uint32_t> ids;
    for (const std::string& n : names)
        ids.insert(torvik::crc32(n.c_str()));
    EXPECT_EQ(ids.size(), names.size()) << "the channels are looked up by id";
    for (uint32_t b = 0; b < uint32_t(human::kLastBone); ++b)
        for (uint32_t c = b + 1; c < uint32_t(human::kLastBone); ++c)
            EXPECT_STRNE(human::BoneName(b), human::BoneName(c));
}

TEST(HumanTables, AxisRowsAsRecords)
{
    struct Case
    {
        uint32_t bone;
        float preQ[4], mainAxis[3], min[3], max[3], sgn[4];
        int32_t selector;
    };
    // Limits are in degrees; axis setup turns them into radians. preQ is not of unit length: with
    // w fixed at 1, x, y and z hold tangents of half angles, so -0.268 about x is a turn of -30
    // degrees and 0.839 about y one of 80 degrees.
    const Case cases[] = {
        {human::kHips, {0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1, 1}, 0},
        {human::kRightUpperLeg, {-0.268f, 0, 0, 1}, {1, 0, 0}, {-60, -60, -90}, {60, 60, 50}, {-1, -1, 1, 1}, 0},
        {human::kLeftFoot, {0, 0, 0, 1}, {1, 0, 0}, {0, -30, -50}, {0, 30, 50}, {1, 1, 1, 1}, -2},
        {human::kRightFoot, {0, 0, 0, 1}, {1, 0, 0}, {0, -30, -50}, {0, 30, 50}, {1, -1, 1, 1}, -2},
        {human::kHead, {0, 0, 0, 1}, {-1, 0, 0}, {-40, -40, -40}, {40, 40, 40}, {1, 1, 1, 1}, 2},
        {human::kRightUpperArm,
         {0, -0.268f, -0.364f, 1},
         {0, 0, 1},
         {-90, -100, -60},
         {90, 100, 100},
         {-1, 1, 1, 1},
         0},
        {human::kLeftLowerArm, {0, 0.839f, 0, 1}, {0, 1, 0}, {-90, 0, -80}, {90, 0, 80}, {1, 1, -1, 1}, 0},
        {human::kRightEye, {0, 0, 0, 1}, {1, 0, 0}, {0, -20, -10}, {0, 20, 15}, {1, -1, -1, 1}, 3},
        {human::kJaw, {0.09f, 0, 0, 1}, {1, 0, 0}, {0, -10, -10}, {0, 10, 10}, {1, 1, -1, 1}, 3},
    };
    for (const Case& c : cases)
    {
        const torvik::skeleton::SetupAxesInfo& row = human::GetAxeInfo(c.bone);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(row.m_PreQ[i], c.preQ[i]) << human::BoneName(c.bone) << " lane " << i;
            EXPECT_EQ(row.m_MainAxis[i], c.mainAxis[i]) << human::BoneName(c.bone) << " lane " << i;
            EXPECT_EQ(row.m_Min[i], c.min[i]) << human::BoneName(c.bone) << " lane " << i;
            EXPECT_EQ(row.m_Max[i], c.max[i]) << human::BoneName(c.bone) << " lane " << i;
            EXPECT_EQ(row.m_Sgn[i], c.sgn[i]) << human::BoneName(c.bone) << " lane " << i;
        }
        // The fourth lanes are the same for the rows listed, so they are checked as constants
        // outside the three-lane loop.
        EXPECT_EQ(row.m_PreQ[3], 1.0f);
        EXPECT_EQ(row.m_MainAxis[3], 0.0f);
        EXPECT_EQ(row.m_Sgn[3], 1.0f);
        EXPECT_EQ(row.m_Type, 1u);
        EXPECT_EQ(row.m_AxisSelector, c.selector);
    }
    for (uint32_t b = 0; b < uint32_t(human::kLastBone); ++b)
        EXPECT_EQ(human::GetAxeInfo(b).m_Type, 1u);

    // The hand rows: the three thumb rows, one proximal row and the shared outer row.
    struct HandCase
    {
        // The w lanes and the selector are left out here because the loop at the end checks them
        // for the whole hand.
        uint32_t bone;
        float preQ[3], mainAxis[3], min[3], max[3], sgn[3];
    };
    // Bone numbers are 3 * finger + phalange. Rows 13 and 4 belong to different fingers yet must
    // be equal, since bones beyond the first of a non-thumb finger share one row.
    const HandCase handCases[] = {
        {0, {0, 0.125f, 0.125f}, {0, 1, 0}, {0, -25, -20}, {0, 25, 20}, {-1, -1, 1}},
        {2, {0, -0.2f, 0}, {0, 1, 0}, {0, 0, -40}, {0, 0, 35}, {-1, 1, 1}},
        {9, {0, -0.04f, 0.3f}, {0, 0, 1}, {0, -7.5f, -50}, {0, 7.5f, 50}, {-1, 1, -1}},
        {12, {0, -0.08f, 0.3f}, {0, 0, 1}, {0, -20, -50}, {0, 20, 50}, {-1, 1, -1}},
        {13, {0, 0, 0.33f}, {0, 0, 1}, {0, 0, -45}, {0, 0, 45}, {-1, 1, -1}},
        {4, {0, 0, 0.33f}, {0, 0, 1}, {0, 0, -45}, {0, 0, 45}, {-1, 1, -1}},
    };
    for (const HandCase& c : handCases)
    {
        const torvik::skeleton::SetupAxesInfo& row = hand::GetAxeInfo(c.bone);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(row.m_PreQ[i], c.preQ[i]) << c.bone;
            EXPECT_EQ(row.m_MainAxis[i], c.mainAxis[i]) << c.bone;
            EXPECT_EQ(row.m_Min[i], c.min[i]) << c.bone;
            EXPECT_EQ(row.m_Max[i], c.max[i]) << c.bone;
            EXPECT_EQ(row.m_Sgn[i], c.sgn[i]) << c.bone;
        }
    }
    for (uint32_t b = 0; b < uint32_t(hand::kLastBone); ++b)
    {
        const torvik::skeleton::SetupAxesInfo& row = hand::GetAxeInfo(b);
        EXPECT_EQ(row.m_Type, 1u);
        EXPECT_EQ(row.m_AxisSelector, 0);
        // The hand rows carry -1 in the fourth sign lane, where the body rows above carry 1.
        EXPECT_EQ(row.m_Sgn[3], -1.0f);
        EXPECT_EQ(row.m_PreQ[3], 1.0f);
    }
}
} // namespace
} // namespace HumanTablesTests
