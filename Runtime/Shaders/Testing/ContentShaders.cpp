#include "Runtime/Shaders/Testing/ContentShaders.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/shader-compiler/ShaderCompiler.h"

namespace ContentShadersForTests
{
void InitializeRegistries()
{
    shadercompiler::InitializeShaderCompiler();
}

Shader* LoadContentShader(const char* fileName, std::string* error)
{
    InitializeRegistries();
    shadercompiler::CompiledShader compiled;
    std::string reason;
    if (!shadercompiler::CompileShaderFile(std::string(ORVANE_SHADER_SOURCE_DIR) + "/" + fileName + ".shader", compiled,
                                           reason))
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
} // namespace ContentShadersForTests
