#pragma once
// ContextGLES: the platform side of the OpenGL ES device. It takes the contexts the display
// host made (the data context for loading, the main screen's rendering context), makes the
// rendering one current and hands finished frames to the host (Runtime/Graphics/DisplayHost.h).
#include <cstdint>

class GlesContext;
struct GfxDeviceStatsGLES;
struct BlitFramebufferDrawQuad;

class ContextGLES
{
public:
    // Returns true when the display host has a data context.
    static bool Create(int api);
    static bool IsValid() { return true; }
    static bool HandleInvalidState(bool* needsReset)
    {
        if (needsReset)
            *needsReset = false;
        return true;
    }
    static bool Acquire();
    static void Release();
    // Hands the frame's statistics to the display host, which presents its displays.
    static void Present(const GfxDeviceStatsGLES& stats);
    static void Destroy();

    static GlesContext* GetDataContext() { return s_DataContextEAGL; }
    static GlesContext* GetRenderingContext() { return s_ContextEAGL; }
    // The default framebuffer the current platform context registered (0: the window's own).
    static uint32_t GetDefaultFramebuffer();

    // The device's blit quad (alpha written as 1), built on first use; null without a device.
    static BlitFramebufferDrawQuad* GetBlitFramebuffer();

    // Tests only: forget the contexts taken from the display host.
    static void ResetForTests();
    // The handle the device makes current: the host's current context.
    static void* GetDeviceContextHandle();

private:
    static GlesContext* s_DataContextEAGL;
    static GlesContext* s_ContextEAGL;
};

// C entry for the shell: the data context.
GlesContext* OrvaneGetDataContextGLES();
