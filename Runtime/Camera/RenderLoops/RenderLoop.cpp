#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Shaders/ShaderRuntime.h"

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

void CleanupAfterRenderLoop(RenderLoop&)
{
    // Grabs copy once per camera frame: the frame's copies go back to the pool with it.
    Prismel::ClearGrabPassFrameState();
}

RenderTexture* GetRenderLoopTempBuffer(RenderLoop&, int)
{
    return nullptr;
}
