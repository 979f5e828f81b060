// Compiled program blobs: what the shader compiler writes decodes to the same program, and
// damaged or foreign bytes are refused.
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuPrograms/GpuProgramLoad.h"
#include "Runtime/Shaders/PrismelStaticInit.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "tools/shader-compiler/GpuProgramBlobWriter.h"
#include "tools/shader-compiler/ShaderCompiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gpuprogramloadtests
{
using shadercompiler::BlobEntry;

// Bytes come from WriteGpuProgramBlob or from the shader compiler, are sometimes altered, and go
// back through Load. Writer and reader are separate code, so these tests pin the layout they must
// agree on: changing one without the other shows up here.
class GpuProgramBlob : public ::testing::Test
{
protected:
    // Runs before each test, so names that one test registers do not carry over into the next.
    void SetUp() override { Prismel::RestartShaderRegistriesForTests(); }

    // The reader takes a begin and a one-past-the-end pointer, so an empty vector becomes an empty
    // range. Null means the blob was refused.
    static std::unique_ptr<Prismel::ParserSubProgram> Load(const std::vector<uint8_t>& blob)
    {
        return Prismel::LoadGpuProgramFromData(blob.data(), blob.data() + blob.size());
    }

    // An entry that fills every list of the format, so a test can spoil one field and know that
    // the rest still loads. The size 999 and the name "ignored" sit in the first constant-buffer
    // record, where neither matters.
    static BlobEntry FullEntry()
    {
        BlobEntry entry;
        entry.programType = kShaderGpuProgramGLES3;
        entry.keywords = {"FOG_LINEAR", "ALPHA_ON"};
        entry.code = "#version 300 es\nvoid main() {}";
        // Bit 7 belongs to no binding below, so finding it in the decoded channelMask proves that
        // this field is merged in.
        entry.channelSourceBits = 1u << 7;
        // Pairs of channel and component: {2, 1} feeds component 1 from channel 2 and is read back
        // as source[1] == 2.
        entry.bindings = {{0, 0}, {2, 1}};
        shadercompiler::BlobConstantBuffer loose;
        loose.name = "ignored";
        loose.size = 999;
        loose.parameters = {{"_Color", 0, 1, 4, false, 3}, {"_Mat", 0, 4, 4, true, 5}};
        shadercompiler::BlobConstantBuffer block;
        block.name = "Globals";
        block.size = 100;
        block.parameters = {{"_Inside", 0, 1, 2, false, 16}};
        entry.constantBuffers = {loose, block};
        // After the name come the kind, the bind index and an extra word. Kinds 0, 1 and 2 decode
        // to a texture, a constant-buffer binding and a buffer; the entry of kind 9 must be passed
        // over without refusing the blob.
        entry.resources = {{"_MainTex", 0, 1, 0xFFFFFF00u | 2u},
                           {"_Cube", 0, 2, 3u * 256u + 4u},
                           {"Globals", 1, 4, 0},
                           {"_Data", 2, 6, 0},
                           {"_Unknown", 9, 0, 0}};
        return entry;
    }
};

TEST_F(GpuProgramBlob, AWrittenEntryDecodesToTheSameProgram)
{
    const std::vector<uint8_t> blob = shadercompiler::WriteGpuProgramBlob(FullEntry());
    // The type can be asked for without decoding the program; both ways must give the same answer.
    EXPECT_EQ(Prismel::GetGpuProgramTypeFromData(blob.data(), blob.data() + blob.size()), kShaderGpuProgramGLES3);
    std::unique_ptr<Prismel::ParserSubProgram> sub = Load(blob);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->gpuProgramType, kShaderGpuProgramGLES3);
    EXPECT_TRUE(sub->keywords.IsEnabled(keywords::Create("FOG_LINEAR")));
    EXPECT_TRUE(sub->keywords.IsEnabled(keywords::Create("ALPHA_ON")));
    EXPECT_EQ(sub->keywords.CountEnabled(), 2);
    EXPECT_EQ(std::string(sub->programCode.begin(), sub->programCode.end()), "#version 300 es\nvoid main() {}");
    EXPECT_EQ(sub->bindChannels.source[0], 0);
    EXPECT_EQ(sub->bindChannels.source[1], 2);
    EXPECT_EQ(sub->bindChannels.componentMask, 3u);
    // Bits 0 and 2 come from the two bindings, bit 7 from channelSourceBits.
    EXPECT_EQ(sub->bindChannels.channelMask, (1u << 0) | (1u << 2) | (1u << 7));
    // The first constant-buffer record is the loose list; the second a buffer of its own.
    ASSERT_EQ(sub->vectorParams.size(), 1u);
    EXPECT_EQ(sub->vectorParams[0].name, "_Color");
    EXPECT_EQ(sub->vectorParams[0].index, 3);
    EXPECT_EQ(sub->vectorParams[0].dimension, 4);
    ASSERT_EQ(sub->matrixParams.size(), 1u);
    EXPECT_EQ(sub->matrixParams[0].rowCount, 4);
    ASSERT_EQ(sub->constantBuffers.size(), 1u);
    EXPECT_EQ(sub->constantBuffers[0].name, "Globals");
    EXPECT_EQ(sub->constantBuffers[0].size, 100);
    ASSERT_EQ(sub->constantBuffers[0].vectorParams.size(), 1u);
    EXPECT_EQ(sub->constantBuffers[0].vectorParams[0].dimension, 2);
    // Textures: dimension in the low byte, the sampler above (all ones: none).
    ASSERT_EQ(sub->textureParams.size(), 2u);
    // _MainTex carries 0xFFFFFF02: low byte 2 is the dimension, and the 24 bits above are all
    // ones, which reads as sampler -1. _Cube carries 3 * 256 + 4 = 772: dimension 4 and sampler 3.
    EXPECT_EQ(sub->textureParams[0].dimension, kTexDim2D);
    EXPECT_EQ(sub->textureParams[0].samplerIndex, -1);
    EXPECT_EQ(sub->textureParams[1].dimension, kTexDimCUBE);
    EXPECT_EQ(sub->textureParams[1].samplerIndex, 3);
    // "Globals" is in the blob twice: as a constant-buffer record with its contents, and as a
    // resource that gives its bind index, 4.
    ASSERT_EQ(sub->constantBufferBindings.size(), 1u);
    EXPECT_EQ(sub->constantBufferBindings[0].index, 4);
    ASSERT_EQ(sub->bufferParams.size(), 1u);
    EXPECT_EQ(sub->bufferParams[0].index, 6);
}

TEST_F(GpuProgramBlob, TruncatedForeignAndDamagedBlobsAreRefused)
{
    // The entry ends in resource records, so a cut at any length takes away something the reader
    // still needs. Size 0 covers the empty range.
    const std::vector<uint8_t> blob = shadercompiler::WriteGpuProgramBlob(FullEntry());
    // Every prefix short of the whole blob is refused.
    for (size_t size = 0; size < blob.size(); ++size)
    {
        const std::vector<uint8_t> prefix(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(Load(prefix), nullptr) << size;
    }
    std::vector<uint8_t> foreign = blob;
    // One flipped bit in the first byte is enough: both the full reader and the type query have to
    // check the start of the blob.
    foreign[0] ^= 1;
    EXPECT_EQ(Load(foreign), nullptr);
    EXPECT_EQ(Prismel::GetGpuProgramTypeFromData(foreign.data(), foreign.data() + foreign.size()), 0);
    // Seven bytes are one short of two 32-bit words, so the type query must check the length
    // before it reads.
    EXPECT_EQ(Prismel::GetGpuProgramTypeFromData(blob.data(), blob.data() + 7), 0);

    // The last string with its length and text but not its padding.
    BlobEntry entry;
    entry.programType = kShaderGpuProgramGLES;
    entry.resources = {{"_T", 5, 0, 0}};
    std::vector<uint8_t> tail = shadercompiler::WriteGpuProgramBlob(entry);
    // ... "_T" then 2 padding bytes, then kind, bind and extra words: cut right after the text.
    tail.resize(tail.size() - 12 - 2);
    EXPECT_EQ(Load(tail), nullptr);
    std::string text;
    // What is left at the end is the string's 4-byte length and its 2 characters, so 6 bytes back
    // is where the string starts. ReadString must fail although the whole text is there.
    const uint8_t* cursor = tail.data() + tail.size() - 6;
    EXPECT_FALSE(Prismel::ReadString(cursor, tail.data() + tail.size(), text));

    // A count that cannot fit the bytes left, and a binding past the known components.
    BlobEntry counted;
    counted.keywords = {"A"};
    std::vector<uint8_t> huge = shadercompiler::WriteGpuProgramBlob(counted);
    // Raises three bytes of a count while the blob stays as short as before; the reader has to
    // compare the count with the bytes left before it loops or allocates by it.
    huge[20] = 0xFF;
    huge[21] = 0xFF;
    huge[22] = 0xFF;
    EXPECT_EQ(Load(huge), nullptr);
    BlobEntry badBinding;
    // Component 28 is refused here while the channel, 2, is fine; the next case turns it round,
    // with channel 32 having no bit in a 32-bit mask.
    badBinding.bindings = {{2, 28}};
    EXPECT_EQ(Load(shadercompiler::WriteGpuProgramBlob(badBinding)), nullptr);
    badBinding.bindings = {{32, 0}};
    EXPECT_EQ(Load(shadercompiler::WriteGpuProgramBlob(badBinding)), nullptr);

    // A parameter type past the known ones, in the loose record and in a named block.
    for (uint32_t type : {6u, 772u, 0xFFFFFFFFu})
    {
        // 6 is the first value past the range. 772 is 0x304, whose low byte 4 would pass if just
        // that byte were checked, and 0xFFFFFFFF is -1 when read as signed, which an upper bound
        // alone would let through.
        BlobEntry badType = FullEntry();
        badType.constantBuffers[0].parameters[1].type = type;
        EXPECT_EQ(Load(shadercompiler::WriteGpuProgramBlob(badType)), nullptr) << type;
        badType = FullEntry();
        badType.constantBuffers[1].parameters[0].type = type;
        EXPECT_EQ(Load(shadercompiler::WriteGpuProgramBlob(badType)), nullptr) << type;
    }
    BlobEntry lastType = FullEntry();
    // 5 is the highest type accepted, so this fixes the boundary from the other side.
    lastType.constantBuffers[0].parameters[0].type = 5;
    EXPECT_NE(Load(shadercompiler::WriteGpuProgramBlob(lastType)), nullptr);
}

// A constant buffer is bound whole: a size no device binds (or a negative one) refuses the
// blob when it is read, before anything sizes a buffer by it.
TEST_F(GpuProgramBlob, AConstantBufferLargerThanADeviceBindsRefusesTheBlob)
{
    // The limit is inclusive: 65536 loads and 65537 does not. -1 is written as 0xFFFFFFFF and has
    // to be refused as a negative size.
    const struct
    {
        int size;
        bool loads;
    } cases[] = {{0, true}, {16, true}, {65536, true}, {65537, false}, {0x7FFFFFFF, false}, {-1, false}};
    for (const auto& c : cases)
    {
        BlobEntry entry = FullEntry();
        entry.constantBuffers[1].size = static_cast<uint32_t>(c.size);
        std::unique_ptr<Prismel::ParserSubProgram> sub = Load(shadercompiler::WriteGpuProgramBlob(entry));
        EXPECT_EQ(sub != nullptr, c.loads) << c.size;
        if (sub)
        {
            EXPECT_EQ(sub->constantBuffers.at(0).size, c.size);
        }
    }
    // The loose record's size means nothing and is never checked.
    BlobEntry loose = FullEntry();
    // The same size in the second record refuses the blob, as the table above shows.
    loose.constantBuffers[0].size = 0x7FFFFFFF;
    EXPECT_NE(Load(shadercompiler::WriteGpuProgramBlob(loose)), nullptr);
}

// An empty resource list is valid, and what stands before it in the blob must still arrive.
TEST_F(GpuProgramBlob, AnEntryWithoutResourcesLoadsWithEverythingBefore)
{
    BlobEntry entry;
    entry.programType = kShaderGpuProgramGLES;
    entry.code = "x";
    entry.bindings = {{3, 4}};
    std::unique_ptr<Prismel::ParserSubProgram> sub = Load(shadercompiler::WriteGpuProgramBlob(entry));
    ASSERT_NE(sub, nullptr);
    // The one-character program has size 1: no padding is counted as code.
    EXPECT_EQ(sub->programCode.size(), 1u);
    EXPECT_EQ(sub->bindChannels.source[4], 3);
    EXPECT_TRUE(sub->textureParams.empty());
}

TEST_F(GpuProgramBlob, TheCompilerRewritesInlineProgramsIntoIndexedEntries)
{
    // The "vp" program holds both stages behind #ifdef, with keywords and bindings; the "fp"
    // program is a bare version line. The quoted source starts on a new line after the Bind
    // statements, which is why the text searched for below has a newline before the index.
    const std::string text = "Shader \"T\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles3 \" {"
                             " Keywords { \"KW_A\" } Bind \"vertex\" Vertex Bind \"color\" Color\n"
                             "\"#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                             "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n\" } }"
                             " Program \"fp\" { SubProgram \"gles3 \" { \"#version 300 es\" } } } } }";
    shadercompiler::CompiledShader compiled;
    std::string error;
    ASSERT_TRUE(shadercompiler::CompileShaderText("t.shader", text, compiled, error)) << error;
    ASSERT_EQ(compiled.entries.size(), 2u);
    // Only the quoted source is replaced; the Keywords and Bind statements before it stay in the
    // text. Indices count up in the order the programs appear.
    EXPECT_NE(compiled.text.find("Color\nGpuProgramIndex 0 }"), std::string::npos) << compiled.text;
    EXPECT_NE(compiled.text.find("{ GpuProgramIndex 1 }"), std::string::npos) << compiled.text;
    EXPECT_EQ(compiled.text.find("#ifdef"), std::string::npos);

    std::unique_ptr<Prismel::ParserSubProgram> vertex = Load(compiled.entries[0]);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(vertex->gpuProgramType, kShaderGpuProgramGLES3);
    EXPECT_TRUE(vertex->keywords.IsEnabled(keywords::Create("KW_A")));
    EXPECT_EQ(std::string(vertex->programCode.begin(), vertex->programCode.begin() + 15), "#version 300 es");
    EXPECT_EQ(vertex->bindChannels.source[0], 0); // vertex channel to the vertex component
    EXPECT_EQ(vertex->bindChannels.source[1], 2); // colour channel to the colour component
    std::unique_ptr<Prismel::ParserSubProgram> fragment = Load(compiled.entries[1]);
    ASSERT_NE(fragment, nullptr);
    EXPECT_EQ(fragment->gpuProgramType, kShaderGpuProgramGLES3);
    // The version line alone gives an entry with a type but no code, since the vertex entry
    // already carries both stages.
    EXPECT_TRUE(fragment->programCode.empty());

    // The framing: a count, then (offset, length) per entry.
    ASSERT_GE(compiled.blob.size(), 20u);
    // Five words: the count and two pairs, 20 bytes in all. The first entry therefore starts at
    // 20, and the second right behind it, at 20 plus the first one's length.
    uint32_t words[5];
    std::memcpy(words, compiled.blob.data(), sizeof(words));
    EXPECT_EQ(words[0], 2u);
    EXPECT_EQ(words[1], 20u);
    EXPECT_EQ(words[2], compiled.entries[0].size());
    EXPECT_EQ(words[3], 20u + compiled.entries[0].size());
    EXPECT_FALSE(compiled.compressedBlob.empty());
}

TEST_F(GpuProgramBlob, TheCompilerRefusesUnknownVersionsAndMissingStagesWithFileAndLine)
{
    // Each want is a prefix of the message, so the wording after it may change without failing the
    // test.
    struct Case
    {
        std::string program;
        std::string want;
    } cases[] = {
        {"\"#version 330\n#ifdef VERTEX\nx\n#endif\n#ifdef FRAGMENT\ny\n#endif\n\"", "t.shader:2: GLSL version '330'"},
        {"\"#version 300 es\n#ifdef VERTEX\nx\n#endif\n\"", "t.shader:2: a program needs both"},
    };
    for (const Case& c : cases)
    {
        const std::string text =
            "Shader \"T\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles3 \" {\n" + c.program + " } } } } }";
        shadercompiler::CompiledShader compiled;
        std::string error;
        EXPECT_FALSE(shadercompiler::CompileShaderText("t.shader", text, compiled, error));
        EXPECT_EQ(error.substr(0, c.want.size()), c.want);
    }
    // Source without a version line counts as version 100, leading spaces are skipped, and 0 is
    // the answer for a version that is not supported.
    struct VersionCase
    {
        const char* code;
        int type;
    } versions[] = {{"void main() {}", 5},  {"#version 100\n", 5},  {"  #version 300 es\n", 4},
                    {"#version 310 es", 3}, {"#version 320 es", 2}, {"#version 150", 0}};
    for (const VersionCase& v : versions)
        EXPECT_EQ(shadercompiler::ProgramTypeFromVersion(v.code), v.type) << v.code;
}

// Runs the real shader sources through compiler and reader, so a shader that no longer compiles,
// or an entry that cannot be read back, fails here by name.
TEST_F(GpuProgramBlob, EveryAuthoredShaderCompilesAndItsEntriesDecode)
{
    for (const char* name : {"Internal-ErrorShader", "Internal-Clear", "UI-Default"})
    {
        shadercompiler::CompiledShader compiled;
        std::string error;
        ASSERT_TRUE(shadercompiler::CompileShaderFile(std::string(ORVANE_SHADER_SOURCE_DIR) + "/" + name + ".shader",
                                                      compiled, error))
            << error;
        EXPECT_FALSE(compiled.entries.empty()) << name;
        for (const std::vector<uint8_t>& entry : compiled.entries)
        {
            std::unique_ptr<Prismel::ParserSubProgram> sub = Load(entry);
            ASSERT_NE(sub, nullptr) << name;
            EXPECT_TRUE(sub->gpuProgramType == kShaderGpuProgramGLES || sub->gpuProgramType == kShaderGpuProgramGLES3)
                << name;
        }
    }
}
} // namespace gpuprogramloadtests
