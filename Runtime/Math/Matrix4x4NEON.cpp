/*
 * Copies, transposes and multiplies 4x4 float matrices a column at a time. Each matrix is loaded
 * whole into registers and stored only once its result is complete, which is why an output may
 * share storage with an input. Multiply builds the product from four Column calls, and the array
 * kernels repeat it for each element.
 */
#include "Runtime/Math/Matrix4x4NEON.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/NeonIntrinsics.h"

namespace
{
using namespace neon;

inline Columns Load(const float* m)
{
    return LoadColumns(m);
}

inline void Store(float* m, const Columns& c)
{
    StoreColumns(m, c);
}

inline float32x4_t Column(const Columns& a, float32x4_t b)
{
    float32x4_t r = vmulq_n_f32(a.c0, vgetq_lane_f32(b, 0));
    r = vmlaq_n_f32(r, a.c1, vgetq_lane_f32(b, 1));
    r = vmlaq_n_f32(r, a.c2, vgetq_lane_f32(b, 2));
    r = vmlaq_n_f32(r, a.c3, vgetq_lane_f32(b, 3));
    return r;
}

inline Columns Multiply(const Columns& a, const Columns& b)
{
    return {Column(a, b.c0), Column(a, b.c1), Column(a, b.c2), Column(a, b.c3)};
}
} // namespace

void CopyMatrix_NEON(const float* source, float* destination)
{
    Store(destination, Load(source));
}

void TransposeMatrix4x4_NEON(const Matrix4x4f* source, Matrix4x4f* destination)
{
    // The de-interleaving load puts floats 0, 4, 8, 12 in val[0] and 1, 5, 9, 13 in val[1], so
    // each register already holds a row; storing the rows as columns transposes.
    const float32x4x4_t m = vld4q_f32(source->GetPtr());
    Store(destination->GetPtr(), {m.val[0], m.val[1], m.val[2], m.val[3]});
}

void MultiplyMatrices4x4_NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    Store(out->GetPtr(), Multiply(Load(a->GetPtr()), Load(b->GetPtr())));
}

void MultiplyMatrixArray4x4_NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Store(out[i].GetPtr(), Multiply(Load(a[i].GetPtr()), Load(b[i].GetPtr())));
    }
}

void MultiplyMatrixArrayWithBase4x4_NEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                         Matrix4x4f* out, size_t count)
{
    // Loaded before the loop, so no write to out changes the base used for later elements.
    const Columns left = Load(base->GetPtr());
    for (size_t i = 0; i < count; ++i)
    {
        const Columns product = Multiply(Load(a[i].GetPtr()), Load(b[i].GetPtr()));
        Store(out[i].GetPtr(), Multiply(left, product));
    }
}
