#pragma once
// Vector kernels for 4x4 matrices (column-major, 16 floats): copies, transposes and products
// for the device's built-in matrices and skinning palettes. Each product column is
// a.column(0)·b(0, c) + a.column(1)·b(1, c) + a.column(2)·b(2, c) + a.column(3)·b(3, c),
// summed left to right, so the results equal MultiplyMatrices4x4 bit for bit.
#include <cstddef>

class Matrix4x4f;

// Copies 64 bytes; source and destination may be the same.
void CopyMatrix_NEON(const float* source, float* destination);
// destination = transpose of source; they may be the same matrix.
void TransposeMatrix4x4_NEON(const Matrix4x4f* source, Matrix4x4f* destination);
// out = a·b; out may be a or b.
void MultiplyMatrices4x4_NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out);
// out[i] = a[i]·b[i] for i below count (0 does nothing); out may be a or b.
void MultiplyMatrixArray4x4_NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = base·(a[i]·b[i]) for i below count; out may be a (skinning palettes are built in
// place over the animated bone matrices, with b the bind poses).
void MultiplyMatrixArrayWithBase4x4_NEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                         Matrix4x4f* out, size_t count);
