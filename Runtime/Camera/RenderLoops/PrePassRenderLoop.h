#pragma once
// The light pre-pass loop (rendering path 2): a base pass draws every object's "PREPASSBASE"
// pass into a normals-and-specular buffer while writing the deferred stencil layout, the
// lights accumulate into a light buffer, and a final pass draws every object's "PREPASSFINAL"
// pass over it into the camera's target. Objects without a pre-pass subshader are handed back
// for the driver to draw forward.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

struct ActiveLights;

void DoPrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                         dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& outDepthColorTarget,
                         RenderTexture*& outDepthNormals, ActiveLights& lights, bool* outDepthResolved);

// Forgets the light material (the run-time's clean-up, and tests).
void CleanupPrepassRenderLoop(void* = nullptr);
