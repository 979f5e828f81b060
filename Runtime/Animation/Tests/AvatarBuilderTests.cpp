// The run-time avatar builder over the text humanoid: every validation message with its
// arguments, generic avatars with and without root motion, one hand's fingers, limits kept or
// replaced, and the built human retargeting a muscle pose as the procedural rig's human does.
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/torvik/Testing/HumanoidRig.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/human/retarget.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace AvatarBuilderTests
{
namespace h = torvik::human;

class AvatarBuilderTest : public AnimatorTesting::AnimatorTest
{
protected:
    Avatar& NewAvatar()
    {
        // The name "built" does not show up in the expected validation messages: those quote the
        // root object, as in AvatarBuilder 'Root'.
        Avatar& avatar = *ObjectTransferTesting::Produce<Avatar>();
        avatar.SetName("built");
        return avatar;
    }
    std::string Build(Avatar& avatar, HumanoidFixture::Loaded& loaded, AvatarBuilder::Options options)
    {
        // Returns the builder's message, empty on success. The description and root are read from
        // loaded at the time of the call, so a test can edit them between two builds.
        return AvatarBuilder::BuildAvatar(avatar, *loaded.root, false, loaded.description, options);
    }
    static void EraseHuman(HumanDescription& description, const std::string& humanName)
    {
        auto& human = description.m_Human;
        // Removes the entries with this human name and does nothing when there is none. Erasing
        // moves the later elements, so a pointer from FindHuman must not be kept across this call.
        human.erase(std::remove_if(human.begin(), human.end(),
                                   [&](const HumanBone& bone) { return bone.m_HumanName == humanName; }),
                    human.end());
    }
    static HumanBone* FindHuman(HumanDescription& description, const std::string& humanName)
    {
        // Gives a pointer into m_Human, valid until the vector grows or shrinks, or null when the
        // name is absent. The callers here dereference it unchecked, so they have to ask for names
        // the fixture holds.
        for (HumanBone& bone : description.m_Human)
            if (bone.m_HumanName == humanName)
                return &bone;
        return nullptr;
    }
};

TEST_F(AvatarBuilderTest, TheHumanoidBuildsWithEveryBoneAndBothHands)
{
    HumanoidFixture::Loaded loaded = HumanoidFixture::Load();
    ASSERT_NE(loaded.root, nullptr);
    Avatar& avatar = NewAvatar();
    EXPECT_EQ(Build(avatar, loaded, HumanoidFixture::HumanOptions()), "");
    ASSERT_TRUE(avatar.IsValid());
    EXPECT_TRUE(avatar.IsHuman());
    const auto& constant = *avatar.GetAsset();
    // The exact count catches a transform that is dropped or collected twice, which the bone
    // checks below could miss.
    EXPECT_EQ(constant.m_AvatarSkeleton->m_Count, 55u);
    const h::Human& human = *constant.m_Human;
    EXPECT_TRUE(human.m_HasLeftHand);
    EXPECT_TRUE(human.m_HasRightHand);
    for (int32_t bone = 0; bone < HumanTrait::kBoneCount; ++bone)
        EXPECT_GE(HumanTrait::GetBoneId(avatar, bone), 0) << AvatarBuilder::HumanBoneName(bone);
    // The paths start below the top-most root, which has the empty path.
    EXPECT_EQ(avatar.GetTOS().at(constant.m_AvatarSkeleton->m_ID[1]), "Hips");
    EXPECT_EQ(avatar.GetTOS().at(constant.m_AvatarSkeleton->m_ID[2]), "Hips/Spine");
    // Two kinds of keys are kept: m_ID leads to the whole path "Hips/Spine" through the name
    // table, while this array holds the CRC of the bare name "Spine".
    EXPECT_EQ(constant.m_SkeletonNameIDArray[2], torvik::crc32("Spine"));
    EXPECT_GT(avatar.GetHumanScale(), 0.5f);
}

TEST_F(AvatarBuilderTest, EachValidationMessageNamesItsBones)
{
    // An edit receives a freshly loaded fixture and may change its description, its transforms and
    // its root. The message is compared whole, so the wording and the order of the names are part
    // of the check: for a duplicate, the later entry comes first, as in 'Jaw2' and 'Head'.
    struct Case
    {
        const char* what;
        std::function<void(HumanoidFixture::Loaded&)> edit;
        std::string message;
    };
    const Case cases[] = {
        {"no spine", [](HumanoidFixture::Loaded& l) { EraseHuman(l.description, "Spine"); },
         "AvatarBuilder 'Root': Required human bone 'Spine' not found"},
        {"two heads",
         [](HumanoidFixture::Loaded& l) { l.description.m_Human.push_back({"Jaw2", "Head", HumanLimit()}); },
         "AvatarBuilder 'Root': Found duplicate human bone 'Head' with transform 'Jaw2' and 'Head'"},
        {"one transform twice",
         [](HumanoidFixture::Loaded& l) { FindHuman(l.description, "Jaw")->m_BoneName = "Head"; },
         "AvatarBuilder 'Root': Found duplicate transform 'Head' for human bone 'Jaw' and 'Head'"},
        {"hips missing", [](HumanoidFixture::Loaded& l) { FindHuman(l.description, "Hips")->m_BoneName = "Pelvis"; },
         "AvatarBuilder 'Root': Transform 'Pelvis' for human bone 'Hips' not found"},
        {"head not in the skeleton",
         [](HumanoidFixture::Loaded& l) {
             // The human entry for Head stays while its skeleton entry goes. The transform still
             // exists in the hierarchy, yet the message is the same as for a name that matches no
             // transform.
             auto& skeleton = l.description.m_Skeleton;
             skeleton.erase(std::remove_if(skeleton.begin(), skeleton.end(),
                                           [](const SkeletonBone& b) { return b.m_Name == "Head"; }),
                            skeleton.end());
         },
         "AvatarBuilder 'Root': Transform 'Head' for human bone 'Head' not found"},
        {"hips parent filtered out",
         [](HumanoidFixture::Loaded& l) {
             // A new top above the root: the old root is then a collected child of no
             // collected parent.
             Orvane::GameObject& top = CreateGameObjectWithHideFlags("Top", true, 0, "Transform", nullptr);
             l.root->GetComponentTransform().SetParent(&top.GetComponentTransform());
             // The first entry is the old root's, the bone named in the message. Hips stays in the
             // skeleton, so its parent is the one link missing.
             l.description.m_Skeleton.erase(l.description.m_Skeleton.begin());
             // The build now starts from the new top, which is why this message begins with 'Top'
             // and not 'Root'.
             l.root = &top;
         },
         "AvatarBuilder 'Top': Hips bone parent 'Root' must be included in the HumanDescription Skeleton"},
        {"spine outside the hips",
         [](HumanoidFixture::Loaded& l) {
             // Makes the spine a sibling of the hips. Both are still found, so the ancestor check
             // is what fails.
             l.transforms.at("Spine")->SetParent(l.transforms.at("Root"));
         },
         "AvatarBuilder 'Root': Transform 'Hips' is not an ancestor of 'Spine'"},
        {"a gap in the skeleton",
         [](HumanoidFixture::Loaded& l) {
             auto& skeleton = l.description.m_Skeleton;
             skeleton.erase(std::remove_if(skeleton.begin(), skeleton.end(),
                                           [](const SkeletonBone& b) { return b.m_Name == "LeftEye"; }),
                            skeleton.end());
             // The child gives the gap something below it: Lid is listed in the skeleton while its
             // parent LeftEye is not.
             Orvane::GameObject& lid = CreateGameObjectWithHideFlags("Lid", true, 0, "Transform", nullptr);
             lid.GetComponentTransform().SetParent(l.transforms.at("LeftEye"));
             // The mapping has to go as well. Otherwise LeftEye would be a human bone whose
             // transform is not in the skeleton, and the build would have that to report too.
             EraseHuman(l.description, "LeftEye");
             SkeletonBone bone;
             bone.m_Name = "Lid";
             skeleton.push_back(bone);
         },
         "AvatarBuilder 'Root': Transform 'Lid' parent 'LeftEye' must be included in the HumanDescription Skeleton"},
        {"a NaN skeleton pose",
         [](HumanoidFixture::Loaded& l) { l.description.m_Skeleton[3].m_Position.y = std::nanf(""); },
         "AvatarBuilder 'Root': Skeleton bone 'Chest' has a non-finite pose"},
        {"an infinite modified limit",
         [](HumanoidFixture::Loaded& l) {
             HumanBone& neck = *FindHuman(l.description, "Neck");
             // Without this flag the builder ignores the limit, and the infinite value would not
             // count.
             neck.m_Limit.m_Modified = true;
             neck.m_Limit.m_Max.x = INFINITY;
         },
         "AvatarBuilder 'Root': Human bone 'Neck' has a non-finite limit"},
    };
    for (const Case& c : cases)
    {
        // Loaded again for every case, because the edits change the hierarchy as well as the
        // description and would otherwise carry over into the next case.
        HumanoidFixture::Loaded loaded = HumanoidFixture::Load();
        c.edit(loaded);
        Avatar& avatar = NewAvatar();
        EXPECT_EQ(Build(avatar, loaded, HumanoidFixture::HumanOptions()), c.message) << c.what;
        // A message alone is not enough: after a failed build the avatar must not be usable
        // either.
        EXPECT_FALSE(avatar.IsValid()) << c.what;
    }
}

TEST_F(AvatarBuilderTest, AHipsAtTheRootHasNoParent)
{
    HumanoidFixture::Loaded loaded = HumanoidFixture::Load();
    Transform* hips = loaded.transforms.at("Hips");
    // Detaching the hips and building from it leaves nothing above it. The description is
    // unchanged, so the message comes from the hierarchy alone.
    hips->SetParent(nullptr);
    loaded.root = &hips->GetGameObject();
    Avatar& avatar = NewAvatar();
    EXPECT_EQ(Build(avatar, loaded, HumanoidFixture::HumanOptions()),
              "AvatarBuilder 'Hips': Hips bone 'Hips' must have a parent");
}

TEST_F(AvatarBuilderTest, GenericAvatarsTakeTheirRootMotionByName)
{
    HumanoidFixture::Loaded loaded = HumanoidFixture::Load();
    Avatar& none = NewAvatar();
    // The same loaded humanoid is built with generic options, so its human mapping is there but
    // must not make the avatar human.
    EXPECT_EQ(Build(none, loaded, HumanoidFixture::GenericOptions()), "");
    ASSERT_TRUE(none.IsValid());
    EXPECT_FALSE(none.IsHuman());
    EXPECT_FALSE(none.HasRootMotion());

    // No transform has this name. The build has to fail rather than fall back to an avatar without
    // root motion, as in the build above.
    loaded.description.m_RootMotionBoneName = "Tail";
    Avatar& missing = NewAvatar();
    EXPECT_EQ(Build(missing, loaded, HumanoidFixture::GenericOptions()),
              "AvatarBuilder 'Root': Cannot find root motion transform 'Tail'");
    EXPECT_FALSE(missing.IsValid());

    loaded.description.m_RootMotionBoneName = "Spine";
    Avatar& spine = NewAvatar();
    EXPECT_EQ(Build(spine, loaded, HumanoidFixture::GenericOptions()), "");
    ASSERT_TRUE(spine.HasRootMotion());
    const auto& constant = *spine.GetAsset();
    // The index counts nodes of the avatar skeleton: Root is 0, Hips 1 and Spine 2.
    EXPECT_EQ(constant.m_RootMotionBoneIndex, 2);
    // A chain Root, Hips, Spine, each node the parent of the next.
    const auto& chain = *constant.m_RootMotionSkeleton;
    // ASSERT because the loop below reads three nodes and three ids.
    ASSERT_EQ(chain.m_Count, 3u);
    for (int32_t i = 0; i < 3; ++i)
    {
        // Node 0 gets parent -1, which marks the root, and the others point one back. The ids
        // match the avatar skeleton index for index because its first three nodes are this same
        // chain.
        EXPECT_EQ(chain.m_Node[i].m_ParentId, i - 1);
        EXPECT_EQ(chain.m_ID[i], constant.m_AvatarSkeleton->m_ID[i]);
    }
    float t[4];
    constant.m_RootMotionBoneX.t.store(t);
    EXPECT_NEAR(t[1], 1.1f, 1e-5f);
}

TEST_F(AvatarBuilderTest, ALeftFingerAloneGivesOnlyTheLeftHand)
{
    HumanoidFixture::Loaded loaded = HumanoidFixture::Load();
    auto& human = loaded.description.m_Human;
    // Uses the space in the human name to pick out the finger bones: "Left Index Proximal" has
    // one, "LeftUpperArm" has none. What stays is the body and this single finger bone, and the
    // build still succeeds, so fingers are optional.
    human.erase(std::remove_if(human.begin(), human.end(),
                               [](const HumanBone& b) {
                                   return b.m_HumanName.find(' ') != std::string::npos &&
                                          b.m_HumanName != "Left Index Proximal";
                               }),
                human.end());
    Avatar& avatar = NewAvatar();
    ASSERT_EQ(Build(avatar, loaded, HumanoidFixture::HumanOptions()), "");
    const h::Human& built = *avatar.GetAsset()->m_Human;
    EXPECT_TRUE(built.m_HasLeftHand);
    EXPECT_FALSE(built.m_HasRightHand);
    // The left index proximal bone sits in slot 3 of the hand. Slot 0 belongs to a bone removed
    // above and holds -1, so a hand can exist with most of its slots unmapped.
    EXPECT_GE(built.m_LeftHand->m_HandBoneIndex[3], 0);
    EXPECT_EQ(built.m_LeftHand->m_HandBoneIndex[0], -1);
}

TEST_F(AvatarBuilderTest, ModifiedLimitsReplaceTheSetUpOnesAndDefaultsKeepThem)
{
    // Finds the limit by way of the human bone's node and that node's axes id. It returns a copy,
    // so the result does not depend on the avatar staying unchanged. The bone must be mapped, as
    // its index is used unchecked.
    const auto limitsOf = [](const Avatar& avatar, int32_t bone) {
        const auto& skeleton = *avatar.GetAsset()->m_Human->m_Skeleton;
        const int32_t node = avatar.GetAsset()->m_Human->m_HumanBoneIndex[bone];
        return skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId].m_Limit;
    };
    HumanoidFixture::Loaded loaded = HumanoidFixture::Load();
    Avatar& defaults = NewAvatar();
    ASSERT_EQ(Build(defaults, loaded, HumanoidFixture::HumanOptions()), "");
    // A reference into m_Human that is used again for the third build, so nothing may be added to
    // or erased from the list in between.
    HumanBone& arm = *FindHuman(loaded.description, "LeftUpperArm");
    // Set while m_Modified is still false: the second build must come out with the same limits as
    // the first.
    arm.m_Limit.m_Min = Vector3f(-10, -20, -30);
    arm.m_Limit.m_Max = Vector3f(40, 50, 60);
    HumanBone& spine = *FindHuman(loaded.description, "Spine");
    spine.m_Limit.m_Min = Vector3f(-1, -1, -1); // not modified: ignored
    Avatar& modified = NewAvatar();
    ASSERT_EQ(Build(modified, loaded, HumanoidFixture::HumanOptions()), "");
    // The flag is the one change between the second and third build, so a difference in the result
    // is due to it and not to the values.
    arm.m_Limit.m_Modified = true;
    Avatar& replaced = NewAvatar();
    ASSERT_EQ(Build(replaced, loaded, HumanoidFixture::HumanOptions()), "");

    float a[4], b[4];
    // Compared exactly, since an ignored limit must leave the set-up value untouched and not
    // merely close.
    for (int32_t bone : {int32_t(h::kSpine), int32_t(h::kLeftUpperArm)})
    {
        limitsOf(defaults, bone).m_Min.store(a);
        limitsOf(modified, bone).m_Min.store(b);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(a[i], b[i]) << bone;
    }
    limitsOf(replaced, h::kLeftUpperArm).m_Min.store(a);
    limitsOf(replaced, h::kLeftUpperArm).m_Max.store(b);
    const float want[6] = {-10, -20, -30, 40, 50, 60};
    for (int i = 0; i < 3; ++i)
    {
        // The description gives degrees and the built axes hold radians: -10 becomes about -0.1745
        // and 60 about 1.0472.
        EXPECT_NEAR(a[i], want[i] * 0.017453292f, 1e-6f);
        EXPECT_NEAR(b[i], want[i + 3] * 0.017453292f, 1e-6f);
    }
}
// The text humanoid is the procedural rig of the humanoid evaluation, node for node: postures
// the rig's human writes from random muscles read back as the same muscles through the built one.
TEST_F(AvatarBuilderTest, TheBuiltHumanRetargetsAsTheRigsHuman)
{
    HumanoidFixture::Loaded loaded = HumanoidFixture::Load();
    Avatar& avatar = NewAvatar();
    ASSERT_EQ(Build(avatar, loaded, HumanoidFixture::HumanOptions()), "");
    const h::Human* built = avatar.GetAsset()->m_Human.Get();
    torvik_testing::HumanoidRig rig;
    const h::Human* reference = torvik_testing::BuildHumanForRig(rig);
    // The builder collects depth first, the rig lists bones as it makes them: match nodes by name.
    const uint32_t nodes = built->m_Skeleton->m_Count;
    ASSERT_EQ(nodes, reference->m_Skeleton->m_Count);
    // Entry j is the rig's index for the built skeleton's node j. Entry 0 keeps its 0, pairing the
    // two roots without a lookup, since the root has no name in its path to search for.
    std::vector<int32_t> rigNode(nodes, 0);
    for (uint32_t j = 1; j < nodes; ++j)
    {
        const std::string& path = avatar.GetTOS().at(built->m_Skeleton->m_ID[j]);
        // Takes the part after the last slash: for "Hips/Spine" the slash is at 4 and the name
        // starts at 5. For "Hips" rfind returns npos, adding 1 wraps to 0, and the whole string is
        // used.
        rigNode[j] = rig.FindNode(path.substr(path.rfind('/') + 1));
        ASSERT_GE(rigNode[j], 0) << path;
    }
    // With the nodes matched, both humans must give every body bone the same node. If they did
    // not, the muscle comparison below would be about different bones.
    for (int32_t b = 0; b < h::kLastBone; ++b)
        ASSERT_EQ(rigNode[size_t(built->m_HumanBoneIndex[b])], reference->m_HumanBoneIndex[b]) << b;

    // Holds the poses made below. They are not freed one by one, so the pointers may be used until
    // the test ends.
    torvik::memory::ChainedAllocator scratch(1 << 16);
    // Makes a new pose on each call and fills it with the human's own pose, so one use cannot
    // disturb another.
    const auto pose = [&](const h::Human* human) {
        auto* p = torvik::skeleton::CreateSkeletonPose<math::trsX>(human->m_Skeleton.Get(), scratch);
        torvik::skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), p);
        return p;
    };
    const auto read = [&](const h::Human* human, const torvik::skeleton::SkeletonPose* local, h::HumanPose& out) {
        // The four poses passed here are separate objects, so the results written to one cannot
        // overwrite another that is still being read.
        h::RetargetFrom(human, local, &out, pose(human), pose(human), pose(human), pose(human), nullptr);
    };
    std::mt19937 rng(177);
    // Stays inside -1 to 1, the range whose ends are the joint limits, so no muscle sits at its
    // limit.
    std::uniform_real_distribution<float> muscle(-0.9f, 0.9f);
    for (int i = 0; i < 10; ++i)
    {
        h::HumanPose muscles;
        for (float& m : muscles.m_DoFArray)
            m = muscle(rng);
        for (float& m : muscles.m_LeftHandPose.m_DoFArray)
            m = muscle(rng);
        for (float& m : muscles.m_RightHandPose.m_DoFArray)
            m = muscle(rng);
        // Starts from the reference human's pose, so a node that the muscles do not write still
        // has a proper transform.
        torvik::skeleton::SkeletonPose* local = pose(reference);
        h::Human2SkeletonPose(reference, &muscles, local);
        torvik::skeleton::SkeletonPose* reordered = pose(built);
        // Puts the same local transforms in the built skeleton's order. Without this step a
        // transform would land on another bone wherever the two orders differ.
        for (uint32_t j = 0; j < nodes; ++j)
            reordered->m_X[j] = local->m_X[rigNode[j]];
        h::HumanPose fromRig, fromBuilt;
        read(reference, local, fromRig);
        read(built, reordered, fromBuilt);
        // The two readings are compared with each other and not with the muscles drawn above, so
        // an error shared by writing and reading does not fail here; a difference between the two
        // humans does.
        for (int32_t m = 0; m < h::kLastDoF; ++m)
            EXPECT_NEAR(fromBuilt.m_DoFArray[m], fromRig.m_DoFArray[m], 1e-3f) << m;
        // The fingers are checked apart from the body because their muscles are kept in the two
        // hand poses, not in the body's array.
        for (int32_t m = 0; m < torvik::hand::kLastDoF; ++m)
        {
            EXPECT_NEAR(fromBuilt.m_LeftHandPose.m_DoFArray[m], fromRig.m_LeftHandPose.m_DoFArray[m], 1e-3f) << m;
            EXPECT_NEAR(fromBuilt.m_RightHandPose.m_DoFArray[m], fromRig.m_RightHandPose.m_DoFArray[m], 1e-3f) << m;
        }
    }
}
} // namespace AvatarBuilderTests
