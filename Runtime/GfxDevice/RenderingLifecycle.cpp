/*
 * Forwards start-up, shut-down and clean-up requests to the services that own the state, and keeps
 * none of its own.
 */
#include "Runtime/GfxDevice/RenderingLifecycle.h"

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SkyboxMeshGenerator.h"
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

void ReleaseSkyboxVertexBuffers()
{
    SkyboxGenerator::ReleaseSkyboxVertexBuffers();
}

void ClearRendererSceneIntermediateRenderers()
{
    // A null scene pointer turns this into a no-op, so it may run when there is no scene.
    if (Orvane::RendererScene* scene = Orvane::GetRendererScenePtr())
        scene->ClearIntermediateRenderers();
}

void ResetRenderingLifecycleForTests()
{
    RenderBufferManager::CleanupRenderBufferManager();
}
