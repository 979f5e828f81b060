// One directional light's 2048 x 2048 shadow map of 1,000 casters in two cascades on Mesa's
// OpenGL ES device, the whole per-frame road (render nodes, caster lists and cascade matrices,
// the temporary texture, the sorted batched caster draws), against a raw loop drawing the same
// quads into a depth framebuffer of the same size with the same cascade matrices on the same
// context. Both end the iteration with glFinish.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "bench/common/BenchQuadScene.h"
#include "bench/common/GlesBenchDevice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// Also the number of casters the scene must find before it counts as usable, so quads placed out
// of the light's reach make it fail.
constexpr int kCasters = 1000;
constexpr int kMapSize = 2048;

// White casters in the shadow-caster pass.
const std::string kCasterShader =
    BenchFlatShader("Bench/Caster", "Tags { \"LightMode\" = \"ShadowCaster\" } ", "vec4(1.0)");

struct Scene : BenchQuadScene
{
    // Owned by the scene through the reference it was created with, which the destructor gives
    // back; active merely points at it.
    SharedLightData* light = nullptr;
    ActiveLight active;
    MinMaxAABB receivers;
    ShadowCullData cull;
    Matrix4x4f inverseProjection;
    // One prepared header kept for the scene's lifetime. The constructor checks it, and the raw
    // benchmark takes its cascade matrices, tile sizes and caster list from it.
    ShadowMapJobHeader* reference = nullptr;
    bool ok = false;

    Scene()
    {
        // A unit quad lying flat in the xz plane. The raw benchmark repeats these corners for its
        // own quad, so the two must be changed together.
        const float corners[12] = {-0.5f, 0, -0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0.5f};
        if (!OpenQuadScene("caster.shader", kCasterShader, corners))
            return;
        RenderTextureMap::Initialize();
        RenderBufferManager::InitRenderBufferManager();
        std::mt19937 random(21);
        std::uniform_real_distribution<float> spread(-30.0f, 30.0f);
        std::uniform_real_distribution<float> height(0.5f, 4.0f);
        for (int i = 0; i < kCasters; ++i)
        {
            // Horizontal unit quads.
            BenchQuad& q = AddQuad();
            // The quad has no height; the half extent of 0.01 gives its bounds a little thickness
            // in y.
            q.localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.01f, 0.5f));
            // Folds z to the side the camera looks at: a draw of 12.5 or -12.5 becomes -13.5, and
            // the range is -31 to -1.
            q.matrix.SetTranslate(Vector3f{spread(random), height(random), -std::fabs(spread(random)) - 1.0f});
            q.UpdateTransformInfoIfDirty();
        }
        light = ORVANE_NEW(SharedLightData, kMemDefault)();
        light->m_Type = kLightDirectional;
        light->m_Shadows.m_Type = kShadowHard;
        const Vector3f z = Normalize(Vector3f(0.3f, -1.0f, -0.2f));
        // The light points mostly down, so the z axis serves as the helper here, well away from
        // parallel to it.
        const Vector3f x = Normalize(Cross(Vector3f(0, 0, 1), z));
        light->SetLocalToWorld(Matrix4x4f().SetPositionAndOrthoNormalBasis(Vector3f(0, 0, 0), x, Cross(z, x), z));
        active.light = light;
        receivers.Encapsulate(Vector3f(-35, 0, -35));
        receivers.Encapsulate(Vector3f(35, 0, 0));
        // A 60 degree view down -z from (0, 5, 0), shadows out to 40.
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        Matrix4x4f view;
        // The inverse of a camera standing unrotated at (0, 5, 0): the world point (0, 5, -10)
        // becomes (0, 0, -10) in view space.
        view.SetTranslate(Vector3f(0, -5, 0));
        MultiplyMatrices4x4(&projection, &view, &cull.shadowCullMatrix);
        cull.cameraWorldToClip = cull.shadowCullMatrix;
        cull.cameraClipToWorld = cull.shadowCullMatrix;
        cull.cameraClipToWorld.Invert_Full();
        ExtractProjectionPlanes(cull.shadowCullMatrix, cull.cullingPlanes);
        std::copy(cull.cullingPlanes, cull.cullingPlanes + 6, cull.shadowCasterPlanes);
        cull.cameraPos = Vector3f(0, 5, 0);
        cull.viewDir = Vector3f(0, 0, -1);
        cull.projectionNear = 0.3f;
        cull.projectionFar = 100.0f;
        cull.shadowDistance = 40.0f;
        // Inverts the projection without the view; the camera's position reaches the header
        // separately, through cameraToWorld.
        inverseProjection = projection;
        inverseProjection.Invert_Full();
        // Prepare reads cull, inverseProjection, receivers, active and the quads, so it has to
        // come after all of them are set.
        reference = Prepare();
        // Both cascades and the full caster count are required, so a setup that would draw less
        // than the benchmarks' names promise is rejected.
        ok = reference->cascades[0].enabled && reference->cascades[1].enabled &&
             reference->casters.size() == static_cast<size_t>(kCasters);
    }
    // The header goes first, since it was given the address of active, which points at the light.
    // The light follows, and the pool is emptied before its manager is destroyed. The null checks
    // cover a constructor that returned early.
    ~Scene()
    {
        if (reference != nullptr)
            reference->Release(kMemTempJobAlloc);
        if (light != nullptr)
            light->Release(kMemDefault);
        active.light = nullptr;
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        RenderTextureMap::Cleanup();
    }

    // A header as the preparation leaves it: the render nodes, caster lists and matrices.
    ShadowMapJobHeader* Prepare()
    {
        // The header is given the addresses of active and receivers, so the scene must outlive it.
        // The caller owns the result and releases it with the same label, kMemTempJobAlloc.
        auto* h = ORVANE_NEW_ALIGNED(ShadowMapJobHeader, kMemTempJobAlloc, 16)(nullptr, &active, &receivers);
        h->cullData = cull;
        h->cascadeCount = 2;
        // 0.3 and 40 repeat the near distance and the shadow distance set in cull; change them
        // together.
        CalculateCascadeSplits(2, 0.3f, 40.0f, 0.33333334f, Vector3f(0.0667f, 0.2f, 0.4667f), h->splitDistances,
                               h->splitFractions);
        h->shadowMapWidth = h->shadowMapHeight = kMapSize;
        h->shadowMapFormat = GetGraphicsCaps().hasNativeShadow ? kRTFormatShadowMap : kRTFormatDepth;
        h->inverseImplicitProjection = inverseProjection;
        h->hasInverseImplicitProjection = true;
        h->cameraToWorld.SetTranslate(cull.cameraPos);
        h->nodeQueue->nodes.reserve(kCasters);
        // Nodes are added in the order of quads to a new queue, so a caster's nodeIndex is also
        // its index in quads. The raw loop relies on this to find the matrix.
        for (const auto& q : quads)
            q->AddAsRenderNode(*h->nodeQueue, -1, -1, -1);
        // Called directly, so the preparation runs on this thread instead of being scheduled.
        PrepareShadowMapsJob(h);
        return h;
    }
};

void BM_ShadowMap1000Casters(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context, shader or cascades")
    ShaderPassContext context;
    for (auto _ : bench)
    {
        // The header is prepared anew in each iteration, so the time covers preparation as well as
        // drawing.
        ShadowMapJobHeader* header = scene.Prepare();
        RenderTexture* map = RenderShadowMaps(header, context);
        scene.device->GetApi().glFinish();
        // Returns the map to the pool, so iterations do not pile up shadow maps.
        GetRenderBufferManager().ReleaseTempBuffer(map);
        header->Release(kMemTempJobAlloc);
    }
    bench.SetItemsProcessed(bench.iterations() * kCasters);
}
BENCHMARK(BM_ShadowMap1000Casters)->Unit(benchmark::kMicrosecond);

// The preparation alone (render nodes, caster lists, cascade matrices), to split the above.
void BM_PrepareShadowMap1000Casters(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context, shader or cascades")
    for (auto _ : bench)
        scene.Prepare()->Release(kMemTempJobAlloc);
    bench.SetItemsProcessed(bench.iterations() * kCasters);
}
BENCHMARK(BM_PrepareShadowMap1000Casters)->Unit(benchmark::kMicrosecond);

// Reuses the matrices and visibility already worked out in scene.reference, so its time has no
// culling or cascade work in it and is best set against the full time less the preparation
// benchmark.
void BM_RawGLESShadowMap1000Casters(benchmark::State& bench)
{
    ORVANE_BENCH_SCENE(Scene, scene, bench, "no OpenGL ES 3 context, shader or cascades")
    const RawFirstPassDraw pass(scene);
    ApiGLES& gl = pass.gl;
    GLuint depth = 0, framebuffer = 0;
    gl.glGenTextures(1, &depth);
    gl.glBindTexture(GL_TEXTURE_2D, depth);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kMapSize, kMapSize, 0, GL_DEPTH_COMPONENT,
                    GL_UNSIGNED_SHORT, nullptr);
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Depth is the sole attachment, so the casters' white colour is written nowhere.
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    // Held by pointer so it can be destroyed by hand below, before the device state is
    // invalidated.
    std::unique_ptr<RawGLQuad> caster(
        new RawGLQuad(gl, {-0.5f, 0, -0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0, 0.5f}));
    const ShadowMapJobHeader& h = *scene.reference;
    for (auto _ : bench)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        pass.Use();
        gl.glViewport(0, 0, kMapSize, kMapSize);
        // glClear ignores the viewport, so this one call clears the tiles of both cascades.
        gl.glClear(GL_DEPTH_BUFFER_BIT);
        for (int c = 0; c < 2; ++c)
        {
            // The cascades lie side by side: cascade 0 starts at x = 0, cascade 1 at x =
            // cascadeTileWidth.
            gl.glViewport(c * h.cascadeTileWidth, 0, h.cascadeTileWidth, h.cascadeTileHeight);
            for (const ShadowCasterData& caster : h.casters)
            {
                // Bit c tells whether the caster shows in cascade c. A mask of 2 is skipped for
                // cascade 0 and drawn for cascade 1; a mask of 3 is drawn in both, so a frame has
                // up to 2,000 draws.
                if (((caster.visibleCascades >> c) & 1u) == 0)
                    continue;
                pass.DrawQuad(h.cascades[c].viewProjection * scene.quads[caster.nodeIndex]->matrix);
            }
        }
        gl.glFinish();
    }
    caster.reset();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteTextures(1, &depth);
    // Comes after the last raw GL call, deletions included, so the device does not go on trusting
    // bindings changed behind its back.
    scene.device->InvalidateState();
    // Counts casters, not draws, as the other two benchmarks do, so the item rates compare
    // directly.
    bench.SetItemsProcessed(bench.iterations() * kCasters);
}
BENCHMARK(BM_RawGLESShadowMap1000Casters)->Unit(benchmark::kMicrosecond);
} // namespace
