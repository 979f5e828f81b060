// The avatar and human script classes over the text humanoid: the name lists, humanoid and
// generic builds with their failures, muscle limits, and the pose handler's checks, round trip
// and disposal.
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "scripting-api/Animation/AnimatorUtility.h"
#include "scripting-api/Animation/Avatar.h"
#include "scripting-api/Animation/AvatarBuilder.h"
#include "scripting-api/Animation/AvatarEnums.h"
#include "scripting-api/Animation/HumanPose.h"
#include "scripting-api/Animation/HumanPoseHandler.h"
#include "scripting-api/Animation/HumanTrait.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace AvatarScriptTests
{
using OrvaneEngine::HumanBodyBones;

class AvatarScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTesting::ScriptingApiTest::SetUp();
        // The base SetUp runs first because the faces taken below need the scripting side it
        // prepares. Both go and root stand for the same loaded root object.
        loaded = HumanoidFixture::Load();
        go = OrvaneEngine::FaceOf<OrvaneEngine::GameObjectRef>(loaded.root);
        root = OrvaneEngine::ScriptTransformOf(&loaded.root->GetComponentTransform());
    }

    // The fixture's description as a script fills it: default limits, the reference skeleton
    // and the engine's default twists and stretches.
    OrvaneEngine::HumanDescription ScriptDescription() const
    {
        OrvaneEngine::HumanDescription description;
        for (const ::HumanBone& bone : loaded.description.m_Human)
        {
            OrvaneEngine::HumanBone& out = description.human.emplace_back();
            out.set_boneName(bone.m_BoneName);
            out.set_humanName(bone.m_HumanName);
            // With default values on, the limits are not taken from the description, so no minimum
            // or maximum has to be filled in here.
            out.limit.set_useDefaultValues(true);
        }
        for (const ::SkeletonBone& bone : loaded.description.m_Skeleton)
        {
            OrvaneEngine::SkeletonBone& out = description.skeleton.emplace_back();
            out.name = bone.m_Name;
            out.position = {bone.m_Position.x, bone.m_Position.y, bone.m_Position.z};
            // Only names and positions come from the fixture. Each bone gets the identity rotation
            // and unit scale.
            out.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
            out.scale = {1.0f, 1.0f, 1.0f};
        }
        const ::HumanDescription defaults;
        // The native names differ from the script ones: the lower arm is ForeArm and the lower leg
        // is plain Leg. Swapping the two leg twists would compile without complaint.
        description.set_upperArmTwist(defaults.m_ArmTwist);
        description.set_lowerArmTwist(defaults.m_ForeArmTwist);
        description.set_upperLegTwist(defaults.m_UpperLegTwist);
        description.set_lowerLegTwist(defaults.m_LegTwist);
        description.set_armStretch(defaults.m_ArmStretch);
        description.set_legStretch(defaults.m_LegStretch);
        return description;
    }

    OrvaneEngine::Avatar* Humanoid() const
    {
        OrvaneEngine::Avatar* avatar = OrvaneEngine::AvatarBuilder::BuildHumanAvatar(go, ScriptDescription());
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns one. After a failed build the caller therefore still receives
        // the null.
        EXPECT_NE(avatar, nullptr);
        return avatar;
    }

    HumanoidFixture::Loaded loaded;
    OrvaneEngine::GameObjectRef go;
    OrvaneEngine::TransformRef root;
};

TEST_F(AvatarScriptTest, TheNameListsHoldEveryMuscleAndBone)
{
    const std::vector<ScriptRef<MonoString>> muscles = OrvaneEngine::HumanTrait::get_MuscleName();
    const std::vector<ScriptRef<MonoString>> bones = OrvaneEngine::HumanTrait::get_BoneName();
    ASSERT_EQ(muscles.size(), 92u);
    ASSERT_EQ(bones.size(), 54u);
    EXPECT_EQ(OrvaneEngine::HumanTrait::get_MuscleCount(), 92);
    EXPECT_EQ(OrvaneEngine::HumanTrait::get_BoneCount(), 54);
    EXPECT_EQ(bones[0]->text, "Hips");
    // Muscle 21 belongs to the left lower leg, which the muscle limit test further down relies on.
    EXPECT_EQ(muscles[21]->text, "Left Lower Leg Stretch");
    EXPECT_EQ(OrvaneEngine::HumanTrait::BoneFromMuscle(21), int(HumanBodyBones::LeftLowerLeg));
    EXPECT_EQ(OrvaneEngine::HumanTrait::GetParentBone(int(HumanBodyBones::LeftLowerLeg)),
              int(HumanBodyBones::LeftUpperLeg));
    // The enum value serves directly as the list index, so the enum and the name list must keep
    // the same order. These two check that order among the finger bones, well past the first
    // entry.
    EXPECT_EQ(bones[size_t(HumanBodyBones::LeftIndexProximal)]->text, "Left Index Proximal");
    EXPECT_EQ(bones[size_t(HumanBodyBones::RightLittleDistal)]->text, "Right Little Distal");
}

TEST_F(AvatarScriptTest, ADescriptionMissingARequiredBoneGivesAnInvalidAvatarAndLogsWhy)
{
    OrvaneEngine::HumanDescription description = ScriptDescription();
    // Only the mapping to the human bone goes; the skeleton list still holds its bones. The build
    // thus fails for the missing mapping and not for a missing transform.
    std::erase_if(description.human, [](const OrvaneEngine::HumanBone& bone) { return bone.m_HumanName == "Spine"; });
    // The recorder is created before the build so that it catches the message logged during it.
    AnimationLogRecorder log;
    OrvaneEngine::Avatar* avatar = OrvaneEngine::AvatarBuilder::BuildHumanAvatar(go, description);
    // A failed build still returns an avatar object. Callers have to ask get_isValid, since a null
    // check would not notice the failure.
    ASSERT_NE(avatar, nullptr);
    EXPECT_FALSE(avatar->get_isValid());
    EXPECT_FALSE(avatar->get_isHuman());
    // The whole list is compared, so an additional message would fail the test as well as a
    // different text.
    EXPECT_EQ(AnimationLogRecorder::Messages(),
              std::vector<std::string>{"AvatarBuilder 'Root': Required human bone 'Spine' not found"});
}

TEST_F(AvatarScriptTest, AFullDescriptionBuildsAHumanAndGenericBuildsNeedNoName)
{
    OrvaneEngine::Avatar* human = Humanoid();
    EXPECT_TRUE(human->get_isValid());
    EXPECT_TRUE(human->get_isHuman());
    // An empty root motion name is accepted and still gives a valid avatar, only not a human one.
    OrvaneEngine::Avatar* generic = OrvaneEngine::AvatarBuilder::BuildGenericAvatar(go, "");
    ASSERT_NE(generic, nullptr);
    EXPECT_TRUE(generic->get_isValid());
    EXPECT_FALSE(generic->get_isHuman());
    EXPECT_NE(generic, human) << "each build makes a new avatar";
}

TEST_F(AvatarScriptTest, AMissingGameObjectRaisesBeforeAnythingIsBuilt)
{
    // A default GameObjectRef refers to no object. The full text is compared here, so the message
    // has to name the parameter.
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy(
                  [&] { OrvaneEngine::AvatarBuilder::BuildGenericAvatar(OrvaneEngine::GameObjectRef(), "Root"); }),
              "NullReferenceException: go is null");
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy(
                  [&] { OrvaneEngine::AvatarBuilder::BuildHumanAvatar(OrvaneEngine::GameObjectRef(), {}); })
                  .find("NullReferenceException"),
              std::string::npos);
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { OrvaneEngine::HumanTrait::HasCollider(nullptr, 0); })
                  .find("NullReferenceException"),
              std::string::npos);
}

TEST_F(AvatarScriptTest, TheDescriptionCrossesWithItsLimitFlagAndValues)
{
    OrvaneEngine::HumanDescription description;
    EXPECT_TRUE(OrvaneEngine::ToNativeDescription(description).m_Human.empty()) << "no array: an empty list";
    for (int32_t flag : {0, 1, 2})
    {
        OrvaneEngine::HumanBone& bone = description.human.emplace_back();
        // The raw field is written because the bool setter could not produce a 2. On the native
        // side the flag is turned round: 0 and 2 give modified limits and 1 gives unmodified ones.
        bone.limit.m_UseDefaultValues = flag;
        bone.limit.set_max({1.0f, 2.0f, 3.0f});
    }
    // Here a value other than 0 and 1 counts as true, so 7 crosses as modified. The limit flag
    // above is instead compared with 1.
    description.skeleton.emplace_back().transformModified = 7;
    description.set_feetSpacing(0.25f);
    description.set_hasTranslationDoF(true);
    const ::HumanDescription native = OrvaneEngine::ToNativeDescription(description);
    ASSERT_EQ(native.m_Human.size(), 3u);
    EXPECT_TRUE(native.m_Human[0].m_Limit.m_Modified);
    EXPECT_FALSE(native.m_Human[1].m_Limit.m_Modified) << "1 is the only value that keeps the defaults";
    EXPECT_TRUE(native.m_Human[2].m_Limit.m_Modified);
    EXPECT_EQ(native.m_Human[2].m_Limit.m_Max.z, 3.0f);
    EXPECT_TRUE(native.m_Skeleton.at(0).m_TransformModified);
    EXPECT_EQ(native.m_FeetSpacing, 0.25f);
    EXPECT_TRUE(native.m_HasTranslationDoF);
    EXPECT_TRUE(native.m_RootMotionBoneName.empty());
}

TEST_F(AvatarScriptTest, SetMuscleMinMaxChangesOnlyThatMusclesAxisInRadians)
{
    OrvaneEngine::Avatar* avatar = Humanoid();
    const ::Avatar& native = avatar->Native();
    // Turns the human bone into a node index of this avatar's skeleton. The check that follows is
    // needed because the index is used to read an array.
    const int32_t node = ::HumanTrait::GetBoneId(native, int(HumanBodyBones::LeftLowerLeg));
    ASSERT_GE(node, 0);
    const auto& skeleton = *native.GetAsset()->m_Human->m_Skeleton;
    // This is a reference to the avatar's own limit and not a copy, so the later stores read what
    // SetMuscleMinMax has changed.
    const auto& limit = skeleton.m_AxesArray[skeleton.m_Node[node].m_AxesId].m_Limit;
    float minBefore[4], maxBefore[4];
    limit.m_Min.store(minBefore);
    limit.m_Max.store(maxBefore);
    // The limits are given in degrees and kept in radians: 60 * 0.017453292 is about 1.0472. For
    // muscle 21 they land in lane 2 of the vectors.
    avatar->SetMuscleMinMax(21, -60.0f, 60.0f);
    float min[4], max[4];
    limit.m_Min.store(min);
    limit.m_Max.store(max);
    EXPECT_FLOAT_EQ(min[2], -60.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(max[2], 60.0f * 0.017453292f);
    for (int axis : {0, 1})
    {
        // The other two axes are compared exactly, since they must be left alone and not written
        // again with nearly the same value.
        EXPECT_EQ(min[axis], minBefore[axis]);
        EXPECT_EQ(max[axis], maxBefore[axis]);
    }
    avatar->SetMuscleMinMax(-1, -10.0f, 10.0f); // no bone: nothing
    // The maximum is still that of 60 degrees, so the 10 passed with muscle -1 was dropped.
    limit.m_Max.store(max);
    EXPECT_FLOAT_EQ(max[2], 60.0f * 0.017453292f);
}

TEST_F(AvatarScriptTest, TheHandlerRefusesMissingAndNonHumanAvatarsInOrder)
{
    OrvaneEngine::Avatar* human = Humanoid();
    OrvaneEngine::Avatar* generic = OrvaneEngine::AvatarBuilder::BuildGenericAvatar(go, "");
    // Returns a callable that builds the handler when run, so that the exception arises inside the
    // helper that reports it. It captures by value because the arguments of make are gone by then.
    const auto make = [](OrvaneEngine::Avatar* avatar, const OrvaneEngine::TransformRef& transform)
    { return [=] { Scripting::New<OrvaneEngine::HumanPoseHandler>(avatar, transform); }; };
    // Both arguments are missing here, so the name in the message shows which check runs first.
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy(make(nullptr, OrvaneEngine::TransformRef())),
              "ArgumentNullException: root")
        << "root is checked first";
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy(make(nullptr, root)), "ArgumentNullException: avatar");
    // A generic avatar is present but has no human. The search text does not occur inside
    // "ArgumentNullException", so this cannot pass on the null check by mistake.
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy(make(generic, root)).find("ArgumentException"),
              std::string::npos);
    // The same root with a human avatar raises nothing, which shows that the refusals above came
    // from the avatars.
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy(make(human, root)), "");
}

TEST_F(AvatarScriptTest, APoseSetReadsBackAndADisposedHandlerWarnsAndLeavesThePose)
{
    ScriptRef<OrvaneEngine::HumanPoseHandler> handler =
        Scripting::New<OrvaneEngine::HumanPoseHandler>(Humanoid(), root);
    OrvaneEngine::HumanPose pose;
    // The pose is read before it is changed, so that the muscles and body values not touched below
    // go back as they were.
    handler->GetHumanPose(pose);
    ASSERT_TRUE(pose.muscles.has_value());
    ASSERT_EQ(pose.muscles->size(), 92u);
    (*pose.muscles)[37] = 0.4f;  // left arm front-back
    (*pose.muscles)[36] = -0.3f; // left arm down-up
    // The body is moved as well, so the round trip covers the root position and not only the
    // muscles.
    pose.bodyPosition.y += 0.1f;
    handler->SetHumanPose(pose);
    OrvaneEngine::HumanPose read;
    handler->GetHumanPose(read);
    // The pose is applied to the transforms and worked out again from them, so it comes back close
    // to what was set but not exact.
    EXPECT_NEAR((*read.muscles)[37], 0.4f, 2e-3f);
    EXPECT_NEAR((*read.muscles)[36], -0.3f, 2e-3f);
    EXPECT_NEAR(read.bodyPosition.y, pose.bodyPosition.y, 2e-3f);

    handler->Dispose();
    // A zero pointer marks the handler as disposed. It is what lets the second Dispose do nothing
    // instead of releasing twice.
    EXPECT_EQ(handler->m_Ptr, 0);
    handler->Dispose(); // a second time: nothing
    AnimationLogRecorder log;
    OrvaneEngine::HumanPose fresh;
    handler->GetHumanPose(fresh);
    ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
    // The mode is masked because an entry may carry other bits besides the script warning ones.
    EXPECT_EQ(AnimationLogRecorder::Entries()[0].mode & kLogModeScriptWarning, kLogModeScriptWarning);
    ASSERT_TRUE(fresh.muscles.has_value());
    // Even without a native handler the pose leaves with a full array of 92 zeros and an identity
    // body rotation, so a caller can index the muscles after the warning.
    EXPECT_EQ(*fresh.muscles, std::vector<float>(92, 0.0f)) << "as initialised";
    EXPECT_EQ(fresh.bodyRotation.w, 1.0f);
}

TEST_F(AvatarScriptTest, AShortMuscleArrayRaisesBeforeTheHandlerIsAsked)
{
    ScriptRef<OrvaneEngine::HumanPoseHandler> handler =
        Scripting::New<OrvaneEngine::HumanPoseHandler>(Humanoid(), root);
    OrvaneEngine::HumanPose pose;
    // One entry fewer than the 92 muscles, the nearest length that is too short.
    pose.muscles.emplace(91, 0.5f);
    // The nines are markers: a handler that had filled in the pose would have overwritten them.
    pose.bodyPosition = {9.0f, 9.0f, 9.0f};
    // The getter runs first and the setter second, both on the same pose, and both have to refuse
    // the length.
    for (bool set : {false, true})
    {
        EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy(
                      [&]
                      {
                          if (set)
                              handler->SetHumanPose(pose);
                          else
                              handler->GetHumanPose(pose);
                      })
                      .find("ArgumentException"),
                  std::string::npos);
        EXPECT_EQ(pose.bodyPosition.x, 9.0f) << "the handler was not asked";
        // The array keeps its wrong length, so the getter does not quietly replace it with one
        // that fits.
        EXPECT_EQ(pose.muscles->size(), 91u);
    }
}
TEST_F(AvatarScriptTest, OptimisingWithoutAnimatorKeepsTheBonesAndANullObjectRaises)
{
    OrvaneEngine::AnimatorUtility::OptimizeTransformHierarchy(go, {"Hips"});
    // The object has no Animator, so nothing is removed and Spine is still the child of Hips,
    // although only Hips was listed to stay.
    EXPECT_EQ(loaded.transforms.at("Spine")->GetParent(), loaded.transforms.at("Hips"));
    OrvaneEngine::AnimatorUtility::DeoptimizeTransformHierarchy(go);
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy(
                  [] { OrvaneEngine::AnimatorUtility::OptimizeTransformHierarchy(OrvaneEngine::GameObjectRef(), {}); })
                  .find("NullReferenceException"),
              std::string::npos);
}
} // namespace AvatarScriptTests
