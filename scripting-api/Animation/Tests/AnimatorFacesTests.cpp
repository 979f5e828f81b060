// The smaller script faces around the animator: parameter descriptions compare by every field
// and hash by name, a clip record of instance id 0 names no clip, the weight mask keeps its
// fields, and the engine library knows the behaviour base and its attribute.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/torvik/generic/crc32.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/Animation/AnimatorControllerParameter.h"
#include "scripting-api/Animation/AnimatorInfo.h"
#include "scripting-api/Animation/MatchTargetWeightMask.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

namespace AnimatorFacesTests
{
class AnimatorFacesTest : public ScriptingApiTesting::ScriptingApiTest
{
};

TEST_F(AnimatorFacesTest, ParametersAreEqualOnlyWhenEveryFieldIsAndHashByName)
{
    ::AnimatorControllerParameter native;
    native.m_Name = "Jump";
    // Type 9 has to read back as Trigger, which ties the native number to the script enum.
    native.m_Type = 9;
    ScriptRef<OrvaneEngine::AnimatorControllerParameter> a = OrvaneEngine::AnimatorControllerParameter::From(native);
    ScriptRef<OrvaneEngine::AnimatorControllerParameter> b = OrvaneEngine::AnimatorControllerParameter::From(native);
    EXPECT_EQ(a->get_type(), OrvaneEngine::AnimatorControllerParameterType::Trigger);
    EXPECT_EQ(a->get_nameHash(), int(torvik::crc32("Jump")));
    EXPECT_TRUE(a->Equals(b.Get()));
    // Both objects came from the same native record, yet the setter changes b alone, so a is a
    // fair reference for the comparison that follows.
    b->set_defaultBool(true);
    EXPECT_FALSE(a->Equals(b.Get())) << "the default bool differs";
    // The hash ignores the default bool: the two objects are now unequal but still share a hash
    // because both are named "Jump". Equal objects therefore always hash alike, while equal hashes
    // prove nothing.
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    // Renaming the native record after a was made must not reach a, which still holds "Jump" and
    // so differs from a new object named "Jumps".
    native.m_Name = "Jumps";
    EXPECT_FALSE(a->Equals(OrvaneEngine::AnimatorControllerParameter::From(native).Get()));
    EXPECT_FALSE(a->Equals(nullptr));
}

TEST_F(AnimatorFacesTest, AClipRecordNamesItsClipByInstanceIdAndNoneForZero)
{
    OrvaneEngine::AnimatorClipInfo info;
    EXPECT_EQ(info.get_clip(), nullptr);
    auto* clip = static_cast<::AnimationClip*>(
        Object::Produce(::AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    // The record stores the id and not a pointer, so get_clip looks the clip up on each call. That
    // is why the same record answers null once the clip is destroyed.
    info.m_ClipInstanceID = clip->GetInstanceID();
    info.m_Weight = 0.25f;
    EXPECT_EQ(info.get_clip(), OrvaneEngine::AnimationClip::From(clip));
    EXPECT_EQ(info.get_weight(), 0.25f);
    DestroySingleObject(clip);
    EXPECT_EQ(info.get_clip(), nullptr) << "the clip is gone";
}

TEST_F(AnimatorFacesTest, TheWeightMaskAndTheBehaviourClassesAreTheEnginesLayouts)
{
    OrvaneEngine::MatchTargetWeightMask mask(OrvaneEngine::Vector3{1.0f, 0.0f, 0.5f}, 0.75f);
    EXPECT_EQ(mask.get_positionXYZWeight().z, 0.5f);
    mask.set_rotationWeight(0.5f);
    EXPECT_EQ(mask.get_rotationWeight(), 0.5f);
    // The script mask binds directly to a native reference, so values written through the script
    // setters are read here from the native fields.
    const ::MatchTargetWeightMask& native = mask;
    EXPECT_EQ(native.m_PositionXYZWeight.x, 1.0f);
    EXPECT_EQ(native.m_PositionXYZWeight.z, 0.5f);
    EXPECT_EQ(native.m_RotationWeight, 0.5f);
    // A script value starts as zeros; the engine's default weighs every axis.
    const OrvaneEngine::MatchTargetWeightMask zero;
    EXPECT_EQ(zero.get_positionXYZWeight().x, 0.0f);
    EXPECT_EQ(zero.get_rotationWeight(), 0.0f);
    // The same field starts at 0 in the script type and at 1 in the native type, so a default
    // script mask cannot stand in for a default native one.
    EXPECT_EQ(::MatchTargetWeightMask().m_PositionXYZWeight.x, 1.0f);
    // EngineClass looks classes up by bare name and gives null for one it does not know.
    EXPECT_NE(OrvaneEngine::EngineClass("StateMachineBehaviour"), nullptr);
    EXPECT_NE(OrvaneEngine::EngineClass("SharedBetweenAnimatorsAttribute"), nullptr);
    EXPECT_NE(OrvaneEngine::EngineClass("AnimatorStateInfo"), nullptr);
    EXPECT_NE(OrvaneEngine::EngineClass("Animator"), nullptr);
}
} // namespace AnimatorFacesTests
