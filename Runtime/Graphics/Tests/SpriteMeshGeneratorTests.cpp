#include "Runtime/Graphics/SpriteMeshGenerator.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/Tests/TestSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace SpriteMeshGeneratorTesting
{
using Generator = SpriteMeshGenerator;

// An alpha image: opaque where the predicate holds.
std::vector<ColorRGBA32> Shape(int width, int height, const std::function<bool(int, int)>& opaque, uint8_t alpha = 255)
{
    std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (opaque(x, y))
                pixels[static_cast<size_t>(x + y * width)] = ColorRGBA32(255, 255, 255, alpha);
    return pixels;
}

struct Mesh
{
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;

    // How many triangles contain p (strictly inside).
    int Coverage(const Vector2f& p) const
    {
        int count = 0;
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const Vector2f& a = vertices[indices[t]];
            const Vector2f& b = vertices[indices[t + 1]];
            const Vector2f& c = vertices[indices[t + 2]];
            const float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            const float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
            const float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
            if ((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0))
                ++count;
        }
        return count;
    }
    float Area() const
    {
        float area = 0.0f;
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
        {
            const Vector2f& a = vertices[indices[t]];
            const Vector2f& b = vertices[indices[t + 1]];
            const Vector2f& c = vertices[indices[t + 2]];
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
        }
        return area;
    }
    // Samples of pixel (x, y) covered by the mesh, -1 when one is covered twice. The samples lie on
    // no line through two pixel corners of a small block, so no triangle edge passes through one.
    int CoveredSamples(int x, int y) const
    {
        static const float kSamples[4][2] = {
            {0.2113f, 0.3571f}, {0.6637f, 0.2089f}, {0.7919f, 0.6473f}, {0.3389f, 0.8027f}};
        int covered = 0;
        for (const auto& s : kSamples)
        {
            const int c = Coverage(Vector2f(x + s[0], y + s[1]));
            if (c > 1)
                return -1;
            covered += c;
        }
        return covered;
    }
};

// A caller outline (positions only) in a 16 x 16 block.
void AddPath(Generator& generator, std::initializer_list<Vector2f> points)
{
    Generator::path p;
    for (const Vector2f& q : points)
        p.m_Vertices.emplace_back(q);
    p.SetSizeUnOptimized(16, 16);
    generator.GetPaths().push_back(p);
}

float SignedArea(const std::vector<Generator::vertex>& v)
{
    float area = 0.0f;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const Vector2f& p = v[i].position;
        const Vector2f& q = v[(i + 1) % v.size()].position;
        area += 0.5f * (p.x * q.y - p.y * q.x);
    }
    return area;
}

Mesh Triangulate(const Generator& generator, bool snap = false)
{
    Mesh mesh;
    generator.Decompose(mesh.vertices, mesh.indices, snap);
    return mesh;
}

// Every pixel's samples: all four where opaque (required), none where far from opaque.
void ExpectCovers(const Mesh& mesh, int width, int height, const std::function<bool(int, int)>& opaque,
                  const std::function<bool(int, int)>& mustBeEmpty)
{
    for (int y = -1; y <= height; ++y)
    {
        for (int x = -1; x <= width; ++x)
        {
            const bool inside = x >= 0 && y >= 0 && x < width && y < height;
            const int covered = mesh.CoveredSamples(x, y);
            ASSERT_NE(covered, -1) << "triangles overlap at pixel " << x << "," << y;
            if (inside && opaque(x, y))
                EXPECT_EQ(covered, 4) << "opaque pixel " << x << "," << y;
            else if (!inside || mustBeEmpty(x, y))
            {
                EXPECT_EQ(covered, 0) << "transparent pixel " << x << "," << y;
            }
        }
    }
}

TEST(SpriteMeshGenerator, RectangleOutlineAndTrianglesCoverExactlyItsPixels)
{
    auto opaque = [](int x, int y) { return x >= 3 && x < 13 && y >= 2 && y < 8; };
    const std::vector<ColorRGBA32> pixels = Shape(16, 12, opaque);
    Generator generator;
    generator.MakeShape(pixels.data(), 16, 12, 0.0f, 0, false, 0, 0.0f, 0);
    ASSERT_EQ(generator.GetPaths().size(), 1u);
    const Generator::path& path = generator.GetPaths()[0];
    EXPECT_EQ(path.m_Sign, '+');
    EXPECT_FLOAT_EQ(path.m_Area, 60.0f);
    EXPECT_EQ(path.m_Vertices.size(), 4u);
    EXPECT_FLOAT_EQ(SignedArea(path.m_Vertices), 60.0f);

    Rectf bounds;
    ASSERT_TRUE(generator.FindBounds(bounds));
    EXPECT_EQ(bounds, Rectf(3, 2, 10, 6));

    const Mesh mesh = Triangulate(generator);
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.indices.size(), 6u);
    EXPECT_FLOAT_EQ(mesh.Area(), 60.0f);
    ExpectCovers(mesh, 16, 12, opaque, [&](int x, int y) { return !opaque(x, y); });
}

TEST(SpriteMeshGenerator, TightModeKeepsAFullRectangleInsideItsBlock)
{
    // The sprite's own settings: tight mode, the outline pushed out by one pixel, then clipped.
    const std::vector<ColorRGBA32> pixels = Shape(12, 9, [](int, int) { return true; });
    Generator generator;
    generator.MakeShape(pixels.data(), 12, 9, 0.0f, 0, true, 1, 1.0f, 1);
    ASSERT_EQ(generator.GetPaths().size(), 1u);
    EXPECT_EQ(generator.GetPaths()[0].m_Sign, '+');
    for (const Generator::vertex& v : generator.GetPaths()[0].m_Vertices)
    {
        EXPECT_GE(v.position.x, 0.0f);
        EXPECT_LE(v.position.x, 12.0f);
        EXPECT_GE(v.position.y, 0.0f);
        EXPECT_LE(v.position.y, 9.0f);
    }
    const Mesh mesh = Triangulate(generator);
    EXPECT_FLOAT_EQ(mesh.Area(), 108.0f);
    ExpectCovers(
        mesh, 12, 9, [](int, int) { return true; }, [](int, int) { return false; });
}

TEST(SpriteMeshGenerator, RingKeepsItsHoleAndTrianglesLeaveItOpen)
{
    // A 20 x 20 square with an 8 x 8 hole. The hole's outline runs through the corners that touch
    // no opaque pixel, one pixel inside the hole's edge.
    auto opaque = [](int x, int y)
    {
        const bool outer = x >= 2 && x < 22 && y >= 2 && y < 22;
        const bool hole = x >= 8 && x < 16 && y >= 8 && y < 16;
        return outer && !hole;
    };
    const std::vector<ColorRGBA32> pixels = Shape(24, 24, opaque);
    Generator generator;
    generator.MakeShape(pixels.data(), 24, 24, 0.0f, 0, true, 0, 0.0f, 0);
    ASSERT_EQ(generator.GetPaths().size(), 2u);
    const Generator::path& outer = generator.GetPaths()[0];
    const Generator::path& hole = generator.GetPaths()[1];
    EXPECT_EQ(outer.m_Sign, '+');
    EXPECT_EQ(hole.m_Sign, '-');
    EXPECT_FLOAT_EQ(outer.m_Area, 400.0f);
    EXPECT_FLOAT_EQ(hole.m_Area, 36.0f);
    // Outer outlines wind positively, holes negatively.
    EXPECT_GT(SignedArea(outer.m_Vertices), 0.0f);
    EXPECT_LT(SignedArea(hole.m_Vertices), 0.0f);

    const Mesh mesh = Triangulate(generator);
    EXPECT_FLOAT_EQ(mesh.Area(), 400.0f - 36.0f);
    // Inside the hole only the pixels that touch the ring are partly covered.
    auto farFromRing = [](int x, int y) { return x >= 9 && x < 15 && y >= 9 && y < 15; };
    auto outside = [](int x, int y) { return x < 2 || x >= 22 || y < 2 || y >= 22; };
    ExpectCovers(mesh, 24, 24, opaque, [&](int x, int y) { return farFromRing(x, y) || outside(x, y); });

    // Without hole detection the ring is one filled square.
    Generator filled;
    filled.MakeShape(pixels.data(), 24, 24, 0.0f, 0, false, 0, 0.0f, 0);
    ASSERT_EQ(filled.GetPaths().size(), 1u);
    EXPECT_FLOAT_EQ(Triangulate(filled).Area(), 400.0f);
}

TEST(SpriteMeshGenerator, AutomaticDetailDropsAHoleBelowAQuarterOfTheBlock)
{
    // The hole's traced area (36) is below a quarter of the 24 x 24 block (144).
    auto opaque = [](int x, int y)
    { return x >= 2 && x < 22 && y >= 2 && y < 22 && !(x >= 8 && x < 16 && y >= 8 && y < 16); };
    const std::vector<ColorRGBA32> pixels = Shape(24, 24, opaque);
    Generator automatic;
    automatic.MakeShape(pixels.data(), 24, 24, -1.0f, 0, true, 0, 0.0f, 0);
    ASSERT_EQ(automatic.GetPaths().size(), 1u);
    EXPECT_EQ(automatic.GetPaths()[0].m_Sign, '+');
    Generator explicitDetail;
    explicitDetail.MakeShape(pixels.data(), 24, 24, 0.0f, 0, true, 0, 0.0f, 0);
    EXPECT_EQ(explicitDetail.GetPaths().size(), 2u);
}

TEST(SpriteMeshGenerator, SinglePixelIsDroppedUnlessExtruded)
{
    const std::vector<ColorRGBA32> pixels = Shape(5, 5, [](int x, int y) { return x == 2 && y == 2; });
    Generator bare;
    bare.MakeShape(pixels.data(), 5, 5, 0.0f, 0, true, 0, 0.0f, 0);
    EXPECT_TRUE(bare.GetPaths().empty());
    Rectf bounds(7, 7, 7, 7);
    EXPECT_FALSE(bare.FindBounds(bounds));
    // Without paths the outputs keep what they held.
    Mesh kept;
    kept.vertices.push_back(Vector2f(9, 9));
    kept.indices.push_back(42);
    bare.Decompose(kept.vertices, kept.indices, true);
    ASSERT_EQ(kept.vertices.size(), 1u);
    EXPECT_EQ(kept.vertices[0], Vector2f(9, 9));
    ASSERT_EQ(kept.indices.size(), 1u);
    EXPECT_EQ(kept.indices[0], 42);

    // Extruded by 1 the pixel grows to a cross of five; its traced outline cuts the corner pixels
    // of the 3 x 3 box diagonally (area 7), and the line fit, which allows half a pixel, trims it
    // further. The pixel itself stays covered and nothing leaves the box.
    Generator extruded;
    extruded.MakeShape(pixels.data(), 5, 5, 0.0f, 0, true, 1, 0.0f, 0);
    ASSERT_EQ(extruded.GetPaths().size(), 1u);
    EXPECT_FLOAT_EQ(extruded.GetPaths()[0].m_Area, 7.0f);
    const Mesh mesh = Triangulate(extruded);
    EXPECT_GE(mesh.Area(), 5.0f);
    EXPECT_LE(mesh.Area(), 7.0f);
    ExpectCovers(
        mesh, 5, 5, [](int x, int y) { return x == 2 && y == 2; },
        [](int x, int y) { return std::abs(x - 2) > 1 || std::abs(y - 2) > 1; });
    // The outer half of each corner pixel stays open.
    EXPECT_EQ(mesh.Coverage(Vector2f(1.2f, 1.2f)), 0);
    EXPECT_EQ(mesh.Coverage(Vector2f(3.8f, 3.8f)), 0);

    // With the sprite's settings (the outline pushed out by a pixel, tight removals) the whole
    // cross is covered.
    Generator sprite;
    sprite.MakeShape(pixels.data(), 5, 5, 0.0f, 0, true, 1, 1.0f, 1);
    ASSERT_EQ(sprite.GetPaths().size(), 1u);
    auto cross = [](int x, int y) { return std::abs(x - 2) + std::abs(y - 2) <= 1; };
    ExpectCovers(Triangulate(sprite), 5, 5, cross, [](int, int) { return false; });
}

TEST(SpriteMeshGenerator, AlphaEqualToTheToleranceIsTransparent)
{
    const struct
    {
        uint8_t alpha;
        uint8_t tolerance;
        size_t paths;
    } cases[] = {{100, 100, 0}, {101, 100, 1}, {0, 0, 0}, {1, 0, 1}, {255, 254, 1}, {255, 255, 0}};
    for (const auto& c : cases)
    {
        const std::vector<ColorRGBA32> pixels = Shape(
            4, 4, [](int, int) { return true; }, c.alpha);
        Generator generator;
        generator.MakeShape(pixels.data(), 4, 4, 0.0f, c.tolerance, false, 0, 0.0f, 0);
        EXPECT_EQ(generator.GetPaths().size(), c.paths) << int(c.alpha) << " vs " << int(c.tolerance);
    }
}

TEST(SpriteMeshGenerator, DilationUsesCityBlockDistance)
{
    std::vector<uint64_t> bits(1, 0);
    const int w = 7, h = 7;
    bits[0] |= uint64_t(1) << (3 + 3 * w);
    Generator::mask::dilate(bits, w, h, 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = static_cast<size_t>(x + y * w);
            const bool set = (bits[i >> 6] >> (i & 63)) & 1u;
            EXPECT_EQ(set, std::abs(x - 3) + std::abs(y - 3) <= 2) << x << "," << y;
        }
}

TEST(SpriteMeshGenerator, TightDetailZeroStillRemovesOneVertex)
{
    // An L of two bars; its inner bend is cut diagonally by the trace.
    auto opaque = [](int x, int y)
    { return (x >= 1 && x < 15 && y >= 1 && y < 5) || (x >= 1 && x < 5 && y < 15 && y >= 1); };
    const std::vector<ColorRGBA32> pixels = Shape(16, 16, opaque);
    Generator generator;
    generator.MakeShape(pixels.data(), 16, 16, 0.0f, 0, false, 0, 0.0f, 0);
    ASSERT_EQ(generator.GetPaths().size(), 1u);
    Generator::path path = generator.GetPaths()[0];
    const size_t optimized = path.m_Optimized.size();
    ASSERT_GE(optimized, 5u);
    const float before = SignedArea(path.m_Optimized);
    path.simplify(0.0f, 1);
    // One corner of the inner bend goes, and the outline only grows.
    EXPECT_EQ(path.m_Vertices.size(), optimized - 1);
    EXPECT_GT(SignedArea(path.m_Vertices), before);
    // It restarts from the optimised outline every time.
    path.simplify(0.0f, 0);
    EXPECT_EQ(path.m_Vertices.size(), optimized);
}

TEST(SpriteMeshGenerator, OutlinesBelowFiveVerticesAreNotSimplified)
{
    const std::vector<ColorRGBA32> pixels = Shape(8, 8, [](int x, int y) { return x > 0 && y > 0 && x < 7 && y < 7; });
    for (int mode : {0, 1})
    {
        Generator generator;
        generator.MakeShape(pixels.data(), 8, 8, 1.0f, 0, false, 0, 0.0f, mode);
        ASSERT_EQ(generator.GetPaths().size(), 1u);
        EXPECT_EQ(generator.GetPaths()[0].m_Vertices.size(), 4u) << mode;
    }
}

TEST(SpriteMeshGenerator, DecomposeMergesVerticesOnlyWithinTolerance)
{
    // Two squares side by side with a gap between their shared edges.
    const struct
    {
        float gap;
        size_t vertices;
    } cases[] = {{0.0f, 6}, {8e-6f, 6}, {3e-5f, 8}, {0.5f, 8}};
    for (const auto& c : cases)
    {
        Generator generator;
        AddPath(generator, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
        const float x = 4.0f + c.gap;
        AddPath(generator, {{x, 0}, {8, 0}, {8, 4}, {x, 4}});
        const Mesh mesh = Triangulate(generator);
        EXPECT_EQ(mesh.vertices.size(), c.vertices) << c.gap;
        EXPECT_EQ(mesh.indices.size(), 12u) << c.gap;
    }
}

TEST(SpriteMeshGenerator, CallerOutlinesAreTriangulatedAndSnapped)
{
    Generator generator;
    Generator::path p;
    for (const Vector2f& q :
         {Vector2f(0.4f, 0.3f), Vector2f(5.0f, 0.2f), Vector2f(9.6f, 0.4f), Vector2f(9.7f, 6.6f), Vector2f(0.2f, 6.5f)})
        p.m_Vertices.emplace_back(q);
    p.SetSizeUnOptimized(9, 6);
    // Bounds are clamped to the block.
    EXPECT_FLOAT_EQ(p.m_MinX, 0.2f);
    EXPECT_FLOAT_EQ(p.m_MaxX, 9.0f);
    EXPECT_FLOAT_EQ(p.m_MaxY, 6.0f);
    generator.GetPaths().push_back(p);
    const Mesh snapped = Triangulate(generator, true);
    ASSERT_FALSE(snapped.indices.empty());
    for (const Vector2f& v : snapped.vertices)
    {
        EXPECT_EQ(v.x, std::floor(v.x));
        EXPECT_EQ(v.y, std::floor(v.y));
    }
    const Mesh raw = Triangulate(generator, false);
    bool anyFraction = false;
    for (const Vector2f& v : raw.vertices)
        anyFraction |= v.x != std::floor(v.x);
    EXPECT_TRUE(anyFraction);
}

TEST(SpriteMeshGenerator, StraightLineVerticesAreRemoved)
{
    std::vector<Generator::vertex> v;
    // A square with extra points on three of its sides, one of them the first vertex.
    for (const Vector2f& q : {Vector2f(2, 0), Vector2f(4, 0), Vector2f(4, 2), Vector2f(4, 4), Vector2f(2, 4),
                              Vector2f(0, 4), Vector2f(0, 0)})
        v.emplace_back(q);
    ProcessVertices(v);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].position, Vector2f(4, 0));
    EXPECT_EQ(v[1].position, Vector2f(4, 4));
    EXPECT_EQ(v[2].position, Vector2f(0, 4));
    EXPECT_EQ(v[3].position, Vector2f(0, 0));
    EXPECT_TRUE(IsStraightLine(Vector2f(1, 0.00009f), Vector2f(0, 0), Vector2f(2, 0)));
    EXPECT_FALSE(IsStraightLine(Vector2f(1, 0.0002f), Vector2f(0, 0), Vector2f(2, 0)));
    // Beyond the segment's end the distance is to the end point.
    EXPECT_FALSE(IsStraightLine(Vector2f(3, 0), Vector2f(0, 0), Vector2f(2, 0)));
}

// The straight points go as if each were erased in turn, the next one then tested against the
// same kept neighbour: outlines on a small grid (many points in line, runs of them, repeated
// points) give the same kept points in the same order as that one-by-one removal.
TEST(SpriteMeshGenerator, StraightPointsGoAsIfErasedOneByOne)
{
    const auto oneByOne = [](std::vector<Generator::vertex> v)
    {
        for (size_t i = 1; i + 1 < v.size(); ++i)
            while (i + 1 < v.size() && IsStraightLine(v[i].position, v[i - 1].position, v[i + 1].position))
                v.erase(v.begin() + static_cast<ptrdiff_t>(i));
        if (v.size() >= 3 && IsStraightLine(v.front().position, v.back().position, v[1].position))
            v.erase(v.begin());
        if (v.size() >= 3 && IsStraightLine(v.back().position, v[v.size() - 2].position, v.front().position))
            v.pop_back();
        return v;
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, 3), length(0, 40);
    for (int round = 0; round < 400; ++round)
    {
        std::vector<Generator::vertex> v;
        const int count = length(random);
        for (int k = 0; k < count; ++k)
        {
            const float x = static_cast<float>(coordinate(random));
            const float y = static_cast<float>(coordinate(random));
            v.emplace_back(Vector2f(x, y));
        }
        const std::vector<Generator::vertex> expected = oneByOne(v);
        ProcessVertices(v);
        SCOPED_TRACE(round);
        ASSERT_EQ(v.size(), expected.size());
        for (size_t k = 0; k < v.size(); ++k)
        {
            EXPECT_EQ(v[k].position, expected[k].position) << k;
        }
    }
    // A long straight edge: nearly every point goes, the same ones.
    std::vector<Generator::vertex> edge;
    for (int k = 0; k <= 3000; ++k)
        edge.emplace_back(Vector2f(static_cast<float>(k) * 0.01f, 0.0f));
    edge.emplace_back(Vector2f(15.0f, 15.0f));
    const std::vector<Generator::vertex> expected = oneByOne(edge);
    ProcessVertices(edge);
    ASSERT_EQ(edge.size(), expected.size());
    EXPECT_LT(edge.size(), 10u);
    for (size_t k = 0; k < edge.size(); ++k)
    {
        EXPECT_EQ(edge[k].position, expected[k].position) << k;
    }
}

TEST(SpriteMeshGenerator, AutomaticDetailFollowsAreaPerVertex)
{
    Generator generator;
    Generator::path outer, hole;
    outer.m_Vertices.resize(12);
    hole.m_Sign = '-';
    hole.m_Vertices.resize(7);
    generator.GetPaths() = {outer, hole};
    // (12 - 2) + 2 = 12 shares of the area.
    EXPECT_FLOAT_EQ(generator.evaluateLOD(0.01f, 600.0f), 0.5f);
    EXPECT_FLOAT_EQ(generator.evaluateLOD(0.01f, 2400.0f), 0.0f);
    EXPECT_FLOAT_EQ(generator.evaluateLOD(0.01f, -100.0f), 1.0f);
    EXPECT_FLOAT_EQ(Generator().evaluateLOD(0.01f, 0.0f), 0.0f);
}

TEST(SpriteMeshGenerator, OptimizedPathDropsStraightVerticesOnly)
{
    Generator generator;
    Generator::path p;
    for (const Vector2f& q : {Vector2f(0, 0), Vector2f(3, 0), Vector2f(6, 0), Vector2f(6, 6), Vector2f(0, 6)})
        p.m_Vertices.emplace_back(q);
    generator.GetPaths().push_back(p);
    EXPECT_EQ(generator.GetOptimizedPath(0).m_Vertices.size(), 4u);
    EXPECT_EQ(generator.GetPaths()[0].m_Vertices.size(), 5u);
}

TEST(SpriteMeshGenerator, EveryRandomShapeIsCoveredWithoutOverlap)
{
    // Blobs of random pixels: whatever the outline does, opaque pixels are covered and no
    // triangle overlaps another.
    TestSequence next(12345);
    for (int round = 0; round < 20; ++round)
    {
        const int w = 6 + static_cast<int>(next() % 20), h = 6 + static_cast<int>(next() % 20);
        std::vector<uint8_t> on(static_cast<size_t>(w * h));
        for (int y = 1; y + 1 < h; ++y)
            for (int x = 1; x + 1 < w; ++x)
                on[static_cast<size_t>(x + y * w)] = (next() % 100) < 70;
        auto opaque = [&](int x, int y) { return on[static_cast<size_t>(x + y * w)] != 0; };
        const std::vector<ColorRGBA32> pixels = Shape(w, h, opaque);
        for (int mode : {0, 1})
        {
            Generator generator;
            // Mode 1 with the sprite's settings: the outline pushed out by a pixel.
            generator.MakeShape(pixels.data(), w, h, 0.0f, 0, true, 1, mode == 1 ? 1.0f : 0.0f, mode);
            const Mesh mesh = Triangulate(generator);
            float pathArea = 0.0f;
            for (const Generator::path& p : generator.GetPaths())
                pathArea += SignedArea(p.m_Vertices);
            EXPECT_NEAR(mesh.Area(), pathArea, 1e-3f) << round << " mode " << mode;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const int covered = mesh.CoveredSamples(x, y);
                    ASSERT_NE(covered, -1) << round << " mode " << mode;
                    if (mode == 1 && opaque(x, y))
                    {
                        ASSERT_EQ(covered, 4) << round << " pixel " << x << "," << y;
                    }
                }
        }
    }
}
} // namespace SpriteMeshGeneratorTesting

namespace SpriteMeshGeneratorTesting
{
TEST(SpriteMeshGenerator, OutlinesWithUnusablePointsAreLeftOut)
{
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY, 3e7f, -1.5e6f};
    for (float value : bad)
    {
        Generator generator;
        AddPath(generator, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
        AddPath(generator, {{6, 0}, {value, 0}, {9, 4}, {6, 4}});
        CapturedLog log;
        const Mesh mesh = Triangulate(generator);
        EXPECT_TRUE(log.Contains("outline is left out")) << value;
        // The good square alone.
        EXPECT_FLOAT_EQ(mesh.Area(), 16.0f) << value;
        EXPECT_EQ(mesh.vertices.size(), 4u) << value;
    }
}
} // namespace SpriteMeshGeneratorTesting

namespace SpriteMeshGeneratorTesting
{
TEST(SpriteMeshGenerator, NotchedShapesAreOneOutlineWithoutHoles)
{
    // Pillars joined at the bottom, at the top, and a comb: rows where the outline turns back
    // are extremes, not crossings, and must leave nothing behind in the working mask.
    const std::function<bool(int, int)> shapes[] = {
        [](int x, int y) { return y >= 2 && y < 18 && (x < 6 || x >= 12 || y >= 14) && x >= 1 && x < 17; },
        [](int x, int y) { return y >= 2 && y < 18 && (x < 6 || x >= 12 || y < 6) && x >= 1 && x < 17; },
        [](int x, int y) { return x >= 1 && x < 19 && y >= 1 && y < 18 && (y < 5 || x % 6 < 3); },
        [](int x, int y) { return x >= 1 && x < 19 && y >= 1 && y < 18 && (y >= 13 || x % 6 < 3); },
    };
    int index = 0;
    for (const auto& opaque : shapes)
    {
        const std::vector<ColorRGBA32> pixels = Shape(20, 20, opaque);
        Generator generator;
        generator.MakeShape(pixels.data(), 20, 20, 0.0f, 0, true, 0, 0.0f, 0);
        ASSERT_EQ(generator.GetPaths().size(), 1u) << index;
        EXPECT_EQ(generator.GetPaths()[0].m_Sign, '+') << index;
        int count = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                count += opaque(x, y);
        // The traced area is the pixels plus the diagonal halves at inner corners, never less.
        EXPECT_GE(generator.GetPaths()[0].m_Area, static_cast<float>(count)) << index;
        EXPECT_LE(generator.GetPaths()[0].m_Area, static_cast<float>(count) + 4.0f) << index;
        ++index;
    }
}
} // namespace SpriteMeshGeneratorTesting
