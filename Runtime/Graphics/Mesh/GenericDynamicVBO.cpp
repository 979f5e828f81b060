#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, GfxBufferMode mode, size_t minVertexBufferBytes,
                                     size_t minIndexBufferBytes)
    : m_Device(device), m_BufferMode(mode), m_MinVertexBufferBytes(minVertexBufferBytes),
      m_MinIndexBufferBytes(minIndexBufferBytes)
{
    m_VertexBuffers.reserve(8);
    m_IndexBuffers.reserve(8);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (GfxBuffer* buffer : m_VertexBuffers)
        m_Device.DeleteBuffer(buffer);
    for (GfxBuffer* buffer : m_IndexBuffers)
        m_Device.DeleteBuffer(buffer);
    if (m_QuadIndexBuffer)
        m_Device.DeleteBuffer(m_QuadIndexBuffer);
}

void GenericDynamicVBO::SwapBuffers(uint32_t frame)
{
    // The ended frame's chunks are drawn: writing starts again at the front of the first
    // buffers, which are kept.
    if (m_CurrentVertexBuffer != -1)
        m_CurrentVertexBuffer = 0;
    if (m_CurrentIndexBuffer != -1)
        m_CurrentIndexBuffer = 0;
    m_CurrentVertexOffset = 0;
    m_CurrentIndexOffset = 0;
    m_Released.clear();
    m_Open = DynamicVBOChunkHandle();
    ResetRenderThreadChunkIds();
}

// ---- Chunks ----

bool GenericDynamicVBO::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount,
                                 GfxPrimitiveType primitive, DynamicVBOChunkHandle& handle)
{
    handle = DynamicVBOChunkHandle();
    // One open chunk at a time; 16-bit indices address at most 65536 vertices.
    const uint64_t vertexBytes = uint64_t(vertexStride) * vertexCount;
    if (m_Open.id != DynamicVBOChunkHandle::kInvalidId || vertexBytes == 0 || vertexBytes > (64u << 20) ||
        indexCount > (4u << 20))
        return false;
    m_OpenVertices.resize(static_cast<size_t>(vertexBytes));
    m_OpenIndices.resize(indexCount);
    handle = AllocateHandle();
    handle.vbPtr = m_OpenVertices.data();
    handle.ibPtr = indexCount != 0 ? m_OpenIndices.data() : nullptr;
    m_Open = handle;
    m_OpenStride = vertexStride;
    m_OpenPrimitive = primitive;
    return true;
}

GfxBuffer* GenericDynamicVBO::TakeBuffer(std::vector<GfxBuffer*>& pool, int& next, bool index)
{
    const size_t at = static_cast<size_t>(next + 1);
    if (at >= pool.size())
        pool.push_back(index ? m_Device.CreateIndexBuffer() : m_Device.CreateVertexBuffer());
    next = static_cast<int>(at);
    return pool[at];
}

void GenericDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices)
{
    if (handle.id == DynamicVBOChunkHandle::kInvalidId || handle.id != m_Open.id || handle.frame != m_Open.frame)
        return;
    // Never past what the chunk was opened with.
    vertices = std::min<uint32_t>(vertices, static_cast<uint32_t>(m_OpenVertices.size() / m_OpenStride));
    indices = std::min<uint32_t>(indices, static_cast<uint32_t>(m_OpenIndices.size()));
    ReleasedChunk chunk;
    chunk.id = handle.id;
    chunk.stride = m_OpenStride;
    chunk.vertices = vertices;
    chunk.indices = indices;
    chunk.primitive = m_OpenPrimitive;
    if (vertices != 0)
    {
        chunk.vertexBuffer = TakeBuffer(m_VertexBuffers, m_CurrentVertexBuffer, false);
        const size_t bytes = std::max<size_t>(size_t(vertices) * m_OpenStride, m_MinVertexBufferBytes);
        m_OpenVertices.resize(std::max(bytes, m_OpenVertices.size()));
        m_Device.UpdateBuffer(chunk.vertexBuffer, m_BufferMode, kGfxBufferLabelDefault, bytes, m_OpenVertices.data(),
                              0);
    }
    if (indices != 0)
    {
        chunk.indexBuffer = TakeBuffer(m_IndexBuffers, m_CurrentIndexBuffer, true);
        m_Device.UpdateBuffer(chunk.indexBuffer, m_BufferMode, kGfxBufferLabelDefault, size_t(indices) * 2,
                              m_OpenIndices.data(), 0);
    }
    m_Released.push_back(chunk);
    m_Open = DynamicVBOChunkHandle();
    handle.vbPtr = nullptr;
    handle.ibPtr = nullptr;
}

GfxBuffer* GenericDynamicVBO::QuadIndices(uint32_t quads)
{
    if (m_QuadIndexBuffer && m_QuadIndexCount >= quads * 6)
        return m_QuadIndexBuffer;
    std::vector<uint16_t> indices(size_t(quads) * 6);
    for (uint32_t q = 0; q < quads; ++q)
    {
        const uint16_t b = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = {uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3), b};
        std::copy(quad, quad + 6, indices.begin() + q * 6);
    }
    if (!m_QuadIndexBuffer)
        m_QuadIndexBuffer = m_Device.CreateIndexBuffer();
    m_Device.UpdateBuffer(m_QuadIndexBuffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault, indices.size() * 2,
                          indices.data(), 0);
    m_QuadIndexCount = quads * 6;
    return m_QuadIndexBuffer;
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels,
                                  uint32_t channelMask, VertexDeclaration* declaration, const void* drawParams,
                                  int drawParamsCount)
{
    auto found =
        std::find_if(m_Released.begin(), m_Released.end(), [&](const ReleasedChunk& c) { return c.id == handle.id; });
    if (found == m_Released.end() || found->vertices == 0 || !IsHandleValid(handle))
        return;
    const ReleasedChunk& chunk = *found;
    VertexStreamSource stream;
    stream.buffer = chunk.vertexBuffer;
    stream.stride = chunk.stride;
    DrawBuffersRange range;
    range.topology = chunk.primitive;
    range.vertexCount = chunk.vertices;
    range.indexCount = chunk.indices;
    GfxBuffer* indexBuffer = chunk.indexBuffer;
    if (chunk.primitive == kPrimitiveQuads && !indexBuffer && !GetGraphicsCaps().hasNativeQuad)
    {
        // Quad lists without indices: four corners each, drawn as two triangles.
        const uint32_t quads = std::min<uint32_t>(chunk.vertices / 4, 16384);
        indexBuffer = QuadIndices(quads);
        range.indexCount = quads * 6;
        range.topology = kPrimitiveTriangles;
    }
    m_Device.DrawBuffers(indexBuffer, &stream, 1, &range, 1, declaration, channels);
}

bool GenericDynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& handle) const
{
    if (handle.id == DynamicVBOChunkHandle::kInvalidId)
        return false;
    if (handle.id == m_Open.id && handle.frame == m_Open.frame)
        return true;
    return std::any_of(m_Released.begin(), m_Released.end(), [&](const ReleasedChunk& c) { return c.id == handle.id; });
}
