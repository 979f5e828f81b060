// Culling groups: 100,000 spheres with 8 distance bands culled through the engine's jobs
// against the camera's 6 planes, beside a scalar loop of the same tests. LOD selection:
// 10,000 groups of 3 levels evaluated by the manager, beside a scalar loop with one square
// root per group.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/CullingGroupManager.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Both sphere rows use this count, so their times compare directly.
constexpr int kSpheres = 100000;
// ScalarSphereLoop packs a band index from 0 to kBands into the low bits beside the 0x80 flag, so
// this has to stay below 128.
constexpr int kBands = 8;
constexpr int kGroups = 10000;

struct SphereScene
{
    // x, y and z hold the centre and w the radius. The group is handed a pointer to these
    // elements, so the vector keeps its size after construction.
    std::vector<Vector4f> spheres;
    float bands[kBands];
    Plane planes[6];
    SceneCullingParameters parameters;

    SphereScene() : spheres(kSpheres)
    {
        // The fixed seed makes the spheres repeat from run to run. The braces below evaluate left
        // to right, which pins the order of the draws: x, y, z, then radius.
        std::mt19937 random(3);
        std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
        std::uniform_real_distribution<float> radius(0.1f, 3.0f);
        for (Vector4f& s : spheres)
            s = Vector4f{coordinate(random), coordinate(random), coordinate(random), radius(random)};
        // Gives 10, 20 and so on up to 80. The values must ascend, because the scalar loop takes
        // the number of limits passed as the band index.
        for (int b = 0; b < kBands; ++b)
            bands[b] = 10.0f * static_cast<float>(b + 1);
        // No view matrix is applied, so the camera sits at the origin and the extracted planes are
        // already in world space. The scalar loop relies on this when it measures distance from
        // the origin.
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 150.0f);
        ExtractProjectionPlanes(projection, planes);
        SetCullingPlanes(parameters, planes, 6);
    }
    static SphereScene& Get()
    {
        // Built on the first call and then shared, so the engine row and the scalar row test
        // identical spheres, bands and planes.
        static SphereScene scene;
        return scene;
    }
};

// The groups only compare the camera's address, but what they are handed must be a camera: one
// on a game object, made once with the object model.
const Camera* BenchCamera()
{
    // The benchmark library may enter a benchmark function several times. The static initialiser
    // still runs the lambda once, so the object model is initialised once and each caller gets the
    // same address.
    static const Camera* s_Camera = []()
    {
        InitializeObjectModel(nullptr);
        Orvane::GameObject& go = CreateGameObject("bench camera", "Transform", "Camera", nullptr);
        // The query is by exact class ID, which is what makes the static_cast to Camera valid.
        return static_cast<const Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    }();
    return s_Camera;
}

void CullingGroupSpheres(benchmark::State& state)
{
    SphereScene& scene = SphereScene::Get();
    // Setup and teardown nest: job system, then manager, then group, undone in reverse order at
    // the end.
    CreateJobSystem(static_cast<int>(state.range(0)));
    InitializeCullingGroupManager();
    {
        // The inner block destroys the group before CleanupCullingGroupManager and
        // DestroyJobSystem run.
        CullingGroup group;
        // The setter takes a mutable camera, hence the cast. It must be the same pointer that is
        // passed to ScheduleCullingAllGroups below, since the group compares addresses.
        group.SetTargetCamera(const_cast<Camera*>(BenchCamera()));
        group.SetBoundingSpheres(scene.spheres.data(), kSpheres);
        group.SetBoundingDistances(scene.bands, kBands);
        CullingGroup* groups[1] = {&group};
        for (auto _ : state)
        {
            // Waiting on the fence inside the loop puts the jobs' whole run into the measured
            // time, and keeps one iteration from scheduling over states that the last is still
            // writing.
            JobFence fence;
            ScheduleCullingAllGroups(fence, scene.parameters, *BenchCamera(), CullingOutput(), groups, 1, JobFence());
            CompleteFenceInternal(fence);
            benchmark::DoNotOptimize(group.GetCurrentStates());
        }
        // No result array is passed; only the returned number is used, as a figure to set beside
        // the scalar row's counter.
        state.counters["visible"] = group.QueryIndices(true, 0, CullingGroup::kQueryIgnoreDistance, nullptr, 0, 0);
    }
    CleanupCullingGroupManager();
    DestroyJobSystem();
}
// Arguments 0 and 7 give two rows. Wall time is reported because work done on worker threads would
// not show in the calling thread's CPU time.
BENCHMARK(CullingGroupSpheres)->ArgName("workers")->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same answers, one sphere after another.
void ScalarSphereLoop(benchmark::State& state)
{
    SphereScene& scene = SphereScene::Get();
    std::vector<uint8_t> states(kSpheres);
    float thresholds[kBands];
    // Squaring the limits once lets the loop compare squared values and do without a square root
    // per sphere.
    for (int b = 0; b < kBands; ++b)
        thresholds[b] = scene.bands[b] * scene.bands[b];
    int visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        for (int i = 0; i < kSpheres; ++i)
        {
            const Vector4f& s = scene.spheres[i];
            // Squared centre distance less squared radius. A centre 20 away with radius 2 gives
            // 396, above 100 but not 400, so band 1. A sphere around the origin gives a negative
            // value and band 0.
            const float v = s.x * s.x + s.y * s.y + s.z * s.z - s.w * s.w;
            int band = 0;
            for (int b = 0; b < kBands; ++b)
                band += v > thresholds[b];
            // Band 8 means past the last limit: such a sphere counts as not visible and skips the
            // plane tests.
            bool inside = band < kBands;
            for (int p = 0; p < 6 && inside; ++p)
            {
                const Plane& plane = scene.planes[p];
                // A sphere fails only when it lies wholly behind a plane: with radius 2, a centre
                // 1.5 behind still passes. The first failure ends the loop.
                inside = plane.normal.x * s.x + plane.normal.y * s.y + plane.normal.z * s.z + plane.distance >= -s.w;
            }
            // A visible sphere in band 3 is stored as 0x83. One past the last band is 0x08,
            // without the flag.
            states[i] = static_cast<uint8_t>(band | (inside ? 0x80 : 0));
            visible += inside;
        }
        benchmark::DoNotOptimize(states.data());
    }
    state.counters["visible"] = visible;
}
BENCHMARK(ScalarSphereLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

struct LODScene
{
    std::vector<Vector3f> points;
    // Smallest screen height for each level, in descending order, so level 0 is the nearest.
    const float heights[3] = {0.5f, 0.2f, 0.05f};
    LODScene() : points(kGroups)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
        for (Vector3f& p : points)
            p = Vector3f{coordinate(random), coordinate(random), coordinate(random)};
    }
    static LODScene& Get()
    {
        static LODScene scene;
        return scene;
    }
};

void LODSelection(benchmark::State& state)
{
    LODScene& scene = LODScene::Get();
    LODGroupManager manager(kMemCulling);
    LODGroupDescription group;
    group.lodCount = 3;
    for (int i = 0; i < 3; ++i)
        group.screenRelativeHeights[i] = scene.heights[i];
    // CalculateLODMasks receives bare pointers without lengths, so the mask and fade arrays below
    // are sized to match this reservation, one above the group count.
    manager.ReserveInternalArrays(kGroups + 1);
    for (const Vector3f& p : scene.points)
        manager.AddLODGroup(group, nullptr, p, 4.0f);
    std::vector<uint8_t> masks(kGroups + 1);
    std::vector<float> fades(kGroups + 1);
    SceneCullingParameters parameters;
    // Must agree with the 60 degrees in ScalarLODLoop, or the two rows would select different
    // levels.
    parameters.lodFieldOfView = 60.0f;
    for (auto _ : state)
    {
        manager.CalculateLODMasks(parameters, 0.016f, masks.data(), fades.data());
        benchmark::DoNotOptimize(masks.data());
    }
}
BENCHMARK(LODSelection)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The plain selection: one square root per group, then the first level still in range.
void ScalarLODLoop(benchmark::State& state)
{
    LODScene& scene = LODScene::Get();
    float distances[3];
    // Turns heights into distances of 8, 20 and 80. The 4.0 is the size that LODSelection passes
    // to AddLODGroup.
    for (int i = 0; i < 3; ++i)
        distances[i] = 4.0f / scene.heights[i];
    // Twice the tangent of half the field of view, about 1.155 for 60 degrees.
    const float k = 2.0f * std::tan(60.0f * 3.14159265f / 360.0f);
    std::vector<uint8_t> masks(kGroups);
    for (auto _ : state)
    {
        for (int g = 0; g < kGroups; ++g)
        {
            // Distance scaled by the view angle. A point 15 away gives about 17.3, which is past 8
            // but under 20, so level 1 and mask 2. From 80 upwards no level matches and the mask
            // stays 0.
            const float d = std::sqrt(k * k * SqrMagnitude(scene.points[g]));
            uint8_t mask = 0;
            for (int i = 0; i < 3; ++i)
                if (distances[i] > d)
                {
                    mask = static_cast<uint8_t>(1u << i);
                    // The distances ascend, so a near group satisfies the later levels too;
                    // without the break the last level would overwrite the right one.
                    break;
                }
            masks[g] = mask;
        }
        benchmark::DoNotOptimize(masks.data());
    }
}
BENCHMARK(ScalarLODLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
