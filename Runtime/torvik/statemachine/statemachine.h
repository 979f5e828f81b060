#pragma once
// The per-frame step of a state machine: advances the current state (and the next one during a
// transition), evaluates their blend trees into the weights of the clip playables below each
// layer mixer, tests transitions in priority order, handles interruptions and go-to requests,
// and sets the times, flags and messages the clips are evaluated with.
#include "Runtime/torvik/statemachine/statemachineconstant.h"

#include <cstdint>

class AnimationPlayable;

namespace torvik
{
namespace statemachine
{
// The state's mixer for one motion set: one paused clip playable per leaf of its tree, in node
// order (a tree's leaf index is its mixer input).
AnimationMixerPlayable* CreateStateMixer(const StateConstant& state, const StateMachineInput& input, uint32_t motionSet,
                                         const AnimationClipOverride* overrides, uint32_t overrideCount,
                                         const animation::AnimationSet* set, memory::Allocator& allocator);
// Builds and connects the mixers of the current (true) or next state under every layer mixer.
void StartState(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                StateMachineMemory& memory, bool current);
// After a finished transition: destroys the old state's playables, moves the next state's to input 0.
void EndTransition(const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                   memory::Allocator& allocator);
uint32_t GetActiveChildCount(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet,
                             bool current);
void SetMessageOnChildStates(uint32_t message, const StateMachineMemory& memory, StateMachineOutput& output,
                             bool current);
// Evaluates the state's trees into clip weights and flags; the state's duration.
float DoBlendTreeEvaluation(const StateConstant& state, StateOutput& stateOutput, StateWorkspace& workspace,
                            const ValueArrayConstant* layout, const StateMachineInput& input, bool current);
void EvaluateState(const ValueArrayConstant* layout, const StateConstant& state, const StateMachineInput& input,
                   StateMachineOutput& output, StateMachineMemory& memory, StateOutput& stateOutput,
                   StateWorkspace& workspace, bool current, bool gotoStarted);
// The whole step. The output's layer mixers (one two-input mixer per motion set) and the
// workspace's layout and trigger flags are set by the caller.
void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);
} // namespace statemachine
} // namespace torvik
