#pragma once
// The shader runtime's start-up and shut-down entries, called by the engine's graphics
// initialisation and clean-up. The shader system fills them in; until then they do nothing,
// so start-up runs the full sequence without shaders.

// Brings the shader runtime up (keyword tables, property sheets) before any shader loads.
void InitializeShaderRuntime();
// Loads the shaders every renderer relies on (error shader, blit, clear, colored).
void LoadDefaultShaders();
// Compiles the shaders the graphics settings list as preloaded, so the first frame does not stall.
void WarmupPreloadedShaders();
// Releases every shader the runtime loaded; graphics clean-up calls it before built-in
// resources go.
void CleanupShaders();
// Told when every temporary render texture was released, so passes drop their bindings.
void DidClearAllTempRenderTextures();

namespace Prismel
{
// The scene's fog mode (0 none, 1 linear, 2 exponential, 3 exponential squared), as the render
// settings last applied it; it selects the fog variants of shaders. Main thread only.
extern int g_GlobalFogMode;
// Sets the global shader time properties; -1 at start-up means "before the first frame".
void UpdateGlobalShaderProperties(float time);
// Returns the grab-pass textures of the camera's frame to the temporary-texture pool; called
// when a camera's render loop ends.
void ClearGrabPassFrameState();
} // namespace Prismel
