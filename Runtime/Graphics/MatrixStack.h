#pragma once
// MatrixStack: the fixed-depth save and restore of matrices behind the scripting API's
// immediate-mode matrix push and pop. The slot at depth - 1 is the current matrix.
#include "Runtime/Math/Matrix4x4.h"

class GfxDevice;

class MatrixStack
{
public:
    enum
    {
        kMaxDepth = 16
    };
    MatrixStack() { Reset(); }
    // Depth 1, the identity.
    void Reset();
    // At full depth logs "Matrix stack full depth reached" and changes nothing.
    void Push(const Matrix4x4f& matrix);
    // At depth 1 logs "Matrix stack empty" and changes nothing.
    void Pop();
    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    int GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kMaxDepth];
    int m_Depth = 1;
};

// The scripting API's three stacks (view, world, projection).
MatrixStack& GetViewMatrixStack();
MatrixStack& GetWorldMatrixStack();
MatrixStack& GetProjectionMatrixStack();
// Push: the device's view, world and projection onto the stacks. Pop: each stack popped and
// its matrix loaded back, so after a push and a pop the device has the pushed matrices.
void PushDeviceMatrices(GfxDevice& device);
void PopDeviceMatrices(GfxDevice& device);
