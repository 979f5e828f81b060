/*
 * Sets up and tears down the global state that shader tests run in, and turns shader text into
 * live Shader objects. SetUp starts the object model and then the shader registries, keeping the
 * ScriptMapper that Register later adds shaders to. Shader text either goes through the compiler
 * or is handed to the Shader as it stands. The streaming helpers move an object's serialized form
 * to and from plain byte vectors, and RecordWithBlob builds on the writing one.
 */
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/PrismelStaticInit.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "tools/content-builder/ShaderRecords.h"
#include "tools/serialized-file/SerializedFileWriter.h"
#include "tools/shader-compiler/ShaderCompiler.h"

#include <fstream>
#include <sstream>

namespace ShaderTesting
{
// Resets the shared shader state before producing a new mapper, then puts that mapper in the
// manager context, so lookups through the context and the returned reference reach the same
// object.
ScriptMapper& StartShaderRegistries()
{
    Prismel::RestartShaderRegistriesForTests();
    ResetGraphicsCapsForTests();
    ResetSharedPassContextForTests();
    Shader::ResetForTests();
    auto* mapper =
        static_cast<ScriptMapper*>(Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    return *mapper;
}

void StopShaderRegistries()
{
    // The shaders' own clean-up, as the engine's graphics shut-down runs it.
    Shader::CleanupShaders();
    Shader::ResetForTests();
    ResetSharedPassContextForTests();
    ResetGraphicsCapsForTests();
}

void ShaderTest::SetUp()
{
    ObjectModelTesting::StartObjectModel(extraRegistration);
    mapper = &StartShaderRegistries();
}

// The object model stops while the shader registries are still in place; their clean-up and resets
// follow.
void ShaderTest::TearDown()
{
    ObjectModelTesting::StopObjectModel();
    StopShaderRegistries();
}

// Skips the compiler and sets no subprogram blob, so the text must already carry its programs
// inline, in the form SolidColorProgram writes.
Shader& ShaderTest::MakeRawShader(const std::string& text)
{
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScriptDontDirty(text);
    shader->AwakeFromLoadThreaded();
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *shader;
}

Shader& ShaderTest::MakeShader(const std::string& text)
{
    return MakeCompiledShader(text);
}

// A failed compile is recorded with the compiler's message but does not stop the function, so a
// Shader is still returned. Text and blob are both set before the two awake calls, which load from
// them.
Shader& MakeCompiledShader(const std::string& text)
{
    shadercompiler::CompiledShader compiled;
    std::string error;
    EXPECT_TRUE(shadercompiler::CompileShaderText("test.shader", text, compiled, error)) << error;
    auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScriptDontDirty(compiled.text);
    shader->SetSubProgramBlob(compiled.blob.data(), compiled.blob.size());
    shader->AwakeFromLoadThreaded();
    shader->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *shader;
}

Shader& ShaderTest::InstallErrorShader()
{
    Shader& shader = MakeShader(ReadBuiltinShaderSource("Internal-ErrorShader.shader"));
    Shader::SetDefaultForTests(&shader);
    return shader;
}

void ShaderTest::Register(Shader& shader, const std::string& name)
{
    mapper->AddShader(&shader, name);
}

// A file that cannot be opened yields an empty string, not an error.
std::string ReadBuiltinShaderSource(const std::string& fileName)
{
    std::ifstream file(std::string(ORVANE_SHADER_SOURCE_DIR) + "/" + fileName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One GLSL string holds both stages, split by VERTEX and FRAGMENT, so "fp" needs only a version
// line. The colour is printed into the source: 1, 0, 0.5, 1 becomes vec4(1, 0, 0.5, 1).
std::string SolidColorProgram(float r, float g, float b, float a)
{
    std::ostringstream text;
    text << "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex\n\"#version 100\n"
            "uniform highp mat4 glstate_matrix_mvp;\n#ifdef VERTEX\nattribute highp vec4 _glesVertex;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef FRAGMENT\n"
            "void main() { gl_FragColor = vec4("
         << r << ", " << g << ", " << b << ", " << a
         << "); }\n#endif\n\" } }\nProgram \"fp\" { SubProgram \"gles \" { \"#version 100\n\" } }\n";
    return text.str();
}
std::vector<uint8_t> WriteStreamed(Object& object)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(memory);
    object.VirtualRedirectTransfer(writer);
    // Finish the cached write before copying, so that the vector receives the complete output.
    cache.CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void ReadStreamed(Object& object, const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> stored;
    stored.assign(bytes.begin(), bytes.end());
    MemoryCacheReader memory(stored);
    StreamedBinaryRead<false> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    // The readable range is the whole buffer, from 0 to its size.
    cache.InitRead(memory, 0, stored.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

std::vector<uint8_t> RecordWithBlob(Shader& shader, const std::vector<uint8_t>& compressedBlob,
                                    uint32_t decompressedSize)
{
    SerializedFileDescription description;
    description.objects.emplace_back();
    // The same ID is given to the record below, tying it to this object.
    description.objects.back().localID = 1;
    description.objects.back().bytes = WriteStreamed(shader);
    ContentShader record;
    record.localID = 1;
    record.compressedBlob = compressedBlob;
    record.decompressedSize = decompressedSize;
    std::string error;
    // The blob is put into the description's object, so the result is read back from there and not
    // from the record.
    EXPECT_TRUE(PutShaderBlobIntoRecord(description, record, shader.GetDependencies().size(), error)) << error;
    return description.objects.back().bytes;
}
} // namespace ShaderTesting
