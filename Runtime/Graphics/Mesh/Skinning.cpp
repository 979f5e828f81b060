// The skinning job block, blend-then-skin deformation, the portable skinning loops and the
// strided and sprite vertex transforms.
#include "Runtime/Graphics/Mesh/Skinning.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinMeshInfo.h"
#include "Runtime/Graphics/Mesh/SkinningNEON.h"
#include "Runtime/Graphics/Mesh/VertexTransformNEON.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace
{
// The vector kernels of this build (written over SIMDe where the host has no NEON); a build
// that keeps the portable loops only leaves the table empty.
SkinningVectorKernels MakeSkinningVectorKernels()
{
    SkinningVectorKernels kernels;
#if !defined(ORVANE_SKINNING_PORTABLE_ONLY)
    // The slot order 0, 1, 2 for one, two and four bones must agree with SkinBonesSlot, which
    // picks the row at run time.
    static constexpr int kBones[3] = {1, 2, 4};
    for (int b = 0; b < 3; ++b)
        for (int set = 0; set < kSkinChannelSetCount; ++set)
            kernels.skin[b][set] = GetSkinKernelNEON(kBones[b], set > 0, set == kSkinPositionNormalTangent);
    for (int words = 0; words < 6; ++words)
    {
        // Indexed by the number of extra 4-byte words copied with each vertex, 0 to 5.
        kernels.transformXYZ[words] = TransformNEON::TransformXYZ[words];
        kernels.transformXYZN[words] = TransformNEON::TransformXYZN[words];
        kernels.transformXYZNT[words] = TransformNEON::TransformXYZNT[words];
    }
    kernels.sprite[kSkinPosition] = &s_TransformSpriteVertices_XYZ_NEON;
    kernels.sprite[kSkinPositionNormal] = &s_TransformSpriteVertices_XYZN_NEON;
    kernels.sprite[kSkinPositionNormalTangent] = &s_TransformSpriteVertices_XYZNT_NEON;
    kernels.spriteRun[kSkinPosition] = &s_TransformSpriteRun_XYZ_NEON;
    kernels.spriteRun[kSkinPositionNormal] = &s_TransformSpriteRun_XYZN_NEON;
    kernels.spriteRun[kSkinPositionNormalTangent] = &s_TransformSpriteRun_XYZNT_NEON;
#endif
    return kernels;
}
} // namespace

// A null entry is a valid state: skinning, strided transforms and sprites each test their entry
// and fall back to the portable loop.
SkinningVectorKernels gSkinningVectorKernels = MakeSkinningVectorKernels();

// ---- The job block ----

namespace
{
// Also aligns the matrices that follow the header inside the block.
constexpr size_t kSkinBlockAlignment = 64;

size_t SkinBlockAlignUp(size_t n, size_t a)
{
    // Works only when a is a power of two. For n = 200 and a = 64: 263 with the low six bits
    // cleared is 256; an exact multiple such as 128 stays 128.
    return (n + a - 1) & ~(a - 1);
}
} // namespace

SkinMeshInfo* SkinMeshInfo::Allocate(int boneCount, int blendShapeCount)
{
    // One allocation holds the header, the matrices and then the weights, so one free releases
    // them all. Two bones and three shapes take the rounded header plus 2 × 64 plus 3 × 4 bytes.
    // Negative counts are treated as zero.
    const size_t matrices = static_cast<size_t>(boneCount > 0 ? boneCount : 0);
    const size_t weights = static_cast<size_t>(blendShapeCount > 0 ? blendShapeCount : 0);
    // A block without bones or shapes still holds one matrix, for the root's scale.
    const size_t matrixSlots = (matrices == 0 && weights == 0) ? 1 : matrices;
    const size_t headerSize = SkinBlockAlignUp(sizeof(SkinMeshInfo), kSkinBlockAlignment);
    const size_t size = headerSize + matrixSlots * sizeof(Matrix4x4f) + weights * sizeof(float);
    uint8_t* memory = static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(kMemTempJobAlloc, size, kSkinBlockAlignment));
    std::memset(memory, 0, size);
    SkinMeshInfo* info = new (memory) SkinMeshInfo();
    // With shapes but no bones there is no matrix slot, and the pointer is not set; users of
    // cachedPose have to test it.
    if (matrixSlots != 0)
        info->cachedPose = reinterpret_cast<Matrix4x4f*>(memory + headerSize);
    if (weights != 0)
        info->blendshapeWeights = reinterpret_cast<float*>(memory + headerSize + matrixSlots * sizeof(Matrix4x4f));
    // By default the job that deforms the block also frees it. A caller that wants to read the
    // block afterwards has to clear this flag before scheduling.
    info->memAllocatedForJob = true;
    return info;
}

void SkinMeshInfo::Deallocate(SkinMeshInfo* info)
{
    if (info == nullptr)
        return;
    // The animator's task may still be writing into the matrices inside this block, so freeing has
    // to wait for it.
    if (info->dependsOnFence.IsSet())
        CompleteFenceInternal(info->dependsOnFence);
    // Gives back the reference SkinMesh took for the job. Blocks deformed without a job hold none.
    if (info->sharedMeshData != nullptr)
        info->sharedMeshData->Release(kMemVertexData);
    // The object was built by placement new in raw memory, so its destructor is called by hand
    // before the memory goes back under the same label.
    info->~SkinMeshInfo();
    ORVANE_FREE(kMemTempJobAlloc, info);
}

// ---- Per-vertex arithmetic ----

namespace
{
// The 3x4 part of a (weighted) bone matrix, column major: what skinning applies.
struct SkinBoneMatrix
{
    // m[0] to m[8] hold the three axis columns and m[9] to m[11] the translation.
    float m[12];
};

inline void SkinLoadBone(const Matrix4x4f& src, SkinBoneMatrix& out)
{
    // Copies three of each column's four floats; the bottom row is dropped, because skinning does
    // no perspective divide.
    const float* p = src.GetPtr();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            out.m[c * 3 + r] = p[c * 4 + r];
}

inline void SkinAddWeightedBone(const Matrix4x4f& src, float w, SkinBoneMatrix& out)
{
    // Accumulates into out, so the caller has to zero it before the first bone.
    const float* p = src.GetPtr();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            out.m[c * 3 + r] += w * p[c * 4 + r];
}

template<int Bones>
inline void SkinBlendBones(const Matrix4x4f* matrices, const void* influences, int vertex, SkinBoneMatrix& B)
{
    if constexpr (Bones == 1)
    {
        // With one bone the influence stream is a bare array of 32-bit indices without weights;
        // the bone's matrix is taken whole. No branch here checks an index against the matrix
        // count: that is done before the block is built.
        const int32_t index = static_cast<const int32_t*>(influences)[vertex];
        SkinLoadBone(matrices[index], B);
    }
    else if constexpr (Bones == 2)
    {
        const BoneInfluence2& inf = static_cast<const BoneInfluence2*>(influences)[vertex];
        for (float& v : B.m)
            v = 0.0f;
        // Weights are applied as stored, without normalising, so they should add up to 1. Weights
        // 0.75 and 0.25 on bones translated by 4 and 0 along x give a blended translation of 3.
        SkinAddWeightedBone(matrices[inf.boneIndex[0]], inf.weight[0], B);
        SkinAddWeightedBone(matrices[inf.boneIndex[1]], inf.weight[1], B);
    }
    else
    {
        const BoneInfluence& inf = static_cast<const BoneInfluence*>(influences)[vertex];
        for (float& v : B.m)
            v = 0.0f;
        // All four slots are summed, including those of weight 0, so their indices have to be
        // valid too.
        for (int k = 0; k < 4; ++k)
            SkinAddWeightedBone(matrices[inf.boneIndex[k]], inf.weight[k], B);
    }
}

inline void SkinMulPoint(const SkinBoneMatrix& B, const float in[3], float out[3])
{
    // Points add the translation in m[9] to m[11]; SkinMulVector leaves it out, because directions
    // do not move with a bone.
    for (int r = 0; r < 3; ++r)
        out[r] = B.m[r] * in[0] + B.m[3 + r] * in[1] + B.m[6 + r] * in[2] + B.m[9 + r];
}

inline void SkinMulVector(const SkinBoneMatrix& B, const float in[3], float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = B.m[r] * in[0] + B.m[3 + r] * in[1] + B.m[6 + r] * in[2];
}

// One vertex: each channel is read as a 16-byte group and written as one, the fourth float
// passing through (it is the next channel's first float, rewritten right after when that
// channel is skinned too; or the tangent's sign).
template<int Bones, bool Normals, bool Tangents>
inline void SkinOneVertex(const uint8_t* src, int normalOffset, int tangentOffset, uint8_t* dst,
                          const Matrix4x4f* matrices, const void* influences, int vertex)
{
    // The bones are blended once and the matrix serves all channels of the vertex. Channels must
    // be written in ascending order: the position's group also puts the unskinned first float of
    // the normal at byte 12, and the normal's group then overwrites it.
    SkinBoneMatrix B;
    SkinBlendBones<Bones>(matrices, influences, vertex, B);
    float in[4], out[4];
    std::memcpy(in, src, 16);
    SkinMulPoint(B, in, out);
    out[3] = in[3];
    std::memcpy(dst, out, 16);
    if constexpr (Normals)
    {
        std::memcpy(in, src + normalOffset, 16);
        SkinMulVector(B, in, out);
        out[3] = in[3];
        std::memcpy(dst + normalOffset, out, 16);
    }
    if constexpr (Tangents)
    {
        std::memcpy(in, src + tangentOffset, 16);
        SkinMulVector(B, in, out);
        // The tangent's fourth float is its sign; a rotation does not affect it, so it is copied
        // as it is.
        out[3] = in[3];
        std::memcpy(dst + tangentOffset, out, 16);
    }
}

// The skinned channels of one vertex end at most here (position, normal, tangent), and a
// 16-byte group read at the last channel's start reaches at most this far.
constexpr int kSkinScratchSize = 48;
} // namespace

template<int Bones, bool Normals, bool Tangents>
void SkinVerticesGenericMathLib(const uint8_t* src, int count, int normalOffset, int tangentOffset, int srcStride,
                                uint8_t* dst, int dstStride, const Matrix4x4f* matrices, const void* influences)
{
    // Positions are taken from the start of each record. At a stride of 12 the 16-byte write of
    // one vertex reaches into the next one's x, which the next iteration replaces; the loop
    // therefore has to run forwards.
    if (count <= 0)
        return;
    const int last = count - 1;
    for (int v = 0; v < last; ++v)
        SkinOneVertex<Bones, Normals, Tangents>(src + static_cast<size_t>(v) * srcStride, normalOffset, tangentOffset,
                                                dst + static_cast<size_t>(v) * dstStride, matrices, influences, v);
    // The last vertex goes through stack records, so no 16-byte access leaves either array.
    alignas(16) uint8_t in[kSkinScratchSize] = {};
    alignas(16) uint8_t out[kSkinScratchSize] = {};
    // At a stride of 12 only 12 bytes are copied and the rest of the record stays zero; at 64 only
    // the first 48 are, which is why the skinned channels must lie within them.
    const size_t srcBytes = static_cast<size_t>(srcStride < kSkinScratchSize ? srcStride : kSkinScratchSize);
    const size_t dstBytes = static_cast<size_t>(dstStride < kSkinScratchSize ? dstStride : kSkinScratchSize);
    std::memcpy(in, src + static_cast<size_t>(last) * srcStride, srcBytes);
    // What the loop does not write keeps the destination's bytes.
    std::memcpy(out, dst + static_cast<size_t>(last) * dstStride, dstBytes);
    SkinOneVertex<Bones, Normals, Tangents>(in, normalOffset, tangentOffset, out, matrices, influences, last);
    // Writes back no more than one stride, so the padding a 16-byte group touched in the record
    // does not reach the destination.
    std::memcpy(dst + static_cast<size_t>(last) * dstStride, out, dstBytes);
}

// The template is defined in this source file, so the combinations other code links against must
// be instantiated here. Tangents without normals are left out, matching the choice made in
// SkinMathLibForBones.
#define ORVANE_SKIN_INSTANCE(B, N, T)                                                                                  \
    template void SkinVerticesGenericMathLib<B, N, T>(const uint8_t*, int, int, int, int, uint8_t*, int,               \
                                                      const Matrix4x4f*, const void*);
ORVANE_SKIN_INSTANCE(1, false, false)
ORVANE_SKIN_INSTANCE(1, true, false)
ORVANE_SKIN_INSTANCE(1, true, true)
ORVANE_SKIN_INSTANCE(2, false, false)
ORVANE_SKIN_INSTANCE(2, true, false)
ORVANE_SKIN_INSTANCE(2, true, true)
ORVANE_SKIN_INSTANCE(4, false, false)
ORVANE_SKIN_INSTANCE(4, true, false)
ORVANE_SKIN_INSTANCE(4, true, true)
#undef ORVANE_SKIN_INSTANCE

namespace
{
template<int Bones, bool Normals, bool Tangents>
void SkinGenericMathLib(SkinMeshInfo& info)
{
    // Vertices are read through inVertices, which may be the mesh's stream or the blended scratch
    // copy that DeformSkinnedMesh puts there.
    SkinVerticesGenericMathLib<Bones, Normals, Tangents>(
        static_cast<const uint8_t*>(info.inVertices), info.vertexCount, info.normalOffset, info.tangentOffset,
        info.inStride, static_cast<uint8_t*>(info.outVerticesCPU), info.outStride, info.cachedPose, info.compactSkin);
}

template<int Bones>
void SkinMathLibForBones(SkinMeshInfo& info)
{
    // Turns run-time flags into template arguments once per mesh, so the vertex loop has no
    // channel tests. Without normals the tangent flag is ignored.
    if (!info.skinNormals)
        SkinGenericMathLib<Bones, false, false>(info);
    else if (!info.skinTangents)
        SkinGenericMathLib<Bones, true, false>(info);
    else
        SkinGenericMathLib<Bones, true, true>(info);
}

int SkinBonesSlot(int bonesPerVertex)
{
    // The result -1 stands for a bone count without a kernel, such as 3.
    return bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
}

// The packed vertex the vector kernels read for the block's channels.
int SkinPackedStride(const SkinMeshInfo& info)
{
    // Position is 12 bytes, the normal adds 12 and the four-float tangent 16.
    return !info.skinNormals ? 12 : !info.skinTangents ? 24 : 40;
}

// Whole vertices from one stride to the other; no byte past either array.
void SkinCopyVertices(void* dst, int dstStride, const void* src, int srcStride, int count)
{
    // Equal strides allow a single copy. Otherwise the smaller stride limits each vertex: from 40
    // to 24 bytes the first 24 are kept, and in the other direction the extra destination bytes
    // stay untouched.
    if (dstStride == srcStride)
    {
        std::memcpy(dst, src, static_cast<size_t>(count) * static_cast<size_t>(srcStride));
        return;
    }
    const size_t bytes = static_cast<size_t>(dstStride < srcStride ? dstStride : srcStride);
    for (int v = 0; v < count; ++v)
        std::memcpy(static_cast<uint8_t*>(dst) + static_cast<size_t>(v) * dstStride,
                    static_cast<const uint8_t*>(src) + static_cast<size_t>(v) * srcStride, bytes);
}
} // namespace

void SkinMeshMathLib(SkinMeshInfo& info)
{
    if (info.vertexCount <= 0 || info.inVertices == nullptr || info.outVerticesCPU == nullptr ||
        info.compactSkin == nullptr || info.cachedPose == nullptr)
        return;
    // Tangents without skinned normals are not skinned; they keep the source's value rather
    // than whatever the destination held.
    if (info.skinTangents && !info.skinNormals)
        SkinCopyVertices(info.outVerticesCPU, info.outStride, info.inVertices, info.inStride, info.vertexCount);
    switch (info.bonesPerVertex)
    {
    case 1:
        SkinMathLibForBones<1>(info);
        break;
    case 2:
        SkinMathLibForBones<2>(info);
        break;
    case 4:
        SkinMathLibForBones<4>(info);
        break;
    // An unsupported bone count writes no skinned vertices.
    default:
        break;
    }
}

bool SkinMeshOptimizedMobile(SkinMeshInfo& info)
{
#if defined(ORVANE_SKINNING_PORTABLE_ONLY)
    (void)info;
    return false;
#else
    // Returns true when nothing is left to do and false when the caller should run the portable
    // loop. Tangents without normals go back to that loop because it first copies the source
    // vertices.
    if (info.skinTangents && !info.skinNormals)
        return false;
    const int slot = SkinBonesSlot(info.bonesPerVertex);
    // Neither path skins such a bone count, so it is reported as handled.
    if (slot < 0)
        return true;
    const int channels = !info.skinNormals    ? kSkinPosition
                         : !info.skinTangents ? kSkinPositionNormal
                                              : kSkinPositionNormalTangent;
    SkinVerticesPackedFunc* kernel = gSkinningVectorKernels.skin[slot][channels];
    // The kernels know no strides: the stream must be exactly the packed channels.
    const int packed = SkinPackedStride(info);
    // A stream of position, normal and a two-float texture coordinate has a stride of 32 against a
    // packed 24, so it goes to the portable loop.
    if (kernel == nullptr || info.inStride != packed || info.outStride != packed)
        return false;
    // Empty or incomplete blocks count as handled, as the portable loop would skip them as well.
    if (info.vertexCount <= 0 || info.inVertices == nullptr || info.outVerticesCPU == nullptr ||
        info.compactSkin == nullptr || info.cachedPose == nullptr)
        return true;
    const uint8_t* begin = static_cast<const uint8_t*>(info.inVertices);
    // The kernel is given an end pointer instead of a count; the end lies exactly vertexCount
    // packed vertices past the start.
    kernel(info.cachedPose, begin, begin + static_cast<size_t>(info.vertexCount) * info.inStride, info.compactSkin,
           info.outVerticesCPU);
    return true;
#endif
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    // The matrices in cachedPose are complete only once this fence is, so the wait comes before
    // any path that reads them.
    if (info.dependsOnFence.IsSet())
        CompleteFenceInternal(info.dependsOnFence);
    if (info.outVerticesCPU == nullptr || info.inVertices == nullptr || info.vertexCount <= 0 || info.inStride <= 0)
        return;
    const size_t srcBytes = static_cast<size_t>(info.vertexCount) * static_cast<size_t>(info.inStride);

    if (info.boneCount == 0 && info.blendshapeCount == 0)
    {
        // The copy brings along everything besides the position. The transform then reads
        // positions from the source again and overwrites only those in the output.
        SkinCopyVertices(info.outVerticesCPU, info.outStride, info.inVertices, info.inStride, info.vertexCount);
        // The root's scale (and rotation), without translation: cloth and baking want
        // world-sized vertices in the root's space.
        if (info.cachedPose != nullptr)
            TransformPoints3x3(*info.cachedPose, static_cast<const Vector3f*>(info.inVertices),
                               static_cast<size_t>(info.inStride), static_cast<Vector3f*>(info.outVerticesCPU),
                               static_cast<size_t>(info.outStride), info.vertexCount);
        return;
    }

    uint8_t* scratch = nullptr;
    // Skinning may have to read from the scratch buffer, so a copy of the block is redirected. The
    // caller's block keeps pointing at the mesh.
    SkinMeshInfo skinInfo = info;
    if (info.blendshapeCount != 0)
    {
        // Blending comes before skinning because the shapes are applied to the mesh's undeformed
        // vertices. The scratch buffer holds whole vertices at the source stride, so the offsets
        // stay valid.
        scratch = static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(kMemTempJobAlloc, srcBytes, 16));
        ApplyBlendShapes(info, scratch);
        // With bones the blended vertices become the input of skinning; without them they are the
        // final result and are copied out.
        if (info.boneCount != 0)
            skinInfo.inVertices = scratch;
        else
            SkinCopyVertices(info.outVerticesCPU, info.outStride, scratch, info.inStride, info.vertexCount);
    }
    // The vector kernel is tried first; the portable loop runs only if it declined.
    if (info.boneCount != 0 && !SkinMeshOptimizedMobile(skinInfo))
        SkinMeshMathLib(skinInfo);
    // The copy must not wait for a fence of its own when it goes away.
    skinInfo.dependsOnFence = JobFence();
    if (scratch != nullptr)
        ORVANE_FREE(kMemTempJobAlloc, scratch);
}

void DeformSkinnedMeshJob(SkinMeshInfo* info)
{
    // A pointer filled in by the device replaces the CPU target. Cloth jobs have none, so they
    // keep writing into the renderer's CPU copy.
    if (info->outVertices != nullptr)
        info->outVerticesCPU = info->outVertices;
    DeformSkinnedMesh(*info);
    // The flag is read before the block goes away, and info must not be touched after this.
    if (info->memAllocatedForJob)
        SkinMeshInfo::Deallocate(info);
}

// ---- Strided transformation ----

namespace
{
inline void TransformMul3x3(const float* m, const float in[3], float out[3])
{
    // Expects nine packed floats, column by column; in and out must not overlap, as each output
    // row reads all three inputs.
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * in[0] + m[3 + r] * in[1] + m[6 + r] * in[2];
}

template<bool HasNormal, bool HasTangent, bool AnyDefaults>
uint8_t* TransformVerticesInnerLoop(uint8_t* dst, const Matrix4x4f& M, const float N[9], int vertexCount,
                                    const uint8_t* src, int normalOffset, int tangentOffset, int srcStride,
                                    const uint8_t* extraSrc, int extraStride, int extraWords, uint32_t flags)
{
    float T[9];
    // Tangents lie along the surface and take the plain 3x3 part, while normals use N, which may
    // be the inverse transpose.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            T[c * 3 + r] = M.GetPtr()[c * 4 + r];
    const size_t extraBytes = static_cast<size_t>(extraWords) * 4;
    for (int v = 0; v < vertexCount; ++v)
    {
        float p[3], out[3];
        std::memcpy(p, src, 12);
        const Vector3f tp = M.MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
        std::memcpy(dst, &tp.x, 12);
        // The output has no gaps. dst grows by what each channel writes, in the fixed order
        // position, normal, colour, texture coordinate, extra data, tangent. Position, normal,
        // default colour, two extra words and tangent make 12 + 12 + 4 + 8 + 16 = 52 bytes.
        dst += 12;
        if constexpr (HasNormal)
        {
            std::memcpy(p, src + normalOffset, 12);
            TransformMul3x3(N, p, out);
            std::memcpy(dst, out, 12);
            dst += 12;
        }
        if constexpr (AnyDefaults)
        {
            // The default applies only if the source has no normal, so a vertex cannot get two.
            // The z axis passes through N like a real normal would.
            if (!HasNormal && (flags & kGfxTransformVerticesDefaultNormal))
            {
                const float z[3] = {0.0f, 0.0f, 1.0f};
                TransformMul3x3(N, z, out);
                std::memcpy(dst, out, 12);
                dst += 12;
            }
            if (flags & kGfxTransformVerticesDefaultColor)
            {
                // Four bytes of 0xFF are opaque white in any channel order.
                std::memset(dst, 0xFF, 4);
                dst += 4;
            }
            if (flags & kGfxTransformVerticesDefaultTexCoord)
            {
                std::memset(dst, 0, 8);
                dst += 8;
            }
        }
        if (extraBytes != 0)
        {
            std::memcpy(dst, extraSrc, extraBytes);
            dst += extraBytes;
            // Extra data advances by its own stride, so it may live in a different stream from the
            // positions.
            extraSrc += extraStride;
        }
        if constexpr (HasTangent)
        {
            float t[4];
            std::memcpy(t, src + tangentOffset, 16);
            TransformMul3x3(T, t, out);
            const float o[4] = {out[0], out[1], out[2], t[3]};
            std::memcpy(dst, o, 16);
            dst += 16;
        }
        else if constexpr (AnyDefaults)
        {
            if (flags & kGfxTransformVerticesDefaultTangent)
            {
                // T[0] to T[2] are the image of the x axis, which saves a multiplication by (1, 0,
                // 0); the sign is 1.
                const float o[4] = {T[0], T[1], T[2], 1.0f};
                std::memcpy(dst, o, 16);
                dst += 16;
            }
        }
        src += srcStride;
    }
    return dst;
}

// The normal matrix: the 3x3 block, or its inverse transpose (scaled transforms).
void TransformNormalMatrix(const Matrix4x4f& M, uint32_t flags, float N[9])
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            N[c * 3 + r] = M.GetPtr()[c * 4 + r];
    if (!(flags & kGfxTransformVerticesInverseTransposeNormals))
        return;
    Matrix4x4f inv;
    // A matrix without an inverse, such as one with a zero scale, leaves the plain 3x3 part copied
    // above in N. For a scale of (2, 1, 1) the inverse transpose scales normals by (0.5, 1, 1),
    // which keeps them perpendicular to the stretched surface.
    if (!InvertMatrix4x4_General3D(M.GetPtr(), inv.GetPtr()))
        return;
    // The transpose of the inverse: element (r, c) of the result is inverse(c, r).
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            N[c * 3 + r] = inv.Get(c, r);
}
} // namespace

uint32_t TransformVerticesStridedREF(uint8_t* dst, const Matrix4x4f& matrix, int vertexCount, const uint8_t* src,
                                     int normalOffset, int tangentOffset, int srcStride, const uint8_t* extraSrc,
                                     int extraStride, int extraSize, uint32_t flags)
{
    if (vertexCount <= 0 || dst == nullptr || src == nullptr)
        return 0;
    float N[9];
    TransformNormalMatrix(matrix, flags, N);
    // Only whole words are copied: a size of 10 gives 2 words, or 8 bytes. A null source or a
    // negative size means no extra data.
    const int extraWords = extraSrc != nullptr && extraSize > 0 ? extraSize / 4 : 0;
    const bool n = normalOffset >= 0, t = tangentOffset >= 0;
    // Folding the four default flags into one template argument removes their tests from the loop
    // when none is set.
    const bool d = (flags & (kGfxTransformVerticesDefaultNormal | kGfxTransformVerticesDefaultColor |
                             kGfxTransformVerticesDefaultTexCoord | kGfxTransformVerticesDefaultTangent)) != 0;
    uint8_t* end = dst;
#define ORVANE_TRANSFORM_LOOP(N_, T_, D_)                                                                              \
    end = TransformVerticesInnerLoop<N_, T_, D_>(dst, matrix, N, vertexCount, src, normalOffset, tangentOffset,        \
                                                 srcStride, extraSrc, extraStride, extraWords, flags)
    if (n && t)
        d ? ORVANE_TRANSFORM_LOOP(true, true, true) : ORVANE_TRANSFORM_LOOP(true, true, false);
    else if (n)
        d ? ORVANE_TRANSFORM_LOOP(true, false, true) : ORVANE_TRANSFORM_LOOP(true, false, false);
    else if (t)
        d ? ORVANE_TRANSFORM_LOOP(false, true, true) : ORVANE_TRANSFORM_LOOP(false, true, false);
    else
        d ? ORVANE_TRANSFORM_LOOP(false, false, true) : ORVANE_TRANSFORM_LOOP(false, false, false);
#undef ORVANE_TRANSFORM_LOOP
    // The byte count comes from the end pointer, so it matches what the loop really wrote.
    return static_cast<uint32_t>(end - dst);
}

uint32_t TransformVerticesStridedARM(uint8_t* dst, const Matrix4x4f& matrix, int vertexCount, const uint8_t* src,
                                     int normalOffset, int tangentOffset, int srcStride, const uint8_t* extraSrc,
                                     int extraStride, int extraSize, uint32_t flags)
{
#if !defined(ORVANE_SKINNING_PORTABLE_ONLY)
    const bool hasNormal = normalOffset >= 0, hasTangent = tangentOffset >= 0;
    // The kernels take one stride for vertices and extra data, expect the normal right behind the
    // position and know no flags. The limit of 23 bytes keeps words at 5 or less, the last index
    // of the kernel tables.
    const bool fits = extraSize <= 23 && (extraSrc == nullptr || extraStride == srcStride) && flags == 0 &&
                      (!hasTangent || hasNormal) && (!hasNormal || normalOffset == 12);
    const int words = extraSrc != nullptr && extraSize > 0 ? extraSize / 4 : 0;
    if (fits && vertexCount > 0 && dst != nullptr && src != nullptr)
    {
        const uint8_t* end = src + static_cast<size_t>(vertexCount) * srcStride;
        // Kernels return no size, so it is computed: with normal, two words and tangent a vertex
        // takes 12 + 12 + 8 + 16 = 48 bytes. It has to agree with the layout of the portable loop.
        const uint32_t written = static_cast<uint32_t>(vertexCount) *
                                 static_cast<uint32_t>(12 + (hasNormal ? 12 : 0) + 4 * words + (hasTangent ? 16 : 0));
        if (hasTangent)
        {
            if (TransformVerticesTangentsPackedFunc* k = gSkinningVectorKernels.transformXYZNT[words])
            {
                // The tangent is handed over as a pointer of its own, so unlike the normal it may
                // sit at any offset.
                k(src, end, extraSrc, matrix, dst, srcStride, src + tangentOffset);
                return written;
            }
        }
        else if (TransformVerticesPackedFunc* k = hasNormal ? gSkinningVectorKernels.transformXYZN[words]
                                                            : gSkinningVectorKernels.transformXYZ[words])
        {
            k(src, end, extraSrc, matrix, dst, srcStride);
            return written;
        }
    }
#endif
    return TransformVerticesStridedREF(dst, matrix, vertexCount, src, normalOffset, tangentOffset, srcStride, extraSrc,
                                       extraStride, extraSize, flags);
}

// ---- Sprites ----

uint32_t TransformSpriteVerticesNEON(uint8_t* dst, const Matrix4x4f& matrix, uint32_t sourceBytes, const uint8_t* src,
                                     uint32_t colour, bool hasNormal, bool hasTangent)
{
    constexpr uint32_t kSpriteVertexSize = 20;
    // Bytes that do not fill a whole vertex are ignored: 50 bytes are 2 vertices.
    const uint32_t count = sourceBytes / kSpriteVertexSize;
    if (count == 0 || dst == nullptr || src == nullptr)
        return 0;
    // A tangent comes only with a normal.
    hasTangent = hasTangent && hasNormal;
    // Position, colour and texture coordinate take 12 + 4 + 8 = 24 bytes; a normal adds 12 and a
    // tangent 16.
    const uint32_t outStride = hasTangent ? 52 : hasNormal ? 36 : 24;
#if !defined(ORVANE_SKINNING_PORTABLE_ONLY)
    const int set = hasTangent ? kSkinPositionNormalTangent : hasNormal ? kSkinPositionNormal : kSkinPosition;
    if (TransformSpriteVerticesPackedFunc* k = gSkinningVectorKernels.sprite[set])
    {
        k(src, src + static_cast<size_t>(count) * kSpriteVertexSize, matrix, dst, colour);
        return count * outStride;
    }
#endif
    // A sprite is flat, so one normal and one tangent serve all its vertices and are computed once
    // outside the loop: the negated z axis and the x axis of the matrix, neither normalised here.
    const Vector3f normal = -matrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    const float tangent[4] = {matrix.GetPtr()[0], matrix.GetPtr()[1], matrix.GetPtr()[2], -1.0f};
    for (uint32_t v = 0; v < count; ++v, src += kSpriteVertexSize)
    {
        float p[3];
        std::memcpy(p, src, 12);
        const Vector3f tp = matrix.MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
        std::memcpy(dst, &tp.x, 12);
        dst += 12;
        if (hasNormal)
        {
            std::memcpy(dst, &normal.x, 12);
            dst += 12;
        }
        std::memcpy(dst, &colour, 4);
        dst += 4;
        // The texture coordinate is the last 8 bytes of the 20-byte source vertex and is copied
        // unchanged.
        std::memcpy(dst, src + 12, 8);
        dst += 8;
        if (hasTangent)
        {
            std::memcpy(dst, tangent, 16);
            dst += 16;
        }
    }
    return count * outStride;
}
