// The terrain's hot reads against the plain loops they are measured by, on the same data:
// interpolated heights on a 1025 x 1025 grid beside a bilinear read of the same samples, one
// render patch's vertices beside a copy of as many bytes, each level's patch errors beside one
// read of every sample, the noise beside libnoise's Perlin module, and the wind force of 8 zones
// beside a loop over the same zone values.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/WindManager.h"
#include "Runtime/Terrain/WindZone.h"

#include <benchmark/benchmark.h>
#include <noise.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// 1,048,576 points a pass, which is also the item count that the height and noise benchmarks
// report for each iteration.
constexpr int kPoints = 1 << 20;

// Builds the map on the first call and keeps it for the life of the process. The height, patch and
// sample benchmarks share this one object, and the reference is not const because
// BM_PatchErrorsOfOneLevel recomputes patches in it.
Heightmap& Grid1025()
{
    static Heightmap* s_Map = []
    {
        auto* map = new Heightmap(nullptr);
        map->SetResolution(1025);
        map->SetSize(Vector3f(1024.0f, 200.0f, 1024.0f));
        std::vector<float> values(1025 * 1025);
        // The sine and cosine product swings by at most 0.4 around 0.5, so every height stays
        // within about 0.1 to 0.9 of the full range. The x index i runs fastest here, while the
        // stored samples are read with x as the slow index.
        for (int j = 0; j < 1025; ++j)
            for (int i = 0; i < 1025; ++i)
                values[size_t(j) * 1025 + i] = 0.5f + 0.4f * std::sin(float(i) * 0.02f) * std::cos(float(j) * 0.013f);
        map->SetHeights(0, 0, 1025, 1025, values.data(), values.size(), false);
        return map;
    }();
    return *s_Map;
}

const std::vector<Vector2f>& Points()
{
    static const std::vector<Vector2f> s_Points = []
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::vector<Vector2f> points(kPoints);
        // The braces fix the order of the two draws, x first and then y. Constructor parentheses
        // would leave that order to the compiler, and the same seed could then give other points.
        for (Vector2f& p : points)
            p = Vector2f{unit(random), unit(random)};
        return points;
    }();
    return s_Points;
}

void BM_InterpolatedHeight(benchmark::State& state)
{
    const Heightmap& map = Grid1025();
    const std::vector<Vector2f>& points = Points();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Vector2f& p : points)
            sum += map.GetInterpolatedHeight(p.x, p.y);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_InterpolatedHeight)->Unit(benchmark::kMillisecond);

// Baseline: a bilinear read of the same samples at the same points.
void BM_BilinearReadOfTheSamples(benchmark::State& state)
{
    const Heightmap& map = Grid1025();
    const int16_t* samples = map.GetHeightSamples().data();
    const int side = map.GetWidth();
    // One factor takes a stored 16-bit sample to a world height, so the loop needs a single
    // multiplication after blending.
    const float toWorld = map.GetScale().y / Heightmap::kFullHeight;
    const std::vector<Vector2f>& points = Points();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Vector2f& p : points)
        {
            // A point in the unit square becomes a position in sample steps: with 1025 samples a
            // side, 0.25 lands on 256.0.
            const float fx = p.x * float(side - 1), fy = p.y * float(side - 1);
            // The cell index stops at side - 2 because the read below also touches the next sample
            // on both axes. A coordinate of exactly 1.0 gives fx = 1024, ix = 1023 and tx = 1,
            // which still yields the last sample without reading past the grid.
            const int ix = std::min(int(fx), side - 2), iy = std::min(int(fy), side - 2);
            const float tx = fx - float(ix), ty = fy - float(iy);
            // x is the slow index: cell (2, 3) starts at 2 * 1025 + 3 = 2053. So row[1] is the
            // next sample in y and row[side] the next in x. Using side as the stride relies on the
            // grid being square.
            const int16_t* row = samples + size_t(ix) * size_t(side) + size_t(iy);
            // Blends along y at ix, then at ix + 1, and last between the two along x. Samples 100
            // and 200 with ty = 0.25 give 125. The subtraction is done in int, so two far apart
            // int16_t values can't overflow.
            const float a = float(row[0]) + ty * float(row[1] - row[0]);
            const float b = float(row[side]) + ty * float(row[side + 1] - row[side]);
            sum += (a + tx * (b - a)) * toWorld;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_BilinearReadOfTheSamples)->Unit(benchmark::kMillisecond);

// One patch's vertex: position, normal and uv, 32 bytes; 289 of them are 9,248 bytes.
struct PatchVertex
{
    Vector3f position;
    Vector3f normal;
    Vector2f uv;
};

void BM_FillPatchVertices(benchmark::State& state)
{
    const Heightmap& map = Grid1025();
    std::vector<PatchVertex> out(289);
    int patch = 0;
    for (auto _ : state)
    {
        // Steps through a 64 x 64 block of patches with x fastest, so that successive iterations
        // fill different ones: patch 130 is x = 2, y = 2, and patch 4096 starts again at 0, 0.
        const int x = patch % 64, y = (patch / 64) % 64;
        // The three iterators start at different fields of the first vertex and share a stride of
        // one whole vertex, so the output is interleaved in a single array.
        map.FillPatchVertices(StrideIterator<Vector3f>(&out[0].position, sizeof(PatchVertex)),
                              StrideIterator<Vector3f>(&out[0].normal, sizeof(PatchVertex)),
                              StrideIterator<Vector2f>(&out[0].uv, sizeof(PatchVertex)), x, y, 0, nullptr);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler assume the buffer is read, so the vertex writes can't be dropped as
        // unused.
        benchmark::ClobberMemory();
        ++patch;
    }
    state.SetItemsProcessed(state.iterations() * 289);
}
BENCHMARK(BM_FillPatchVertices);

// Baseline: copying the 9,248 bytes of one patch's vertices.
void BM_CopyOfPatchVertexBytes(benchmark::State& state)
{
    std::vector<PatchVertex> in(289), out(289);
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), 289 * sizeof(PatchVertex));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // This reports bytes while the fill reports vertices, so compare the two by time per
    // iteration: both handle 289 vertices in each.
    state.SetBytesProcessed(state.iterations() * int64_t(289 * sizeof(PatchVertex)));
}
BENCHMARK(BM_CopyOfPatchVertexBytes);

// The error and bounds of every patch of one level, as PrecomputeError does them for the grid.
void BM_PatchErrorsOfOneLevel(benchmark::State& state)
{
    Heightmap& map = Grid1025();
    // The patches a side halve with each level: if GetLevels() is 6, level 1 has 32 and level 6
    // has one. A level above GetLevels() would make the shift count negative, which is undefined.
    const int level = int(state.range(0)), patches = 1 << (map.GetLevels() - level);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int y = 0; y < patches; ++y)
            for (int x = 0; x < patches; ++x)
            {
                map.RecomputePatch(x, y, level, false);
                sum += map.GetMaximumHeightError(x, y, level);
            }
        benchmark::DoNotOptimize(sum);
    }
    // Counts the grid's samples whatever the level, so the rate can be set directly against
    // BM_ReadOfEverySample.
    state.SetItemsProcessed(state.iterations() * 1025 * 1025);
}
BENCHMARK(BM_PatchErrorsOfOneLevel)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

// Baseline: one read of every sample.
void BM_ReadOfEverySample(benchmark::State& state)
{
    const dynamic_array<int16_t>& samples = Grid1025().GetHeightSamples();
    for (auto _ : state)
    {
        // 64 bits are needed: 1,050,625 samples of up to 32,768 in magnitude can reach about 34
        // billion.
        int64_t sum = 0;
        for (int16_t s : samples)
            sum += s;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1025 * 1025);
}
BENCHMARK(BM_ReadOfEverySample)->Unit(benchmark::kMillisecond);

void BM_PerlinNoise(benchmark::State& state)
{
    const std::vector<Vector2f>& points = Points();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Vector2f& p : points)
            sum += PerlinNoise::Noise(p.x * 64.0f, p.y * 64.0f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PerlinNoise)->Unit(benchmark::kMillisecond);

// Baseline: libnoise's Perlin module with one octave at the same points (z = 0).
void BM_LibnoisePerlinModule(benchmark::State& state)
{
    noise::module::Perlin perlin;
    // The module adds up several octaves by default; one octave keeps the work to a single noise
    // evaluation per point.
    perlin.SetOctaveCount(1);
    const std::vector<Vector2f>& points = Points();
    for (auto _ : state)
    {
        double sum = 0.0;
        // Multiplying by 64 only changes a float's exponent, so the float product in
        // BM_PerlinNoise and this double one give the same coordinates.
        for (const Vector2f& p : points)
            sum += perlin.GetValue(double(p.x) * 64.0, double(p.y) * 64.0, 0.0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_LibnoisePerlinModule)->Unit(benchmark::kMillisecond);

// Eight zones, half of each mode, on game objects of their own.
struct WindScene
{
    // Plain pointers to components that belong to their game objects; the scene never destroys
    // them.
    std::vector<WindZone*> zones;
    std::vector<AABB> boxes;

    WindScene()
    {
        InitializeObjectModel(nullptr);
        for (int i = 0; i < 8; ++i)
        {
            Orvane::GameObject& go = CreateGameObject("wind", "Transform", "WindZone", nullptr);
            // Places the zones along a diagonal: zone 3 stands at (30, 0, -15).
            go.GetComponentTransform().SetPosition(Vector3f(float(i) * 10.0f, 0.0f, float(i) * -5.0f));
            WindZone* zone = go.QueryComponent<WindZone>();
            zone->SetMode(i % 2 == 0 ? WindZone::Spherical : WindZone::Directional);
            zone->SetRadius(60.0f);
            zones.push_back(zone);
        }
        // A 32 x 32 grid of boxes 3 units apart, so box 33 is centred on (3, 0, 3). The far
        // corner, near (93, 0, 93), lies beyond the 60-unit radius of zone 0, so the spherical
        // falloff meets boxes both inside and outside its reach.
        for (int i = 0; i < 1024; ++i)
            boxes.push_back(AABB(Vector3f(float(i % 32) * 3.0f, 0.0f, float(i / 32) * 3.0f), Vector3f(1, 4, 1)));
    }
};

WindScene& Wind()
{
    static WindScene s_Scene;
    return s_Scene;
}

void BM_WindManagerForce(benchmark::State& state)
{
    // The zones are not passed to the manager, so the scene that creates them has to exist before
    // the first query.
    WindScene& scene = Wind();
    WindManager& manager = WindManager::GetInstance();
    for (auto _ : state)
    {
        Vector4f sum(0, 0, 0, 0);
        for (const AABB& box : scene.boxes)
            sum += manager.ComputeWindForce(box);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(scene.boxes.size()));
}
BENCHMARK(BM_WindManagerForce)->Unit(benchmark::kMicrosecond);

// Baseline: the same eight zones' values, copied out once, summed in a plain loop. A directional
// zone's direction is still its forward axis turned by the copied rotation and normalised per box,
// as the force asks of every query.
void BM_LoopOverTheZoneValues(benchmark::State& state)
{
    WindScene& scene = Wind();
    struct Values
    {
        Vector3f position;
        Quaternionf rotation;
        bool spherical;
        float radius, main, turbulence, magnitude, frequency;
    };
    // Filled before timing starts, so the loop reads one compact array and never goes through the
    // game objects. Later changes to a zone would not show here.
    std::vector<Values> values;
    for (WindZone* zone : scene.zones)
        values.push_back({zone->GetGameObject().GetComponentTransform().GetPosition(),
                          zone->GetGameObject().GetComponentTransform().GetRotation(),
                          zone->GetMode() == WindZone::Spherical, zone->GetRadius(), zone->GetWindMain(),
                          zone->GetWindTurbulence(), zone->GetWindPulseMagnitude(), zone->GetWindPulseFrequency()});
    // At time zero the frequency term vanishes and the phase depends on the box alone: a centre of
    // (3, 0, 6) gives 0.9.
    const float time = 0.0f;
    for (auto _ : state)
    {
        Vector4f sum(0, 0, 0, 0);
        for (const AABB& box : scene.boxes)
            for (const Values& v : values)
            {
                const Vector3f& c = box.GetCenter();
                const float phase = 0.1f * c.x + time * 3.14159274f * v.frequency + 0.1f * c.z;
                // Three cosines weighted by 0.333 keep the pulse within 1 plus or minus the
                // magnitude. At phase 0 they add up to 3, giving 1 + 0.999 * magnitude.
                const float pulse = 1.0f + v.magnitude * 0.333f *
                                               (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase));
                float scale = pulse;
                Vector3f direction;
                if (!v.spherical)
                    direction = NormalizeSafe(RotateVectorByQuat(v.rotation, Vector3f(0.0f, 0.0f, 1.0f)));
                else
                {
                    // Falls off with the squared distance to the box: 30 units away with a radius
                    // of 60 gives 1 - 900 / 3600 = 0.75.
                    const float reach = 1.0f - CalculateSqrDistance(v.position, box) / (v.radius * v.radius);
                    // Written as a negated test so that NaN is skipped too, as a zero radius at
                    // zero distance would give.
                    if (!(reach > 0.0f))
                        continue;
                    scale *= reach;
                    // Aims from the zone at a point above the box's centre, by half the vertical
                    // extent: 2 units for an extent of 4.
                    direction = NormalizeSafe(c + Vector3f(0.0f, box.GetExtent().y * 0.5f, 0.0f) - v.position);
                }
                // The wind strength scales only the direction; turbulence travels in w without it.
                // Pulse and falloff scale all four components.
                sum += Vector4f(direction.x * v.main, direction.y * v.main, direction.z * v.main, v.turbulence) * scale;
            }
        benchmark::DoNotOptimize(sum);
    }
    // Counts boxes, not box and zone pairs, to match BM_WindManagerForce.
    state.SetItemsProcessed(state.iterations() * int64_t(scene.boxes.size()));
}
BENCHMARK(BM_LoopOverTheZoneValues)->Unit(benchmark::kMicrosecond);
} // namespace
