#pragma once
// CPU vertex deformation: a skinning job block is blended (blend shapes, in the bind pose) and
// then skinned by 1, 2 or 4 bone influences per vertex, with or without normals and tangents;
// and strided vertices are transformed by one matrix (dynamic batching, sprites).
//
// Two paths compute the same thing. The portable loops here read strided vertices; the device
// layer's vector kernels read packed vertices (position, normal, tangent: 12, 24 or 40 bytes)
// and are installed into gSkinningVectorKernels when that layer starts. A block the vector
// kernels cannot take, or a build with ORVANE_SKINNING_PORTABLE_ONLY, uses the portable loops.
//
// No loop touches a byte past the last vertex of its source or destination, whatever the
// stride: the last vertex goes through a stack record.
#include <cstdint>

class Matrix4x4f;
struct SkinMeshInfo;

// ---- Vector kernels (installed by the device layer) ----

// Skins packed vertices [srcBegin, srcEnd) reading one influence record per vertex.
using SkinVerticesPackedFunc = void(const Matrix4x4f* matrices, const void* srcBegin, const void* srcEnd,
                                    const void* influences, void* dst);
// Transforms strided vertices (position, optional normal at byte 12) by one matrix, copying
// `words` extra 32-bit words per vertex from extraSrc (which steps by the same stride).
using TransformVerticesPackedFunc = void(const void* srcBegin, const void* srcEnd, const void* extraSrc,
                                         const Matrix4x4f& matrix, void* dst, int stride);
using TransformVerticesTangentsPackedFunc = void(const void* srcBegin, const void* srcEnd, const void* extraSrc,
                                                 const Matrix4x4f& matrix, void* dst, int stride,
                                                 const void* srcTangents);
// Sprite vertices (20 bytes: position, uv) to position [normal] colour uv [tangent].
using TransformSpriteVerticesPackedFunc = void(const void* srcBegin, const void* srcEnd, const Matrix4x4f& matrix,
                                               void* dst, uint32_t colour);

// Sprites of one mesh one after another, each with its own matrix and colour; the indices of
// sprite k get baseVertex + k * vertexCount added.
struct SpriteRunItem;
using TransformSpriteRunPackedFunc = void(const SpriteRunItem* items, uint32_t count, const void* src,
                                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                          uint32_t baseVertex, void* vertexDst, uint16_t* indexDst);

enum SkinChannelSet
{
    kSkinPosition = 0,
    kSkinPositionNormal = 1,
    kSkinPositionNormalTangent = 2,
    kSkinChannelSetCount = 3
};

struct SkinningVectorKernels
{
    // [bones per vertex 1, 2, 4 as 0, 1, 2][channel set]
    SkinVerticesPackedFunc* skin[3][kSkinChannelSetCount] = {};
    // [extra words 0..5]
    TransformVerticesPackedFunc* transformXYZ[6] = {};
    TransformVerticesPackedFunc* transformXYZN[6] = {};
    TransformVerticesTangentsPackedFunc* transformXYZNT[6] = {};
    TransformSpriteVerticesPackedFunc* sprite[kSkinChannelSetCount] = {};
    TransformSpriteRunPackedFunc* spriteRun[kSkinChannelSetCount] = {};
};
// Empty until the device layer installs its kernels; the portable loops serve meanwhile.
extern SkinningVectorKernels gSkinningVectorKernels;

// ---- Skinning ----

// Waits for the block's fence, then blends and skins into the destination. Bone indices are
// trusted: callers check them against the bone count before the block is made.
void DeformSkinnedMesh(SkinMeshInfo& info);
// Job entry: the geometry job's write pointer (when set) becomes the destination; the block is
// freed afterwards when it says so.
void DeformSkinnedMeshJob(SkinMeshInfo* info);
// False when the vector kernels cannot take the block (nothing written then).
bool SkinMeshOptimizedMobile(SkinMeshInfo& info);
void SkinMeshMathLib(SkinMeshInfo& info);

// The portable per-vertex loop on strided vertices; every vertex is read and written whole.
template<int Bones, bool Normals, bool Tangents>
void SkinVerticesGenericMathLib(const uint8_t* src, int count, int normalOffset, int tangentOffset, int srcStride,
                                uint8_t* dst, int dstStride, const Matrix4x4f* matrices, const void* influences);

// ---- Strided transformation ----

enum GfxTransformVerticesFlags : uint32_t
{
    kGfxTransformVerticesDefaultNormal = 1u << 0,
    kGfxTransformVerticesDefaultColor = 1u << 1,
    kGfxTransformVerticesDefaultTexCoord = 1u << 2,
    kGfxTransformVerticesDefaultTangent = 1u << 3,
    kGfxTransformVerticesInverseTransposeNormals = 1u << 4,
};

// Writes per vertex, packed: position, normal (the source's, or with flag 1 the transformed
// (0, 0, 1)), colour 0xFFFFFFFF (flag 2), uv (0, 0) (flag 4), extraSize / 4 words from
// extraSrc, tangent (the source's, or with flag 8 the matrix's first column, w 1). A negative
// offset means the source lacks that channel. Returns the bytes written.
uint32_t TransformVerticesStridedREF(uint8_t* dst, const Matrix4x4f& matrix, int vertexCount, const uint8_t* src,
                                     int normalOffset, int tangentOffset, int srcStride, const uint8_t* extraSrc,
                                     int extraStride, int extraSize, uint32_t flags);
// The same through a vector kernel where one fits, else the portable loop.
uint32_t TransformVerticesStridedARM(uint8_t* dst, const Matrix4x4f& matrix, int vertexCount, const uint8_t* src,
                                     int normalOffset, int tangentOffset, int srcStride, const uint8_t* extraSrc,
                                     int extraStride, int extraSize, uint32_t flags);

// Sprite vertices (position, uv; 20 bytes each) to position, [normal -(M (0, 0, 1))], colour,
// uv, [tangent (M's first column, w -1)]: 24, 36 or 52 bytes each. Returns the bytes written.
uint32_t TransformSpriteVerticesNEON(uint8_t* dst, const Matrix4x4f& matrix, uint32_t sourceBytes, const uint8_t* src,
                                     uint32_t colour, bool hasNormal, bool hasTangent);
