#pragma once
// ContextGLES: the platform side of the OpenGL ES device. It takes the contexts the shell
// made (the data context for loading, the main screen's rendering context), makes the
// rendering one current and hands finished frames to the shell.
#include <cstdint>

class GlesContext;
struct GfxDeviceStatsGLES;
struct BlitFramebufferDrawQuad;

class ContextGLES
{
public:
    // Returns true when the shell has a data context.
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
    // Hands the frame's statistics to the shell, which presents its displays.
    static void Present(const GfxDeviceStatsGLES& stats);
    static void Destroy();

    static GlesContext* GetDataContext() { return s_DataContextEAGL; }
    static GlesContext* GetRenderingContext() { return s_ContextEAGL; }
    // The default framebuffer the current platform context registered (0: the window's own).
    static uint32_t GetDefaultFramebuffer();

    // The device's blit quad (alpha written as 1), built on first use; null without a device.
    static BlitFramebufferDrawQuad* GetBlitFramebuffer();

    // Tests only: forget the contexts taken from the shell.
    static void ResetForTests();
    // Tests only: Create takes this context (data and rendering, or rendering only when a
    // data context of its share group is given) instead of the shell's; a test without GL
    // passes any non-null handle. Null returns to the shell's contexts.
    static void UseContextForTests(GlesContext* context, GlesContext* data = nullptr);
    // The handle the device makes current: the rendering context (or the test's).
    static void* GetDeviceContextHandle();
    // Tests only, with a real test context: Acquire makes it current on the calling thread and
    // Release on none, so the device can move to another thread. Cleared by ResetForTests.
    static void SetTestContextFollowsOwnershipForTests(bool follows) { s_TestContextFollowsOwnership = follows; }

private:
    static GlesContext* s_DataContextEAGL;
    static GlesContext* s_ContextEAGL;
    static GlesContext* s_TestContext;
    static GlesContext* s_TestDataContext;
    static inline bool s_TestContextFollowsOwnership = false;
};

// C entry for the shell: the data context.
GlesContext* OrvaneGetDataContextGLES();
