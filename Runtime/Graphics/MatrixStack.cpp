/*
 * Saves matrices on fixed-size stacks and restores them, with one shared stack each for view,
 * world and projection. PushDeviceMatrices and PopDeviceMatrices move all three together, so
 * balanced calls keep their depths equal.
 */
#include "Runtime/Graphics/MatrixStack.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0] = Matrix4x4f::identity;
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (m_Depth >= kMaxDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    // From depth 1 a push fills slot 0 and moves to depth 2; the matching pop makes slot 0 current
    // again. Starting at depth 1, 15 pushes fit and the next is refused.
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

MatrixStack& GetViewMatrixStack()
{
    static MatrixStack s_Stack;
    return s_Stack;
}

MatrixStack& GetWorldMatrixStack()
{
    static MatrixStack s_Stack;
    return s_Stack;
}

MatrixStack& GetProjectionMatrixStack()
{
    static MatrixStack s_Stack;
    return s_Stack;
}

void PushDeviceMatrices(GfxDevice& device)
{
    GetViewMatrixStack().Push(device.GetViewMatrix());
    GetWorldMatrixStack().Push(device.GetWorldMatrix());
    GetProjectionMatrixStack().Push(device.GetProjectionMatrix());
}

void PopDeviceMatrices(GfxDevice& device)
{
    // The pushed matrices sit in the slot below the current depth: that slot is current
    // after the pop.
    MatrixStack& world = GetWorldMatrixStack();
    MatrixStack& view = GetViewMatrixStack();
    MatrixStack& projection = GetProjectionMatrixStack();
    // A refused pop leaves slot 0 current, and that matrix is still loaded into the device.
    world.Pop();
    view.Pop();
    projection.Pop();
    device.SetWorldMatrix(world.GetMatrix());
    device.SetViewMatrix(view.GetMatrix());
    device.SetProjectionMatrix(projection.GetMatrix());
}
