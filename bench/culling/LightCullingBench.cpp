// Light culling of 16, 256 and 4,096 point and spot lights against a camera frustum through the
// scene culling (the manager's lights, jobs of at least 16 lights, with 0 and with N workers),
// beside a plain loop of the same sphere test and screen bounds; 16 of them again under a
// camera that moves between culls. Forward ranking of 1,000 objects with 8 lights each beside
// a plain copy of the blocks it writes.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/ForwardLightsBlock.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// A 60 degree view down -z from the origin out to 100; lights scattered in a box around it.
struct LightScene
{
    // cullData keeps a pointer to this member, so a scene must stay where it was built and not be
    // copied.
    SceneCullingParameters parameters;
    ShadowCullData cullData;
    // Owned through raw pointers: allocated in the constructor and released in the destructor.
    std::vector<SharedLightData*> lights;

    explicit LightScene(int count)
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        Plane planes[6];
        ExtractProjectionPlanes(projection, planes);
        SetCullingPlanes(parameters, planes, 6);
        // The camera is at the origin without rotation, so the projection alone serves as the
        // world-to-clip matrix. viewDir below has to agree with it.
        parameters.worldToClipMatrix = projection;
        // All layer bits are set, so the mask excludes no light.
        parameters.cullingMask = ~0u;
        parameters.cullLights = true;
        parameters.renderingPath = 1;
        parameters.isForwardRenderingPath = true;
        cullData.cameraWorldToClip = projection;
        cullData.viewDir = Vector3f(0, 0, -1);
        cullData.projectionNear = 0.3f;
        cullData.projectionFar = 100.0f;
        // The shadow data carries its own copy of the planes, which must match those set in the
        // parameters.
        for (int i = 0; i < 6; ++i)
            cullData.cullingPlanes[i] = planes[i];
        cullData.sceneCullParameters = &parameters;
        // Each light consumes its draws in the same order whatever the count, so rows with equal
        // counts see equal lights, and the 16-light scene is the start of the 4,096-light one.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> xy(-80.0f, 80.0f), z(-120.0f, 20.0f), range(2.0f, 12.0f);
        for (int i = 0; i < count; ++i)
        {
            SharedLightData* light = ORVANE_NEW(SharedLightData, kMemDefault)();
            // Indices 0, 4, 8 and so on are spots: 4 spots and 12 points among 16 lights.
            light->m_Type = (i % 4) == 0 ? kLightSpot : kLightPoint;
            light->m_Range = range(random);
            Matrix4x4f place;
            place.SetTranslate(Vector3f{xy(random), xy(random), z(random)});
            light->SetLocalToWorld(place);
            // Comes after type, range and transform are set, so that what it derives reflects
            // them.
            light->Precalc();
            lights.push_back(light);
        }
    }
    ~LightScene()
    {
        // Release is given the same memory label that the lights were allocated with.
        for (SharedLightData* light : lights)
            light->Release(kMemDefault);
    }
};

void CullLightsThroughScene(benchmark::State& state)
{
    LightScene scene(static_cast<int>(state.range(0)));
    CreateJobSystem(static_cast<int>(state.range(1)));
    // CullScene is not handed the lights as an argument; it finds them through the global manager,
    // so they must be registered before the loop.
    for (SharedLightData* light : scene.lights)
        GetLightManager().AddLight(light);
    size_t active = 0;
    // Read after the setup, so building the scene, starting the jobs and registering the lights
    // stay out of the allocation figure.
    const uint64_t allocationsBefore = MemoryManager::GetThreadAllocationRequestCount();
    for (auto _ : state)
    {
        // A fresh result for each iteration, so its construction, initialisation and destruction
        // are part of the measured cull.
        CullResults results;
        results.Init(nullptr);
        results.shadowCullData = ORVANE_NEW(ShadowCullData, kMemTempAlloc)(scene.cullData);
        // A copy, so that replacing the renderer list on the next line leaves the shared scene as
        // it was.
        results.sceneCullParameters = scene.parameters;
        // An empty dynamic renderer list leaves the lights as the work to be measured.
        results.sceneCullParameters.renderers[kDynamicRenderers] = RendererCullData{nullptr, nullptr, 0};
        results.InitDynamic(results.sceneCullParameters.renderers);
        CullScene(results.sceneCullParameters, nullptr, results);
        // Waits for the cull's jobs before the active lights are read and before results goes out
        // of scope at the end of the iteration.
        SyncFenceCullResults(results);
        active = results.activeLights.lights.size();
        benchmark::DoNotOptimize(results.activeLights.lights.data());
    }
    // The calling thread's allocation requests a cull, the benchmark's own record included.
    state.counters["allocations"] =
        static_cast<double>(MemoryManager::GetThreadAllocationRequestCount() - allocationsBefore) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // Empties the global manager before the scene's destructor releases the lights. Otherwise the
    // next row would cull this row's lights along with its own.
    ResetLightManagerForTests();
    DestroyJobSystem();
    state.counters["active"] = static_cast<double>(active);
}
// Three light counts by two worker counts give six rows.
BENCHMARK(CullLightsThroughScene)
    ->ArgNames({"lights", "workers"})
    ->ArgsProduct({{16, 256, 4096}, {0, 7}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The peer of a cull: each light's bounding sphere against the view's planes, and the screen
// rectangle of each one visible; answers how many are.
int PlainCullLights(const std::vector<SharedLightData*>& lights, const SceneCullingParameters& parameters,
                    const ShadowCullData& cullData, std::vector<Rectf>& rects, std::vector<int>& visible)
{
    // Visible indices are packed at the front of visible, while rects is indexed by light, so
    // entries of culled lights keep older values. The caller must size both vectors to the number
    // of lights.
    int count = 0;
    for (size_t i = 0; i < lights.size(); ++i)
    {
        const SharedLightData& light = *lights[i];
        // The sphere is centred on the light itself. For a spot it must reach the rim of the
        // cone's base, which is farther than the range: range 10 with a half angle of 30 degrees
        // gives about 11.5.
        const float r = light.m_Type == kLightPoint ? light.m_Range : light.m_Range * light.m_InvCosHalfSpotAngle;
        // Starting at zero means a centre in front of all the planes passes with any positive
        // radius.
        float outside = 0.0f;
        for (int p = 0; p < parameters.cullingPlaneCount; ++p)
        {
            const Plane& plane = parameters.cullingPlanes[p];
            // Negating the signed distance makes it positive behind a plane, so the maximum is the
            // farthest the centre lies behind any one of them.
            outside = std::max(outside, -(Dot(plane.normal, light.m_WorldPosition) + plane.distance));
        }
        // With radius 5, a centre 3 behind a plane is kept, while one exactly 5 behind is culled.
        if (outside < r)
        {
            visible[static_cast<size_t>(count++)] = static_cast<int>(i);
            CalculateLightScreenBounds(cullData, light, rects[i]);
        }
    }
    return count;
}

void PlainLightLoop(benchmark::State& state)
{
    // The same seed and count as in CullLightsThroughScene, hence the same lights.
    LightScene scene(static_cast<int>(state.range(0)));
    // Both vectors are allocated once outside the loop, so the plain row times only the tests and
    // the bounds.
    std::vector<Rectf> rects(scene.lights.size());
    std::vector<int> visible(scene.lights.size());
    for (auto _ : state)
    {
        const int count = PlainCullLights(scene.lights, scene.parameters, scene.cullData, rects, visible);
        benchmark::DoNotOptimize(visible.data());
        benchmark::DoNotOptimize(rects.data());
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(PlainLightLoop)
    ->ArgName("lights")
    ->Arg(16)
    ->Arg(256)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The 16 lights seen by a camera that moves between culls: eight poses stepping sideways, in
// turn, more than a thread keeps screen rectangles for, so no cull can take a light's bounds
// from an earlier one. Both rows take the same pose each iteration.
struct MovingView
{
    SceneCullingParameters parameters;
    // Points at the parameters of the same element, so the elements must keep their addresses once
    // filled.
    ShadowCullData cullData;
};

std::vector<MovingView> MakeMovingViews(const LightScene& scene)
{
    // Full size from the start: growing the vector later would move the elements and leave their
    // internal pointers dangling.
    std::vector<MovingView> views(8);
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    for (size_t k = 0; k < views.size(); ++k)
    {
        MovingView& view = views[k];
        // Pose 5, for example, has its eye at (2.5, 0.5, 0). x steps by 0.5 up to 3.5 while y
        // cycles through 0, 0.25 and 0.5.
        const Vector3f eye(0.5f * static_cast<float>(k), 0.25f * static_cast<float>(k % 3), 0.0f);
        Matrix4x4f toEye;
        toEye.SetTranslate(-eye);
        // The translation applies to a point first, then the projection. The planes extracted from
        // the product are therefore in world space, as the lights' positions are.
        const Matrix4x4f worldToClip = projection * toEye;
        Plane planes[6];
        ExtractProjectionPlanes(worldToClip, planes);
        // The scene's settings are copied first and the values that depend on the pose overwritten
        // after; the other way round, the copy would undo them. viewDir is kept, since the camera
        // never turns.
        view.parameters = scene.parameters;
        SetCullingPlanes(view.parameters, planes, 6);
        view.parameters.worldToClipMatrix = worldToClip;
        view.cullData = scene.cullData;
        view.cullData.cameraWorldToClip = worldToClip;
        view.cullData.cameraPos = eye;
        for (int i = 0; i < 6; ++i)
            view.cullData.cullingPlanes[i] = planes[i];
        // The copied cull data still points at the scene's parameters, so it is redirected to this
        // view's own.
        view.cullData.sceneCullParameters = &view.parameters;
    }
    // Returning the vector hands over its heap storage without relocating the elements, so the
    // pointers set above stay valid.
    return views;
}

void CullLightsMovingCamera(benchmark::State& state)
{
    LightScene scene(16);
    const std::vector<MovingView> views = MakeMovingViews(scene);
    // No workers, so this row has a single plain row as its counterpart.
    CreateJobSystem(0);
    for (SharedLightData* light : scene.lights)
        GetLightManager().AddLight(light);
    size_t active = 0;
    size_t pose = 0;
    for (auto _ : state)
    {
        const MovingView& view = views[pose];
        // Advances before the cull and wraps from 7 to 0; view already refers to the pose chosen
        // above.
        pose = (pose + 1) % views.size();
        CullResults results;
        results.Init(nullptr);
        // Each result gets its own copy of the pose's cull data, so the shared views stay
        // unchanged from one round to the next.
        results.shadowCullData = ORVANE_NEW(ShadowCullData, kMemTempAlloc)(view.cullData);
        results.sceneCullParameters = view.parameters;
        results.sceneCullParameters.renderers[kDynamicRenderers] = RendererCullData{nullptr, nullptr, 0};
        results.InitDynamic(results.sceneCullParameters.renderers);
        CullScene(results.sceneCullParameters, nullptr, results);
        SyncFenceCullResults(results);
        active = results.activeLights.lights.size();
        benchmark::DoNotOptimize(results.activeLights.lights.data());
    }
    // The lights leave the manager while they are still alive; the scene releases them when the
    // function returns.
    ResetLightManagerForTests();
    DestroyJobSystem();
    state.counters["active"] = static_cast<double>(active);
}
BENCHMARK(CullLightsMovingCamera)->Unit(benchmark::kMicrosecond)->UseRealTime();

void PlainLightLoopMovingCamera(benchmark::State& state)
{
    LightScene scene(16);
    const std::vector<MovingView> views = MakeMovingViews(scene);
    std::vector<Rectf> rects(scene.lights.size());
    std::vector<int> visible(scene.lights.size());
    // Starts at pose 0 and steps as CullLightsMovingCamera does, so both rows go through the poses
    // in the same sequence.
    size_t pose = 0;
    for (auto _ : state)
    {
        const MovingView& view = views[pose];
        pose = (pose + 1) % views.size();
        const int count = PlainCullLights(scene.lights, view.parameters, view.cullData, rects, visible);
        benchmark::DoNotOptimize(visible.data());
        benchmark::DoNotOptimize(rects.data());
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(PlainLightLoopMovingCamera)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 1,000 objects, each lit by the same 8 point lights of falling keys, 2 pixel lights.
struct RankingScene
{
    ActiveLights active;
    // Each entry names its light by index into active.lights, so the two lists have to be filled
    // in step. The keys fall from 8 to 1, so the list is already in descending order.
    std::vector<CulledLight> culled;
    std::vector<VisibleNode> nodes;
    FindForwardLightsParams params;

    RankingScene() : nodes(1000)
    {
        for (int i = 0; i < 8; ++i)
        {
            SharedLightData* light = ORVANE_NEW(SharedLightData, kMemDefault)();
            light->m_WorldPosition = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
            // Follows the position, so that derived values take it into account.
            light->Precalc();
            ActiveLight& record = active.lights.emplace_back();
            record.light = light;
            culled.push_back(CulledLight{static_cast<uint32_t>(i), 8.0f - static_cast<float>(i)});
        }
        // Positions repeat every ten nodes, which puts 100 of the 1,000 objects at each of ten
        // places along the row of lights.
        for (size_t n = 0; n < nodes.size(); ++n)
            nodes[n].transformInfo.worldAABB =
                AABB(Vector3f(static_cast<float>(n % 10), 0.0f, 2.0f), Vector3f(0.5f, 0.5f, 0.5f));
        params.pixelLightCount = 2;
        params.ambientSH.SetZero();
    }
};

void ForwardRanking(benchmark::State& state)
{
    RankingScene scene;
    dynamic_array<uint64_t> buffer(kMemTempAlloc);
    for (auto _ : state)
    {
        // The ranking appends a block for each object, so without this reset the buffer would grow
        // by 1,000 blocks every iteration.
        buffer.resize_uninitialized(0);
        for (const VisibleNode& node : scene.nodes)
            FindForwardLightsForObject(buffer, scene.culled.data(), 8, scene.active, node, scene.params);
        benchmark::DoNotOptimize(buffer.data());
    }
    // The buffer counts 8-byte words. After the last pass it holds the blocks of all 1,000
    // objects, so this is the total for one pass.
    state.counters["bytes"] = static_cast<double>(buffer.size() * sizeof(uint64_t));
}
BENCHMARK(ForwardRanking)->Unit(benchmark::kMicrosecond)->UseRealTime();

void ForwardBlocksCopy(benchmark::State& state)
{
    RankingScene scene;
    dynamic_array<uint64_t> source(kMemTempAlloc);
    // Ranked once outside the timed loop, so the copy moves exactly the bytes that ForwardRanking
    // produces.
    for (const VisibleNode& node : scene.nodes)
        FindForwardLightsForObject(source, scene.culled.data(), 8, scene.active, node, scene.params);
    dynamic_array<uint64_t> buffer(kMemTempAlloc);
    // memcpy does not grow its target, so the size is set beforehand. Leaving the words
    // uninitialised is fine because the copy overwrites all of them.
    buffer.resize_uninitialized(source.size());
    for (auto _ : state)
    {
        std::memcpy(buffer.data(), source.data(), source.size() * sizeof(uint64_t));
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(ForwardBlocksCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
