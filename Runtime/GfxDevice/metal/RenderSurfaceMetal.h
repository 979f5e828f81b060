#pragma once
// A Metal render surface: the engine's surface description with its texture and a second one
// (a multisampled colour surface's single-sample resolve texture, or a depth surface's
// separate stencil texture).
#include "Runtime/GfxDevice/RenderSurfaceBase.h"

#include <memory>

namespace mtl
{
class Texture;
}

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
} // namespace metal
