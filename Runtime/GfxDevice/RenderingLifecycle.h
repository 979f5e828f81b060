#pragma once
// Entries of the rendering services that the engine's start-up and shut-down drive. The
// render-buffer manager hands out temporary render textures; the skybox generator keeps
// vertex buffers; the renderer scene holds intermediate renderers between frames. Their
// subsystems fill these in.

// Created during start-up without graphics; Cleanup drops its lists (the textures go with
// the other objects) and is safe when it was never created.
void InitRenderBufferManager();
void CleanupRenderBufferManager();
bool IsRenderBufferManagerCreated();

// Frees the skybox generator's cached vertex buffers (engine clean-up).
void ReleaseSkyboxVertexBuffers();

// Drops the renderer scene's intermediate renderers (registered on leaving play mode).
void ClearRendererSceneIntermediateRenderers();

// Tests only: forgets the render-buffer manager.
void ResetRenderingLifecycleForTests();
