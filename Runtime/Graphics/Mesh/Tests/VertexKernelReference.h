/*
 * Transforms strided, 20-byte sprite and packed skinned vertices one at a time and writes the
 * results without gaps. TransformStrided, TransformSprite and Skin share the small point and
 * direction helpers, and Skin first folds a vertex's poses into one matrix with the Blend overload
 * its influence type selects. Matrices are sixteen floats, column after column, with the
 * translation in elements 12 to 14. The brackets fix the rounding: float addition is not
 * associative, so regrouping a sum can change the last bit.
 */
#pragma once
// Scalar loops doing the products and sums of the vertex kernels in the same order: what the
// kernels are compared with, bit for bit, and what the benchmark measures them against.
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <cstring>

namespace vertexref
{
// The translation goes into the sum first here, unlike in PointTranslationLast; the two can round
// differently and are not interchangeable.
inline void Point(const float* m, const float* p, float* out)
{
    for (int j = 0; j < 3; ++j)
        out[j] = ((m[12 + j] + m[j] * p[0]) + m[4 + j] * p[1]) + m[8 + j] * p[2];
}

// The strided kernels add the translation last.
inline void PointTranslationLast(const float* m, const float* p, float* out)
{
    for (int j = 0; j < 3; ++j)
        out[j] = ((m[j] * p[0] + m[4 + j] * p[1]) + m[8 + j] * p[2]) + m[12 + j];
}

// Leaves out elements 12 to 14, so a direction is turned and scaled but not moved, and its length
// is not restored.
inline void Direction(const float* m, const float* d, float* out)
{
    for (int j = 0; j < 3; ++j)
        out[j] = (m[j] * d[0] + m[4 + j] * d[1]) + m[8 + j] * d[2];
}

// family 0: XYZ, 1: XYZN, 2: XYZNT; words copied from copy + stride·i.
inline void TransformStrided(int family, int words, const uint8_t* in, uint32_t count, const uint8_t* copy,
                             const Matrix4x4f& matrix, uint8_t* out, uint32_t stride, const uint8_t* tangent)
{
    const float* m = matrix.GetPtr();
    for (uint32_t i = 0; i < count; ++i)
    {
        float v[6];
        // Family 0 fills and uses just the first three floats of v.
        std::memcpy(v, in + size_t(i) * stride, family == 0 ? 12 : 24);
        float r[3];
        PointTranslationLast(m, v, r);
        std::memcpy(out, r, 12);
        out += 12;
        if (family > 0)
        {
            Direction(m, v + 3, r);
            std::memcpy(out, r, 12);
            out += 12;
        }
        // The copied words land after the normal and ahead of the tangent.
        std::memcpy(out, copy + size_t(i) * stride, size_t(words) * 4);
        out += words * 4;
        if (family == 2)
        {
            float t[4];
            std::memcpy(t, tangent + size_t(i) * stride, 16);
            // Direction reads t[0] to t[2]; the fourth component is copied as it is below.
            Direction(m, t, r);
            std::memcpy(out, r, 12);
            std::memcpy(out + 12, &t[3], 4);
            out += 16;
        }
    }
}

// family as above; 20-byte input vertices.
inline void TransformSprite(int family, const uint8_t* in, uint32_t count, const Matrix4x4f& matrix, uint8_t* out,
                            uint32_t color)
{
    const float* m = matrix.GetPtr();
    for (uint32_t i = 0; i < count; ++i, in += 20)
    {
        float v[5];
        std::memcpy(v, in, 20);
        float r[3];
        Point(m, v, r);
        std::memcpy(out, r, 12);
        out += 12;
        if (family > 0)
        {
            // The same normal for every vertex, taken from the matrix; a zero element becomes
            // -0.0, which a bitwise comparison sees.
            const float n[3] = {-m[8], -m[9], -m[10]};
            std::memcpy(out, n, 12);
            out += 12;
        }
        std::memcpy(out, &color, 4);
        std::memcpy(out + 4, v + 3, 8);
        out += 12;
        if (family == 2)
        {
            const float t[4] = {m[0], m[1], m[2], -1.0f};
            std::memcpy(out, t, 16);
            out += 16;
        }
    }
}

// One bone per vertex has no weight, so the matrix is copied unrounded.
inline void Blend(const Matrix4x4f* poses, int32_t index, float* out)
{
    std::memcpy(out, poses[index].GetPtr(), 64);
}

inline void Blend(const Matrix4x4f* poses, const BoneInfluence2& influence, float* out)
{
    const float* a = poses[influence.boneIndex[0]].GetPtr();
    const float* b = poses[influence.boneIndex[1]].GetPtr();
    for (int e = 0; e < 16; ++e)
        out[e] = a[e] * influence.weight[0] + b[e] * influence.weight[1];
}

inline void Blend(const Matrix4x4f* poses, const BoneInfluence& influence, float* out)
{
    for (int e = 0; e < 16; ++e)
    {
        // Starts from the first product, not from 0.0f, because adding -0.0 to 0.0 would lose the
        // sign.
        float sum = poses[influence.boneIndex[0]].GetPtr()[e] * influence.weight[0];
        for (int k = 1; k < 4; ++k)
            sum = sum + poses[influence.boneIndex[k]].GetPtr()[e] * influence.weight[k];
        out[e] = sum;
    }
}

// floats: 3, 6 or 10 per packed vertex.
template<typename Influence>
void Skin(const Matrix4x4f* poses, const float* in, uint32_t count, int floats, const Influence* influences, float* out)
{
    for (uint32_t i = 0; i < count; ++i, in += floats, out += floats)
    {
        float m[16];
        Blend(poses, influences[i], m);
        Point(m, in, out);
        if (floats >= 6)
            Direction(m, in + 3, out + 3);
        if (floats == 10)
        {
            Direction(m, in + 6, out + 6);
            // The tangent's w, float 9 of the vertex, is carried over untransformed.
            out[9] = in[9];
        }
    }
}
} // namespace vertexref
