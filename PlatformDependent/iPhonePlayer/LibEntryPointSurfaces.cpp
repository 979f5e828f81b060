// The entry functions over the engine's render surfaces: the shell's GL buffers wrapped as
// surfaces, the framebuffers that render into them, the back buffer the frame starts on, the
// blit of an offscreen image and the screenshot hooks. On the null device every surface is a
// placeholder and nothing reaches GL.
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"

#include "Classes/Orvane/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/PlayerEngine.h"
#include "PlatformDependent/iPhonePlayer/ScreenManager.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
RenderSurfaceBase* PlaceholderSurface(RenderSurfaceBase* surface, bool isColor, const RenderSurfaceDesc& desc)
{
    if (!surface)
        surface = new RenderSurfaceBase();
    surface->width = desc.width;
    surface->height = desc.height;
    surface->samples = desc.samples > 1 ? desc.samples : 1;
    surface->colorSurface = isColor;
    surface->dummy = true;
    return surface;
}
} // namespace

bool OrvaneHasRenderingAPIExtension(const char* extension)
{
    GfxDeviceGLES* device = GetRealGfxDeviceGLES();
    return device && extension && device->HasExtension(extension);
}

RenderSurfaceBase* OrvaneCreateExternalSurfaceGLES(RenderSurfaceBase* surface, bool isColor, unsigned texture,
                                                   unsigned renderbuffer, unsigned format,
                                                   const RenderSurfaceDesc& desc)
{
    if (GfxDeviceGLES* device = GetRealGfxDeviceGLES())
        return device->CreateExternalSurface(surface, isColor, texture, renderbuffer, format, desc);
    return PlaceholderSurface(surface, isColor, desc);
}

RenderSurfaceBase* OrvaneCreateDummySurface(RenderSurfaceBase* surface, bool isColor, const RenderSurfaceDesc& desc)
{
    if (GfxDeviceGLES* device = GetRealGfxDeviceGLES())
        return device->CreateDummySurface(surface, isColor, desc);
    return PlaceholderSurface(surface, isColor, desc);
}

void OrvaneDestroyExternalSurface(RenderSurfaceBase* surface)
{
    if (GfxDeviceGLES* device = GetRealGfxDeviceGLES())
        device->DeallocRenderSurface(surface);
    else
        delete surface;
}

void OrvaneRegisterFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer)
{
    if (GfxDeviceGLES* device = GetRealGfxDeviceGLES())
        device->RegisterExternalFBO(color, depth, framebuffer);
}

void OrvaneBindFramebuffer(unsigned target, unsigned framebuffer)
{
    GfxDeviceGLES* device = GetRealGfxDeviceGLES();
    if (!device)
        return;
    ApiGLES& api = device->GetApi();
    if (target != GL_READ_FRAMEBUFFER)
        api.BindFramebuffer(gl::kDrawFramebuffer, framebuffer);
    if (target != GL_DRAW_FRAMEBUFFER)
        api.BindFramebuffer(gl::kReadFramebuffer, framebuffer);
}

void OrvaneGLESStateChangedOutside()
{
    if (GfxDeviceGLES* device = GetRealGfxDeviceGLES())
        device->ForgetFramebufferBindings();
}

void OrvaneSetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GfxDeviceGLES* device = GetRealGfxDeviceGLES())
        device->SetRenderTargets(color, depth);
}

void OrvaneStartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (GfxDeviceGLES* device = GetRealGfxDeviceGLES(); device && color)
    {
        device->UpdateDefaultFramebuffer(color, depth, device->FramebufferFor(color, depth));
        device->SetRenderTargets(color, depth);
    }
    OrvaneStartFrameRendering();
}

void OrvaneReportBackbufferChange(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDeviceGLES* device = GetRealGfxDeviceGLES();
    if (device && color)
        device->UpdateDefaultFramebuffer(color, depth, device->FramebufferFor(color, depth));
    if (color)
        ViewInfo_OnBackbufferResized(static_cast<unsigned>(color->width), static_cast<unsigned>(color->height));
    if (device && color)
        device->SetRenderTargets(color, depth);
}

void OrvaneBlitToBackbuffer(RenderSurfaceBase* source, RenderSurfaceBase* destColor, RenderSurfaceBase* destDepth)
{
    if (GfxDeviceGLES* device = GetRealGfxDeviceGLES())
        device->BlitToBackbuffer(source, destColor, destDepth);
}

bool OrvaneIsCaptureScreenshotRequested()
{
    return IsScreenshotQueued();
}

void OrvaneCaptureScreenshot()
{
    UpdateCaptureScreenshot();
}

void OrvaneDisableRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Cameras do not target display surfaces yet; the GPU still finishes with them first.
    (void)color;
    (void)depth;
    if (GfxDeviceGLES* device = GetRealGfxDeviceGLES())
        device->FinishRendering();
}
