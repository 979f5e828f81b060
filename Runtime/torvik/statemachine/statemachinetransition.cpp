#include "Runtime/torvik/statemachine/statemachinetransition.h"

#include "Runtime/Animation/Director/StateMachineBehaviourPlayer.h"

#include <cmath>

namespace torvik
{
namespace statemachine
{
namespace statemachinetransitiondetail
{
// The parameter's entry in the layout, or null when the layout lacks it or its typed array is
// shorter than the entry's index (a layout and values that do not belong together).
const ValueConstant* FindParameter(const ValueArrayConstant* layout, const ValueArray* values, uint32_t id)
{
    if (values == nullptr)
        return nullptr;
    const int32_t at = FindValueIndex(layout, id);
    if (at < 0)
        return nullptr;
    const ValueConstant* v = &layout->m_ValueArray[size_t(at)];
    switch (v->m_Type)
    {
    case kBoolType:
    case kTriggerType:
        return v->m_Index < values->m_BoolCount ? v : nullptr;
    case kInt32Type:
        return v->m_Index < values->m_IntCount ? v : nullptr;
    case kFloatType:
        return v->m_Index < values->m_FloatCount ? v : nullptr;
    default:
        return v;
    }
}

bool AllConditionsHold(const OffsetPtr<ConditionConstant>* conditions, uint32_t count, const ValueArrayConstant* layout,
                       const ValueArray* values)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!EvaluateCondition(*conditions[i], layout, values))
            return false;
    return true;
}
} // namespace statemachinetransitiondetail

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* layout, const ValueArray* values)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode < kConditionModeIf || mode > kConditionModeNotEqual || mode == 5)
        return false;
    const ValueConstant* v = statemachinetransitiondetail::FindParameter(layout, values, condition.m_EventID);
    if (v == nullptr)
        return false;
    const float threshold = condition.m_EventThreshold;
    switch (v->m_Type)
    {
    case kBoolType:
    case kTriggerType:
    {
        const bool b = values->m_BoolValues[v->m_Index];
        return (mode == kConditionModeIf && b) || (mode == kConditionModeIfNot && !b);
    }
    case kInt32Type:
    {
        const float f = float(values->m_IntValues[v->m_Index]);
        switch (mode)
        {
        case kConditionModeGreater:
            return f > threshold;
        case kConditionModeLess:
            return f < threshold;
        case kConditionModeEquals:
            return f == threshold;
        case kConditionModeNotEqual:
            return !(f == threshold);
        default:
            return false;
        }
    }
    case kFloatType:
    {
        // NaN holds neither comparison.
        const float f = values->m_FloatValues[v->m_Index];
        if (mode == kConditionModeGreater)
            return f > threshold;
        if (mode == kConditionModeLess)
            return f < threshold;
        return false;
    }
    default:
        return false;
    }
}

void EvaluateTransition(const TransitionConstant& transition, const TransitionInput& input, TransitionOutput& output,
                        const TransitionMemory& memory)
{
    const uint32_t count = transition.m_ConditionConstantCount;
    const OffsetPtr<ConditionConstant>* conditions = transition.m_ConditionConstantArray.Get();
    output.m_DoTransition = count > 0;
    output.m_TimePastExit = 0.0f;

    if (transition.m_HasExitTime)
    {
        output.m_DoTransition = false;
        const float e = transition.m_ExitTime;
        const float c = input.m_CurrentTime;
        const float p = input.m_PreviousTime;
        if (e > 1.0f)
        {
            // Past the first loop the exit is passed once, never again.
            if (p < e && e <= c)
            {
                output.m_DoTransition = true;
                output.m_TimePastExit = c - e;
            }
        }
        else
        {
            const float fc = c - std::trunc(c);
            const float fp = p - std::trunc(p);
            float fpLooped = fp;
            float fcLooped = fc;
            if (fp > fc)
            {
                fpLooped = fp - 1.0f;
                fcLooped = fc + 1.0f;
            }
            if (fpLooped < e && e <= fc)
            {
                output.m_DoTransition = true;
                output.m_TimePastExit = fc - e;
            }
            else if (fp < e && e <= fcLooped)
            {
                output.m_DoTransition = true;
                output.m_TimePastExit = fcLooped - e;
            }
        }
        if (!output.m_DoTransition)
            return;
    }
    if (output.m_DoTransition)
        output.m_DoTransition =
            statemachinetransitiondetail::AllConditionsHold(conditions, count, memory.m_Layout, input.m_Values);
}

void ResetTriggerConditions(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                            const ValueArrayConstant* layout, StateMachineWorkspace& workspace)
{
    if (workspace.m_TriggerResets == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConditionConstant& c = *conditions[i];
        if (c.m_ConditionMode != kConditionModeIf)
            continue;
        const int32_t at = FindValueIndex(layout, c.m_EventID);
        if (at < 0)
            continue;
        const ValueConstant& v = layout->m_ValueArray[size_t(at)];
        if (v.m_Type == kTriggerType && v.m_Index < workspace.m_TriggerResetCount)
            workspace.m_TriggerResets[v.m_Index] = true;
    }
}

bool EvaluateSelectorTransition(const SelectorTransitionConstant& transition, const ValueArrayConstant* layout,
                                const ValueArray* values)
{
    return statemachinetransitiondetail::AllConditionsHold(transition.m_ConditionConstantArray.Get(),
                                                           transition.m_ConditionConstantCount, layout, values);
}

uint32_t EvaluateSelectors(const StateMachineConstant& constant, const ValueArrayConstant* layout,
                           const ValueArray* values, uint32_t index, const StateMachineInput& input,
                           StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    StateMachineBehaviourPlayer* player = input.m_BehaviourPlayer;
    // Each hop passes one selector; more hops than selectors means an always-true cycle.
    for (uint32_t hops = 0; hops <= constant.m_SelectorStateConstantCount; ++hops)
    {
        if (IsDisabled(input) || index == kNoState)
            return 0;
        if (index < kSelectorStateEncoding)
            return index;
        const uint32_t at = index - kSelectorStateEncoding;
        if (at >= constant.m_SelectorStateConstantCount)
            return 0;
        const SelectorStateConstant& selector = *constant.m_SelectorStateConstantArray[at];
        memory.m_TransitionType |= selector.m_IsEntry ? kTransitionEntrySelector : kTransitionExitSelector;
        if (player != nullptr && player->HasStateMachineBehaviour())
        {
            player->FireStateMachineBehaviour(selector.m_IsEntry ? kOnStateMachineEnter : kOnStateMachineExit,
                                              selector.m_FullPathID, input.m_LayerIndex);
            if (IsDisabled(input))
                return 0;
        }
        bool taken = false;
        for (uint32_t t = 0; t < selector.m_TransitionConstantCount; ++t)
        {
            const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
            if (!EvaluateSelectorTransition(transition, layout, values))
                continue;
            ResetTriggerConditions(transition.m_ConditionConstantArray.Get(), transition.m_ConditionConstantCount,
                                   layout, workspace);
            index = transition.m_Destination;
            taken = true;
            break;
        }
        if (!taken)
            return 0;
    }
    return IsDisabled(input) || index >= kSelectorStateEncoding ? 0 : index;
}

int32_t GetTransitionSourceIndex(uint32_t interruptionSource, uint32_t transitionSource)
{
    if (transitionSource == 0)
        return 0;
    switch (interruptionSource)
    {
    case 1:
        return transitionSource == 1 ? 1 : -1;
    case 2:
        return transitionSource == 2 ? 1 : -1;
    case 3:
        return transitionSource == 1 ? 1 : (transitionSource == 2 ? 2 : -1);
    case 4:
        return transitionSource == 2 ? 1 : (transitionSource == 1 ? 2 : -1);
    default:
        return -1;
    }
}

bool EvaluateTransitions(const OffsetPtr<TransitionConstant>* list, uint32_t count,
                         const TransitionInput& transitionInput, TransitionOutput& transitionOutput,
                         const TransitionMemory& transitionMemory, const StateMachineConstant& constant,
                         const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                         StateMachineWorkspace& workspace, int32_t listSource)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& t = *list[i];
        EvaluateTransition(t, transitionInput, transitionOutput, transitionMemory);
        if (!transitionOutput.m_DoTransition)
            continue;
        if (t.m_DestinationState == memory.m_CurrentStateIndex && !t.m_CanTransitionToSelf && !memory.m_InTransition)
            continue;
        ResetTriggerConditions(t.m_ConditionConstantArray.Get(), t.m_ConditionConstantCount, transitionMemory.m_Layout,
                               workspace);

        memory.m_InInterruptedTransition = memory.m_InTransition;
        memory.m_InTransition = true;
        memory.m_TransitionType = kTransitionStarted;
        memory.m_NextStateIndex = EvaluateSelectors(constant, transitionMemory.m_Layout, transitionInput.m_Values,
                                                    t.m_DestinationState, input, memory, workspace);
        if (IsDisabled(input))
            return false;
        memory.m_TransitionIndex = int32_t(i);
        memory.m_TransitionSourceStateIndex = listSource;
        memory.m_TransitionDuration = t.m_TransitionDuration;
        memory.m_TransitionOffset = t.m_TransitionOffset;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionStartTime = t.m_HasExitTime ? t.m_ExitTime : transitionInput.m_CurrentTime;
        memory.m_ActiveGotoState = true;
        memory.m_FixedTransition = t.m_HasFixedDuration;
        if (GotoStateInfo* gotoInfo = input.m_GotoStateInfo)
        {
            gotoInfo->m_StateID = 0;
            gotoInfo->m_NormalizedTime = memory.m_TransitionOffset;
            const float duration = memory.m_CurrentStateDuration;
            gotoInfo->m_TimeOffset = std::isinf(duration) ? 0.0f : transitionOutput.m_TimePastExit * duration;
        }
        output.m_NextStateMessage = kOnStateEnter | kOnStateMove | kOnStateIK;
        return true;
    }
    return false;
}
} // namespace statemachine
} // namespace torvik
