// The script faces of the animation playables: input edits on mixers and their refusal on clip
// and controller playables, and a controller's parameters and cross-fades from script.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/generic/crc32.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/Director/AnimationPlayable.h"
#include "scripting-api/Director/AnimatorControllerPlayable.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace AnimationPlayableScriptTests
{
namespace Director = OrvaneEngine::Experimental::Director;

// Gives each test a freshly reset director manager and releases the playables it made through
// Make. Assets from Controller are not tracked, so a test that makes one destroys it itself.
class AnimationPlayableScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        ResetDirectorManagerForTests();
    }
    void TearDown() override
    {
        // The playables go first, while the manager and the scripting fixture they rely on are
        // still up. A test may already have disposed some of them; a second Dispose does nothing.
        for (auto& playable : m_Made)
            playable->Dispose();
        m_Made.clear();
        ResetDirectorManagerForTests();
        ScriptingApiTest::TearDown();
    }
    // Returns a plain pointer for short test code. The reference put in m_Made keeps the script
    // object alive until TearDown, even after the test has disposed it.
    template<class T, class... Args>
    T* Make(Args... args)
    {
        ScriptRef<T> made = Scripting::New<T>(args...);
        m_Made.push_back(ScriptRef<Director::Playable>(made.Get()));
        return made.Get();
    }
    // The sample controller: Speed (float) and Jump (trigger) among its parameters; states 10, 11
    // and 12 on layer 0.
    AnimatorController& Controller()
    {
        auto* asset = static_cast<AnimatorController*>(
            Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        // The controller data is built with the asset's own allocator, so its memory belongs with
        // the asset that holds it.
        asset->SetController(torvik_testing::SampleController(asset->GetAllocator()), 0);
        // Supplies the text for the Speed id, which lets a test read the parameter's name back as
        // a string.
        asset->EditTOS().emplace(torvik_testing::kSampleSpeedID, "Speed");
        for (int i = 0; i < 4; ++i)
            asset->EditAnimationClips().push_back(PPtr<::AnimationClip>(static_cast<::AnimationClip*>(
                Object::Produce(::AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault))));
        // Called last, once the controller, the name and the four clips are all in place.
        asset->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *asset;
    }

    // Held as the base class, so one list serves mixers, clip playables and controller playables
    // alike.
    std::vector<ScriptRef<Director::Playable>> m_Made;
};

TEST_F(AnimationPlayableScriptTest, MixerInputsAreAddedAndReplacedWithTheirWeights)
{
    // AddInput returns the port it filled, so three calls on a new mixer give 0, 1 and 2.
    Director::AnimationMixerPlayable* mixer = Make<Director::AnimationMixerPlayable>();
    EXPECT_EQ(mixer->AddInput(Make<Director::AnimationMixerPlayable>()), 0);
    EXPECT_EQ(mixer->AddInput(Make<Director::AnimationMixerPlayable>()), 1);
    EXPECT_EQ(mixer->AddInput(Make<Director::AnimationMixerPlayable>()), 2) << "a mixer with two inputs adds the third";

    Director::AnimationMixerPlayable* only = Make<Director::AnimationMixerPlayable>();
    // Setting one input on a mixer with three ports does not shrink it. Port 0 takes the new
    // playable with weight 1, while ports 1 and 2 stay but are emptied and drop to weight 0.
    EXPECT_TRUE(mixer->SetInputs(std::vector<Director::AnimationPlayable*>{only}));
    ASSERT_EQ(mixer->get_inputCount(), 3);
    EXPECT_EQ(mixer->GetInput(0), only);
    EXPECT_EQ(mixer->GetInput(1), nullptr);
    EXPECT_EQ(mixer->GetInputWeight(0), 1.0f);
    EXPECT_EQ(mixer->GetInputWeight(1), 0.0f);
    EXPECT_EQ(mixer->GetInputWeight(2), 0.0f);

    // Removing by playable reports a miss with false, while removing by an index past the three
    // ports raises a script exception.
    EXPECT_TRUE(mixer->RemoveInput(only));
    EXPECT_FALSE(mixer->RemoveInput(only)) << "no longer an input";
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { mixer->RemoveInput(7); }), "");
}

TEST_F(AnimationPlayableScriptTest, ClipAndControllerPlayablesRefuseInputs)
{
    auto* native = static_cast<::AnimationClip*>(
        Object::Produce(::AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    OrvaneEngine::AnimationClip* clip = OrvaneEngine::AnimationClip::From(native);
    Director::AnimationClipPlayable* playable = Make<Director::AnimationClipPlayable>(clip);
    EXPECT_EQ(playable->get_clip(), clip);
    playable->set_speed(2.0f);
    EXPECT_EQ(playable->get_speed(), 2.0f);
    Director::AnimationMixerPlayable* other = Make<Director::AnimationMixerPlayable>();
    CapturedLog log;
    // Each refusal has its own failure value, -1 or false, and writes one log entry, so three
    // calls leave three entries and the input count stays 0.
    EXPECT_EQ(playable->AddInput(other), -1);
    EXPECT_FALSE(playable->SetInput(other, 0));
    EXPECT_FALSE(playable->RemoveAllInputs());
    EXPECT_EQ(log.Entries(), 3u);
    EXPECT_EQ(playable->get_inputCount(), 0);

    // Made without a controller asset, which shows that the refusal comes from the kind of
    // playable and not from what it plays.
    Director::AnimatorControllerPlayable* controller = Make<Director::AnimatorControllerPlayable>(nullptr);
    log.Clear();
    EXPECT_EQ(controller->AddInput(other), -1);
    EXPECT_EQ(log.Entries(), 1u);

    // The same clip is listed twice on purpose: every entry gets an input of its own, so the mixer
    // ends up with two.
    std::vector<OrvaneEngine::AnimationClip*> clips = {clip, clip};
    Director::AnimationMixerPlayable* mixer = Make<Director::AnimationMixerPlayable>();
    EXPECT_TRUE(mixer->SetInputs(&clips));
    EXPECT_EQ(mixer->get_inputCount(), 2);
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { mixer->SetInputs(nullptr); }), "");
    // The mixer made these two playables from the clips. They did not pass through Make and
    // TearDown does not know them, so the test disposes them itself.
    for (int i = 0; i < 2; ++i)
        dynamic_cast<Director::Playable*>(mixer->GetInput(i))->Dispose();
}

TEST_F(AnimationPlayableScriptTest, ParametersFromScriptWarnByNameAndReadZeroOnFailure)
{
    AnimatorController& asset = Controller();
    // Starts with no controller and receives the asset through the native node; the parameter
    // calls below rely on IsInitialized being true after that.
    Director::AnimatorControllerPlayable* playable = Make<Director::AnimatorControllerPlayable>(nullptr);
    playable->Native().SetAnimatorController(&asset);
    ASSERT_TRUE(playable->Native().IsInitialized());
    CapturedLog log;
    // An unknown name does not raise: the read gives 0 and the log carries the name that was asked
    // for.
    EXPECT_EQ(playable->GetFloat("Nope"), 0.0f);
    EXPECT_TRUE(log.Contains("Parameter 'Nope' does not exist.")) << log.Text();
    log.Clear();
    // Access by id takes the same route without a name. 0.75 is exact in binary, so the value read
    // back can be compared for equality.
    playable->SetFloat(int(torvik_testing::kSampleSpeedID), 0.75f);
    EXPECT_EQ(playable->GetFloat(int(torvik_testing::kSampleSpeedID)), 0.75f);
    EXPECT_EQ(log.Entries(), 0u);
    // Speed is a float, so using it as a trigger is a type mismatch. The call gave an id and no
    // name, which is why the message shows the hash.
    playable->SetTrigger(int(torvik_testing::kSampleSpeedID));
    EXPECT_TRUE(log.Contains("Parameter type 'Hash 41' does not match."));
    EXPECT_EQ(playable->get_parameterCount(), 5);
    EXPECT_EQ(playable->GetParameter(0)->get_name(), "Speed");
    // Five parameters have the indexes 0 to 4, so 5 is the first one past the end.
    EXPECT_NE(ScriptingApiTesting::ScriptExceptionRaisedBy([&] { playable->GetParameter(5); }), "");
    EXPECT_EQ(Director::AnimatorControllerPlayable::StringToHash("Speed"), int(torvik::crc32("Speed")));
    // Every byte counts, an embedded zero too: the hash the Animator gives the same name.
    const std::string embedded("Spe\0ed", 6);
    EXPECT_EQ(Director::AnimatorControllerPlayable::StringToHash(embedded), int(torvik::crc32(embedded.data(), 6)));
    // The length 6 given above keeps the bytes after the zero in the string. A hash that stopped
    // at the zero would cover just three bytes and equal the hash of Spe.
    EXPECT_NE(Director::AnimatorControllerPlayable::StringToHash(embedded),
              Director::AnimatorControllerPlayable::StringToHash("Spe"));
    DestroySingleObject(&asset);
}

TEST_F(AnimationPlayableScriptTest, CrossFadeKeepsThePlayingStateWhereCrossFadeInFixedTimeStartsAtZero)
{
    AnimatorController& asset = Controller();
    Director::AnimatorControllerPlayable* playable = Make<Director::AnimatorControllerPlayable>(nullptr);
    ::AnimatorControllerPlayable& native = playable->Native();
    native.SetAnimatorController(&asset);
    ASSERT_TRUE(native.IsInitialized());
    native.UpdateGraph(0.1f); // the default state, 10, plays
    // A reference into the live memory of layer 0, so the checks below see what each cross-fade
    // call changes without fetching it again.
    torvik::statemachine::StateMachineMemory& machine = *native.GetMemory().m_ControllerMemory->m_StateMachineMemory[0];

    // Both calls name state 10, which is already playing, with the same duration of 0.25. They
    // differ in the start time used when none is given, and that alone decides whether a
    // transition is requested.
    playable->CrossFade(10, 0.25f);
    EXPECT_FALSE(machine.m_ActiveGotoState) << "from minus infinity to the playing state: nothing";
    playable->CrossFadeInFixedTime(10, 0.25f);
    EXPECT_TRUE(machine.m_ActiveGotoState);
    // The request left for layer 0 shows what the second call stored: a fixed duration of 0.25 and
    // an offset of 0.
    const torvik::statemachine::GotoStateInfo& request = native.GetMemory().m_ControllerInput->m_GotoStateInfos[0];
    EXPECT_TRUE(request.m_FixedDuration);
    EXPECT_EQ(request.m_TimeOffset, 0.0f);
    EXPECT_EQ(request.m_TransitionDuration, 0.25f);
    DestroySingleObject(&asset);
}
} // namespace AnimationPlayableScriptTests

namespace AnimationPlayableScriptTests
{
// An animator playing a script's graph keeps the graph's root and the controller playables in it;
// the script may release either while the animator still holds them.
TEST_F(AnimationPlayableScriptTest, AnAnimatorLetsGoOfTheNodesOfItsGraphThatAScriptReleases)
{
    // The release is tried in two shapes of graph: in the first the released node is the root
    // itself, in the second it is an input and the root outlives it.
    for (const bool underMixer : {false, true})
    {
        SCOPED_TRACE(underMixer ? "the controller playable under a mixer root" : "the controller playable as root");
        Orvane::GameObject& go = CreateGameObject("walker", "Transform", "Animator", nullptr);
        auto* animator = go.QueryComponent<::Animator>();
        ASSERT_NE(animator, nullptr);
        AnimatorController& asset = Controller();
        Director::AnimatorControllerPlayable* node = Make<Director::AnimatorControllerPlayable>(
            static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&asset)));
        Director::AnimationMixerPlayable* mixer = Make<Director::AnimationMixerPlayable>();
        if (underMixer)
        {
            ASSERT_EQ(mixer->AddInput(node), 0);
        }
        ::Playable& root = underMixer ? mixer->NativeOrRaise() : node->NativeOrRaise();
        DirectorManager& manager = GetDirectorManager();
        manager.InsertAndDestroyPendingPlayables();
        animator->Play(&root, nullptr);
        animator->SetPlayable(static_cast<::AnimationPlayable*>(&root));
        // Confirms that the animator really had layers from this node, so the count of 0 after the
        // release is a change and not the starting state.
        ASSERT_TRUE(animator->Prepare());
        ASSERT_GT(animator->GetLayerCount(), 0);

        // Dispose just schedules the node; the manager call after it does the destroying. Both are
        // needed before the animator is asked anything, or the node would still exist.
        node->Dispose();
        manager.InsertAndDestroyPendingPlayables();
        // The released node is not read again: the animator answers as one without it.
        EXPECT_EQ(animator->GetLayerCount(), 0);
        // With the node as root, the animator has lost its root and is no longer initialized, and
        // SetFloat answers 64. Under the mixer the root is still alive, so the animator stays
        // initialized and SetFloat answers 0 although no controller is left.
        EXPECT_EQ(animator->SetFloat(int(torvik_testing::kSampleSpeedID), 1.0f), underMixer ? 0 : 64);
        EXPECT_EQ(animator->IsInitialized(), underMixer);
        animator->Stop();
        // Each round destroys its own object and asset, while the script playables of both rounds
        // stay in m_Made until TearDown.
        DestroyObjectHighLevel(&go, true);
        DestroySingleObject(&asset);
    }
}
} // namespace AnimationPlayableScriptTests
