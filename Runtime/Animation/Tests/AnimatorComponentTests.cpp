// The Animator component: its stored form and the old physics flag, the director stages of
// each update mode, the statistics text, the name hash and the asset-change messages.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/Animation/TorvikUtility.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/torvik/animation/animationset.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace AnimatorComponentTests
{
// Adds one query to the shared animator scene: from a player back to the director stages that will
// run it. The tests compare the returned list as a whole, so a job left behind in an old stage or
// listed twice fails them just as a missing job does.
class AnimatorComponentTest : public AnimatorTesting::AnimatorTest
{
protected:
    // Which stages of the director list a job of this player.
    std::vector<DirectorStage> StagesOf(const DirectorPlayer& player)
    {
        std::vector<DirectorStage> found;
        // Stages are walked in index order and one entry is pushed for each matching job. The
        // result is therefore sorted by stage, and a player with two jobs in one stage appears
        // twice.
        for (int s = 0; s < kDirectorStageCount; ++s)
            for (const ProcessFrameJobGroup& group : GetDirectorManager().GetProcessGroups(DirectorStage(s)))
                for (const DirectorJob& job : group.m_Jobs)
                    if (job.m_Player == &player)
                        found.push_back(DirectorStage(s));
        return found;
    }
};

TEST_F(AnimatorComponentTest, TheStoredFieldsReadBackEveryWay)
{
    Animator& source = MakeAnimator();
    source.SetCullingMode(Animator::kCullingModeCullCompletely);
    source.SetUpdateMode(Animator::kUpdateModeUnscaledTime);
    source.SetApplyRootMotion(true);
    source.SetLinearVelocityBlending(true);
    source.SetHasTransformHierarchy(false);
    source.SetAllowConstantClipSamplingOptimization(false);
    // The second argument makes a new animator on each call, so the values checked below must have
    // come through the stored data wherever they differ from those of a fresh component.
    ObjectTransferTesting::ExpectRoundTripsAllWays<Animator>(
        source, [&] { return &MakeAnimator("copy"); },
        [](Animator& read)
        {
            EXPECT_EQ(read.GetCullingMode(), Animator::kCullingModeCullCompletely);
            EXPECT_EQ(read.GetUpdateMode(), Animator::kUpdateModeUnscaledTime);
            EXPECT_TRUE(read.GetApplyRootMotion());
            EXPECT_TRUE(read.GetLinearVelocityBlending());
            EXPECT_FALSE(read.GetHasTransformHierarchy());
            EXPECT_FALSE(read.GetAllowConstantClipSamplingOptimization());
        });
}

TEST_F(AnimatorComponentTest, VersionTwoDataTurnsItsPhysicsFlagIntoTheUpdateMode)
{
    // With the flag true the reader must end in AnimatePhysics, with it false in Normal. The third
    // row stores true under a name the conversion doesn't know: a missing flag counts as false, so
    // the result is Normal and not the stored mode.
    const struct
    {
        const char* name; // of the old flag's node
        bool stored;
        Animator::UpdateMode read;
    } cases[] = {
        {"m_AnimatePhysics", true, Animator::kUpdateModeAnimatePhysics},
        {"m_AnimatePhysics", false, Animator::kUpdateModeNormal},
        {"m_SomethingElse", true, Animator::kUpdateModeNormal}, // the flag is missing
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.stored ? " true" : " false"));
        Animator& source = MakeAnimator();
        // The old flag's byte stands where the hierarchy flag is now; its update mode field is
        // what the conversion overwrites.
        source.SetHasTransformHierarchy(c.stored);
        // UnscaledTime is none of the expected results, so a reader that kept the stored mode
        // would fail in each of the three rows.
        source.SetUpdateMode(Animator::kUpdateModeUnscaledTime);
        TypeTree old;
        ObjectTransferTesting::GenerateObjectTree(source, old);
        // Node 0 is the root, and its version is what asks for the conversion. The edits here
        // touch only the description of the data; the bytes are written from the source object in
        // its present layout.
        old.GetNode(0).m_Version = 2;
        TypeTreeIterator flag = ObjectTransferTesting::FindNode(old.Root(), "m_HasTransformHierarchy");
        ASSERT_FALSE(flag.IsNull());
        // Only the name changes. The node keeps its type, size and place, so the tree still fits
        // the bytes written below.
        old.AssignNameString(flag, c.name);
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);

        Animator& read = MakeAnimator("old");
        ObjectTransferTesting::SafeReadObject(read, old, bytes);
        EXPECT_EQ(read.GetUpdateMode(), c.read);
    }
}

TEST_F(AnimatorComponentTest, ChangingTheUpdateModeWhilePlayingMovesTheStagesAndThePrepareStage)
{
    Animator& animator = MakeAnimator();
    AnimationPlayable root;
    animator.SetPlayable(&root);
    animator.Play(&root, nullptr);
    WarmUp();
    // Playing lists the animator in a begin and an end stage of one update, and the first of the
    // pair is also where its controller prepares. The same pairing is checked again after the mode
    // changes.
    EXPECT_EQ(StagesOf(animator),
              (std::vector<DirectorStage>{DirectorStage::UpdateAnimationBegin, DirectorStage::UpdateAnimationEnd}));
    EXPECT_EQ(animator.GetController()->GetPrepareStage(), DirectorStage::UpdateAnimationBegin);
    EXPECT_EQ(animator.GetController()->GetTimeUpdateMode(), DirectorUpdateMode::DeltaTime);

    animator.SetUpdateMode(Animator::kUpdateModeAnimatePhysics);
    Frame(0.02);
    // The list must equal the new pair exactly: a job still standing in UpdateAnimationBegin after
    // the switch would run the animator twice a frame.
    EXPECT_EQ(StagesOf(animator),
              (std::vector<DirectorStage>{DirectorStage::FixedUpdate, DirectorStage::FixedUpdatePostPhysics}));
    EXPECT_EQ(animator.GetController()->GetPrepareStage(), DirectorStage::FixedUpdate);

    animator.SetUpdateMode(Animator::kUpdateModeUnscaledTime);
    Frame(0.02);
    EXPECT_EQ(StagesOf(animator),
              (std::vector<DirectorStage>{DirectorStage::UpdateAnimationBegin, DirectorStage::UpdateAnimationEnd}));
    // Unscaled time uses the same two stages as the normal mode. What tells the modes apart is the
    // controller's time mode, so that is checked here as well.
    EXPECT_EQ(animator.GetController()->GetTimeUpdateMode(), DirectorUpdateMode::UnscaledDeltaTime);
    // The manager lets go of a stopped graph at its next frame, while the root still lives.
    animator.Stop();
    Frame(0.02);
    animator.SetPlayable(nullptr); // the root dies with this scope
}

TEST_F(AnimatorComponentTest, StatsSayNotInitializedWithoutDataAndSumTheClipsOfAController)
{
    Animator& animator = MakeAnimator();
    EXPECT_EQ(animator.GetStats(), "Not initialized");

    animator.SetRuntimeAnimatorController(&MakeController(3));
    ASSERT_TRUE(animator.IsInitialized());
    // The whole text is compared, line ends included. The controller has four clips, and three
    // generic curves between them, all dense: 3 of 3 gives 100.0%, and 0 of 3 gives 0.0% for the
    // constant and stream shares.
    EXPECT_EQ(animator.GetStats(), "Clip Count: 4\n"
                                   "Curves Pos: 0 Quat: 0 Euler: 0 Scale: 0 Muscles: 0 Generic: 3 PPtr: 0\n"
                                   "Curves Count: 3 Constant: 0 (0.0%) Dense: 3 (100.0%) Stream: 0 (0.0%)\n");
}

TEST_F(AnimatorComponentTest, AssetChangeMessagesDropTheDataAndTheNextPrepareRebuildsIt)
{
    Animator& animator = MakeAnimator();
    AnimatorController& controller = MakeController(2);
    animator.SetRuntimeAnimatorController(&controller);
    ASSERT_TRUE(animator.IsInitialized());
    for (const MessageIdentifier* message : {&kDidModifyAnimatorController, &kDidModifyMotion, &kDidModifyAvatar})
    {
        SCOPED_TRACE(message->messageName);
        MessageData none;
        animator.GetGameObject().SendMessageAny(*message, none);
        EXPECT_FALSE(animator.IsInitialized());
        // Rebuilding at the end of a pass also sets up the next one. Without it the animator would
        // still be empty when the second message arrives, and the check for dropped data would
        // pass whatever that message did.
        EXPECT_TRUE(animator.Prepare());
    }
    // The controller's own change reaches the animator through its user list.
    controller.NotifyObjectUsers(kDidModifyAnimatorController);
    EXPECT_FALSE(animator.IsInitialized());
}

TEST_F(AnimatorComponentTest, AnInactiveAnimatorHasNoDataUntilActivated)
{
    Animator& animator = MakeAnimator("off", false);
    Orvane::GameObject& go = animator.GetGameObject();
    animator.SetRuntimeAnimatorController(&MakeController(1));
    EXPECT_FALSE(animator.IsInitialized());
    // Prepare does not get round the inactive state: it reports failure and builds nothing. The
    // controller set above is kept, though, and the same call succeeds once the object is active.
    EXPECT_FALSE(animator.Prepare());
    go.Activate();
    EXPECT_TRUE(animator.Prepare());
    // Deactivating throws the data away and does not merely pause the updates, so an activated
    // animator has to be prepared anew.
    go.Deactivate(Orvane::kNormalDeactivate);
    EXPECT_FALSE(animator.IsInitialized());
}

TEST_F(AnimatorComponentTest, AnOverrideWithoutBaseIsRefusedAndThePreviousControllerStays)
{
    Animator& animator = MakeAnimator();
    AnimatorController& controller = MakeController(1);
    animator.SetRuntimeAnimatorController(&controller);
    auto& orphan = *ObjectTransferTesting::Produce<AnimatorOverrideController>();
    orphan.SetName("orphan");
    // The recorder starts after the orphan is made and named, so the single entry expected below
    // is the refusal itself.
    AnimationLogRecorder log;
    animator.SetRuntimeAnimatorController(&orphan);
    ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
    EXPECT_EQ(AnimationLogRecorder::Entries()[0].message,
              "Could not set Runtime Animator Controller. The controller orphan is an AnimatorOverrideController "
              "with no AnimatorController to override.");
    // The refusal comes before anything is replaced: the old controller is still set and its data
    // is still built.
    EXPECT_EQ(animator.GetRuntimeAnimatorController(), &controller);
    EXPECT_TRUE(animator.IsInitialized());
}

TEST_F(AnimatorComponentTest, StringToHashIsTheCrcOfTheUtf8BytesAndNullIsZero)
{
    EXPECT_EQ(ScriptingStringToCRC32(nullptr), 0u);
    // The texts include UTF-8 sequences of two, three and four bytes, so a hash over wider
    // characters would give other values. One literal is split because a hex escape takes in all
    // hex digits that follow it: written as one piece, the "be" after \xBC would become part of
    // the escape.
    for (const char* text : {"", "Walk", "Base Layer.Run",
                             "Sprung\xC3\xBC"
                             "ber",
                             "\xE8\xB5\xB0\xE8\xB7\xAF", "\xF0\x9F\x8F\x83 run"})
    {
        SCOPED_TRACE(text);
        const std::string bytes(text);
        // The expected value comes from zlib, independently of the engine's own hash. The inner
        // call returns the starting value, and the size leaves out the terminating zero.
        const uLong expected =
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
        EXPECT_EQ(ScriptingStringToCRC32(scripting_string_new(bytes)), uint32_t(expected));
    }
}
} // namespace AnimatorComponentTests

namespace AnimatorComponentTests
{
TEST_F(AnimatorComponentTest, ClassSetUpNamesTheSevenBehaviourCallbacksAndADomainReloadDropsBindings)
{
    const char* names[] = {"OnStateEnter", "OnStateExit",         "OnStateUpdate",     "OnStateMove",
                           "OnStateIK",    "OnStateMachineEnter", "OnStateMachineExit"};
    // Slot 21 maps to names[0] and slot 27 to names[6]. The numbers are written out so that a
    // callback name inserted before these in the engine's table shows up here as a shift.
    for (int slot = 21; slot <= 27; ++slot)
        EXPECT_STREQ(GetScriptMethodName(slot), names[slot - 21]) << slot;

    Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(&MakeController(1));
    ASSERT_TRUE(animator.IsInitialized());
    // The callback is invoked by hand, so its handlers run without a real reload. The animator has
    // to drop what it built, and the next Prepare has to succeed again.
    GlobalCallbacks::Get().didReloadMonoDomain.Invoke();
    EXPECT_FALSE(animator.IsInitialized());
    EXPECT_TRUE(animator.Prepare());
}
} // namespace AnimatorComponentTests

namespace AnimatorComponentTests
{
TEST_F(AnimatorComponentTest, AnOverrideOfTheSameBaseKeepsTheControllerPlayableAndAnotherControllerRebuilds)
{
    Animator& animator = MakeAnimator();
    animator.SetAvatar(&MakeAvatar(false));
    AnimatorController& base = MakeController(1);
    animator.SetRuntimeAnimatorController(&base);
    AnimatorControllerPlayable* playable = animator.GetControllerPlayable();
    ASSERT_NE(playable, nullptr);
    // Kept to compare addresses later. The same pointer after the override is set shows that the
    // state machine memory was carried over and not rebuilt with equal contents.
    const torvik::animation::ControllerMemory* memory = playable->GetMemory().m_ControllerMemory;
    ASSERT_GE(playable->GetLayerCount(), 2);
    animator.SetLayerWeight(1, 0.3f); // state the override must keep

    auto& override = *ObjectTransferTesting::Produce<AnimatorOverrideController>();
    override.SetName("variant");
    // The base has to be in place before the animator is given the override; without one it would
    // be refused, as an earlier test shows.
    override.SetAnimatorController(PPtr<RuntimeAnimatorController>(&base));
    override.AwakeFromLoad(kDefaultAwakeFromLoad);
    animator.SetRuntimeAnimatorController(&override);
    EXPECT_EQ(animator.GetRuntimeAnimatorController(), &override);
    EXPECT_EQ(animator.GetControllerPlayable(), playable);
    EXPECT_EQ(playable->GetMemory().m_ControllerMemory, memory); // the state machines keep their state
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(1), 0.3f);
    EXPECT_TRUE(animator.IsInitialized());

    AnimatorController& other = MakeController(2);
    animator.SetRuntimeAnimatorController(&other);
    EXPECT_TRUE(animator.IsInitialized());
    ASSERT_NE(animator.GetControllerPlayable(), nullptr);
    // The new playable is known by the controller it plays, not by its address. The pointer taken
    // at the start isn't used from here on, since the rebuild may have freed it.
    EXPECT_EQ(animator.GetControllerPlayable()->GetAnimatorController(), &other);
    EXPECT_NE(animator.GetLayerWeight(1), 0.3f); // fresh memory
}
} // namespace AnimatorComponentTests

namespace AnimatorComponentTests
{
TEST_F(AnimatorComponentTest, AScriptGraphIsBoundFromTheClipsItPlaysAndATopologyChangeRebuildsOnlyMissingData)
{
    Animator& animator = MakeAnimator();
    AnimatorController& source = MakeController(2); // for its clip with a runtime asset
    AnimationClip* walk = source.EditAnimationClips()[1];
    AnimationClipPlayable clipNode;
    clipNode.SetClip(walk);
    animator.SetPlayable(&clipNode);
    // Setting the graph's root binds nothing by itself. Prepare collects the clips of the graph
    // and builds the data from them.
    EXPECT_FALSE(animator.IsInitialized());
    EXPECT_TRUE(animator.Prepare());
    ASSERT_NE(animator.GetBindingsDataSet().m_AnimationSetBindings, nullptr);
    // The source controller is not set on this animator, so both bindings must come from the clip
    // that the node plays.
    EXPECT_EQ(animator.GetBindingsDataSet().m_AnimationSetBindings->genericBindingsSize, 2u);
    EXPECT_TRUE(clipNode.IsAllocated());

    // The clip's change reaches the animator through its user list and drops the data.
    walk->GetUserList().SendMessage(kDidModifyMotion);
    EXPECT_FALSE(animator.IsInitialized());
    FrameData frame;
    // The data has just been dropped, so the topology change finds it missing and builds it again
    // without a call to Prepare.
    animator.PostProcessTopologyChangeMultithreaded(frame, &clipNode, 0);
    EXPECT_TRUE(animator.IsInitialized());
    // The node lives on the test's stack while the animator lives on until the fixture ends, so
    // the animator has to let go of it first.
    animator.SetPlayable(nullptr);
}
} // namespace AnimatorComponentTests

namespace AnimatorComponentTests
{
TEST_F(AnimatorComponentTest, TheLayerMixerTakesEachLayersValueMaskAndRootMotionFlagFromTheBindings)
{
    Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(&MakeController(1));
    ASSERT_TRUE(animator.IsInitialized());
    AnimationLayerMixerPlayable* mixer = animator.GetControllerPlayable()->GetLayerMixer();
    ASSERT_NE(mixer, nullptr);
    const torvik::animation::ControllerBindingConstant& binding =
        *animator.GetBindingsDataSet().m_GenericBindingConstant->controllerBindingConstant;
    // An empty mixer would let the loop below pass without checking anything.
    ASSERT_GT(mixer->GetInputCount(), 0);
    for (int i = 0; i < mixer->GetInputCount(); ++i)
    {
        SCOPED_TRACE(i);
        // The masks are compared as pointers: the mixer refers to the masks of the animation set
        // and has no copy. Two null pointers would also be equal, which is why the next line asks
        // for a mask that isn't null.
        EXPECT_EQ(mixer->GetParameters(unsigned(i)).m_ValueMask, binding.animationSet->m_LayerMasks[i]);
        EXPECT_NE(mixer->GetParameters(unsigned(i)).m_ValueMask, nullptr);
        EXPECT_EQ(mixer->GetParameters(unsigned(i)).m_RootMotion, binding.layerRootMotionMask[i] != 0);
    }
}
} // namespace AnimatorComponentTests

namespace AnimatorComponentTests
{
TEST_F(AnimatorComponentTest, AClipDestroyedUnderAScriptGraphLeavesItsNodeWithoutAClipAtTheNextBind)
{
    Animator& animator = MakeAnimator();
    AnimatorController& source = MakeController(2);
    AnimationClip* walk = source.EditAnimationClips()[1];
    AnimationClipPlayable clipNode;
    clipNode.SetClip(walk);
    animator.SetPlayable(&clipNode);
    ASSERT_TRUE(animator.Prepare());
    ASSERT_EQ(animator.GetBindingsDataSet().m_AnimationSetBindings->genericBindingsSize, 2u);
    EXPECT_EQ(clipNode.GetLiveClip(), walk);

    // The animator hears of it and drops its data; the node still holds the freed clip's address.
    DestroySingleObject(walk);
    EXPECT_FALSE(animator.IsInitialized());
    // GetLiveClip reports the loss straight after the destruction. GetClip is asked only after the
    // next bind, because that bind is what clears the pointer held in the node.
    EXPECT_EQ(clipNode.GetLiveClip(), nullptr);

    // The next frame's bind asks the graph for its clips: none is left to bind.
    EXPECT_TRUE(animator.Prepare());
    EXPECT_EQ(clipNode.GetClip(), nullptr);
    // A graph without clips still binds: Prepare succeeds and the animation set exists, with no
    // bindings in it.
    EXPECT_EQ(animator.GetBindingsDataSet().m_AnimationSetBindings->genericBindingsSize, 0u);
    animator.SetPlayable(nullptr);
}
} // namespace AnimatorComponentTests

namespace AnimatorComponentTests
{
TEST_F(AnimatorComponentTest, AScriptGraphConnectedIntoACycleIsBoundAndEvaluatedDownToTheDepthBound)
{
    AnimationLogRecorder log;
    Animator& animator = MakeAnimator();
    AnimatorController& source = MakeController(2);
    AnimationClip* walk = source.EditAnimationClips()[1];
    AnimationMixerPlayable a;
    AnimationMixerPlayable b;
    AnimationClipPlayable clipNode;
    clipNode.SetClip(walk);
    clipNode.SetPlayState(PlayState::Playing);
    // a plays the clip and b; b plays a.
    ASSERT_TRUE(Playable::Connect(&clipNode, &a, -1, -1));
    // The two connections into a give it inputs 0 and 1, which the weights below address.
    ASSERT_TRUE(Playable::Connect(&b, &a, -1, -1));
    ASSERT_TRUE(Playable::Connect(&a, &b, -1, -1));
    a.SetInputWeight(0, 0.5f);
    a.SetInputWeight(1, 0.5f);
    animator.SetPlayable(&a);
    ASSERT_TRUE(animator.Prepare());
    // Going round the cycle may reach the clip more than once, yet its two bindings are counted
    // once.
    EXPECT_EQ(animator.GetBindingsDataSet().m_AnimationSetBindings->genericBindingsSize, 2u);
    EXPECT_TRUE(clipNode.IsAllocated());
    // The recorder was started before the graph was connected, so the message is found whether
    // connecting or binding wrote it.
    const std::vector<std::string> messages = AnimationLogRecorder::Messages();
    EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                           [](const std::string& m) { return m.find("connected in a cycle") != std::string::npos; }),
              messages.end());

    PlayableController clock;
    const dynamic_array<DirectorJob> jobs = JobsOn(clock, {&animator});
    for (int frame = 0; frame < 3; ++frame)
    {
        // The last time is moved up before the time advances, so each of the three updates sees a
        // step of 1/30 s. The jobs run on a local controller, without the manager's frame loop.
        clock.GetFrameData().m_LastTime = clock.GetFrameData().m_Time;
        clock.GetFrameData().m_Time += 1.0 / 30.0;
        Animator::UpdateAvatars(jobs, true, true, true);
    }
    EXPECT_TRUE(animator.IsInitialized());
    animator.SetPlayable(nullptr);
    // Each mixer holds the other as an input. All inputs are cut before the scope ends, because
    // otherwise the first mixer destroyed would leave its address in the one that remains.
    for (Playable* node : {static_cast<Playable*>(&a), static_cast<Playable*>(&b)})
        for (int i = 0; i < node->GetInputCount(); ++i)
            Playable::Disconnect(node, i);
}
} // namespace AnimatorComponentTests
