/*
 * Keeps a canvas's instruction list and its renderers' handles in step. Each handle stores its
 * positions in both lists, so removal leaves holes rather than shifting entries, and clearing
 * detaches the handles before dropping the instructions. Functions that alter the lists first wait
 * for the running generation.
 */
#include "Runtime/UI/CanvasData.h"

#include "Runtime/UI/UIBatches.h"

#include <cassert>

namespace UI
{
CanvasData::~CanvasData()
{
    DestroyCanvasData(*this);
}

void WaitForCanvasDataGeneration(CanvasData& data)
{
    // With no batches set there is nothing to wait on, and the check below catches a generation
    // still flagged.
    if (data.generationInFlight && data.batches != nullptr)
        WaitOnBatchGeneration(*data.batches);
    AssertNoGenerationInFlight(data);
}

void AssertNoGenerationInFlight(const CanvasData& data)
{
    assert(!data.generationInFlight && "canvas instructions changed while their batches are generated");
    (void)data;
}

void AddCanvasRendererToCanvas(CanvasHandle& handle, CanvasData& data)
{
    WaitForCanvasDataGeneration(data);
    handle.owner = &data;
    // The size before the append is the new index: with three instructions present, the handle
    // gets 3.
    handle.instructionIndex = static_cast<int>(data.instructions.size());
    handle.handleSlot = static_cast<int>(data.handles.size());
    data.instructions.emplace_back();
    // Must follow the append, because marking compares the mark count with the list size.
    data.MarkInstructionChanged(handle.instructionIndex);
    data.handles.push_back(&handle);
    data.MarkDirty(kCanvasOrderDirty | kCanvasGeometryDirty);
}

void RemoveCanvasRendererFromCanvas(CanvasHandle& handle, CanvasData& data)
{
    WaitForCanvasDataGeneration(data);
    if (handle.IsAttached() && handle.owner == &data)
    {
        // The slot and the instruction stay in place until the next order rebuild.
        ReleaseInstructionMeshData(data.instructions[static_cast<size_t>(handle.instructionIndex)]);
        data.MarkInstructionChanged(handle.instructionIndex);
        // Erasing the slot would shift later handles away from their stored handleSlot.
        data.handles[static_cast<size_t>(handle.handleSlot)] = nullptr;
        // Comes last, since the steps above still read the handle's indexes.
        handle.Detach();
    }
    data.MarkDirty(kCanvasOrderDirty | kCanvasGeometryDirty);
}

void ClearCanvasData(CanvasData& data)
{
    WaitForCanvasDataGeneration(data);
    for (CanvasHandle* handle : data.handles)
        if (handle != nullptr && handle->owner == &data)
            handle->Detach();
    data.handles.clear();
    for (UIInstruction& instruction : data.instructions)
        ReleaseInstructionMeshData(instruction);
    data.instructions.clear();
    data.MarkAllInstructionsChanged();
    data.potentialVertexCount = 0;
    data.potentialIndexCount = 0;
}

void DestroyCanvasData(CanvasData& data)
{
    ClearCanvasData(data);
    DestroyInstructionDigest(data);
    // Swapping with an empty vector releases the capacity that clear() would keep.
    std::vector<CanvasHandle*>().swap(data.handles);
    std::vector<UIInstruction>().swap(data.instructions);
    std::vector<int>().swap(data.changedInstructions);
}
} // namespace UI
