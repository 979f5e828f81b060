// WeldVertexArray on 60,000 positions holding 10,000 distinct ones, against meshoptimizer's
// vertex remap followed by its index and vertex remaps on the same arrays.
#include "Runtime/Misc/WeldVertexArray.h"

#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// Must not pass 65,536, since each vertex number is also stored as a 16-bit index; the highest one
// here is 59,999.
constexpr size_t kVertexCount = 60000;
constexpr size_t kDistinctCount = 10000;

// The untouched source data. Both benchmarks change their arrays in place, so they work on copies
// of it.
struct WeldInput
{
    std::vector<Vector3f> positions;
    std::vector<uint16_t> indices;
};

const WeldInput& Input()
{
    static const WeldInput input = []
    {
        WeldInput made;
        // The fixed seed gives both benchmarks, and repeated runs of one build, the same
        // positions.
        std::mt19937 random(30);
        std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
        std::vector<Vector3f> distinct(kDistinctCount);
        for (Vector3f& v : distinct)
            v = Vector3f{coordinate(random), coordinate(random), coordinate(random)};
        std::uniform_int_distribution<size_t> pick(0, kDistinctCount - 1);
        made.positions.resize(kVertexCount);
        // The first 10,000 slots take each distinct position once, so none can be missing; the
        // other 50,000 are random repeats. Drawing all slots at random could leave some out and
        // upset the count checked after the loops.
        for (size_t i = 0; i < kVertexCount; ++i)
            made.positions[i] = i < kDistinctCount ? distinct[i] : distinct[pick(random)];
        std::shuffle(made.positions.begin(), made.positions.end(), random);
        // Indices must fit 16 bits: the mesh is the first 65,535 slots of a strip over the vertices.
        made.indices.resize(kVertexCount);
        for (size_t i = 0; i < kVertexCount; ++i)
            made.indices[i] = static_cast<uint16_t>(i);
        return made;
    }();
    return input;
}

void BM_WeldVertexArray(benchmark::State& state)
{
    const WeldInput& input = Input();
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    for (auto _ : state)
    {
        // The previous iteration left the arrays welded, so they are refilled, with the clock
        // stopped to keep the copying out of the result.
        state.PauseTiming();
        vertices.assign(input.positions.begin(), input.positions.end());
        indices.assign(input.indices.begin(), input.indices.end());
        state.ResumeTiming();
        benchmark::DoNotOptimize(WeldVertexArray(vertices, indices, remap));
    }
    // Welding shrinks vertices to the distinct positions, so the size left by the last iteration
    // is the check.
    if (vertices.size() != kDistinctCount)
        state.SkipWithError("wrong distinct count");
}
BENCHMARK(BM_WeldVertexArray)->Unit(benchmark::kMicrosecond);

void BM_MeshoptimizerRemap(benchmark::State& state)
{
    const WeldInput& input = Input();
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    std::vector<unsigned int> remap(kVertexCount);
    size_t unique = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        vertices = input.positions;
        indices = input.indices;
        state.ResumeTiming();
        // With no index buffer the vertices are taken in order. remap[i] receives the new slot of
        // vertex i, and the number of distinct vertices is returned.
        unique = meshopt_generateVertexRemap(remap.data(), nullptr, kVertexCount, vertices.data(), kVertexCount,
                                             sizeof(Vector3f));
        meshopt_remapIndexBuffer(indices.data(), indices.data(), indices.size(), remap.data());
        // The vector keeps its 60,000 elements and just the first 10,000 are meaningful
        // afterwards, which is why the check uses unique and not the size.
        meshopt_remapVertexBuffer(vertices.data(), vertices.data(), kVertexCount, sizeof(Vector3f), remap.data());
        benchmark::DoNotOptimize(indices.data());
    }
    if (unique != kDistinctCount)
        state.SkipWithError("wrong distinct count");
}
BENCHMARK(BM_MeshoptimizerRemap)->Unit(benchmark::kMicrosecond);
} // namespace
