// The controller playable on a fixture controller (a described file) stepped through PrepareFrame: parameter
// results and their warnings, layers, go-to requests, state, transition and clip queries, the
// layer weights an update sets, and the recorder's round trip.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Testing/DescribedController.h"
#include "Runtime/Animation/Testing/StoredAnimationTest.h"
#include "Runtime/Animation/TorvikUtility.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Misc/UserList.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/controllertransfer.h"
#include "Runtime/torvik/statemachine/statemachineconstant.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace AnimatorControllerPlayableTests
{
namespace sm = torvik::statemachine;

// Steps an AnimatorControllerPlayable through hand-made frames and checks what its queries, its
// controller memory and its mixer graph report. LoadFixtureController loads the asset and fills
// Names with the ids that the tests pass in and compare against. The fixture creates the playable
// without a controller, so a test calls SetAnimatorController itself, then Step, and then reads
// the results. Names, the asset, the playable and the running time are fixture members that the
// helper methods and tests share.
struct Names
{
    // Parameter ids. They are unsigned here and cast to int at the playable's calls, so one with
    // the top bit set is passed as a negative number.
    uint32_t speed, jump, flag, count;
    uint32_t base, wave, synced;
    // The base layer's states have three ids: the short name, the path and the full path that
    // starts with the layer's name. State queries report all three in separate fields.
    uint32_t idle, idlePath, idleFull, walk, walkPath, walkFull, waveState, waveFull;
};

// Three layers, written by the fixture tool from the data folder's description and loaded back:
// the base layer's machine (Idle, and Walk on the Jump trigger with a 0.5 s cross-fade), an
// additive upper-body layer at 0.5 playing Wave, and a layer at 0.25 synchronised with the base.
AnimatorController* LoadFixtureController(TemporaryFolder& folder, const std::string& file, Names& n)
{
    std::ifstream text(std::string(ORVANE_ANIMATION_TEST_DATA) + "/script-operations-controller.json",
                       std::ios::binary);
    std::string error;
    AnimatorController* asset = AnimationTesting::LoadDescribedController(
        folder, file, std::string((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>()), error);
    if (asset == nullptr)
    {
        // The function returns a value, so it cannot use a fatal ASSERT; it records the failure
        // and returns null, and callers assert on the pointer.
        ADD_FAILURE() << error;
        return nullptr;
    }
    // The ids come from the asset's own string table, so they match the ones the controller was
    // stored with.
    TOSVector& tos = asset->EditTOS();
    // Positional initialisation: the order of these fifteen strings must follow the order of the
    // fields in Names, or ids silently land in the wrong field, as they all have the same type.
    n = Names{ProccessString(tos, "Speed"),
              ProccessString(tos, "Jump"),
              ProccessString(tos, "Flag"),
              ProccessString(tos, "Count"),
              ProccessString(tos, "Base Layer"),
              ProccessString(tos, "Wave Layer"),
              ProccessString(tos, "Synced Layer"),
              ProccessString(tos, "Idle"),
              ProccessString(tos, "Base.Idle"),
              ProccessString(tos, "Base Layer.Idle"),
              ProccessString(tos, "Walk"),
              ProccessString(tos, "Base.Walk"),
              ProccessString(tos, "Base Layer.Walk"),
              ProccessString(tos, "Wave"),
              ProccessString(tos, "Wave Layer.Wave")};
    // The tool stores a state's full path as its path too; distinct paths show which one each
    // query reports.
    asset->GetAsset()->m_StateMachineArray[0]->m_StateConstantArray[0]->m_PathID = n.idlePath;
    // State 1 of machine 0 is Walk and state 0 is Idle. After this the path id differs from the
    // full path id for both.
    asset->GetAsset()->m_StateMachineArray[0]->m_StateConstantArray[1]->m_PathID = n.walkPath;
    return asset;
}

// Owns a playable that starts with no controller, so tests can check the uninitialised answers
// before setting m_Asset.
class AnimatorControllerPlayableTest : public AnimationTesting::StoredAnimationTest
{
protected:
    void SetUp() override
    {
        StoredAnimationTest::SetUp();
        m_Asset = LoadFixtureController(folder, "fixture.assets", n);
        // A failure here leaves SetUp before the playable is made. m_Playable then stays null,
        // which is why TearDown tests it.
        ASSERT_NE(m_Asset, nullptr);
        m_Playable = AnimationPlayable::Create<AnimatorControllerPlayable>(m_Heap);
    }
    void TearDown() override
    {
        // The playable goes back to the allocator it was created from, and does so before the base
        // class takes down its own state.
        if (m_Playable != nullptr)
            m_Playable->DestroyRecursive(m_Heap);
        StoredAnimationTest::TearDown();
    }

    // One frame of step seconds.
    void Step(float step)
    {
        // A frame is given as two times rather than a step: after Step(0.1f) twice the second
        // frame runs from 0.1 to 0.2. Step(0.0f) gives equal times, which is how a zero step is
        // made.
        FrameData frame;
        frame.m_LastTime = m_Time;
        m_Time += double(step);
        frame.m_Time = m_Time;
        m_Playable->PrepareFrame(frame, nullptr);
    }
    // Gives direct access to the live state machine memory, so tests can read and reset its flags.
    // The controller must already be set, because the memory pointers are followed without a
    // check.
    sm::StateMachineMemory& Machine(uint32_t k = 0)
    {
        return *m_Playable->GetMemory().m_ControllerMemory->m_StateMachineMemory[k];
    }

    // Used for both creation and destruction of the playables, and for the value arrays one test
    // builds by hand.
    torvik::memory::TorvikAllocator m_Heap{kMemAnimation};
    AnimatorController* m_Asset = nullptr;
    AnimatorControllerPlayable* m_Playable = nullptr;
    Names n{};
    double m_Time = 0.0;
};

// Covers the result codes first, then the log text made from such codes, and last the parameter
// list with its defaults.
TEST_F(AnimatorControllerPlayableTest, ParameterAccessReportsItsResultAndWarnsByName)
{
    CapturedLog log;
    float f = 7.0f;
    EXPECT_EQ(m_Playable->SetFloat(int(n.speed), 1.0f), kAnimatorNotInitialized);
    EXPECT_EQ(m_Playable->GetFloat(int(n.speed), f), kAnimatorNotInitialized);
    // The failed get overwrote the 7 with 0, so a caller does not keep a stale value.
    EXPECT_EQ(f, 0.0f);
    m_Playable->SetAnimatorController(m_Asset);
    ASSERT_TRUE(m_Playable->IsInitialized());

    struct Case
    {
        const char* what;
        int result;
        int expected;
    };
    bool b = true;
    int i = 9;
    // The calls run while the array is being filled, and a braced list is evaluated in order, so
    // the rows act on the playable from top to bottom. The "bool on a trigger" row is accepted and
    // leaves Jump set.
    const Case cases[] = {
        {"trigger on a float", m_Playable->SetTrigger(int(n.speed)), kParameterMismatchFailure},
        {"float on a trigger", m_Playable->SetFloat(int(n.jump), 1.0f), kParameterMismatchFailure},
        {"bool on a trigger", m_Playable->SetBool(int(n.jump), true), kParameterIsValid},
        {"int on a bool", m_Playable->SetInteger(int(n.flag), 1), kParameterMismatchFailure},
        {"unknown", m_Playable->SetFloat(12345, 1.0f), kParameterDoesNotExist},
        {"get float of a bool", m_Playable->GetFloat(int(n.flag), f), kParameterMismatchFailure},
        {"get bool", m_Playable->GetBool(int(n.flag), b), kParameterIsValid},
        {"get int", m_Playable->GetInteger(int(n.count), i), kParameterIsValid},
        {"NaN", m_Playable->SetFloat(int(n.speed), std::numeric_limits<float>::quiet_NaN()), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_EQ(f, 0.0f) << "a failed get leaves 0";
    EXPECT_TRUE(b);
    // The 9 was replaced by Count's default of 3.
    EXPECT_EQ(i, 3);
    float speed = 0.0f;
    EXPECT_EQ(m_Playable->GetFloat(int(n.speed), speed), kParameterIsValid);
    // Speed still has its default: the set to 1 came before there was a controller, the set
    // through the trigger call mismatched, and the NaN did not get in.
    EXPECT_EQ(speed, 0.5f) << "the NaN was refused";

    log.Clear();
    // Setters return a code, and the validate call turns the code into a warning. With just an id
    // to go on, the text names the parameter as "Hash" and the signed number.
    m_Playable->ValidateParameterID(m_Playable->SetTrigger(int(n.speed)), int(n.speed));
    EXPECT_TRUE(log.Contains("Parameter type 'Hash " + std::to_string(int(n.speed)) + "' does not match."))
        << log.Text();
    log.Clear();
    // The result is a set of bits, so one call with two of them set must log both warnings. This
    // variant is given the name and prints it.
    m_Playable->ValidateParameterString(kParameterDoesNotExist | kAnimatorNotInitialized, "Missing");
    EXPECT_TRUE(log.Contains("Parameter 'Missing' does not exist."));
    EXPECT_TRUE(log.Contains("Animator has not been initialized."));

    const std::vector<AnimatorControllerParameter> parameters = m_Playable->GetParameters();
    // The list keeps the layout's order: Speed, Jump, Flag, Count. The indices below depend on it.
    ASSERT_EQ(parameters.size(), 4u);
    EXPECT_EQ(parameters[0].m_Name, "Speed");
    EXPECT_EQ(parameters[0].m_DefaultFloat, 0.5f);
    EXPECT_EQ(parameters[1].m_Type, int(torvik::kTriggerType));
    EXPECT_TRUE(parameters[2].m_DefaultBool);
    EXPECT_EQ(parameters[3].m_DefaultInt, 3);
}

// Maps a parameter to a curve by hand, feeds the playable one evaluation with a known curve value,
// and reads that value back through the normal getter.
TEST_F(AnimatorControllerPlayableTest, ACurveDrivenFloatRefusesSetsAndReadsTheCurvesValue)
{
    m_Playable->SetAnimatorController(m_Asset);
    // The binding set maps Speed (layout entry 0) to the first float curve value.
    torvik::animation::AnimationSet& set = *m_Asset->GetAnimationSetBindings()->animationSet;
    // Guards the write to entry 0 below and confirms that the set has one entry for each of the
    // four parameters.
    ASSERT_EQ(set.m_ParameterCount, 4u);
    // The entry is an index into the evaluation's float values, so 0 means its first float. The
    // value -1, put back at the end, means no curve.
    set.m_ParameterValueIndex[0] = 0;
    EXPECT_EQ(m_Playable->ParameterControlledByCurve(int(n.speed)), kParameterIsControlledByCurve);
    // The refusal has its own code, separate from a type mismatch, since Speed is a float and the
    // call is otherwise right.
    EXPECT_EQ(m_Playable->SetFloat(int(n.speed), 2.0f), kParameterIsControlledByCurve);

    // An evaluation whose output holds the curve's value 0.75 at float 0.
    torvik::ValueArrayConstant* layout = torvik::CreateValueArrayConstant(torvik::kFloatType, 1, m_Heap);
    torvik::ValueArray* values = torvik::CreateValueArray(layout, m_Heap);
    AnimationPlayableEvaluationConstant constant;
    AnimationPlayableEvaluationInput input;
    torvik::animation::AnimationNodeState state{};
    // The node state just points at the array, so the array must live until the evaluation is
    // done.
    state.m_Values = values;
    AnimationPlayableEvaluationOutput output;
    output.m_NodeState = &state;
    // Nothing below writes the output while the layer mixer is away.
    AnimationPlayable* layers = m_Playable->GetAnimationInput(0);
    // The port is emptied here, so the pointer to the layer mixer had to be taken first in order
    // to connect it again later.
    AnimationPlayable::DisconnectNoTopologyChange(m_Playable, 0);
    values->m_FloatValues[0] = 0.75f;
    m_Playable->ProcessAnimation(constant, input, output);
    float speed = 0.0f;
    // Reading stays valid while setting is refused, and it gives 0.75 from the evaluation instead
    // of the default 0.5.
    EXPECT_EQ(m_Playable->GetFloat(int(n.speed), speed), kParameterIsValid);
    EXPECT_EQ(speed, 0.75f);
    // Puts the layers back under port 0 so that the fixture's recursive destroy reaches them; left
    // detached, they would not be freed with the playable.
    AnimationPlayable::ConnectNoTopologyChange(layers, m_Playable, 0);
    // The mapping lives in the controller's binding set, not in this playable, so it is undone
    // before the test ends.
    set.m_ParameterValueIndex[0] = -1;
    // The values were made from the layout, so they are destroyed before it.
    torvik::DestroyValueArray(values, m_Heap);
    torvik::DestroyValueArrayConstant(layout, m_Heap);
}

TEST_F(AnimatorControllerPlayableTest, LayersAnswerByIndexAndNameAndRefuseNonFiniteWeights)
{
    CapturedLog log;
    // With no controller there are no layers, yet layer 0 answers 1 and layer 1 answers 0. The
    // warning is what tells the caller that the index was invalid.
    EXPECT_EQ(m_Playable->GetLayerWeight(0), 1.0f);
    EXPECT_TRUE(log.Contains("Invalid Layer Index '0'"));
    EXPECT_EQ(m_Playable->GetLayerWeight(1), 0.0f);
    m_Playable->SetAnimatorController(m_Asset);
    EXPECT_EQ(m_Playable->GetLayerCount(), 3);
    EXPECT_EQ(m_Playable->GetLayerName(1), "Wave Layer");
    EXPECT_EQ(m_Playable->GetLayerIndex("Wave Layer"), 1);
    EXPECT_EQ(m_Playable->GetLayerIndex("Nothing"), -1);
    EXPECT_EQ(m_Playable->GetLayerWeight(1), 0.5f);
    // Both values are refused without a change, so the 0.5 from the controller survives each pass
    // of the loop.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        m_Playable->SetLayerWeight(1, bad);
        EXPECT_EQ(m_Playable->GetLayerWeight(1), 0.5f);
    }
    m_Playable->SetLayerWeight(1, 0.8f);
    EXPECT_EQ(m_Playable->GetLayerWeight(1), 0.8f);

    // Only the first 127 bytes of a name are hashed.
    const std::string longName(200, 'x');
    // Layer 2 is renamed in place by storing the id of 127 x characters as its binding. A lookup
    // with 200 of them matches if it cuts the name to the same length before hashing.
    m_Asset->GetAsset()->m_LayerArray[2]->m_Binding = ProccessString(m_Asset->EditTOS(), longName.substr(0, 127));
    EXPECT_EQ(m_Playable->GetLayerIndex(longName.c_str()), 2);
    // This name agrees with the first in its first 127 bytes and differs after them, so it gives
    // the same id and finds the same layer.
    EXPECT_EQ(m_Playable->GetLayerIndex((longName.substr(0, 127) + "different tail").c_str()), 2);
}

TEST_F(AnimatorControllerPlayableTest, AnUpdateWeighsTheLayersAndMarksTheAdditiveOne)
{
    m_Playable->SetAnimatorController(m_Asset);
    // A base weight of 0.1 is asked for on purpose; the update must still give the base layer's
    // port a weight of 1.
    m_Playable->SetLayerWeight(0, 0.1f);
    Step(0.1f);
    AnimationLayerMixerPlayable* layers = m_Playable->GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    ASSERT_EQ(layers->GetInputCount(), 3);
    EXPECT_EQ(layers->GetInputWeight(0), 1.0f) << "layer 0 is always whole";
    // The port weight is the layer's weight of 0.5 times the weight the state machine worked out
    // for its motion set, so a change to either one shows in the mixer.
    EXPECT_EQ(layers->GetInputWeight(1), 0.5f * Machine(1).m_MotionSetAutoWeightArray[0]);
    // Without this the line above would also pass if both sides were 0.
    EXPECT_GT(layers->GetInputWeight(1), 0.0f);
    EXPECT_TRUE(layers->GetParameters(1).m_Additive);
    EXPECT_FALSE(layers->GetParameters(0).m_Additive);
    // Port 0 of a state mixer holds the current state's node, so a node there shows that the step
    // built the state's subgraph.
    EXPECT_NE(m_Playable->GetStateMixer(0)->GetAnimationInput(0), nullptr) << "the state machine built Idle";
}

// Follows m_FirstEval through its three values: 0 before any time has passed, 1 after the first
// real step, and 2 once cleared. Clearing does not take it back to 0, so the first evaluation is
// not signalled again.
TEST_F(AnimatorControllerPlayableTest, TheFirstEvaluationFlagWaitsForANonZeroStep)
{
    m_Playable->SetAnimatorController(m_Asset);
    Step(0.0f);
    EXPECT_EQ(m_Playable->GetMemory().m_ControllerMemory->m_FirstEval, 0u);
    Step(0.1f);
    EXPECT_EQ(m_Playable->GetMemory().m_ControllerMemory->m_FirstEval, 1u);
    m_Playable->ClearFirstEvaluationFlag();
    EXPECT_EQ(m_Playable->GetMemory().m_ControllerMemory->m_FirstEval, 2u);
}

TEST_F(AnimatorControllerPlayableTest, ATriggerTakenByATransitionResetsAndTheClipWeightsFollowTheCrossFade)
{
    m_Playable->SetAnimatorController(m_Asset);
    // The first step puts the base machine in Idle; the state queries below need it.
    Step(0.1f);
    AnimatorStateInfo info;
    ASSERT_TRUE(m_Playable->GetAnimatorStateInfo(0, kCurrentState, info));
    // The three ids can be told apart because the loader gave the state a path id unlike its full
    // path id.
    EXPECT_EQ(uint32_t(info.m_ShortNameHash), n.idle);
    EXPECT_EQ(uint32_t(info.m_NameHash), n.idlePath);
    EXPECT_EQ(uint32_t(info.m_FullPathHash), n.idleFull);
    EXPECT_EQ(info.m_Loop, 1);
    EXPECT_FALSE(m_Playable->GetAnimatorStateInfo(0, kNextState, info)) << "no transition yet";

    EXPECT_EQ(m_Playable->SetTrigger(int(n.jump)), kParameterIsValid);
    // One step is enough both to start the transition and to use up the trigger.
    Step(0.1f);
    // Starts as true so that the false checked below has to come from the get.
    bool jump = true;
    m_Playable->GetBool(int(n.jump), jump);
    EXPECT_FALSE(jump) << "the transition consumed the trigger";
    ASSERT_TRUE(m_Playable->IsInTransition(0));
    ASSERT_TRUE(m_Playable->GetAnimatorStateInfo(0, kNextState, info));
    EXPECT_EQ(uint32_t(info.m_FullPathHash), n.walkFull);
    AnimatorTransitionInfo transition;
    ASSERT_TRUE(m_Playable->GetAnimatorTransitionInfo(0, transition));
    EXPECT_FALSE(transition.m_AnyState);

    // The fade lasts 0.5 s and began during the previous 0.1 s step, so between 0.2 and 0.3 s of
    // it have passed. It is therefore partway, and both states have a weight.
    Step(0.2f);
    AnimationMixerPlayable* stateMixer = m_Playable->GetStateMixer(0);
    // Port 1 is the next state and port 0 the current one; the clip weights below are compared
    // with these same two ports.
    const float w = stateMixer->GetInputWeight(1);
    EXPECT_GT(w, 0.0f);
    EXPECT_LT(w, 1.0f);
    dynamic_array<AnimatorClipInfo> current, next;
    ASSERT_TRUE(m_Playable->GetAnimatorClipInfo(0, false, current));
    ASSERT_TRUE(m_Playable->GetAnimatorClipInfo(0, true, next));
    ASSERT_EQ(current.size(), 1u);
    ASSERT_EQ(next.size(), 1u);
    // The fixture's clip 0 belongs to Idle and clip 1 to Walk, so this also proves that the
    // current and next lists are not swapped.
    EXPECT_EQ(current[0].m_ClipInstanceID, m_Asset->GetAnimationClips()[0].GetInstanceID());
    EXPECT_EQ(next[0].m_ClipInstanceID, m_Asset->GetAnimationClips()[1].GetInstanceID());
    EXPECT_FLOAT_EQ(current[0].m_Weight, stateMixer->GetInputWeight(0));
    EXPECT_FLOAT_EQ(next[0].m_Weight, w);
    // Each state plays one clip, so the two clip weights are the two state weights and must share
    // the whole.
    EXPECT_FLOAT_EQ(current[0].m_Weight + next[0].m_Weight, 1.0f);
}

// Sends requests one after another and looks at the flag and the stored request before a step can
// consume them. The order matters: the step in the middle moves the base layer from Idle to Walk,
// and later checks build on that.
TEST_F(AnimatorControllerPlayableTest, GoToRequestsPickTheirLayerOrAreRefusedWithTheirWarning)
{
    m_Playable->SetAnimatorController(m_Asset);
    Step(0.1f);
    CapturedLog log;
    m_Playable->GotoState(-1, 0, 0.25f, 0.0f, 0.0f);
    EXPECT_TRUE(Machine(0).m_ActiveGotoState) << "hash 0 on layer -1 is layer 0";
    // Cleared by hand, since no step runs here to consume the request. The check further down that
    // Idle from minus infinity raises no request needs the flag to be false beforehand.
    Machine(0).m_ActiveGotoState = false;

    // With layer -1 the layers are searched for the state. Wave's full path starts with "Wave
    // Layer", so the search settles on layer 1.
    m_Playable->GotoState(-1, int(n.waveFull), 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Machine(1).m_ActiveGotoState) << "the first layer with the state";
    EXPECT_EQ(m_Playable->GetMemory().m_ControllerInput->m_GotoStateInfos[1].m_StateID, n.waveFull);

    log.Clear();
    // No layer has state 999, so -1 is never replaced by a real index, and the layer check then
    // complains about it as well. Both warnings come from the one call.
    m_Playable->GotoState(-1, 999, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(log.Contains("Animator.GotoState: State could not be found"));
    EXPECT_TRUE(log.Contains("Invalid Layer Index '-1'"));

    log.Clear();
    // Layer 2 is synchronised with the base and takes its states from there, so a request that
    // names it is refused even though Walk exists in the base machine.
    m_Playable->GotoState(2, int(n.walkFull), 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(log.Contains("Calling Animator.GotoState on Synchronize layer"));

    // Minus infinity to the state already playing changes nothing; to another starts it at 0.
    const float fromStart = -std::numeric_limits<float>::infinity();
    // This request uses the short name's id and the next one the full path's.
    m_Playable->GotoState(0, int(n.idle), fromStart, 0.0f, 0.0f);
    EXPECT_FALSE(Machine(0).m_ActiveGotoState);
    m_Playable->GotoState(0, int(n.walkFull), fromStart, 0.0f, 0.0f);
    EXPECT_TRUE(Machine(0).m_ActiveGotoState);
    // Minus infinity is a marker and must not reach the stored request as a time; it has been
    // replaced by 0.
    EXPECT_EQ(m_Playable->GetMemory().m_ControllerInput->m_GotoStateInfos[0].m_NormalizedTime, 0.0f);
    // One step with zeros for the remaining arguments is enough to make Walk the current state,
    // with no fade to wait for.
    Step(0.1f);
    AnimatorStateInfo info;
    ASSERT_TRUE(m_Playable->GetAnimatorStateInfo(0, kCurrentState, info));
    EXPECT_EQ(uint32_t(info.m_FullPathHash), n.walkFull) << "the request was taken";

    // In the fixed time variant the 0.4 lands in m_TimeOffset and the normalised time stays 0,
    // whereas GotoState puts the same argument in the normalised time.
    m_Playable->GotoStateInFixedTime(0, int(n.idle), 0.4f, 0.0f, 0.0f);
    const sm::GotoStateInfo& request = m_Playable->GetMemory().m_ControllerInput->m_GotoStateInfos[0];
    EXPECT_TRUE(request.m_FixedDuration);
    EXPECT_EQ(request.m_TimeOffset, 0.4f);
    EXPECT_EQ(request.m_NormalizedTime, 0.0f);
}

// Takes a snapshot, moves the live playable away from it, restores it, and then checks that
// playback holds still until a frame is forced.
TEST_F(AnimatorControllerPlayableTest, RecorderDataRestoresParametersAndStates)
{
    m_Playable->SetAnimatorController(m_Asset);
    Step(0.1f);
    // Set after the step and different from the default 0.5, so a restored 0.25 can have come from
    // the snapshot alone.
    m_Playable->SetFloat(int(n.speed), 0.25f);
    // The snapshot a recorder keeps: the memory's blob read back.
    const BlobWrite::container blob =
        torvik::animation::WriteControllerMemoryBlob(*m_Playable->GetMemory().m_ControllerMemory, 19, false);
    // The snapshot is read into this allocator, which must therefore stay in scope for as long as
    // the snapshot is used.
    torvik::memory::ChainedAllocator kept(1024);
    torvik::animation::ControllerMemory* snapshot =
        torvik::animation::ReadControllerMemoryBlob(blob.data(), blob.size(), true, false, kept);
    ASSERT_NE(snapshot, nullptr);

    m_Playable->PrepareForPlayback();
    // After this call the memory's recorded size is that of the blob written above, since both
    // describe the same controller memory.
    EXPECT_EQ(m_Playable->GetMemory().m_ControllerMemorySize, uint32_t(blob.size()));
    float speed = 0.0f;
    m_Playable->GetFloat(int(n.speed), speed);
    EXPECT_EQ(speed, 0.25f) << "the block holds the same memory";

    // Changes both things the snapshot has to bring back: the parameter, from 0.25 to 0.9, and the
    // state, from plain Idle to a transition.
    m_Playable->SetFloat(int(n.speed), 0.9f);
    m_Playable->SetTrigger(int(n.jump));
    Step(0.1f);
    ASSERT_TRUE(m_Playable->IsInTransition(0));

    // Replaces the live values with the snapshot's and turns on the playback flag. The state nodes
    // built for the old memory no longer fit it and are dropped here.
    m_Playable->SetRecorderData(*snapshot);
    m_Playable->GetFloat(int(n.speed), speed);
    EXPECT_EQ(speed, 0.25f);
    EXPECT_FALSE(m_Playable->IsInTransition(0));
    EXPECT_TRUE(m_Playable->GetMemory().m_ControllerMemory->m_InPlayback);
    EXPECT_EQ(m_Playable->GetStateMixer(0)->GetAnimationInput(0), nullptr) << "the old states' nodes are gone";
    Step(0.1f);
    EXPECT_EQ(m_Playable->GetStateMixer(0)->GetAnimationInput(0), nullptr) << "playback does not step unforced";
    FrameData frame;
    // Built by hand because Step does not pass the third argument, which forces the frame through
    // during playback.
    frame.m_LastTime = 0.0;
    frame.m_Time = 0.1;
    m_Playable->PrepareFrame(frame, nullptr, true);
    AnimatorStateInfo info;
    ASSERT_TRUE(m_Playable->GetAnimatorStateInfo(0, kCurrentState, info));
    // The snapshot was taken in Idle before Jump was set, so the forced frame resumes there and
    // not in the transition to Walk.
    EXPECT_EQ(uint32_t(info.m_FullPathHash), n.idleFull);
}

TEST_F(AnimatorControllerPlayableTest, ADifferentControllerRebuildsAndDeallocationEmptiesTheGraph)
{
    m_Playable->SetAnimatorController(m_Asset);
    dynamic_array<AnimatorControllerPlayable*> found;
    // The walk includes the playable it starts from, which is why a lone playable finds itself.
    m_Playable->CollectAnimatorControllerPlayables(found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], m_Playable);
    dynamic_array<AnimationClip*> clips;
    m_Playable->GetAnimationClips(clips);
    EXPECT_EQ(clips.size(), 3u);
    EXPECT_EQ(m_Playable->GetAsset(), m_Asset);
    // Setting null empties the graph at once, unlike the destruction of the asset in the next
    // test, where port 0 is checked after the following frame.
    m_Playable->SetAnimatorController(nullptr);
    EXPECT_FALSE(m_Playable->IsInitialized());
    EXPECT_EQ(m_Playable->GetAnimationInput(0), nullptr);
    EXPECT_EQ(m_Playable->GetLayerCount(), 0);
}
TEST_F(AnimatorControllerPlayableTest, ADestroyedControllerIsForgottenAndItsGraphEmptiedAtTheNextFrame)
{
    m_Playable->SetAnimatorController(m_Asset);
    Step(0.1f);
    // The playable is not told to let go first; it has to notice by itself that its controller has
    // gone.
    DestroySingleObject(m_Asset);
    EXPECT_EQ(m_Playable->GetAnimatorController(), nullptr);
    EXPECT_FALSE(m_Playable->IsInitialized()) << "the memory was made for the destroyed constant";
    EXPECT_EQ(m_Playable->GetLayerCount(), 0);
    float speed = 1.0f;
    // Calls made between the destruction and the next frame must answer as uninitialised instead
    // of reading through memory laid out for the old constant.
    EXPECT_EQ(m_Playable->GetFloat(int(n.speed), speed), kAnimatorNotInitialized);
    EXPECT_EQ(m_Playable->GetAsset(), nullptr);
    // This frame is what drops the graph and the controller memory.
    Step(0.1f);
    EXPECT_EQ(m_Playable->GetAnimationInput(0), nullptr);
    EXPECT_EQ(m_Playable->GetMemory().m_ControllerMemory, nullptr);
    // The object is gone, so the fixture must not keep the pointer.
    m_Asset = nullptr;
}
// Counts the controller's user links while playables and controllers are destroyed in either
// order. A link left behind on one side would point at a freed object on the other.
TEST_F(AnimatorControllerPlayableTest, EachSideOfTheControllerLinkCanGoFirst)
{
    UserList& users = m_Asset->GetObjectUsers();
    // Counts are compared with this starting size, so links the asset already had do not matter.
    const size_t before = users.GetSize();
    m_Playable->SetAnimatorController(m_Asset);
    m_Playable->SetAnimatorController(m_Asset);
    EXPECT_EQ(users.GetSize(), before + 1) << "setting the same controller again adds no second link";

    // A playable that goes first takes its link with it: the controller's list never names it again.
    auto* second = AnimationPlayable::Create<AnimatorControllerPlayable>(m_Heap);
    second->SetAnimatorController(m_Asset);
    EXPECT_EQ(users.GetSize(), before + 2);
    second->DestroyRecursive(m_Heap);
    EXPECT_EQ(users.GetSize(), before + 1);
    EXPECT_TRUE(users.CheckConsistency());
    // Sent after the second playable was freed: a leftover link would be followed to its memory
    // here.
    m_Asset->NotifyObjectUsers(kDidModifyAnimatorController);

    // A controller that goes first leaves the playable able to take a new one and step.
    DestroySingleObject(m_Asset);
    m_Asset = nullptr;
    EXPECT_EQ(m_Playable->GetAnimatorController(), nullptr);
    // The first step clears what the destroyed controller left behind; the second runs on the
    // already empty playable.
    Step(0.1f);
    Step(0.1f);
    // A new file name keeps this asset apart from the first one in the same folder, and the ids in
    // n are filled again from the new asset's table.
    auto* replacement = LoadFixtureController(folder, "replacement.assets", n);
    ASSERT_NE(replacement, nullptr);
    m_Playable->SetAnimatorController(replacement);
    EXPECT_EQ(m_Playable->GetAnimatorController(), replacement);
    EXPECT_EQ(replacement->GetObjectUsers().GetSize(), 1u);
    Step(0.1f);
    EXPECT_TRUE(m_Playable->IsInitialized());
    // The link is removed through the playable first, so the asset has no users when it is
    // destroyed.
    m_Playable->SetAnimatorController(nullptr);
    EXPECT_EQ(replacement->GetObjectUsers().GetSize(), 0u) << "a cleared controller keeps no link to the playable";
    DestroySingleObject(replacement);
}
} // namespace AnimatorControllerPlayableTests
