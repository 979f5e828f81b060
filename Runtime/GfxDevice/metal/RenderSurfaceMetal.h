#pragma once
// A Metal render surface: the engine's surface description with its texture and a second one
// (a multisampled colour surface's single-sample resolve texture, or a depth surface's
// separate stencil texture).
#include "Runtime/GfxDevice/RenderSurfaceBase.h"

#include <cstdint>
#include <memory>

namespace mtl
{
class Texture;
enum class PixelFormat : uint32_t;
} // namespace mtl

struct RenderSurfaceMetal : RenderSurfaceBase
{
    std::shared_ptr<mtl::Texture> texture;
    std::shared_ptr<mtl::Texture> texture2;

    // The texture readback and grabs read: the resolve texture when there is one.
    const std::shared_ptr<mtl::Texture>& ReadTexture() const { return colorSurface && texture2 ? texture2 : texture; }
};

namespace metal
{
// Placeholder surfaces have no storage: flag bit 6.
inline bool IsDummySurface(const RenderSurfaceBase* surface)
{
    return surface == nullptr || (surface->flags & kSurfaceDummy) != 0 || surface->dummy;
}

// ---- The shell's surfaces ----
// The shell's back buffer changed: the device takes the surfaces' descriptions.
void SetAsDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Makes (when null) or updates a surface record of the shell's: a placeholder (flag bit 6) takes
// the description only; any other the texture id, flags, dimension, the description's sizes
// (samples 1 to 4) and whether it is a back buffer.
RenderSurfaceMetal* CreateUpdateRenderSurface(RenderSurfaceMetal* surface, bool color, TextureDimension dimension,
                                              TextureID texture, uint32_t flags, const RenderSurfaceDesc& desc,
                                              bool backBuffer);
// A placeholder surface (no storage) of the description's size.
RenderSurfaceMetal* CreateDummySurface(bool color, const RenderSurfaceDesc& desc);
// The surface's texture id; one is made, with the texture registered under it, when the surface
// has none and a texture is given.
TextureID TextureIDFromSurface(RenderSurfaceMetal* surface, const std::shared_ptr<mtl::Texture>& texture);
// The texture's pixel format (the stencil texture's for depth surfaces); Invalid for null and
// placeholder surfaces, and for the stencil of colour surfaces.
mtl::PixelFormat PixelFormat(const RenderSurfaceMetal* surface);
mtl::PixelFormat StencilPixelFormat(const RenderSurfaceMetal* surface);
} // namespace metal
