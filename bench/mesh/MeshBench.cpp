// Mesh work on the UI drawing path and its utilities, each beside its baseline.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"

#include <Imath/half.h>
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Source data for a mesh of UI quads, one array per vertex channel. The refill benchmark and its
// two baselines build it from the same vertex count, so they move the same bytes.
struct Refill
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uv0, uv1;
    std::vector<uint16_t> indices;
    explicit Refill(uint32_t n)
        : positions(n), normals(n, Vector3f(0, 0, -1)), tangents(n, Vector4f(1, 0, 0, -1)), colors(n), uv0(n), uv1(n)
    {
        // Lays the vertices out in rows of 64: vertex 130 lands at (2, 2, 0).
        for (uint32_t i = 0; i < n; ++i)
            positions[i] = Vector3f(static_cast<float>(i % 64), static_cast<float>(i / 64), 0);
        // Each group of four vertices becomes two triangles, (q, q+1, q+2) and (q+2, q+3, q). The
        // condition q + 4 <= n leaves out an incomplete last group. Indices are 16 bits wide, so n
        // must not exceed 65536.
        for (uint32_t q = 0; q + 4 <= n; q += 4)
            indices.insert(indices.end(), {uint16_t(q), uint16_t(q + 1), uint16_t(q + 2), uint16_t(q + 2),
                                           uint16_t(q + 3), uint16_t(q)});
    }
    // The 60 bytes per vertex are position 12, normal 12, tangent 16, colour 4 and two UV sets of
    // 8. With 400 vertices there are 600 indices, so the total is 24000 + 1200 = 25200. A channel
    // added to the struct must be added here and in both baselines.
    size_t Bytes() const { return positions.size() * 60 + indices.size() * 2; }
};

Mesh& BenchMesh()
{
    // Created on first use and kept for the rest of the process, so the object model is
    // initialised once even though the library may call a benchmark function several times. The
    // mesh is shared, and its contents carry over from one benchmark to the next; each user
    // therefore starts by clearing it.
    static Mesh* s_Mesh = []()
    {
        // Has to run before Produce, which creates an object of that model.
        InitializeObjectModel(nullptr);
        return static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }();
    return *s_Mesh;
}

void BM_UIRefill(benchmark::State& state)
{
    const Refill r(static_cast<uint32_t>(state.range(0)));
    Mesh& mesh = BenchMesh();
    const uint32_t n = static_cast<uint32_t>(r.positions.size());
    const auto refill = [&]()
    {
        mesh.Clear(true);
        mesh.SetVertices(r.positions.data(), n);
        mesh.SetColors(r.colors.data(), n);
        mesh.SetUv(0, r.uv0.data(), n);
        mesh.SetUv(1, r.uv1.data(), n);
        mesh.SetNormals(r.normals.data(), n);
        mesh.SetTangents(r.tangents.data(), n);
        mesh.SetIndices(r.indices.data(), static_cast<uint32_t>(r.indices.size()), 0, kPrimitiveTriangles);
        mesh.RecalculateBounds();
    };
    // A first refill outside the timing, so that the loop measures refilling a mesh already set up
    // rather than filling a new one.
    refill();
    // Read after the warm-up refill, so that refill's requests are not counted. The difference is
    // divided by the iteration count: 500 requests over 1000 iterations would show as 0.5.
    const uint64_t allocationsBefore = MemoryManager::GetThreadAllocationRequestCount();
    for (auto _ : state)
        refill();
    // Allocations per refill once the layout is set (the goal is none).
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(MemoryManager::GetThreadAllocationRequestCount() - allocationsBefore),
                           benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r.Bytes()));
}
BENCHMARK(BM_UIRefill)->Arg(4)->Arg(400)->Arg(4000);

void BM_UIRefillMemcpyBaseline(benchmark::State& state)
{
    const Refill r(static_cast<uint32_t>(state.range(0)));
    // Exactly as large as the sum of the copies below. The lambda does no bounds check, so a
    // further put without a matching change in Bytes() would write past the end.
    std::vector<uint8_t> target(r.Bytes());
    const size_t n = r.positions.size();
    for (auto _ : state)
    {
        // The cursor goes back to the start on each iteration; put advances it through the
        // reference it captured, laying the channels one after another without interleaving.
        uint8_t* out = target.data();
        const auto put = [&out](const void* p, size_t bytes)
        {
            std::memcpy(out, p, bytes);
            out += bytes;
        };
        put(r.positions.data(), n * 12);
        put(r.colors.data(), n * 4);
        put(r.uv0.data(), n * 8);
        put(r.uv1.data(), n * 8);
        put(r.normals.data(), n * 12);
        put(r.tangents.data(), n * 16);
        put(r.indices.data(), r.indices.size() * 2);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r.Bytes()));
}
BENCHMARK(BM_UIRefillMemcpyBaseline)->Arg(4)->Arg(400)->Arg(4000);

// What any interleaved block pays when the channels arrive one call at a time: the block is
// cleared, then each channel is written with its own strided pass, each pass touching every
// cache line of the block. Not a goal; it shows how close to the memcpy baseline a refill of
// this layout can come.
void BM_UIRefillInterleavedFloor(benchmark::State& state)
{
    const Refill r(static_cast<uint32_t>(state.range(0)));
    const size_t n = r.positions.size();
    constexpr size_t kStride = 60;
    std::vector<uint8_t> block(n * kStride + 16);
    // Writes one channel into every vertex: element i goes to i * 60 + offset, so uv1 of vertex 2
    // starts at byte 156. Source elements are packed, hence the step of size on the reading side.
    const auto channel = [&block, n](size_t offset, const void* source, size_t size)
    {
        const auto* in = static_cast<const uint8_t*>(source);
        uint8_t* out = block.data() + offset;
        for (size_t i = 0; i < n; ++i)
            std::memcpy(out + i * kStride, in + i * size, size);
    };
    std::vector<uint8_t> indices(r.indices.size() * 2);
    for (auto _ : state)
    {
        std::memset(block.data(), 0, block.size());
        // Calls follow the order of the setters in BM_UIRefill, not that of the offsets. Sorted,
        // the channels sit at 0, 12, 24, 28, 36 and 44, and the last one ends at 44 + 16 = 60, so
        // they fill the stride with no gap or overlap.
        channel(0, r.positions.data(), 12);
        channel(24, r.colors.data(), 4);
        channel(28, r.uv0.data(), 8);
        channel(36, r.uv1.data(), 8);
        channel(12, r.normals.data(), 12);
        channel(44, r.tangents.data(), 16);
        std::memcpy(indices.data(), r.indices.data(), indices.size());
        benchmark::DoNotOptimize(block.data());
        benchmark::DoNotOptimize(indices.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r.Bytes()));
}
BENCHMARK(BM_UIRefillInterleavedFloor)->Arg(4)->Arg(400)->Arg(4000);

void BM_RecalculateBounds(benchmark::State& state)
{
    const Refill r(4000);
    Mesh& mesh = BenchMesh();
    // The shared mesh may still hold the contents of a UI refill, possibly with another vertex
    // count, so it is emptied before the 4000 positions go in.
    mesh.Clear(false);
    mesh.SetVertices(r.positions.data(), 4000);
    for (auto _ : state)
        mesh.RecalculateBounds();
    state.SetItemsProcessed(state.iterations() * 4000);
}
BENCHMARK(BM_RecalculateBounds);

void BM_MinMaxBaseline(benchmark::State& state)
{
    const Refill r(4000);
    for (auto _ : state)
    {
        // Starting from the first position avoids sentinel values but needs a non-empty array. For
        // these 4000 vertices the result is (0, 0, 0) to (63, 62, 0).
        Vector3f lo = r.positions[0], hi = r.positions[0];
        for (const Vector3f& p : r.positions)
        {
            lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    state.SetItemsProcessed(state.iterations() * 4000);
}
BENCHMARK(BM_MinMaxBaseline);

constexpr uint32_t kConvertCount = 4096;

// One channel of kConvertCount vertices converted between two formats by the vertex-data rules.
template<class Source>
void ConvertChannel(benchmark::State& state, const std::vector<Source>& source, ChannelFormatDimension from,
                    ChannelFormatDimension to, ShaderChannel channel)
{
    // Sized from the destination format, as source and destination elements may differ in width.
    std::vector<uint8_t> out(size_t(kConvertCount) * GetChannelByteSize(to));
    VertexDataInfo a, b;
    // The descriptor takes a mutable pointer, hence the const_cast; a is the side that is read and
    // b the side that is written.
    a.SetAsSingleChannel(const_cast<Source*>(source.data()), kConvertCount, channel, from);
    b.SetAsSingleChannel(out.data(), kConvertCount, channel, to);
    for (auto _ : state)
    {
        // The mask has a single bit set, for the channel under which both descriptors were set up.
        // Using another channel on one side would break the match.
        CopyVertexDataChannels(kConvertCount, 1u << channel, a, b);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts components, not vertices, so callers have to pass formats of four components: 4096 *
    // 4 = 16384 per iteration, as in the baselines.
    state.SetItemsProcessed(state.iterations() * kConvertCount * 4);
}

void BM_HalfToFloat(benchmark::State& state)
{
    std::vector<uint16_t> halves(kConvertCount * 4);
    // The cast keeps the low 16 bits: i = 1772 gives 65564, which wraps to 28. As 37 is odd, the
    // 16384 patterns are all different, and they are spread over the whole range, subnormals and
    // NaNs included.
    for (size_t i = 0; i < halves.size(); ++i)
        halves[i] = static_cast<uint16_t>(i * 37);
    ConvertChannel(state, halves, {kChannelFormatFloat16, 4}, {kChannelFormatFloat, 4}, kShaderChannelTangent);
}
BENCHMARK(BM_HalfToFloat);

void BM_HalfToFloatImathBaseline(benchmark::State& state)
{
    std::vector<Imath::half> halves(kConvertCount * 4);
    // setBits stores the raw pattern; assigning the integer would convert its numeric value
    // instead and give other inputs than BM_HalfToFloat has.
    for (size_t i = 0; i < halves.size(); ++i)
        halves[i].setBits(static_cast<uint16_t>(i * 37));
    std::vector<float> out(halves.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < halves.size(); ++i)
            out[i] = halves[i];
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kConvertCount * 4);
}
BENCHMARK(BM_HalfToFloatImathBaseline);

void BM_FloatToBytes(benchmark::State& state)
{
    std::vector<float> floats(kConvertCount * 4);
    // Runs from 0 to 299 / 256, about 1.17, so 43 of every 300 values lie above 1 and inputs
    // beyond the normalised range are timed too.
    for (size_t i = 0; i < floats.size(); ++i)
        floats[i] = static_cast<float>(i % 300) / 256.0f;
    ConvertChannel(state, floats, {kChannelFormatFloat, 4}, {kChannelFormatColor, 4}, kShaderChannelColor);
}
BENCHMARK(BM_FloatToBytes);

void BM_FloatToBytesPlainBaseline(benchmark::State& state)
{
    std::vector<float> floats(kConvertCount * 4);
    for (size_t i = 0; i < floats.size(); ++i)
        floats[i] = static_cast<float>(i % 300) / 256.0f;
    std::vector<uint8_t> out(floats.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < floats.size(); ++i)
            out[i] = ColorRGBA32::ToByte(floats[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kConvertCount * 4);
}
BENCHMARK(BM_FloatToBytesPlainBaseline);

// Builds a triangle list over a grid 50 quads wide, splitting each quad along a random diagonal.
// The fixed seed gives both strippers the same mesh.
std::vector<uint32_t> Grid(uint32_t triangles)
{
    std::mt19937 random(7);
    const uint32_t width = 50, w = width + 1;
    std::vector<uint32_t> indices;
    for (uint32_t q = 0; indices.size() / 3 < triangles; ++q)
    {
        const uint32_t x = q % width, y = q / width;
        // A row has 51 vertices for its 50 quads. Quad 51 is x = 1, y = 1, so its corners are a =
        // 52, b = 53, c = 103 and d = 104.
        const uint32_t a = y * w + x, b = a + 1, c = a + w, d = c + 1;
        // Both splits wind their triangles the same way round, so neighbours stay consistent
        // whichever diagonal is drawn.
        if (random() & 1)
            indices.insert(indices.end(), {a, b, d, a, d, c});
        else
            indices.insert(indices.end(), {a, b, c, b, d, c});
    }
    // Quads add two triangles at a time, so an odd request overshoots by one, which is cut off
    // here.
    indices.resize(size_t(triangles) * 3);
    return indices;
}

void BM_Stripify(benchmark::State& state)
{
    const std::vector<uint32_t> grid = Grid(static_cast<uint32_t>(state.range(0)));
    std::vector<uint32_t> strip;
    for (auto _ : state)
        benchmark::DoNotOptimize(Stripify(grid.data(), static_cast<uint32_t>(grid.size()), strip));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Stripify)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StripifyMeshoptBaseline(benchmark::State& state)
{
    const std::vector<uint32_t> grid = Grid(static_cast<uint32_t>(state.range(0)));
    // Highest index plus one, as meshoptimizer needs every index to be below the vertex count. For
    // 10000 triangles the grid has 100 rows of quads, so this is 51 * 101 = 5151.
    const size_t vertices = *std::max_element(grid.begin(), grid.end()) + 1;
    // meshopt_stripify writes through a raw pointer and cannot grow the buffer, so it gets the
    // worst-case size in advance.
    std::vector<uint32_t> strip(meshopt_stripifyBound(grid.size()));
    // The last argument is the restart index placed between strips; passing 0 would ask for
    // degenerate triangles instead.
    for (auto _ : state)
        benchmark::DoNotOptimize(meshopt_stripify(strip.data(), grid.data(), grid.size(), vertices, ~0u));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StripifyMeshoptBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Both destripping benchmarks read the strip made by Stripify, so neither gains from a strip built
// by its own library.
std::vector<uint32_t> GridStrip()
{
    const std::vector<uint32_t> grid = Grid(10000);
    std::vector<uint32_t> strip;
    Stripify(grid.data(), static_cast<uint32_t>(grid.size()), strip);
    return strip;
}

void BM_Destripify(benchmark::State& state)
{
    const std::vector<uint32_t> wide = GridStrip();
    // Narrowing to 16 bits keeps the vertex indices intact because the highest in this grid is
    // 5150.
    const std::vector<uint16_t> strip(wide.begin(), wide.end());
    std::vector<uint32_t> out;
    for (auto _ : state)
    {
        // Every iteration starts from an empty result, while the vector keeps its capacity for the
        // next one.
        out.clear();
        Destripify(strip.data(), static_cast<uint32_t>(strip.size()), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strip.size()));
}
BENCHMARK(BM_Destripify);

void BM_DestripifyMeshoptBaseline(benchmark::State& state)
{
    const std::vector<uint32_t> strip = GridStrip();
    // Allocated once at the worst-case size, since meshopt_unstripify also writes through a raw
    // pointer.
    std::vector<uint32_t> out(meshopt_unstripifyBound(strip.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(meshopt_unstripify(out.data(), strip.data(), strip.size(), ~0u));
    // Items are strip indices read, not triangles produced, the same measure as in BM_Destripify.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(strip.size()));
}
BENCHMARK(BM_DestripifyMeshoptBaseline);
} // namespace
