// The terrain surface's hot paths against their baselines on the same data: the per-frame level
// walk (RenderStep1 + RenderStep2) over a 4097 x 4097 terrain with a camera flying over it,
// beside a flat scan that runs the error test on every node; and the sixteen patch patterns'
// vertex-cache miss ratio as uploaded (the strip round trip, then the cache order), beside
// meshoptimizer's cache optimiser run on the same triangle lists and beside the strip order
// alone; and the base map's blend of 8 layers into 2048 x 2048 texels, in bytes and in floats,
// beside pixman adding the same layers through a8 weight masks. The smoke run walks a 513 x 513
// terrain of the same extent and blends a 256 x 256 base map: building the full-size ones is
// most of the folder's smoke time under the sanitizers.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "bench/common/BenchSmoke.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>
#include <pixman.h>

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
        const int side = BenchSmoke::Size(4097, 513);
        map.SetResolution(side);
        map.SetSize(Vector3f(4096.0f, 600.0f, 4096.0f));
        // The same hills at either resolution: the sample's position in metres picks its height.
        const float metresPerSample = 4096.0f / float(side - 1);
        std::vector<float> values(size_t(side) * side);
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
            {
                const float x = float(i) * metresPerSample, z = float(j) * metresPerSample;
                values[size_t(j) * side + i] = 0.5f + 0.3f * std::sin(x * 0.011f) * std::cos(z * 0.007f) +
                                               0.1f * std::sin((x + 3.0f * z) * 0.05f);
            }
        map.SetHeights(0, 0, side, side, values.data(), values.size(), false);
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

// What a terrain renderer uploads: the strip's triangles in the generator's cache order.
std::vector<uint32_t> PatchList(int mask)
{
    uint32_t count = 0;
    const uint16_t* list = TerrainIndexGenerator::GetPatchTriangleList(mask, count);
    return std::vector<uint32_t>(list, list + count);
}

// The strip's own triangle order, before the cache ordering (reported beside the others).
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
    MissRatio(state, PatchList);
}
BENCHMARK(BM_PatternMissRatio)->Unit(benchmark::kMicrosecond);

void BM_StripOrderPatternMissRatio(benchmark::State& state)
{
    MissRatio(state, RoundTripList);
}
BENCHMARK(BM_StripOrderPatternMissRatio)->Unit(benchmark::kMicrosecond);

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

// ---- Base map ----

const int kBaseSide = BenchSmoke::Size(2048, 256);
constexpr int kLayers = 8;

// Per texel the 8 layers' weights (interleaved, as the splat database reads them) and pixels.
struct BlendInput
{
    std::vector<uint8_t> weights;    // texel * 8 + layer
    std::vector<ColorRGBA32> pixels; // layer-major planes of the base map's size
    BlendInput() : weights(size_t(kBaseSide) * kBaseSide * kLayers), pixels(size_t(kBaseSide) * kBaseSide * kLayers)
    {
        uint32_t state = 12345;
        auto next = [&state] { return state = state * 1664525u + 1013904223u; };
        for (size_t t = 0; t < size_t(kBaseSide) * kBaseSide; ++t)
        {
            // Two layers share each texel, as painted terrain mostly does.
            const int a = int(next() >> 29), b = (a + 1) % kLayers;
            const uint8_t w = uint8_t(next() >> 24);
            weights[t * kLayers + size_t(a)] = w;
            weights[t * kLayers + size_t(b)] = uint8_t(255 - w);
        }
        for (ColorRGBA32& p : pixels)
        {
            const uint32_t v = next();
            p = ColorRGBA32(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255);
        }
    }
};

BlendInput& Blend()
{
    static BlendInput s_Input;
    return s_Input;
}

void BM_BasemapByteBlend(benchmark::State& state)
{
    BlendInput& in = Blend();
    std::vector<uint32_t> out(size_t(kBaseSide) * kBaseSide);
    const size_t plane = size_t(kBaseSide) * kBaseSide;
    ColorRGBA32 texel[kLayers];
    for (auto _ : state)
    {
        for (size_t t = 0; t < plane; ++t)
        {
            for (int k = 0; k < kLayers; ++k)
                texel[k] = in.pixels[size_t(k) * plane + t];
            out[t] = BlendBasemapTexelBytes(&in.weights[t * kLayers], texel, kLayers);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BasemapByteBlend)->Unit(benchmark::kMillisecond);

void BM_BasemapFloatBlend(benchmark::State& state)
{
    BlendInput& in = Blend();
    std::vector<ColorRGBA32> out(size_t(kBaseSide) * kBaseSide);
    const size_t plane = size_t(kBaseSide) * kBaseSide;
    ColorRGBAf texel[kLayers];
    float weight[kLayers];
    for (auto _ : state)
    {
        for (size_t t = 0; t < plane; ++t)
        {
            for (int k = 0; k < kLayers; ++k)
            {
                const ColorRGBA32& p = in.pixels[size_t(k) * plane + t];
                texel[k] = ColorRGBAf(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f);
                weight[k] = in.weights[t * kLayers + size_t(k)] / 255.0f;
            }
            out[t] = BlendBasemapTexelFloat(weight, texel, kLayers);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_BasemapFloatBlend)->Unit(benchmark::kMillisecond);

// Baseline: per layer, pixman adds the layer image through its a8 weight mask into the target.
void BM_PixmanAddWithMasks(benchmark::State& state)
{
    BlendInput& in = Blend();
    const size_t plane = size_t(kBaseSide) * kBaseSide;
    std::vector<std::vector<uint8_t>> masks(kLayers, std::vector<uint8_t>(plane));
    for (size_t t = 0; t < plane; ++t)
        for (int k = 0; k < kLayers; ++k)
            masks[size_t(k)][t] = in.weights[t * kLayers + size_t(k)];
    std::vector<uint32_t> out(plane);
    std::vector<pixman_image_t*> layers, maskImages;
    for (int k = 0; k < kLayers; ++k)
    {
        layers.push_back(pixman_image_create_bits(PIXMAN_a8b8g8r8, kBaseSide, kBaseSide,
                                                  reinterpret_cast<uint32_t*>(&in.pixels[size_t(k) * plane]),
                                                  kBaseSide * 4));
        maskImages.push_back(pixman_image_create_bits(PIXMAN_a8, kBaseSide, kBaseSide,
                                                      reinterpret_cast<uint32_t*>(masks[size_t(k)].data()), kBaseSide));
    }
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8b8g8r8, kBaseSide, kBaseSide, out.data(), kBaseSide * 4);
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0u);
        for (int k = 0; k < kLayers; ++k)
            pixman_image_composite32(PIXMAN_OP_ADD, layers[size_t(k)], maskImages[size_t(k)], target, 0, 0, 0, 0, 0, 0,
                                     kBaseSide, kBaseSide);
        benchmark::DoNotOptimize(out.data());
    }
    pixman_image_unref(target);
    for (int k = 0; k < kLayers; ++k)
    {
        pixman_image_unref(layers[size_t(k)]);
        pixman_image_unref(maskImages[size_t(k)]);
    }
}
BENCHMARK(BM_PixmanAddWithMasks)->Unit(benchmark::kMillisecond);
} // namespace
