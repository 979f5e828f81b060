// Scene culling of 100,000 boxes against 6 planes through the engine's jobs, with 0 and with
// N workers, beside a plain scalar loop over the same boxes and planes (the limit: nothing can
// test fewer planes per box). Per-object light culling of 5,000 objects and 50 lights beside a
// naive loop of the same tests, one object after another on one thread.
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Jobs/JobSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int kBoxes = 100000;
constexpr int kObjects = 5000;
constexpr int kLights = 50;

// Holds the boxes shared by the scene benchmarks. Index i means the same object in renderers,
// nodes and bounds, and the nodes point into renderers, so that vector must not be resized after
// construction.
struct Scene
{
    std::vector<TestRenderer> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    Plane planes[6];

    Scene() : renderers(kBoxes), nodes(kBoxes), bounds(kBoxes)
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
        for (int i = 0; i < kBoxes; ++i)
        {
            const Vector3f centre{coordinate(random), coordinate(random), coordinate(random)};
            // The renderer has to be placed before its world bounds are read on the next line.
            renderers[i].Place(Matrix4x4f().SetTranslate(centre));
            renderers[i].GetWorldAABB(bounds[i]);
            nodes[i].renderer = &renderers[i];
        }
        // A 60 degree view down -z from the origin, out to 150: about a sixth of the boxes.
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 150.0f);
        // The planes come from the projection alone, with no view matrix, which puts the camera at
        // the world origin.
        ExtractProjectionPlanes(projection, planes);
    }
    static Scene& Get()
    {
        // Built on the first call and then shared. Each benchmark calls Get before its loop, so
        // the construction is not timed.
        static Scene scene;
        return scene;
    }
};

void CullThroughScene(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    // The job system is created and destroyed within each run, so every row gets exactly the
    // worker count of its argument.
    CreateJobSystem(static_cast<int>(state.range(0)));
    size_t visible = 0;
    for (auto _ : state)
    {
        // New results are made for each iteration, so their setup and teardown are part of the
        // measured time.
        CullResults results;
        results.Init(nullptr);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        SetCullingPlanes(parameters, scene.planes, 6);
        parameters.cullingMask = ~0u;
        parameters.renderers[kDynamicRenderers] = RendererCullData{scene.bounds.data(), scene.nodes.data(), kBoxes};
        // Must follow the assignment of the renderer list, since it is handed that array to
        // prepare the results for.
        results.InitDynamic(parameters.renderers);
        CullScene(parameters, nullptr, results);
        visible = results.nodes.size();
        benchmark::DoNotOptimize(results.nodes.data());
    }
    DestroyJobSystem();
    state.counters["visible"] = static_cast<double>(visible);
}
// Wall-clock time is used because the main thread's CPU time would leave out work done by the
// workers.
BENCHMARK(CullThroughScene)->ArgName("workers")->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The visible index lists alone (no visible-node records).
void CullDynamicLists(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    CreateJobSystem(static_cast<int>(state.range(0)));
    // Unlike in CullThroughScene, the results are prepared once and reused, so only the culling
    // jobs and the wait for them are timed.
    CullResults results;
    results.Init(nullptr);
    SceneCullingParameters& parameters = results.sceneCullParameters;
    SetCullingPlanes(parameters, scene.planes, 6);
    parameters.cullingMask = ~0u;
    parameters.renderers[kDynamicRenderers] = RendererCullData{scene.bounds.data(), scene.nodes.data(), kBoxes};
    results.InitDynamic(parameters.renderers);
    for (auto _ : state)
    {
        CullDynamicScene(results.dynamicCullingFence, JobFence(), parameters, results.sceneCullingOutput);
        // The jobs must finish before the visible count is read and before the next iteration
        // writes to the same output.
        CompleteFenceInternal(results.dynamicCullingFence);
        benchmark::DoNotOptimize(results.sceneCullingOutput.visible[kDynamicRenderers].size);
    }
    DestroyJobSystem();
}
BENCHMARK(CullDynamicLists)->ArgName("workers")->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The limit: each box against the six planes, visible indices written out.
void ScalarPlaneLoop(benchmark::State& state)
{
    Scene& scene = Scene::Get();
    // Sized for the case where every box is visible, so count can never run past the end.
    std::vector<int> out(kBoxes);
    for (auto _ : state)
    {
        int count = 0;
        for (int i = 0; i < kBoxes; ++i)
        {
            const AABB& box = scene.bounds[i];
            const Vector3f& c = box.GetCenter();
            const Vector3f& e = box.GetExtent();
            bool inside = true;
            for (const Plane& p : scene.planes)
            {
                const Vector3f& n = p.normal;
                // d is the signed distance of the box's centre from the plane, positive on the
                // inner side.
                const float d = n.x * c.x + n.y * c.y + n.z * c.z + p.distance;
                // The box's half size measured along the normal, which is how far its innermost
                // corner reaches beyond the centre.
                const float r = std::abs(n.x) * e.x + std::abs(n.y) * e.y + std::abs(n.z) * e.z;
                // Rejects a box only when even that corner is behind the plane: d = -0.4 with r =
                // 0.5 stays, d = -0.6 goes. A box outside the view but not wholly behind a single
                // plane is kept.
                if (d + r < 0.0f)
                {
                    inside = false;
                    break;
                }
            }
            if (inside)
                out[count++] = i;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(ScalarPlaneLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- Per-object lights ----

struct LitScene
{
    std::vector<TestRenderer> renderers;
    dynamic_array<VisibleNode> nodes{kMemDefault};
    ActiveLights lights;

    // The renderers get their final size first, because the visible nodes store pointers to them.
    LitScene() : renderers(kObjects)
    {
        // The scene outlives every frame, so its light list cannot live in the frame's temporary
        // memory the cull's own lists use: its blocks would be gone (and, under the address
        // checker, poisoned) by the time the scene is torn down at exit.
        lights.lights.set_memory_label(kMemDefault);
        std::mt19937 random(2);
        std::uniform_real_distribution<float> coordinate(-40.0f, 40.0f);
        for (int i = 0; i < kObjects; ++i)
        {
            renderers[i].Place(
                Matrix4x4f().SetTranslate(Vector3f{coordinate(random), coordinate(random), coordinate(random)}));
            VisibleNode node;
            node.renderer = &renderers[i];
            node.transformInfo = renderers[i].GetTransformInfo();
            nodes.push_back(node);
        }
        // 2 directional, 48 point lights of range 8 to 15.
        for (int i = 0; i < kLights; ++i)
        {
            // The light list holds plain pointers, and this scene owns the lights: its destructor
            // deletes them.
            SharedLightData* light = new SharedLightData();
            // The directional lights must come first. NaivePerObjectLoop tells them apart only by
            // an index below 2, and the counts set after the loop describe the same order.
            light->m_Type = i < 2 ? kLightDirectional : kLightPoint;
            light->m_Range = 8.0f + static_cast<float>(i % 8);
            light->m_Intensity = 0.5f + static_cast<float>(i % 5) * 0.3f;
            Matrix4x4f placement;
            placement.SetTranslate(Vector3f{coordinate(random), coordinate(random), coordinate(random)});
            // Needed before m_WorldPosition is read for the bounding sphere below.
            light->SetLocalToWorld(placement);
            lights.lights.emplace_back();
            // This reference is used only until the next emplace_back, which may move the
            // elements.
            ActiveLight& active = lights.lights.back();
            active.light = light;
            active.type = light->m_Type;
            active.visibilityIntensity = light->GetLuminance();
            const Vector3f& p = light->m_WorldPosition;
            // The sphere is packed as centre in x, y, z and range in w, which is how the naive
            // loop unpacks it.
            active.boundingSphere = Vector4f(p.x, p.y, p.z, light->m_Range);
        }
        lights.directionalCount = 2;
        lights.firstPointCount = kLights - 2;
    }
    ~LitScene()
    {
        for (ActiveLight& light : lights.lights)
            delete light.light;
        lights.lights.clear();
    }
    static LitScene& Get()
    {
        static LitScene scene;
        return scene;
    }
};

void PerObjectLights(benchmark::State& state)
{
    LitScene& scene = LitScene::Get();
    CreateJobSystem(static_cast<int>(state.range(0)));
    // Both arrays live across iterations, and the last iteration's contents supply the record
    // count reported at the end.
    dynamic_array<CulledLight> lights(kMemTempJobAlloc);
    dynamic_array<uint32_t> offsets(kMemTempJobAlloc);
    for (auto _ : state)
    {
        JobFence fence;
        CullAllPerObjectLights(fence, 1, scene.nodes, scene.lights, lights, offsets);
        // The lists are filled by jobs, so they may be read only after this wait.
        CompleteFenceInternal(fence);
        benchmark::DoNotOptimize(lights.data());
    }
    DestroyJobSystem();
    state.counters["records"] = static_cast<double>(lights.size());
}
BENCHMARK(PerObjectLights)->ArgName("workers")->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same tests and weights in the most direct form.
void NaivePerObjectLoop(benchmark::State& state)
{
    LitScene& scene = LitScene::Get();
    std::vector<CulledLight> lights;
    // One entry more than there are objects: the records of object n run from offsets[n] up to
    // offsets[n + 1]. If object 0 has 3 lights and object 1 has 2, the array starts 0, 3, 5.
    std::vector<uint32_t> offsets(kObjects + 1);
    for (auto _ : state)
    {
        // Clearing a vector keeps its capacity, so after the first iteration the loop hardly
        // measures allocation.
        lights.clear();
        for (int n = 0; n < kObjects; ++n)
        {
            offsets[n] = static_cast<uint32_t>(lights.size());
            const VisibleNode& node = scene.nodes[n];
            const uint32_t layerBit = 1u << node.renderer->GetLayer();
            const Vector3f centre = node.transformInfo.worldAABB.GetCenter();
            // Remembers where this object's records begin, so that the sort below leaves earlier
            // objects alone.
            const size_t first = lights.size();
            for (int i = 0; i < kLights; ++i)
            {
                const ActiveLight& light = scene.lights.lights[i];
                if ((light.cullingMask & layerBit) == 0)
                    continue;
                float weight = light.visibilityIntensity;
                // Directional lights have no limited reach, so they skip the sphere tests and keep
                // their full weight.
                if (i >= 2)
                {
                    const Sphere sphere(
                        Vector3f(light.boundingSphere.x, light.boundingSphere.y, light.boundingSphere.z),
                        light.boundingSphere.w);
                    // The world box is tested first; only lights that touch it go on to the test
                    // with the object's local box and matrix. A light must pass both.
                    if (!IntersectAABBSphere(node.transformInfo.worldAABB, sphere) ||
                        !IntersectTransformedAABBSphere(node.transformInfo.localAABB, node.transformInfo.worldMatrix,
                                                        static_cast<TransformType>(node.transformInfo.transformType),
                                                        sphere))
                        continue;
                    const float range = light.boundingSphere.w;
                    // Weight falls with squared distance relative to range: the factor is 1 at the
                    // light, 1 / 7.25 or about 0.14 at half range, and 1 / 26 or about 0.04 at
                    // full range. Distance is taken to the box's centre, so a large box that is
                    // only touched can lie beyond the range.
                    weight *= 1.0f / (1.0f + 25.0f * SqrMagnitude(sphere.GetCenter() - centre) / (range * range));
                }
                lights.push_back(CulledLight{static_cast<uint32_t>(i), weight});
            }
            // Puts the object's strongest lights first. Being stable, the sort leaves lights of
            // equal weight in index order, so the result is repeatable.
            std::stable_sort(lights.begin() + static_cast<long>(first), lights.end(),
                             [](const CulledLight& a, const CulledLight& b) { return a.weight > b.weight; });
        }
        // The closing entry gives the last object an end like all the others.
        offsets[kObjects] = static_cast<uint32_t>(lights.size());
        benchmark::DoNotOptimize(lights.data());
    }
    state.counters["records"] = static_cast<double>(lights.size());
}
BENCHMARK(NaivePerObjectLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
