#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

ORVANE_IMPLEMENT_OBJECT(Mesh, true)

Mesh::Mesh(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode), m_Data(new SharedMeshData) {}

Mesh::~Mesh()
{
    m_Data->Release();
}

SharedMeshData* Mesh::AcquireSharedMeshData()
{
    m_Data->AddRef();
    return m_Data;
}

SharedMeshData& Mesh::GetWritableData()
{
    // Drawers keep reading the data they hold; the mesh writes into a copy of its own.
    if (m_Data->GetRefCount() > 1)
    {
        SharedMeshData* copy = new SharedMeshData(*m_Data);
        m_Data->Release();
        m_Data = copy;
    }
    return *m_Data;
}

void Mesh::Clear(bool keepVertexLayout)
{
    SharedMeshData& data = GetWritableData();
    data.m_VertexCount = 0;
    data.m_VertexData.clear();
    data.m_Indices.clear();
    data.m_SubMeshes.clear();
    if (!keepVertexLayout)
    {
        data.m_ChannelMask = 0;
        data.m_Stride = 0;
        data.m_Channels = VertexChannelsInfo();
    }
    m_LocalAABB = AABB();
}

bool Mesh::ResizeVertices(uint32_t count, uint32_t channelMask)
{
    if (count > kMaxVertexCount)
    {
        ErrorString("Mesh vertex count exceeds the limit of 65000 vertices.");
        return false;
    }
    SharedMeshData& data = GetWritableData();
    VertexChannelsInfo channels;
    const uint32_t stride = BuildSingleStreamChannelInfo(channelMask, VertexLayouts::kVertexChannelsDefault, channels);
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * stride, 0);
    // Keep the values of channels present before and after.
    const uint32_t kept = std::min(count, data.m_VertexCount);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!channels.channels[c].IsValid() || !data.m_Channels.channels[c].IsValid())
            continue;
        const uint32_t size = GetChannelByteSize(VertexLayouts::kVertexChannelsDefault.channels[c]);
        for (uint32_t v = 0; v < kept; ++v)
            std::memcpy(&bytes[v * stride + channels.channels[c].offset],
                        &data.m_VertexData[v * data.m_Stride + data.m_Channels.channels[c].offset], size);
    }
    data.m_VertexData.swap(bytes);
    data.m_Channels = channels;
    data.m_Stride = stride;
    data.m_ChannelMask = channelMask;
    data.m_VertexCount = count;
    return true;
}

void Mesh::SetChannelData(ShaderChannel channel, const void* elements, uint32_t elementSize, uint32_t count)
{
    SharedMeshData& data = GetWritableData();
    if (!data.HasChannel(channel))
        return;
    const uint32_t size =
        std::min(elementSize, GetChannelByteSize(VertexLayouts::kVertexChannelsDefault.channels[channel]));
    const uint32_t n = std::min(count, data.m_VertexCount);
    const auto* source = static_cast<const uint8_t*>(elements);
    for (uint32_t v = 0; v < n; ++v)
        std::memcpy(data.GetChannelPointer(channel, v), source + static_cast<size_t>(v) * elementSize, size);
}

void Mesh::SetSubMeshCount(int count)
{
    SharedMeshData& data = GetWritableData();
    data.m_SubMeshes.resize(static_cast<size_t>(std::max(count, 0)));
    RebuildIndexOffsets();
}

bool Mesh::SetIndicesComplex(const uint16_t* indices, uint32_t count, int subMesh, GfxPrimitiveType topology)
{
    SharedMeshData& data = GetWritableData();
    if (subMesh < 0 || subMesh >= static_cast<int>(data.m_SubMeshes.size()))
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (indices[i] >= data.m_VertexCount)
        {
            ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
            return false;
        }
    }
    // The index data is the sub-meshes' ranges back to back.
    std::vector<uint16_t> all;
    for (size_t s = 0; s < data.m_SubMeshes.size(); ++s)
    {
        if (static_cast<int>(s) == subMesh)
        {
            all.insert(all.end(), indices, indices + count);
            continue;
        }
        const SubMesh& sm = data.m_SubMeshes[s];
        const uint16_t* begin = data.m_Indices.data() + sm.firstByte / 2;
        all.insert(all.end(), begin, begin + sm.indexCount);
    }
    SubMesh& target = data.m_SubMeshes[static_cast<size_t>(subMesh)];
    target.indexCount = count;
    target.topology = topology;
    data.m_Indices.swap(all);
    RebuildIndexOffsets();
    RecalculateBounds();
    return true;
}

void Mesh::RebuildIndexOffsets()
{
    uint32_t offset = 0;
    for (SubMesh& sm : m_Data->m_SubMeshes)
    {
        sm.firstByte = offset * 2;
        offset += sm.indexCount;
    }
}

void Mesh::RecalculateBounds()
{
    SharedMeshData& data = *m_Data;
    MinMaxAABB all;
    for (uint32_t v = 0; v < data.m_VertexCount && data.HasChannel(kShaderChannelVertex); ++v)
    {
        Vector3f p;
        std::memcpy(&p, data.GetChannelPointer(kShaderChannelVertex, v), sizeof(p));
        all.Encapsulate(p);
    }
    m_LocalAABB = all.IsValid() ? AABB(all) : AABB();
    for (SubMesh& sm : data.m_SubMeshes)
    {
        MinMaxAABB box;
        uint32_t lowest = 0xFFFFFFFFu, highest = 0;
        for (uint32_t i = 0; i < sm.indexCount; ++i)
        {
            const uint16_t index = data.m_Indices[sm.firstByte / 2 + i];
            lowest = std::min<uint32_t>(lowest, index);
            highest = std::max<uint32_t>(highest, index);
            if (data.HasChannel(kShaderChannelVertex))
            {
                Vector3f p;
                std::memcpy(&p, data.GetChannelPointer(kShaderChannelVertex, index), sizeof(p));
                box.Encapsulate(p);
            }
        }
        sm.firstVertex = sm.indexCount > 0 ? lowest : 0;
        sm.vertexCount = sm.indexCount > 0 ? highest - lowest + 1 : 0;
        sm.localAABB = box.IsValid() ? AABB(box) : AABB();
    }
}

void RegisterClass_Mesh()
{
    RegisterInitializeClassCallback(Mesh::kClassID, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
}
