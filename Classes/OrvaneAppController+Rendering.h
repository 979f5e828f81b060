#pragma once
// What the frame loop keeps besides the controller: the probe's OpenGL ES context, which
// every display context shares.
class GlesContext;
struct RenderSurfaceBase;

// The context made by the probe: the engine's data context.
GlesContext* OrvaneGetDataContextEAGL();
// The main display's context; null before the display initialised its rendering.
GlesContext* OrvaneGetMainScreenContextGLES();
// The main display's context, else the data context.
GlesContext* OrvaneGetContextEAGL();
// The context current on the calling thread (null: none) and making one current.
GlesContext* OrvaneGetCurrentContextEAGL();
void OrvaneMakeCurrentContextEAGL(GlesContext* context);
// The installed Metal stand-in's bundle, device and queue (Platform/Metal); null without one.
void* OrvaneGetMetalBundle();
void* OrvaneGetMetalDevice();
void* OrvaneGetMetalCommandQueue();
// The main display's engine surfaces; null while they are placeholders.
RenderSurfaceBase* OrvaneBackbufferColor();
RenderSurfaceBase* OrvaneBackbufferDepth();
