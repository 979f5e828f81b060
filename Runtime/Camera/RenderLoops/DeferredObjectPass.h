#pragma once
// The object passes of the deferred loops: the G-buffer pass and the pre-pass base pass draw
// each object's deferred-capable pass while writing the deferred stencil layout; the pre-pass
// final pass draws each object's final pass over the light buffer. Objects without a subshader
// for the path go to the forward list, where shadow receivers still widen the receiver box.
#include "Runtime/Camera/RenderLoops/DeferredLightingUtils.h"

struct DeferredObjectPassSettings
{
    int pathIndex = kPathIndexDeferred;
    int lightMode = 0;
    // Write the stencil layout (the G-buffer and base passes, not the final pass).
    bool writeStencil = true;
    // The G-buffer pass also flushes where the shader disables batching.
    bool flushWhereBatchingDisabled = false;
    // Upload the ambient harmonics and lightmap scale-offsets.
    bool applyAmbient = false;
};

// Draws the objects in order. forwardObjects (may be null) receives those without a subshader.
void RenderDeferredObjectPass(const RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                              const DeferredObjectPassSettings& settings, const LightingLayers& layers,
                              dynamic_array<RenderObjectData>* forwardObjects, bool& outHasShadowReceivers,
                              MinMaxAABB& receiverBounds);
// The shadow distance the loops compare object depths with.
float DeferredShadowDistance(const RenderLoopContext& context);
