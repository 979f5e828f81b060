#pragma once
// What the frame loop keeps besides the controller: the probe's OpenGL ES context, which
// every display context shares.
class GlesContext;
struct RenderSurfaceBase;

// The context made by the probe: the engine's data context.
GlesContext* OrvaneGetDataContextEAGL();
// No Metal on this host: null.
void* OrvaneGetMetalBundle();
void* OrvaneGetMetalDevice();
void* OrvaneGetMetalCommandQueue();
// The main display's engine surfaces; null while they are placeholders.
RenderSurfaceBase* OrvaneBackbufferColor();
RenderSurfaceBase* OrvaneBackbufferDepth();
