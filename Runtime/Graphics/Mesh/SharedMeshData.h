#pragma once
// The vertices, 16-bit indices, submeshes and skin of a mesh, shared by reference count
// between the mesh and whoever draws it (jobs, render nodes, the canvas renderer). A mesh that
// changes data still shared with others writes into a copy of its own first, so a holder never
// sees its data change.
#include "Runtime/Graphics/Mesh/SubMesh.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <cstdint>
#include <vector>

struct BoneInfluence
{
    // Stored as "BoneInfluence": weight[0..3] then boneIndex[0..3], the memory layout, so
    // arrays of them are read as one block.
    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float weight[4];
    int32_t boneIndex[4];
};

struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

struct MeshSkinningData
{
    std::vector<Matrix4x4f> bindPoses;
    std::vector<BoneInfluence> skin;
    // Derived from the skin.
    std::vector<BoneInfluence2> skin2;
    std::vector<int32_t> skin1;
};

class SharedMeshData : public ThreadSharedObject
{
public:
    SharedMeshData() = default;
    // Copies everything (the copy-on-write step).
    explicit SharedMeshData(const SharedMeshData& other);

    static SharedMeshData* Create();
    SharedMeshData* Clone() const;
    // The reference holders' release: frees under the vertex-data label.
    void Release() const { ThreadSharedObject::Release(kMemVertexData); }
    void ReleaseRefs(int32_t count) const { ThreadSharedObject::ReleaseRefs(kMemVertexData, count); }

    const VertexData& GetVertexData() const { return m_VertexData; }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    uint32_t GetChannelMask() const { return m_VertexData.GetChannelMask(); }
    bool HasChannel(ShaderChannel channel) const { return m_VertexData.HasChannel(channel); }
    // The channel's element at the vertex (step by GetChannelStride); null when the mesh has no
    // such channel or no such vertex.
    const uint8_t* GetChannelPointer(ShaderChannel channel, uint32_t vertex = 0) const
    {
        const uint8_t* base = m_VertexData.GetChannelDataPtr(channel);
        if (base == nullptr || vertex >= m_VertexData.GetVertexCount())
            return nullptr;
        return base + static_cast<size_t>(vertex) * m_VertexData.GetChannelStride(channel);
    }
    uint32_t GetChannelStride(ShaderChannel channel) const { return m_VertexData.GetChannelStride(channel); }

    const std::vector<uint8_t>& GetIndexBuffer() const { return m_IndexBuffer; }
    const uint8_t* GetIndexBytes() const { return m_IndexBuffer.data(); }
    size_t GetIndexByteCount() const { return m_IndexBuffer.size(); }
    // The indices of all submeshes as 16-bit values.
    std::vector<uint16_t> GetIndices() const;
    const std::vector<SubMesh>& GetSubMeshes() const { return m_SubMeshes; }
    const MeshSkinningData& GetSkinning() const { return m_Skinning; }

private:
    friend class Mesh;
    friend class CompressedMesh;
    ~SharedMeshData() override = default;

    VertexData m_VertexData;
    std::vector<uint8_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    MeshSkinningData m_Skinning;
};
