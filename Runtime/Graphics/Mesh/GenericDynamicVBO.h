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

    GfxDevice& GetDevice() const { return m_Device; }
    GfxBufferMode GetBufferMode() const { return m_BufferMode; }
    size_t GetMinVertexBufferBytes() const { return m_MinVertexBufferBytes; }
    size_t GetMinIndexBufferBytes() const { return m_MinIndexBufferBytes; }
    size_t GetVertexBufferCount() const { return m_VertexBuffers.size(); }
    size_t GetIndexBufferCount() const { return m_IndexBuffers.size(); }

private:
    GfxDevice& m_Device;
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
