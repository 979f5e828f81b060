#pragma once
// Transition machinery of a state machine: conditions on the parameters, exit-time tests,
// selector routing and the choice of a transition from one list.
#include "Runtime/torvik/statemachine/statemachineconstant.h"

namespace torvik
{
namespace statemachine
{
struct TransitionInput
{
    const ValueArray* m_Values;
    float m_CurrentTime;  // normalised time of the tested state
    float m_PreviousTime; // its normalised time after the last update
};

struct TransitionOutput
{
    bool m_DoTransition;
    float m_TimePastExit; // normalised
};

struct TransitionMemory
{
    const ValueArrayConstant* m_Layout;
};

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* layout, const ValueArray* values);
void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output,
                        const TransitionMemory& memory);
// Flags for reset every trigger an If condition of the list consumed.
void ResetTriggerConditions(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                            const ValueArrayConstant* layout, StateMachineWorkspace& workspace);
bool EvaluateSelectorTransition(const SelectorTransitionConstant& transition, const ValueArrayConstant* layout,
                                const ValueArray* values);
// Resolves a destination that may be a selector to a state index; 0 when no selector transition
// holds, for -1, for a chain longer than the selector count (a cycle), or once the animator is
// disabled.
uint32_t EvaluateSelectors(const StateMachineConstant& constant, const ValueArrayConstant* layout,
                           const ValueArray* values, uint32_t index, const StateMachineInput& input,
                           StateMachineMemory& memory, StateMachineWorkspace& workspace);
// transitionSource: 0 any state, 1 the source state's list, 2 the destination state's list.
// The pass (1 or 2) in which that list may interrupt, 0 for any state, -1 for never.
int32_t GetTransitionSourceIndex(uint32_t interruptionSource, uint32_t transitionSource);
// Tests one list in order and takes the first transition that fires; false when none was taken
// (or the animator was disabled while taking it). listSource is the list's state, -1 for any state.
bool EvaluateTransitions(const OffsetPtr<TransitionConstant>* list, uint32_t count,
                         const TransitionInput& transitionInput, TransitionOutput& transitionOutput,
                         const TransitionMemory& transitionMemory, const StateMachineConstant& constant,
                         const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                         StateMachineWorkspace& workspace, int32_t listSource);
} // namespace statemachine
} // namespace torvik
