#pragma once
// A scalar 4x4 product doing the vector kernels' products and sums in their order, so a
// kernel's result can be compared with it bit for bit.
#include "Runtime/Math/Matrix4x4.h"

#include <cstring>

namespace MatrixTesting
{
// out(r, c) = a(r, 0)·b(0, c) + a(r, 1)·b(1, c) + a(r, 2)·b(2, c) + a(r, 3)·b(3, c), left to right.
inline Matrix4x4f ReferenceMultiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float sum = a.m_Data[r] * b.m_Data[c * 4];
            sum = sum + a.m_Data[4 + r] * b.m_Data[c * 4 + 1];
            sum = sum + a.m_Data[8 + r] * b.m_Data[c * 4 + 2];
            sum = sum + a.m_Data[12 + r] * b.m_Data[c * 4 + 3];
            out.m_Data[c * 4 + r] = sum;
        }
    return out;
}

inline bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}
} // namespace MatrixTesting
