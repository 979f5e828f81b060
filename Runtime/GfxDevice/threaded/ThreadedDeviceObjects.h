#pragma once
// The objects a threaded device client hands out in place of the real device's. Each stands
// for a real object that may not exist yet: the worker stores the real pointer when it runs
// the creating command, and the client never reads that pointer while it serializes.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <cstddef>
#include <cstdint>

struct ClientDeviceBlendState : DeviceBlendState
{
    const DeviceBlendState* internalState = nullptr;
};

struct ClientDeviceDepthState : DeviceDepthState
{
    const DeviceDepthState* internalState = nullptr;
};

struct ClientDeviceStencilState : DeviceStencilState
{
    const DeviceStencilState* internalState = nullptr;
};

struct ClientDeviceRasterState : DeviceRasterState
{
    const DeviceRasterState* internalState = nullptr;
};

class ThreadedBuffer : public GfxBuffer
{
public:
    explicit ThreadedBuffer(GfxBufferTarget target) : GfxBuffer(target) {}
    ~ThreadedBuffer() override;
    void SetDescription(GfxBufferMode mode, GfxBufferLabel label, size_t size)
    {
        m_Mode = mode;
        m_Label = label;
        m_Size = size;
    }

    // Between BeginBufferWrite and EndBufferWrite while serializing: the bytes the caller
    // writes, sent with the end of the write.
    uint8_t* stagingBlock = nullptr;
    size_t stagingOffset = 0;
    size_t stagingSize = 0;
    GfxBuffer* realBuffer = nullptr;

    void AllocateStaging(size_t size);
    void FreeStaging();
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    VertexDeclaration* realDeclaration = nullptr;
    bool created = false;
};

// One client declaration per channel layout, kept while the client lives.
class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo&) override
    {
        return new ThreadedVertexDeclaration();
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};
