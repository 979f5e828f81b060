/*
 * Connects the GL device to the display host through two static pointers to contexts the host
 * made. Create fills both and makes the rendering context current, Acquire and Release switch it
 * on and off, and Present passes the frame's counters on. Destroy only forgets the pointers and
 * deletes no context.
 */
#include "Runtime/GfxDevice/opengles/ContextGLES.h"

#include "Platform/GLES/GlesContext.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/DisplayHost.h"

GlesContext* ContextGLES::s_DataContextEAGL = nullptr;
GlesContext* ContextGLES::s_ContextEAGL = nullptr;

bool ContextGLES::Create(int api)
{
    DisplayHost& host = GetDisplayHost();
    s_DataContextEAGL = host.GetDataContext();
    host.InitMainScreenRendering();
    s_ContextEAGL = host.GetMainScreenContext();
    // Without a main screen context the host's general one does the rendering; the return value
    // depends on the data context alone.
    if (!s_ContextEAGL)
        s_ContextEAGL = host.GetContext();
    host.MakeCurrentContext(s_ContextEAGL);
    return s_DataContextEAGL != nullptr;
}

bool ContextGLES::Acquire()
{
    DisplayHost& host = GetDisplayHost();
    // Fetches the rendering context again if Destroy cleared it; the data context is set in Create
    // only.
    if (!s_ContextEAGL)
        s_ContextEAGL = host.GetContext();
    return host.MakeCurrentContext(s_ContextEAGL);
}

void ContextGLES::Release()
{
    GetDisplayHost().MakeCurrentContext(nullptr);
}

void ContextGLES::Present(const GfxDeviceStatsGLES& stats)
{
    DisplayFrameStats frame;
    frame.drawCalls = stats.drawCalls;
    frame.batches = stats.batches;
    frame.primitives = stats.primitives;
    frame.vertices = stats.vertices;
    GetDisplayHost().Present(frame);
}

void ContextGLES::Destroy()
{
    s_ContextEAGL = nullptr;
    s_DataContextEAGL = nullptr;
}

BlitFramebufferDrawQuad* ContextGLES::GetBlitFramebuffer()
{
    GfxDeviceGLES* device = GetRealGfxDeviceGLES();
    return device ? device->GetBlitFramebuffer() : nullptr;
}

uint32_t ContextGLES::GetDefaultFramebuffer()
{
    // Asks whichever context is current, which need not be s_ContextEAGL.
    const GlesContext* current = GlesContext::Current();
    return current ? current->GetDefaultFramebuffer() : 0;
}

void* ContextGLES::GetDeviceContextHandle()
{
    return GetDisplayHost().GetCurrentContext();
}

void ContextGLES::ResetForTests()
{
    s_ContextEAGL = nullptr;
    s_DataContextEAGL = nullptr;
}

GlesContext* OrvaneGetDataContextGLES()
{
    return ContextGLES::GetDataContext();
}

void* gl::GetCurrentContext()
{
    return GlesContext::Current();
}
