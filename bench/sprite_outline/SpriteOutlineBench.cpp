// Decompose on the outlines of a generated 256 x 256 sprite (blobs with holes), against the raw
// library on the same outlines: one tessellator, one contour per path (already stripped of its
// straight-line vertices, which Decompose does itself each time), non-zero winding into
// triangles, and the positions and 16-bit indices copied out. Two detail levels: the sprite
// code's automatic tight outline, and every traced corner kept.
#include "Runtime/Geometry/Tess2.h"
#include "Runtime/Graphics/SpriteMeshGenerator.h"
#include "Runtime/Math/Color.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kSide = 256;

std::vector<ColorRGBA32> Blobs()
{
    struct Circle
    {
        float x, y, r;
        bool hole;
    };
    const Circle circles[] = {{80, 80, 60, false}, {170, 90, 50, false}, {128, 170, 70, false}, {200, 200, 40, false},
                              {80, 80, 20, true},  {130, 175, 25, true}, {175, 85, 12, true},   {40, 200, 25, false}};
    std::vector<ColorRGBA32> pixels(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            bool on = false;
            for (const Circle& c : circles)
                if (std::hypot(x - c.x, y - c.y) < c.r)
                    on = !c.hole;
            pixels[static_cast<size_t>(x + y * kSide)].a = on ? 255 : 0;
        }
    return pixels;
}

struct Outlines
{
    SpriteMeshGenerator generator;
    std::vector<std::vector<SpriteMeshGenerator::vertex>> processed;
    size_t triangles = 0;

    Outlines(float detail, unsigned extrude, float offset, int mode)
    {
        const std::vector<ColorRGBA32> pixels = Blobs();
        generator.MakeShape(pixels.data(), kSide, kSide, detail, 0, true, extrude, offset, mode);
        for (const SpriteMeshGenerator::path& p : generator.GetPaths())
        {
            processed.push_back(p.m_Vertices);
            ProcessVertices(processed.back());
        }
        dynamic_array<Vector2f> v;
        dynamic_array<uint16_t> i;
        generator.Decompose(v, i, false);
        triangles = i.size() / 3;
    }
};

const Outlines& Get(int which)
{
    static const Outlines tight(-1.0f, 1, 1.0f, 1);
    static const Outlines full(0.0f, 0, 0.0f, 0);
    return which == 0 ? tight : full;
}

void Label(benchmark::State& state, const Outlines& o)
{
    size_t points = 0;
    for (const auto& p : o.processed)
        points += p.size();
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(o.triangles), benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::to_string(o.processed.size()) + " paths, " + std::to_string(points) + " points, " +
                   std::to_string(o.triangles) + " triangles");
}

void BM_Decompose(benchmark::State& state)
{
    const Outlines& o = Get(static_cast<int>(state.range(0)));
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    for (auto _ : state)
    {
        o.generator.Decompose(vertices, indices, false);
        benchmark::DoNotOptimize(indices.data());
    }
    Label(state, o);
}

void BM_RawLibtess2(benchmark::State& state)
{
    const Outlines& o = Get(static_cast<int>(state.range(0)));
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    for (auto _ : state)
    {
        TESStesselator* tess = tessNewTess(nullptr);
        for (const auto& p : o.processed)
            tessAddContour(tess, 2, &p[0].position, sizeof(SpriteMeshGenerator::vertex), static_cast<int>(p.size()));
        vertices.clear();
        indices.clear();
        if (tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr))
        {
            const TESSreal* points = tessGetVertices(tess);
            const int count = tessGetVertexCount(tess);
            for (int i = 0; i < count; ++i)
                vertices.push_back(Vector2f(points[i * 2], points[i * 2 + 1]));
            const TESSindex* elements = tessGetElements(tess);
            const int corners = tessGetElementCount(tess) * 3;
            for (int i = 0; i < corners; ++i)
                if (elements[i] != TESS_UNDEF)
                    indices.push_back(static_cast<uint16_t>(elements[i]));
        }
        tessDeleteTess(tess);
        benchmark::DoNotOptimize(indices.data());
    }
    Label(state, o);
}
} // namespace

BENCHMARK(BM_Decompose)->Arg(0)->Arg(1);
BENCHMARK(BM_RawLibtess2)->Arg(0)->Arg(1);
