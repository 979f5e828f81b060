#pragma once
// The objects a threaded device client hands out in place of the real device's. Each stands
// for a real object that may not exist yet: the worker stores the real pointer when it runs
// the creating command, and the client never reads that pointer while it serializes.
#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxComputeDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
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

class GfxDevice;

// A pose buffer: the bone count of its last update, and the real device's buffer.
class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    int GetBoneCount() const override { return boneCount; }
    int boneCount = 0;
    GPUSkinPoseBuffer* realPoseBuffer = nullptr;
};

// A render surface as the engine sees it: the description, and the real device's surface the
// worker made for it.
struct ClientDeviceRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* realSurface = nullptr;
    // 0 while render-target usage is not tracked.
    int32_t usageState = 0;
};

// The real surface behind a client one (null stays null).
RenderSurfaceBase* RealSurface(RenderSurfaceBase* clientSurface);
// Gives the real surface the client's description and creates its storage (a colour surface
// with a render-texture format, a depth one with a depth format). A failure marks both
// surfaces as placeholders (flag 0x40), so the engine sees it in the client's flags.
bool CreateRealRenderSurface(GfxDevice& real, ClientDeviceRenderSurface& client, bool color, int format);
// The setup with real surfaces; an empty colour or depth entry (or one whose real surface is
// missing) is the real device's back buffer.
GfxRenderTargetSetup RealRenderTargetSetup(GfxDevice& real, const GfxRenderTargetSetup& setup);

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

// What a client compute program handle points at: the real program, once the worker made it.
struct ClientComputeProgram
{
    ComputeProgramHandle real;
};

// A compute constant buffer the client handed out: its size, and the real device's handle.
struct ClientComputeConstantBuffer
{
    ComputeBufferID real;
    uint32_t size = 0;
};
