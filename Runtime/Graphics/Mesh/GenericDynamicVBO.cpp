/*
 * Hands out mapped device memory for per-frame chunks and later draws each chunk from the buffers
 * noted in its record. Allocate picks or creates a buffer in the vertex or index chain, sizes it
 * through Reserve and maps it. ReleaseChunkInternal ends the writes and stores buffer and byte
 * offset in the record, which DrawChunkInternal turns into vertex numbers. The record must exist
 * before Allocate runs, since only HandleToChunk with create adds one. SwapBuffers rewinds both
 * chains and empties the ended frame's records, so nothing taken from them may be used after it.
 */
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <algorithm>
#include <new>
#include <vector>

namespace
{
// The label the device's buffer statistics file dynamic geometry under.
constexpr GfxBufferLabel kDynamicGeometryLabel = static_cast<GfxBufferLabel>(1);
// Re-specifies only when the size differs (a mode some devices use for per-frame storage).
constexpr int kBufferModeExactResize = 4;

// Doubles from 1 until n fits: 100 gives 128, 128 stays 128, and 0 gives 1.
size_t NextPowerOfTwo(size_t n)
{
    size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}
} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, GfxBufferMode mode, size_t minVertexBufferBytes,
                                     size_t minIndexBufferBytes)
    : m_Device(device), m_BufferMode(mode), m_MinVertexBufferBytes(minVertexBufferBytes),
      m_MinIndexBufferBytes(minIndexBufferBytes)
{
    m_Vertices.buffers.reserve(8);
    m_Indices.buffers.reserve(8);
    // Each chain carries its own minimum so that Allocate can serve both kinds with the same code.
    m_Vertices.minimum = minVertexBufferBytes;
    m_Indices.minimum = minIndexBufferBytes;
    for (dynamic_array<GenericDynamicVBOChunk>* table : {&m_ChunkArray[0], &m_ChunkArray[1], &m_RenderThreadChunkArray})
    {
        // The label is set before the reserve, so the reserved memory is already filed under it.
        table->set_memory_label(kMemDynamicGeometry);
        table->reserve(64);
    }
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (BufferChain* chain : {&m_Vertices, &m_Indices})
    {
        // A write still open is ended with zero bytes before its buffer is deleted below.
        if (chain->mapped != nullptr)
            m_Device.EndBufferWrite(chain->mapped, 0);
        for (GfxBuffer* buffer : chain->buffers)
            m_Device.DeleteBuffer(buffer);
    }
}

void GenericDynamicVBO::SwapBuffers(uint32_t frame)
{
    // A chunk still open when its frame ends is dropped: its writes are closed empty.
    for (BufferChain* chain : {&m_Vertices, &m_Indices})
    {
        if (chain->mapped != nullptr)
            m_Device.EndBufferWrite(chain->mapped, 0);
        chain->mapped = nullptr;
        // The ring goes on in its first buffer; per-chunk buffers are taken from the first again
        // (taking moves on before it writes).
        if (chain->current != -1)
            chain->current = m_BufferMode == kGfxBufferModeCircular ? 0 : -1;
        chain->offset = 0;
    }
    // Without this the dropped chunk would still count as open and the next request would be
    // refused.
    ForgetOpenChunk();
    ResetRenderThreadChunkIds();
    m_RenderThreadChunkArray.resize_uninitialized(0);
    // Only the ended frame's table is emptied: when frame 6 ends, table 0 goes and the records of
    // frame 7 in table 1 stay.
    m_ChunkArray[frame & 1].resize_uninitialized(0);
}

// ---- Records ----

dynamic_array<GenericDynamicVBOChunk>& GenericDynamicVBO::TableFor(const DynamicVBOChunkHandle& handle)
{
    if ((handle.frame & DynamicVBOChunkHandle::kRenderThreadFrame) != 0)
        return m_RenderThreadChunkArray;
    return m_ChunkArray[handle.frame & 1];
}

// The chunk ID is the index into the table. The pointer lasts only until the table grows or is
// emptied, so it should not be kept across a call that creates.
GenericDynamicVBOChunk* GenericDynamicVBO::HandleToChunk(const DynamicVBOChunkHandle& handle, bool create)
{
    if (handle.id == DynamicVBOChunkHandle::kInvalidId)
        return nullptr;
    dynamic_array<GenericDynamicVBOChunk>& table = TableFor(handle);
    if (handle.id >= table.size())
    {
        if (!create)
            return nullptr;
        // IDs may arrive with gaps: ID 5 in a table of 2 adds records 2 to 5. The skipped ones
        // have null buffers, which DrawChunkInternal refuses to draw.
        table.resize_initialized(size_t(handle.id) + 1, GenericDynamicVBOChunk(), true);
    }
    return &table[handle.id];
}

// ---- Buffers ----

size_t GenericDynamicVBO::GetAllocateSize(const GfxBuffer& buffer, size_t bytes) const
{
    const size_t size = buffer.GetBufferSize();
    if (m_BufferMode == kGfxBufferModeDynamic || static_cast<int>(m_BufferMode) == kBufferModeExactResize)
        return size == bytes ? 0 : bytes;
    // Other modes keep a buffer that is large enough and grow in powers of two: 3000 bytes asked
    // of a 2048-byte buffer give 4096.
    return size >= bytes ? 0 : NextPowerOfTwo(bytes);
}

bool GenericDynamicVBO::Reserve(BufferChain& chain, size_t index, size_t bytes)
{
    GfxBuffer* buffer = chain.buffers[index];
    if (buffer == nullptr)
        return false;
    const size_t size = GetAllocateSize(*buffer, bytes);
    if (size != 0)
        m_Device.UpdateBuffer(buffer, m_BufferMode, kDynamicGeometryLabel, size, nullptr, 0);
    // The size is read back instead of assumed, so an update that left the buffer too small is
    // reported as failure.
    return buffer->GetBufferSize() >= bytes;
}

bool GenericDynamicVBO::ReserveVertexBuffer(size_t index, size_t bytes)
{
    // Only buffers already in the chain can be reserved; an index past the end fails and creates
    // nothing.
    return index < m_Vertices.buffers.size() && Reserve(m_Vertices, index, bytes);
}

bool GenericDynamicVBO::ReserveIndexBuffer(size_t index, size_t bytes)
{
    return index < m_Indices.buffers.size() && Reserve(m_Indices, index, bytes);
}

void* GenericDynamicVBO::Allocate(BufferChain& chain, bool index, size_t bytes, const DynamicVBOChunkHandle& handle)
{
    GenericDynamicVBOChunk* chunk = HandleToChunk(handle, false);
    // A chain has one write open at a time; a second would overwrite mapped and the first could no
    // longer be ended.
    if (chunk == nullptr || chain.mapped != nullptr)
        return nullptr;
    if (m_BufferMode == kGfxBufferModeCircular)
    {
        if (chain.current == -1)
        {
            chain.current = 0;
        }
        else
        {
            // Vertices start on a whole vertex, so the draw can name them by number.
            const size_t stride = index ? 0 : chunk->stride;
            // With 200 bytes written and a stride of 32, the offset becomes (200 + 31) / 32 * 32 =
            // 224, which is vertex 7.
            if (stride != 0)
                chain.offset = (chain.offset + stride - 1) / stride * stride;
            const GfxBuffer* current =
                size_t(chain.current) < chain.buffers.size() ? chain.buffers[size_t(chain.current)] : nullptr;
            // A chunk that would fill the buffer exactly also moves on: offset 896 plus 128 bytes
            // in a 1024-byte buffer goes to the next one.
            if (current == nullptr || chain.offset + bytes >= current->GetBufferSize())
            {
                ++chain.current;
                chain.offset = 0;
            }
        }
    }
    else
    {
        ++chain.current;
        chain.offset = 0;
    }
    const size_t at = size_t(chain.current);
    // The position moves by one at a time, so it is at most one past the end and a single push
    // makes it valid.
    if (at >= chain.buffers.size())
        chain.buffers.push_back(index ? m_Device.CreateIndexBuffer() : m_Device.CreateVertexBuffer());
    if (!Reserve(chain, at, std::max(bytes, chain.minimum)))
        return nullptr;
    // A ring buffer reserved at its current size may still lack room past the offset.
    if (chain.offset + bytes > chain.buffers[at]->GetBufferSize())
        return nullptr;
    GfxBuffer* buffer = chain.buffers[at];
    (index ? chunk->indexBuffer : chunk->vertexBuffer) = buffer;
    void* pointer = m_Device.BeginBufferWrite(buffer, chain.offset, bytes);
    // Set only when mapping worked, so that after a failure the release has nothing to end and
    // records a null buffer.
    if (pointer != nullptr)
        chain.mapped = buffer;
    return pointer;
}

void* GenericDynamicVBO::AllocateVB(size_t bytes, const DynamicVBOChunkHandle& handle)
{
    return Allocate(m_Vertices, false, bytes, handle);
}

void* GenericDynamicVBO::AllocateIB(size_t bytes, const DynamicVBOChunkHandle& handle)
{
    return Allocate(m_Indices, true, bytes, handle);
}

void GenericDynamicVBO::ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices)
{
    GenericDynamicVBOChunk* chunk = HandleToChunk(handle, false);
    if (chunk == nullptr)
        return;
    // The record keeps only what this chunk wrote: a reused ID must not draw an earlier
    // chunk's buffers.
    chunk->vertexBuffer = m_Vertices.mapped;
    chunk->indexBuffer = m_Indices.mapped;
    // The offsets are recorded before they advance below, because the draw needs the chunk's start
    // and not its end.
    chunk->vertexOffset = static_cast<uint32_t>(m_Vertices.offset);
    chunk->indexOffset = static_cast<uint32_t>(m_Indices.offset);
    const size_t vertexBytes = size_t(chunk->stride) * vertices;
    const size_t indexBytes = size_t(indices) * 2;
    if (m_Vertices.mapped != nullptr)
    {
        // The offset advances by what was written, not by what was requested, so in the ring the
        // unused tail goes to the next chunk.
        m_Vertices.offset += vertexBytes;
        m_Device.EndBufferWrite(m_Vertices.mapped, vertexBytes);
    }
    if (m_Indices.mapped != nullptr)
    {
        m_Indices.offset += indexBytes;
        m_Device.EndBufferWrite(m_Indices.mapped, indexBytes);
    }
    m_Vertices.mapped = nullptr;
    m_Indices.mapped = nullptr;
}

// ---- Drawing ----

void GenericDynamicVBO::DrawChunkInternal(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels,
                                          uint32_t channelMask, VertexDeclaration* declaration,
                                          const DrawBuffersRange* ranges, int rangeCount, uint32_t stride)
{
    const GenericDynamicVBOChunk* chunk = HandleToChunk(handle, false);
    if (chunk == nullptr || chunk->vertexBuffer == nullptr || stride == 0 || rangeCount <= 0)
        return;
    // The ranges arrive with byte offsets from the chunk's start; the device takes vertex
    // numbers from the buffer's start.
    alignas(DrawBuffersRange) unsigned char stackRanges[sizeof(DrawBuffersRange) * kStackDrawRanges];
    std::vector<DrawBuffersRange> heapRanges;
    DrawBuffersRange* out = reinterpret_cast<DrawBuffersRange*>(stackRanges);
    if (rangeCount > kStackDrawRanges)
    {
        heapRanges.resize(size_t(rangeCount));
        out = heapRanges.data();
    }
    uint32_t vertexCount = 0;
    for (int i = 0; i < rangeCount; ++i)
    {
        DrawBuffersRange& r = *new (&out[i]) DrawBuffersRange(ranges[i]);
        if (chunk->indexBuffer != nullptr)
        {
            r.firstIndexByte += chunk->indexOffset;
            // baseVertex comes in as bytes and leaves as a vertex number: chunk offset 224, range
            // offset 64 and stride 32 give (224 + 64 + 31) / 32 = 9. The sum is made in 64 bits so
            // that it cannot wrap.
            r.baseVertex = static_cast<uint32_t>((uint64_t(chunk->vertexOffset) + r.baseVertex + stride - 1) / stride);
        }
        else
        {
            r.firstVertex =
                static_cast<uint32_t>((uint64_t(chunk->vertexOffset) + r.firstVertex + stride - 1) / stride);
        }
        // The highest vertex end over the ranges, counted from the buffer's start: first vertex 7
        // with 10 vertices gives 17. Streams added for absent channels are given this count.
        vertexCount = std::max(vertexCount, r.baseVertex + r.firstVertex + r.vertexCount);
    }
    MeshBuffers buffers;
    buffers.vertexStreamCount = 1;
    buffers.vertexStreams[0].buffer = chunk->vertexBuffer;
    buffers.vertexStreams[0].stride = stride;
    buffers.vertexDecl = declaration;
    buffers.indexBuffer = chunk->indexBuffer;
    if (!AddDefaultStreamsToMeshBuffers(m_Device, buffers, vertexCount, channels.sourceMask, channelMask))
        return;
    // The stream count is read back from buffers, since the call above may have added streams to
    // the chunk's own.
    m_Device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, out, rangeCount,
                         declaration, channels);
}
