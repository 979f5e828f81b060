// Writes the seed inputs of the shader asset and name registry fuzz targets (run by hand with
// --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder).
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "tools/shader-compiler/ShaderCompiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace shaderfuzzseeds
{
// A seed file is one selector byte followed by the raw bytes. A failed open is a fatal failure
// that leaves this function only, so the later seeds are still tried.
void WriteSeed(const std::string& target, const std::string& name, uint8_t selector, const std::vector<uint8_t>& bytes)
{
    const std::string path = std::string(std::getenv("ORVANE_FUZZ_CORPUS")) + "/" + target + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(&selector, 1, 1, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A shader record as the content build stores it, from a built-in shader's source.
std::vector<uint8_t> Record(Shader& shader, const std::string& fileName)
{
    shadercompiler::CompiledShader compiled;
    std::string error;
    EXPECT_TRUE(
        shadercompiler::CompileShaderText(fileName, ShaderTesting::ReadBuiltinShaderSource(fileName), compiled, error));
    // The compiled text replaces what the shader held before, which is why one shader object can
    // serve for several records in a row.
    shader.SetScriptDontDirty(compiled.text);
    // The record carries the compressed blob together with the size it has once decompressed.
    return ShaderTesting::RecordWithBlob(shader, compiled.compressedBlob, static_cast<uint32_t>(compiled.blob.size()));
}

// Adds nothing to the fixture; it gives the writer a suite name of its own to be selected by.
class ShaderFuzzSeeds : public ShaderTesting::ShaderTest
{
};

// The DISABLED_ prefix keeps gtest from running this in a normal run, which matters because it
// writes files.
TEST_F(ShaderFuzzSeeds, DISABLED_Write)
{
    Shader& shader = MakeRawShader("");
    WriteSeed("shader_asset", "ui_default_streamed", 0, Record(shader, "UI-Default.shader"));
    WriteSeed("shader_asset", "error_shader_streamed", 0, Record(shader, "Internal-ErrorShader.shader"));
    std::vector<uint8_t> clear = Record(shader, "Internal-Clear.shader");
    WriteSeed("shader_asset", "clear_shader_safe", 2, clear);

    Shader& named = MakeRawShader("");
    mapper->AddShader(&named, "UI/Default");
    // The registered name need not match the shader's text: this object last took the text of
    // Internal-Clear.shader.
    mapper->AddShader(&shader, "Legacy Shaders/Diffuse");
    mapper->SetPreloadShaders(true);
    WriteSeed("settings_managers", "script_mapper_streamed", 16, ShaderTesting::WriteStreamed(*mapper));
    // The same mapper bytes as the seed before, with the selector 18 instead of 16, so the two
    // files differ in their first byte only.
    WriteSeed("settings_managers", "script_mapper_safe", 16 | 2, ShaderTesting::WriteStreamed(*mapper));
}
} // namespace shaderfuzzseeds
