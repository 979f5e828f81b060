// One frame of a two-layer controller whose machines have 20 states each (state 0 playing one
// clip and testing 19 transitions whose gate never opens): the controller playable's UpdateGraph
// against calling the state machine step of each layer directly with an input prepared once.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/statemachine/statemachine.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <vector>

namespace ControllerUpdateBench
{
namespace a = torvik::animation;
namespace sm = torvik::statemachine;

// Links the conditions that TwentyStates puts on its transitions to the float parameter that
// TwoLayers declares. Both benchmarks step the controller built from these two functions, one
// through the playable graph and one by direct calls, so a change to either function changes both
// rows alike.
constexpr uint32_t kGateID = 3;

void StartControllerObjectModelOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
                       InitializeObjectModel(nullptr);
                   });
}

// Builds a machine in which only state 0 has ways out, one to each of states 1 to 19. Even states
// play firstClip and odd ones the clip after it. The state IDs run from 1 to 20 when firstClip is
// 0 and from 201 to 220 when it is 2, so the two layers share none.
sm::StateMachineConstant* TwentyStates(torvik::memory::Allocator& allocator, uint32_t firstClip)
{
    torvik_testing::StateMachineBuilder b(allocator);
    std::vector<torvik_testing::TransitionSpec> fromFirst;
    for (uint32_t s = 1; s < 20; ++s)
    {
        torvik_testing::TransitionSpec t;
        t.destination = s;
        t.conditions = {{sm::kConditionModeGreater, kGateID, 100.0f}};
        t.duration = 0.25f;
        fromFirst.push_back(t);
    }
    std::vector<sm::StateConstant*> states;
    for (uint32_t s = 0; s < 20; ++s)
        states.push_back(
            b.State(s == 0 ? fromFirst : std::vector<torvik_testing::TransitionSpec>{},
                    {torvik_testing::BlendTreeBuilder::Tree({torvik_testing::LeafSpec(firstClip + s % 2)}, allocator)},
                    s + 1 + firstClip * 100));
    return sm::CreateStateMachineConstant(states.data(), 20, 0, nullptr, 0, nullptr, 0, 1, allocator);
}

// The layers use clips 0 and 1, and 2 and 3, so whoever runs this controller has to supply four.
a::ControllerConstant* TwoLayers(torvik::memory::Allocator& allocator)
{
    return torvik_testing::ControllerBuilder(allocator).Controller(
        {TwentyStates(allocator, 0), TwentyStates(allocator, 2)}, {{0, 0, 1.0f}, {1, 0, 0.5f}},
        {{kGateID, torvik::kFloatType}});
}

void BM_ControllerUpdateGraph(benchmark::State& run)
{
    StartControllerObjectModelOnce();
    auto* asset = static_cast<AnimatorController*>(
        Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    // The constant is built in the asset's own allocator, and is set before AwakeFromLoad runs on
    // the asset.
    asset->SetController(TwoLayers(asset->GetAllocator()), 0);
    std::vector<AnimationClip*> clips;
    // Four clips for indices 0 to 3, the ones the two machines' leaves name.
    for (int i = 0; i < 4; ++i)
    {
        clips.push_back(static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault)));
        asset->EditAnimationClips().push_back(PPtr<AnimationClip>(clips.back()));
    }
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    torvik::memory::TorvikAllocator heap(kMemAnimation);
    auto* playable = AnimationPlayable::Create<AnimatorControllerPlayable>(heap);
    playable->SetAnimatorController(asset);
    // One frame through the graph's own step: the states' playables are built and the first
    // evaluation is over, as it is for the direct step below.
    FrameData frame;
    frame.m_Time = 1.0 / 60.0;
    playable->PrepareFrame(frame, nullptr);
    for (auto _ : run)
    {
        playable->UpdateGraph(1.0f / 60.0f);
        // Reads a value out of the state machine's memory, so that the result of the step counts
        // as used.
        benchmark::DoNotOptimize(
            playable->GetMemory().m_ControllerMemory->m_StateMachineMemory[0]->m_CurrentStatePreviousTime);
    }
    // Taken down from user to used: the playable was given the asset, and the asset lists the
    // clips.
    playable->DestroyRecursive(heap);
    DestroySingleObject(asset);
    for (AnimationClip* clip : clips)
        DestroySingleObject(clip);
}

// The floor: each layer's machine stepped with an input, output and workspace made once.
void BM_EvaluateStateMachineDirect(benchmark::State& run)
{
    // Declared before everything that reads the controller constant placed in it, so it is
    // destroyed after them.
    torvik::memory::ChainedAllocator blob(1 << 16);
    torvik::memory::TorvikAllocator heap(kMemAnimation);
    a::ControllerConstant* constant = TwoLayers(blob);
    a::AnimationSet* set = a::CreateAnimationSet(4, 2, 0, heap);
    {
        // The inner scope ends the rig's life before the animation set it was given is destroyed
        // below.
        torvik_testing::ControllerRig rig(*constant, set, heap);
        rig.Step(1.0f / 60.0f); // the states' playables are built
        // Sized once and never grown, as is weights, because the inputs keep addresses of its
        // elements.
        std::vector<sm::StateMachineInput> inputs(2);
        std::vector<float> weights = {1.0f, 1.0f};
        for (uint32_t k = 0; k < 2; ++k)
        {
            sm::StateMachineInput& in = inputs[k];
            in.m_DeltaTime = 1.0f / 60.0f;
            in.m_AnimationSet = set;
            in.m_AnimatorSpeed = 1.0f;
            // Both layers read the same parameter values, while the weight, the goto record and
            // the workspace are separate for each layer.
            in.m_Values = rig.memory->m_Values.Get();
            in.m_MotionSetWeights = &weights[k];
            in.m_GotoStateInfo = &rig.input->m_GotoStateInfos[k];
            in.m_FirstEval = 1;
            in.m_BehaviourPlayer = &rig.player;
            in.m_LayerIndex = int32_t(k);
            in.m_PlayableAllocator = &heap;
            sm::StateMachineWorkspace& w = *rig.workspace->m_StateMachineWorkspace[k];
            // The layout comes from the constant whose parameters in.m_Values holds, so the two
            // describe the same set. The trigger resets below are shared by both layers.
            w.m_ValueLayout = constant->m_Values.Get();
            w.m_TriggerResets = rig.workspace->m_TriggerResets;
            w.m_TriggerResetCount = rig.workspace->m_TriggerResetCount;
        }
        for (auto _ : run)
        {
            // Steps the layers in index order with the inputs prepared above. Nothing is refilled
            // between iterations, so the loop measures the machine step and little else.
            for (uint32_t k = 0; k < 2; ++k)
                sm::EvaluateStateMachine(*constant->m_StateMachineArray[k], inputs[k], rig.Output(k), rig.Machine(k),
                                         *rig.workspace->m_StateMachineWorkspace[k]);
            benchmark::DoNotOptimize(rig.Machine(0).m_CurrentStatePreviousTime);
        }
    }
    a::DestroyAnimationSet(set, heap);
}

BENCHMARK(BM_ControllerUpdateGraph);
BENCHMARK(BM_EvaluateStateMachineDirect);
} // namespace ControllerUpdateBench
