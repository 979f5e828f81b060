// Parses outside bytes as shader text: every input ends in a tree or a recorded parse error,
// and either way the parse context is released (no state left on the stack, every token text
// given back to the arena, no program half-built).
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ParserStateStack.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    Prismel::CommonPropertyNames::StaticInitialize();
    GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    gles.compilerKeywords[0] = "gles ";
    gles.compilerKeywords[1] = "gles3 ";
    gles.compilerKeywordCount = 2;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The registries only grow; fresh ones keep a long run's memory flat.
    keywords::Cleanup();
    keywords::Initialize();
    shadertag::Cleanup();
    shadertag::Initialize();
    static unsigned runs = 0;
    if (++runs % 4096 == 0)
    {
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
    }

    // The first byte picks the device, so the sub-program filter sees every path.
    static const int kRenderers[] = {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererMetal, 0, 1};
    const int renderer = size != 0 ? kRenderers[data[0] % 5] : kGfxRendererMetal;

    ShaderErrors errors;
    std::unique_ptr<Prismel::ParserShader> shader(
        Prismel::PreParseShader(reinterpret_cast<const char*>(data), size, renderer, errors));
    if (Prismel::ParserStateStackSize() != 0 || Prismel::g_ParserCurrentShader != nullptr ||
        Prismel::g_ParserCurrentErrors != nullptr || Prismel::g_ParserAllocator != nullptr ||
        !Prismel::WasParserStringArenaEmptyAtLastDestroy())
        __builtin_trap();
    for (const std::unique_ptr<Prismel::ParserProgram>& program : Prismel::g_CurrentPrograms)
    {
        if (program != nullptr)
            __builtin_trap();
    }
    // A failed parse always says why.
    if (shader == nullptr && !errors.HasErrors())
        __builtin_trap();
    return 0;
}
