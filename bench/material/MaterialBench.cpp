// SetPassFast of the default UI material (the app's "UI/Default" shader, compiled as the content
// builder stores it) on Mesa's OpenGL ES device, repeated with the device's state cache warm,
// against the GL calls that pass ends in issued raw. Then look-ups by name over a sheet of 16
// vector properties against tsl::robin_map from the name's index to the value.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/BenchShaders.h"
#include "bench/common/GlesBenchDevice.h"
#include "tools/shader-compiler/ShaderCompiler.h"

#include <benchmark/benchmark.h>
#include <tsl/robin_map.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Built in stages: each early return leaves ok false and the pointers of later stages null, so the
// destructor has to cope with a partly built scene. Both pass benchmarks construct one, so they
// work on the same shader, pass and texture.
struct Scene : GlesBenchDevice
{
    Shader* shader = nullptr;
    Orvane::Material* material = nullptr;
    Prismel::Pass* pass = nullptr;
    // Set last in the constructor, so true means that every stage before it ran and that both the
    // material and the pass exist.
    bool ok = false;

    Scene()
    {
        StartBenchShaderRuntime();
        if (!OpenGlesDevice(64, 64))
            return;
        shadercompiler::CompiledShader compiled;
        std::string error;
        if (!shadercompiler::CompileShaderFile(std::string(ORVANE_SHADER_SOURCE_DIR) + "/UI-Default.shader", compiled,
                                               error))
            return;
        shader = MakeBenchShader(compiled);
        if (shader == nullptr)
            return;
        material = Orvane::Material::CreateMaterial(*shader, 0);
        // Borrowed from the shader: the destructor destroys the material and the shader but never
        // the pass, so this pointer must not be used once the shader is gone.
        pass = shader->GetPrismelShader()->GetPass(0);
        // A white texture as the canvas gives the batch.
        const uint8_t white[4] = {255, 255, 255, 255};
        // One RGBA32 texel, hence 4 bytes and a 1 by 1 size. The ID 9001 is repeated in the
        // destructor and in the raw benchmark, which asks the device for the GL name behind it;
        // the three must stay equal.
        device->UploadTexture2D(TextureID(9001), kTexDim2D, white, 4, 1, 1, kTexFormatRGBA32, 1, 0,
                                kTexColorSpaceLinear);
        ok = material != nullptr && pass != nullptr;
    }
    ~Scene()
    {
        // Users go before what they use: the material was created from the shader. The device
        // comes from the base class, whose destructor runs after this body, so it can still delete
        // the texture here.
        if (material)
            DestroySingleObject(material);
        if (shader)
            DestroySingleObject(shader);
        if (device)
            device->DeleteTexture(TextureID(9001));
    }
};

void BM_SetPassFastUIDefault(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context or no UI shader")
    ShaderPassContext& context = GetDefaultPassContext();
    for (auto _ : bench)
        benchmark::DoNotOptimize(scene.material->SetPassFast(scene.pass, context, scene.shader, 0));
    // Sits after the loop, so the wait for the queued GL work is not part of the measured time.
    scene.device->FinishRendering();
}
BENCHMARK(BM_SetPassFastUIDefault);

// What that pass amounts to on GL, issued by hand with the values at hand: the program, its
// four values, the texture and the blend, depth, cull and stencil state of the UI pass.
void BM_RawGLESUIPass(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context or no UI shader")
    ApiGLES& gl = scene.device->GetApi();
    // The static_cast is unchecked and holds only because the scene's device is the OpenGL ES one.
    Prismel::SubProgram* vertex = scene.pass->GetState().m_Programs[kShaderVertex]->GetSubProgram(0);
    const uint32_t program = static_cast<GlslGpuProgramGLES*>(vertex->GetGpuProgram())->GetProgram();
    // The locations are fetched once, before the loop, so the timed part has no look-ups by
    // string. GL returns -1 for a name that is not an active uniform, and the glUniform calls
    // ignore that location without an error.
    const int mvp = gl.glGetUniformLocation(program, "glstate_matrix_mvp");
    const int sampleAdd = gl.glGetUniformLocation(program, "_TextureSampleAdd");
    const int clipRect = gl.glGetUniformLocation(program, "_ClipRect");
    const int useClipRect = gl.glGetUniformLocation(program, "_UseClipRect");
    const uint32_t texture = scene.device->GetNativeTexturePointer(TextureID(9001));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Serves two uniforms: _TextureSampleAdd reads all four floats, _UseClipRect only the first.
    const float zero[4] = {0, 0, 0, 0};
    const float clip[4] = {-32767, -32767, 32767, 32767};
    for (auto _ : bench)
    {
        // Must come before the glUniform calls, which write to the program in use. In the same way
        // glActiveTexture picks the unit that glBindTexture then changes.
        gl.glUseProgram(program);
        gl.glUniformMatrix4fv(mvp, 1, GL_FALSE, identity);
        gl.glUniform4fv(sampleAdd, 1, zero);
        gl.glUniform4fv(clipRect, 1, clip);
        gl.glUniform1fv(useClipRect, 1, zero);
        gl.glActiveTexture(GL_TEXTURE0);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glEnable(GL_BLEND);
        // Ordinary alpha blending, with the same factors for colour and alpha. A source alpha of
        // 0.25 gives 0.25 * source + 0.75 * destination.
        gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LEQUAL);
        // Fragments are still tested against depth but leave it unchanged.
        gl.glDepthMask(GL_FALSE);
        gl.glDisable(GL_CULL_FACE);
        gl.glDisable(GL_STENCIL_TEST);
    }
    gl.glFinish();
    // The loop changed GL state without going through the device, so the device must drop what it
    // remembers of that state before anything else, the scene's destructor included, uses it.
    scene.device->InvalidateState();
}
BENCHMARK(BM_RawGLESUIPass);

// ---- Look-ups by name ----

// The goal is set at 16 properties; the other sizes show where the name index starts to pay
// against comparing the kind's names four at a time (ScanPropertyIndex).
void SheetSizes(benchmark::internal::Benchmark* bench)
{
    for (int size : {4, 8, 12, 16, 32, 64})
        bench->Arg(size);
}

// Yields "_Bench0", "_Bench1" and so on, so equal counts give equal names and the three look-up
// benchmarks search for the same keys.
std::vector<Prismel::FastPropertyName> SheetNames(int count)
{
    if (!Prismel::CommonPropertyNames::IsInitialized())
        Prismel::CommonPropertyNames::StaticInitialize();
    std::vector<Prismel::FastPropertyName> names;
    for (int i = 0; i < count; ++i)
        names.emplace_back(Prismel::FastPropertyName((std::string("_Bench") + std::to_string(i)).c_str()));
    return names;
}

// Scan is a compile-time constant, so the choice between the two look-ups adds no run-time
// decision to the loop being timed.
template<bool Scan>
void SheetLookups(benchmark::State& bench)
{
    const std::vector<Prismel::FastPropertyName> names = SheetNames(static_cast<int>(bench.range(0)));
    ShaderPropertySheet sheet;
    for (size_t i = 0; i < names.size(); ++i)
        sheet.SetVector(names[i], Vector4f(float(i), 0, 0, 1));
    for (auto _ : bench)
    {
        // Value i has x = i, so for 16 names the sum is 0 + 1 + ... + 15 = 120 whichever look-up
        // is used.
        float sum = 0.0f;
        for (const Prismel::FastPropertyName& name : names)
        {
            const int32_t offset =
                Scan ? sheet.GetPropertyOffset(sheet.ScanPropertyIndex(name, ShaderPropertySheet::kVector))
                     : sheet.FindPropertyOffset(name, ShaderPropertySheet::kVector);
            sum += sheet.GetVectorValue(offset).x;
        }
        benchmark::DoNotOptimize(sum);
    }
    // One item is one look-up, which makes items/s comparable between sheet sizes.
    bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}

void BM_ShaderPropertySheetLookup(benchmark::State& bench)
{
    SheetLookups<false>(bench);
}
BENCHMARK(BM_ShaderPropertySheetLookup)->Apply(SheetSizes);

void BM_ShaderPropertySheetScanLookup(benchmark::State& bench)
{
    SheetLookups<true>(bench);
}
BENCHMARK(BM_ShaderPropertySheetScanLookup)->Apply(SheetSizes);

void BM_RobinMapLookup(benchmark::State& bench)
{
    const std::vector<Prismel::FastPropertyName> names = SheetNames(static_cast<int>(bench.range(0)));
    tsl::robin_map<int, Vector4f> map;
    for (size_t i = 0; i < names.size(); ++i)
        map[names[i].index] = Vector4f(float(i), 0, 0, 1);
    for (auto _ : bench)
    {
        float sum = 0.0f;
        // The result of find is dereferenced without a test against end(), which is valid only
        // because the loop above inserted each of these names.
        for (const Prismel::FastPropertyName& name : names)
            sum += map.find(name.index)->second.x;
        benchmark::DoNotOptimize(sum);
    }
    bench.SetItemsProcessed(bench.iterations() * bench.range(0));
}
BENCHMARK(BM_RobinMapLookup)->Apply(SheetSizes);
} // namespace
