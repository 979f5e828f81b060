/*
 * Turns an animator's controller memory into a blob and back, and moves a memory's contents into
 * another one. A blob is read into a new record, which should pass FindControllerMemoryFault
 * against the controller before CopyControllerMemory puts it into a live memory. The copy follows
 * pointers unchecked and leaves the destination's own arrays in place.
 */
#include "Runtime/torvik/animation/controllertransfer.h"

#include "Runtime/Serialize/SerializationMetaFlags.h"

#include <algorithm>

namespace torvik
{
namespace animation
{
namespace controllertransferdetail
{
// Compares the shape of two value arrays, not their contents.
bool SameCounts(const ValueArray& a, const ValueArray& b)
{
    return a.m_BoolCount == b.m_BoolCount && a.m_IntCount == b.m_IntCount && a.m_FloatCount == b.m_FloatCount &&
           a.m_PositionCount == b.m_PositionCount && a.m_QuaternionCount == b.m_QuaternionCount &&
           a.m_ScaleCount == b.m_ScaleCount;
}
} // namespace controllertransferdetail

BlobWrite::container WriteControllerMemoryBlob(ControllerMemory& memory, int target, bool swapped)
{
    BlobWrite::container data;
    BlobWrite blob(data, swapped ? TransferInstructionFlags(kSwapEndianess) : TransferInstructionFlags(0), target);
    // The size must be worked out for the pointer width of the target, since the root is written
    // with that layout.
    blob.TransferRoot(memory, BlobSize::CalculateSize(memory, BlobWrite::IsBuildTarget64BitBlob(target)));
    return data;
}

// The caller must pass the pointer width and byte order the blob was written with. Null means that
// the allocation or the read failed.
ControllerMemory* ReadControllerMemoryBlob(const uint8_t* data, size_t size, bool is64Bit, bool swapped,
                                           memory::Allocator& allocator)
{
    void* place = allocator.Allocate(sizeof(ControllerMemory), alignof(ControllerMemory));
    if (place == nullptr)
        return nullptr;
    auto* memory = new (place) ControllerMemory();
    BlobRead reader(data, size, is64Bit, swapped, allocator);
    return reader.ReadRoot(*memory) ? memory : nullptr;
}

// Expects a constant that has passed its own check, because its machines are dereferenced here
// without a test.
const char* FindControllerMemoryFault(const ControllerConstant& constant, const ControllerMemory& memory)
{
    if (memory.m_StateMachineCount != constant.m_StateMachineCount)
        return "the memory does not hold one state machine memory per state machine";
    if (memory.m_LayerCount != constant.m_LayerCount)
        return "the memory does not hold one weight per layer";
    for (uint32_t i = 0; i < memory.m_StateMachineCount; ++i)
    {
        const statemachine::StateMachineMemory* m = memory.m_StateMachineMemory[i].Get();
        const statemachine::StateMachineConstant& machine = *constant.m_StateMachineArray[i];
        if (m == nullptr)
            return "a state machine memory is missing";
        if (m->m_MotionSetCount != machine.m_MotionSetCount)
            return "a state machine memory has another motion set count";
        // A machine without states still allows index 0, the value a zeroed memory holds. With 4
        // states the indices 0 to 3 pass.
        const uint32_t states = std::max(machine.m_StateConstantCount, 1u);
        if (m->m_CurrentStateIndex >= states || m->m_NextStateIndex >= states || m->m_ExitStateIndex >= states)
            return "a state machine memory names a state outside its machine";
    }
    if (memory.m_Values.IsNull() || constant.m_DefaultValues.IsNull() ||
        !controllertransferdetail::SameCounts(*memory.m_Values, *constant.m_DefaultValues))
        return "the memory's values are not made for the parameter layout";
    return nullptr;
}

// Copies values between memories made for the same controller. Where counts differ, only the
// common part of the machines, layers and motion set weights is copied.
void CopyControllerMemory(const ControllerMemory& source, ControllerMemory& destination)
{
    for (uint32_t i = 0; i < std::min(source.m_StateMachineCount, destination.m_StateMachineCount); ++i)
    {
        const statemachine::StateMachineMemory& from = *source.m_StateMachineMemory[i];
        statemachine::StateMachineMemory& to = *destination.m_StateMachineMemory[i];
        // The assignment below overwrites the whole record, so the destination's weight array, its
        // length and its end-transition flag are saved first and put back after. Otherwise both
        // memories would share one weight array, and destroying them would release it twice.
        const OffsetPtr<float> weights = to.m_MotionSetAutoWeightArray;
        const uint32_t weightCount = to.m_MotionSetCount;
        const bool endTransition = to.m_EndTransition;
        to = from;
        to.m_MotionSetAutoWeightArray.Set(weights.Get());
        to.m_MotionSetCount = weightCount;
        to.m_EndTransition = endTransition;
        // With 3 motion sets in the source and 2 here, the first 2 weights are copied into the
        // destination's own array.
        for (uint32_t w = 0; w < std::min(from.m_MotionSetCount, weightCount); ++w)
            to.m_MotionSetAutoWeightArray[w] = from.m_MotionSetAutoWeightArray[w];
    }
    for (uint32_t i = 0; i < std::min(source.m_LayerCount, destination.m_LayerCount); ++i)
        destination.m_LayerWeights[i] = source.m_LayerWeights[i];
    ValueArrayCopy(source.m_Values.Get(), destination.m_Values.Get());
    destination.m_FirstEval = source.m_FirstEval;
    destination.m_InPlayback = source.m_InPlayback;
}
} // namespace animation
} // namespace torvik
