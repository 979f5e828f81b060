// Script draws on Mesa's OpenGL ES device (a 64 x 64 framebuffer, quads of a few pixels):
// - 1,000 Graphics.DrawMeshNow of a quad after one Material.SetPass, against the same draws
//   issued to the device: the pass once, then per quad its matrix and DrawBuffers;
// - a CommandBuffer of 1,000 DrawMesh replayed with Graphics.ExecuteCommandBuffer, against the
//   direct calls the replay stands for: per quad the pass, the matrix and the mesh's draw.
// Every iteration ends with glFinish, so the GPU work is the same on both sides of a pair. Run
// pinned with LP_NUM_THREADS=0: the rasteriser then works on the pinned core, not on threads
// that share it.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "bench/common/BenchShaders.h"
#include "bench/common/GlesBenchDevice.h"
#include "scripting-api/CommandBuffer.h"
#include "scripting-api/Graphics.h"
#include "scripting-api/Material.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/Shader.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kDraws = 1000;

// The script runtime with the engine's classes, made once: the rows of this folder run in one
// process of their own.
void StartScriptRuntime()
{
    static const bool started = []
    {
        RegisterScriptingApiClasses();
        mono_thread_attach(mono_domain_get());
        StartBenchShaderRuntime();
        auto* manager = ORVANE_NEW(ScriptingManager, kMemManager)(kMemManager, kCreateObjectDefault);
        Object::CalculateCachedClassID(manager);
        Object::AllocateAndAssignInstanceID(manager);
        SetManagerPtrInContext(ManagerContext::kScriptingManager, manager);
        FillCommonScriptingClasses(manager->GetCommonClasses());
        manager->RebuildClassIDToScriptingClass();
        FillCoreScriptingClasses();
        return true;
    }();
    (void)started;
}

struct Scene : GlesBenchDevice
{
    Shader* shader = nullptr;
    ScriptRef<OrvaneEngine::Material> material;
    OrvaneEngine::Mesh quad = nullptr;
    std::vector<OrvaneEngine::Matrix4x4> scriptMatrices;
    std::vector<Matrix4x4f> matrices;
    bool ok = false;

    Scene()
    {
        StartScriptRuntime();
        if (!OpenGlesDevice(64, 64))
            return;
        shader = CompileBenchShader("bench.shader", kBenchFlatShader.c_str());
        if (shader == nullptr)
            return;
        material = Scripting::New<OrvaneEngine::Material>(OrvaneEngine::Shader::Of(shader));
        quad = OrvaneEngine::Mesh();
        quad.set_vertices({OrvaneEngine::Vector3(-0.01f, -0.01f, 0.0f), OrvaneEngine::Vector3(0.01f, -0.01f, 0.0f),
                           OrvaneEngine::Vector3(-0.01f, 0.01f, 0.0f), OrvaneEngine::Vector3(0.01f, 0.01f, 0.0f)});
        quad.SetTriangles({0, 1, 2, 2, 1, 3}, 0);
        for (int i = 0; i < kDraws; ++i)
        {
            Matrix4x4f m;
            m.SetTranslate(
                Vector3f(-0.9f + 0.04f * static_cast<float>(i % 45), -0.9f + 0.04f * static_cast<float>(i / 45), 0.5f));
            matrices.push_back(m);
            OrvaneEngine::Matrix4x4 s = OrvaneEngine::Matrix4x4::get_identity();
            s.m03 = m.Get(0, 3);
            s.m13 = m.Get(1, 3);
            s.m23 = m.Get(2, 3);
            scriptMatrices.push_back(s);
        }
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetProjectionMatrix(Matrix4x4f::identity);
        ok = material && material->Native() != nullptr && quad;
    }
    ~Scene()
    {
        quad = nullptr;
        material = nullptr;
        if (shader != nullptr)
            DestroySingleObject(shader);
    }
    Orvane::Material& Native() const { return *material->Native(); }
    ::Mesh& NativeMesh() const { return quad.Native(); }
};

void BM_DrawMeshNow1000Quads(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context or shader")
    ApiGLES& gl = scene.device->GetApi();
    for (auto _ : bench)
    {
        scene.material->SetPass(0);
        for (const OrvaneEngine::Matrix4x4& m : scene.scriptMatrices)
            OrvaneEngine::Graphics::DrawMeshNow(scene.quad, m, 0);
        gl.glFinish();
    }
    bench.SetItemsProcessed(bench.iterations() * kDraws);
}
BENCHMARK(BM_DrawMeshNow1000Quads)->Unit(benchmark::kMicrosecond);

// The device calls a quad's draw amounts to, with the mesh's buffers fetched once.
void BM_DeviceSetPassAndDrawBuffers1000Quads(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context or shader")
    ApiGLES& gl = scene.device->GetApi();
    ShaderPassContext& context = GetDefaultPassContext();
    ::Mesh& mesh = scene.NativeMesh();
    const ChannelAssigns* first = scene.Native().SetPassSlow(0, context);
    MeshBuffers buffers;
    if (first == nullptr || !mesh.GetMeshBuffers(buffers, first->sourceMask, nullptr))
    {
        bench.SkipWithError("no mesh buffers");
        return;
    }
    const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(0, false);
    for (auto _ : bench)
    {
        const ChannelAssigns* channels = scene.Native().SetPassSlow(0, context);
        for (const Matrix4x4f& m : scene.matrices)
        {
            scene.device->SetWorldMatrixAndType(m, 1);
            scene.device->DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1,
                                      buffers.vertexDecl, *channels);
        }
        gl.glFinish();
    }
    bench.SetItemsProcessed(bench.iterations() * kDraws);
}
BENCHMARK(BM_DeviceSetPassAndDrawBuffers1000Quads)->Unit(benchmark::kMicrosecond);

void BM_CommandBuffer1000DrawMeshReplayed(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context or shader")
    ApiGLES& gl = scene.device->GetApi();
    ScriptRef<OrvaneEngine::Rendering::CommandBuffer> buffer = Scripting::New<OrvaneEngine::Rendering::CommandBuffer>();
    for (const OrvaneEngine::Matrix4x4& m : scene.scriptMatrices)
        buffer->DrawMesh(scene.quad, m, scene.material.Get(), 0, 0);
    for (auto _ : bench)
    {
        OrvaneEngine::Graphics::ExecuteCommandBuffer(buffer.Get());
        gl.glFinish();
    }
    bench.SetItemsProcessed(bench.iterations() * kDraws);
}
BENCHMARK(BM_CommandBuffer1000DrawMeshReplayed)->Unit(benchmark::kMicrosecond);

// What the replay of each command does, called directly: the pass, the matrix, the draw.
void BM_Direct1000DrawMesh(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context or shader")
    ApiGLES& gl = scene.device->GetApi();
    ShaderPassContext& context = GetDefaultPassContext();
    Orvane::Material& material = scene.Native();
    ::Mesh& mesh = scene.NativeMesh();
    for (auto _ : bench)
    {
        for (const Matrix4x4f& m : scene.matrices)
        {
            scene.device->SetWorldMatrixAndType(m, 1);
            if (const ChannelAssigns* channels = material.SetPassSlow(0, context))
                DrawUtil::DrawMeshRaw(*channels, mesh, 0);
        }
        gl.glFinish();
    }
    bench.SetItemsProcessed(bench.iterations() * kDraws);
}
BENCHMARK(BM_Direct1000DrawMesh)->Unit(benchmark::kMicrosecond);
} // namespace
