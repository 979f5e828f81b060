#pragma once
// DynamicVBO: the device's store for geometry rebuilt every frame. A caller takes a chunk
// handle, writes through its pointers and draws it in the same frame; chunks live for one
// frame only.
#include "Runtime/GfxDevice/GfxBuffer.h"

#include <cstdint>

struct DynamicVBOChunkHandle
{
    static constexpr uint32_t kInvalidId = 0xFFFFFFFFu;
    // Bit 31 of the frame word marks a chunk taken on the render thread.
    static constexpr uint32_t kRenderThreadFrame = 0x80000000u;

    void* vbPtr = nullptr;
    uint16_t* ibPtr = nullptr;
    uint32_t id = kInvalidId;
    uint32_t frame = 0;
};

class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO() = default;
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // The frame ended: every chunk of it may be overwritten.
    virtual void SwapBuffers(uint32_t frame) = 0;

    // ---- Chunks ----
    // Writable memory for vertexCount vertices of the stride and indexCount 16-bit indices in
    // the handle; false (pointers null) when none is available. One chunk is open at a time.
    virtual bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                          DynamicVBOChunkHandle& handle)
    {
        handle = DynamicVBOChunkHandle();
        return false;
    }
    // Closes the open chunk with what was written into it; the handle stays drawable.
    virtual void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices) {}
    // Draws a released chunk of this frame (quads as triangles where the device has none).
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels, uint32_t channelMask,
                           VertexDeclaration* declaration, const void* drawParams, int drawParamsCount)
    {
    }
    // The handle names a chunk of the current frame.
    virtual bool IsHandleValid(const DynamicVBOChunkHandle& handle) const
    {
        return handle.id != DynamicVBOChunkHandle::kInvalidId;
    }

    // A fresh handle: on a buffer made off the main thread it carries a render-thread id,
    // otherwise an id of the process-wide counter and the current frame index.
    DynamicVBOChunkHandle AllocateHandle();
    bool IsRenderThreadVBO() const { return m_RenderThread; }

    // Moves main-thread chunk ids to the next frame; the index of the frame that ended, for
    // the device's SwapDynamicVBOBuffers.
    static uint32_t NextFrame();
    static uint32_t GetFrameIndex();
    static void ResetForTests();

protected:
    static void ResetRenderThreadChunkIds();

private:
    bool m_RenderThread;
};
