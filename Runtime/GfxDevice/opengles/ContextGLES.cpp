#include "Runtime/GfxDevice/opengles/ContextGLES.h"

#include "Classes/OrvaneAppController+Rendering.h"
#include "Classes/OrvaneAppController.h"
#include "Platform/GLES/GlesContext.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

GlesContext* ContextGLES::s_DataContextEAGL = nullptr;
GlesContext* ContextGLES::s_ContextEAGL = nullptr;
GlesContext* ContextGLES::s_TestContext = nullptr;
GlesContext* ContextGLES::s_TestDataContext = nullptr;

bool ContextGLES::Create(int api)
{
    if (s_TestContext)
    {
        s_ContextEAGL = s_TestContext;
        s_DataContextEAGL = s_TestDataContext ? s_TestDataContext : s_TestContext;
        return true;
    }
    s_DataContextEAGL = OrvaneGetDataContextEAGL();
    OrvaneInitMainScreenRenderingCallback();
    s_ContextEAGL = OrvaneGetMainScreenContextGLES();
    if (!s_ContextEAGL)
        s_ContextEAGL = OrvaneGetContextEAGL();
    OrvaneMakeCurrentContextEAGL(s_ContextEAGL);
    return s_DataContextEAGL != nullptr;
}

bool ContextGLES::Acquire()
{
    if (s_TestContext)
        return !s_TestContextFollowsOwnership || GlesContext::SetCurrent(s_TestContext);
    if (!s_ContextEAGL)
        s_ContextEAGL = OrvaneGetContextEAGL();
    OrvaneMakeCurrentContextEAGL(s_ContextEAGL);
    return true;
}

void ContextGLES::Release()
{
    if (s_TestContext)
    {
        if (s_TestContextFollowsOwnership)
            GlesContext::SetCurrent(nullptr);
        return;
    }
    OrvaneMakeCurrentContextEAGL(nullptr);
}

void ContextGLES::Present(const GfxDeviceStatsGLES& stats)
{
    OrvaneFrameStats frame;
    frame.drawCalls = stats.drawCalls;
    frame.batches = stats.batches;
    frame.primitives = stats.primitives;
    frame.vertices = stats.vertices;
    if (s_TestContext)
        return;
    OrvanePresentContextCallback(&frame);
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
    const GlesContext* current = GlesContext::Current();
    return current ? current->GetDefaultFramebuffer() : 0;
}

void ContextGLES::UseContextForTests(GlesContext* context, GlesContext* data)
{
    s_TestContext = context;
    s_TestDataContext = context ? data : nullptr;
}

void* ContextGLES::GetDeviceContextHandle()
{
    if (s_TestContext)
        return s_TestContext;
    return GlesContext::Current();
}

void ContextGLES::ResetForTests()
{
    s_TestContextFollowsOwnership = false;
    s_ContextEAGL = nullptr;
    s_DataContextEAGL = nullptr;
}

GlesContext* OrvaneGetDataContextGLES()
{
    return ContextGLES::GetDataContext();
}

void* gl::GetCurrentContext()
{
    return OrvaneGetCurrentContextEAGL();
}
