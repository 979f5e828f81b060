#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/CullResults.h"

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return new RenderLoop(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    delete loop;
}

void DoRenderLoop(RenderLoop& loop, RenderingPath, CullResults&, bool)
{
    loop.camera.ClearNoSkybox(false);
}

void CleanupAfterRenderLoop(RenderLoop&) {}

RenderTexture* GetRenderLoopTempBuffer(RenderLoop&, int)
{
    return nullptr;
}
