/*
 * Holds a mesh's device buffers under reference counts and assembles them into the MeshBuffers of
 * a draw. Copies may share a SharedGfxBuffer; asking one copy to create a buffer it shares gives
 * it a new one, so the others keep the old contents. FillMeshBuffers works in a fixed order: the
 * mesh's own streams, those of an additional mesh, default streams for channels still lacking,
 * then the declaration.
 */
#include "Runtime/Graphics/Mesh/SharedMeshRenderingData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdint>

// ---- SharedGfxBuffer ----

SharedGfxBuffer* SharedGfxBuffer::CreateVertexBuffer(GfxDevice& device)
{
    return ORVANE_NEW(SharedGfxBuffer, kMemGfxDevice)(device, device.CreateVertexBuffer());
}

SharedGfxBuffer* SharedGfxBuffer::CreateIndexBuffer(GfxDevice& device)
{
    return ORVANE_NEW(SharedGfxBuffer, kMemGfxDevice)(device, device.CreateIndexBuffer());
}

// The generation is recorded beside the pointer, since a later device could sit at the same
// address.
SharedGfxBuffer::SharedGfxBuffer(GfxDevice& device, GfxBuffer* buffer)
    : m_Device(&device), m_DeviceGeneration(GetGfxDeviceGeneration()), m_Buffer(buffer)
{
}

bool SharedGfxBuffer::IsOnCurrentDevice() const
{
    return m_Device == GetUncheckedGfxDevice() && m_DeviceGeneration == GetGfxDeviceGeneration();
}

SharedGfxBuffer::~SharedGfxBuffer()
{
    // After a device change the buffer is only forgotten: DeleteBuffer would go through a pointer
    // to a device that may no longer exist.
    if (m_Buffer != nullptr && IsOnCurrentDevice())
        m_Device->DeleteBuffer(m_Buffer);
}

namespace
{
void DropSharedBuffer(SharedGfxBuffer*& buffer)
{
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}

// The buffer held when this copy is its only holder, else a new one of the kind.
GfxBuffer* ExclusiveSharedBuffer(SharedGfxBuffer*& slot, GfxDevice& device, bool index)
{
    // Writing into a buffer with another holder would change what that holder draws, so the slot
    // gives up its reference and starts on a new buffer. Nothing is copied over: the caller must
    // fill it.
    if (slot != nullptr && (slot->GetRefCount() != 1 || !slot->IsOnCurrentDevice()))
        DropSharedBuffer(slot);
    if (slot == nullptr)
        slot = index ? SharedGfxBuffer::CreateIndexBuffer(device) : SharedGfxBuffer::CreateVertexBuffer(device);
    return slot->Get();
}
} // namespace

// ---- SharedMeshRenderingData ----

SharedMeshRenderingData* SharedMeshRenderingData::Create()
{
    return ORVANE_NEW(SharedMeshRenderingData, kMemVertexData)();
}

SharedMeshRenderingData* SharedMeshRenderingData::CloneSharingBuffers() const
{
    SharedMeshRenderingData* copy = Create();
    // Each copied pointer needs an AddRef of its own to balance the Release in DropSharedBuffer.
    copy->m_IndexBuffer = m_IndexBuffer;
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->AddRef();
    for (int s = 0; s < kStreamCount; ++s)
    {
        copy->m_VertexStreams[s] = m_VertexStreams[s];
        if (m_VertexStreams[s].buffer != nullptr)
            m_VertexStreams[s].buffer->AddRef();
    }
    copy->m_VertexFormat = m_VertexFormat;
    return copy;
}

GfxBuffer* SharedMeshRenderingData::GetIndexBuffer() const
{
    return m_IndexBuffer != nullptr ? m_IndexBuffer->Get() : nullptr;
}

GfxBuffer* SharedMeshRenderingData::GetVertexBuffer(int stream) const
{
    const SharedGfxBuffer* buffer = m_VertexStreams[stream].buffer;
    return buffer != nullptr ? buffer->Get() : nullptr;
}

bool SharedMeshRenderingData::IsOnCurrentDevice() const
{
    if (m_IndexBuffer != nullptr && !m_IndexBuffer->IsOnCurrentDevice())
        return false;
    for (const Stream& stream : m_VertexStreams)
        if (stream.buffer != nullptr && !stream.buffer->IsOnCurrentDevice())
            return false;
    return true;
}

GfxBuffer* SharedMeshRenderingData::CreateIndexBuffer(GfxDevice& device)
{
    return ExclusiveSharedBuffer(m_IndexBuffer, device, true);
}

GfxBuffer* SharedMeshRenderingData::CreateVertexStream(GfxDevice& device, int stream, uint32_t stride)
{
    // Set even when the buffer is kept, since the new contents may have another layout.
    m_VertexStreams[stream].stride = stride;
    return ExclusiveSharedBuffer(m_VertexStreams[stream].buffer, device, false);
}

void SharedMeshRenderingData::UnloadIndexBuffer()
{
    DropSharedBuffer(m_IndexBuffer);
}

void SharedMeshRenderingData::UnloadVertexStream(int stream)
{
    DropSharedBuffer(m_VertexStreams[stream].buffer);
    m_VertexStreams[stream].stride = 0;
}

void SharedMeshRenderingData::Unload()
{
    UnloadIndexBuffer();
    for (int s = 0; s < kStreamCount; ++s)
        UnloadVertexStream(s);
    m_VertexFormat = nullptr;
}

int SharedMeshRenderingData::AppendVertexStreams(MeshBuffers& buffers) const
{
    int appended = 0;
    // Streams must fill the slots from 0 without a gap, as the first empty one ends the loop.
    // Streams that find no room are dropped and only the returned count tells: with 3 slots taken,
    // a two-stream mesh appends 1.
    for (int s = 0; s < kStreamCount && buffers.vertexStreamCount < kMaxVertexStreams; ++s)
    {
        const Stream& stream = m_VertexStreams[s];
        if (stream.buffer == nullptr)
            break;
        VertexStreamSource& out = buffers.vertexStreams[buffers.vertexStreamCount++];
        out.buffer = stream.buffer->Get();
        out.stride = stream.stride;
        ++appended;
    }
    return appended;
}

uint32_t SharedMeshRenderingData::GetVerticesHeld() const
{
    // The shortest stream decides: 1200 bytes at stride 12 hold 100 vertices and 600 at stride 8
    // hold 75, so the result is 75. With no streams it stays UINT32_MAX, which passes the length
    // check in FillMeshBuffers.
    uint32_t held = UINT32_MAX;
    for (const Stream& stream : m_VertexStreams)
    {
        if (stream.buffer == nullptr)
            break;
        const GfxBuffer* buffer = stream.buffer->Get();
        const size_t bytes = buffer != nullptr ? buffer->GetBufferSize() : 0;
        if (stream.stride != 0)
            held = static_cast<uint32_t>(std::min<size_t>(held, bytes / stream.stride));
    }
    return held;
}

bool FillMeshBuffers(MeshBuffers& buffers, const SharedMeshRenderingData& data, uint32_t vertexCount, uint32_t channels,
                     const SharedMeshRenderingData* additional, uint32_t additionalChannels, uint32_t requiredChannels,
                     bool keep, GfxBuffer* overrideVertexBuffer)
{
    MeshVertexFormat* format = data.GetVertexFormat();
    // This clears buffers even when keep is set, so streams gathered by earlier calls go too.
    if (format == nullptr || vertexCount == 0)
    {
        buffers = MeshBuffers();
        return false;
    }
    if (!keep)
    {
        buffers.indexBuffer = data.GetIndexBuffer();
        buffers.vertexStreamCount = 0;
    }
    // With keep, streams go after those already gathered, so the mesh's first one is here and not
    // at 0.
    const int first = buffers.vertexStreamCount;
    data.AppendVertexStreams(buffers);
    if (overrideVertexBuffer != nullptr)
    {
        if (buffers.vertexStreamCount <= first)
            buffers.vertexStreamCount = first + 1;
        buffers.vertexStreams[first].buffer = overrideVertexBuffer;
    }
    uint32_t available = channels;
    MeshVertexFormat* second = nullptr;
    // Another mesh's streams are read at the indices of this one: shorter ones would make the
    // device fetch past their buffers, so the mesh draws without them.
    if (additional != nullptr && additional->GetVerticesHeld() < vertexCount)
    {
        if (additional->FirstShortStreamsWarning())
            WarningString(Format("Additional vertex streams hold %u vertices but the mesh drawn with them has %u: it "
                                 "is drawn without them.",
                                 additional->GetVerticesHeld(), vertexCount)
                              .c_str());
        additional = nullptr;
    }
    // With no slot left nothing is appended, and second stays null so that the declaration does
    // not count unbound streams.
    if (additional != nullptr && additional->AppendVertexStreams(buffers) > 0)
    {
        available |= additionalChannels;
        second = additional->GetVertexFormat();
    }
    if (!keep)
    {
        // Needs the final available mask, or channels the additional mesh supplies would get
        // default streams as well. A false return leaves the gathered streams in buffers, so
        // callers must go by the result.
        if (!AddDefaultStreamsToMeshBuffers(GetGfxDevice(), buffers, vertexCount, requiredChannels, available))
            return false;
        buffers.vertexDecl = format->GetVertexDeclaration(requiredChannels, second);
        if (buffers.vertexDecl == nullptr)
            return false;
    }
    return buffers.indexBuffer != nullptr || buffers.vertexStreamCount != 0;
}
