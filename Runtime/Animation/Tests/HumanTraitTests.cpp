// The human vocabulary: the body bone table row by row, finger bones and muscles, the names,
// the bone-muscle mapping both ways, default ranges and the avatar queries.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/animation/avatar.h"

#include <gtest/gtest.h>

namespace HumanTraitTests
{
// Checks the static bone and muscle tables of HumanTrait against values written out here, then the
// queries that look a bone up in a real avatar. Bones run from 0 to 53, with 24 body bones
// followed by 15 for each hand. Muscles run from 0 to 91, with 52 for the body followed by 20 for
// each hand. The two numberings are linked by bone and axis, and the tests follow that link in
// both directions. Where there is no bone, parent or muscle, the index is -1.
struct BodyRow
{
    const char* name;
    int parent;
    bool required;
    // The muscle that turns the bone about each axis, or -1 for none. LeftLowerLeg has 22, -1, 21:
    // muscles on x and z and nothing on y.
    int x, y, z;
};

// The body bones as the vocabulary defines them.
const BodyRow kBody[24] = {
    {"Hips", -1, true, -1, -1, -1},
    {"LeftUpperLeg", 0, true, 20, 19, 18},
    {"RightUpperLeg", 0, true, 28, 27, 26},
    {"LeftLowerLeg", 1, true, 22, -1, 21},
    {"RightLowerLeg", 2, true, 30, -1, 29},
    {"LeftFoot", 3, true, -1, 24, 23},
    {"RightFoot", 4, true, -1, 32, 31},
    {"Spine", 0, true, 2, 1, 0},
    {"Chest", 7, false, 5, 4, 3},
    {"Neck", 8, false, 8, 7, 6},
    {"Head", 9, true, 11, 10, 9},
    {"LeftShoulder", 8, false, -1, 35, 34},
    {"RightShoulder", 8, false, -1, 44, 43},
    {"LeftUpperArm", 11, true, 38, 37, 36},
    {"RightUpperArm", 12, true, 47, 46, 45},
    {"LeftLowerArm", 13, true, 40, -1, 39},
    {"RightLowerArm", 14, true, 49, -1, 48},
    {"LeftHand", 15, true, -1, 42, 41},
    {"RightHand", 16, true, -1, 51, 50},
    {"LeftToes", 5, false, -1, -1, 25},
    {"RightToes", 6, false, -1, -1, 33},
    {"LeftEye", 10, false, -1, 13, 12},
    {"RightEye", 10, false, -1, 15, 14},
    {"Jaw", 10, false, -1, 17, 16},
};

class HumanTraitTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    // Only the avatar query test creates an object; the others call static functions on fixed
    // tables.
    void SetUp() override { ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses); }
};

TEST_F(HumanTraitTest, TheBodyBonesFollowTheTableRowByRow)
{
    const std::vector<std::string> names = HumanTrait::GetBoneName();
    // 54 is 24 body bones plus 15 for each hand. The assert also guards the indexing of names
    // below.
    ASSERT_EQ(names.size(), 54u);
    for (int b = 0; b < 24; ++b)
    {
        SCOPED_TRACE(kBody[b].name);
        EXPECT_EQ(names[size_t(b)], kBody[b].name);
        EXPECT_EQ(HumanTrait::Body::GetBoneName(b), kBody[b].name);
        EXPECT_EQ(HumanTrait::GetParent(b), kBody[b].parent);
        EXPECT_EQ(HumanTrait::RequiredBone(b), kBody[b].required);
        const int axes[3] = {kBody[b].x, kBody[b].y, kBody[b].z};
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_EQ(HumanTrait::MuscleFromBone(b, axis), axes[axis]) << "axis " << axis;
            // Only a real muscle has a way back. For row 3, muscles 22 and 21 must both return
            // bone 3, while the -1 on y is skipped.
            if (axes[axis] >= 0)
            {
                EXPECT_EQ(HumanTrait::BoneFromMuscle(axes[axis]), b);
            }
        }
    }
    // Matches the number of rows marked true above. Finger bones such as 30 and indices out of
    // range count as not required.
    EXPECT_EQ(HumanTrait::RequiredBoneCount(), 15);
    EXPECT_FALSE(HumanTrait::RequiredBone(30));
    EXPECT_FALSE(HumanTrait::RequiredBone(-1));
}

TEST_F(HumanTraitTest, FingerNamesAndTheirMusclesFollowTheHandLayout)
{
    const std::vector<std::string> bones = HumanTrait::GetBoneName();
    EXPECT_EQ(bones[24], "Left Thumb Proximal");
    // The right hand starts at 24 + 15 = 39 with three bones per finger. The little finger is the
    // fifth, so its middle bone is 39 + 4 * 3 + 1 = 52.
    EXPECT_EQ(bones[52], "Right Little Intermediate");
    EXPECT_EQ(bones[53], "Right Little Distal");
    const std::vector<std::string> muscles = HumanTrait::GetMuscleName();
    ASSERT_EQ(muscles.size(), 92u);
    EXPECT_EQ(muscles[0], "Spine Front-Back");
    EXPECT_EQ(muscles[51], "Right Hand In-Out");
    EXPECT_EQ(muscles[52], "Left Thumb 1 Stretched");
    EXPECT_EQ(muscles[53], "Left Thumb Spread");
    // Four muscles per finger, with the spread in the second slot. The last one is 52 + 20 for the
    // left hand + 4 * 4 + 3 = 91.
    EXPECT_EQ(muscles[91], "Right Little 3 Stretched");
    // An index outside the hand still gives the side's prefix, with its trailing space and no
    // finger name.
    EXPECT_EQ(HumanTrait::GetFingerName(15, true), "Left ");
    EXPECT_EQ(HumanTrait::GetFingerMuscleName(-1, false), "Right ");
    EXPECT_EQ(HumanTrait::LeftFinger::GetBoneCount(), 15);

    EXPECT_EQ(HumanTrait::MuscleFromBone(3, 1), -1);
    EXPECT_EQ(HumanTrait::MuscleFromBone(24, 0), -1);
    EXPECT_EQ(HumanTrait::MuscleFromBone(25, 2), 54);
    // 54 is one past the last bone, and the axis 3 below is one past the last axis. Both answer -1
    // like a bone without a muscle on that axis.
    EXPECT_EQ(HumanTrait::MuscleFromBone(54, 2), -1);
    EXPECT_EQ(HumanTrait::MuscleFromBone(0, 3), -1);
    // The spread muscle belongs to the finger's first bone, which therefore has two muscles, 52
    // and 53.
    EXPECT_EQ(HumanTrait::BoneFromMuscle(53), 24);
    EXPECT_EQ(HumanTrait::BoneFromMuscle(92), -1);
    EXPECT_EQ(HumanTrait::BoneFromMuscle(-1), -1);
    // A finger's first bone hangs from its hand, 17 on the left and 18 on the right. The later
    // ones hang from the bone before, as 40 does from 39.
    EXPECT_EQ(HumanTrait::GetParent(24), 17);
    EXPECT_EQ(HumanTrait::GetParent(40), 39);
    EXPECT_EQ(HumanTrait::GetParent(42), 18);
    EXPECT_EQ(HumanTrait::GetParent(0), -1);
    EXPECT_EQ(HumanTrait::GetParent(54), -1);
}

TEST_F(HumanTraitTest, EveryMuscleMapsToABoneAndBackOnOneAxis)
{
    for (int m = 0; m < 92; ++m)
    {
        const int bone = HumanTrait::BoneFromMuscle(m);
        // Stops before a missing bone is passed on to the axis lookup.
        ASSERT_GE(bone, 0) << m;
        int matches = 0;
        for (int axis = 0; axis < 3; ++axis)
            matches += HumanTrait::MuscleFromBone(bone, axis) == m ? 1 : 0;
        // No match would mean that the two mappings disagree; more than one, that a single muscle
        // drives several axes.
        EXPECT_EQ(matches, 1) << m;
    }
}

TEST_F(HumanTraitTest, DefaultRangesComeFromTheSetUpRows)
{
    // Samples from both the body and the finger muscles. The spread differs by finger: 53, the
    // left thumb's, has 25 either way, and 61, the left middle finger's, only 7.5.
    const struct
    {
        int muscle;
        float min, max;
    } cases[] = {{18, -90, 50}, {0, -40, 40},  {36, -60, 100}, {34, -15, 30},     {12, -10, 15},
                 {52, -20, 20}, {53, -25, 25}, {54, -40, 35},  {61, -7.5f, 7.5f}, {91, -45, 45}};
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ(HumanTrait::GetMuscleDefaultMin(c.muscle), c.min) << c.muscle;
        EXPECT_FLOAT_EQ(HumanTrait::GetMuscleDefaultMax(c.muscle), c.max) << c.muscle;
    }
    // One index below the first muscle and one past the last: both give zero instead of reading
    // outside the table.
    EXPECT_EQ(HumanTrait::GetMuscleDefaultMin(-1), 0.0f);
    EXPECT_EQ(HumanTrait::GetMuscleDefaultMax(92), 0.0f);
}

TEST_F(HumanTraitTest, TheAvatarQueriesReadTheHumansMaps)
{
    torvik_testing::HumanoidRigOptions options;
    options.fingers = false;
    torvik_testing::HumanoidRig rig(options);
    torvik::human::Human* human = torvik_testing::BuildHumanForRig(rig);
    // Takes the collider from bone 3 before the avatar constant is made, so one body bone is known
    // to have none.
    human->m_ColliderIndex[3] = -1;
    torvik::animation::AvatarConstant* constant = torvik::animation::CreateAvatarConstant(
        rig.skeleton, rig.localPose, rig.localPose, human, nullptr, -1, math::trsIdentity(), rig.blob);
    Avatar& avatar = *ObjectTransferTesting::Produce<Avatar>();
    // Has to come before SetAsset: an avatar without data must answer -1 for a bone as basic as
    // the hips.
    EXPECT_EQ(HumanTrait::GetBoneId(avatar, 0), -1) << "empty avatar";
    avatar.SetAsset(constant, TOSVector());
    ASSERT_TRUE(avatar.IsHuman());
    EXPECT_EQ(HumanTrait::GetBoneId(avatar, 7), rig.humanNode[7]);
    // Bones 24 to 38 are the left hand's, which the rig was built without.
    for (int b = 24; b < 39; ++b)
        EXPECT_EQ(HumanTrait::GetBoneId(avatar, b), -1) << "no left hand: " << b;
    EXPECT_EQ(HumanTrait::GetBoneId(avatar, 54), -1);
    EXPECT_FALSE(HumanTrait::HasCollider(avatar, 3));
    EXPECT_EQ(HumanTrait::HasCollider(avatar, 1), human->m_ColliderIndex[1] != -1);
    // Bone 30 is a finger bone, beyond the 24 body bones, and has no collider.
    EXPECT_FALSE(HumanTrait::HasCollider(avatar, 30));
}
} // namespace HumanTraitTests
