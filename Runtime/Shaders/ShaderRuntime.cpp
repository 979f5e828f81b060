#include "Runtime/Shaders/ShaderRuntime.h"

// Nothing to do until the shader system lands: no shader is compiled or loaded here yet.
void InitializeShaderRuntime() {}
void LoadDefaultShaders() {}
void WarmupPreloadedShaders() {}
void CleanupShaders() {}
void DidClearAllTempRenderTextures() {}

namespace Prismel
{
void UpdateGlobalShaderProperties(float) {}
} // namespace Prismel
