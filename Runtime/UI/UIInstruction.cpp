/*
 * Computes the root-space bounds of canvas instructions, with a packed 2D form that settles an
 * overlap test in one four-lane comparison, and drops their mesh reference.
 */
#include "Runtime/UI/UIInstruction.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <cmath>
#include <xmmintrin.h>

namespace UI
{
VectorizedBox VectorizedBox::FromMinMax(float minX, float minY, float maxX, float maxY)
{
    VectorizedBox box;
    box.low[0] = minX;
    box.low[1] = minY;
    box.low[2] = -maxX;
    box.low[3] = -maxY;
    box.high[0] = maxX;
    box.high[1] = maxY;
    box.high[2] = -minX;
    box.high[3] = -minY;
    return box;
}

bool VectorizedBox::Overlaps(const VectorizedBox& other) const
{
    // Negated maxima turn all four tests into greater-than: lane 2 asks -minX > -other.maxX. For x
    // spans 0 to 10 and 10 to 20, lane 0 compares 10 > 10 and fails.
    const __m128 greater = _mm_cmpgt_ps(_mm_load_ps(high), _mm_load_ps(other.low));
    return _mm_movemask_ps(greater) == 0xF;
}

void ReleaseInstructionMeshData(UIInstruction& instruction)
{
    if (instruction.meshData != nullptr)
        instruction.meshData->Release();
    // Clearing the pointer makes a second call harmless.
    instruction.meshData = nullptr;
}

void DoSyncWorldRect(UIInstruction& instruction)
{
    MinMaxAABB box;
    if (instruction.localBounds.IsValid())
    {
        Vector3f corners[8];
        instruction.localBounds.CalculateVertices(corners);
        // Under rotation any corner can become the new extreme.
        for (const Vector3f& corner : corners)
            box.Encapsulate(instruction.matrix.MultiplyPoint3(corner));
    }
    instruction.rootBounds = box;
    instruction.packedBox = VectorizedBox::FromMinMax(box.m_Min.x, box.m_Min.y, box.m_Max.x, box.m_Max.y);
    instruction.flat = std::fabs(box.m_Min.z) <= 0.001f && std::fabs(box.m_Max.z) <= 0.001f;
}
} // namespace UI
