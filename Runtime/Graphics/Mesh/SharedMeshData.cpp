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
