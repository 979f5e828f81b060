#pragma once
// The threaded client's dynamic vertex buffer. While the client serializes, a chunk is
// written into client memory and sent with its release; the worker writes it into a chunk of
// the real device's dynamic buffer under the same handle, so later draws and geometry jobs
// that name the handle find it. Otherwise every operation goes straight to the real device's
// dynamic buffer.
#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                  DynamicVBOChunkHandle& handle) override;
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices) override;
    void DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration, const DrawParams* params, int paramsCount) override;
    // The staging areas live from GetChunk to ReleaseChunk only: nothing is kept across frames.
    // Only one chunk is open at a time (a second GetChunk before the release is refused).
    void SwapBuffers(uint32_t frame) override;
    void* AllocateVB(size_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void* AllocateIB(size_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void DrawChunkInternal(const DynamicVBOChunkHandle&, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                           const DrawBuffersRange*, int, uint32_t) override
    {
    }
    void ReleaseChunkInternal(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

    uint32_t GetLastReleasedVertexCount() const { return m_LastReleasedVertices; }
    uint32_t GetLastReleasedIndexCount() const { return m_LastReleasedIndices; }

private:
    struct AlignedFree
    {
        void operator()(uint8_t* bytes) const { ::operator delete[](bytes, std::align_val_t(32)); }
    };
    DynamicVBO* RealVBO() const;
    void FreeStaging();

    GfxDeviceClient& m_Client;
    std::unique_ptr<uint8_t[], AlignedFree> m_VertexStaging;
    size_t m_VertexStagingSize = 0;
    std::vector<uint16_t> m_IndexStaging;
    uint32_t m_LastReleasedVertices = 0;
    uint32_t m_LastReleasedIndices = 0;
    uint32_t m_LastReleasedId = DynamicVBOChunkHandle::kInvalidId;
    uint32_t m_Stride = 0;
    uint32_t m_Primitive = 0;
    bool m_ChunkValid = false;
};
