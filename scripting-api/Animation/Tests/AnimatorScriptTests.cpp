// The animator's script face over a real animator whose controller playables are fakes: the
// overloads' defaults reach the animator, hashes are zlib's CRC-32 of the UTF-8 bytes, vectors
// and parameters the controller cannot hold never reach it, and the IK members warn outside the
// IK pass. Compiled alone: it includes the controller headers (see the folder's list).
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/FakeControllerPlayable.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/human/humanpose.h"
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/Animation/Avatar.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

namespace AnimatorScriptTests
{
class AnimatorScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTesting::ScriptingApiTest::SetUp();
        AnimatorTesting::InstallFakeControllers(nullptr, {&fake});
        loaded = HumanoidFixture::Load();
        avatar = static_cast<::Avatar*>(Object::Produce(::Avatar::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *loaded.root, false, loaded.description,
                                             HumanoidFixture::HumanOptions()),
                  "");
        controller = static_cast<AnimatorController*>(
            Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        controller->SetController(torvik_testing::SampleController(controller->GetAllocator()), 0);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        native = static_cast<::Animator*>(AddComponent(*loaded.root, "Animator"));
        native->SetAvatar(avatar);
        native->SetRuntimeAnimatorController(controller);
        animator = OrvaneEngine::FaceOf<OrvaneEngine::AnimatorRef>(native);
    }
    void TearDown() override
    {
        AnimatorTesting::InstallFakeControllers(nullptr, {});
        ScriptingApiTesting::ScriptingApiTest::TearDown();
    }

    AnimatorTesting::FakeControllerPlayable fake;
    HumanoidFixture::Loaded loaded;
    ::Avatar* avatar = nullptr;
    AnimatorController* controller = nullptr;
    ::Animator* native = nullptr;
    OrvaneEngine::AnimatorRef animator;
};

int ZlibHash(const std::string& text)
{
    return int(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

TEST_F(AnimatorScriptTest, NamesHashAsZlibsCrcOfTheirBytesAndNullAndEmptyAreZero)
{
    EXPECT_EQ(OrvaneEngine::AnimatorRef::StringToHash(static_cast<MonoString*>(nullptr)), 0);
    EXPECT_EQ(OrvaneEngine::AnimatorRef::StringToHash(std::string()), 0);
    for (const std::string name : {"Idle", "Base Layer.Run", "L\xC3\xA4uft", "\xE8\xB7\x91"})
        EXPECT_EQ(OrvaneEngine::AnimatorRef::StringToHash(name), ZlibHash(name)) << name;
}

TEST_F(AnimatorScriptTest, ParametersGoByHashAndAFailureReturnsZeroWithoutRaising)
{
    fake.parameters[ZlibHash("Speed")] = {AnimatorTesting::FakeControllerPlayable::kFloat, 0.0f, false};
    fake.parameters[ZlibHash("Jump")] = {AnimatorTesting::FakeControllerPlayable::kTrigger, 0.0f, false};
    fake.parameters[ZlibHash("Driven")] = {AnimatorTesting::FakeControllerPlayable::kFloat, 0.0f, true};
    animator.SetFloat("Speed", 0.75f);
    EXPECT_EQ(animator.GetFloat(ZlibHash("Speed")), 0.75f);
    animator.SetTrigger("Jump");
    EXPECT_EQ(fake.parameters[ZlibHash("Jump")].value, 1.0f);
    animator.ResetTrigger(ZlibHash("Jump"));
    EXPECT_EQ(fake.parameters[ZlibHash("Jump")].value, 0.0f);
    EXPECT_TRUE(animator.IsParameterControlledByCurve("Driven"));
    EXPECT_FALSE(animator.IsParameterControlledByCurve("Speed"));
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy(
                  [&]
                  {
                      EXPECT_EQ(animator.GetInteger("Speed"), 0) << "a float read as an integer";
                      EXPECT_FALSE(animator.GetBool("Nothing"));
                      animator.SetFloat("Driven", 3.0f);
                  }),
              "");
    EXPECT_EQ(fake.parameters[ZlibHash("Driven")].value, 0.0f) << "a curve's parameter is not written";
}

TEST_F(AnimatorScriptTest, TheParameterListComesFromTheControllerAndAnIndexPastItRaises)
{
    EXPECT_EQ(animator.get_parameterCount(), 0);
    EXPECT_TRUE(animator.get_parameters().empty());
    ::AnimatorControllerParameter speed;
    speed.m_Name = "Speed";
    speed.m_Type = int32_t(OrvaneEngine::AnimatorControllerParameterType::Float);
    speed.m_DefaultFloat = 0.5f;
    ::AnimatorControllerParameter lit;
    lit.m_Name = "Lit";
    lit.m_Type = int32_t(OrvaneEngine::AnimatorControllerParameterType::Bool);
    lit.m_DefaultBool = true;
    fake.parameterList = {speed, lit};
    EXPECT_EQ(animator.get_parameterCount(), 2);
    std::vector<ScriptRef<OrvaneEngine::AnimatorControllerParameter>> listed = animator.get_parameters();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]->get_name(), "Speed");
    EXPECT_EQ(listed[0]->get_defaultFloat(), 0.5f);
    EXPECT_EQ(listed[1]->get_type(), OrvaneEngine::AnimatorControllerParameterType::Bool);
    EXPECT_TRUE(listed[1]->get_defaultBool());
    EXPECT_EQ(animator.GetParameter(1)->get_name(), "Lit");
    for (int index : {-1, 2})
        EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { animator.GetParameter(index); }), "") << index;
    fake.initialized = false;
    EXPECT_EQ(animator.get_parameterCount(), 0) << "an uninitialised controller lists nothing";
}

TEST_F(AnimatorScriptTest, VectorsAndQuaternionsAnswerWithoutAskingTheAnimator)
{
    fake.parameters[ZlibHash("Aim")] = {AnimatorTesting::FakeControllerPlayable::kFloat, 2.0f, false};
    const OrvaneEngine::Vector3 v = animator.GetVector("Aim");
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(animator.GetQuaternion(ZlibHash("Aim")).w, 1.0f);
    animator.SetVector("Aim", {5.0f, 5.0f, 5.0f});
    animator.SetQuaternion(ZlibHash("Aim"), {1.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(fake.parameters[ZlibHash("Aim")].value, 2.0f);
    DestroyObjectHighLevel(native);
    EXPECT_EQ(animator.GetVector(1).x, 0.0f) << "not even a destroyed animator is consulted";
}

TEST_F(AnimatorScriptTest, TheOverloadsFillTheirDefaults)
{
    const int idle = ZlibHash("Idle");
    animator.Play("Idle");
    animator.Play(idle, 1);
    animator.PlayInFixedTime(idle);
    animator.CrossFade("Idle", 0.3f);
    animator.CrossFadeInFixedTime(idle, 0.25f);
    animator.ForceStateNormalizedTime(0.5f);
    const std::string h = std::to_string(idle);
    EXPECT_EQ(fake.journal,
              (std::vector<std::string>{"GotoState -1 " + h + " -inf", "GotoState 1 " + h + " -inf",
                                        "GotoStateInFixedTime -1 " + h + " -inf", "GotoState -1 " + h + " -inf",
                                        "GotoStateInFixedTime -1 " + h + " 0.000000", "GotoState 0 0 0.500000"}));
}

TEST_F(AnimatorScriptTest, AnimatePhysicsReadsTheUpdateMode)
{
    struct Case
    {
        OrvaneEngine::AnimatorUpdateMode mode;
        bool animatePhysics;
    };
    for (const Case& c : {Case{OrvaneEngine::AnimatorUpdateMode::Normal, false},
                          Case{OrvaneEngine::AnimatorUpdateMode::AnimatePhysics, true},
                          Case{OrvaneEngine::AnimatorUpdateMode::UnscaledTime, false}})
    {
        animator.set_updateMode(c.mode);
        EXPECT_EQ(animator.get_animatePhysics(), c.animatePhysics) << int(c.mode);
    }
    animator.set_animatePhysics(true);
    EXPECT_EQ(int(native->GetUpdateMode()), 1);
    animator.set_animatePhysics(false);
    EXPECT_EQ(int(native->GetUpdateMode()), 0);
}

TEST_F(AnimatorScriptTest, LookAtWeightDefaultsAndTheIKPassWarning)
{
    ASSERT_TRUE(native->Prepare() || native->GetAvatarDataSet().m_IsInitialized);
    native->BeginIKPass();
    animator.SetLookAtWeight(1.0f);
    native->EndIKPass();
    float lanes[4];
    native->GetAvatarDataSet().m_AvatarOutput->m_HumanPose->m_LookAtWeight.store(lanes);
    EXPECT_EQ(lanes[0], 0.5f) << "clamp";
    EXPECT_EQ(lanes[1], 0.0f) << "body";
    EXPECT_EQ(lanes[2], 1.0f) << "head";
    EXPECT_EQ(lanes[3], 0.0f) << "eyes";

    AnimationLogRecorder log;
    animator.set_logWarnings(false);
    animator.SetIKPositionWeight(OrvaneEngine::AvatarIKGoal::LeftHand, 1.0f);
    EXPECT_TRUE(AnimationLogRecorder::Entries().empty());
    animator.set_logWarnings(true);
    animator.SetIKPositionWeight(OrvaneEngine::AvatarIKGoal::LeftHand, 1.0f);
    EXPECT_EQ(AnimationLogRecorder::Entries().size(), 1u) << "outside the IK pass: one warning";
    AnimationLogRecorder::Entries().clear();
    animator.SetLookAtWeightInternal(0.5f);
    EXPECT_TRUE(AnimationLogRecorder::Entries().empty()) << "the internal form does not check";
}

TEST_F(AnimatorScriptTest, ADestroyedAnimatorRaisesAndControlIsNeverClaimed)
{
    EXPECT_FALSE(animator.IsControlled(OrvaneEngine::ScriptTransformOf(&loaded.root->GetComponentTransform())));
    animator.set_speed(2.0f);
    EXPECT_EQ(animator.get_speed(), 2.0f);
    EXPECT_EQ(OrvaneEngine::FaceOf<OrvaneEngine::AnimatorRef>(native).get_avatar(), OrvaneEngine::Avatar::From(avatar));
    DestroyObjectHighLevel(native);
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { animator.SetTrigger("Jump"); }, [&] { animator.get_speed(); },
                                            [&] { animator.Play(0); }})
        EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy(call).find("NullReferenceException"), std::string::npos);
}
TEST_F(AnimatorScriptTest, TheRecorderMembersReachTheAnimatorAndTheTimeSettersDoNothing)
{
    EXPECT_EQ(animator.get_playbackTime(), -1.0f) << "outside playback";
    EXPECT_EQ(animator.get_recorderStartTime(), -1.0f);
    animator.StartRecording(0);
    EXPECT_EQ(animator.get_recorderModeValue(), OrvaneEngine::AnimatorRecorderMode::Record);
    animator.StopRecording();
    animator.StartPlayback();
    EXPECT_EQ(animator.get_recorderModeValue(), OrvaneEngine::AnimatorRecorderMode::Playback);
    animator.StopPlayback();
    EXPECT_EQ(animator.get_recorderModeValue(), OrvaneEngine::AnimatorRecorderMode::Offline);
    DestroyObjectHighLevel(native);
    EXPECT_EQ(ScriptingApiTesting::ScriptExceptionRaisedBy(
                  [&]
                  {
                      animator.set_recorderStartTime(1.0f);
                      animator.set_recorderStopTime(2.0f);
                  }),
              "")
        << "no check either";
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { animator.get_recorderStartTime(); })
                  .find("NullReferenceException"),
              std::string::npos);
}
} // namespace AnimatorScriptTests
