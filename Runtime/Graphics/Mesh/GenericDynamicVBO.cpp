#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"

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
    ResetRenderThreadChunkIds();
}
