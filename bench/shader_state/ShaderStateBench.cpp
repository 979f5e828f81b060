// One pass application on Mesa's OpenGL ES device: programs found for the keywords, values of
// 8 vectors, 2 matrices and 4 textures packed and uploaded, blend, depth, raster and stencil
// set (ApplyShaderState), against the same GL calls issued raw on the same context. Two
// materials alternate so every value changes each time. Then value packing against a copy of
// the packed bytes, and variant choice over 64 variants against a plain popcount loop.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderState.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/common/GlesBenchDevice.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// The arrays feed the uniform declarations, the material properties and the raw location lookups,
// so those three stay in step. The two main bodies in ProgramText spell the names out literally,
// so a renamed or added entry needs an edit there too.
const char* const kVectorNames[8] = {"_V0", "_V1", "_V2", "_V3", "_V4", "_V5", "_V6", "_V7"};
const char* const kMatrixNames[2] = {"_M0", "_M1"};
const char* const kTextureNames[4] = {"_T0", "_T1", "_T2", "_T3"};

// Builds one source for both stages: the uniforms stand ahead of the #ifdef blocks, so vertex and
// fragment code share the declarations. Each uniform is used in one of the two main bodies, _V0 to
// _V3 and the matrices in the vertex one, the rest in the fragment one. A uniform left unused
// could be dropped by the linker, and its location would then be -1.
std::string ProgramText()
{
    // GLSL ES requires the version directive on the very first line, so nothing may be put ahead
    // of it.
    std::string text = "#version 300 es\n";
    for (const char* name : kVectorNames)
        text += std::string("uniform highp vec4 ") + name + ";\n";
    for (const char* name : kMatrixNames)
        text += std::string("uniform highp mat4 ") + name + ";\n";
    for (const char* name : kTextureNames)
        text += std::string("uniform highp sampler2D ") + name + ";\n";
    text +=
        "#ifdef VERTEX\nin highp vec4 _glesVertex;\nvoid main() { gl_Position = _M0 * _M1 * _glesVertex + _V0 + _V1 "
        "+ _V2 + _V3; }\n#endif\n#ifdef FRAGMENT\nout highp vec4 color;\nvoid main() { color = _V4 + _V5 + _V6 + "
        "_V7 + texture(_T0, vec2(0.5)) + texture(_T1, vec2(0.5)) + texture(_T2, vec2(0.5)) + texture(_T3, "
        "vec2(0.5)); }\n#endif\n";
    return text;
}

// Construction stops at the first step that fails and leaves ok false and state null, so the
// members below may be used only after ok has been checked.
struct Scene : GlesBenchDevice
{
    std::unique_ptr<Prismel::ShaderState> state;
    ShaderPropertySheet materials[2];
    // Fixed ids picked here; the upload, the materials and the destructor refer to the textures by
    // them, and BM_RawGLESShaderState turns them into GL names.
    TextureID textures[4] = {TextureID(301), TextureID(302), TextureID(303), TextureID(304)};
    bool ok = false;

    Scene()
    {
        InitializeBuiltinShaderParamNames();
        if (!Prismel::CommonPropertyNames::IsInitialized())
            Prismel::CommonPropertyNames::StaticInitialize();
        keywords::Initialize();
        if (!OpenGlesDevice(64, 64))
            return;
        // A single RGBA texel of 4 bytes, uploaded alike to all four textures: what differs
        // between materials is which texture is bound, not what it holds.
        const uint8_t texel[4] = {10, 20, 30, 40};
        for (const TextureID& texture : textures)
        {
            device->UploadTexture2D(texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear);
            device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, 0.0f, false,
                                     kTexColorSpaceLinear, kShadowSamplingNone);
        }
        const std::string text = ProgramText();
        // The vertex subprogram carries the whole text with both stages and the fragment one gets
        // empty code, yet both are compiled and both must be usable. This is also why the raw
        // benchmark reads the GL program from the vertex subprogram.
        auto* vertex =
            new Prismel::SubProgram(kShaderGpuProgramGLES3, std::vector<uint8_t>(text.begin(), text.end()), nullptr);
        auto* fragment = new Prismel::SubProgram(kShaderGpuProgramGLES3, {}, nullptr);
        // Compiling here gives IsUsableOnDevice a result to report and keeps the compile out of
        // the timed loops.
        vertex->EnsureCompiled();
        fragment->EnsureCompiled();
        if (!vertex->IsUsableOnDevice() || !fragment->IsUsableOnDevice())
            return;
        Prismel::Program* vp = ORVANE_NEW(Prismel::Program, kMemShader)(1, kShaderVertex);
        Prismel::Program* fp = ORVANE_NEW(Prismel::Program, kMemShader)(1, kShaderFragment);
        vp->AddSubProgram(vertex);
        fp->AddSubProgram(fragment);
        state = std::make_unique<Prismel::ShaderState>();
        // These settings and the fixed GL calls in BM_RawGLESShaderState describe the same pass. A
        // change on one side needs the matching change on the other, or the two timings no longer
        // compare like with like.
        state->m_Blend.colorMask = Prismel::FloatVal{15.0f, -1};
        state->m_Blend.srcBlend = state->m_Blend.srcBlendAlpha = Prismel::FloatVal{5.0f, -1};
        state->m_Blend.dstBlend = state->m_Blend.dstBlendAlpha = Prismel::FloatVal{10.0f, -1};
        state->m_Depth.depthWrite = Prismel::FloatVal{1.0f, -1};
        state->m_Depth.depthFunc = Prismel::FloatVal{4.0f, -1};
        state->m_Raster.cullMode = Prismel::FloatVal{2.0f, -1};
        state->SetProgram(kShaderVertex, vp, nullptr);
        state->SetProgram(kShaderFragment, fp, nullptr);
        // The local references are dropped only after SetProgram has handed both programs to the
        // state, which keeps them alive from then on; Vertex() still reads them through it.
        // Releasing earlier could destroy them before they are attached.
        vp->Release(kMemShader);
        fp->Release(kMemShader);
        // Comes after the blend, depth and raster fields have been filled in; further settings
        // belong above this call.
        state->BuildDeviceStates(0, nullptr, nullptr);
        // The two materials differ in every property. _V3 is (0, 3, 1, 2) in material 0 and (1, 3,
        // 1, 2) in material 1, the matrices differ in element (0, 3), and the textures shift by
        // one: _T0 gets id 301, then 302, while _T3 gets 304, then 301.
        for (int m = 0; m < 2; ++m)
        {
            for (int i = 0; i < 8; ++i)
                materials[m].SetVector(Prismel::FastPropertyName(kVectorNames[i]), Vector4f(float(m), float(i), 1, 2));
            Matrix4x4f matrix;
            matrix.Get(0, 3) = float(m);
            for (const char* name : kMatrixNames)
                materials[m].SetMatrix(Prismel::FastPropertyName(name), matrix);
            for (int i = 0; i < 4; ++i)
                materials[m].SetTextureWithNoAuxiliaryProperties(Prismel::FastPropertyName(kTextureNames[i]),
                                                                 textures[(i + m) % 4], kTexDim2D);
        }
        ok = true;
    }
    // The device belongs to the base, which is destroyed after this body, so it still exists while
    // the programs and textures go. It is tested because the constructor may have returned before
    // a device was opened.
    ~Scene()
    {
        state.reset();
        if (device)
            for (const TextureID& texture : textures)
                device->DeleteTexture(texture);
    }

    // Index 0 is the one subprogram added to the vertex program. Needs a scene whose ok is true,
    // since state is null otherwise.
    Prismel::SubProgram* Vertex() const { return state->m_Programs[kShaderVertex]->GetSubProgram(0); }
};

void BM_ApplyShaderStateOnDevice(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context")
    ShaderPassContext& context = GetDefaultPassContext();
    int material = 0;
    for (auto _ : bench)
    {
        benchmark::DoNotOptimize(
            scene.state->ApplyShaderState(0, &scene.materials[material], context, nullptr, nullptr));
        // Flips 0, 1, 0, 1, so two applications in a row never see the same material.
        material ^= 1;
    }
    // Stands after the loop, so the wait is not timed: the figure is the cost of applying the
    // state, without a finish in each iteration.
    scene.device->FinishRendering();
}
BENCHMARK(BM_ApplyShaderStateOnDevice);

// The calls a pass application ends in, issued by hand with the values already at hand.
void BM_RawGLESShaderState(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context")
    ApiGLES& gl = scene.device->GetApi();
    // The very program the engine linked, so both benchmarks set uniforms on the same GL object.
    const uint32_t program = static_cast<GlslGpuProgramGLES*>(scene.Vertex()->GetGpuProgram())->GetProgram();
    // Locations and texture names are looked up once, ahead of the loop, so the raw figure holds
    // no name lookups.
    int vectorLocations[8];
    int matrixLocations[2];
    uint32_t textureNames[4];
    for (int i = 0; i < 8; ++i)
        vectorLocations[i] = gl.glGetUniformLocation(program, kVectorNames[i]);
    for (int i = 0; i < 2; ++i)
        matrixLocations[i] = gl.glGetUniformLocation(program, kMatrixNames[i]);
    for (int i = 0; i < 4; ++i)
        textureNames[i] = scene.device->GetNativeTexturePointer(scene.textures[i]);
    // Holds the same numbers as the scene's materials, indexed by material first. The formulas
    // repeat those in the Scene constructor and must change together with them.
    float vectors[2][8][4];
    float matrices[2][16];
    for (int m = 0; m < 2; ++m)
    {
        for (int i = 0; i < 8; ++i)
        {
            const float value[4] = {float(m), float(i), 1, 2};
            std::memcpy(vectors[m][i], value, sizeof(value));
        }
        Matrix4x4f matrix;
        matrix.Get(0, 3) = float(m);
        std::memcpy(matrices[m], matrix.GetPtr(), sizeof(matrices[m]));
    }
    int material = 0;
    for (auto _ : bench)
    {
        // One iteration makes 29 GL calls: 1 for the program, 8 vectors, 2 matrices, 8 for the
        // textures and 10 for fixed state. All are issued each time, even those whose value is the
        // same as before.
        gl.glUseProgram(program);
        for (int i = 0; i < 8; ++i)
            gl.glUniform4fv(vectorLocations[i], 1, vectors[material][i]);
        // Both matrix uniforms take the same 16 floats, as both matrix properties of a material
        // do. GL_FALSE passes them in the order Matrix4x4f stores them.
        for (int i = 0; i < 2; ++i)
            gl.glUniformMatrix4fv(matrixLocations[i], 1, GL_FALSE, matrices[material]);
        for (int i = 0; i < 4; ++i)
        {
            gl.glActiveTexture(GL_TEXTURE0 + i);
            // The same shift as in the materials: units 0 to 3 take textures 0, 1, 2, 3 for
            // material 0 and 1, 2, 3, 0 for material 1.
            gl.glBindTexture(GL_TEXTURE_2D, textureNames[(i + material) % 4]);
        }
        gl.glEnable(GL_BLEND);
        gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LEQUAL);
        gl.glDepthMask(GL_TRUE);
        gl.glEnable(GL_CULL_FACE);
        gl.glCullFace(GL_BACK);
        gl.glDisable(GL_STENCIL_TEST);
        material ^= 1;
    }
    gl.glFinish();
    // The raw calls went past the device, so what it remembers of the GL state no longer holds and
    // has to be discarded before it is used again.
    scene.device->InvalidateState();
}
BENCHMARK(BM_RawGLESShaderState);

// Packs the same material over and over, the steady case to set beside the alternating one below.
void BM_PrepareValues(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context")
    GpuProgramParameters& params = scene.Vertex()->GetParams();
    std::vector<unsigned char> buffer;
    // Reserved ahead so the buffer need not grow while timed, as long as the packed size stays
    // within 4096 bytes; the vectors and matrices come to 8 * 16 + 2 * 64 = 256. clear() keeps the
    // capacity.
    buffer.reserve(4096);
    for (auto _ : bench)
    {
        buffer.clear();
        params.PrepareValues(&scene.materials[0], nullptr, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    // Reads the size left by the last iteration, which is why the loop clears the buffer at its
    // start and not at its end.
    bench.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_PrepareValues);

// Two materials in turn, as a program drawn for several objects sees them: each keeps where
// its names were found.
void BM_PrepareValuesAlternatingMaterials(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context")
    GpuProgramParameters& params = scene.Vertex()->GetParams();
    std::vector<unsigned char> buffer;
    buffer.reserve(4096);
    size_t m = 0;
    for (auto _ : bench)
    {
        buffer.clear();
        params.PrepareValues(&scene.materials[m], nullptr, buffer);
        m ^= 1;
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_PrepareValuesAlternatingMaterials);

// The floor: the same packed bytes copied.
void BM_MemcpyPackedValues(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context")
    std::vector<unsigned char> packed;
    // Packed once outside the loop, so the timed part has the finished bytes and does no property
    // lookup.
    scene.Vertex()->GetParams().PrepareValues(&scene.materials[0], nullptr, packed);
    std::vector<unsigned char> buffer;
    buffer.reserve(4096);
    for (auto _ : bench)
    {
        buffer.resize(packed.size());
        std::memcpy(buffer.data(), packed.data(), packed.size());
        benchmark::DoNotOptimize(buffer.data());
        // Makes the compiler treat the written bytes as read by someone, so the copy cannot be
        // dropped.
        benchmark::ClobberMemory();
        buffer.clear();
    }
}
BENCHMARK(BM_MemcpyPackedValues);

// The fixed seed gives both keyword benchmarks identical sets. Draws may repeat, so a variant has
// at most 12 keywords and wanted gains at most 10. Keywords are only added to wanted, so callers
// pass it in empty.
std::vector<ShaderKeywordSet> RandomVariants(ShaderKeywordSet& wanted)
{
    std::mt19937 random(7);
    std::vector<ShaderKeywordSet> variants(64);
    for (ShaderKeywordSet& set : variants)
        for (int k = 0; k < 12; ++k)
            set.Enable(static_cast<int>(random() % 128));
    for (int k = 0; k < 10; ++k)
        wanted.Enable(static_cast<int>(random() % 128));
    return variants;
}

void BM_FindBestMatchingShaderKeywordSet(benchmark::State& bench)
{
    ShaderKeywordSet wanted;
    const std::vector<ShaderKeywordSet> variants = RandomVariants(wanted);
    for (auto _ : bench)
    {
        // The compiler must assume wanted may have changed here, so it cannot compute the match
        // once and reuse it for all iterations.
        benchmark::DoNotOptimize(wanted);
        benchmark::DoNotOptimize(
            Prismel::FindBestMatchingShaderKeywordSet(wanted, variants.data(), variants.size(), nullptr));
    }
}
BENCHMARK(BM_FindBestMatchingShaderKeywordSet);

// The same scores in a bare loop.
void BM_PopcountLoop(benchmark::State& bench)
{
    ShaderKeywordSet wanted;
    const std::vector<ShaderKeywordSet> variants = RandomVariants(wanted);
    for (auto _ : bench)
    {
        benchmark::DoNotOptimize(wanted);
        int best = -1;
        // Lower than any score that can occur, so the first variant is taken whatever it scores.
        int bestScore = INT_MIN;
        for (size_t i = 0; i < variants.size(); ++i)
        {
            int score = 0;
            // One point for each shared keyword, minus 16 for each the variant has but wanted
            // lacks. With 5 shared and 2 extra the score is 5 - 32 = -27. As wanted has at most 10
            // keywords, a single extra one outweighs all possible matches.
            for (int w = 0; w < 4; ++w)
                score += std::popcount(variants[i].m_Bits[w] & wanted.m_Bits[w]) -
                         16 * std::popcount(variants[i].m_Bits[w] & ~wanted.m_Bits[w]);
            // The strict comparison keeps the earliest variant on a tie.
            if (score > bestScore)
            {
                bestScore = score;
                best = static_cast<int>(i);
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PopcountLoop);
} // namespace
