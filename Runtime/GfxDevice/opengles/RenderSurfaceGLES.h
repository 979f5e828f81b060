#pragma once
// A render surface over GL names: a texture or a renderbuffer (or neither, for a placeholder
// or a description of a window's own buffers).
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/opengles/ApiConstantsGLES.h"

#include <cstdint>

class ApiGLES;

struct RenderSurfaceGLES : RenderSurfaceBase
{
    uint32_t texture = 0;
    uint32_t renderbuffer = 0;
    uint32_t format = 0;        // GL internal format
    int texFormat = 0;          // gl::TexFormat of a render texture's surface
    uint32_t stencilBuffer = 0; // a separate stencil renderbuffer
    // A render texture's surface: the device made (and frees) its storage and framebuffers.
    bool ownsStorage = false;
};

// The GL side of render surfaces, shared by the device's surface slots and the shell's
// wrapping of its own buffers.
namespace gles
{
// A placeholder: no GPU storage behind it.
bool IsDummySurface(const RenderSurfaceBase* surface);

// Gives a texture surface its texture record and GL name (kept in `texture`); nothing for a
// surface without a texture id or with a renderbuffer.
void EnsureTextureCreated(ApiGLES& api, RenderSurfaceGLES* surface);

// Creates the surface's storage: a renderbuffer (with a separate 8-bit stencil one where a
// depth-stencil format cannot be packed), or the texture's levels and, for 2D, its sampling.
void InitRenderSurfaceGLES(ApiGLES& api, RenderSurfaceGLES* surface, gl::TextureSrgbDecode decode);

// Stores the format, clamps the samples to what the GPU has, and (unless a placeholder)
// creates the storage. A shadow-map depth texture compares against the reference.
void CreateColorRenderSurface(ApiGLES& api, RenderSurfaceGLES* surface, gl::TexFormat format);
void CreateDepthRenderSurface(ApiGLES& api, RenderSurfaceGLES* surface, gl::TexFormat format);

// Wraps storage made elsewhere (the shell's buffers): allocated when `surface` is null, a
// placeholder (flag 0x40) only takes the description.
RenderSurfaceGLES* CreateUpdateRenderSurface(ApiGLES& api, RenderSurfaceGLES* surface, bool color,
                                             TextureDimension dimension, TextureID textureID, uint32_t renderbuffer,
                                             gl::TexFormat format, uint32_t flags, const RenderSurfaceDesc& desc);
RenderSurfaceGLES* CreateUpdateRenderSurface(ApiGLES& api, RenderSurfaceGLES* surface, bool color,
                                             TextureDimension dimension, TextureID textureID, uint32_t renderbuffer,
                                             RenderTextureFormat format, uint32_t flags, const RenderSurfaceDesc& desc);
RenderSurfaceGLES* CreateDummySurface(bool color, const RenderSurfaceDesc& desc);

// The surface's texture id, or a new one for a surface that has a GL name but no id; the id's
// record then holds that name.
TextureID TextureIDFromSurface(RenderSurfaceGLES* surface, uint32_t glName);
} // namespace gles
