#pragma once
// The render loop a camera owns: the state one camera's drawing keeps between frames. The
// driver draws the culled scene with the rendering path's loop; without the loops yet it
// clears the camera's target, so every camera shows its clear.
#include "Runtime/Camera/Camera.h"

class CullResults;
class RenderTexture;

struct RenderLoop
{
    explicit RenderLoop(Camera& owner) : camera(owner) {}
    Camera& camera;
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);
void DoRenderLoop(RenderLoop& loop, RenderingPath path, CullResults& results, bool dontRenderRenderables);
void CleanupAfterRenderLoop(RenderLoop& loop);
// The loop's temporary texture registered under a built-in number (none yet).
RenderTexture* GetRenderLoopTempBuffer(RenderLoop& loop, int type);
