#include "Runtime/Graphics/Mesh/SharedMeshData.h"

SharedMeshData::SharedMeshData(const SharedMeshData& other)
    : m_VertexCount(other.m_VertexCount), m_ChannelMask(other.m_ChannelMask), m_Stride(other.m_Stride),
      m_Channels(other.m_Channels), m_VertexData(other.m_VertexData), m_Indices(other.m_Indices),
      m_SubMeshes(other.m_SubMeshes)
{
}

void SharedMeshData::Release()
{
    // The last release must see every write made under the other references.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

const uint8_t* SharedMeshData::GetChannelPointer(ShaderChannel channel, uint32_t vertex) const
{
    if (!HasChannel(channel) || vertex >= m_VertexCount)
        return nullptr;
    return m_VertexData.data() + static_cast<size_t>(vertex) * m_Stride + m_Channels.channels[channel].offset;
}

uint8_t* SharedMeshData::GetChannelPointer(ShaderChannel channel, uint32_t vertex)
{
    return const_cast<uint8_t*>(static_cast<const SharedMeshData*>(this)->GetChannelPointer(channel, vertex));
}
