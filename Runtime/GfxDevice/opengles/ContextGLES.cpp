#include "Runtime/GfxDevice/opengles/ContextGLES.h"

#include "Classes/OrvaneAppController+Rendering.h"
#include "Classes/OrvaneAppController.h"
#include "Platform/GLES/GlesContext.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

GlesContext* ContextGLES::s_DataContextEAGL = nullptr;
GlesContext* ContextGLES::s_ContextEAGL = nullptr;

bool ContextGLES::Create(int api)
{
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
    if (!s_ContextEAGL)
        s_ContextEAGL = OrvaneGetContextEAGL();
    OrvaneMakeCurrentContextEAGL(s_ContextEAGL);
    return true;
}

void ContextGLES::Release()
{
    OrvaneMakeCurrentContextEAGL(nullptr);
}

void ContextGLES::Present()
{
    // The shell presents through its controller; the frame-statistics record comes with the
    // device that fills it.
    OrvanePresentContextCallback();
}

void ContextGLES::Destroy()
{
    s_ContextEAGL = nullptr;
    s_DataContextEAGL = nullptr;
}

uint32_t ContextGLES::GetDefaultFramebuffer()
{
    const GlesContext* current = GlesContext::Current();
    return current ? current->GetDefaultFramebuffer() : 0;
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
    return OrvaneGetCurrentContextEAGL();
}
