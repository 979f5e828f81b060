#pragma once
// One complete parse of a shader text into its parse tree, starting from the default render
// state, keeping only the compiled sub-programs meant for the given graphics device.
#include <cstddef>
#include <memory>

class ShaderErrors;

namespace Prismel
{
struct ParserShader;
struct ParserShaderState;

// The tree (owned by the caller), or null when the text did not parse; the reasons are in
// errors. One parse at a time: a parse started while one runs is refused with an error.
// g_LastParsedShaderName keeps the name read from the text.
ParserShader* PreParseShader(const char* text, size_t length, int renderer, ShaderErrors& errors);

// The state every shader starts from: depth test less-or-equal with writes, back faces culled,
// blending one/zero, all colour channels, fog from the global settings.
void CreateDefaultShaderState(ParserShaderState& state);

// Whether a sub-program declared for platformText (null: none) is dropped on this device.
bool ComputeIgnoreCurrentSubProgram(int renderer, const char* platformText);
} // namespace Prismel
