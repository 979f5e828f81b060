#pragma once
// The instruction list a canvas owns, and the handles through which its renderers find their
// instructions. The batch jobs read the list in place: every change to it waits for the
// canvas's generation first, which a debug check asserts.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/UI/UIInstruction.h"

#include <cstdint>
#include <vector>

namespace UI
{
struct Batches;
struct InstructionDigest;

enum CanvasDataFlags : uint16_t
{
    kCanvasGeometryDirty = 2,
    kCanvasOrderDirty = 4,
};

struct CanvasData
{
    Matrix4x4f rootWorldToLocal;
    std::vector<CanvasHandle*> handles;
    std::vector<UIInstruction> instructions;
    int potentialVertexCount = 0;
    int potentialIndexCount = 0;
    uint16_t flags = 0;
    // Set while a batch generation reads the instructions.
    bool generationInFlight = false;
    // The batches generated from this list, whose generation a change waits for.
    Batches* batches = nullptr;
    // The generation's compact copy of the list (UIBatches.cpp), made by the generation and
    // brought up to date at its start from these marks: every change to an instruction marks
    // it, and a change to the list's length or storage, or a clear, renews the whole copy.
    InstructionDigest* digest = nullptr;
    std::vector<int> changedInstructions;
    bool allInstructionsChanged = true;

    ~CanvasData();
    void MarkDirty(uint16_t mask) { flags = static_cast<uint16_t>(flags | mask); }
    bool IsDirty(uint16_t mask) const { return (flags & mask) != 0; }
    void ClearDirty(uint16_t mask) { flags = static_cast<uint16_t>(flags & ~mask); }
    void MarkInstructionChanged(int index)
    {
        if (allInstructionsChanged)
            return;
        // More marks than instructions: renewing the whole copy costs less than the list.
        if (changedInstructions.size() >= instructions.size())
        {
            MarkAllInstructionsChanged();
            return;
        }
        changedInstructions.push_back(index);
    }
    void MarkAllInstructionsChanged()
    {
        allInstructionsChanged = true;
        changedInstructions.clear();
    }
};

// Waits for the generation reading the list, then checks (debug) that none is left.
void WaitForCanvasDataGeneration(CanvasData& data);
// The debug check of every change to the list.
void AssertNoGenerationInFlight(const CanvasData& data);

void AddCanvasRendererToCanvas(CanvasHandle& handle, CanvasData& data);
void RemoveCanvasRendererFromCanvas(CanvasHandle& handle, CanvasData& data);
void ClearCanvasData(CanvasData& data);
void DestroyCanvasData(CanvasData& data);
} // namespace UI
