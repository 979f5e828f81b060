#include "Runtime/GfxDevice/RenderingLifecycle.h"

namespace
{
bool s_RenderBufferManagerCreated = false;
}

void InitRenderBufferManager()
{
    s_RenderBufferManagerCreated = true;
}

void CleanupRenderBufferManager()
{
    s_RenderBufferManagerCreated = false;
}

bool IsRenderBufferManagerCreated()
{
    return s_RenderBufferManagerCreated;
}

void ReleaseSkyboxVertexBuffers() {}

void ClearRendererSceneIntermediateRenderers() {}

void ResetRenderingLifecycleForTests()
{
    s_RenderBufferManagerCreated = false;
}
