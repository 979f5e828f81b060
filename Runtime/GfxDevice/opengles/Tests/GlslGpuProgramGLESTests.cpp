/*
 * Checks how a combined GLSL source becomes a linked GL program: splitting it into stages, adding
 * lines to each stage, binding attributes, reflecting uniforms, caching uniform values and
 * applying packed ones. Tests on the scripted driver compare the GL calls and shader texts it
 * recorded; tests on a real context ask GL itself and skip when none can be started. In both
 * fixtures, Build passes the constructor an output whose pointers lead to the fixture's channels
 * and params, and the tests then read those. Device limits and extensions are scripted before
 * Start, because the capabilities are settled there, and Start has to come before Build.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/BufferDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/FakeDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/LogRecorderGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace GlslGpuProgramGLESTests
{
namespace
{
// The result carries no terminating zero, so the program has to take the length from the vector.
// An empty string gives an empty vector.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// The packed values the shader runtime hands over: index, 4 floats per vector, -1; the texture
// count and records; buffer records (parameter index, buffer id), -1.
std::vector<unsigned char> PackVectors(const std::vector<std::pair<int, std::vector<float>>>& values,
                                       const std::vector<GfxTextureParam>& textures = {},
                                       const std::vector<std::pair<int, uint32_t>>& buffers = {})
{
    std::vector<unsigned char> buffer;
    // Appends raw bytes in native order with no padding between fields. The reader has to walk the
    // same sequence of sizes, so a field added here must be added there too.
    auto put = [&](const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        buffer.insert(buffer.end(), bytes, bytes + size);
    };
    for (const auto& [index, floats] : values)
    {
        // This index is a position in the layout's vector list, not a GL location;
        // AppliedArrayValuesReachTheProgram looks it up that way.
        put(&index, sizeof(index));
        // Each value takes four floats whatever its real width: missing components stay zero and
        // extra ones are cut. {2.9f} is written as 2.9, 0, 0, 0.
        float four[4] = {};
        std::memcpy(four, floats.data(), sizeof(float) * std::min<size_t>(floats.size(), 4));
        put(four, sizeof(four));
    }
    const int end = -1;
    put(&end, sizeof(end));
    // The count is written even when it is zero, so the buffer records can still be found.
    // PackVectors({}) gives -1, 0, -1: the end of the vectors, no textures, the end of the
    // buffers.
    const int32_t textureCount = static_cast<int32_t>(textures.size());
    put(&textureCount, sizeof(textureCount));
    for (const GfxTextureParam& texture : textures)
        put(&texture, sizeof(texture));
    for (const auto& [index, id] : buffers)
    {
        put(&index, sizeof(index));
        put(&id, sizeof(id));
    }
    put(&end, sizeof(end));
    return buffer;
}

// Two stages sharing one uniform, with no #version and no precision line. Tests can therefore
// expect exactly two shader sources and see which lines were added to them.
const char* const kStages = "uniform vec4 c;\n"
                            "#ifdef VERTEX\n"
                            "attribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex * c; }\n"
                            "#endif\n"
                            "#ifdef FRAGMENT\n"
                            "void main() { gl_FragColor = c; }\n"
                            "#endif\n";

TEST(GlslShaderCacheGLES, NoCachePathIsSetSoThereIsNothingToClear)
{
    EXPECT_STREQ(GetShaderCachePathGLES(), "");
    EXPECT_FALSE(ClearShaderCacheGLES());
}

// ---- On the scripted driver ----
class GlslProgramFake : public FakeDeviceGLES
{
protected:
    // Needs Start to have run, since the constructor makes GL calls. Successive builds in one test
    // write into the same channels and params; nothing here resets them.
    std::unique_ptr<GlslGpuProgramGLES> Build(const std::string& source)
    {
        output.channelAssigns = &channels;
        output.params = &params;
        return std::make_unique<GlslGpuProgramGLES>(0, Bytes(source), output);
    }
    ChannelAssigns channels;
    GpuProgramParameters params;
    // Holds plain pointers to the two members above once Build has run, so it must not be used
    // beyond the fixture's life.
    CreateGpuProgramOutput output;
};

TEST_F(GlslProgramFake, CreatesAGeometryStageOnlyForAGeometryBlock)
{
    // Set before Start, which turns the extension list into the capability asserted below.
    driver.extensions = {"GL_EXT_geometry_shader"};
    Start(kGfxLevelES31AEP);
    ASSERT_TRUE(GetGraphicsCaps().gles.hasGeometryShader);
    const std::string geometryCall = "glCreateShader(" + std::to_string(GL_GEOMETRY_SHADER) + ")";

    auto plain = Build(kStages);
    EXPECT_TRUE(plain->IsSupported());
    EXPECT_FALSE(plain->HasStage(kShaderGeometry));
    EXPECT_EQ(driver.CountExact(geometryCall), 0);
    EXPECT_EQ(driver.shaderSources.size(), 2u);

    // Recorded sources pile up over builds, so they are dropped here. The call log is not: the
    // count of 1 below covers the whole test and belongs to the second build because the first
    // left it at 0.
    driver.shaderSources.clear();
    auto withGeometry = Build(std::string(kStages) + "#ifdef GEOMETRY\nvoid main() {}\n#endif\n");
    EXPECT_TRUE(withGeometry->HasStage(kShaderGeometry));
    EXPECT_EQ(driver.CountExact(geometryCall), 1);
}

TEST_F(GlslProgramFake, BindsBothPositionNamesToLocationZero)
{
    Start(kGfxLevelES3);
    auto program = Build("#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 in_POSITION0;\n"
                         "attribute vec4 in_TEXCOORD1;\nvoid main() {}\n#endif\n"
                         "#ifdef FRAGMENT\nvoid main() {}\n#endif\n");
    const std::string prefix = "glBindAttribLocation(" + std::to_string(program->GetProgram()) + ",";
    // The driver logs pointer arguments as "p", so the locations and their order are compared, not
    // the names. Both position names go to 0 and in_TEXCOORD1 goes to 4.
    EXPECT_EQ(driver.CallsOf({"glBindAttribLocation"}),
              (std::vector<std::string>{prefix + "0,p)", prefix + "0,p)", prefix + "4,p)"}));
    EXPECT_EQ(channels.GetSourceForTarget(0), kShaderChannelVertex);
    // Channel targets are numbered differently from attribute locations: texture coordinate 1 is
    // bound to location 4 but recorded under target 5.
    EXPECT_EQ(channels.GetSourceForTarget(5), kShaderChannelTexCoord1);
}

TEST_F(GlslProgramFake, FragmentStagesGetOnePrecisionLineAfterTheirHead)
{
    Start(kGfxLevelES3);
    // The #version and #extension lines stand outside the stage blocks, so they belong to both
    // stages and have to be repeated at the top of each.
    Build("#version 100\n#extension GL_EXT_x : enable\n"
          "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
          "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    ASSERT_EQ(driver.shaderSources.size(), 2u);
    EXPECT_EQ(driver.shaderSources[0].find("precision"), std::string::npos);
    // The added line follows the head because GLSL wants #version first and #extension before
    // other code. The blank line is the seam between the shared head and the stage's own text.
    EXPECT_EQ(driver.shaderSources[1], "#version 100\n#extension GL_EXT_x : enable\n\n"
                                       "precision highp float;\nvoid main() { gl_FragColor = vec4(1.0); }");

    driver.shaderSources.clear();
    // A fragment stage that already states a float precision is left as it is. With no head
    // either, the source sent equals the block's text exactly.
    Build("#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
          "#ifdef FRAGMENT\nprecision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    ASSERT_EQ(driver.shaderSources.size(), 2u);
    EXPECT_EQ(driver.shaderSources[1], "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }");
}

TEST_F(GlslProgramFake, WithoutHighpFragmentsTheAddedLineIsMediump)
{
    // GL reports zero range and zero precision for a fragment precision it does not support, which
    // is how the device learns that highp is missing.
    driver.highpRange[0] = driver.highpRange[1] = 0;
    driver.highpPrecision = 0;
    // The version string and the two integers are changed together so that the driver gives one
    // consistent answer, ES 2.0.
    driver.version = "OpenGL ES 2.0 Fake";
    driver.integers[GL_MAJOR_VERSION] = 2;
    driver.integers[GL_MINOR_VERSION] = 0;
    Start(kGfxLevelES2);
    ASSERT_FALSE(GetGraphicsCaps().gles.hasHighpFragment);
    Build(kStages);
    ASSERT_EQ(driver.shaderSources.size(), 2u);
    // rfind with position 0 tests for a prefix. The line has to precede the shared "uniform vec4
    // c", since ES fragment shaders have no default float precision and the declaration would not
    // compile without it.
    EXPECT_EQ(driver.shaderSources[1].rfind("precision mediump float;\n", 0), 0u) << driver.shaderSources[1];
}

TEST_F(GlslProgramFake, AdrenoAtES3DefinesItsWorkaroundInEveryStage)
{
    driver.renderer = "Adreno (TM) 530";
    Start(kGfxLevelES3);
    ASSERT_TRUE(GetGraphicsCaps().gles.isAdreno);
    Build("#version 300 es\n#ifdef VERTEX\nvoid main() {}\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n");
    ASSERT_EQ(driver.shaderSources.size(), 2u);
    // The define goes behind the head, as #version must stay first. In the fragment stage below it
    // also comes before the precision line.
    EXPECT_EQ(driver.shaderSources[0], "#version 300 es\n\n#define ORVANE_ADRENO_ES3 1\nvoid main() {}");
    EXPECT_EQ(driver.shaderSources[1],
              "#version 300 es\n\n#define ORVANE_ADRENO_ES3 1\nprecision highp float;\nvoid main() {}");
}

TEST_F(GlslProgramFake, OtherDevicesAndLevelsAreNotPatched)
{
    // The same renderer as in the test above, so the level alone decides: ES 3.0 gets the define,
    // ES 3.1 does not.
    driver.renderer = "Adreno (TM) 530";
    Start(kGfxLevelES31);
    Build(kStages);
    for (const std::string& source : driver.shaderSources)
        EXPECT_EQ(source.find("ORVANE_ADRENO_ES3"), std::string::npos);
}

TEST_F(GlslProgramFake, AFailedLinkLeavesTheProgramUnsupported)
{
    Start(kGfxLevelES3);
    // Set after Start because it is the answer to the program's own link, which happens in Build.
    driver.linkStatus = 0;
    auto program = Build(kStages);
    EXPECT_FALSE(program->IsSupported());
    // After a failed link the stages are not reported either, even though the source contains a
    // vertex block.
    EXPECT_FALSE(program->HasStage(kShaderVertex));
}

TEST_F(GlslProgramFake, VertexTexturesWithoutVertexUnitsCreateNoVertexShader)
{
    // With zero units, a vertex stage that samples a texture cannot run, so it is dropped before
    // glCreateShader is reached. The fragment stage is still created.
    driver.integers[GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS] = 0;
    Start(kGfxLevelES3);
    ASSERT_FALSE(GetGraphicsCaps().gles.hasVertexTextureUnits);
    auto program = Build("uniform sampler2D t;\n#ifdef VERTEX\nvoid main() { gl_Position = texture2D(t, vec2(0.0)); }"
                         "\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n");
    EXPECT_EQ(driver.CountExact("glCreateShader(" + std::to_string(GL_VERTEX_SHADER) + ")"), 0);
    EXPECT_EQ(driver.CountExact("glCreateShader(" + std::to_string(GL_FRAGMENT_SHADER) + ")"), 1);
}

TEST_F(GlslProgramFake, AnEmptySourceIsAnEmptySupportedProgram)
{
    Start(kGfxLevelES3);
    auto program = Build("");
    // Having no stages is not treated as a failure: no shader is created, yet the program counts
    // as supported.
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(driver.Count("glCreateShader"), 0);
}

// ---- The uniform cache ----
TEST_F(GlslProgramFake, ARepeatedValueCostsOneCallAndIntsCompareTheirFloatBits)
{
    Start(kGfxLevelES3);
    GpuProgramParameters layout;
    layout.AddVectorParam(3, Prismel::kShaderParamFloat, 4, "v", -1);
    layout.AddVectorParam(4, Prismel::kShaderParamInt, 2, "i", -1);
    UniformCacheGLES cache;
    cache.Create(&layout);
    const float a[4] = {1, 2, 3, 4};
    // Differs from a in the last component alone, so a comparison that stopped short of all four
    // floats would wrongly drop this update.
    const float b[4] = {1, 2, 3, 5};
    CachedUniform4(&cache, Prismel::kShaderParamFloat, 3, a);
    CachedUniform4(&cache, Prismel::kShaderParamFloat, 3, a);
    EXPECT_EQ(driver.Count("glUniform4fv"), 1);
    CachedUniform4(&cache, Prismel::kShaderParamFloat, 3, b);
    EXPECT_EQ(driver.Count("glUniform4fv"), 2);

    // 0.0 and -0.0 become the same integer but differ in their bits: both are sent.
    const float zero[2] = {0.0f, 1.9f};
    const float negativeZero[2] = {-0.0f, 1.9f};
    CachedUniform2(&cache, Prismel::kShaderParamInt, 4, zero);
    CachedUniform2(&cache, Prismel::kShaderParamInt, 4, zero);
    CachedUniform2(&cache, Prismel::kShaderParamInt, 4, negativeZero);
    // Three calls, two uploads: the exact repeat is dropped, while the change of sign goes
    // through. The cache therefore compares the floats as given, before they are converted to
    // integers.
    EXPECT_EQ(driver.Count("glUniform2iv"), 2);
    EXPECT_TRUE(driver.Called("glUniform2iv(4,1,p)"));
}

// Array elements lie above every single value's location: the cache must reach them, and a
// location past it is sent uncached instead of written past the block (ASan checks this).
TEST_F(GlslProgramFake, ArrayElementsHaveCacheSlots)
{
    Start(kGfxLevelES3);
    GpuProgramParameters layout;
    layout.AddVectorParam(0, Prismel::kShaderParamFloat, 4, "single", -1);
    // The array's base entry has no columns and shares location 1 with its first element, arr0,
    // which the loop adds next.
    layout.AddVectorParam(1, Prismel::kShaderParamFloat, 0, "arr", -1);
    for (int i = 0; i < 3; ++i)
        layout.AddVectorParam(1 + i, Prismel::kShaderParamFloat, 4, "arr" + std::to_string(i), -1);
    UniformCacheGLES cache;
    cache.Create(&layout);
    // The slot count is the highest location plus one, not the number of entries: five entries lie
    // at locations 0 to 3, which gives 4.
    EXPECT_EQ(cache.count, 4);

    const float value[4] = {7, 7, 7, 7};
    CachedUniform4(&cache, Prismel::kShaderParamFloat, 3, value);
    CachedUniform4(&cache, Prismel::kShaderParamFloat, 3, value);
    EXPECT_EQ(driver.Count("glUniform4fv"), 1);
    // Location 40 has no slot among the four, so nothing can be remembered and both equal calls
    // are sent: 1 + 2 = 3 uploads in total.
    CachedUniform4(&cache, Prismel::kShaderParamFloat, 40, value);
    CachedUniform4(&cache, Prismel::kShaderParamFloat, 40, value);
    EXPECT_EQ(driver.Count("glUniform4fv"), 3);
}

TEST_F(GlslProgramFake, AnAttributeBeyondTheDeviceLimitStopsBindingButStillLinks)
{
    // Leaves locations 0 to 3 usable, so texture coordinate 1 at location 4 is the first that does
    // not fit.
    driver.integers[GL_MAX_VERTEX_ATTRIBS] = 4;
    Start(kGfxLevelES3);
    ASSERT_EQ(GetGraphicsCaps().gles.maxVertexAttributes, 4);
    // Has to exist before Build to catch the message, which is logged during construction.
    LogRecorderGLES log;
    // Components in order: position (0), texcoord 0 (3), texcoord 1 (4: too high), texcoord 3.
    auto program = Build("#ifdef VERTEX\nattribute vec4 _glesVertex; attribute vec4 _glesMultiTexCoord0;\n"
                         "attribute vec4 _glesMultiTexCoord1; attribute vec4 _glesMultiTexCoord3;\n"
                         "void main() {}\n#endif\n#ifdef FRAGMENT\nvoid main() {}\n#endif\n");
    EXPECT_EQ(log.Count("Shader uses too many vertex attributes for this platform"), 1);
    const std::string prefix = "glBindAttribLocation(" + std::to_string(program->GetProgram()) + ",";
    // Binding stops at the first location that does not fit instead of skipping it, so texture
    // coordinate 3 gets no call either. The bindings already made stay in force and the link goes
    // ahead.
    EXPECT_EQ(driver.CallsOf({"glBindAttribLocation"}), (std::vector<std::string>{prefix + "0,p)", prefix + "3,p)"}));
    EXPECT_EQ(driver.Count("glLinkProgram"), 1);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_EQ(channels.GetSourceForTarget(5), -1);
}

TEST_F(GlslProgramFake, AppliedTexturesAndBuffersReachTheDevice)
{
    Start(kGfxLevelES3);
    // Records what the program hands to the device, so it must be in place before
    // ApplyGpuProgramGLES runs.
    BufferDeviceGLES device;
    auto program = Build(kStages);
    GpuProgramParameters layout;
    // The arguments are the binding, the name, the counter's binding and the counter's offset;
    // they return as 3, 1 and 8 in the recorded call below. Packed buffer records refer to these
    // entries by position, so {0, 7u} means buffer 7 for "data".
    layout.AddBufferParam(3, "data", 1, 8);
    layout.AddBufferParam(5, "other", -1, 0);
    const std::vector<unsigned char> packed =
        PackVectors({}, {{0, -1, TextureID(5)}, {1, 2, TextureID(9)}}, {{0, 7u}, {1, 0u}, {9, 4u}});
    program->ApplyGpuProgramGLES(layout, packed.data());
    ASSERT_EQ(device.textures.size(), 2u);
    EXPECT_EQ(device.textures[1].textureIndex, 1);
    EXPECT_EQ(device.textures[1].samplerIndex, 2);
    EXPECT_EQ(device.textures[1].texture.m_ID, 9u);
    // A zero buffer id and an index past the layout bind nothing.
    ASSERT_EQ(device.computeBuffers.size(), 1u);
    EXPECT_EQ(device.computeBuffers[0].id, 7u);
    EXPECT_EQ(device.computeBuffers[0].binding, 3);
    EXPECT_EQ(device.computeBuffers[0].counterBinding, 1);
    EXPECT_EQ(device.computeBuffers[0].counterOffset, 8);

    // Without textures the device is not asked at all.
    device.textures.clear();
    // Serves as a marker: if it is unchanged after the second apply, no texture call came in.
    device.textureStage = kShaderNone;
    const std::vector<unsigned char> none = PackVectors({});
    program->ApplyGpuProgramGLES(layout, none.data());
    EXPECT_EQ(device.textureStage, kShaderNone);
}

TEST(UniformCacheGLES, NoVectorsMeansNoSlots)
{
    GpuProgramParameters layout;
    // Matrices take no part in the sizing. Location 5 would otherwise ask for six slots, but with
    // no vector entries nothing is allocated.
    layout.AddMatrixParam(5, "m", 4, -1);
    UniformCacheGLES cache;
    cache.Create(&layout);
    EXPECT_EQ(cache.count, 0);
    EXPECT_EQ(cache.slots, nullptr);
}

// ---- On Mesa ----
class GlslProgramReal : public ::testing::Test
{
protected:
    // GTEST_SKIP in SetUp also keeps the test body from running, so the tests may rely on a live
    // context and on the output being wired up.
    void SetUp() override
    {
        GfxDeviceLevelGL level = kGfxLevelES3;
        if (!device.Start(level))
            GTEST_SKIP() << "no EGL context";
        output.channelAssigns = &channels;
        output.params = &params;
    }
    std::unique_ptr<GlslGpuProgramGLES> Build(const std::string& source)
    {
        return std::make_unique<GlslGpuProgramGLES>(0, Bytes(source), output);
    }
    // Declared first and therefore destroyed last among the members. Programs are locals of the
    // test bodies, so they are gone before the context is.
    RealDeviceGLES device;
    ChannelAssigns channels;
    GpuProgramParameters params;
    CreateGpuProgramOutput output;
};

// Each uniform is used, as the linker may drop unused ones from reflection. Indexing big with a
// uniform keeps all 150 elements active, where a constant index would let the driver shorten the
// array. pick is highp because the default int precision differs between the stages and a shared
// uniform must match. The shader comment puts in_POSITION0 into the text without declaring it,
// which is enough for that name to be bound as well.
const char* const kArrayProgram = "#version 300 es\n"
                                  "uniform vec4 arr[3];\nuniform vec4 big[150];\nuniform highp int pick;\n"
                                  "uniform mat4 mvp;\nuniform sampler2D tex;\n"
                                  "#ifdef VERTEX\n"
                                  "// in_POSITION0 is the other name of the position\n"
                                  "in vec4 _glesVertex;\nin vec3 _glesNormal;\n"
                                  "void main() { gl_Position = mvp * (_glesVertex + "
                                  "vec4(_glesNormal, 0.0) + big[pick]); }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "out vec4 color;\n"
                                  "void main() { color = arr[0] + arr[1] + arr[2] + texture(tex, vec2(0.5)); }\n"
                                  "#endif\n";

TEST_F(GlslProgramReal, BindsBothPositionNamesToLocationZeroAndTheirChannels)
{
    auto program = Build(kArrayProgram);
    ASSERT_TRUE(program->IsSupported());
    const uint32_t name = program->GetProgram();
    // Both position names were bound to 0; GL keeps the one the shader declares.
    EXPECT_EQ(device.api->glGetAttribLocation(name, "_glesVertex"), 0);
    EXPECT_EQ(device.api->glGetAttribLocation(name, "_glesNormal"), 2);
    EXPECT_EQ(channels.GetSourceForTarget(0), 0);
    EXPECT_EQ(channels.GetSourceForTarget(2), 1);
    // Bits 0 and 2 are set, for the position and the normal.
    EXPECT_EQ(channels.targetMask, 0b101u);
}

TEST_F(GlslProgramReal, ReflectsArraysElementByElementAndCutsAt99)
{
    auto program = Build(kArrayProgram);
    ASSERT_TRUE(program->IsSupported());
    const GpuProgramParameters::ValueParameter* base = params.FindVectorParam("arr");
    ASSERT_NE(base, nullptr);
    // Zero columns mark the entry for the whole array; the elements, named arr0 to arr2, carry the
    // real width of 4.
    EXPECT_EQ(base->colCount, 0);
    for (int i = 0; i < 3; ++i)
    {
        const GpuProgramParameters::ValueParameter* element = params.FindVectorParam("arr" + std::to_string(i));
        ASSERT_NE(element, nullptr) << i;
        EXPECT_EQ(element->colCount, 4);
        EXPECT_EQ(element->index,
                  device.api->glGetUniformLocation(program->GetProgram(), ("arr[" + std::to_string(i) + "]").c_str()));
    }
    // Of the 150 elements, 0 to 98 are reflected, 99 in all; the rest have no entry under their
    // own names.
    EXPECT_NE(params.FindVectorParam("big98"), nullptr);
    EXPECT_EQ(params.FindVectorParam("big99"), nullptr);
    ASSERT_EQ(params.GetMatrixParams().size(), 1u);
    EXPECT_EQ(params.GetMatrixParams()[0].name, "mvp");
    ASSERT_EQ(params.GetTextureParams().size(), 1u);
    EXPECT_EQ(params.GetTextureParams()[0].name, "tex");
    // Every element has a cache slot.
    int highest = 0;
    // Elements have their own locations, so the highest one may belong to an array element. Sizing
    // by the base entries would leave such elements without slots.
    for (const auto& parameter : params.GetVectorParams())
        highest = std::max(highest, parameter.index);
    EXPECT_EQ(program->uniformCache.count, highest + 1);
}

TEST_F(GlslProgramReal, ReflectsUniformBlockMembersByOffset)
{
    auto program = Build("#version 300 es\nlayout(std140) uniform Globals { vec4 a; vec4 list[2]; };\n"
                         "#ifdef VERTEX\nvoid main() { gl_Position = a + list[1]; }\n#endif\n"
                         "#ifdef FRAGMENT\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n#endif\n");
    ASSERT_TRUE(program->IsSupported());
    ASSERT_EQ(params.GetConstantBuffers().size(), 1u);
    EXPECT_EQ(params.GetConstantBuffers()[0].name, "Globals");
    // In std140 a vec4 takes 16 bytes and so does each element of a vec4 array: 16 + 2 * 16 = 48.
    EXPECT_EQ(params.GetConstantBuffers()[0].size, 48);
    const GpuProgramParameters::ValueParameter* a = params.FindVectorParam("a");
    const GpuProgramParameters::ValueParameter* second = params.FindVectorParam("list1");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(a->cbIndex, 0);
    EXPECT_EQ(a->index, 0);
    // For a block member the index is a byte offset, not a GL location: list starts at 16 and its
    // second element at 16 + 16 = 32.
    EXPECT_EQ(second->index, 32);
    // Block members are never uploaded one by one, so they take no cache slots.
    EXPECT_EQ(program->uniformCache.count, 0);
}

TEST(GlslProgramRealGeometry, ReadsTheGeometryInputTopology)
{
    RealDeviceGLES device;
    GfxDeviceLevelGL level = kGfxLevelES31AEP;
    // The capabilities are looked at only once Start has succeeded, which the order of the two
    // conditions ensures.
    if (!device.Start(level) || !GetGraphicsCaps().gles.hasGeometryShader)
        GTEST_SKIP() << "no geometry shaders";
    const std::string source = "#version 310 es\n"
                               "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                               "#ifdef GEOMETRY\n#extension GL_EXT_geometry_shader : require\n"
                               "layout(points) in;\nlayout(points, max_vertices = 1) out;\n"
                               "void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); }\n#endif\n"
                               "#ifdef FRAGMENT\nprecision mediump float;\nout vec4 color;\n"
                               "void main() { color = vec4(1.0); }\n#endif\n";
    // Neither channelAssigns nor params is set, so the constructor also has to work with an output
    // left at its defaults.
    CreateGpuProgramOutput output;
    GlslGpuProgramGLES program(0, Bytes(source), output);
    ASSERT_TRUE(program.IsSupported());
    EXPECT_TRUE(program.HasStage(kShaderGeometry));
    // Comes from "layout(points) in" in the geometry block, not from the output layout on the line
    // after it.
    EXPECT_EQ(program.geometryInputTopology, kPrimitivePoints);
}

TEST(GlslProgramRealCompute, ReflectsStorageBuffersByBindingWithTheirCounters)
{
    RealDeviceGLES device;
    GfxDeviceLevelGL level = kGfxLevelES31;
    if (!device.Start(level) || !GetGraphicsCaps().hasComputeShaders)
        GTEST_SKIP() << "no storage buffers";
    const std::string source =
        "#version 310 es\n"
        "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
        "#ifdef FRAGMENT\nprecision highp float;\n"
        "layout(std430, binding = 2) buffer Items { uint items[]; };\n"
        "layout(binding = 1, offset = 4) uniform atomic_uint Items_counter;\n"
        "layout(binding = 1, offset = 8) uniform atomic_uint Loose_counter;\n"
        "out vec4 color;\n"
        "void main() { uint i = atomicCounterIncrement(Items_counter) + atomicCounterIncrement(Loose_counter);\n"
        "  items[i] = 1u; color = vec4(1.0); }\n#endif\n";
    GpuProgramParameters params;
    CreateGpuProgramOutput output;
    output.params = &params;
    GlslGpuProgramGLES program(0, Bytes(source), output);
    ASSERT_TRUE(program.IsSupported());
    const auto& buffers = params.GetBufferParams();
    // The list is laid out by binding: entries 0 to 2 for the bindings up to the highest one used,
    // then one more for the counter without a buffer, which makes 4.
    ASSERT_EQ(buffers.size(), 4u);
    EXPECT_EQ(buffers[0].index, -1); // the gaps at bindings 0 and 1
    EXPECT_EQ(buffers[1].index, -1);
    EXPECT_EQ(buffers[2].name, "Items");
    EXPECT_EQ(buffers[2].index, 2);
    // Items_counter is matched to Items by its name without the "_counter" ending, and its binding
    // and offset are stored in the buffer's entry.
    EXPECT_EQ(buffers[2].counterIndex, 1);
    EXPECT_EQ(buffers[2].counterOffset, 4);
    EXPECT_EQ(buffers[3].name, "Loose");
    // Loose_counter has no buffer called Loose, so it gets an entry of its own with no buffer
    // binding and keeps its counter offset.
    EXPECT_EQ(buffers[3].index, -1);
    EXPECT_EQ(buffers[3].counterOffset, 8);
}

TEST_F(GlslProgramReal, MoreTexturesThanUnitsMarkTheProgramUnsupported)
{
    const std::string source = "#version 300 es\nuniform sampler2D a;\nuniform sampler2D b;\nuniform sampler2D c;\n"
                               "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                               "#ifdef FRAGMENT\nout highp vec4 color;\nvoid main() { color = texture(a, vec2(0.0)) + "
                               "texture(b, vec2(0.0)) + texture(c, vec2(0.0)); }\n#endif\n";
    output.shaderName = "Three";
    // Checks both sides of the limit: three textures fit three units exactly, while two units are
    // one too few.
    for (int units : {3, 2})
    {
        GetGraphicsCaps().maxTexImageUnits = units;
        // Clears the first pass's textures, which would otherwise still be in the list. Assigning
        // keeps the object's address, so output.params stays valid.
        params = GpuProgramParameters();
        LogRecorderGLES log;
        auto program = Build(source);
        // Reflection is complete in both passes; going over the limit changes the support flag and
        // logs a warning, but does not shorten the list.
        EXPECT_EQ(params.GetTextureParams().size(), 3u);
        EXPECT_EQ(program->IsSupported(), units == 3) << units;
        EXPECT_EQ(log.Count("Warning: Shader 'Three' exceeds the number of texture image units, marking as "
                            "unsupported."),
                  units == 3 ? 0 : 1);
    }
}

TEST_F(GlslProgramReal, ReflectedUniformBlocksAreToldToTheDevice)
{
    // The name lookup below needs this table. It is shared by the whole process, so another test
    // may have set it up already.
    if (!Prismel::CommonPropertyNames::IsInitialized())
        Prismel::CommonPropertyNames::StaticInitialize();
    // Must exist before Build, because the block is reported to the device while the program is
    // being constructed.
    BufferDeviceGLES gfx;
    auto program = Build("#version 300 es\nlayout(std140) uniform Lights { vec4 tint; vec4 more[2]; };\n"
                         "#ifdef VERTEX\nvoid main() { gl_Position = tint + more[1]; }\n#endif\n"
                         "#ifdef FRAGMENT\nout highp vec4 color;\nvoid main() { color = vec4(1.0); }\n#endif\n");
    ASSERT_TRUE(program->IsSupported());
    ASSERT_EQ(gfx.constantBuffers.size(), 1u);
    // Rules out a negative index first. Without this, the comparison below could also pass if both
    // lookups had failed with the same value.
    EXPECT_GE(gfx.constantBuffers[0].first, 0);
    EXPECT_EQ(gfx.constantBuffers[0].first, Prismel::GetFastPropertyIndexByName("Lights"));
    EXPECT_EQ(gfx.constantBuffers[0].second, 48);
}

TEST_F(GlslProgramReal, AppliedArrayValuesReachTheProgram)
{
    auto program = Build(kArrayProgram);
    ASSERT_TRUE(program->IsSupported());
    // These are positions in the vector list, which the packed format expects. The GL location is
    // the entry's own index, used further down to read the value back.
    int arr2 = -1, pick = -1;
    const auto& vectors = params.GetVectorParams();
    for (size_t i = 0; i < vectors.size(); ++i)
    {
        if (vectors[i].name == "arr2")
            arr2 = static_cast<int>(i);
        if (vectors[i].name == "pick")
            pick = static_cast<int>(i);
    }
    ASSERT_GE(arr2, 0);
    ASSERT_GE(pick, 0);
    const std::vector<unsigned char> values = PackVectors({{arr2, {0.25f, 0.5f, 0.75f, 1.0f}}, {pick, {2.9f}}});
    program->ApplyGpuProgramGLES(params, values.data());
    // Starts at a value the upload cannot produce here, so a query that wrote nothing would show
    // up.
    GLint picked = -1;
    device.api->glGetUniformiv(program->GetProgram(), vectors[pick].index, &picked);
    // Integers travel as floats in the packed data and are truncated on upload, so 2.9 arrives as
    // 2 and not as 3.
    EXPECT_EQ(picked, 2);
}
} // namespace

namespace
{
TEST(VertexDeclarationGLES, KeepsEveryChannelAndMapsFormatsToTheCallLayerOrder)
{
    VertexChannelsInfo info;
    // The fields are stream, byte offset, format and dimension, as the checks on the colour
    // channel below confirm.
    info.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    info.channels[kShaderChannelColor] = ChannelInfo{1, 12, kChannelFormatColor, 4};
    const VertexDeclarationGLES declaration(info);
    EXPECT_EQ(declaration.channels[kShaderChannelColor].stream, 1);
    EXPECT_EQ(declaration.channels[kShaderChannelColor].offset, 12);
    // A channel that was not described keeps its place in the table with dimension 0, so the table
    // can be indexed by channel without a search.
    EXPECT_EQ(declaration.channels[kShaderChannelNormal].dimension, 0);
    EXPECT_EQ(GetVertexFormatGLES(declaration.channels[kShaderChannelColor].format), kVertexFormatGLESColor);
    EXPECT_EQ(GetVertexFormatGLES(declaration.channels[kShaderChannelVertex].format), kVertexFormatGLESFloat);
}
} // namespace

namespace
{
TEST(GlslProgramNames, BuiltinUniformsAreReflectedUnderEngineNames)
{
    // For the light array, the index in the GLSL name moves to the end of the engine name:
    // [3].spotDirection becomes SpotDirection3. The last case simply loses its "hlslcc_zcmp"
    // prefix.
    const std::pair<const char*, const char*> cases[] = {
        {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
        {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
        {"_glesLightSource[3].spotDirection", "orvane_SpotDirection3"},
        {"_glesLightSource[0].diffuse", "orvane_LightColor0"},
        {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
        {"hlslcc_zcmpShadowMap", "ShadowMap"},
    };
    for (const auto& [glsl, engine] : cases)
    {
        const char* remapped = GetGLSLPropertyNameRemapGLES(glsl);
        ASSERT_NE(remapped, nullptr) << glsl;
        EXPECT_STREQ(remapped, engine);
    }
    // Null means there is no engine name to substitute, as for an ordinary material property.
    EXPECT_EQ(GetGLSLPropertyNameRemapGLES("_MainTex"), nullptr);
    // Light indices end at 3, so 4 is refused instead of being turned into a name.
    EXPECT_EQ(GetGLSLPropertyNameRemapGLES("_glesLightSource[4].diffuse"), nullptr);
}

TEST(GlslProgramNames, TheHeadIsLeadingSpaceAndPreprocessorLines)
{
    // In each case head and body joined give the whole text again, so nothing is lost in the
    // split. The cases cover CRLF line ends, a last line without a newline, and a #define after
    // code, which stays in the body because the head ends at the first line of code.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"  #version 300 es\n#define A\nvoid main(){}", "  #version 300 es\n#define A\n", "void main(){}"},
        {"#version 100\r\nx", "#version 100\r\n", "x"},
        {"#version 100", "#version 100", ""},
        {"void main(){}\n#define A\n", "", "void main(){}\n#define A\n"},
        {"", "", ""},
    };
    for (const auto& [text, head, body] : cases)
    {
        std::string gotHead, gotBody;
        FindProgramStart(text, &gotHead, &gotBody);
        EXPECT_EQ(gotHead, head) << text;
        EXPECT_EQ(gotBody, body) << text;
    }
}
} // namespace
} // namespace GlslGpuProgramGLESTests
