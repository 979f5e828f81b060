#pragma once
// A render surface: one colour or depth buffer the device renders into, by its size and
// samples. External surfaces wrap buffers someone else made (the shell's system and offscreen
// buffers); placeholder ("dummy") surfaces stand where no buffer exists, keeping the size.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <atomic>
#include <cstdint>

// The shape of a surface: width, height, depth (1), samples, and a fifth word (1).
struct RenderSurfaceDesc
{
    int width = 0;
    int height = 0;
    int depth = 1;
    int samples = 1;
    int flags = 1;
};

// Surface flags.
enum RenderSurfaceFlags : uint32_t
{
    kSurfaceHasMips = 0x2,
    kSurfaceSRGB = 0x4,
    kSurfaceShadowMap = 0x8,
    kSurfaceDummy = 0x40,
    kSurfaceAutoGenerateMips = 0x80,
    kSurfaceVREyeTexture = 0x400,
    kSurfaceUpsideDown = 0x800, // a back buffer whose rows run top to bottom
};

// What happens to a surface's old contents when rendering to it starts.
enum RenderSurfaceLoadAction : int
{
    kLoadActionLoad = 0,
    kLoadActionDontCare = 2,
};

// A number no other surface made in this process has (never 0): a handle that keeps it can tell
// its surface from a later one made at the same address.
inline uint32_t NextRenderSurfaceGeneration()
{
    static std::atomic<uint32_t> s_Last{0};
    uint32_t generation = 0;
    while (generation == 0)
        generation = s_Last.fetch_add(1, std::memory_order_relaxed) + 1;
    return generation;
}

struct RenderSurfaceBase
{
    virtual ~RenderSurfaceBase() = default;

    TextureID textureID;
    TextureDimension dimension = kTexDim2D;
    uint32_t flags = 0;
    int loadAction = kLoadActionLoad;
    // What the next target switch does with the contents when it leaves the surface.
    int storeAction = 0;
    // The contents may be thrown away when rendering to the surface ends.
    bool discardRequested = false;
    int width = 0;
    int height = 0;
    int depth = 1; // slices of a volume surface
    int samples = 1;
    bool colorSurface = true;
    bool backBuffer = false;
    // No buffer behind it: drawing to it draws nothing.
    bool dummy = false;
    uint32_t generation = NextRenderSurfaceGeneration();
};
