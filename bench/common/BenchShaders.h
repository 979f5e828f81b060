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

#include <string>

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

// Compiles shader text and makes the shader; null when either fails.
inline Shader* CompileBenchShader(const char* name, const char* text)
{
    shadercompiler::CompiledShader compiled;
    std::string error;
    if (!shadercompiler::CompileShaderText(name, text, compiled, error))
        return nullptr;
    return MakeBenchShader(compiled);
}

// One pass with the given tags drawing its triangles in one colour (a GLSL vec4) at the MVP
// matrix, depth tested and written, nothing culled.
inline std::string BenchFlatShader(const char* name, const char* tags, const char* colour)
{
    return std::string("Shader \"") + name + "\" { SubShader { Pass { " + tags + R"(ZTest LEqual ZWrite On Cull Off
Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex
"#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out highp vec4 color;
void main() { color = )" +
           colour + R"(; }
#endif
" } }
Program "fp" { SubProgram "gles3 " { "#version 300 es" } }
} } })";
}

// The flat shader in orange, untagged.
inline const std::string kBenchFlatShader = BenchFlatShader("Bench/Flat", "", "vec4(1.0, 0.5, 0.25, 1.0)");
