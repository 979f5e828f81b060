// A directional light's caster culling of 100,000 boxes (its caster planes, then the caster
// tests) through the engine's jobs with 0 workers, beside a plain scalar loop over the same
// boxes and planes; and the caster sort of 100,000 caster parts with 0 and 4 workers beside
// std::sort on the same keys.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Sizes the scene's arrays, the list of kept indices and the sort input alike, so the loops below
// index them without further checks.
constexpr int kBoxes = 100000;

// renderers, nodes and bounds run in parallel: index i is the same box in all three.
struct CasterScene
{
    // Each node keeps a pointer to an element of this vector, so it must not be resized once the
    // nodes are filled.
    std::vector<TestRenderer> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    ShadowCullData cull;
    SharedLightData* light = nullptr;
    // Computed once for the plain loop and the plane counters; the engine's culling call is not
    // handed these.
    ShadowCasterCull planes;

    CasterScene() : renderers(kBoxes), nodes(kBoxes), bounds(kBoxes)
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> coordinate(-150.0f, 150.0f);
        for (int i = 0; i < kBoxes; ++i)
        {
            const Vector3f centre{coordinate(random), coordinate(random), coordinate(random)};
            // The box must be placed before its world bounds are read on the next line.
            renderers[i].Place(Matrix4x4f().SetTranslate(centre));
            renderers[i].GetWorldAABB(bounds[i]);
            nodes[i].renderer = &renderers[i];
        }
        // A 60 degree view down -z from the origin with shadows out to 100 of its 150.
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 150.0f);
        // The camera sits unrotated at the origin, so world to clip is the projection alone.
        cull.cameraWorldToClip = cull.shadowCullMatrix = projection;
        cull.cameraClipToWorld = projection;
        cull.cameraClipToWorld.Invert_Full();
        ExtractProjectionPlanes(projection, cull.cullingPlanes);
        // Moves the far plane to the shadow distance by choosing the distance that puts (0, 0,
        // -100) on it. With a normal of (0, 0, 1) that is 100: a point at z = -50 gives 50 and is
        // inside, one at z = -150 gives -50 and is outside.
        cull.cullingPlanes[5].distance = -Dot(cull.cullingPlanes[5].normal, Vector3f(0, 0, -100));
        cull.viewDir = Vector3f(0, 0, -1);
        cull.projectionNear = 0.3f;
        cull.projectionFar = 150.0f;
        cull.shadowDistance = 100.0f;
        cull.shadowDistanceRatio = 100.0f / 150.0f;
        light = ORVANE_NEW(SharedLightData, kMemDefault)();
        light->m_Type = kLightDirectional;
        light->m_Shadows.m_Type = kShadowHard;
        // Low and from the side: most of the frustum's planes and edges bound the casters.
        const Vector3f z = Normalize(Vector3f(0.6f, -0.5f, 0.3f));
        // The cross product with the up axis is non-zero because z is not vertical; Cross(z, x)
        // then completes an orthonormal basis.
        const Vector3f x = Normalize(Cross(Vector3f(0, 1, 0), z));
        light->SetLocalToWorld(Matrix4x4f().SetPositionAndOrthoNormalBasis(Vector3f(0, 0, 0), x, Cross(z, x), z));
        // Has to follow SetLocalToWorld, since it reads the light's world direction.
        CalculateShadowCasterCull(false, cull.cullingPlanes, cull.cameraClipToWorld, Vector3f(0, 0, 0), 1.0f,
                                  cull.shadowDistanceRatio, kLightDirectional, light->m_WorldDirection, planes,
                                  nullptr);
    }
    // Built on the first call and kept until the process ends. The benchmarks call it before their
    // loops, so building the boxes is not timed.
    static CasterScene& Get()
    {
        static CasterScene scene;
        return scene;
    }
};

void BM_CullDirectionalShadowCasters(benchmark::State& state)
{
    CasterScene& scene = CasterScene::Get();
    CreateJobSystem(static_cast<int>(state.range(0)));
    int casters = 0;
    for (auto _ : state)
    {
        // A fresh result set per iteration, so its setup and destruction are part of the time
        // measured.
        CullResults results;
        results.Init(nullptr);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        parameters.cullingMask = ~0u;
        parameters.cullLights = true;
        parameters.renderers[kDynamicRenderers] = RendererCullData{scene.bounds.data(), scene.nodes.data(), kBoxes};
        results.InitDynamic(parameters.renderers);
        scene.cull.sceneCullParameters = &parameters;
        results.shadowCullData = &scene.cull;
        scene.light->AddRef();
        ActiveLight& active = results.activeLights.lights.emplace_back();
        active.light = scene.light;
        // active keeps the address of the element added next. Room for one is enough here; with
        // more lights, a later reallocation would leave that pointer dangling.
        results.shadowedLights.reserve(1);
        ShadowedLight& shadowed = results.shadowedLights.emplace_back();
        shadowed.lightIndex = 0;
        active.shadowedLight = &shadowed;
        CullDirectionalShadowCasters(1, parameters, results);
        // The output may be read only once the fence is complete; with workers the jobs could
        // still be writing it.
        CompleteFenceInternal(shadowed.casterCullingFence);
        casters = shadowed.casterOutput.visible[kDynamicRenderers].size;
        benchmark::DoNotOptimize(shadowed.casterOutput.visible[kDynamicRenderers].indices);
        // The cull data belongs to the shared scene, so it is detached before results is
        // destroyed.
        results.shadowCullData = nullptr;
    }
    DestroyJobSystem();
    state.counters["casters"] = casters;
    state.counters["planes"] = scene.planes.count;
}
BENCHMARK(BM_CullDirectionalShadowCasters)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The limit: each box against each plane, the survivors' indices written in order.
void BM_PlainCasterPlaneLoop(benchmark::State& state)
{
    CasterScene& scene = CasterScene::Get();
    // Room for all boxes, so writing at count cannot run past the end even if none is culled.
    std::vector<int> kept(kBoxes);
    int casters = 0;
    for (auto _ : state)
    {
        int count = 0;
        for (int i = 0; i < kBoxes; ++i)
        {
            const AABB& box = scene.bounds[i];
            bool inside = true;
            for (int p = 0; p < scene.planes.count && inside; ++p)
            {
                const Plane& plane = scene.planes.planes[p];
                const Vector3f& e = box.GetExtent();
                // How far the box extends along the plane normal. For normal (0.6, -0.8, 0) and
                // extent (1, 2, 3) it is 0.6 + 1.6 = 2.2, so the box is dropped once its centre
                // lies more than 2.2 behind the plane. A box that just touches the plane is kept.
                const float reach =
                    std::fabs(plane.normal.x) * e.x + std::fabs(plane.normal.y) * e.y + std::fabs(plane.normal.z) * e.z;
                inside = Dot(plane.normal, box.GetCenter()) + plane.distance + reach >= 0.0f;
            }
            if (inside)
                kept[count++] = i;
        }
        casters = count;
        benchmark::DoNotOptimize(kept.data());
    }
    // Matches the counter of the culling benchmark, so the two caster counts can be compared
    // directly.
    state.counters["casters"] = casters;
    state.counters["planes"] = scene.planes.count;
}
BENCHMARK(BM_PlainCasterPlaneLoop)->Unit(benchmark::kMicrosecond);

const std::vector<CompactCasterSortData>& SortInput()
{
    // Made once from a fixed seed. The second value has just 64 possibilities, about 1,560 entries
    // for each, so it repeats heavily, while the last two hold the entry's own index.
    static std::vector<CompactCasterSortData> s_Entries = []
    {
        std::mt19937 random(11);
        std::vector<CompactCasterSortData> entries(kBoxes);
        for (int i = 0; i < kBoxes; ++i)
            entries[i] = CompactCasterSortData{static_cast<uint32_t>(random()), static_cast<uint32_t>(random() % 64),
                                               static_cast<uint32_t>(i), static_cast<uint32_t>(i)};
        return entries;
    }();
    return s_Entries;
}

void BM_CasterSort(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    // With 0 workers no job system is created here, unlike in the culling benchmark, which creates
    // one for 0 as well.
    if (workers > 0)
        CreateJobSystem(workers);
    std::vector<CompactCasterSortData> entries;
    for (auto _ : state)
    {
        // Restores the unsorted order; otherwise all iterations after the first would sort sorted
        // data. The copy is timed, here and in the std::sort benchmark alike.
        entries = SortInput();
        JobFence fence;
        SortRecordsMT(fence, entries.data(), kBoxes, CompactShadowCasterKeySorter());
        CompleteFenceInternal(fence);
        benchmark::DoNotOptimize(entries.data());
    }
    if (workers > 0)
        DestroyJobSystem();
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
// Wall time is reported, because the CPU time of the calling thread would leave out what the
// workers do.
BENCHMARK(BM_CasterSort)->ArgName("workers")->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StdSortCasterKeys(benchmark::State& state)
{
    std::vector<CompactCasterSortData> entries;
    for (auto _ : state)
    {
        entries = SortInput();
        std::sort(entries.begin(), entries.end(), CompactShadowCasterKeySorter());
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_StdSortCasterKeys)->Unit(benchmark::kMicrosecond);
} // namespace
