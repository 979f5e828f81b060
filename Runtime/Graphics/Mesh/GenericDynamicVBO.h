#pragma once
// GenericDynamicVBO: the dynamic vertex buffer over the device's ordinary buffers. It owns the
// buffers it takes and gives them back to the device when it goes.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include <cstddef>
#include <vector>

class GfxDevice;

class GenericDynamicVBO : public DynamicVBO
{
public:
    // The minima are the least a buffer of each kind is created with (0: exactly what a chunk
    // needs).
    GenericDynamicVBO(GfxDevice& device, GfxBufferMode mode, size_t minVertexBufferBytes, size_t minIndexBufferBytes);
    ~GenericDynamicVBO() override;

    void SwapBuffers(uint32_t frame) override;
    // Chunks are written in CPU memory and copied into a buffer of the frame's pool when
    // released, so a job thread may fill one while the device draws others.
    bool GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                  DynamicVBOChunkHandle& handle) override;
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices) override;
    void DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration, const void* drawParams, int drawParamsCount) override;
    bool IsHandleValid(const DynamicVBOChunkHandle& handle) const override;

    GfxDevice& GetDevice() const { return m_Device; }
    GfxBufferMode GetBufferMode() const { return m_BufferMode; }
    size_t GetMinVertexBufferBytes() const { return m_MinVertexBufferBytes; }
    size_t GetMinIndexBufferBytes() const { return m_MinIndexBufferBytes; }
    size_t GetVertexBufferCount() const { return m_VertexBuffers.size(); }
    size_t GetIndexBufferCount() const { return m_IndexBuffers.size(); }

private:
    // A released chunk of the current frame, drawable until the frame ends.
    struct ReleasedChunk
    {
        uint32_t id = DynamicVBOChunkHandle::kInvalidId;
        GfxBuffer* vertexBuffer = nullptr;
        GfxBuffer* indexBuffer = nullptr;
        uint32_t stride = 0;
        uint32_t vertices = 0;
        uint32_t indices = 0;
        GfxPrimitiveType primitive = kPrimitiveTriangles;
    };
    GfxBuffer* TakeBuffer(std::vector<GfxBuffer*>& pool, int& next, bool index);
    // Indices turning n / 4 quads into triangles, grown on need.
    GfxBuffer* QuadIndices(uint32_t quads);

    GfxDevice& m_Device;
    std::vector<uint8_t> m_OpenVertices;
    std::vector<uint16_t> m_OpenIndices;
    DynamicVBOChunkHandle m_Open;
    uint32_t m_OpenStride = 0;
    GfxPrimitiveType m_OpenPrimitive = kPrimitiveTriangles;
    std::vector<ReleasedChunk> m_Released;
    GfxBuffer* m_QuadIndexBuffer = nullptr;
    uint32_t m_QuadIndexCount = 0;
    GfxBufferMode m_BufferMode;
    std::vector<GfxBuffer*> m_VertexBuffers;
    std::vector<GfxBuffer*> m_IndexBuffers;
    size_t m_CurrentVertexOffset = 0;
    size_t m_CurrentIndexOffset = 0;
    int m_CurrentVertexBuffer = -1; // none taken yet
    int m_CurrentIndexBuffer = -1;
    size_t m_MinVertexBufferBytes;
    size_t m_MinIndexBufferBytes;
};
