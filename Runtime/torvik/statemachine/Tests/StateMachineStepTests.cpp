// The state machine step on whole controllers built in code: the playables it builds under the
// layer mixers, transition progress and cross-fade weights, interruption, go-to requests, the
// state machine messages on the clips, mirrored and pose-keeping states, trigger reset and a
// behaviour that de-initialises the animator mid-step.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipOverride.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/Testing/CountingAllocator.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/clipmuscletransfer.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/statemachine/statemachine.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace StateMachineStepTests
{
namespace a = torvik::animation;
namespace sm = torvik::statemachine;
using torvik_testing::BlendNodeSpec;
using torvik_testing::BlendTreeBuilder;
using torvik_testing::ConditionSpec;
using torvik_testing::ControllerBuilder;
using torvik_testing::ControllerRig;
using torvik_testing::LeafSpec;
using torvik_testing::ParameterSpec;
using torvik_testing::StateMachineBuilder;
using torvik_testing::TransitionSpec;

// Parameter ids shared by the controllers and the tests. A test sets a parameter by the same id
// its transition condition or state names, so the values only have to differ from each other.
constexpr uint32_t kGoID = 31, kOtherID = 32, kBlendID = 33, kMirrorID = 34, kSpeedID = 35;
// Message values the tests expect on clips and in the step's output. A state shows kEnter on the
// step that starts it, kUpdate on later steps, and kExit on the step that swaps it out.
constexpr uint32_t kEnter = 25, kExit = 26, kUpdate = 28, kNone = 128;

// Fixture that owns everything a controller needs. The animation set and whatever the rig
// allocates come from heap, whose live count must be back at zero after each test; state, machine
// and controller constants come from blob and are not released one by one. A test builds states
// with State and Leaf, hands them to Play and drives the returned rig step by step.
class StateMachineStepTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        // The object model has to run before MakeClip, which produces AnimationClip objects
        // through it.
        ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses);
        // Clips 0-3 last 1 s, clip 4 lasts 2 s.
        set = a::CreateAnimationSet(5, 1, 0, heap);
        for (uint32_t i = 0; i < 5; ++i)
            set->m_Clips[i].m_Clip = &MakeClip(i == 4 ? 2.0f : 1.0f);
    }
    // The order matters: the rig was built on the set and the heap, so it goes first, then the
    // set, and only then can the heap be expected empty. The object model is shut down last, after
    // everything that points at clips is gone.
    void TearDown() override
    {
        rig.reset();
        a::DestroyAnimationSet(set, heap);
        EXPECT_EQ(heap.LiveCount(), 0u) << "playables or records left behind";
        EXPECT_EQ(heap.BadReleases(), 0);
        ObjectModelTesting::ObjectModelTest::TearDown();
    }

    // Builds a non-legacy clip of the given length. The muscle constant is taken from the clip's
    // own allocator because the clip keeps it, so it does not count in the fixture's heap. With a
    // start time of 0, the stop time is the duration.
    AnimationClip& MakeClip(float duration)
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(false);
        a::ClipMuscleConstant* constant = a::CreateDefaultClipMuscleConstant(clip->GetClipAllocator());
        constant->m_StartTime = 0.0f;
        constant->m_StopTime = duration;
        clip->SetMuscleClip(constant, 100);
        return *clip;
    }

    // A tree with a single leaf, whose argument is an index into set->m_Clips. Leaf(4) therefore
    // gives a 2 s state and the other leaves give 1 s states.
    a::BlendTreeConstant* Leaf(uint32_t clip) { return BlendTreeBuilder::Tree({LeafSpec(clip)}, blob); }

    // One machine of the states in one layer, with a go trigger, another trigger, a blend float,
    // a mirror bool and a speed float.
    ControllerRig& Play(std::vector<sm::StateConstant*> states, std::vector<TransitionSpec> anyState = {},
                        uint32_t defaultState = 0)
    {
        // Any-state transitions are turned into constants first, since the machine constant takes
        // arrays of pointers. Everything built here lives in blob and so outlasts the rig that
        // reads it.
        StateMachineBuilder b(blob);
        std::vector<sm::TransitionConstant*> any;
        for (const TransitionSpec& t : anyState)
            any.push_back(b.Transition(t));
        machine = sm::CreateStateMachineConstant(states.data(), uint32_t(states.size()), defaultState, any.data(),
                                                 uint32_t(any.size()), nullptr, 0, 1, blob);
        // The speed float is the one parameter given a start value, 1. The others are declared
        // without one, and tests set those they depend on.
        constant = ControllerBuilder(blob).Controller({machine}, {{0, 0, 1.0f}},
                                                      {{kGoID, torvik::kTriggerType},
                                                       {kOtherID, torvik::kTriggerType},
                                                       {kBlendID, torvik::kFloatType},
                                                       {kMirrorID, torvik::kBoolType},
                                                       {kSpeedID, torvik::kFloatType, 1.0f}});
        // Replaces any earlier rig, so a reference returned by a previous Play dangles from here
        // on. Tests that loop over cases call Play again inside the loop for this reason. The old
        // rig's allocations return to the same heap, which keeps the leak check valid across
        // passes.
        rig = std::make_unique<ControllerRig>(*constant, set, heap);
        return *rig;
    }

    // Each state gets three ids derived from one number: id 2 also yields 1002 and 2002. The tests
    // rely on the last as the full path id, and a go-to request may name either the plain id or
    // the full path id. A null tree gives a state without motion.
    sm::StateConstant* State(std::vector<TransitionSpec> transitions, a::BlendTreeConstant* tree, uint32_t id)
    {
        return StateMachineBuilder(blob).State(transitions, {tree}, id, id + 1000, id + 2000);
    }

    // A transition that fires when the go trigger is set. The duration is a fraction of the state
    // unless the caller also sets fixedDuration; callers that need another trigger replace the
    // conditions list.
    static TransitionSpec OnGo(uint32_t destination, float duration)
    {
        TransitionSpec t;
        t.destination = destination;
        t.conditions = {ConditionSpec{sm::kConditionModeIf, kGoID}};
        t.duration = duration;
        return t;
    }

    // Null when the mixer is missing, the input is empty or the playable there is not a clip
    // playable, so one null test covers all three cases.
    static AnimationClipPlayable* Clip(AnimationPlayable* stateMixer, int input)
    {
        AnimationPlayable* node = stateMixer != nullptr ? stateMixer->GetAnimationInput(input) : nullptr;
        return node != nullptr ? node->AsClipPlayable() : nullptr;
    }

    // Declared before rig, so it is destroyed after it; members go in reverse order of
    // declaration.
    torvik_testing::CountingAllocator heap;
    torvik::memory::ChainedAllocator blob{8192};
    a::AnimationSet* set = nullptr;
    sm::StateMachineConstant* machine = nullptr;
    a::ControllerConstant* constant = nullptr;
    std::unique_ptr<ControllerRig> rig;
};

TEST_F(StateMachineStepTest, TheFirstStepPlaysTheDefaultStateAtInputZero)
{
    ControllerRig& r = Play({State({}, Leaf(0), 1), State({}, Leaf(4), 2)}, {}, 1);
    // The test raises this flag for the first step and lowers it by hand before the second.
    r.memory->m_FirstEval = 1;
    r.Step(0.5f);
    AnimationPlayable* current = r.Side(0);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(r.Side(1), nullptr);
    EXPECT_EQ(r.LayerMixer()->GetInputWeight(0), 1.0f);
    AnimationClipPlayable* clip = Clip(current, 0);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetClip(), set->m_Clips[4].m_Clip);
    // The clip is paused yet its time goes from 0.5 to 1.0 over the two steps, so it is the state
    // machine step that sets the time, not the playable running by itself.
    EXPECT_EQ(clip->GetPlayState(), PlayState::Paused);
    EXPECT_EQ(current->GetInputWeight(0), 1.0f);
    // A 2 s clip: half a second is a quarter of the state.
    EXPECT_FLOAT_EQ(r.Machine().m_CurrentStatePreviousTime, 0.25f);
    EXPECT_FLOAT_EQ(float(clip->GetClipTime()), 0.5f);
    EXPECT_FLOAT_EQ(r.Machine().m_CurrentStateDuration, 2.0f);
    // The default state was built with id 2, and 2 + 2000 is its full path id.
    EXPECT_EQ(clip->GetFullPathID(), 2002u);
    EXPECT_EQ(clip->GetStateMachineMessage(), kEnter);
    EXPECT_EQ(r.Output().m_CurrentStateMessage, kEnter);
    EXPECT_EQ(r.Machine().m_MotionSetAutoWeightArray[0], 1.0f);

    r.memory->m_FirstEval = 0;
    r.Step(0.5f);
    EXPECT_EQ(r.Side(0), current) << "the state keeps its playables";
    EXPECT_EQ(clip->GetStateMachineMessage(), kUpdate);
    EXPECT_FLOAT_EQ(float(clip->GetClipTime()), 1.0f);
    EXPECT_FLOAT_EQ(float(clip->GetPreviousClipTime()), 0.5f);
}

// A negative duration (a stored transition's, or a script's cross-fade) ends as a zero one does:
// counted down, it would never reach its end, and the layer would stay between the two states.
TEST_F(StateMachineStepTest, AZeroOrNegativeDurationTransitionSwapsStatesAndThePlayablesFollowNextStep)
{
    for (const float duration : {0.0f, -0.5f, -std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(duration);
        ControllerRig& r = Play({State({OnGo(1, duration)}, Leaf(0), 1), State({}, Leaf(1), 2)});
        // Enters state 0 with no trigger set, so that the next step has a running state to leave.
        r.Step(0.1f);
        r.SetBool(kGoID, true);
        // Control value: no transition tests this trigger, so it must survive the step that
        // consumes the go trigger.
        r.SetBool(kOtherID, true);
        r.Step(0.1f);
        // The machine's memory already names state 1 as current, while the layer mixer still has
        // both sides: the old state at input 0 with its exit message and the new one at input 1
        // with its enter message. The step after moves the new side to input 0 without rebuilding
        // it.
        EXPECT_EQ(r.Machine().m_CurrentStateIndex, 1u);
        EXPECT_FALSE(r.Machine().m_InTransition);
        EXPECT_EQ(r.Machine().m_ExitStateIndex, 0u);
        // The trigger the transition used is reset by the controller's step; the other stays set.
        EXPECT_FALSE(r.GetBool(kGoID));
        EXPECT_TRUE(r.GetBool(kOtherID));
        AnimationPlayable* next = r.Side(1);
        ASSERT_NE(next, nullptr) << "the old side is removed at the next step";
        EXPECT_EQ(Clip(r.Side(0), 0)->GetStateMachineMessage(), kExit);
        EXPECT_EQ(Clip(next, 0)->GetStateMachineMessage(), kEnter);
        EXPECT_EQ(r.Output().m_CurrentStateMessage, kExit);

        r.Step(0.1f);
        EXPECT_EQ(r.Side(0), next);
        EXPECT_EQ(r.Side(1), nullptr);
        EXPECT_EQ(Clip(r.Side(0), 0)->GetClip(), set->m_Clips[1].m_Clip);
        EXPECT_EQ(Clip(r.Side(0), 0)->GetStateMachineMessage(), kUpdate);
    }
}

TEST_F(StateMachineStepTest, AFixedTransitionTakenPastItsExitStartsWithThatTimeAlready)
{
    // A 2 s state (speed 0.5); exit at 0.5, fixed 0.5 s; one step of 1.2 s passes the exit by 0.1.
    TransitionSpec t;
    t.destination = 1;
    t.hasExitTime = true;
    t.exitTime = 0.5f;
    t.fixedDuration = true;
    t.duration = 0.5f;
    sm::StateConstant* slow = State({t}, Leaf(0), 1);
    // Half speed stretches the 1 s clip to a 2 s state. The transition has no conditions, so its
    // exit time alone fires it.
    slow->m_Speed = 0.5f;
    ControllerRig& r = Play({slow, State({}, Leaf(1), 2)});
    // 1.2 s of a 2 s state is 0.6, which is 0.1 past the exit, or 0.2 s. That time already counts
    // towards the fade: 0.2 / 0.5 gives 0.4. The next 0.1 s makes it 0.3 / 0.5 = 0.6.
    r.Step(1.2f);
    ASSERT_TRUE(r.Machine().m_InTransition);
    EXPECT_NEAR(r.Machine().m_TransitionTime, 0.4f, 1e-5f);
    EXPECT_NEAR(r.LayerMixer()->GetInputWeight(1), 0.4f, 1e-5f);
    EXPECT_NEAR(r.LayerMixer()->GetInputWeight(0), 0.6f, 1e-5f);
    // Then 0.1 s more of the fixed 0.5 s: 0.2.
    r.Step(0.1f);
    EXPECT_NEAR(r.Machine().m_TransitionTime, 0.6f, 1e-5f);
}

TEST_F(StateMachineStepTest, ANormalisedTransitionCrossFadesTheLayerMixerToTheEnd)
{
    // Half of a 1 s state makes a fade of 0.5 s, so each 0.125 s step below adds a quarter.
    ControllerRig& r = Play({State({OnGo(1, 0.5f)}, Leaf(0), 1), State({}, Leaf(1), 2)});
    r.SetBool(kGoID, true);
    // The step that takes the transition adds no progress: after the next 0.125 s the weight is
    // 0.25, not more. Without an exit time there is no overshoot to carry over.
    r.Step(0.25f);
    ASSERT_TRUE(r.Machine().m_InTransition);
    const struct
    {
        float step;
        float weight;
    } steps[] = {{0.125f, 0.25f}, {0.125f, 0.5f}, {0.125f, 0.75f}};
    for (const auto& s : steps)
    {
        r.Step(s.step);
        EXPECT_FLOAT_EQ(r.LayerMixer()->GetInputWeight(0), 1.0f - s.weight);
        EXPECT_FLOAT_EQ(r.LayerMixer()->GetInputWeight(1), s.weight);
        EXPECT_EQ(Clip(r.Side(0), 0)->GetStateMachineMessage(), kUpdate);
        EXPECT_EQ(Clip(r.Side(1), 0)->GetStateMachineMessage(), kUpdate);
    }
    // The fourth quarter brings the progress to 1, and the swap happens within this same step.
    r.Step(0.125f);
    EXPECT_FALSE(r.Machine().m_InTransition);
    EXPECT_EQ(r.Machine().m_CurrentStateIndex, 1u);
    // The next state ran from the transition's start: 0.5 s of a 1 s clip.
    EXPECT_FLOAT_EQ(r.Machine().m_CurrentStatePreviousTime, 0.5f);
}

TEST_F(StateMachineStepTest, InterruptionSourceNoneTestsNoListWhileTheTransitionRuns)
{
    TransitionSpec any = OnGo(2, 0.5f);
    // Replaces the go condition, so that setting go starts only state 0's transition to state 1
    // and the any-state one waits for the other trigger.
    any.conditions = {ConditionSpec{sm::kConditionModeIf, kOtherID}};
    ControllerRig& r = Play({State({OnGo(1, 0.5f)}, Leaf(0), 1), State({}, Leaf(1), 2), State({}, Leaf(2), 3)}, {any});
    r.SetBool(kGoID, true);
    r.Step(0.1f);
    ASSERT_EQ(r.Machine().m_NextStateIndex, 1u);
    // Makes the any-state transition's condition true in the middle of the fade. The running
    // transition keeps the default interruption source, so the next state must stay 1.
    r.SetBool(kOtherID, true);
    r.Step(0.1f);
    EXPECT_EQ(r.Machine().m_NextStateIndex, 1u);
    EXPECT_FALSE(r.Machine().m_InInterruptedTransition);
    EXPECT_TRUE(r.GetBool(kOtherID)) << "an untested trigger is not consumed";
}

TEST_F(StateMachineStepTest, InterruptionsFollowTheRunningTransitionsSourceAndOrder)
{
    // State 0: [to 1 on go (the running transition), to 2 on other]; state 1: [to 3 on other].
    // Ordered, a pass after the running transition's own pass tests nothing, and its own list
    // only what comes before it.
    const struct
    {
        const char* name;
        // Which lists may interrupt, as used in the table: 1 the source's, 2 the destination's, 3
        // source then destination, 4 destination then source.
        uint32_t source;
        bool ordered;
        uint32_t next; // after "other" is set
        // The state whose list holds the interrupting transition: 0 when the new target is 2, 1
        // when it is 3. It is not checked for the case that is not interrupted.
        int32_t listSource;
    } cases[] = {
        {"source then destination", 3, false, 2, 0},
        {"source then destination, ordered: nothing after the running one", 3, true, 1, 0},
        {"destination then source, ordered: the destination list comes first", 4, true, 3, 1},
        {"destination only", 2, false, 3, 1},
        {"source only", 1, false, 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TransitionSpec running = OnGo(1, 0.5f);
        running.interruptionSource = c.source;
        running.orderedInterruption = c.ordered;
        // Stands after the running transition in state 0's list. With source 3 and ordering on,
        // the source pass stops before reaching it and the destination pass is skipped, so state 1
        // stays next. With source 4, state 1's list comes first and leads to state 3.
        TransitionSpec later = OnGo(2, 0.5f);
        later.conditions = {ConditionSpec{sm::kConditionModeIf, kOtherID}};
        TransitionSpec fromDestination = later;
        fromDestination.destination = 3;
        ControllerRig& r = Play({State({running, later}, Leaf(0), 1), State({fromDestination}, Leaf(1), 2),
                                 State({}, Leaf(2), 3), State({}, Leaf(3), 4)});
        r.SetBool(kGoID, true);
        r.Step(0.1f);
        ASSERT_EQ(r.Machine().m_NextStateIndex, 1u);
        // Kept to tell a frozen side from an untouched one: an interruption must put a different
        // playable at input 0, and no interruption must leave this one.
        AnimationPlayable* source = r.Side(0);
        r.SetBool(kOtherID, true);
        r.Step(0.1f);
        EXPECT_EQ(r.Machine().m_NextStateIndex, c.next);
        if (c.next == 1)
        {
            EXPECT_FALSE(r.Output().m_Interrupted);
            EXPECT_EQ(r.Side(0), source);
            continue;
        }
        EXPECT_EQ(r.Machine().m_TransitionSourceStateIndex, c.listSource);
        EXPECT_TRUE(r.Output().m_Interrupted);
        EXPECT_TRUE(r.Machine().m_InInterruptedTransition);
        // The source is frozen: a pose playable capturing it replaces its mixer.
        AnimationPlayable* frozen = r.Side(0);
        ASSERT_NE(frozen, nullptr);
        EXPECT_NE(frozen, source);
        EXPECT_EQ(frozen->AsClipPlayable(), nullptr);
        EXPECT_EQ(frozen->GetInputCount(), 0);
        // The cast is unchecked. The lines before it only establish that this is not a clip
        // playable and has no inputs.
        EXPECT_TRUE(static_cast<AnimationPosePlayable*>(frozen)->GetMustReadPreviousPose());
        EXPECT_EQ(sm::GetActiveChildCount(r.Output(), r.Machine(), 0, true), 1u);
        // State n plays clip n in this controller, so the target state's index also picks the
        // expected clip.
        EXPECT_EQ(Clip(r.Side(1), 0)->GetClip(), set->m_Clips[c.next].m_Clip);
        EXPECT_EQ(Clip(r.Side(1), 0)->GetStateMachineMessage(), kEnter);
    }
}

TEST_F(StateMachineStepTest, AMirroredStateTogglesMirrorPerLeafAndShiftsCycleOffsets)
{
    // The children are positions in the node list passed to Tree: 1 and 2 are the two leaves after
    // the root. A blend value of 0.5 between the thresholds 0 and 1 gives each leaf a weight of
    // 0.5.
    BlendNodeSpec root;
    root.x = kBlendID;
    root.children = {1, 2};
    root.thresholds = {0.0f, 1.0f};
    auto* tree = BlendTreeBuilder::Tree({root, LeafSpec(0, 1.0f, 0.0f, false), LeafSpec(1, 1.0f, 0.25f, true)}, blob);
    sm::StateConstant* state = State({}, tree, 1);
    // The state's mirror follows the bool parameter and flips each leaf's own flag, so leaf 1,
    // mirrored by itself, becomes unmirrored. Offsets add up: leaf 1 has 0.125 + 0.25 = 0.375, and
    // a mirrored state adds half a cycle, giving 0.875. A leaf's own mirror flag adds nothing.
    state->m_MirrorParamID = kMirrorID;
    state->m_CycleOffset = 0.125f;
    ControllerRig& r = Play({state});
    r.SetFloat(kBlendID, 0.5f);
    const struct
    {
        bool mirror;
        bool leaf0, leaf1;
        float offset0, offset1;
    } cases[] = {{false, false, true, 0.125f, 0.375f}, {true, true, false, 0.625f, 0.875f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mirror ? "mirrored" : "not mirrored");
        // Both cases run on the same rig, so the second one also shows that a state already
        // playing picks up a changed mirror parameter.
        r.SetBool(kMirrorID, c.mirror);
        r.Step(0.1f);
        AnimationClipPlayable* first = Clip(r.Side(0), 0);
        AnimationClipPlayable* second = Clip(r.Side(0), 1);
        EXPECT_EQ(first->GetMirror(), c.leaf0);
        EXPECT_EQ(second->GetMirror(), c.leaf1);
        EXPECT_FLOAT_EQ(first->GetCycleOffset(), c.offset0);
        EXPECT_FLOAT_EQ(second->GetCycleOffset(), c.offset1);
        EXPECT_FLOAT_EQ(r.Side(0)->GetInputWeight(0), 0.5f);
        EXPECT_FLOAT_EQ(r.Side(0)->GetInputWeight(1), 0.5f);
    }
}

TEST_F(StateMachineStepTest, AStateWithoutMotionOrDefaultsKeepsThePose)
{
    for (bool writeDefaults : {false, true})
    {
        SCOPED_TRACE(writeDefaults ? "writes defaults" : "keeps the pose");
        // No tree, so the state has no clip to play. What its mixer holds then depends on the
        // write-defaults flag: no inputs when set, otherwise one pose playable that reads the
        // previous pose.
        sm::StateConstant* still = State({}, nullptr, 1);
        still->m_WriteDefaultValues = writeDefaults;
        ControllerRig& r = Play({still});
        r.Step(0.1f);
        AnimationPlayable* mixer = r.Side(0);
        ASSERT_NE(mixer, nullptr);
        if (writeDefaults)
        {
            EXPECT_EQ(mixer->GetInputCount(), 0);
            continue;
        }
        ASSERT_EQ(mixer->GetInputCount(), 1);
        auto* pose = static_cast<AnimationPosePlayable*>(mixer->GetAnimationInput(0));
        EXPECT_EQ(pose->AsClipPlayable(), nullptr);
        EXPECT_TRUE(pose->GetMustReadPreviousPose());
        r.Step(0.1f);
        EXPECT_EQ(mixer->GetInputCount(), 1) << "one pose playable, not one per step";
    }
}

TEST_F(StateMachineStepTest, GoToRequestsStartTheStateAndAnUnknownIdStaysPending)
{
    ControllerRig& r = Play({State({}, Leaf(0), 1), State({}, Leaf(1), 2), State({}, Leaf(4), 3)});
    r.Step(0.1f);
    sm::GotoStateInfo& request = r.input->m_GotoStateInfos[0];
    request = sm::GotoStateInfo{777, 0.0f, 0.0f, 0.0f, 0.0f, false};
    // The request lies in the input and the flag that makes it active in the machine's memory. The
    // flag stays up while the id matches no state, which is why the second request below only
    // replaces the record.
    r.Machine().m_ActiveGotoState = true;
    r.Step(0.1f);
    EXPECT_TRUE(r.Machine().m_ActiveGotoState) << "an unknown state stays requested";
    EXPECT_FALSE(r.Machine().m_InTransition);

    // The full path id of state 2 (a 2 s clip), at normalised 0.25 with a 0.5 s fixed fade.
    request = sm::GotoStateInfo{2003, 0.25f, 0.5f, 0.0f, 0.0f, true};
    r.Step(0.1f);
    EXPECT_FALSE(r.Machine().m_ActiveGotoState);
    EXPECT_TRUE(r.Machine().m_InTransition);
    EXPECT_TRUE(r.Machine().m_InDynamicTransition);
    // 2003 is id 3 plus 2000, and the state with id 3 is the third one, at index 2.
    EXPECT_EQ(r.Machine().m_NextStateIndex, 2u);
    // No stored transition is behind a go-to request, so there is no index to name.
    EXPECT_EQ(r.Machine().m_TransitionIndex, -1);
    // The next state does not advance on the step that starts it: it stands at the requested 0.25,
    // which is 0.5 s into the 2 s clip. The fade does count that step.
    EXPECT_FLOAT_EQ(r.Machine().m_NextStatePreviousTime, 0.25f);
    EXPECT_EQ(Clip(r.Side(1), 0)->GetClip(), set->m_Clips[4].m_Clip);
    EXPECT_FLOAT_EQ(float(Clip(r.Side(1), 0)->GetClipTime()), 0.5f);
    EXPECT_EQ(r.Output().m_NextStateMessage, kEnter);
    // Fixed: 0.1 s of 0.5 s per step, from the request's own step on.
    EXPECT_FLOAT_EQ(r.Machine().m_TransitionTime, 0.2f);
    r.Step(0.1f);
    EXPECT_FLOAT_EQ(r.Machine().m_TransitionTime, 0.4f);
    // 0.1 s is 0.05 of a 2 s state, so 0.25 becomes 0.3.
    EXPECT_FLOAT_EQ(r.Machine().m_NextStatePreviousTime, 0.3f);
}

TEST_F(StateMachineStepTest, ABehaviourThatDeinitialisesTheAnimatorEndsTheStepAtOnce)
{
    StateMachineBuilder b(blob);
    // State 0's transition goes through an entry selector whose behaviour call disables the sender.
    sm::SelectorStateConstant* selector = b.Selector(true, 4242, {{1, {}}});
    // Destinations from this constant on name selectors instead of states. Adding nothing to it
    // means selector 0, the only one here, whose single unconditional entry leads to state 1.
    TransitionSpec t = OnGo(sm::kSelectorStateEncoding, 0.5f);
    sm::StateConstant* states[] = {State({t}, Leaf(0), 1), State({}, Leaf(1), 2)};
    // Built by hand because Play creates machines without selectors.
    machine = sm::CreateStateMachineConstant(states, 2, 0, nullptr, 0, &selector, 1, 1, blob);
    constant = ControllerBuilder(blob).Controller({machine}, {{0, 0, 1.0f}}, {{kGoID, torvik::kTriggerType}});
    rig = std::make_unique<ControllerRig>(*constant, set, heap);
    ControllerRig& r = *rig;
    // Runs before behaviours are switched on, so the recorded calls belong to the transition
    // alone.
    r.Step(0.1f);
    r.player.hasBehaviours = true;
    r.player.disableOnCall = true;
    r.SetBool(kGoID, true);
    r.Step(0.1f);
    // The enter call on the selector is the only one made. Had the step gone on after it, the
    // selector would have led to state 1 and input 1 would hold its playables.
    ASSERT_EQ(r.player.calls.size(), 1u);
    EXPECT_EQ(r.player.calls[0].message, uint32_t(sm::kOnStateMachineEnter));
    EXPECT_EQ(r.player.calls[0].fullPathID, 4242u);
    EXPECT_EQ(r.player.calls[0].layerIndex, 0);
    EXPECT_EQ(r.Side(1), nullptr) << "no next state was started";
    EXPECT_TRUE(r.GetBool(kGoID)) << "the controller's step ended before resetting triggers";
    const float time = r.Machine().m_CurrentStatePreviousTime;
    r.Step(0.1f);
    // The clip lasts 1 s, so a 0.1 s step adds 0.1 to the normalised time; state time still
    // advances in a step that ends early.
    EXPECT_EQ(r.Machine().m_CurrentStatePreviousTime, time + 0.1f) << "a disabled step stops after the go-to test";
}

TEST_F(StateMachineStepTest, ClipOverridesReplaceAClipOnlyWithAClipThatExists)
{
    ControllerRig& r = Play({State({}, Leaf(0), 1), State({}, Leaf(2), 2)});
    // Clip 0 plays clip 3; clip 2's override names no object, so clip 2 plays; the second entry
    // for clip 0 comes too late.
    const AnimationClipOverride overrides[] = {
        {PPtr<AnimationClip>(set->m_Clips[0].m_Clip), PPtr<AnimationClip>(set->m_Clips[3].m_Clip)},
        {PPtr<AnimationClip>(set->m_Clips[2].m_Clip), PPtr<AnimationClip>::FromInstanceID(987654)},
        {PPtr<AnimationClip>(set->m_Clips[0].m_Clip), PPtr<AnimationClip>(set->m_Clips[1].m_Clip)},
    };
    // The frame is given a plain pointer and a count, so the local array has to stay alive through
    // both steps and the count has to match its length.
    r.frame.m_ClipOverrides = overrides;
    r.frame.m_ClipOverrideCount = 3;
    r.Step(0.1f);
    EXPECT_EQ(Clip(r.Side(0), 0)->GetClip(), set->m_Clips[3].m_Clip);
    r.Machine().m_ActiveGotoState = true;
    // Names the state by its plain id 2, not by its full path id. Even with a zero duration, the
    // new state's playables are at input 1 for this step.
    r.input->m_GotoStateInfos[0] = sm::GotoStateInfo{2, 0.0f, 0.0f, 0.0f, 0.0f, false};
    r.Step(0.1f);
    EXPECT_EQ(Clip(r.Side(1), 0)->GetClip(), set->m_Clips[2].m_Clip);
}

TEST_F(StateMachineStepTest, AMachineWithoutStatesOnlyClearsItsAutoWeights)
{
    ControllerRig& r = Play({});
    // A non-zero start value, so that the step's clearing shows.
    r.Machine().m_MotionSetAutoWeightArray[0] = 0.5f;
    r.Step(0.1f);
    EXPECT_EQ(r.Machine().m_MotionSetAutoWeightArray[0], 0.0f);
    // With no state to play, the step builds no mixer for the layer either.
    EXPECT_EQ(r.Side(0), nullptr);
}
} // namespace StateMachineStepTests
