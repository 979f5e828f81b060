// Shaders for the GLES benchmarks: the object model with the material class, started once per
// program, and a shader object made from the shader compiler's output as the content builder
// stores it.
#pragma once

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "tools/shader-compiler/ShaderCompiler.h"

inline void StartBenchShaderRuntime()
{
    static bool started = []
    {
        InitializeObjectModel(&RegisterClass_Material);
        return true;
    }();
    (void)started;
    InitializeBuiltinShaderParamNames();
    shadercompiler::InitializeShaderCompiler();
}

// Null when the text does not set up a shader with at least one pass.
inline Shader* MakeBenchShader(const shadercompiler::CompiledShader& compiled)
{
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    shader->Reset();
    shader->SetSubProgramBlob(compiled.blob.data(), compiled.blob.size());
    if (!shader->SetScript(compiled.text) || shader->GetPrismelShader()->GetPassCount() < 1)
    {
        DestroySingleObject(shader);
        return nullptr;
    }
    return shader;
}
