/*
 * Skins packed vertices with NEON: for each vertex it blends the matrices its influence record
 * selects into one, then applies that matrix to the position and, where present, the normal and
 * tangent. One template holds the loop; the overload of Blend picked by the influence type decides
 * how many matrices go in. The exported functions are its nine instantiations behind a common
 * untyped signature, and GetSkinKernelNEON picks among them by bone count and channels. No state
 * is kept between calls, and the influence array must hold one record of the matching type per
 * vertex.
 */
#include "Runtime/Graphics/Mesh/SkinningNEON.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/NeonIntrinsics.h"

namespace
{
using namespace neon;

inline Columns Load(const Matrix4x4f& matrix)
{
    return LoadColumns(matrix.GetPtr());
}

inline Columns Scale(const Columns& m, float w)
{
    return {vmulq_n_f32(m.c0, w), vmulq_n_f32(m.c1, w), vmulq_n_f32(m.c2, w), vmulq_n_f32(m.c3, w)};
}

// Returns sum + m * w column by column, so a blend can start from Scale and add further bones
// without a zeroed accumulator.
inline Columns AddScaled(const Columns& sum, const Columns& m, float w)
{
    return {vmlaq_n_f32(sum.c0, m.c0, w), vmlaq_n_f32(sum.c1, m.c1, w), vmlaq_n_f32(sum.c2, m.c2, w),
            vmlaq_n_f32(sum.c3, m.c3, w)};
}

// One bone carries no weight: its matrix is used whole, so the influence is just a 32-bit index.
inline Columns Blend(const Matrix4x4f* poses, const int32_t& index)
{
    return Load(poses[index]);
}

// Weights are applied as given, without normalising: bones 3 and 7 at 0.75 and 0.25 give 0.75 *
// poses[3] + 0.25 * poses[7]. If they summed to 0.5, the whole matrix, translation included, would
// be halved.
inline Columns Blend(const Matrix4x4f* poses, const BoneInfluence2& influence)
{
    return AddScaled(Scale(Load(poses[influence.boneIndex[0]]), influence.weight[0]),
                     Load(poses[influence.boneIndex[1]]), influence.weight[1]);
}

// All four matrices are loaded even where a weight is 0, so unused slots still need an index
// inside the pose array.
inline Columns Blend(const Matrix4x4f* poses, const BoneInfluence& influence)
{
    Columns sum = Scale(Load(poses[influence.boneIndex[0]]), influence.weight[0]);
    sum = AddScaled(sum, Load(poses[influence.boneIndex[1]]), influence.weight[1]);
    sum = AddScaled(sum, Load(poses[influence.boneIndex[2]]), influence.weight[2]);
    return AddScaled(sum, Load(poses[influence.boneIndex[3]]), influence.weight[3]);
}

// Tangents are read at float 6, which assumes a normal at floats 3 to 5; the combination of
// tangents without normals is therefore never instantiated.
template<typename Influence, bool Normals, bool Tangents>
void Skin(const Matrix4x4f* poses, const float* in, const float* end, const Influence* influences, float* out)
{
    constexpr int kFloats = SkinVertexFloats(Normals, Tangents);
    // Pointer differences count floats: 24 floats of position and normal at 6 each make 4
    // vertices. Division drops a partial trailing vertex, and an empty or reversed range gives 0
    // instead of wrapping to a huge unsigned count.
    const size_t count = in < end ? size_t(end - in) / kFloats : 0;
    for (size_t i = 0; i < count; ++i, in += kFloats, out += kFloats)
    {
        // Blended once per vertex and shared by all its channels, normals included; no inverse
        // transpose is built.
        const Columns m = Blend(poses, influences[i]);
        Store3(out, TransformPoint(m, Load3(in)));
        if constexpr (Normals)
            Store3(out + 3, TransformDirection(m, Load3(in + 3)));
        if constexpr (Tangents)
        {
            // A full four-lane load is in bounds here, as the tangent fills floats 6 to 9, the
            // last of the 10-float vertex.
            const float32x4_t tangent = vld1q_f32(in + 6);
            // Lane 3 is put back from the source, so the tangent's w passes through unchanged
            // whatever the transform leaves there.
            vst1q_f32(out + 6, vsetq_lane_f32(vgetq_lane_f32(tangent, 3), TransformDirection(m, tangent), 3));
        }
    }
}

} // namespace

// Expects 12-byte vertices and one int32_t bone index each.
void s_SkinVertices_NoNormals_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                   const void* influences, void* out)
{
    Skin<int32_t, false, false>(poses, static_cast<const float*>(inBegin), static_cast<const float*>(inEnd),
                                static_cast<const int32_t*>(influences), static_cast<float*>(out));
}

void s_SkinVertices_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd, const void* influences,
                         void* out)
{
    Skin<int32_t, true, false>(poses, static_cast<const float*>(inBegin), static_cast<const float*>(inEnd),
                               static_cast<const int32_t*>(influences), static_cast<float*>(out));
}

void s_SkinVertices_Tangents_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                  const void* influences, void* out)
{
    Skin<int32_t, true, true>(poses, static_cast<const float*>(inBegin), static_cast<const float*>(inEnd),
                              static_cast<const int32_t*>(influences), static_cast<float*>(out));
}

// The influences must be BoneInfluence2 records; the void pointer hides a mismatch, which would
// make the loop step through them at the wrong size.
void s_SkinVertices2Bones_NoNormals_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                         const void* influences, void* out)
{
    Skin<BoneInfluence2, false, false>(poses, static_cast<const float*>(inBegin), static_cast<const float*>(inEnd),
                                       static_cast<const BoneInfluence2*>(influences), static_cast<float*>(out));
}

void s_SkinVertices2Bones_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd, const void* influences,
                               void* out)
{
    Skin<BoneInfluence2, true, false>(poses, static_cast<const float*>(inBegin), static_cast<const float*>(inEnd),
                                      static_cast<const BoneInfluence2*>(influences), static_cast<float*>(out));
}

void s_SkinVertices2Bones_Tangents_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                        const void* influences, void* out)
{
    Skin<BoneInfluence2, true, true>(poses, static_cast<const float*>(inBegin), static_cast<const float*>(inEnd),
                                     static_cast<const BoneInfluence2*>(influences), static_cast<float*>(out));
}

void s_SkinVertices4Bones_NoNormals_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                         const void* influences, void* out)
{
    Skin<BoneInfluence, false, false>(poses, static_cast<const float*>(inBegin), static_cast<const float*>(inEnd),
                                      static_cast<const BoneInfluence*>(influences), static_cast<float*>(out));
}

void s_SkinVertices4Bones_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd, const void* influences,
                               void* out)
{
    Skin<BoneInfluence, true, false>(poses, static_cast<const float*>(inBegin), static_cast<const float*>(inEnd),
                                     static_cast<const BoneInfluence*>(influences), static_cast<float*>(out));
}

void s_SkinVertices4Bones_Tangents_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                        const void* influences, void* out)
{
    Skin<BoneInfluence, true, true>(poses, static_cast<const float*>(inBegin), static_cast<const float*>(inEnd),
                                    static_cast<const BoneInfluence*>(influences), static_cast<float*>(out));
}

// Returns null for tangents without normals and for bone counts other than 1, 2 and 4, so callers
// must test the result before calling it.
SkinKernel GetSkinKernelNEON(int bonesPerVertex, bool normals, bool tangents)
{
    if (tangents && !normals)
        return nullptr;
    // The column number equals the SkinChannelSet value: 0 position, 1 with normal, 2 with normal
    // and tangent.
    const int layout = normals ? (tangents ? 2 : 1) : 0;
    // Rows run 1, 2, 4 bones, the order of SkinningVectorKernels::skin; 4 bones with normals only
    // is kKernels[2][1].
    static constexpr SkinKernel kKernels[3][3] = {
        {s_SkinVertices_NoNormals_NEON, s_SkinVertices_NEON, s_SkinVertices_Tangents_NEON},
        {s_SkinVertices2Bones_NoNormals_NEON, s_SkinVertices2Bones_NEON, s_SkinVertices2Bones_Tangents_NEON},
        {s_SkinVertices4Bones_NoNormals_NEON, s_SkinVertices4Bones_NEON, s_SkinVertices4Bones_Tangents_NEON},
    };
    switch (bonesPerVertex)
    {
    case 1:
        return kKernels[0][layout];
    case 2:
        return kKernels[1][layout];
    case 4:
        return kKernels[2][layout];
    default:
        return nullptr;
    }
}
