#pragma once
// DynamicVBO: the device's store for geometry rebuilt every frame. A caller takes a chunk
// (GetChunk), writes at most the requested vertices and indices through the handle's
// pointers, closes it with the counts it wrote (ReleaseChunk) and draws it any number of
// times in the same frame (DrawChunk). Chunks live for one frame only: at the end of each
// frame every chunk record is dropped and the device buffers are reused from the start.
//
// Only one chunk may be open at a time: write offsets advance when a chunk is released, so a
// second request before the release would be handed the same space. It is refused.
//
// Handles may be made on any thread (the chunk-ID counter is atomic); GetChunk, ReleaseChunk,
// DrawChunk and SwapBuffers run on the thread that owns the device.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct DynamicVBOChunkHandle
{
    static constexpr uint32_t kInvalidId = 0xFFFFFFFFu;
    // Bit 31 of the frame word marks a chunk taken on the render thread.
    static constexpr uint32_t kRenderThreadFrame = 0x80000000u;

    void* vbPtr = nullptr;     // where the caller writes vertices; null without vertex space
    uint16_t* ibPtr = nullptr; // where the caller writes 16-bit indices; null without index space
    uint32_t id = kInvalidId;
    uint32_t frame = 0;
};

// What every implementation records about a chunk.
struct DynamicVBOChunk
{
    bool indexed = false;
    uint32_t stride = 0;
    uint32_t vertexCount = 0; // requested at GetChunk, written at ReleaseChunk
    uint32_t indexCount = 0;
    GfxPrimitiveType primitiveType = kPrimitiveInvalid;
};

class DynamicVBO
{
public:
    // One sub-draw of a chunk; the offsets are bytes from the chunk's start.
    struct DrawParams
    {
        uint32_t stride = 0;
        uint32_t vertexOffset = 0;
        uint32_t vertexCount = 0;
        uint32_t indexOffset = 0;
        uint32_t indexCount = 0;
    };

    DynamicVBO();
    virtual ~DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Space for vertexCount vertices of the stride and indexCount 16-bit indices, in the
    // handle's pointers; false (pointers null) when a buffer cannot be made, grown or mapped,
    // or while another chunk is open.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                          DynamicVBOChunkHandle& handle);
    // Ends writing; the counts may be smaller than requested (never larger: they are cut).
    virtual void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices);
    // Draws a released chunk: with no parameters the whole chunk is one draw. channels are the
    // shader's, channelMask the channels the caller's vertex format holds.
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels, uint32_t channelMask,
                           VertexDeclaration* declaration, const DrawParams* params, int paramsCount);
    // The frame `frame` ended: its chunks may be overwritten.
    virtual void SwapBuffers(uint32_t frame) = 0;
    // The handle's record; with create the table grows to hold it. Null when there is none.
    virtual DynamicVBOChunk* HandleToChunk(const DynamicVBOChunkHandle& handle, bool create) { return nullptr; }
    // Write pointers into the device buffers for the handle's chunk; null when none.
    virtual void* AllocateVB(size_t bytes, const DynamicVBOChunkHandle& handle) = 0;
    virtual void* AllocateIB(size_t bytes, const DynamicVBOChunkHandle& handle) = 0;
    virtual void DrawChunkInternal(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels,
                                   uint32_t channelMask, VertexDeclaration* declaration, const DrawBuffersRange* ranges,
                                   int rangeCount, uint32_t stride) = 0;
    virtual void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices) = 0;

    // A fresh handle: on a buffer made off the main thread it carries a render-thread id,
    // otherwise an id of the process-wide counter and the current frame index.
    DynamicVBOChunkHandle AllocateHandle();
    // The handle names a chunk of the current frame.
    bool IsHandleValid(const DynamicVBOChunkHandle& handle) const;
    bool IsRenderThreadVBO() const { return m_RenderThread; }
    // A chunk is between GetChunk and ReleaseChunk.
    bool IsChunkOpen() const { return m_OpenChunkId != DynamicVBOChunkHandle::kInvalidId; }

    // Moves main-thread chunk ids to the next frame; the index of the frame that ended, for
    // the device's SwapDynamicVBOBuffers.
    static uint32_t NextFrame();
    static uint32_t GetFrameIndex();
    static void ResetForTests();

protected:
    // Draw ranges built on the stack before spilling to the heap.
    static constexpr int kStackDrawRanges = 70;
    static void ResetRenderThreadChunkIds();
    // Writes the triangle-list indices of the record's quads into fresh index space.
    void FillQuadIndexBuffer(DynamicVBOChunkHandle& handle);
    // Quads go through the staging indices and become triangles when the device has none.
    static bool ConvertsQuads(GfxPrimitiveType primitive);
    // The open chunk is dropped unreleased (its frame ended).
    void ForgetOpenChunk();

private:
    // The caller's indices of an open quad chunk, converted at release.
    dynamic_array<uint16_t> m_QuadIndices;
    uint32_t m_OpenChunkId = DynamicVBOChunkHandle::kInvalidId;
    uint32_t m_OpenChunkFrame = 0;
    bool m_RenderThread;
};

// Each quad (a, b, c, d) of src becomes the triangles (a, b, c) and (a, c, d); without src the
// quads are (4q, 4q+1, 4q+2, 4q+3). count is cut to a multiple of 4; dst holds count / 4 * 6.
void TranslateQuadIndexBufferToTriangleList(uint16_t* dst, const uint16_t* src, uint32_t count);
