#pragma once
// The stored form of a controller constant and its layers (read by the controller asset into its
// chained allocator, then checked with ValidateControllerConstant), and the blob form of a
// controller memory that the animator's recorder and playback keep.
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/statemachine/statemachinetransfer.h"

TORVIK_SERIALIZE_RECORD(torvik::animation::HumanPoseMask, "HumanPoseMask")
static_assert(sizeof(torvik::animation::SkeletonMaskElement) == 8, "two words");
TORVIK_SERIALIZE_BLOCK_RECORD(torvik::animation::SkeletonMaskElement, "SkeletonMaskElement")
TORVIK_SERIALIZE_RECORD(torvik::animation::SkeletonMask, "SkeletonMask")
TORVIK_SERIALIZE_RECORD(torvik::animation::LayerConstant, "LayerConstant")
TORVIK_SERIALIZE_RECORD(torvik::animation::ControllerConstant, "ControllerConstant")

template<>
struct TorvikCreationDefaults<torvik::animation::LayerConstant>
{
    static void Apply(torvik::animation::LayerConstant& data) { data.m_IKPass = true; }
};

template<class TransferFunction>
void SerializeTraits<torvik::animation::HumanPoseMask>::Transfer(torvik::animation::HumanPoseMask& data,
                                                                 TransferFunction& transfer)
{
    transfer.Transfer(data.word0, "word0");
    transfer.Transfer(data.word1, "word1");
    transfer.Transfer(data.word2, "word2");
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::SkeletonMaskElement>::Transfer(torvik::animation::SkeletonMaskElement& data,
                                                                       TransferFunction& transfer)
{
    transfer.Transfer(data.m_PathHash, "m_PathHash");
    transfer.Transfer(data.m_Weight, "m_Weight");
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::SkeletonMask>::Transfer(torvik::animation::SkeletonMask& data,
                                                                TransferFunction& transfer)
{
    TransferOffsetPtr(data.m_Data, "m_Data", data.m_Count, transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::LayerConstant>::Transfer(torvik::animation::LayerConstant& data,
                                                                 TransferFunction& transfer)
{
    transfer.Transfer(data.m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(data.m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
    transfer.Transfer(data.m_BodyMask, "m_BodyMask");
    TransferOffsetPtrRecord(data.m_SkeletonMask, "m_SkeletonMask", transfer);
    transfer.Transfer(data.m_Binding, "m_Binding");
    int32_t mode = int32_t(data.m_LayerBlendingMode);
    transfer.Transfer(mode, "(int&)m_LayerBlendingMode");
    data.m_LayerBlendingMode = uint32_t(mode);
    transfer.Transfer(data.m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(data.m_IKPass, "m_IKPass");
    transfer.Transfer(data.m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    transfer.Align();
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::ControllerConstant>::Transfer(torvik::animation::ControllerConstant& data,
                                                                      TransferFunction& transfer)
{
    TransferOffsetPtr(data.m_LayerArray, "m_LayerArray", data.m_LayerCount, transfer);
    TransferOffsetPtr(data.m_StateMachineArray, "m_StateMachineArray", data.m_StateMachineCount, transfer);
    TransferOffsetPtrRecord(data.m_Values, "m_Values", transfer);
    TransferOffsetPtrRecord(data.m_DefaultValues, "m_DefaultValues", transfer);
}

namespace torvik
{
namespace animation
{
template<class TransferFunction>
void ControllerMemory::Transfer(TransferFunction& transfer)
{
    statemachine::StateMachineMemory machine{};
    const uint32_t machineSize = BlobSize::CalculateSize(machine, transfer.Is64Bit());
    transfer.Transfer(m_StateMachineCount, "m_StateMachineCount");
    transfer.TransferPointerArray(m_StateMachineMemory, m_StateMachineCount, machineSize);
    TransferCountedArray(m_LayerWeights, "m_LayerWeights", m_LayerCount, transfer);
    ValueArray values{};
    transfer.TransferOffsetPtr(m_Values, BlobSize::CalculateSize(values, transfer.Is64Bit()));
    transfer.Transfer(m_FirstEval, "m_FirstEval");
    transfer.Transfer(m_InPlayback, "m_InPlayback");
}

// A memory blob as the writer made it for a pointer width and byte order.
BlobWrite::container WriteControllerMemoryBlob(ControllerMemory& memory, int target, bool swapped);
// Reads a memory blob into records of the allocator (a chained one: nothing is freed on failure);
// null when the blob is malformed.
ControllerMemory* ReadControllerMemoryBlob(const uint8_t* data, size_t size, bool is64Bit, bool swapped,
                                           memory::Allocator& allocator);
// A read memory fits the controller: one state machine memory per machine with its motion set
// count and state indexes in range, one weight per layer, and values made for the layout.
const char* FindControllerMemoryFault(const ControllerConstant& constant, const ControllerMemory& memory);
// Copies a fitting memory's contents into a memory made for the same controller.
void CopyControllerMemory(const ControllerMemory& source, ControllerMemory& destination);
} // namespace animation
} // namespace torvik
