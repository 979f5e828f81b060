/*
 * Creates and updates the surface records the shell hands to the device, and answers questions
 * about their texture ids and pixel formats. Records come from the device's own allocator, so
 * creating one needs a live device, while updating an existing one does not.
 */
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>

namespace metal
{
void SetAsDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->SetBackBufferColorDepthSurface(color, depth);
}

namespace
{
// Keeps depth at 1 or more and samples within 1 to 4: a depth of 0 becomes 1, and 8 samples become
// 4. Width and height are taken as given.
void TakeSurfaceSizes(RenderSurfaceMetal& surface, const RenderSurfaceDesc& desc)
{
    surface.width = desc.width;
    surface.height = desc.height;
    surface.depth = std::max(desc.depth, 1);
    surface.samples = std::clamp(desc.samples, 1, 4);
}
} // namespace

RenderSurfaceMetal* CreateUpdateRenderSurface(RenderSurfaceMetal* surface, bool color, TextureDimension dimension,
                                              TextureID texture, uint32_t flags, const RenderSurfaceDesc& desc,
                                              bool backBuffer)
{
    if (surface == nullptr)
    {
        GfxDevice* device = GetUncheckedRealGfxDevice();
        if (device == nullptr)
            return nullptr;
        // The cast is unchecked, so the active device must be one that allocates
        // RenderSurfaceMetal records.
        surface = static_cast<RenderSurfaceMetal*>(device->AllocRenderSurface(color));
    }
    TakeSurfaceSizes(*surface, desc);
    // An existing record turned into a placeholder keeps its texture id, dimension and other
    // flags; only the dummy bit is added. The path below replaces the flags whole, which turns a
    // placeholder back into a real surface.
    if ((flags & kSurfaceDummy) != 0)
    {
        surface->flags |= kSurfaceDummy;
        surface->dummy = true;
        return surface;
    }
    surface->textureID = texture;
    surface->flags = flags;
    surface->dummy = false;
    surface->dimension = dimension;
    surface->backBuffer = backBuffer;
    return surface;
}

RenderSurfaceMetal* CreateDummySurface(bool color, const RenderSurfaceDesc& desc)
{
    return CreateUpdateRenderSurface(nullptr, color, kTexDim2D, TextureID(), kSurfaceDummy, desc, false);
}

TextureID TextureIDFromSurface(RenderSurfaceMetal* surface, const std::shared_ptr<mtl::Texture>& texture)
{
    if (surface == nullptr)
        return TextureID();
    // Once an id exists it is returned as it is, and a different texture passed later is not
    // registered.
    if (surface->textureID.m_ID == 0 && texture)
    {
        GfxDevice* device = GetUncheckedRealGfxDevice();
        if (device == nullptr)
            return TextureID();
        surface->textureID = device->CreateTextureID();
        std::shared_ptr<mtl::Texture> shared = texture;
        // The integer carries the address of the local shared pointer, not of the texture, so it
        // is valid only during this call.
        device->RegisterNativeTexture(surface->textureID, reinterpret_cast<intptr_t>(&shared), kTexDim2D);
    }
    return surface->textureID;
}

mtl::PixelFormat PixelFormat(const RenderSurfaceMetal* surface)
{
    // IsDummySurface is also true for null, so it must come first to guard the dereference.
    if (IsDummySurface(surface) || !surface->texture)
        return mtl::PixelFormat::Invalid;
    return surface->texture->GetPixelFormat();
}

mtl::PixelFormat StencilPixelFormat(const RenderSurfaceMetal* surface)
{
    // In a colour surface texture2 is the resolve texture, so it must not be reported as a stencil
    // format.
    if (IsDummySurface(surface) || surface->colorSurface || !surface->texture2)
        return mtl::PixelFormat::Invalid;
    return surface->texture2->GetPixelFormat();
}
} // namespace metal
