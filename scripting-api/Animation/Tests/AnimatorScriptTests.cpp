// The animator's script face over a real animator whose controller playables are fakes: the
// overloads' defaults reach the animator, hashes are zlib's CRC-32 of the UTF-8 bytes, vectors
// and parameters the controller cannot hold never reach it, and the IK members warn outside the
// IK pass. Compiled alone: it includes the controller headers (see the folder's list).
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/FakeControllerPlayable.h"
#include "Runtime/Animation/Testing/HumanoidFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/human/humanpose.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/Animation/Avatar.h"
#include "scripting-api/Animation/StateMachineBehaviour.h"
#include "scripting-api/EngineClassRegistration.h"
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
        // The fake goes in before the animator receives its controller, so that the playable the
        // animator works with is the one the tests fill and inspect.
        AnimatorTesting::InstallFakeControllers(nullptr, {&fake});
        loaded = HumanoidFixture::Load();
        avatar = static_cast<::Avatar*>(Object::Produce(::Avatar::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        // BuildAvatar answers with an error text, and an empty one means success. A failure here
        // ends SetUp, and gtest then skips the test body, so no test runs on a half-built
        // animator.
        ASSERT_EQ(AvatarBuilder::BuildAvatar(*avatar, *loaded.root, false, loaded.description,
                                             HumanoidFixture::HumanOptions()),
                  "");
        controller = static_cast<AnimatorController*>(
            Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        // The sample data is built with the controller's own allocator, since the controller is
        // what holds it afterwards.
        controller->SetController(torvik_testing::SampleController(controller->GetAllocator()), 0);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        native = static_cast<::Animator*>(AddComponent(*loaded.root, "Animator"));
        native->SetAvatar(avatar);
        native->SetRuntimeAnimatorController(controller);
        // The face is taken last, from the finished native component. Tests act through the face
        // and check the result on native or on fake.
        animator = OrvaneEngine::FaceOf<OrvaneEngine::AnimatorRef>(native);
    }
    void TearDown() override
    {
        // The list installed in SetUp points at a member of this fixture, so it is emptied before
        // the fixture and its fake are destroyed.
        AnimatorTesting::InstallFakeControllers(nullptr, {});
        ScriptingApiTesting::ScriptingApiTest::TearDown();
    }

    // Tests write parameters, layers and behaviours straight into the fake, and read back from it
    // what the animator passed on.
    AnimatorTesting::FakeControllerPlayable fake;
    HumanoidFixture::Loaded loaded;
    ::Avatar* avatar = nullptr;
    AnimatorController* controller = nullptr;
    ::Animator* native = nullptr;
    OrvaneEngine::AnimatorRef animator;
};

int ZlibHash(const std::string& text)
{
    // The hash runs over bytes and not characters, starting from 0. zlib returns an unsigned value
    // and script hashes are signed, so the cast keeps the bits and may give a negative number.
    return int(crc32(0, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

TEST_F(AnimatorScriptTest, NamesHashAsZlibsCrcOfTheirBytesAndNullAndEmptyAreZero)
{
    // The cast picks the managed string overload, since a bare nullptr would not say which
    // overload is meant.
    EXPECT_EQ(OrvaneEngine::AnimatorRef::StringToHash(static_cast<MonoString*>(nullptr)), 0);
    EXPECT_EQ(OrvaneEngine::AnimatorRef::StringToHash(std::string()), 0);
    // The last two names hold multi-byte UTF-8: the third is 6 bytes for 5 characters and the
    // fourth is 3 bytes for one. A hash taken over characters would pass for the first two names
    // and fail here.
    for (const std::string name : {"Idle", "Base Layer.Run", "L\xC3\xA4uft", "\xE8\xB7\x91"})
        EXPECT_EQ(OrvaneEngine::AnimatorRef::StringToHash(name), ZlibHash(name)) << name;
}

TEST_F(AnimatorScriptTest, ParametersGoByHashAndAFailureReturnsZeroWithoutRaising)
{
    // Each fake parameter is a type, a current value and a flag that says whether a curve drives
    // it. Only "Driven" has the flag set.
    fake.parameters[ZlibHash("Speed")] = {AnimatorTesting::FakeControllerPlayable::kFloat, 0.0f, false};
    fake.parameters[ZlibHash("Jump")] = {AnimatorTesting::FakeControllerPlayable::kTrigger, 0.0f, false};
    fake.parameters[ZlibHash("Driven")] = {AnimatorTesting::FakeControllerPlayable::kFloat, 0.0f, true};
    // The value is written by name and read by hash, so the two overloads must arrive at the same
    // entry.
    animator.SetFloat("Speed", 0.75f);
    EXPECT_EQ(animator.GetFloat(ZlibHash("Speed")), 0.75f);
    animator.SetTrigger("Jump");
    // The fake keeps a trigger as a number: 1 once set, 0 once reset.
    EXPECT_EQ(fake.parameters[ZlibHash("Jump")].value, 1.0f);
    animator.ResetTrigger(ZlibHash("Jump"));
    EXPECT_EQ(fake.parameters[ZlibHash("Jump")].value, 0.0f);
    EXPECT_TRUE(animator.IsParameterControlledByCurve("Driven"));
    EXPECT_FALSE(animator.IsParameterControlledByCurve("Speed"));
    // An empty result means that nothing was raised. The three calls cover a wrong type, an
    // unknown name and a write to a parameter driven by a curve.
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
    // The descriptions live in a list of their own, apart from the map of current values that the
    // getters and setters use.
    fake.parameterList = {speed, lit};
    EXPECT_EQ(animator.get_parameterCount(), 2);
    std::vector<ScriptRef<OrvaneEngine::AnimatorControllerParameter>> listed = animator.get_parameters();
    // The size is asserted before the elements are read, because indexing a shorter vector would
    // be undefined behaviour.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]->get_name(), "Speed");
    EXPECT_EQ(listed[0]->get_defaultFloat(), 0.5f);
    EXPECT_EQ(listed[1]->get_type(), OrvaneEngine::AnimatorControllerParameterType::Bool);
    EXPECT_TRUE(listed[1]->get_defaultBool());
    EXPECT_EQ(animator.GetParameter(1)->get_name(), "Lit");
    // With two parameters the valid indices are 0 and 1, so -1 and 2 are the nearest values
    // outside on each side. Each must raise instead of returning null.
    for (int index : {-1, 2})
        EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { animator.GetParameter(index); }), "") << index;
    // The list still holds two entries, so the count of 0 comes from the initialised state and not
    // from an empty list.
    fake.initialized = false;
    EXPECT_EQ(animator.get_parameterCount(), 0) << "an uninitialised controller lists nothing";
}

TEST_F(AnimatorScriptTest, VectorsAndQuaternionsAnswerWithoutAskingTheAnimator)
{
    // The parameter exists and holds 2, so a getter that did ask the controller would have
    // something other than zero to find.
    fake.parameters[ZlibHash("Aim")] = {AnimatorTesting::FakeControllerPlayable::kFloat, 2.0f, false};
    const OrvaneEngine::Vector3 v = animator.GetVector("Aim");
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    // The quaternion getter answers with w = 1, the identity, and not with all zeros as the vector
    // getter does.
    EXPECT_EQ(animator.GetQuaternion(ZlibHash("Aim")).w, 1.0f);
    animator.SetVector("Aim", {5.0f, 5.0f, 5.0f});
    animator.SetQuaternion(ZlibHash("Aim"), {1.0f, 0.0f, 0.0f, 0.0f});
    // Neither setter reached the controller: the value is still the 2 it started with, not 5 or 1.
    EXPECT_EQ(fake.parameters[ZlibHash("Aim")].value, 2.0f);
    DestroyObjectHighLevel(native);
    // Members that do reach the animator raise a NullReferenceException once it is destroyed; this
    // one still returns its fixed zero.
    EXPECT_EQ(animator.GetVector(1).x, 0.0f) << "not even a destroyed animator is consulted";
}

TEST_F(AnimatorScriptTest, TheOverloadsFillTheirDefaults)
{
    const int idle = ZlibHash("Idle");
    // Each call leaves out a different set of trailing arguments, and the journal below shows what
    // was filled in. Calls by name and by hash are mixed because both must end in the same hash.
    animator.Play("Idle");
    animator.Play(idle, 1);
    animator.PlayInFixedTime(idle);
    animator.CrossFade("Idle", 0.3f);
    animator.CrossFadeInFixedTime(idle, 0.25f);
    animator.ForceStateNormalizedTime(0.5f);
    const std::string h = std::to_string(idle);
    // An entry reads as command, layer, state hash and time. A missing layer becomes -1 and a
    // missing time minus infinity, but CrossFadeInFixedTime fills in 0 instead.
    // ForceStateNormalizedTime(0.5) becomes layer 0, hash 0 and time 0.5. The fade lengths 0.3 and
    // 0.25 do not show in the journal.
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
    // UnscaledTime is in the table because the property must be true for one mode alone, not for
    // each mode other than Normal.
    for (const Case& c : {Case{OrvaneEngine::AnimatorUpdateMode::Normal, false},
                          Case{OrvaneEngine::AnimatorUpdateMode::AnimatePhysics, true},
                          Case{OrvaneEngine::AnimatorUpdateMode::UnscaledTime, false}})
    {
        animator.set_updateMode(c.mode);
        EXPECT_EQ(animator.get_animatePhysics(), c.animatePhysics) << int(c.mode);
    }
    // The loop ends in UnscaledTime, which true replaces with mode 1. Setting false then gives
    // mode 0 and does not bring back the mode that was there before.
    animator.set_animatePhysics(true);
    EXPECT_EQ(int(native->GetUpdateMode()), 1);
    animator.set_animatePhysics(false);
    EXPECT_EQ(int(native->GetUpdateMode()), 0);
}

TEST_F(AnimatorScriptTest, LookAtWeightDefaultsAndTheIKPassWarning)
{
    // The look-at weight is read from the avatar output further down, which needs the avatar data
    // to be set up. Either Prepare does that now or it was done earlier, so both outcomes are
    // accepted.
    ASSERT_TRUE(native->Prepare() || native->GetAvatarDataSet().m_IsInitialized);
    // SetLookAtWeight is called between BeginIKPass and EndIKPass, as the IK members expect; the
    // second half of the test shows a call outside the pass.
    native->BeginIKPass();
    animator.SetLookAtWeight(1.0f);
    native->EndIKPass();
    // The four weights sit in one vector, so they are stored to an array to be compared lane by
    // lane. Only the overall weight was passed, which leaves clamp 0.5, body 0, head 1 and eyes 0
    // as the defaults.
    float lanes[4];
    native->GetAvatarDataSet().m_AvatarOutput->m_HumanPose->m_LookAtWeight.store(lanes);
    EXPECT_EQ(lanes[0], 0.5f) << "clamp";
    EXPECT_EQ(lanes[1], 0.0f) << "body";
    EXPECT_EQ(lanes[2], 1.0f) << "head";
    EXPECT_EQ(lanes[3], 0.0f) << "eyes";

    AnimationLogRecorder log;
    // The same call is made twice outside the pass and only this switch differs, so the warning
    // must depend on it.
    animator.set_logWarnings(false);
    animator.SetIKPositionWeight(OrvaneEngine::AvatarIKGoal::LeftHand, 1.0f);
    EXPECT_TRUE(AnimationLogRecorder::Entries().empty());
    animator.set_logWarnings(true);
    animator.SetIKPositionWeight(OrvaneEngine::AvatarIKGoal::LeftHand, 1.0f);
    EXPECT_EQ(AnimationLogRecorder::Entries().size(), 1u) << "outside the IK pass: one warning";
    // The earlier warning is removed so that the next check sees only what the internal form logs.
    AnimationLogRecorder::Entries().clear();
    animator.SetLookAtWeightInternal(0.5f);
    EXPECT_TRUE(AnimationLogRecorder::Entries().empty()) << "the internal form does not check";
}

TEST_F(AnimatorScriptTest, ADestroyedAnimatorRaisesAndControlIsNeverClaimed)
{
    // The animator's own root transform is the likeliest one to be claimed, and the answer is
    // still false while the animator is alive.
    EXPECT_FALSE(animator.IsControlled(OrvaneEngine::ScriptTransformOf(&loaded.root->GetComponentTransform())));
    animator.set_speed(2.0f);
    EXPECT_EQ(animator.get_speed(), 2.0f);
    // A second face made from the same native component leads to the same avatar, so the face
    // itself carries no state that matters here.
    EXPECT_EQ(OrvaneEngine::FaceOf<OrvaneEngine::AnimatorRef>(native).get_avatar(), OrvaneEngine::Avatar::From(avatar));
    DestroyObjectHighLevel(native);
    // The calls cover a parameter, a property, a state change and two layer queries. The face
    // outlives the native component, so each of them has to check for it before going on.
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { animator.SetTrigger("Jump"); }, [&] { animator.get_speed(); },
                                            [&] { animator.Play(0); }, [&] { animator.GetAnimatorTransitionInfo(0); },
                                            [&] { animator.GetNextAnimatorClipInfo(0); }})
        EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy(call).find("NullReferenceException"), std::string::npos);
}
TEST_F(AnimatorScriptTest, TheRecorderMembersReachTheAnimatorAndTheTimeSettersDoNothing)
{
    EXPECT_EQ(animator.get_playbackTime(), -1.0f) << "outside playback";
    EXPECT_EQ(animator.get_recorderStartTime(), -1.0f);
    animator.StartRecording(0);
    EXPECT_EQ(animator.get_recorderModeValue(), OrvaneEngine::AnimatorRecorderMode::Record);
    animator.StopRecording();
    // No frame is evaluated between starting and stopping the recording, and playback mode is
    // entered all the same.
    animator.StartPlayback();
    EXPECT_EQ(animator.get_recorderModeValue(), OrvaneEngine::AnimatorRecorderMode::Playback);
    animator.StopPlayback();
    EXPECT_EQ(animator.get_recorderModeValue(), OrvaneEngine::AnimatorRecorderMode::Offline);
    DestroyObjectHighLevel(native);
    // An empty result means that neither setter looked for the destroyed animator. The getter
    // checked below does look, and raises.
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

TEST_F(AnimatorScriptTest, TransitionAndClipRecordsComeFromTheLayerAndAGoneClipReadsAsNone)
{
    // Asking for a transition when none is running is not an error: it gives a record of zeros.
    OrvaneEngine::AnimatorTransitionInfo none = animator.GetAnimatorTransitionInfo(0);
    EXPECT_EQ(none.get_fullPathHash(), 0) << "outside a transition";
    EXPECT_EQ(none.get_normalizedTime(), 0.0f);
    // This is a reference into the fake, so each change made through it is seen by the next query
    // without installing anything again.
    AnimatorTesting::FakeControllerPlayable::Layer& layer = fake.layers[0];
    layer.inTransition = true;
    // The three hashes are given different numbers so that two fields swapped on the way to the
    // script record would show.
    layer.transition.m_FullPathHash = 11;
    layer.transition.m_NameHash = 22;
    layer.transition.m_UserNameHash = 33;
    layer.transition.m_NormalizedTime = 0.4f;
    layer.transition.m_AnyState = true;
    // Only the exit bit is set, so get_exit must be true and get_entry false.
    layer.transition.m_TransitionType = ::AnimatorTransitionInfo::kExit;
    const OrvaneEngine::AnimatorTransitionInfo taking = animator.GetAnimatorTransitionInfo(0);
    EXPECT_EQ(taking.get_fullPathHash(), 11);
    EXPECT_EQ(taking.get_nameHash(), 22);
    EXPECT_EQ(taking.get_userNameHash(), 33);
    EXPECT_EQ(taking.get_normalizedTime(), 0.4f);
    EXPECT_TRUE(taking.get_anyState());
    EXPECT_TRUE(taking.get_exit());
    EXPECT_FALSE(taking.get_entry());

    auto makeClip = []
    {
        return static_cast<::AnimationClip*>(
            Object::Produce(::AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    };
    ::AnimationClip* walk = makeClip();
    ::AnimationClip* run = makeClip();
    // Each entry pairs a clip's instance id with its weight. The run clip appears in both lists,
    // which shows that the current and next queries do not mix them up.
    layer.currentClips = {{walk->GetInstanceID(), 0.75f}, {run->GetInstanceID(), 0.25f}};
    layer.nextClips = {{run->GetInstanceID(), 1.0f}};
    const std::vector<OrvaneEngine::AnimatorClipInfo> current = animator.GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(current.size(), 2u);
    EXPECT_EQ(current[0].get_clip(), OrvaneEngine::AnimationClip::From(walk));
    EXPECT_EQ(current[0].get_weight(), 0.75f);
    EXPECT_EQ(current[1].get_clip(), OrvaneEngine::AnimationClip::From(run));
    EXPECT_EQ(current[1].get_weight(), 0.25f);
    const std::vector<OrvaneEngine::AnimatorClipInfo> next = animator.GetNextAnimatorClipInfo(0);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].get_clip(), OrvaneEngine::AnimationClip::From(run));
    // Only the clip is destroyed; the layer keeps its entry. The next query therefore still
    // returns two records, the second with its weight of 0.25 but no clip.
    DestroySingleObject(run);
    const std::vector<OrvaneEngine::AnimatorClipInfo> later = animator.GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[1].get_clip(), nullptr) << "the clip is gone";
    EXPECT_EQ(later[1].get_weight(), 0.25f);
    // The vector from the first query is read again after the later one, and its contents have not
    // changed.
    EXPECT_EQ(current[1].get_weight(), 0.25f) << "each call fills a new array";
}

// Two behaviour classes the controller's states may carry.
struct WalkBehaviour : OrvaneEngine::StateMachineBehaviour
{
};
// It shares only the base class with WalkBehaviour, so neither of the two can pass for the other.
struct RunBehaviour : OrvaneEngine::StateMachineBehaviour
{
};

TEST_F(AnimatorScriptTest, BehavioursAreFoundByTheirClassAndAnAnswerOfAnotherClassIsNull)
{
    MonoImage* image = mono_orvane_register_image("AnimatorScriptTests.dll");
    // CppType ties the managed class to the C++ type, which is how the GetBehaviour and
    // GetBehaviours templates get from their type argument to the class that the fake is asked
    // for.
    MonoClass* walkClass = ManagedClassBuilder(image, "AnimatorScriptTests", "WalkBehaviour")
                               .Parent(OrvaneEngine::EngineClass("StateMachineBehaviour"))
                               .CppType<WalkBehaviour>();
    MonoClass* runClass = ManagedClassBuilder(image, "AnimatorScriptTests", "RunBehaviour")
                              .Parent(OrvaneEngine::EngineClass("StateMachineBehaviour"))
                              .CppType<RunBehaviour>();
    // Native behaviours whose script objects are instances of the class.
    std::vector<ScriptRef<MonoObject>> instances;
    // Makes a native behaviour and gives it a new script object of the asked class. The behaviour
    // receives a bare pointer, so the instances list holds a reference to each script object until
    // the test ends.
    auto behaviourOf = [&](MonoClass* klass) -> ::MonoBehaviour*
    {
        auto* behaviour = static_cast<::MonoBehaviour*>(
            Object::Produce(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        instances.emplace_back(mono_object_new(mono_domain_get(), klass));
        behaviour->SetCachedScriptingObject(instances.back().Get());
        return behaviour;
    };
    ::MonoBehaviour* firstWalk = behaviourOf(walkClass);
    ::MonoBehaviour* secondWalk = behaviourOf(walkClass);
    // The fake answers by class, and the order here matters: the single form must return the first
    // entry and the list form must keep both in this order.
    fake.behaviours[walkClass] = {firstWalk, secondWalk};

    EXPECT_EQ(animator.GetBehaviour<WalkBehaviour>(), firstWalk->GetInstance());
    const std::vector<ScriptRef<WalkBehaviour>> walks = animator.GetBehaviours<WalkBehaviour>();
    ASSERT_EQ(walks.size(), 2u);
    EXPECT_EQ(walks[0].Get(), firstWalk->GetInstance());
    EXPECT_EQ(walks[1].Get(), secondWalk->GetInstance());
    // The fake has no entry for the run class, and an absent class gives null or an empty list
    // without raising.
    EXPECT_EQ(animator.GetBehaviour<RunBehaviour>(), nullptr) << "no state has one";
    EXPECT_TRUE(animator.GetBehaviours<RunBehaviour>().empty());

    // A behaviour of another class under the asked class is not handed out as one.
    fake.behaviours[walkClass] = {behaviourOf(runClass)};
    // The fake now answers the walk class with a run behaviour. The typed form compares the class
    // of what it gets and returns null instead of casting it.
    EXPECT_EQ(animator.GetBehaviour<WalkBehaviour>(), nullptr);
    // The internal form does no such check and passes on the one behaviour it was given, so the
    // filtering belongs to the typed form.
    EXPECT_EQ(animator.GetBehavioursInternal(OrvaneEngine::AnimatorRef::TypeObjectOf(typeid(WalkBehaviour))).size(),
              1u);
    // The type is checked before any search, so a null type raises and does not read as "none
    // found".
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { animator.GetBehaviourInternal(nullptr); })
                  .find("NullReferenceException"),
              std::string::npos)
        << "a null type";
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { animator.GetBehavioursInternal(nullptr); })
                  .find("NullReferenceException"),
              std::string::npos);
}
} // namespace AnimatorScriptTests
