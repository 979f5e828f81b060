// The mesh's device buffers: what the draws of a mesh take.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <algorithm>

int Mesh::GetSubMeshIndex(int index) const
{
    const int count = GetSubMeshCount();
    if (count == 0)
        return 0;
    return std::clamp(index, 0, count - 1);
}

void Mesh::ReleaseGfxBuffers()
{
    // A device that went first took its buffers with it.
    GfxDevice* device = m_GfxBuffersDevice;
    if (device && device == GetUncheckedGfxDevice())
    {
        for (GfxBuffer*& buffer : m_GfxVertexBuffers)
            if (buffer)
                device->DeleteBuffer(buffer);
        if (m_GfxIndexBuffer)
            device->DeleteBuffer(m_GfxIndexBuffer);
    }
    for (GfxBuffer*& buffer : m_GfxVertexBuffers)
        buffer = nullptr;
    m_GfxIndexBuffer = nullptr;
    m_GfxBuffersDevice = nullptr;
}

bool Mesh::GetMeshBuffers(MeshBuffers& buffers, uint32_t requiredChannels, const Mesh* additionalStreams)
{
    buffers = MeshBuffers();
    const VertexData& v = GetVertexData();
    if (v.GetVertexCount() == 0 || v.GetDataPtr() == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    if (m_GfxBuffersDevice != &device)
    {
        ReleaseGfxBuffers();
        m_GfxBuffersDevice = &device;
        m_StateBits |= kVerticesDirty | kIndicesDirty;
    }
    if (m_StateBits & kVerticesDirty)
    {
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = v.GetStream(s);
            if (stream.channelMask == 0 || stream.stride == 0)
                continue;
            if (!m_GfxVertexBuffers[s])
                m_GfxVertexBuffers[s] = device.CreateVertexBuffer();
            const size_t bytes = size_t(stream.stride) * v.GetVertexCount();
            const GfxBufferMode mode = (m_StateBits & kDynamic) ? kGfxBufferModeDynamic : kGfxBufferModeImmutable;
            device.UpdateBuffer(m_GfxVertexBuffers[s], mode, kGfxBufferLabelDefault, bytes,
                                v.GetDataPtr() + stream.offset, 0);
        }
    }
    if (m_StateBits & kIndicesDirty)
    {
        const SharedMeshData& shared = GetSharedMeshData();
        if (shared.GetIndexByteCount() != 0)
        {
            if (!m_GfxIndexBuffer)
                m_GfxIndexBuffer = device.CreateIndexBuffer();
            device.UpdateBuffer(m_GfxIndexBuffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                                shared.GetIndexByteCount(), shared.GetIndexBytes(), 0);
        }
    }
    ClearDirtyBits();

    // Streams are handed over in order: the declaration's stream numbers are the mesh's.
    int streamCount = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (v.GetStream(s).channelMask != 0)
            streamCount = s + 1;
    for (int s = 0; s < streamCount; ++s)
    {
        buffers.vertexStreams[s].buffer = m_GfxVertexBuffers[s];
        buffers.vertexStreams[s].stride = v.GetStream(s).stride;
    }
    buffers.vertexStreamCount = streamCount;
    buffers.indexBuffer = m_GfxIndexBuffer;
    (void)additionalStreams; // no mesh carries additional streams yet
    buffers.vertexDecl = device.GetVertexDeclaration(v.GetChannelsInfo());
    return buffers.vertexDecl != nullptr && streamCount != 0;
}
