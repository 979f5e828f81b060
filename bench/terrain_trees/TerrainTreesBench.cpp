// The tree hot paths beside the plain work they are measured by: one wind step (transitions, the
// curve samples and the shader table) beside a loop that only samples the same curves at the same
// strength; the binary partition of 100,000 legacy trees, reported on its own; and one frame of a
// terrain's tree renderer over 100,000 legacy trees with the camera moving through them, beside a
// flat loop that measures every tree's horizontal distance and copies 128 bytes per tree (the
// vertices of its billboard).
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Dynamics/Testing/PhysicsWorldStart.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Terrain/SpeedTreeWind.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeRenderer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
// The 29 curves a step samples: 10 oscillation curves and 19 others.
constexpr int kWindCurves = 29;

int CurvesOf(SpeedTreeWind::SParams& p, float* curves[kWindCurves])
{
    int n = 0;
    for (auto& curve : p.m_afOscillation)
        curves[n++] = curve;
    curves[n++] = p.m_afGlobalDistance;
    curves[n++] = p.m_afGlobalDirectionAdherence;
    for (auto& level : p.m_sBranch)
    {
        curves[n++] = level.m_afDistance;
        curves[n++] = level.m_afDirectionAdherence;
        curves[n++] = level.m_afWhip;
    }
    for (auto& group : p.m_sLeaf)
    {
        curves[n++] = group.m_afRippleDistance;
        curves[n++] = group.m_afTumbleFlip;
        curves[n++] = group.m_afTumbleTwist;
        curves[n++] = group.m_afTumbleDirectionAdherence;
        curves[n++] = group.m_afTwitchThrow;
    }
    curves[n++] = p.m_afFrondRippleDistance;
    return n;
}

SpeedTreeWind MakeWind()
{
    SpeedTreeWind wind;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    float* curves[kWindCurves];
    const int n = CurvesOf(wind.m_sParams, curves);
    for (int c = 0; c < n; ++c)
        for (int k = 0; k < SpeedTreeWind::kCurvePoints; ++k)
            curves[c][k] = 0.1f + unit(random);
    wind.m_fMaxBranchLevel1Length = 2.0f;
    return wind;
}

// Every step is inside a transition: a new request every 64 steps.
void RequestWind(SpeedTreeWind& wind, int step)
{
    if ((step & 63) == 0)
    {
        const float a = 0.1f * float(step >> 6);
        wind.SetDirectionAndStrength(Vector4f(std::cos(a), 0.0f, std::sin(a), 0.3f + 0.5f * std::fabs(std::sin(a))));
    }
}

void BM_WindAdvance(benchmark::State& state)
{
    SpeedTreeWind wind = MakeWind();
    double time = 0.0;
    int step = 0;
    for (auto _ : state)
    {
        RequestWind(wind, step++);
        time += 1.0 / 60.0;
        wind.Advance(true, time);
        benchmark::DoNotOptimize(wind.GetShaderTable());
    }
}
BENCHMARK(BM_WindAdvance);

constexpr int kRecordedSteps = 4096;

// The curves a step samples (10 oscillation curves and 19 others) into a plain array, at the
// strengths the measured steps reach, recorded beforehand: only the sampling is in the loop.
void BM_WindAdvanceBaseline(benchmark::State& state)
{
    SpeedTreeWind wind = MakeWind();
    std::vector<float> strengths(kRecordedSteps);
    {
        SpeedTreeWind recorder = MakeWind();
        double time = 0.0;
        for (int step = 0; step < kRecordedSteps; ++step)
        {
            RequestWind(recorder, step);
            time += 1.0 / 60.0;
            recorder.Advance(true, time);
            strengths[size_t(step)] = std::min(1.0f, std::max(0.0f, recorder.m_fStrength));
        }
    }
    float* curves[kWindCurves];
    const int n = CurvesOf(wind.m_sParams, curves);
    float out[kWindCurves];
    int step = 0;
    for (auto _ : state)
    {
        const float w = strengths[size_t(step++ & (kRecordedSteps - 1))];
        const float x = 9.0f * w;
        const int i = x >= 9.0f ? 8 : static_cast<int>(x);
        const float f = x - float(i);
        for (int c = 0; c < n; ++c)
            out[c] = curves[c][i] * (1.0f - f) + curves[c][i + 1] * f;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_WindAdvanceBaseline);

void BM_TreeBinaryTreeBuild(benchmark::State& state)
{
    TreeBinaryTreeBuilder::Prototypes prototypes;
    prototypes.push_back(std::make_unique<TreeDatabase::Prototype>());
    prototypes.back()->kind = TreeDatabase::Prototype::kMeshTree;
    prototypes.back()->bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
    dynamic_array<TreeInstance> trees;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 100000; ++i)
    {
        TreeInstance tree;
        tree.position = Vector3f{unit(random), 0.0f, unit(random)};
        tree.widthScale = tree.heightScale = 0.5f + unit(random);
        trees.push_back(tree);
    }
    for (auto _ : state)
    {
        auto root = TreeBinaryTreeBuilder::Build(trees, prototypes, Vector3f(0, 0, 0), Vector3f(2000, 100, 2000), 500);
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_TreeBinaryTreeBuild)->Unit(benchmark::kMillisecond);

constexpr int kRenderTrees = 100000;
constexpr float kTerrainSide = 2000.0f;
constexpr float kTreeDistance = 600.0f;

// A 2000-unit terrain with 100,000 legacy trees of one prototype (made ready by hand: it has no
// prefab) and a camera a little above the ground.
struct TreeScene
{
    GfxDeviceNull device;
    TerrainData* data = nullptr;
    Camera* camera = nullptr;
    std::unique_ptr<TreeRenderer> renderer;
};

TreeScene& Scene()
{
    static TreeScene s_Scene;
    static const bool s_Started = []
    {
        StartPhysicsWorld();
        InitializeModule_Terrain();
        // Imposters count as supported; the device draws nothing, so a frame is the walk, the
        // billboard meshes and the draw list.
        SetGfxDevice(&s_Scene.device);
        GetGraphicsCaps().hasRenderToTexture = true;
        TreeScene& scene = s_Scene;
        scene.data =
            static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault));
        scene.data->GetHeightmap().SetResolution(33);
        scene.data->GetHeightmap().SetSize(Vector3f(kTerrainSide, 50.0f, kTerrainSide));
        TreeDatabase& database = scene.data->GetTreeDatabase();
        dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
        prototypes.resize_initialized(1);
        database.SetTreePrototypes(prototypes);
        TreeDatabase::Prototype& p = *database.GetPrototypes()[0];
        p.kind = TreeDatabase::Prototype::kMeshTree;
        p.bounds = AABB(Vector3f(0, 4, 0), Vector3f(2, 4, 2));
        p.treeHeight = p.treeVisibleHeight = 8.0f;
        p.treeWidth = 4.0f;
        p.treeAspectRatio = 0.5f;
        std::mt19937 random(13);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kRenderTrees; ++i)
        {
            TreeInstance tree;
            tree.position = Vector3f{unit(random), 0.0f, unit(random)};
            tree.widthScale = tree.heightScale = 0.8f + 0.4f * unit(random);
            database.GetInstances().push_back(tree);
        }
        Orvane::GameObject& go = CreateGameObjectWithHideFlags("viewer", true, 0, "Transform", "Camera", nullptr);
        scene.camera = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
        scene.camera->SetAspect(16.0f / 9.0f);
        scene.camera->SetFar(2 * kTerrainSide);
        scene.renderer = std::make_unique<TreeRenderer>(database, Vector3f(0, 0, 0));
        return true;
    }();
    (void)s_Started;
    return s_Scene;
}

// The camera walks a slow circle and turns with it: most frames stay in the leaves' regions
// and reuse their cached meshes, as a player's camera does.
void PlaceCamera(Camera& camera, int frame)
{
    const float a = 0.002f * float(frame);
    Transform& transform = camera.GetGameObject().GetComponentTransform();
    transform.SetPosition(Vector3f(1000.0f + 400.0f * std::cos(a), 3.0f, 1000.0f + 400.0f * std::sin(a)));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), -a));
}

void BM_TreeRendererRender(benchmark::State& state)
{
    TreeScene& scene = Scene();
    dynamic_array<Light*> lights(kMemTempAlloc);
    int frame = 0;
    for (auto _ : state)
    {
        PlaceCamera(*scene.camera, frame++);
        scene.camera->ClearIntermediateRenderers();
        scene.renderer->Render(*scene.camera, lights, kTreeDistance, 50.0f, 10.0f, 50, 0);
        benchmark::DoNotOptimize(scene.renderer->GetBillboardIndices().size());
    }
    state.counters["billboards"] = double(scene.renderer->GetBillboardIndices().size());
    state.counters["batches"] = double(scene.renderer->GetRenderedBatches().size());
}
BENCHMARK(BM_TreeRendererRender)->Unit(benchmark::kMillisecond);

void BM_TreeRendererRenderBaseline(benchmark::State& state)
{
    TreeScene& scene = Scene();
    const dynamic_array<TreeInstance>& trees = scene.data->GetTreeDatabase().GetInstances();
    std::vector<uint8_t> source(128), out(size_t(kRenderTrees) * 128);
    int frame = 0;
    for (auto _ : state)
    {
        PlaceCamera(*scene.camera, frame++);
        const Vector3f c = scene.camera->GetGameObject().GetComponentTransform().GetPosition();
        size_t near = 0;
        for (const TreeInstance& tree : trees)
        {
            const float dx = tree.position.x * kTerrainSide - c.x, dz = tree.position.z * kTerrainSide - c.z;
            near += dx * dx + dz * dz < kTreeDistance * kTreeDistance ? 1 : 0;
        }
        for (size_t i = 0; i < trees.size(); ++i)
            std::memcpy(out.data() + i * 128, source.data(), 128);
        benchmark::DoNotOptimize(near);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TreeRendererRenderBaseline)->Unit(benchmark::kMillisecond);
} // namespace
