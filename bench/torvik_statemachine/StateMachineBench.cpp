// One state machine step of a 20-state machine whose states play a 2D freeform cartesian tree of
// 9 clips, idle and in a transition (both sides' trees), through the runtime and its playables,
// against a plain loop that computes the same 9 weights by brute force and writes them to the 9
// inputs of a mixer.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/memory/Allocator.h"

#include "bench/torvik_statemachine/BruteForceWeights.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace StateMachineBench
{
namespace a = torvik::animation;
namespace sm = torvik::statemachine;

// Times one step of a controller whose twenty states share one tree of nine leaves, first resting
// in state 0 and then held inside a transition, beside a loop that writes brute-force weights to a
// mixer. Machine builds the constant data and a rig on top of it; RunSteps brings the rig into the
// wanted condition, checks it and then feeds parameters and steps. These ids link the tree, the
// conditions, the controller's value list and the rig's setters, so they must stay distinct.
constexpr uint32_t kXID = 1, kYID = 2, kGateID = 3, kGoID = 4;

using TorvikBench::kPoints;

// Every state plays the tree; state 0 has a transition to each other state on a gate that never
// opens, and one to state 1 on a trigger lasting far longer than the run.
struct Machine
{
    Machine()
    {
        torvik_testing::BlendNodeSpec root;
        root.type = a::kBlend2dFreeformCartesian;
        root.x = kXID;
        root.y = kYID;
        root.positions = TorvikBench::GridPositions();
        std::vector<torvik_testing::BlendNodeSpec> nodes = {root};
        for (uint32_t i = 0; i < 9; ++i)
        {
            // The children belong on nodes[0], since the vector holds its own copy of root. Leaf i
            // sits at node i + 1.
            nodes[0].children.push_back(i + 1);
            nodes.push_back(torvik_testing::LeafSpec(i));
        }
        a::BlendTreeConstant* tree = torvik_testing::BlendTreeBuilder::Tree(nodes, blob);
        torvik_testing::StateMachineBuilder b(blob);
        std::vector<torvik_testing::TransitionSpec> fromFirst;
        torvik_testing::TransitionSpec go;
        go.destination = 1;
        go.conditions = {{sm::kConditionModeIf, kGoID}};
        // RunSteps advances by 1/60 a step, so a duration this long keeps the transition in
        // progress while the benchmark runs.
        go.duration = 1e7f;
        fromFirst.push_back(go);
        for (uint32_t s = 1; s < 20; ++s)
        {
            torvik_testing::TransitionSpec t;
            t.destination = s;
            // RunSteps never writes kGateID, so nothing there opens these nineteen transitions.
            t.conditions = {{sm::kConditionModeGreater, kGateID, 100.0f}};
            t.duration = 0.25f;
            fromFirst.push_back(t);
        }
        std::vector<sm::StateConstant*> states;
        // Only state 0 gets outgoing transitions. All twenty states are given the same tree
        // pointer, and s + 1 numbers them from 1 to 20.
        for (uint32_t s = 0; s < 20; ++s)
            states.push_back(
                b.State(s == 0 ? fromFirst : std::vector<torvik_testing::TransitionSpec>{}, {tree}, s + 1));
        // The count of 20 is passed by hand and has to match the number of states pushed above.
        machine = sm::CreateStateMachineConstant(states.data(), 20, 0, nullptr, 0, nullptr, 0, 1, blob);
        constant = torvik_testing::ControllerBuilder(blob).Controller({machine}, {{0, 0, 1.0f}},
                                                                      {{kXID, torvik::kFloatType},
                                                                       {kYID, torvik::kFloatType},
                                                                       {kGateID, torvik::kFloatType},
                                                                       {kGoID, torvik::kTriggerType}});
        // The 9 matches the nine leaves, which refer to clips 0 to 8.
        set = a::CreateAnimationSet(9, 1, 0, heap);
        rig = std::make_unique<torvik_testing::ControllerRig>(*constant, set, heap);
    }
    ~Machine()
    {
        // The rig was built with the set, so it has to go first. Left to the unique_ptr, it would
        // be destroyed only after this body, when the set is already gone.
        rig.reset();
        a::DestroyAnimationSet(set, heap);
    }

    // Both allocators are declared before the members that use them, so they are destroyed last.
    // The constant data lives in blob and is not destroyed piece by piece.
    torvik::memory::TorvikAllocator heap{kMemAnimation};
    torvik::memory::ChainedAllocator blob{16384};
    sm::StateMachineConstant* machine = nullptr;
    a::ControllerConstant* constant = nullptr;
    a::AnimationSet* set = nullptr;
    std::unique_ptr<torvik_testing::ControllerRig> rig;
};

void RunSteps(benchmark::State& state, bool inTransition)
{
    Machine m;
    torvik_testing::ControllerRig& rig = *m.rig;
    // One step is taken before the trigger is set, so the machine is already running when the
    // transition is asked for.
    rig.Step(1.0f / 60.0f);
    if (inTransition)
    {
        // The trigger is set through SetBool and needs a step of its own to start the transition
        // before timing begins.
        rig.SetBool(kGoID, true);
        rig.Step(1.0f / 60.0f);
    }
    // After SkipWithError the range loop below runs no iterations, so a machine in the wrong
    // condition reports an error and not a misleading time.
    if (rig.Machine().m_InTransition != inTransition)
        state.SkipWithError("the machine is not where the benchmark needs it");
    uint32_t step = 0;
    for (auto _ : state)
    {
        // The point changes on every step, and the mask wraps the counter over the eight points.
        rig.SetFloat(kXID, kPoints[step & 7][0]);
        rig.SetFloat(kYID, kPoints[step & 7][1]);
        ++step;
        rig.Step(1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
}

void BM_StateMachineStepIdle(benchmark::State& state)
{
    RunSteps(state, false);
}
BENCHMARK(BM_StateMachineStepIdle);

void BM_StateMachineStepInTransition(benchmark::State& state)
{
    RunSteps(state, true);
}
BENCHMARK(BM_StateMachineStepInTransition);

void BM_BruteForceWeightsToMixer9(benchmark::State& state)
{
    torvik::memory::TorvikAllocator heap(kMemAnimation);
    // The mixer has nine inputs, one for each weight written below.
    AnimationMixerPlayable* mixer = AnimationPlayable::Create<AnimationMixerPlayable>(heap, 9);
    float weights[9];
    uint32_t step = 0;
    for (auto _ : state)
    {
        TorvikBench::BruteForceWeights(TorvikBench::kGrid, kPoints[step & 7][0], kPoints[step & 7][1], weights);
        ++step;
        for (int i = 0; i < 9; ++i)
            mixer->SetInputWeight(i, weights[i]);
        benchmark::ClobberMemory();
    }
    // The mixer is given back to the heap that created it, before that heap goes out of scope.
    mixer->DestroyRecursive(heap);
}
BENCHMARK(BM_BruteForceWeightsToMixer9);
} // namespace StateMachineBench
