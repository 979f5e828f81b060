// 2,000 opaque quads of one material through the forward loop (records, pass choice, sort,
// batch renderer, one pass application, a draw per object) on Mesa's OpenGL ES device, against
// the same draws issued raw: the program once, then per object its matrix and glDrawElements.
// Both end the iteration with glFinish, so the GPU work is the same on both sides.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "bench/common/BenchQuadScene.h"
#include "bench/common/GlesBenchDevice.h"
#include "tools/shader-compiler/ShaderCompiler.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kObjects = 2000;

// If the quad scene can't be opened, the constructor returns early and ok stays false, with no
// nodes or objects filled in.
struct Scene : BenchQuadScene
{
    CullResults results;
    std::vector<RenderObjectData> objects;
    RenderLoopContext context;
    bool ok = false;

    Scene()
    {
        const float corners[12] = {-0.01f, -0.01f, 0, 0.01f, -0.01f, 0, -0.01f, 0.01f, 0, 0.01f, 0.01f, 0};
        if (!OpenQuadScene("bench.shader", kBenchFlatShader, corners))
            return;
        // Sized in full before the loop because each render object keeps a pointer to its node;
        // growing the array later could move the nodes.
        results.nodes.resize_initialized(kObjects);
        for (int i = 0; i < kObjects; ++i)
        {
            BenchQuad& q = AddQuad();
            // A grid 45 columns wide with a step of 0.04. Object 1999 falls in column 19, row 44,
            // at about (-0.14, 0.86). The quads are 0.02 across, so they don't overlap and all
            // stay within -1..1.
            q.matrix.SetTranslate(Vector3f(-0.9f + 0.04f * (i % 45), -0.9f + 0.04f * (i / 45), 0.5f));
            VisibleNode& node = results.nodes[static_cast<size_t>(i)];
            node.renderer = &q;
            // Taken after the matrix is set; the raw row draws with the world matrix stored here.
            node.transformInfo = q.GetTransformInfo();
            RenderObjectData& o = objects.emplace_back();
            o.material = material;
            o.shader = shader;
            // Lies inside the 0 to 2501 queue range given to the context below.
            o.renderQueue = 2000;
            o.node = &node;
            // Material, shader and queue are the same for all objects, so the distance, from 0
            // down to -1999, is what gives each a distinct sort value.
            o.distance = -static_cast<float>(i);
        }
        context.cullResults = &results;
        context.queueStart = 0;
        context.queueEnd = 2501;
        // With view and projection both identity, the grid's world coordinates are already clip
        // coordinates.
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetProjectionMatrix(Matrix4x4f::identity);
        ok = true;
    }
};

void BM_ForwardLoop2000Objects(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context or shader")
    dynamic_array<RenderObjectData> objects(kMemTempAlloc);
    for (auto _ : bench)
    {
        // A frame builds its list afresh.
        objects.assign(scene.objects.begin(), scene.objects.end());
        // Works on the copy, so scene.objects remains the unchanged source for the next iteration.
        // The copying is inside the timed loop and counts towards this row.
        DoForwardShaderRenderLoop(scene.context, objects, true, false, scene.results.activeLights, false, 0);
        scene.device->GetApi().glFinish();
    }
    bench.SetItemsProcessed(bench.iterations() * kObjects);
}
BENCHMARK(BM_ForwardLoop2000Objects)->Unit(benchmark::kMicrosecond);

void BM_RawGLES2000Draws(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context or shader")
    const RawFirstPassDraw pass(scene);
    // Holds the same corners as the scene's quads. It is on the heap so that it can be released
    // explicitly below, before the device's state is invalidated.
    std::unique_ptr<RawGLQuad> quad(
        new RawGLQuad(pass.gl, {-0.01f, -0.01f, 0, 0.01f, -0.01f, 0, -0.01f, 0.01f, 0, 0.01f, 0.01f, 0}));
    const Matrix4x4f viewProjection = Matrix4x4f::identity;
    for (auto _ : bench)
    {
        pass.Use();
        // The product is worked out for every object although viewProjection is identity, so the
        // raw row also pays for a matrix multiplication per draw.
        for (const RenderObjectData& o : scene.objects)
            pass.DrawQuad(viewProjection * o.node->transformInfo.worldMatrix);
        pass.gl.glFinish();
    }
    quad.reset();
    // The raw calls changed GL state without going through the device, so whatever it remembers of
    // that state can no longer be relied on.
    scene.device->InvalidateState();
    bench.SetItemsProcessed(bench.iterations() * kObjects);
}
BENCHMARK(BM_RawGLES2000Draws)->Unit(benchmark::kMicrosecond);
} // namespace
