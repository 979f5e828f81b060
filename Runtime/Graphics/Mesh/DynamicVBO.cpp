/*
 * Hands out short-lived vertex and index space in chunks and draws from it. A caller takes a chunk
 * with GetChunk, writes through the handle's pointers, closes it with ReleaseChunk and then passes
 * the handle to DrawChunk; one chunk per object can be open at a time. Handles pair an id with a
 * frame number, so NextFrame makes main-thread handles stale. Where quads are not native, their
 * indices are staged in memory and turned into triangles at release. The actual buffers sit behind
 * AllocateVB, AllocateIB, ReleaseChunkInternal and DrawChunkInternal.
 */
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace
{
std::atomic<uint32_t> s_FrameIndex{0};
// Handles are taken from any thread on the main-thread side, so the counter is atomic; the
// render thread's counter has a single user.
std::atomic<uint32_t> s_CurrentChunkId{0};
uint32_t s_CurrentRenderThreadChunkId = 0;

// Offsets and sizes are 32-bit words in the draw records: larger chunks cannot be described.
constexpr uint64_t kMaxChunkBytes = 0xFFFFFFFFull;
} // namespace

// The thread role is fixed here: an object built on any thread other than the main one numbers its
// chunks from the render-thread counter for its whole life.
DynamicVBO::DynamicVBO() : m_QuadIndices(kMemDynamicGeometry), m_RenderThread(!Thread::CurrentThreadIsMainThread()) {}

// ---- Handles ----

DynamicVBOChunkHandle DynamicVBO::AllocateHandle()
{
    DynamicVBOChunkHandle handle;
    if (m_RenderThread)
    {
        // A plain increment, so just one thread may allocate from this counter. The special frame
        // value keeps these ids apart from equal ids taken on the main-thread side.
        handle.id = s_CurrentRenderThreadChunkId++;
        handle.frame = DynamicVBOChunkHandle::kRenderThreadFrame;
        return handle;
    }
    handle.id = s_CurrentChunkId.fetch_add(1);
    // The flag bit is masked off so that a large frame index cannot pass for a render-thread
    // handle; IsHandleValid masks the same way before comparing.
    handle.frame = s_FrameIndex.load() & ~DynamicVBOChunkHandle::kRenderThreadFrame;
    return handle;
}

bool DynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& handle) const
{
    if (handle.id == DynamicVBOChunkHandle::kInvalidId)
        return false;
    // Render-thread handles do not expire with the frame index, and an object on the render thread
    // accepts main-thread handles without comparing frames.
    if (m_RenderThread || (handle.frame & DynamicVBOChunkHandle::kRenderThreadFrame) != 0)
        return true;
    return handle.frame == (s_FrameIndex.load() & ~DynamicVBOChunkHandle::kRenderThreadFrame);
}

uint32_t DynamicVBO::NextFrame()
{
    // Ids start again at 0 in each frame, so an id alone does not identify a chunk; the frame
    // stored in the handle tells the two uses apart. The return value is the index of the frame
    // that just ended.
    s_CurrentChunkId.store(0);
    return s_FrameIndex.fetch_add(1);
}

uint32_t DynamicVBO::GetFrameIndex()
{
    return s_FrameIndex.load();
}

void DynamicVBO::ResetRenderThreadChunkIds()
{
    s_CurrentRenderThreadChunkId = 0;
}

void DynamicVBO::ResetForTests()
{
    s_FrameIndex.store(0);
    s_CurrentChunkId.store(0);
    s_CurrentRenderThreadChunkId = 0;
}

// ---- Chunks ----

bool DynamicVBO::ConvertsQuads(GfxPrimitiveType primitive)
{
    // Asked at GetChunk and again at ReleaseChunk, so the answer must not change while a chunk is
    // open: it decides whether the indices went to staging memory.
    return primitive == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad;
}

bool DynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                          DynamicVBOChunkHandle& handle)
{
    handle.vbPtr = nullptr;
    handle.ibPtr = nullptr;
    if (IsChunkOpen())
    {
        // The open chunk's space is consumed only at its release: this one would overlap it.
        ErrorString("DynamicVBO: a chunk was requested while another one is still open; release it first");
        return false;
    }
    // Computed in 64 bits so that a product past 32 bits is caught by the size check below instead
    // of wrapping to a small allocation.
    const uint64_t vertexBytes = uint64_t(stride) * vertexCount;
    const uint64_t indexBytes = uint64_t(indexCount) * 2;
    // A handle that is still valid keeps its id, which lets a caller obtain the handle first and
    // its space later; a stale or empty one is replaced.
    if (!IsHandleValid(handle))
        handle = AllocateHandle();
    DynamicVBOChunk* chunk = HandleToChunk(handle, true);
    if (chunk == nullptr)
        return false;
    chunk->stride = stride;
    chunk->primitiveType = primitive;
    chunk->vertexCount = vertexCount;
    chunk->indexCount = indexCount;
    chunk->indexed = indexCount != 0;
    m_OpenChunkId = handle.id;
    m_OpenChunkFrame = handle.frame;

    bool failed = vertexBytes > kMaxChunkBytes || indexBytes > kMaxChunkBytes;
    // Stays at the full size for ordinary chunks and drops to 0 for converted quads, whose real
    // index space is allocated at release, when the final count is known.
    uint64_t indexBytesToMap = indexBytes;
    if (!failed && ConvertsQuads(primitive))
    {
        // The caller's quads are staged and become triangles at release.
        if (m_QuadIndices.capacity() < indexCount)
            m_QuadIndices.reserve(indexCount);
        m_QuadIndices.resize_uninitialized(indexCount);
        handle.ibPtr = indexCount != 0 ? m_QuadIndices.data() : nullptr;
        indexBytesToMap = 0;
        failed = indexCount != 0 && handle.ibPtr == nullptr;
    }
    if (!failed && vertexBytes != 0)
    {
        handle.vbPtr = AllocateVB(static_cast<size_t>(vertexBytes), handle);
        failed = handle.vbPtr == nullptr;
    }
    if (!failed && indexBytesToMap != 0)
    {
        handle.ibPtr = static_cast<uint16_t*>(AllocateIB(static_cast<size_t>(indexBytesToMap), handle));
        failed = handle.ibPtr == nullptr;
    }
    if (!failed)
        return true;
    // Zero counts make a later DrawChunk with this handle return early. The chunk is still
    // released, with nothing used, so that space already mapped for its vertices is given back and
    // the next GetChunk is not refused.
    chunk->vertexCount = 0;
    chunk->indexCount = 0;
    ReleaseChunkInternal(handle, 0, 0);
    m_OpenChunkId = DynamicVBOChunkHandle::kInvalidId;
    handle.vbPtr = nullptr;
    handle.ibPtr = nullptr;
    return false;
}

void DynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices)
{
    // Only the open chunk can be closed: another handle's space was consumed already.
    if (!IsChunkOpen() || handle.id != m_OpenChunkId || handle.frame != m_OpenChunkFrame)
        return;
    DynamicVBOChunk* chunk = HandleToChunk(handle, false);
    m_OpenChunkId = DynamicVBOChunkHandle::kInvalidId;
    if (chunk == nullptr)
        return;
    // Never more than the space handed out.
    chunk->vertexCount = std::min(vertices, chunk->vertexCount);
    chunk->indexCount = std::min(indices, chunk->indexCount);
    // Must come before ReleaseChunkInternal: the conversion allocates the triangle indices and
    // changes indexCount, and the release has to receive the new count.
    if (ConvertsQuads(chunk->primitiveType))
    {
        FillQuadIndexBuffer(handle);
        // Kept for the next quad chunk: a sprite-heavy frame takes hundreds of them.
        m_QuadIndices.resize_uninitialized(0);
    }
    ReleaseChunkInternal(handle, chunk->vertexCount, chunk->indexCount);
    handle.vbPtr = nullptr;
    handle.ibPtr = nullptr;
}

void DynamicVBO::FillQuadIndexBuffer(DynamicVBOChunkHandle& handle)
{
    DynamicVBOChunk* chunk = HandleToChunk(handle, false);
    if (chunk == nullptr)
        return;
    const uint32_t n = chunk->indexed ? chunk->indexCount : chunk->vertexCount;
    if (n == 0)
        return;
    // One to three leftover corners are dropped: 10 indices make 2 quads, which need 2 * 12 = 24
    // bytes, or 12 indices of 2 bytes.
    const uint32_t quads = n / 4;
    // Until now ibPtr pointed at the staged quads; from here on it refers to the real index
    // buffer. The staged data is still reached through m_QuadIndices.
    handle.ibPtr = nullptr;
    if (quads > 0)
        handle.ibPtr = static_cast<uint16_t*>(AllocateIB(size_t(quads) * 12, handle));
    if (quads > 0 && handle.ibPtr == nullptr)
    {
        // No index space: the quads cannot be drawn as triangles, so the chunk draws nothing.
        chunk->vertexCount = 0;
        chunk->indexCount = 0;
        chunk->indexed = true;
        chunk->primitiveType = kPrimitiveTriangles;
        return;
    }
    if (quads > 0)
        TranslateQuadIndexBufferToTriangleList(handle.ibPtr, chunk->indexed ? m_QuadIndices.data() : nullptr, n);
    // A chunk without indices becomes indexed too. With fewer than four corners indexCount ends at
    // 0, and DrawChunk skips it.
    chunk->indexed = true;
    chunk->primitiveType = kPrimitiveTriangles;
    chunk->indexCount = quads * 6;
}

void DynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels, uint32_t channelMask,
                           VertexDeclaration* declaration, const DrawParams* params, int paramsCount)
{
    // A handle of an earlier frame names another chunk's record now; an open chunk has no
    // place in its buffers yet.
    if (!IsHandleValid(handle) || (IsChunkOpen() && handle.id == m_OpenChunkId && handle.frame == m_OpenChunkFrame))
        return;
    const DynamicVBOChunk* chunk = HandleToChunk(handle, false);
    // Covers chunks released empty, failed ones, and quads that produced no triangles.
    if (chunk == nullptr || (chunk->indexed && chunk->indexCount == 0) || chunk->vertexCount == 0)
        return;
    DrawParams whole;
    if (params == nullptr || paramsCount <= 0)
    {
        whole.stride = chunk->stride;
        whole.vertexCount = chunk->vertexCount;
        whole.indexCount = chunk->indexCount;
        params = &whole;
        paramsCount = 1;
    }
    // Only the ranges in use are constructed: most chunks draw one.
    alignas(DrawBuffersRange) unsigned char stackRanges[sizeof(DrawBuffersRange) * kStackDrawRanges];
    std::vector<DrawBuffersRange> heapRanges;
    DrawBuffersRange* ranges = reinterpret_cast<DrawBuffersRange*>(stackRanges);
    if (paramsCount > kStackDrawRanges)
    {
        heapRanges.resize(static_cast<size_t>(paramsCount));
        ranges = heapRanges.data();
    }
    for (int i = 0; i < paramsCount; ++i)
    {
        const DrawParams& p = params[i];
        // The stack storage is raw bytes, so each range has to be constructed in place before its
        // fields are set.
        DrawBuffersRange& range = *new (&ranges[i]) DrawBuffersRange();
        range.topology = chunk->primitiveType;
        range.vertexCount = p.vertexCount;
        range.instanceCount = 0;
        if (chunk->indexed)
        {
            range.firstIndexByte = p.indexOffset;
            range.indexCount = p.indexCount;
            range.baseVertex = p.vertexOffset; // bytes until DrawChunkInternal
        }
        else
        {
            range.firstVertex = p.vertexOffset;
        }
    }
    // A single stride, taken from the first entry, serves all ranges; entries with different
    // strides cannot share one call.
    DrawChunkInternal(handle, channels, channelMask, declaration, ranges, paramsCount, params[0].stride);
}

// Drops the open state without releasing the chunk's space, so a later ReleaseChunk with its
// handle does nothing and GetChunk works again.
void DynamicVBO::ForgetOpenChunk()
{
    m_OpenChunkId = DynamicVBOChunkHandle::kInvalidId;
    m_QuadIndices.resize_uninitialized(0);
}

// Splits each quad along its a-c diagonal and keeps the winding: corners 4, 5, 6, 7 become 4, 5, 6
// and 4, 6, 7. A null src means corners in sequence, numbered from 0. dst must have room for six
// indices per whole quad.
void TranslateQuadIndexBufferToTriangleList(uint16_t* dst, const uint16_t* src, uint32_t count)
{
    const uint32_t quads = count / 4;
    for (uint32_t q = 0; q < quads; ++q)
    {
        uint16_t a, b, c, d;
        if (src != nullptr)
        {
            a = src[4 * q], b = src[4 * q + 1], c = src[4 * q + 2], d = src[4 * q + 3];
        }
        else
        {
            a = static_cast<uint16_t>(4 * q), b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + 2),
            d = static_cast<uint16_t>(a + 3);
        }
        uint16_t* out = dst + 6 * q;
        out[0] = a, out[1] = b, out[2] = c;
        out[3] = a, out[4] = c, out[5] = d;
    }
}
