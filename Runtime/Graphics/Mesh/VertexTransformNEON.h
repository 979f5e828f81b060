#pragma once
// Vector kernels that transform vertex streams by one matrix (column-major Matrix4x4f):
// strided vertices for dynamic batching, copying further 32-bit words of each vertex beside
// the transformed channels, and sprite vertices into a full vertex layout.
//
// Directions transform as column 0·x + column 1·y + column 2·z, summed in that order. Strided
// points add column 3 last, as Matrix4x4f::MultiplyPoint3 and the portable strided loop do, so
// a batched vertex lands exactly where the plain formula puts it; sprite points start from
// column 3. Normals and tangents are not renormalised. No kernel reads past the last byte of a
// vertex, and an empty range (end equal to begin) processes nothing.
#include <cstddef>
#include <cstdint>

class Matrix4x4f;

// One sprite of a run of one mesh: where its matrix lies and its colour as vertex bytes.
struct SpriteRunItem
{
    const Matrix4x4f* matrix;
    uint32_t color;
};

// ---- Strided vertices ----
// Input, copy source and tangent source all advance by the stride. Per vertex the output holds,
// packed: the position (12 bytes); for XYZN and XYZNT the normal, read right after the
// position (12 bytes); k 32-bit words from the copy source; for XYZNT the tangent (xyz
// transformed, w unchanged; 16 bytes). The copy source may be null when k is 0.
using StridedTransformKernel = void (*)(const void* inBegin, const void* inEnd, const void* copySource,
                                        const Matrix4x4f& matrix, void* out, int stride);
using StridedTangentTransformKernel = void (*)(const void* inBegin, const void* inEnd, const void* copySource,
                                               const Matrix4x4f& matrix, void* out, int stride,
                                               const void* tangentSource);

#define ORVANE_STRIDED_KERNEL(family, k)                                                                               \
    void s_TransformVertices_Strided_##family##_##k##_NEON(const void* inBegin, const void* inEnd,                     \
                                                           const void* copySource, const Matrix4x4f& matrix,           \
                                                           void* out, int stride)
#define ORVANE_STRIDED_TANGENT_KERNEL(k)                                                                               \
    void s_TransformVertices_Strided_XYZNT_##k##_NEON(const void* inBegin, const void* inEnd, const void* copySource,  \
                                                      const Matrix4x4f& matrix, void* out, int stride,                 \
                                                      const void* tangentSource)
ORVANE_STRIDED_KERNEL(XYZ, 0);
ORVANE_STRIDED_KERNEL(XYZ, 1);
ORVANE_STRIDED_KERNEL(XYZ, 2);
ORVANE_STRIDED_KERNEL(XYZ, 3);
ORVANE_STRIDED_KERNEL(XYZ, 4);
ORVANE_STRIDED_KERNEL(XYZ, 5);
ORVANE_STRIDED_KERNEL(XYZN, 0);
ORVANE_STRIDED_KERNEL(XYZN, 1);
ORVANE_STRIDED_KERNEL(XYZN, 2);
ORVANE_STRIDED_KERNEL(XYZN, 3);
ORVANE_STRIDED_KERNEL(XYZN, 4);
ORVANE_STRIDED_KERNEL(XYZN, 5);
ORVANE_STRIDED_TANGENT_KERNEL(0);
ORVANE_STRIDED_TANGENT_KERNEL(1);
ORVANE_STRIDED_TANGENT_KERNEL(2);
ORVANE_STRIDED_TANGENT_KERNEL(3);
ORVANE_STRIDED_TANGENT_KERNEL(4);
ORVANE_STRIDED_TANGENT_KERNEL(5);
#undef ORVANE_STRIDED_KERNEL
#undef ORVANE_STRIDED_TANGENT_KERNEL

namespace TransformNEON
{
// Entry k copies k words per vertex.
extern const StridedTransformKernel TransformXYZ[6];
extern const StridedTransformKernel TransformXYZN[6];
extern const StridedTangentTransformKernel TransformXYZNT[6];
} // namespace TransformNEON

// ---- Sprite vertices ----
// Input vertices are 20 bytes: position (3 floats) and uv (2 floats). Output, packed:
// XYZ (24 bytes): position, colour, uv. XYZN (36): position, normal = -column 2, colour, uv.
// XYZNT (52): as XYZN, then the tangent (column 0 x, y, z, -1).
using SpriteTransformKernel = void (*)(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out,
                                       uint32_t color);
void s_TransformSpriteVertices_XYZ_NEON(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out,
                                        uint32_t color);
void s_TransformSpriteVertices_XYZN_NEON(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out,
                                         uint32_t color);
void s_TransformSpriteVertices_XYZNT_NEON(const void* inBegin, const void* inEnd, const Matrix4x4f& matrix, void* out,
                                          uint32_t color);

// A run of sprites of one mesh, each as the kernel above with its own matrix and colour, and
// each sprite's indices after its vertices' turn with its first vertex's number added.
void s_TransformSpriteRun_XYZ_NEON(const SpriteRunItem* items, uint32_t count, const void* src, uint32_t vertexCount,
                                   const uint16_t* indices, uint32_t indexCount, uint32_t baseVertex, void* vertexDst,
                                   uint16_t* indexDst);
void s_TransformSpriteRun_XYZN_NEON(const SpriteRunItem* items, uint32_t count, const void* src, uint32_t vertexCount,
                                    const uint16_t* indices, uint32_t indexCount, uint32_t baseVertex, void* vertexDst,
                                    uint16_t* indexDst);
void s_TransformSpriteRun_XYZNT_NEON(const SpriteRunItem* items, uint32_t count, const void* src, uint32_t vertexCount,
                                     const uint16_t* indices, uint32_t indexCount, uint32_t baseVertex,
                                     void* vertexDst, uint16_t* indexDst);
