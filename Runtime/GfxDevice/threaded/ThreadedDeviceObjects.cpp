/*
 * Maps client surfaces to the real ones the worker stored in them, and manages the memory that
 * holds a buffer write until it is sent. Creation and setup translation both follow realSurface,
 * so they depend on the command that fills it having run first. The staging functions keep block,
 * offset and size in step, so a null block means no write is being staged.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDeviceObjects.h"

#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <new>

RenderSurfaceBase* RealSurface(RenderSurfaceBase* clientSurface)
{
    return clientSurface != nullptr ? static_cast<ClientDeviceRenderSurface*>(clientSurface)->realSurface : nullptr;
}

bool CreateRealRenderSurface(GfxDevice& real, ClientDeviceRenderSurface& client, bool color, int format)
{
    RenderSurfaceBase* surface = client.realSurface;
    if (surface == nullptr)
        return false;
    real.CopyRenderSurfaceDesc(surface, &client);
    surface->depth = client.depth;
    const bool created = color
                             ? real.CreateColorRenderSurfacePlatform(surface, static_cast<RenderTextureFormat>(format))
                             : real.CreateDepthRenderSurfacePlatform(surface, static_cast<DepthBufferFormat>(format));
    if (!created)
        for (RenderSurfaceBase* failed : {surface, static_cast<RenderSurfaceBase*>(&client)})
        {
            failed->flags |= kSurfaceDummy;
            failed->dummy = true;
        }
    return created;
}

GfxRenderTargetSetup RealRenderTargetSetup(GfxDevice& real, const GfxRenderTargetSetup& setup)
{
    GfxRenderTargetSetup out = setup;
    // The clamp keeps the loop inside the array for a count below 0 or above kMaxColor. Entries
    // past the count keep the client pointers copied from setup.
    const int count =
        std::clamp(static_cast<int>(setup.colorCount), 0, static_cast<int>(GfxRenderTargetSetup::kMaxColor));
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = RealSurface(setup.color[i]);
        out.color[i] = surface != nullptr ? surface : real.GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth = RealSurface(setup.depth);
    out.depth = depth != nullptr ? depth : real.GetBackBufferDepthSurface();
    return out;
}

ThreadedBuffer::~ThreadedBuffer()
{
    FreeStaging();
}

void ThreadedBuffer::AllocateStaging(size_t size)
{
    // An earlier block is freed first, so a second call does not leak it and the offset starts
    // again at 0.
    FreeStaging();
    // 32-byte aligned, as a mapped device range would be.
    stagingBlock = static_cast<uint8_t*>(::operator new(size > 0 ? size : 1, std::align_val_t(32)));
    // For size 0 one byte is allocated but the recorded size stays 0, so the block is non-null
    // while nothing may be written to it.
    stagingSize = size;
}

void ThreadedBuffer::FreeStaging()
{
    // The delete must name the same alignment as the new in AllocateStaging.
    if (stagingBlock != nullptr)
        ::operator delete(stagingBlock, std::align_val_t(32));
    stagingBlock = nullptr;
    stagingOffset = 0;
    stagingSize = 0;
}
