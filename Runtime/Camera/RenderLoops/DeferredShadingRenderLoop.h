#pragma once
// The deferred shading loop (rendering path 3): objects with a deferred subshader fill a
// geometry buffer of four targets while writing the deferred stencil layout; reflections and
// then every light accumulate into the emission target; in LDR a final pass decodes it into
// the camera's target. Objects without a deferred subshader are handed back for forward.
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

struct ActiveLights;

void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                          dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& outDepthColorTarget,
                          RenderTexture*& outDepthNormals, ActiveLights& lights, bool* outDepthResolved);

// Forgets the light and reflection materials (tests).
void ResetDeferredShadingMaterialsForTests();
