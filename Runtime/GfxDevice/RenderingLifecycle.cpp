#include "Runtime/GfxDevice/RenderingLifecycle.h"

#include "Runtime/Graphics/RenderBufferManager.h"

void InitRenderBufferManager()
{
    RenderBufferManager::InitRenderBufferManager();
}

void CleanupRenderBufferManager()
{
    RenderBufferManager::CleanupRenderBufferManager();
}

bool IsRenderBufferManagerCreated()
{
    return GetRenderBufferManagerPtr() != nullptr;
}

void ReleaseSkyboxVertexBuffers() {}

void ClearRendererSceneIntermediateRenderers() {}

void ResetRenderingLifecycleForTests()
{
    RenderBufferManager::CleanupRenderBufferManager();
}
