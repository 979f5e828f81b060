/*
 * Turns authored shader source into live Shader objects for tests. Both compile paths, by file and
 * by text, end in LoadCompiled, which hands back the failure text or fills a new object from the
 * compiled blob and text. Results for files stay in a map for the life of the process, while plain
 * text is compiled on each call. Only the compiled data is shared: each successful load produces
 * another object.
 */
#include "Runtime/Shaders/Testing/ContentShaders.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/shader-compiler/ShaderCompiler.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace ContentShadersForTests
{
namespace
{
Shader* LoadCompiled(bool compiledOk, const shadercompiler::CompiledShader& compiled, const std::string& reason,
                     std::string* error)
{
    if (!compiledOk)
    {
        if (error != nullptr)
            *error = reason;
        return nullptr;
    }
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    if (shader == nullptr)
    {
        if (error != nullptr)
            *error = "the Shader class is not registered";
        return nullptr;
    }
    shader->Reset();
    shader->SetSubProgramBlob(compiled.blob.data(), compiled.blob.size());
    shader->SetScript(compiled.text);
    return shader;
}
} // namespace

void InitializeRegistries()
{
    shadercompiler::InitializeShaderCompiler();
}

Shader* LoadContentShader(const char* fileName, std::string* error)
{
    InitializeRegistries();
    // A file compiles the same each time in a process: fixtures that load a shader for every
    // test compile it once.
    struct Result
    {
        bool ok = false;
        shadercompiler::CompiledShader compiled;
        std::string reason;
    };
    static std::mutex s_Lock;
    static std::map<std::string, Result> s_Compiled;
    // Held until the return, so two threads that ask for the same new file compile it once, and
    // the objects made from the map are made one at a time.
    std::lock_guard<std::mutex> hold(s_Lock);
    auto found = s_Compiled.find(fileName);
    if (found == s_Compiled.end())
    {
        Result result;
        result.ok = shadercompiler::CompileShaderFile(
            std::string(ORVANE_SHADER_SOURCE_DIR) + "/" + fileName + ".shader", result.compiled, result.reason);
        // A failure is stored as well: later calls for that name return null with the same reason
        // and do not try the file again.
        found = s_Compiled.emplace(fileName, std::move(result)).first;
    }
    return LoadCompiled(found->second.ok, found->second.compiled, found->second.reason, error);
}

Shader* LoadShaderText(const std::string& text, std::string* error)
{
    InitializeRegistries();
    shadercompiler::CompiledShader compiled;
    std::string reason;
    const bool ok = shadercompiler::CompileShaderText("test.shader", text, compiled, reason);
    return LoadCompiled(ok, compiled, reason, error);
}

Shader* LoadCopyPassShader(int passes, std::string* error)
{
    std::ifstream file(std::string(ORVANE_SHADER_SOURCE_DIR) + "/Internal-BlitCopy.shader");
    const std::string copy((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t begin = copy.find("    Pass {");
    const size_t end = copy.rfind("\n}\n}");
    if (begin == std::string::npos || end == std::string::npos || end < begin)
    {
        if (error != nullptr)
            *error = "Internal-BlitCopy.shader has no pass to repeat";
        return nullptr;
    }
    // The end position is that of the newline before the closing braces. The extra 1 keeps this
    // newline, so each repeated pass starts on its own line.
    const std::string pass = copy.substr(begin, end - begin + 1);
    std::string text = "Shader \"Test/Passes" + std::to_string(passes) + "\" {\nSubShader {\n";
    for (int i = 0; i < passes; ++i)
        text += pass;
    text += "}\n}\n";
    return LoadShaderText(text, error);
}
} // namespace ContentShadersForTests
