// The terrain surface's hot paths against their baselines on the same data: the per-frame level
// walk (RenderStep1 + RenderStep2) over a 4097 x 4097 terrain with a camera flying over it,
// beside a flat scan that runs the error test on every node; and the sixteen patch patterns'
// vertex-cache miss ratio after the strip round trip, beside meshoptimizer's cache optimiser run
// on the same triangle lists.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainRenderer.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float kNear = 0.3f, kFov = 60.0f, kPixels = 1080.0f, kPixelError = 5.0f;

TerrainData& Terrain4097()
{
    static TerrainData* s_Data = []
    {
        InitializeObjectModel(nullptr);
        auto* data =
            static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(4097);
        map.SetSize(Vector3f(4096.0f, 600.0f, 4096.0f));
        std::vector<float> values(size_t(4097) * 4097);
        for (int j = 0; j < 4097; ++j)
            for (int i = 0; i < 4097; ++i)
                values[size_t(j) * 4097 + i] = 0.5f + 0.3f * std::sin(float(i) * 0.011f) * std::cos(float(j) * 0.007f) +
                                               0.1f * std::sin(float(i + 3 * j) * 0.05f);
        map.SetHeights(0, 0, 4097, 4097, values.data(), values.size(), false);
        return data;
    }();
    return *s_Data;
}

// A camera 40 m above the ground flying diagonally across, one step per frame.
Vector3f CameraAt(int frame)
{
    const float t = float(frame % 512) / 512.0f;
    return Vector3f(200.0f + 3600.0f * t, 340.0f, 300.0f + 3400.0f * t);
}

void BM_LevelWalk(benchmark::State& state)
{
    TerrainRenderer renderer(&Terrain4097(), Vector3f(0, 0, 0));
    int frame = 0;
    for (auto _ : state)
    {
        renderer.RenderStep1(CameraAt(frame++), kNear, kFov, kPixels, 0, kPixelError, 1000.0f);
        renderer.RenderStep2();
        benchmark::ClobberMemory();
    }
    size_t drawn = 0;
    for (const QuadTreeNode& node : renderer.GetNodes())
        drawn += node.state == QuadTreeNode::kDrawn ? 1 : 0;
    state.counters["nodes"] = double(renderer.GetNodes().size());
    state.counters["drawn"] = double(drawn);
}
BENCHMARK(BM_LevelWalk)->Unit(benchmark::kMicrosecond);

// Baseline: the error test of every node of the tree, with no walk and no transitions.
void BM_FlatErrorScan(benchmark::State& state)
{
    TerrainRenderer renderer(&Terrain4097(), Vector3f(0, 0, 0));
    renderer.RenderStep1(CameraAt(0), kNear, kFov, kPixels, 0, kPixelError, 1000.0f);
    const float k = renderer.GetDistanceFactor();
    int frame = 0;
    for (auto _ : state)
    {
        const Vector3f camera = CameraAt(frame++);
        int split = 0;
        for (const QuadTreeNode& node : renderer.GetNodes())
        {
            const float reach = node.maxHeightError * k;
            split += CalculateSqrDistance(camera, node.worldBounds) > reach * reach ? 0 : 1;
        }
        benchmark::DoNotOptimize(split);
    }
}
BENCHMARK(BM_FlatErrorScan)->Unit(benchmark::kMicrosecond);

std::vector<uint32_t> RoundTripList(int mask)
{
    uint32_t count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(mask, count);
    std::vector<uint32_t> list;
    Destripify(strip, count, list);
    return list;
}

std::vector<uint32_t> GeneratedList(int mask)
{
    uint32_t count = 0;
    std::unique_ptr<uint32_t[]> indices(TerrainIndexGenerator::GetIndexBuffer(mask, count));
    return std::vector<uint32_t>(indices.get(), indices.get() + count);
}

// Average cache miss ratio (transformed vertices per triangle, a 16-entry FIFO) over the masks.
template<class MakeList>
void MissRatio(benchmark::State& state, MakeList makeList)
{
    double acmr = 0.0;
    for (auto _ : state)
    {
        acmr = 0.0;
        for (int mask = 0; mask < 16; ++mask)
        {
            const std::vector<uint32_t> list = makeList(mask);
            acmr += meshopt_analyzeVertexCache(list.data(), list.size(), 289, 16, 0, 0).acmr;
        }
        acmr /= 16.0;
        benchmark::DoNotOptimize(acmr);
    }
    state.counters["acmr"] = acmr;
}

void BM_PatternMissRatio(benchmark::State& state)
{
    MissRatio(state, RoundTripList);
}
BENCHMARK(BM_PatternMissRatio)->Unit(benchmark::kMicrosecond);

void BM_MeshoptPatternMissRatio(benchmark::State& state)
{
    MissRatio(state,
              [](int mask)
              {
                  const std::vector<uint32_t> list = GeneratedList(mask);
                  std::vector<uint32_t> optimized(list.size());
                  meshopt_optimizeVertexCache(optimized.data(), list.data(), list.size(), 289);
                  return optimized;
              });
}
BENCHMARK(BM_MeshoptPatternMissRatio)->Unit(benchmark::kMicrosecond);
} // namespace
