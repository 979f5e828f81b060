#pragma once
// GenericDynamicVBO: the dynamic vertex buffer over the device's ordinary buffers. Chunks are
// written straight into mapped device memory. In the ring mode (kGfxBufferModeCircular) chunks
// follow each other in a few large buffers; in any other mode every chunk gets a buffer of its
// own. Buffers are made on demand, reused from the first every frame, and given back to the
// device only when the object goes.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include <cstddef>

class GfxDevice;

struct GenericDynamicVBOChunk : DynamicVBOChunk
{
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexOffset = 0; // bytes into vertexBuffer
    uint32_t indexOffset = 0;  // bytes into indexBuffer
};

class GenericDynamicVBO : public DynamicVBO
{
public:
    // The minima are the least a buffer of each kind is made with (0: exactly what a chunk
    // needs).
    GenericDynamicVBO(GfxDevice& device, GfxBufferMode mode, size_t minVertexBufferBytes, size_t minIndexBufferBytes);
    ~GenericDynamicVBO() override;

    void SwapBuffers(uint32_t frame) override;
    GenericDynamicVBOChunk* HandleToChunk(const DynamicVBOChunkHandle& handle, bool create) override;
    void* AllocateVB(size_t bytes, const DynamicVBOChunkHandle& handle) override;
    void* AllocateIB(size_t bytes, const DynamicVBOChunkHandle& handle) override;
    void DrawChunkInternal(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels, uint32_t channelMask,
                           VertexDeclaration* declaration, const DrawBuffersRange* ranges, int rangeCount,
                           uint32_t stride) override;
    void ReleaseChunkInternal(const DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices) override;

    // Gives the buffer at index storage for at least bytes; false when it has less afterwards.
    bool ReserveVertexBuffer(size_t index, size_t bytes);
    bool ReserveIndexBuffer(size_t index, size_t bytes);
    // The size the buffer must be re-specified with to hold bytes, 0 when it holds them.
    size_t GetAllocateSize(const GfxBuffer& buffer, size_t bytes) const;

    GfxDevice& GetDevice() const { return m_Device; }
    GfxBufferMode GetBufferMode() const { return m_BufferMode; }
    size_t GetMinVertexBufferBytes() const { return m_MinVertexBufferBytes; }
    size_t GetMinIndexBufferBytes() const { return m_MinIndexBufferBytes; }
    size_t GetVertexBufferCount() const { return m_Vertices.buffers.size(); }
    size_t GetIndexBufferCount() const { return m_Indices.buffers.size(); }
    GfxBuffer* GetVertexBuffer(size_t index) const { return m_Vertices.buffers[index]; }
    GfxBuffer* GetIndexBuffer(size_t index) const { return m_Indices.buffers[index]; }

private:
    // One kind of buffer (vertex or index): its list, where writing stands, what is mapped.
    struct BufferChain
    {
        dynamic_array<GfxBuffer*> buffers{kMemDynamicGeometry};
        size_t offset = 0;
        int current = -1; // none taken yet
        size_t minimum = 0;
        GfxBuffer* mapped = nullptr; // the open chunk's write
    };
    void* Allocate(BufferChain& chain, bool index, size_t bytes, const DynamicVBOChunkHandle& handle);
    bool Reserve(BufferChain& chain, size_t index, size_t bytes);
    dynamic_array<GenericDynamicVBOChunk>& TableFor(const DynamicVBOChunkHandle& handle);

    GfxDevice& m_Device;
    GfxBufferMode m_BufferMode;
    BufferChain m_Vertices;
    BufferChain m_Indices;
    size_t m_MinVertexBufferBytes;
    size_t m_MinIndexBufferBytes;
    // Records by chunk ID: two main-thread tables, chosen by bit 0 of the handle's frame, so the
    // frame just ended stays readable until its swap; and the render thread's. They belong to
    // the object, so two buffers (a device in front of another) never read each other's.
    dynamic_array<GenericDynamicVBOChunk> m_ChunkArray[2];
    dynamic_array<GenericDynamicVBOChunk> m_RenderThreadChunkArray;
};
