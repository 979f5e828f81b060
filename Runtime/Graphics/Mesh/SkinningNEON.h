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

// (poses, input begin, input end, influences, output): the vertices are packed floats, the
// influences one int32 bone index per vertex (1 bone), BoneInfluence2 (2 bones) or
// BoneInfluence (4 bones) records.
using SkinKernel = void (*)(const Matrix4x4f* poses, const void* inBegin, const void* inEnd, const void* influences,
                            void* out);
void s_SkinVertices_NoNormals_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                   const void* influences, void* out);
void s_SkinVertices_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd, const void* influences,
                         void* out);
void s_SkinVertices_Tangents_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                  const void* influences, void* out);
void s_SkinVertices2Bones_NoNormals_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                         const void* influences, void* out);
void s_SkinVertices2Bones_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd, const void* influences,
                               void* out);
void s_SkinVertices2Bones_Tangents_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                        const void* influences, void* out);
void s_SkinVertices4Bones_NoNormals_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                         const void* influences, void* out);
void s_SkinVertices4Bones_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd, const void* influences,
                               void* out);
void s_SkinVertices4Bones_Tangents_NEON(const Matrix4x4f* poses, const void* inBegin, const void* inEnd,
                                        const void* influences, void* out);

// The kernel for bones per vertex (1, 2 or 4) and layout; null for other bone counts and for
// tangents without normals.
SkinKernel GetSkinKernelNEON(int bonesPerVertex, bool normals, bool tangents);
// Floats per packed vertex of the layout: 3, 6 or 10.
constexpr int SkinVertexFloats(bool normals, bool tangents)
{
    return normals ? (tangents ? 10 : 6) : 3;
}
