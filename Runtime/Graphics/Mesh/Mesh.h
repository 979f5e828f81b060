#pragma once
// Mesh, as far as the canvas and the text code build and read meshes: vertex channels in one
// interleaved stream, 16-bit indices in sub-meshes, local bounds, and the shared data that
// drawers hold by reference. A mesh holds at most 65000 vertices.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <cstdint>

class Mesh : public NamedObject
{
    ORVANE_DECLARE_OBJECT(Mesh, NamedObject, 43, "Mesh")
public:
    enum
    {
        kMaxVertexCount = 65000
    };

    Mesh(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Mesh() override;

    // The shared data with one more reference, for the caller to Release.
    SharedMeshData* AcquireSharedMeshData();
    const SharedMeshData& GetSharedMeshData() const { return *m_Data; }

    // Drops vertices, indices and sub-meshes; the channel layout stays when asked.
    void Clear(bool keepVertexLayout);
    // Resizes to count vertices holding the channels of the mask; new vertices are zero. A
    // count above the limit is refused with an error (false).
    bool ResizeVertices(uint32_t count, uint32_t channelMask);
    uint32_t GetVertexCount() const { return m_Data->GetVertexCount(); }
    // Writes count elements of the channel from the first vertex; the channel must exist.
    void SetChannelData(ShaderChannel channel, const void* elements, uint32_t elementSize, uint32_t count);

    int GetSubMeshCount() const { return static_cast<int>(m_Data->m_SubMeshes.size()); }
    void SetSubMeshCount(int count);
    const SubMesh& GetSubMesh(int index) const { return m_Data->m_SubMeshes[static_cast<size_t>(index)]; }
    // Replaces the indices of one sub-mesh (triangles); indices must name existing vertices.
    bool SetIndicesComplex(const uint16_t* indices, uint32_t count, int subMesh, GfxPrimitiveType topology);

    // Bounds of all vertices, and of each sub-mesh's vertices.
    void RecalculateBounds();
    const AABB& GetLocalAABB() const { return m_LocalAABB; }

private:
    SharedMeshData& GetWritableData();
    void RebuildIndexOffsets();

    SharedMeshData* m_Data;
    AABB m_LocalAABB;
};

void RegisterClass_Mesh();
