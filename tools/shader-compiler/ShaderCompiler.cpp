#include "tools/shader-compiler/ShaderCompiler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlslDefineBlock.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "tools/shader-compiler/GpuProgramBlobWriter.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace shadercompiler
{
namespace
{
// A sub-program with its inline text, in the order of the text.
struct InlineProgram
{
    const Prismel::ParserSubProgram* sub;
    int slot; // 1 vertex, 2 fragment
};

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The "#version" directive's argument, or empty when the text has none.
std::string VersionOf(const std::string& code, bool& hasVersion)
{
    std::istringstream lines(code);
    std::string line;
    hasVersion = false;
    while (std::getline(lines, line))
    {
        const std::string trimmed = Trimmed(line);
        if (trimmed.compare(0, 8, "#version") != 0)
            continue;
        hasVersion = true;
        return Trimmed(trimmed.substr(8));
    }
    return std::string();
}

std::string LocationOf(const std::string& fileName, int line)
{
    return fileName + ":" + std::to_string(line) + ": ";
}

// The stage text a GLSL compiler is given: a version line first, and for ES fragment stages
// the default precision the device adds when the text names none.
std::string StageSource(const std::string& common, const std::string& block, bool fragment, int type)
{
    std::string text = common + block;
    bool hasVersion = false;
    VersionOf(text, hasVersion);
    std::string head;
    std::string body = text;
    if (hasVersion)
    {
        const size_t at = text.find("#version");
        const size_t end = text.find('\n', at);
        head = text.substr(0, end == std::string::npos ? text.size() : end + 1);
        body = end == std::string::npos ? std::string() : text.substr(end + 1);
    }
    else
    {
        head = "#version 100\n";
    }
    const bool es = type >= kShaderGpuProgramGLES31AEP && type <= kShaderGpuProgramGLES;
    if (fragment && es && text.find("precision highp float") == std::string::npos &&
        text.find("precision mediump float") == std::string::npos)
        head += "precision mediump float;\n";
    return head + body;
}
} // namespace

void InitializeShaderCompiler()
{
    if (!Prismel::CommonPropertyNames::IsInitialized())
        Prismel::CommonPropertyNames::StaticInitialize();
    keywords::Initialize();
    shadertag::Initialize();
}

int ProgramTypeFromVersion(const std::string& code)
{
    bool hasVersion = false;
    const std::string version = VersionOf(code, hasVersion);
    if (!hasVersion || version == "100")
        return kShaderGpuProgramGLES;
    if (version == "300 es")
        return kShaderGpuProgramGLES3;
    if (version == "310 es")
        return kShaderGpuProgramGLES31;
    if (version == "320 es")
        return kShaderGpuProgramGLES31AEP;
    return 0;
}

bool CompileShaderText(const std::string& fileName, const std::string& text, CompiledShader& out, std::string& error)
{
    out = CompiledShader();
    InitializeShaderCompiler();
    // The parser skips a byte-order mark: the ranges it records start after it.
    const size_t bom = text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
                               static_cast<unsigned char>(text[1]) == 0xBB &&
                               static_cast<unsigned char>(text[2]) == 0xBF
                           ? 3
                           : 0;
    ShaderErrors errors;
    // A device kind that keeps the sub-programs of every platform.
    std::unique_ptr<Prismel::ParserShader> parsed(
        Prismel::PreParseShader(text.data(), text.size(), kGfxRendererMetal, errors));
    if (!parsed || errors.HasErrors())
    {
        int line = 0;
        std::string reason = "the text does not parse";
        for (const ShaderErrors::ShaderError& e : errors.GetErrors())
            if (!e.warning)
            {
                line = e.line;
                reason = e.message;
                break;
            }
        error = LocationOf(fileName, line) + reason;
        return false;
    }

    std::vector<InlineProgram> programs;
    for (const auto& subShader : parsed->subShaders)
        for (const auto& basePass : subShader->passes)
        {
            if (basePass->kind != Prismel::ParserBasePass::kPass)
                continue;
            const auto& pass = static_cast<const Prismel::ParserPass&>(*basePass);
            for (int slot = 0; slot < Prismel::kParserProgramSlots; ++slot)
            {
                if (!pass.programs[slot])
                    continue;
                for (const auto& sub : pass.programs[slot]->subPrograms)
                {
                    if (sub->programCodeEnd <= sub->programCodeBegin)
                        continue;
                    if (slot != kShaderVertex && slot != kShaderFragment)
                    {
                        error =
                            LocationOf(fileName, sub->programCodeLine) + "only vertex and fragment programs are built";
                        return false;
                    }
                    programs.push_back(InlineProgram{sub.get(), slot});
                }
            }
        }
    std::sort(programs.begin(), programs.end(),
              [](const InlineProgram& a, const InlineProgram& b)
              { return a.sub->programCodeBegin < b.sub->programCodeBegin; });

    std::string rewritten = text;
    for (size_t index = 0; index < programs.size(); ++index)
    {
        const Prismel::ParserSubProgram& sub = *programs[index].sub;
        const std::string code(sub.programCode.begin(), sub.programCode.end());
        const int type = ProgramTypeFromVersion(code);
        bool hasVersion = false;
        const std::string version = VersionOf(code, hasVersion);
        if (type == 0)
        {
            error = LocationOf(fileName, sub.programCodeLine) + "GLSL version '" + version + "' is not built";
            return false;
        }
        BlobEntry entry;
        entry.programType = static_cast<uint32_t>(type);
        keywords::KeywordSetToKeywordNames(sub.keywords, entry.keywords);
        for (int component = 0; component < Prismel::kVertexComponentCount; ++component)
            if (sub.bindChannels.source[component] >= 0)
                entry.bindings.emplace_back(static_cast<uint32_t>(sub.bindChannels.source[component]),
                                            static_cast<uint32_t>(component));
        if (programs[index].slot == kShaderVertex)
        {
            std::string rest;
            const std::string vertex = glsl::ExtractDefineBlock("VERTEX", code, &rest);
            std::string common;
            const std::string fragment = glsl::ExtractDefineBlock("FRAGMENT", rest, &common);
            if (Trimmed(vertex).empty() || Trimmed(fragment).empty())
            {
                error = LocationOf(fileName, sub.programCodeLine) +
                        "a program needs both an #ifdef VERTEX and an #ifdef FRAGMENT block";
                return false;
            }
            entry.code = code;
            out.stages.push_back(CompiledStage{"vert", StageSource(common, vertex, false, type), sub.programCodeLine});
            out.stages.push_back(CompiledStage{"frag", StageSource(common, fragment, true, type), sub.programCodeLine});
        }
        out.entries.push_back(WriteGpuProgramBlob(entry));
    }
    // Replaced from the end, so the earlier ranges keep their places.
    for (size_t index = programs.size(); index-- > 0;)
    {
        const Prismel::ParserSubProgram& sub = *programs[index].sub;
        rewritten.replace(sub.programCodeBegin + bom, sub.programCodeEnd - sub.programCodeBegin,
                          "GpuProgramIndex " + std::to_string(index));
    }
    out.text = rewritten;
    out.blob = FrameBlobEntries(out.entries);

    std::unique_ptr<ICompressor, void (*)(ICompressor*)> compressor(
        CreateCompressor(kCompressionLz4HC, kMemTempAlloc), [](ICompressor* c) { ORVANE_DELETE(c, kMemTempAlloc); });
    if (!compressor)
        compressor.reset(CreateCompressor(kCompressionLz4, kMemTempAlloc));
    if (!compressor)
    {
        error = LocationOf(fileName, 0) + "no LZ4 compressor";
        return false;
    }
    unsigned long size = compressor->CalculateCompressedBufferSize(static_cast<unsigned long>(out.blob.size()));
    out.compressedBlob.resize(size);
    if (!compressor->CompressMemory(out.blob.data(), static_cast<unsigned long>(out.blob.size()),
                                    out.compressedBlob.data(), &size, kCompressionLevelMaximum))
    {
        error = LocationOf(fileName, 0) + "LZ4 compression failed";
        return false;
    }
    out.compressedBlob.resize(size);
    return true;
}

bool CompileShaderFile(const std::string& path, CompiledShader& out, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = path + ":0: cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return CompileShaderText(path, text.str(), out, error);
}
} // namespace shadercompiler
