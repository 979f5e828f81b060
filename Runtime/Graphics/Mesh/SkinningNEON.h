#pragma once
// Vector kernels for CPU skinning of packed vertices with 1, 2 or 4 bones per vertex. Vertices
// are read and written in one of three packed layouts: position (3 floats, 12 bytes), position
// and normal (24 bytes), position, normal and tangent (40 bytes; tangent w is carried through).
//
// The blended matrix is the bone's own (1 bone) or the sum of weight·pose over the vertex's
// bones in bone order (weights used as they are, not renormalised); the position becomes
// B·(x, y, z, 1), normal and tangent xyz B's upper 3x3 times them, summed in the order of
// TransformVertices. Bone indices must lie inside the pose array (the caller checks the skin
// against it once); an empty range processes nothing.
#include <cstdint>

class Matrix4x4f;
struct BoneInfluence;
struct BoneInfluence2;

// (poses, input begin, input end, influences, output); influences: one int32 bone index per
// vertex (1 bone), BoneInfluence2 (2 bones), BoneInfluence (4 bones).
void s_SkinVertices_NoNormals_NEON(const Matrix4x4f* poses, const float* inBegin, const float* inEnd,
                                   const int32_t* influences, float* out);
void s_SkinVertices_NEON(const Matrix4x4f* poses, const float* inBegin, const float* inEnd, const int32_t* influences,
                         float* out);
void s_SkinVertices_Tangents_NEON(const Matrix4x4f* poses, const float* inBegin, const float* inEnd,
                                  const int32_t* influences, float* out);
void s_SkinVertices2Bones_NoNormals_NEON(const Matrix4x4f* poses, const float* inBegin, const float* inEnd,
                                         const BoneInfluence2* influences, float* out);
void s_SkinVertices2Bones_NEON(const Matrix4x4f* poses, const float* inBegin, const float* inEnd,
                               const BoneInfluence2* influences, float* out);
void s_SkinVertices2Bones_Tangents_NEON(const Matrix4x4f* poses, const float* inBegin, const float* inEnd,
                                        const BoneInfluence2* influences, float* out);
void s_SkinVertices4Bones_NoNormals_NEON(const Matrix4x4f* poses, const float* inBegin, const float* inEnd,
                                         const BoneInfluence* influences, float* out);
void s_SkinVertices4Bones_NEON(const Matrix4x4f* poses, const float* inBegin, const float* inEnd,
                               const BoneInfluence* influences, float* out);
void s_SkinVertices4Bones_Tangents_NEON(const Matrix4x4f* poses, const float* inBegin, const float* inEnd,
                                        const BoneInfluence* influences, float* out);

// One entry for every kernel: bones per vertex (1, 2 or 4) and layout, with the influences as
// raw records. Null for other bone counts and for tangents without normals.
using SkinKernel = void (*)(const Matrix4x4f* poses, const float* inBegin, const float* inEnd, const void* influences,
                            float* out);
SkinKernel GetSkinKernelNEON(int bonesPerVertex, bool normals, bool tangents);
// Floats per packed vertex of the layout: 3, 6 or 10.
constexpr int SkinVertexFloats(bool normals, bool tangents)
{
    return normals ? (tangents ? 10 : 6) : 3;
}
