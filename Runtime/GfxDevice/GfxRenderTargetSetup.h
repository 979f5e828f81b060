#pragma once
// What a render-target switch asks the device to bind: up to eight colour surfaces, a depth
// surface, the mip level and cube face rendered to, and what happens to the old contents.
#include <cstdint>

struct RenderSurfaceBase;

struct GfxRenderTargetSetup
{
    enum
    {
        kMaxColor = 8
    };
    enum Flags : uint32_t
    {
        // Activate the setup even when it equals the active one.
        kFlagForceActivate = 0x10,
    };
    RenderSurfaceBase* color[kMaxColor] = {};
    RenderSurfaceBase* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1; // -1: not a cube map face
    int32_t reserved = 0;
    uint32_t flags = 0;
    uint8_t colorLoadAction[kMaxColor] = {};
    uint8_t colorStoreAction[kMaxColor] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};
