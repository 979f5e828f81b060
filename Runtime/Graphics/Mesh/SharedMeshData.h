#pragma once
// The vertices, 16-bit indices and sub-meshes of a mesh, shared by reference count between the
// mesh and whoever draws it. Readers on job threads hold their own reference, so the count is
// atomic; a mesh that changes data still shared with others writes into a copy of its own.
#include "Runtime/Graphics/Mesh/SubMesh.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <atomic>
#include <cstdint>
#include <vector>

class SharedMeshData
{
public:
    SharedMeshData() = default;
    SharedMeshData(const SharedMeshData& other);
    SharedMeshData& operator=(const SharedMeshData&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the data when the last reference goes.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    uint32_t GetStride() const { return m_Stride; }
    const VertexChannelsInfo& GetChannels() const { return m_Channels; }
    bool HasChannel(ShaderChannel channel) const { return (m_ChannelMask & (1u << channel)) != 0; }
    // The first element of the channel at the vertex, stepping by GetStride(); null when the
    // mesh has no such channel.
    // Inline: the canvas asks for it per element on its geometry road.
    const uint8_t* GetChannelPointer(ShaderChannel channel, uint32_t vertex = 0) const
    {
        if (!HasChannel(channel) || vertex >= m_VertexCount)
            return nullptr;
        return m_VertexData.data() + static_cast<size_t>(vertex) * m_Stride + m_Channels.channels[channel].offset;
    }
    uint8_t* GetChannelPointer(ShaderChannel channel, uint32_t vertex = 0)
    {
        return const_cast<uint8_t*>(static_cast<const SharedMeshData*>(this)->GetChannelPointer(channel, vertex));
    }

    const std::vector<uint16_t>& GetIndices() const { return m_Indices; }
    const uint8_t* GetIndexBytes() const { return reinterpret_cast<const uint8_t*>(m_Indices.data()); }
    size_t GetIndexByteCount() const { return m_Indices.size() * sizeof(uint16_t); }
    const std::vector<SubMesh>& GetSubMeshes() const { return m_SubMeshes; }

private:
    friend class Mesh;
    ~SharedMeshData() = default;

    std::atomic<int> m_RefCount{1};
    uint32_t m_VertexCount = 0;
    uint32_t m_ChannelMask = 0;
    uint32_t m_Stride = 0;
    VertexChannelsInfo m_Channels;
    std::vector<uint8_t> m_VertexData;
    std::vector<uint16_t> m_Indices;
    std::vector<SubMesh> m_SubMeshes;
};
