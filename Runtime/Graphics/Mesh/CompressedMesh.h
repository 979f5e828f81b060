#pragma once
// The packed form of a mesh's indices, vertices and skin: each channel quantised into a packed
// bit vector with the bit counts of the compression level. Sub-meshes, bind poses, blend
// shapes and bounds are never packed; they travel beside it in the mesh's own fields.
#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include <cstdint>
#include <vector>

class Mesh;

// Bits for positions, for normals and tangents, for UVs (a base that grows with their range)
// and for colours; -1 everywhere for level 0 (not packed).
struct CompressedMeshQuality
{
    int positionBits;
    int normalBits;
    int uvBits;
    int colorBits;
};

class CompressedMesh
{
public:
    DECLARE_SERIALIZE_NO_PPTR(CompressedMesh)

    static CompressedMeshQuality GetQuality(int level);

    void Compress(const Mesh& mesh, const CompressedMeshQuality& quality);
    // Rebuilds the mesh's index buffer, vertex data and skin. Data that fails Validate logs
    // "Corrupt compressed mesh" and leaves the mesh as it was.
    bool Decompress(Mesh& mesh) const;
    // Whether every vector holds the bytes its header announces and the item counts agree with
    // each other: positions in threes, two normal or tangent values per vertex with their signs,
    // four colour values, the UVs the channels need and the bone indices the weights call for.
    bool Validate() const { return Validate(nullptr); }

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    // Four 4-bit groups, group j for UV channel j: bit 2 present, bits 0-1 dimension - 1.
    // 0 for older data: uv0 when m_UV holds anything, uv1 too when it holds 4 per vertex.
    uint32_t m_UVInfo = 0;

private:
    // Validate, handing the weights it unpacked to the decoder (when asked) so they are read once.
    bool Validate(std::vector<uint32_t>* weightsOut) const;
};

template<class TransferFunction>
void CompressedMesh::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Vertices);
    TRANSFER(m_UV);
    TRANSFER(m_Normals);
    TRANSFER(m_Tangents);
    TRANSFER(m_Weights);
    TRANSFER(m_NormalSigns);
    TRANSFER(m_TangentSigns);
    TRANSFER(m_FloatColors);
    TRANSFER(m_BoneIndices);
    TRANSFER(m_Triangles);
    TRANSFER(m_UVInfo);
}
