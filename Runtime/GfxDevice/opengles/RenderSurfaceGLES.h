#pragma once
// A render surface over GL names: a texture or a renderbuffer (or neither, for a placeholder
// or a description of a window's own buffers).
#include "Runtime/GfxDevice/RenderSurfaceBase.h"

#include <cstdint>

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
