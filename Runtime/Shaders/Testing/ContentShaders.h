#pragma once
// Test helper: a shader object made from one authored shader of content/shaders, compiled as
// the content builder stores it (rewritten text plus the compiled-program blob) and parsed for
// the current device, so tests draw with the shaders the app ships.
#include <string>

class Shader;

namespace ContentShadersForTests
{
// The shader and key registries a parse needs; safe to call again.
void InitializeRegistries();
// fileName without ".shader" ("UI-Default"); null, with the reason in error, when the file does
// not compile. The object belongs to the object model.
Shader* LoadContentShader(const char* fileName, std::string* error = nullptr);
// The same for authored shader text.
Shader* LoadShaderText(const std::string& text, std::string* error = nullptr);
// "Test/Passes<N>": one sub-shader repeating the built-in copy pass, which every device runs, N
// times (for code that asks a shader for a number of passes).
Shader* LoadCopyPassShader(int passes, std::string* error = nullptr);
} // namespace ContentShadersForTests
