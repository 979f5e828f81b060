#pragma once
// The build-time step from authored shader text to the engine's stored shader form: each
// sub-program's inline GLSL (one text holding every stage in "#ifdef VERTEX" / "#ifdef
// FRAGMENT" blocks, "Bind" lines first) becomes one compiled-program entry, and its string in
// the text is replaced by "GpuProgramIndex N". The program type follows the "#version" line:
// none or 100 -> GLSL ES 1.00, "300 es", "310 es", "320 es"; anything else is refused.
// A vertex program ("vp") carries the combined text; a fragment program ("fp") only its
// version line and gets an entry of that type with empty code.
#include <cstdint>
#include <string>
#include <vector>

namespace shadercompiler
{
// One stage of one program, as a GLSL compiler sees it (the device's precision rule applied).
struct CompiledStage
{
    std::string stage; // "vert" or "frag"
    std::string source;
    int line = 0; // of the program in the shader text
};

struct CompiledShader
{
    std::string text;                          // the rewritten shader text
    std::vector<std::vector<uint8_t>> entries; // one per GpuProgramIndex, in index order
    std::vector<uint8_t> blob;                 // the framed entries
    std::vector<uint8_t> compressedBlob;       // LZ4
    std::vector<CompiledStage> stages;
};

// The registries the engine's shader parser needs; safe to call more than once.
void InitializeShaderCompiler();

// The program type of a text by its "#version" line; 0 for a version that is refused.
int ProgramTypeFromVersion(const std::string& code);

// False with "file:line: reason" in error when the text does not parse or a program is refused.
bool CompileShaderText(const std::string& fileName, const std::string& text, CompiledShader& out, std::string& error);
bool CompileShaderFile(const std::string& path, CompiledShader& out, std::string& error);
} // namespace shadercompiler
