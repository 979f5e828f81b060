/*
 * Passes the state machine records through a transfer object field by field, with one templated
 * body per record for whichever kind of transfer it is given. A StateMachineConstant leads the
 * walk: its arrays bring in the states, any-state transitions and selectors, whose own bodies
 * bring in their transitions, conditions and blend trees. The order of calls inside a body is the
 * stored order, so it has to stay in step with existing data. State data of versions 1 and 2 is
 * upgraded while it is being read. StateMachineMemory has a separate body that covers the running
 * state instead of the authored constants.
 */
#pragma once
// The stored form of state machine constants (conditions, transitions, selectors, states) in the
// controller asset, and the blob form of a state machine memory that the animator's recorder keeps.
#include "Runtime/torvik/animation/blendtreetransfer.h"
#include "Runtime/torvik/statemachine/statemachineconstant.h"

#include <cstddef>

// Only this record uses the block form of the registration macro, which is why its size is pinned:
// four members of 4 bytes give 16 with no padding. Adding or widening a member stops the build
// here.
static_assert(sizeof(torvik::statemachine::ConditionConstant) == 16, "four plain words");
TORVIK_SERIALIZE_BLOCK_RECORD(torvik::statemachine::ConditionConstant, "ConditionConstant")
TORVIK_SERIALIZE_RECORD(torvik::statemachine::TransitionConstant, "TransitionConstant")
TORVIK_SERIALIZE_RECORD(torvik::statemachine::SelectorTransitionConstant, "SelectorTransitionConstant")
TORVIK_SERIALIZE_RECORD(torvik::statemachine::SelectorStateConstant, "SelectorStateConstant")
TORVIK_SERIALIZE_RECORD(torvik::statemachine::LeafInfoConstant, "LeafInfoConstant")
TORVIK_SERIALIZE_RECORD(torvik::statemachine::StateConstant, "StateConstant")
TORVIK_SERIALIZE_RECORD(torvik::statemachine::StateMachineConstant, "StateMachineConstant")
TORVIK_SERIALIZE_RECORD(torvik::statemachine::StateMachineMemory, "StateMachineMemory")

template<>
struct TorvikCreationDefaults<torvik::statemachine::ConditionConstant>
{
    // Mode 1 is kConditionModeIf. ConditionMode has no value 0, so a zeroed record would hold no
    // listed mode.
    static void Apply(torvik::statemachine::ConditionConstant& data) { data.m_ConditionMode = 1; }
};

template<>
struct TorvikCreationDefaults<torvik::statemachine::TransitionConstant>
{
    static void Apply(torvik::statemachine::TransitionConstant& data)
    {
        // Sets only the exit time value. m_HasExitTime is a separate flag and is left as it was.
        data.m_ExitTime = 0.9f;
        data.m_OrderedInterruption = true;
    }
};

template<>
struct TorvikCreationDefaults<torvik::statemachine::StateConstant>
{
    static void Apply(torvik::statemachine::StateConstant& data)
    {
        // These are the members that must start out non-zero; Apply leaves the others alone,
        // including the cycle offset and the loop and mirror flags.
        data.m_Speed = 1.0f;
        data.m_IKOnFeet = true;
        data.m_WriteDefaultValues = true;
    }
};

namespace torvik
{
namespace statemachine
{
// Older states: the motion-set count becomes the leaf table's, and every node clip ID that a
// leaf entry lists becomes that clip's index (the last match wins; the value as read is compared).
void ConvertStateLeafInfo(StateConstant& state, const LeafInfoConstant* leaves, uint32_t leafCount,
                          memory::Allocator& allocator);
} // namespace statemachine
} // namespace torvik

template<class TransferFunction>
void SerializeTraits<torvik::statemachine::LeafInfoConstant>::Transfer(torvik::statemachine::LeafInfoConstant& data,
                                                                       TransferFunction& transfer)
{
    // m_Count travels with the array, so it has no transfer line of its own. The other counted
    // arrays in these records work the same way.
    TransferOffsetPtr(data.m_IDArray, "m_IDArray", data.m_Count, transfer);
    transfer.Transfer(data.m_IndexOffset, "m_IndexOffset");
}

template<class TransferFunction>
void SerializeTraits<torvik::statemachine::ConditionConstant>::Transfer(torvik::statemachine::ConditionConstant& data,
                                                                        TransferFunction& transfer)
{
    // The four fields go in the order the struct declares them, so the field-by-field form and the
    // 16-byte block agree.
    transfer.Transfer(data.m_ConditionMode, "m_ConditionMode");
    transfer.Transfer(data.m_EventID, "m_EventID");
    transfer.Transfer(data.m_EventThreshold, "m_EventThreshold");
    transfer.Transfer(data.m_ExitTime, "m_ExitTime");
}

template<class TransferFunction>
void SerializeTraits<torvik::statemachine::TransitionConstant>::Transfer(torvik::statemachine::TransitionConstant& data,
                                                                         TransferFunction& transfer)
{
    TransferOffsetPtr(data.m_ConditionConstantArray, "m_ConditionConstantArray", data.m_ConditionConstantCount,
                      transfer);
    using Transition = torvik::statemachine::TransitionConstant;
    // The first and last members of the run lie 6 * 4 = 24 bytes apart, which leaves room for
    // exactly seven 4-byte words and no gap. A member inserted between them, or moved out, breaks
    // the run below and is caught here.
    static_assert(offsetof(Transition, m_ExitTime) - offsetof(Transition, m_DestinationState) == 6 * 4,
                  "seven words back to back");
    // When the run is taken in one go, the named transfers are skipped. Both paths must therefore
    // cover the same seven members in the same order, and a change to one needs the same change in
    // the other, along with the count.
    if (!TakeWordRun(transfer, &data.m_DestinationState, 7))
    {
        transfer.Transfer(data.m_DestinationState, "m_DestinationState");
        transfer.Transfer(data.m_FullPathID, "m_FullPathID");
        transfer.Transfer(data.m_ID, "m_ID");
        transfer.Transfer(data.m_UserID, "m_UserID");
        transfer.Transfer(data.m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(data.m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(data.m_ExitTime, "m_ExitTime");
    }
    // The two flags are followed by Align so that the integer after them starts on an aligned
    // position.
    transfer.Transfer(data.m_HasExitTime, "m_HasExitTime");
    transfer.Transfer(data.m_HasFixedDuration, "m_HasFixedDuration");
    transfer.Align();
    // The stored field is a signed integer while the member is unsigned, so it goes through a
    // local. Starting the local from the member makes this work in both directions: a write sends
    // out the current value and stores the same one back, and a read replaces it.
    int32_t source = int32_t(data.m_InterruptionSource);
    transfer.Transfer(source, "m_InterruptionSource");
    data.m_InterruptionSource = uint32_t(source);
    transfer.Transfer(data.m_OrderedInterruption, "m_OrderedInterruption");
    transfer.Transfer(data.m_CanTransitionToSelf, "m_CanTransitionToSelf");
    transfer.Align();
}

template<class TransferFunction>
void SerializeTraits<torvik::statemachine::SelectorTransitionConstant>::Transfer(
    torvik::statemachine::SelectorTransitionConstant& data, TransferFunction& transfer)
{
    // A value below kSelectorStateEncoding is a state position, so 5 means state 5, while 30002
    // means selector 30002 - 30000 = 2. kNoState is also above 30000, so code decoding a
    // destination has to test for it before subtracting.
    transfer.Transfer(data.m_Destination, "m_Destination");
    TransferOffsetPtr(data.m_ConditionConstantArray, "m_ConditionConstantArray", data.m_ConditionConstantCount,
                      transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::statemachine::SelectorStateConstant>::Transfer(
    torvik::statemachine::SelectorStateConstant& data, TransferFunction& transfer)
{
    TransferOffsetPtr(data.m_TransitionConstantArray, "m_TransitionConstantArray", data.m_TransitionConstantCount,
                      transfer);
    transfer.Transfer(data.m_FullPathID, "m_FullPathID");
    transfer.Transfer(data.m_IsEntry, "m_IsEntry");
    transfer.Align();
}

template<class TransferFunction>
void SerializeTraits<torvik::statemachine::StateConstant>::Transfer(torvik::statemachine::StateConstant& data,
                                                                    TransferFunction& transfer)
{
    // Version 3 is the current layout. Version 1 data goes through both upgrade steps below,
    // version 2 data only through the leaf table one.
    transfer.SetVersion(3);
    TransferOffsetPtr(data.m_TransitionConstantArray, "m_TransitionConstantArray", data.m_TransitionConstantCount,
                      transfer);
    TransferOffsetPtr(data.m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray",
                      data.m_BlendTreeConstantIndexCount, transfer);
    TransferOffsetPtr(data.m_BlendTreeConstantArray, "m_BlendTreeConstantArray", data.m_BlendTreeConstantCount,
                      transfer);
    using State = torvik::statemachine::StateConstant;
    // Nine words, from m_NameID to m_CycleOffset, with the first and last 8 * 4 = 32 bytes apart.
    // The flags that follow are not words and stay outside the run.
    static_assert(offsetof(State, m_CycleOffset) - offsetof(State, m_NameID) == 8 * 4, "nine words back to back");
    if (!TakeWordRun(transfer, &data.m_NameID, 9))
    {
        transfer.Transfer(data.m_NameID, "m_NameID");
        transfer.Transfer(data.m_PathID, "m_PathID");
        transfer.Transfer(data.m_FullPathID, "m_FullPathID");
        transfer.Transfer(data.m_TagID, "m_TagID");
        transfer.Transfer(data.m_SpeedParamID, "m_SpeedParamID");
        transfer.Transfer(data.m_MirrorParamID, "m_MirrorParamID");
        transfer.Transfer(data.m_CycleOffsetParamID, "m_CycleOffsetParamID");
        transfer.Transfer(data.m_Speed, "m_Speed");
        transfer.Transfer(data.m_CycleOffset, "m_CycleOffset");
    }
    // Has to come after the word run, which would otherwise overwrite the zero. A version 1 state
    // that stored 0.5 ends up with 0. The constexpr test keeps the version query out of transfer
    // types that are not safe binary reads.
    if constexpr (TransferFunction::IsSafeBinaryRead())
        if (transfer.IsVersionSmallerOrEqual(1))
            data.m_CycleOffset = 0.0f;
    transfer.Transfer(data.m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(data.m_WriteDefaultValues, "m_WriteDefaultValues");
    transfer.Transfer(data.m_Loop, "m_Loop");
    transfer.Transfer(data.m_Mirror, "m_Mirror");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // The conversion needs an allocator, which arrives as the transfer's user data. With none
        // set, the leaf table is neither read nor applied.
        auto* allocator = static_cast<torvik::memory::Allocator*>(transfer.GetUserData());
        if (allocator != nullptr && transfer.IsVersionSmallerOrEqual(2))
        {
            uint32_t leafCount = 0;
            OffsetPtr<torvik::statemachine::LeafInfoConstant> leaves;
            TransferOffsetPtr(leaves, "m_LeafInfoArray", leafCount, transfer);
            // Conversion rewrites clip IDs inside the blend tree nodes, so it relies on the trees
            // having been read earlier in this function. A state without the property, or with an
            // empty table, keeps its trees as read.
            if (transfer.DidReadLastProperty() && leafCount != 0)
                torvik::statemachine::ConvertStateLeafInfo(data, leaves.Get(), leafCount, *allocator);
        }
    }
    // Closes the record after the flags and, in old data, after the leaf table that follows them.
    transfer.Align();
}

template<class TransferFunction>
void SerializeTraits<torvik::statemachine::StateMachineConstant>::Transfer(
    torvik::statemachine::StateMachineConstant& data, TransferFunction& transfer)
{
    // Transitions, selectors and m_DefaultState refer to states by position in this array, so its
    // order is part of the data's meaning.
    TransferOffsetPtr(data.m_StateConstantArray, "m_StateConstantArray", data.m_StateConstantCount, transfer);
    TransferOffsetPtr(data.m_AnyStateTransitionConstantArray, "m_AnyStateTransitionConstantArray",
                      data.m_AnyStateTransitionConstantCount, transfer);
    TransferOffsetPtr(data.m_SelectorStateConstantArray, "m_SelectorStateConstantArray",
                      data.m_SelectorStateConstantCount, transfer);
    transfer.Transfer(data.m_DefaultState, "m_DefaultState");
    transfer.Transfer(data.m_MotionSetCount, "m_MotionSetCount");
}

// The blob form (BlobWrite, BlobSize, BlobRead): the end-transition flag is not kept.
template<class TransferFunction>
void SerializeTraits<torvik::statemachine::StateMachineMemory>::Transfer(torvik::statemachine::StateMachineMemory& data,
                                                                         TransferFunction& transfer)
{
    // The weight array comes with its count, m_MotionSetCount, one weight per motion set.
    TransferCountedArray(data.m_MotionSetAutoWeightArray, "m_MotionSetAutoWeightArray", data.m_MotionSetCount,
                         transfer);
    transfer.Transfer(data.m_CurrentStateIndex, "m_CurrentStateIndex");
    transfer.Transfer(data.m_NextStateIndex, "m_NextStateIndex");
    transfer.Transfer(data.m_ExitStateIndex, "m_ExitStateIndex");
    // This index and the next are signed because -1 has a meaning in both: a go-to request here,
    // any state as the source in the next.
    transfer.Transfer(data.m_TransitionIndex, "m_TransitionIndex");
    transfer.Transfer(data.m_TransitionSourceStateIndex, "m_TransitionSourceStateIndex");
    transfer.Transfer(data.m_TransitionType, "m_TransitionType");
    transfer.Transfer(data.m_CurrentStatePreviousTime, "m_CurrentStatePreviousTime");
    transfer.Transfer(data.m_NextStatePreviousTime, "m_NextStatePreviousTime");
    transfer.Transfer(data.m_CurrentStateDuration, "m_CurrentStateDuration");
    transfer.Transfer(data.m_NextStateDuration, "m_NextStateDuration");
    transfer.Transfer(data.m_ExitStateDuration, "m_ExitStateDuration");
    transfer.Transfer(data.m_CurrentStateSpeedModifier, "m_CurrentStateSpeedModifier");
    transfer.Transfer(data.m_NextStateSpeedModifier, "m_NextStateSpeedModifier");
    transfer.Transfer(data.m_ExitStateSpeedModifier, "m_ExitStateSpeedModifier");
    transfer.Transfer(data.m_TransitionStartTime, "m_TransitionStartTime");
    transfer.Transfer(data.m_TransitionTime, "m_TransitionTime");
    transfer.Transfer(data.m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(data.m_TransitionOffset, "m_TransitionOffset");
    // The flags run straight on with no Align after them, unlike those of the stored constants.
    transfer.Transfer(data.m_InInterruptedTransition, "m_InInterruptedTransition");
    transfer.Transfer(data.m_InTransition, "m_InTransition");
    transfer.Transfer(data.m_InDynamicTransition, "m_InDynamicTransition");
    transfer.Transfer(data.m_ActiveGotoState, "m_ActiveGotoState");
    // A new member of StateMachineMemory has to be added to this list to survive recording;
    // m_EndTransition is left untouched by the transfer.
    transfer.Transfer(data.m_FixedTransition, "m_FixedTransition");
}
