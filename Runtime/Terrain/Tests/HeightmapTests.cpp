#include "Runtime/Terrain/Heightmap.h"

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Utilities/LogErrorCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace HeightmapTests
{
namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

// A heightmap at the resolution whose samples are fn(x, y) (fractions of the full height),
// written through SetHeights as a script would.
template<typename Fn>
void Fill(Heightmap& map, Fn fn, bool delayLod = false)
{
    const int w = map.GetWidth(), h = map.GetHeightResolution();
    std::vector<float> values(size_t(w) * size_t(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            values[size_t(j) * w + i] = fn(i, j);
    ASSERT_TRUE(map.SetHeights(0, 0, w, h, values.data(), values.size(), delayLod));
}

int Sample(const Heightmap& map, int x, int y)
{
    return map.GetHeightSamples()[size_t(x) * map.GetHeightResolution() + y];
}

// Whether a patch's sample range along one axis, which reaches one grid step past the patch, meets
// [min, min + size]; both ends count.
bool RangeMeets(int patch, int level, int min, int size)
{
    const int step = 1 << level;
    return 16 * patch * step <= min + size && (16 * patch + 17) * step >= min;
}

TEST(Heightmap, ResolutionRules)
{
    struct Case
    {
        int request, side, levels;
    };
    const Case cases[] = {{0, 33, 1}, {-5, 33, 1}, {33, 33, 1}, {100, 129, 3}, {300, 513, 5}, {513, 513, 5}};
    for (const Case& c : cases)
    {
        Heightmap map(nullptr);
        map.SetResolution(c.request);
        EXPECT_EQ(map.GetWidth(), c.side) << c.request;
        EXPECT_EQ(map.GetHeightResolution(), c.side) << c.request;
        EXPECT_EQ(map.GetLevels(), c.levels) << c.request;
        EXPECT_EQ(map.GetHeightSamples().size(), size_t(c.side) * c.side) << c.request;
        EXPECT_EQ(Heightmap::GetAdjustedSize(c.request), c.side) << c.request;
    }
    // 40000 would allocate 2 GiB of samples: its level count is checked through the same rule.
    EXPECT_EQ(Heightmap::GetLevelsForResolution(40000), 11);
    EXPECT_EQ(Heightmap::GetLevelsForResolution(34816), 11);
    EXPECT_EQ(Heightmap::GetAdjustedSize(40000), 65537);
    EXPECT_EQ(Heightmap::GetAdjustedSize(std::numeric_limits<int>::max()), 16 * (1 << 26) + 1);

    const std::pair<int, size_t> patchCounts[] = {{33, 5}, {513, 1365}};
    for (auto [request, count] : patchCounts)
    {
        Heightmap map(nullptr);
        map.SetResolution(request);
        EXPECT_EQ(map.GetPrecomputedErrors().size(), count);
        EXPECT_EQ(map.GetMinMaxPatchHeights().size(), 2 * count);
    }
}

TEST(Heightmap, PatchIndexRunsFinestLevelFirstXFastest)
{
    Heightmap map(nullptr);
    map.SetResolution(65); // L = 2: 16 + 4 + 1 patches
    const int cases[][4] = {{0, 0, 0, 0},  {1, 0, 0, 1},  {0, 1, 0, 4}, {3, 3, 0, 15},
                            {0, 0, 1, 16}, {1, 1, 1, 19}, {0, 0, 2, 20}};
    for (const auto& c : cases)
        EXPECT_EQ(map.GetPatchIndex(c[0], c[1], c[2]), c[3]) << c[0] << "," << c[1] << "," << c[2];
    EXPECT_EQ(map.GetPatchCount(), 21);
}

TEST(Heightmap, SetHeightsQuantizesAndStoresNonFiniteAsZero)
{
    Heightmap map(nullptr);
    map.SetResolution(33);
    const float values[] = {1.5f, -0.2f, 0.5f, std::numeric_limits<float>::quiet_NaN()};
    const unsigned before = ErrorEntriesLoggedOnThisThread();
    // A 2 x 2 block at (3, 7): values[j * 2 + i] lands on sample (3 + i, 7 + j).
    ASSERT_TRUE(map.SetHeights(3, 7, 2, 2, values, 4, false));
    EXPECT_EQ(ErrorEntriesLoggedOnThisThread() - before, 1u);
    EXPECT_EQ(Sample(map, 3, 7), 32766);
    EXPECT_EQ(Sample(map, 4, 7), 0);
    EXPECT_EQ(Sample(map, 3, 8), 16383);
    EXPECT_EQ(Sample(map, 4, 8), 0);

    float out[4] = {};
    ASSERT_TRUE(map.GetHeights(3, 7, 2, 2, out, 4));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 16383.0f / 32766.0f);
}

TEST(Heightmap, RefusedBlocksChangeNothing)
{
    struct Case
    {
        int x, y, w, h;
        size_t count;
    };
    const Case cases[] = {
        {-1, 0, 2, 2, 4}, {0, -3, 2, 2, 4}, {0, 0, -2, 2, 4},  {0, 0, 2, -2, 4},
        {32, 0, 2, 1, 2}, {0, 31, 1, 3, 3}, {0, 0, 33, 2, 65}, {0, 0, 1 << 30, 1 << 30, 4},
    };
    Heightmap map(nullptr);
    map.SetResolution(33);
    Fill(map, [](int i, int j) { return float(i + j) / 64.0f; });
    const std::vector<int16_t> samples(map.GetHeightSamples().begin(), map.GetHeightSamples().end());
    const std::vector<float> errors(map.GetPrecomputedErrors().begin(), map.GetPrecomputedErrors().end());
    const std::vector<float> bounds(map.GetMinMaxPatchHeights().begin(), map.GetMinMaxPatchHeights().end());
    std::vector<float> values(64, 1.0f);
    for (const Case& c : cases)
    {
        const unsigned before = ErrorEntriesLoggedOnThisThread();
        EXPECT_FALSE(map.SetHeights(c.x, c.y, c.w, c.h, values.data(), c.count, true))
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_FALSE(map.GetHeights(c.x, c.y, c.w, c.h, values.data(), c.count));
        EXPECT_EQ(ErrorEntriesLoggedOnThisThread() - before, 2u);
        EXPECT_EQ(values, std::vector<float>(64, 1.0f));
    }
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), map.GetHeightSamples().begin()));
    EXPECT_TRUE(std::equal(errors.begin(), errors.end(), map.GetPrecomputedErrors().begin()));
    EXPECT_TRUE(std::equal(bounds.begin(), bounds.end(), map.GetMinMaxPatchHeights().begin()));
}

// Barycentric height on the triangle a, b, c of grid points (x, y, height).
float OnTriangle(const float a[3], const float b[3], const float c[3], float x, float y)
{
    const float det = (b[1] - c[1]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[1] - c[1]);
    const float wa = ((b[1] - c[1]) * (x - c[0]) + (c[0] - b[0]) * (y - c[1])) / det;
    const float wb = ((c[1] - a[1]) * (x - c[0]) + (a[0] - c[0]) * (y - c[1])) / det;
    return wa * a[2] + wb * b[2] + (1.0f - wa - wb) * c[2];
}

TEST(Heightmap, InterpolatedHeightIsTheTriangleSplitAlongTheRisingDiagonal)
{
    Heightmap map(nullptr);
    map.SetResolution(65);
    map.SetSize(Vector3f(640.0f, 200.0f, 320.0f));
    Fill(map, [](int i, int j) { return 0.5f + 0.4f * std::sin(i * 0.7f) * std::cos(j * 1.3f); });

    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 2000; ++n)
    {
        const float u = unit(random), v = unit(random);
        const float fx = u * 64.0f, fy = v * 64.0f;
        const int ix = int(fx), iy = int(fy);
        const float x0 = float(ix), y0 = float(iy);
        const float p00[3] = {x0, y0, map.GetHeight(ix, iy)};
        const float p11[3] = {x0 + 1, y0 + 1, map.GetHeight(ix + 1, iy + 1)};
        const float p10[3] = {x0 + 1, y0, map.GetHeight(ix + 1, iy)};
        const float p01[3] = {x0, y0 + 1, map.GetHeight(ix, iy + 1)};
        const float expected =
            (fx - x0 > fy - y0) ? OnTriangle(p00, p10, p11, fx, fy) : OnTriangle(p00, p01, p11, fx, fy);
        ASSERT_NEAR(map.GetInterpolatedHeight(u, v), expected, 2e-3f) << u << ", " << v;
    }
    EXPECT_EQ(map.GetInterpolatedHeight(1.0f, 1.0f), map.GetHeight(64, 64));
    EXPECT_EQ(map.GetInterpolatedHeight(0.0f, 0.0f), map.GetHeight(0, 0));
    // On the diagonal both triangles give the height along the shared edge.
    for (float t : {0.25f, 0.5f, 0.75f})
    {
        const float u = (10.0f + t) / 64.0f, v = (20.0f + t) / 64.0f;
        const float h00 = map.GetHeight(10, 20), h11 = map.GetHeight(11, 21);
        EXPECT_NEAR(map.GetInterpolatedHeight(u, v), h00 + t * (h11 - h00), 1e-3f) << t;
    }
    // Positions that are not numbers or far off the grid are clamped, not truncated blindly.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, 1e30f, -1e30f})
    {
        EXPECT_TRUE(std::isfinite(map.GetInterpolatedHeight(bad, 0.5f)));
        EXPECT_TRUE(std::isfinite(map.GetSteepness(0.5f, bad)));
        EXPECT_TRUE(std::isfinite(map.GetInterpolatedNormal(bad, bad).y));
    }
}

// Bit for bit the clamped rule everywhere, on both sides of each border, at the borders and for
// positions that are not numbers: a coordinate is clamped to [-1, samples] (0 when not finite),
// and the triangle's corners are read through GetHeight, which clamps them to the grid.
TEST(Heightmap, InterpolatedHeightIsTheClampedRuleOnAndAcrossTheBorders)
{
    Heightmap map(nullptr);
    map.SetResolution(65);
    map.SetSize(Vector3f(640.0f, 200.0f, 320.0f));
    Fill(map, [](int i, int j) { return 0.5f + 0.4f * std::sin(i * 0.7f) * std::cos(j * 1.3f); });
    auto grid = [](float u)
    {
        const float f = u * 64.0f;
        return std::isfinite(f) ? std::min(std::max(f, -1.0f), 65.0f) : 0.0f;
    };
    auto expected = [&](float u, float v)
    {
        const float fx = grid(u), fy = grid(v);
        const int ix = int(fx), iy = int(fy);
        const float tx = fx - float(ix), ty = fy - float(iy);
        const float h00 = map.GetHeight(ix, iy), h11 = map.GetHeight(ix + 1, iy + 1);
        if (tx > ty)
            return h00 + tx * (map.GetHeight(ix + 1, iy) - h00) + ty * (h11 - map.GetHeight(ix + 1, iy));
        return h00 + ty * (map.GetHeight(ix, iy + 1) - h00) + tx * (h11 - map.GetHeight(ix, iy + 1));
    };
    const float cell = 1.0f / 64.0f;
    std::vector<float> coordinates = {0.0f,
                                      -0.0f,
                                      0.3f * cell,
                                      -0.3f * cell,
                                      -cell,
                                      -1.5f * cell,
                                      1.0f,
                                      1.0f - 0.01f * cell,
                                      1.0f + 0.3f * cell,
                                      1.0f + cell,
                                      1.0f + 2 * cell,
                                      1e30f,
                                      -1e30f,
                                      kInf,
                                      -kInf,
                                      std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 random(8);
    std::uniform_real_distribution<float> unit(-0.05f, 1.05f);
    for (int n = 0; n < 40; ++n)
        coordinates.push_back(unit(random));
    for (float u : coordinates)
        for (float v : coordinates)
        {
            const float height = map.GetInterpolatedHeight(u, v), reference = expected(u, v);
            ASSERT_EQ(std::memcmp(&height, &reference, sizeof(float)), 0)
                << u << ", " << v << ": " << height << " against " << reference;
        }
}

TEST(Heightmap, RampNormalAndSteepnessFollowTheSlope)
{
    Heightmap map(nullptr);
    map.SetResolution(33);
    // Scale x 2, one sample unit 0.01: 100 units per sample step rise 1 over a run of 2.
    map.SetSize(Vector3f(64.0f, 327.66f, 32.0f));
    Fill(map, [](int i, int) { return float(i * 100) / 32766.0f; });
    ASSERT_EQ(Sample(map, 7, 3), 700);
    const Vector3f expected = Normalize(Vector3f(-0.5f, 1.0f, 0.0f));
    const float expectedDegrees = std::atan(0.5f) * kRad2Deg;
    for (float u : {0.1f, 0.37f, 0.5f, 0.9f})
        for (float v : {0.0f, 0.45f, 1.0f})
        {
            const Vector3f n = map.GetInterpolatedNormal(u, v);
            EXPECT_NEAR(n.x, expected.x, 1e-5f);
            EXPECT_NEAR(n.y, expected.y, 1e-5f);
            EXPECT_NEAR(n.z, 0.0f, 1e-5f);
            EXPECT_NEAR(map.GetSteepness(u, v), expectedDegrees, 1e-3f);
            EXPECT_NEAR(map.GetInterpolatedHeight(u, v), u * 32.0f, 1e-3f);
        }
    const AABB box = map.GetBounds();
    EXPECT_NEAR(box.GetCenter().y, 16.0f, 1e-3f);
    EXPECT_NEAR(box.GetExtent().y, 16.0f, 1e-3f);
    EXPECT_NEAR(box.GetExtent().x, 32.0f, 1e-3f);
    // A linear slope is drawn exactly at every level once the patch grid is read with factor 17.
    for (int level = 0; level <= map.GetLevels(); ++level)
        EXPECT_NEAR(map.GetMaximumHeightError(0, 0, level), 0.0f, 1e-4f) << level;
}

// The Sobel normal of every sample, the border rows and one past them included, is the kernel
// over clamped indices bit for bit, on grids that are not square (the column length is the
// grid's height) and whose slopes differ along the two axes.
TEST(Heightmap, SobelNormalIsTheKernelOverClampedSamples)
{
    struct Case
    {
        int width, height;
        Vector3f scale;
    };
    const Case cases[] = {{5, 9, Vector3f(2.0f, 0.01f, 3.0f)},
                          {9, 4, Vector3f(0.5f, 7.0f, 0.25f)},
                          {3, 3, Vector3f(1.0f, 1.0f, 1.0f)},
                          {17, 17, Vector3f(16.0f, 0.002f, 4.0f)}};
    for (const Case& c : cases)
    {
        dynamic_array<int16_t> heights;
        for (int i = 0; i < c.width; ++i)
            for (int j = 0; j < c.height; ++j)
                heights.push_back(int16_t((i * 37 + j * j * 11 + i * j * 5) % 701 - 200));
        auto h = [&](int i, int j)
        {
            i = std::clamp(i, 0, c.width - 1);
            j = std::clamp(j, 0, c.height - 1);
            return float(heights[size_t(i) * size_t(c.height) + size_t(j)]) * c.scale.y;
        };
        for (int x = -1; x <= c.width; ++x)
            for (int y = -1; y <= c.height; ++y)
            {
                const float gx = (h(x + 1, y - 1) + 2.0f * h(x + 1, y) + h(x + 1, y + 1)) -
                                 (h(x - 1, y - 1) + 2.0f * h(x - 1, y) + h(x - 1, y + 1));
                const float gy = (h(x - 1, y + 1) + 2.0f * h(x, y + 1) + h(x + 1, y + 1)) -
                                 (h(x - 1, y - 1) + 2.0f * h(x, y - 1) + h(x + 1, y - 1));
                const Vector3f expected = Normalize(Vector3f(-gx / c.scale.x, 8.0f, -gy / c.scale.z));
                const Vector3f n = Heightmap::CalculateNormalSobel(x, y, c.width, c.height, heights, c.scale);
                ASSERT_EQ(std::memcmp(&expected, &n, sizeof(Vector3f)), 0)
                    << c.width << " x " << c.height << " at " << x << ", " << y;
            }
    }
}

// The cache gives the uncached normal bit for bit: for points inside, on and past the edges, and
// after its slots were filled by other corners.
TEST(Heightmap, TheNormalCacheGivesTheInterpolatedNormalExactly)
{
    Heightmap map(nullptr);
    map.SetResolution(65);
    map.SetSize(Vector3f(64.0f, 30.0f, 128.0f));
    Fill(map, [](int i, int j) { return 0.5f + 0.4f * std::sin(float(i) * 0.3f) * std::cos(float(j) * 0.2f); });
    Heightmap::NormalCache cache(map);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-0.05f, 1.05f);
    std::vector<std::pair<float, float>> points = {{0, 0}, {1, 1}, {-1, 0.5f}, {2, 2}, {0.5f, -0.01f}};
    for (int i = 0; i < 3000; ++i)
        points.push_back({unit(random), unit(random)});
    for (const auto& [u, v] : points)
    {
        const Vector3f expected = map.GetInterpolatedNormal(u, v), cached = cache.GetInterpolatedNormal(u, v);
        ASSERT_TRUE(expected.x == cached.x && expected.y == cached.y && expected.z == cached.z) << u << ", " << v;
    }
}

// Batches of one to four points give each point's interpolated normal bit for bit: points that
// share a cell, neighbours, points far apart and past the edges, on grids of other sizes.
TEST(Heightmap, BatchedCachedNormalsAreTheInterpolatedNormalsExactly)
{
    const std::pair<int, Vector3f> grids[] = {
        {65, Vector3f(64.0f, 30.0f, 128.0f)}, {33, Vector3f(500.0f, 2.0f, 7.0f)}, {129, Vector3f(1.0f, 600.0f, 1.0f)}};
    for (const auto& [resolution, size] : grids)
    {
        Heightmap map(nullptr);
        map.SetResolution(resolution);
        map.SetSize(size);
        Fill(map, [](int i, int j) { return 0.5f + 0.4f * std::sin(float(i) * 0.3f) * std::cos(float(j) * 0.2f); });
        Heightmap::NormalCache cache(map);
        std::mt19937 random{uint32_t(resolution)};
        std::uniform_real_distribution<float> unit(-0.05f, 1.05f), near(0.0f, 1.0f / float(resolution));
        for (int batch = 0; batch < 2000; ++batch)
        {
            const int count = batch % 4 + 1;
            float x[4], y[4];
            const float baseX = unit(random), baseY = unit(random);
            for (int k = 0; k < count; ++k)
            {
                // Every third batch spreads; the others stay about one cell wide.
                x[k] = batch % 3 == 0 ? unit(random) : baseX + near(random);
                y[k] = batch % 3 == 0 ? unit(random) : baseY + near(random);
            }
            Vector3f out[4];
            cache.GetInterpolatedNormals(x, y, count, out);
            for (int k = 0; k < count; ++k)
            {
                const Vector3f expected = map.GetInterpolatedNormal(x[k], y[k]);
                ASSERT_EQ(std::memcmp(&expected, &out[k], sizeof(Vector3f)), 0)
                    << resolution << ": " << x[k] << ", " << y[k] << " in a batch of " << count;
            }
        }
    }
}

// A single point whose corners take the slots of the cell the last batch ended in, between two
// batches in that cell: the second batch still gives that cell's normals.
TEST(Heightmap, ABatchAfterASinglePointInAnAliasedCellGivesItsOwnCellsNormals)
{
    Heightmap map(nullptr);
    map.SetResolution(65);
    map.SetSize(Vector3f(64.0f, 30.0f, 128.0f));
    Fill(map, [](int i, int j) { return 0.5f + 0.4f * std::sin(float(i) * 0.3f) * std::cos(float(j) * 0.2f); });
    Heightmap::NormalCache cache(map);
    // Cell (6, 6) and cell (38, 6): 32 columns apart, so their corners share slots.
    float x[2] = {0.1f, 0.105f}, y[2] = {0.1f, 0.102f};
    Vector3f out[2];
    cache.GetInterpolatedNormals(x, y, 2, out);
    const Vector3f far = cache.GetInterpolatedNormal(0.6f, 0.1f);
    const Vector3f farExpected = map.GetInterpolatedNormal(0.6f, 0.1f);
    ASSERT_EQ(std::memcmp(&far, &farExpected, sizeof(Vector3f)), 0);
    cache.GetInterpolatedNormals(x, y, 2, out);
    for (int k = 0; k < 2; ++k)
    {
        const Vector3f expected = map.GetInterpolatedNormal(x[k], y[k]);
        ASSERT_EQ(std::memcmp(&expected, &out[k], sizeof(Vector3f)), 0) << x[k] << ", " << y[k];
    }
}

TEST(Heightmap, FlatTerrainHasNoSlopeNoErrorAndThinBoxes)
{
    Heightmap map(nullptr);
    map.SetResolution(65);
    map.SetSize(Vector3f(100.0f, 50.0f, 100.0f));
    Fill(map, [](int, int) { return 0.25f; });
    for (float u : {0.0f, 0.3f, 1.0f})
        for (float v : {0.0f, 0.6f, 1.0f})
        {
            const Vector3f n = map.GetInterpolatedNormal(u, v);
            EXPECT_EQ(n.x, 0.0f);
            EXPECT_EQ(n.y, 1.0f);
            EXPECT_EQ(n.z, 0.0f);
            EXPECT_EQ(map.GetSteepness(u, v), 0.0f);
        }
    for (int level = 0; level <= map.GetLevels(); ++level)
    {
        const int patches = 1 << (map.GetLevels() - level);
        for (int y = 0; y < patches; ++y)
            for (int x = 0; x < patches; ++x)
            {
                EXPECT_EQ(map.GetMaximumHeightError(x, y, level), 0.0f);
                EXPECT_EQ(map.GetBounds(x, y, level).GetExtent().y, 0.0001f);
                EXPECT_NEAR(map.GetBounds(x, y, level).GetCenter().y, 50.0f * 8192.0f / 32766.0f, 1e-4f);
            }
    }
}

TEST(Heightmap, ErrorOfARaisedSampleOffTheCoarseGrid)
{
    Heightmap map(nullptr);
    map.SetResolution(33);
    map.SetSize(Vector3f(32.0f, 32766.0f, 32.0f)); // one world unit per sample value
    const float spike = 1000.0f / 32766.0f;
    ASSERT_TRUE(map.SetHeights(3, 5, 1, 1, &spike, 1, false));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(map.GetMaximumHeightError(x, y, 0), 0.0f);
    // Sample (3, 5) lies between grid points of the level-1 patch, all of height 0.
    EXPECT_EQ(map.ComputeMaximumHeightError(0, 0, 1), 1000.0f);
    EXPECT_EQ(map.GetMaximumHeightError(0, 0, 1), 1000.0f);
    // The same on a slope: the estimate is then the slope's height, not 0.
    Fill(map, [](int i, int j) { return float(i * 10 + j * 3 + ((i == 3 && j == 5) ? 1000 : 0)) / 32766.0f; });
    EXPECT_NEAR(map.GetMaximumHeightError(0, 0, 1), 1000.0f, 1e-2f);
    // A raised grid sample moves the estimate itself; its patch box reaches it.
    Fill(map, [](int i, int j) { return (i == 4 && j == 6) ? 500.0f / 32766.0f : 0.0f; });
    EXPECT_GT(map.GetMaximumHeightError(0, 0, 1), 0.0f);
    EXPECT_NEAR(map.GetBounds(0, 0, 1).GetMax().y, 500.0f, 1e-3f);
    EXPECT_NEAR(map.GetBounds(1, 1, 0).GetMax().y, 0.0001f, 1e-6f);
}

// Every patch's error and bounds on a rough grid, at every level, against the plain forms written
// out sample by sample: the coarse patch read bilinearly at (i, j) / (17 step) of its grid, and the
// lowest and highest of its 17 x 17 grid samples in one walk. Stored by a change at once, and by a
// delayed change then the recomputation; a negative scale takes the bounds' ordered walk.
TEST(Heightmap, PatchErrorsAndBoundsEqualThePlainFormsBitForBit)
{
    struct Case
    {
        const char* name;
        float scaleY;
        bool delayed;
    };
    const Case cases[] = {{"at once", 70.0f, false}, {"delayed", 70.0f, true}, {"negative scale", -70.0f, false}};
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    for (const Case& c : cases)
    {
        Heightmap map(nullptr);
        map.SetResolution(129);
        map.SetSize(Vector3f(128.0f, c.scaleY, 128.0f));
        std::mt19937 random(201);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        Fill(
            map, [&](int i, int j) { return 0.5f + 0.3f * std::sin(float(i * 7 + j) * 0.05f) + 0.1f * unit(random); },
            c.delayed);
        if (c.delayed)
        {
            dynamic_array<int> recomputed;
            map.RecomputeInvalidPatches(recomputed);
            ASSERT_EQ(int(recomputed.size()), map.GetPatchCount()) << c.name;
        }
        const float scaleY = map.GetScale().y;
        auto world = [&](int i, int j) { return float(Sample(map, i, j)) * scaleY / 32766.0f; };
        for (int level = 0; level <= map.GetLevels(); ++level)
        {
            const int patches = 1 << (map.GetLevels() - level), step = 1 << level, span = 16 * step;
            for (int y = 0; y < patches; ++y)
                for (int x = 0; x < patches; ++x)
                {
                    float grid[17][17];
                    float low = kInf, high = -kInf;
                    for (int i = 0; i < 17; ++i)
                        for (int j = 0; j < 17; ++j)
                        {
                            grid[i][j] = world((16 * x + i) * step, (16 * y + j) * step);
                            low = std::min(low, grid[i][j]);
                            high = std::max(high, grid[i][j]);
                        }
                    float error = 0.0f;
                    for (int i = 0; level > 0 && i <= span; ++i)
                        for (int j = 0; j <= span; ++j)
                        {
                            const float u = 17.0f * (float(i) * (1.0f / float(17 * step)));
                            const float v = 17.0f * (float(j) * (1.0f / float(17 * step)));
                            const int iu = int(u), iv = int(v), nu = std::min(iu + 1, 16), nv = std::min(iv + 1, 16);
                            const float fu = u - float(iu), fv = v - float(iv);
                            const float estimate = (1.0f - fv) * ((1.0f - fu) * grid[iu][iv] + fu * grid[nu][iv]) +
                                                   fv * ((1.0f - fu) * grid[iu][nv] + fu * grid[nu][nv]);
                            error = std::max(error, std::fabs(world(16 * x * step + i, 16 * y * step + j) - estimate));
                        }
                    const size_t index = size_t(map.GetPatchIndex(x, y, level));
                    ASSERT_EQ(bits(map.ComputeMaximumHeightError(x, y, level)), bits(error))
                        << c.name << ": " << x << ", " << y << " at " << level;
                    ASSERT_EQ(bits(map.GetMaximumHeightError(x, y, level)), bits(error))
                        << c.name << ": " << x << ", " << y << " at " << level;
                    ASSERT_EQ(bits(map.GetMinMaxPatchHeights()[2 * index]), bits(low / scaleY))
                        << c.name << ": " << x << ", " << y << " at " << level;
                    ASSERT_EQ(bits(map.GetMinMaxPatchHeights()[2 * index + 1]), bits(high / scaleY))
                        << c.name << ": " << x << ", " << y << " at " << level;
                }
        }
    }
}

// Expected indices of the patches whose ranges meet a block, level 0 first, rows then columns.
std::vector<int> PatchesMeeting(const Heightmap& map, int x0, int y0, int w, int h)
{
    std::vector<int> indices;
    for (int level = 0; level <= map.GetLevels(); ++level)
    {
        const int patches = 1 << (map.GetLevels() - level);
        for (int y = 0; y < patches; ++y)
            for (int x = 0; x < patches; ++x)
                if (RangeMeets(x, level, x0, w) && RangeMeets(y, level, y0, h))
                    indices.push_back(map.GetPatchIndex(x, y, level));
    }
    return indices;
}

std::vector<int> InvalidPatches(const Heightmap& map)
{
    std::vector<int> indices;
    for (int i = 0; i < map.GetPatchCount(); ++i)
        if (map.GetPrecomputedErrors()[i] == kInf)
            indices.push_back(i);
    return indices;
}

TEST(Heightmap, DelayedChangesMarkPatchesThatRecomputeRestores)
{
    struct Block
    {
        int x, y, w, h;
    };
    const Block blocks[] = {{0, 0, 1, 1},
                            {40, 70, 3, 2},
                            {31, 47, 2, 2},
                            {128, 128, 1, 1},
                            {10, 100, 60, 9},
                            // Ends exactly on a range end: 33 = 17 + 16 and 32 = 2 * 16.
                            {33, 49, 1, 1},
                            {20, 20, 12, 12}};
    for (const Block& b : blocks)
    {
        Heightmap map(nullptr);
        map.SetResolution(129); // L = 3
        map.SetSize(Vector3f(128.0f, 100.0f, 128.0f));
        std::vector<float> values(size_t(b.w) * b.h, 0.75f);
        ASSERT_TRUE(map.SetHeights(b.x, b.y, b.w, b.h, values.data(), values.size(), true));
        const std::vector<int> expected = PatchesMeeting(map, b.x, b.y, b.w, b.h);
        EXPECT_EQ(InvalidPatches(map), expected) << b.x << "," << b.y;
        // Bounds are refreshed even while the error waits (level 0 counts every sample).
        EXPECT_NEAR(map.GetBounds(std::min(b.x / 16, 7), std::min(b.y / 16, 7), 0).GetMax().y, 75.0f, 1e-2f);

        dynamic_array<int> recomputed;
        recomputed.push_back(-1);
        map.RecomputeInvalidPatches(recomputed);
        // Recompute visits level 0 first: the same order as the expected list.
        EXPECT_EQ(std::vector<int>(recomputed.begin(), recomputed.end()), expected);
        EXPECT_TRUE(InvalidPatches(map).empty());
        EXPECT_EQ(map.GetMaximumHeightError(0, 0, map.GetLevels()),
                  map.ComputeMaximumHeightError(0, 0, map.GetLevels()));
    }
}

TEST(Heightmap, ImmediateChangesRecomputeOnlyPatchesMeetingTheBlock)
{
    Heightmap map(nullptr);
    map.SetResolution(129);
    // Every patch marked first, so each one the change recomputes shows as finite again.
    Fill(
        map, [](int, int) { return 0.0f; }, true);
    ASSERT_EQ(InvalidPatches(map).size(), size_t(map.GetPatchCount()));
    const float values[] = {0.5f, 0.25f, 0.125f, 1.0f};
    ASSERT_TRUE(map.SetHeights(50, 90, 2, 2, values, 4, false));
    const std::vector<int> touched = PatchesMeeting(map, 50, 90, 2, 2);
    std::vector<int> untouched;
    for (int i = 0; i < map.GetPatchCount(); ++i)
        if (std::find(touched.begin(), touched.end(), i) == touched.end())
            untouched.push_back(i);
    EXPECT_EQ(InvalidPatches(map), untouched);
    EXPECT_FALSE(touched.empty());
}

TEST(Heightmap, SizeAndThickness)
{
    Heightmap map(nullptr);
    map.SetResolution(257);
    map.SetSize(Vector3f(512.0f, 60.0f, 1024.0f));
    EXPECT_EQ(map.GetScale().x, 2.0f);
    EXPECT_EQ(map.GetScale().z, 4.0f);
    EXPECT_EQ(map.GetSize().x, 512.0f);
    EXPECT_EQ(map.GetSize().y, 60.0f);
    EXPECT_EQ(map.GetSize().z, 1024.0f);
    EXPECT_EQ(map.GetThickness(), 1.0f);
    map.SetThickness(5.0f);
    EXPECT_EQ(map.GetThickness(), 5.0f);
    // A new resolution keeps the scale, so the world size follows the sample count.
    map.SetResolution(33);
    EXPECT_EQ(map.GetSize().x, 64.0f);
}
} // namespace
} // namespace HeightmapTests
