/*
 * Allocates and copies reference-counted mesh data; both Create and Clone use the label that
 * Release frees under.
 */
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>

// The base is default-constructed, not copied, so the copy keeps its own reference count.
SharedMeshData::SharedMeshData(const SharedMeshData& other)
    : ThreadSharedObject(), m_VertexData(other.m_VertexData, other.m_VertexData.GetChannelMask()),
      m_IndexBuffer(other.m_IndexBuffer), m_SubMeshes(other.m_SubMeshes), m_Skinning(other.m_Skinning)
{
}

SharedMeshData* SharedMeshData::Create()
{
    return ORVANE_NEW(SharedMeshData, kMemVertexData)();
}

SharedMeshData* SharedMeshData::Clone() const
{
    return ORVANE_NEW(SharedMeshData, kMemVertexData)(*this);
}

std::vector<uint16_t> SharedMeshData::GetIndices() const
{
    // An odd last byte is left out.
    std::vector<uint16_t> indices(m_IndexBuffer.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), m_IndexBuffer.data(), indices.size() * 2);
    return indices;
}
