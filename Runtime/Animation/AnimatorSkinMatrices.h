#pragma once
// Skin matrices from a skeleton's global-space pose: per bone the global matrix (posesOnly), or
// the root bone's rigid inverse (its scale dropped) times the global matrix times the bind pose.
// Kept apart from the animator so the arithmetic is measured on its own.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Simd/xform.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cmath>
#include <cstdint>

namespace animatorskin
{
// The column-major 4×4 form of an affine transform (fourth row 0, 0, 0, 1).
inline void AffineToMatrix(const math::affineX& x, Matrix4x4f& out)
{
    float* m = out.m_Data;
    for (int column = 0; column < 3; ++column)
    {
        x.m[column].store(m + column * 4);
        m[column * 4 + 3] = 0.0f;
    }
    x.t.store(m + 12);
    m[15] = 1.0f;
}

// The inverse of the root's transform without its scale: its normalised axes (the identity
// when the axes are degenerate) transposed, and the translation brought back through them.
inline math::affineX RigidInverse(const math::affineX& root)
{
    float c[3][4], t[4];
    for (int i = 0; i < 3; ++i)
        root.m[i].store(c[i]);
    root.t.store(t);
    const float det = c[0][0] * (c[1][1] * c[2][2] - c[2][1] * c[1][2]) -
                      c[1][0] * (c[0][1] * c[2][2] - c[2][1] * c[0][2]) +
                      c[2][0] * (c[0][1] * c[1][2] - c[1][1] * c[0][2]);
    float r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // r[column][row]
    if (std::fabs(det) >= 1e-6f)
    {
        for (int i = 0; i < 3; ++i)
        {
            const float length = std::sqrt(c[i][0] * c[i][0] + c[i][1] * c[i][1] + c[i][2] * c[i][2]);
            for (int k = 0; k < 3; ++k)
                r[i][k] = c[i][k] / length;
        }
    }
    // Column k of the transpose is row k of r.
    math::affineX inverse;
    for (int k = 0; k < 3; ++k)
        inverse.m[k] = math::float4(r[0][k], r[1][k], r[2][k], 0.0f);
    inverse.t = math::float4(-(r[0][0] * t[0] + r[0][1] * t[1] + r[0][2] * t[2]),
                             -(r[1][0] * t[0] + r[1][1] * t[1] + r[1][2] * t[2]),
                             -(r[2][0] * t[0] + r[2][1] * t[1] + r[2][2] * t[2]), 0.0f);
    return inverse;
}

// x·bind as a column-major 4×4 matrix, x affine: each column a sum of x's columns (four lanes at
// once), the fourth row the bind pose's own.
inline void MultiplyBindPose(const math::affineX& x, const Matrix4x4f& bind, Matrix4x4f& out)
{
    const float* b = bind.m_Data;
    float* m = out.m_Data;
    for (int column = 0; column < 4; ++column)
    {
        const float* bc = b + column * 4;
        const math::float4 v = x.m[0] * math::float1(bc[0]) + x.m[1] * math::float1(bc[1]) +
                               x.m[2] * math::float1(bc[2]) + x.t * math::float1(bc[3]);
        v.store(m + column * 4);
        m[column * 4 + 3] = bc[3];
    }
}

// The caller checks the indices against the pose.
inline void ComputeSkinMatrices(const torvik::skeleton::SkeletonPoseAffine& pose, const uint16_t* indices,
                                int rootIndex, int count, const Matrix4x4f* bindPoses, bool posesOnly, Matrix4x4f* out)
{
    if (posesOnly)
    {
        for (int i = 0; i < count; ++i)
            AffineToMatrix(pose.m_X[indices[i]], out[i]);
        return;
    }
    const math::affineX rootInverse = RigidInverse(pose.m_X[rootIndex]);
    for (int i = 0; i < count; ++i)
    {
        const math::affineX rooted = math::mul(rootInverse, pose.m_X[indices[i]]);
        if (bindPoses != nullptr)
            MultiplyBindPose(rooted, bindPoses[i], out[i]);
        else
            AffineToMatrix(rooted, out[i]);
    }
}
} // namespace animatorskin
