/*
 * Stages dynamic geometry in client memory while the client serializes, and forwards to the real
 * device's dynamic buffer otherwise. GetChunk allocates the staging and a handle, the caller
 * writes through the handle's pointers, and ReleaseChunk streams what was used. DrawChunk then
 * names the chunk by its handle. The one staging area is shared by all chunks, so each must be
 * released before the next is requested.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDeviceObjects.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/LogAssert.h"

#include <limits>

void ThreadedDynamicVBO::SwapBuffers(uint32_t)
{
    // A chunk left open when its frame ends is dropped.
    m_ChunkValid = false;
    FreeStaging();
}

DynamicVBO* ThreadedDynamicVBO::RealVBO() const
{
    // There may be no real device yet; the callers then fail the request or do nothing.
    GfxThreadableDevice* real = m_Client.GetRealDevice();
    return real != nullptr ? &real->GetDynamicVBO() : nullptr;
}

// Emptying the index staging matters beyond memory: ReleaseChunk takes a non-empty one as the sign
// that the chunk was requested with indices.
void ThreadedDynamicVBO::FreeStaging()
{
    m_VertexStaging.reset();
    m_VertexStagingSize = 0;
    m_IndexStaging.clear();
    m_IndexStaging.shrink_to_fit();
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                  GfxPrimitiveType primitive, DynamicVBOChunkHandle& handle)
{
    if (!m_Client.IsSerializing())
    {
        DynamicVBO* real = RealVBO();
        return real != nullptr && real->GetChunk(stride, vertexCount, indexCount, primitive, handle);
    }
    if (m_ChunkValid)
    {
        // The open chunk's staging would be freed under its writer.
        handle.vbPtr = nullptr;
        handle.ibPtr = nullptr;
        ErrorString("DynamicVBO: a chunk was requested while another one is still open; release it first");
        return false;
    }
    // Stride and primitive are kept because ReleaseChunk is not given them but has to send them.
    m_Stride = stride;
    m_Primitive = static_cast<uint32_t>(primitive);
    FreeStaging();
    handle = AllocateHandle();
    bool valid = true;
    if (vertexCount != 0)
    {
        // The bytes travel as one streamed block, whose size is 32-bit.
        const uint64_t bytes = uint64_t(stride) * vertexCount;
        // The product is taken in 64 bits: a stride of 65536 with 65536 vertices is 4294967296,
        // which would wrap to 0 in 32 bits. A zero stride is refused here too.
        if (bytes == 0 || bytes > std::numeric_limits<uint32_t>::max())
            valid = false;
        else
        {
            // A failed allocation gives null, and so a false result, instead of an exception. The
            // alignment must match the one in AlignedFree.
            m_VertexStaging.reset(static_cast<uint8_t*>(::operator new[](bytes, std::align_val_t(32), std::nothrow)));
            m_VertexStagingSize = m_VertexStaging ? size_t(bytes) : 0;
            handle.vbPtr = m_VertexStaging.get();
            valid = m_VertexStaging != nullptr;
        }
    }
    if (indexCount != 0 && valid)
    {
        m_IndexStaging.resize(indexCount);
        handle.ibPtr = m_IndexStaging.data();
    }
    // A failed request leaves no chunk open, so the next GetChunk is not refused.
    m_ChunkValid = valid;
    return valid;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices)
{
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->ReleaseChunk(handle, vertices, indices);
        return;
    }
    // Never more than was staged.
    if (m_Stride == 0 || vertices > m_VertexStagingSize / m_Stride)
        vertices = m_Stride != 0 ? static_cast<uint32_t>(m_VertexStagingSize / m_Stride) : 0;
    if (indices > m_IndexStaging.size())
        indices = static_cast<uint32_t>(m_IndexStaging.size());
    // Remembered after clamping and before the chunk may be dropped, so DrawChunk can tell that
    // this handle has no vertices. For example, 1024 staged bytes at stride 32 allow at most 32
    // vertices.
    m_LastReleasedVertices = vertices;
    m_LastReleasedIndices = indices;
    m_LastReleasedId = handle.id;
    const bool valid = m_ChunkValid;
    m_ChunkValid = false;
    // Nothing is sent for a chunk that is not open, has no vertices, or was requested with indices
    // but got none. A chunk requested without indices passes with a count of 0.
    if (!valid || vertices == 0 || (indices == 0 && !m_IndexStaging.empty()))
    {
        FreeStaging();
        return;
    }
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    GfxCmd::DynamicVBOReleaseChunk::Write(
        queue, GfxCmd::DynamicVBOReleaseChunkArgs{m_Stride, vertices, indices, m_Primitive, handle});
    // Vertices go first and then any indices, at 2 bytes each; the counts in the command tell the
    // worker how much follows.
    queue.WriteStreamingData(m_VertexStaging.get(), vertices * m_Stride);
    if (indices != 0)
        queue.WriteStreamingData(m_IndexStaging.data(), indices * 2);
    m_Client.SubmitCommands();
    FreeStaging();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels,
                                   uint32_t channelMask, VertexDeclaration* declaration, const DrawParams* params,
                                   int paramsCount)
{
    auto* client = static_cast<ThreadedVertexDeclaration*>(declaration);
    if (!m_Client.IsSerializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->DrawChunk(handle, channels, channelMask, client != nullptr ? client->realDeclaration : nullptr,
                            params, paramsCount);
        return;
    }
    m_Client.BeforeDrawCall();
    // Null params or a count of 0 or less become 0: no array items follow, and the test below
    // looks at the last release instead of the first params entry.
    const int count = params != nullptr && paramsCount > 0 ? paramsCount : 0;
    // The last release decides only for its own chunk: a chunk that geometry jobs fill on the
    // worker was never released here, and its draw must reach the real buffer.
    if (count > 0 ? params[0].vertexCount == 0 : (handle.id == m_LastReleasedId && m_LastReleasedVertices == 0))
        return;
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    // The client declaration itself is sent, because its real one may not exist until the worker
    // has run earlier commands.
    GfxCmd::DynamicVBODrawChunk::Write(queue,
                                       GfxCmd::DynamicVBODrawChunkArgs{channels, channelMask, client, handle, count});
    GfxCmd::WriteArray(queue, params, static_cast<uint32_t>(count));
    m_Client.SubmitCommands();
}
