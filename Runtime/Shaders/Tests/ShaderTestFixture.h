#pragma once
// Test fixture for shader assets: the object model with the shader classes, the shader
// registries, a name registry in its manager slot, and shaders made from text the way the
// content build makes them (the build's compiler turns inline programs into a blob). No device
// is set unless a test sets one: every program type counts as usable then.
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class Object;
class ScriptMapper;

namespace ShaderTesting
{
class ShaderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A shader from authored text (inline GLSL programs compiled into its blob); the text must
    // compile. Awakened as a loaded shader is, so it is parsed.
    Shader& MakeShader(const std::string& text);
    // A shader holding the text as it stands, with no blob.
    Shader& MakeRawShader(const std::string& text);
    // The built-in error shader from content/shaders, installed as the default shader.
    Shader& InstallErrorShader();
    // Enters the shader into the name registry under the name.
    void Register(Shader& shader, const std::string& name);

    ScriptMapper* mapper = nullptr;
    // Registers further classes with the object model (set before SetUp runs).
    void (*extraRegistration)() = nullptr;
};

// The shader registries, graphics caps and pass context as at start, with a name registry in its
// manager slot (returned); for fixtures whose object model is already started. The stop undoes
// it after the object model is stopped.
ScriptMapper& StartShaderRegistries();
void StopShaderRegistries();
// A shader compiled from authored text as the content build compiles it, awakened as loaded.
Shader& MakeCompiledShader(const std::string& text);

// The text of a file in content/shaders.
std::string ReadBuiltinShaderSource(const std::string& fileName);
// A pass body with one vertex+fragment program that draws the colour (r, g, b, a).
std::string SolidColorProgram(float r, float g, float b, float a);

// The object's streamed bytes as a file holds them, and the streamed read of such bytes.
std::vector<uint8_t> WriteStreamed(Object& object);
void ReadStreamed(Object& object, const std::vector<uint8_t>& bytes);
// The shader's record as the content build stores it: its streamed bytes with the blob put in.
std::vector<uint8_t> RecordWithBlob(Shader& shader, const std::vector<uint8_t>& compressedBlob,
                                    uint32_t decompressedSize);
} // namespace ShaderTesting
