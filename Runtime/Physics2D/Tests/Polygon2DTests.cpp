/*
 * Checks how Polygon2D stores its paths and generates new ones, how a point is projected onto a
 * segment, and how a sprite outlines its own mesh. The plain tests need nothing but a Polygon2D on
 * the stack, while the sprite tests share a fixture that builds a texture with a known opaque
 * block. Points are mostly compared in order, so a changed winding or starting point fails a test
 * even when the shape is the same.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Geometry/ProjectPointLine2D.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Physics2D/Polygon2D.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace Polygon2DTesting
{
using ObjectModelTesting::ObjectModelTest;

// With the default tolerance of 0 the coordinates must match exactly. The size check guards the
// indexing below, but a failed ASSERT leaves just this helper and the calling test runs on.
void ExpectPoints(const Polygon2D::Path& path, std::initializer_list<Vector2f> expected, float tolerance = 0.0f)
{
    ASSERT_EQ(path.size(), expected.size());
    size_t i = 0;
    for (const Vector2f& e : expected)
    {
        EXPECT_NEAR(path[i].x, e.x, tolerance) << i;
        EXPECT_NEAR(path[i].y, e.y, tolerance) << i;
        ++i;
    }
}

TEST(Polygon2D, StartsAsTheUnitSquare)
{
    Polygon2D polygon;
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    ExpectPoints(polygon.GetPath(0), {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});
    // Growing from 1 path to 3 keeps the new ones empty; Reset then drops back to the single
    // square.
    polygon.SetPathCount(3);
    EXPECT_EQ(polygon.GetPathCount(), 3u);
    EXPECT_TRUE(polygon.GetPath(2).empty());
    polygon.Reset();
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPath(0).size(), 4u);
}

TEST(Polygon2D, SetPathCreatesTheFirstAndRefusesOthersOutside)
{
    Polygon2D polygon;
    // With no paths at all, index 0 is still accepted and creates the first path. Once one path
    // exists, index 1 is refused with a message and the count stays at 1.
    polygon.SetPathCount(0);
    Polygon2D::Path triangle = {{0, 0}, {1, 0}, {0, 1}};
    {
        CapturedLog log;
        polygon.SetPath(0, triangle);
        EXPECT_EQ(log.Text(), "");
    }
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    ExpectPoints(polygon.GetPath(0), {{0, 0}, {1, 0}, {0, 1}});
    {
        CapturedLog log;
        polygon.SetPath(1, Polygon2D::Path{{5, 5}});
        EXPECT_TRUE(log.Contains("Failed setting path. Index is out of bounds."));
    }
    EXPECT_EQ(polygon.GetPathCount(), 1u);
    // Its own array: nothing to copy.
    polygon.SetPath(0, polygon.GetPath(0));
    EXPECT_EQ(polygon.GetPath(0).size(), 3u);
    const Vector2f points[] = {{2, 2}, {3, 3}};
    polygon.SetPoints(points, 2);
    ExpectPoints(polygon.GetPath(0), {{2, 2}, {3, 3}});
}

TEST(Polygon2D, RegularPolygonsStartAboveTheOffsetAndRunClockwise)
{
    Polygon2D polygon;
    // Four sides step by 90 degrees clockwise from the top: (0, 1), (1, 0), (0, -1), (-1, 0).
    polygon.GenerateNSidedPolygon(4, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    ExpectPoints(polygon.GetPath(0), {{0, 1}, {1, 0}, {0, -1}, {-1, 0}}, 1e-6f);
    // The scale applies per axis before the offset is added: the top is 20 + 3 = 23, and the next
    // corner, 120 degrees on, is x = 10 + 2 * sin 120 and y = 20 + 3 * cos 120 = 18.5.
    polygon.GenerateNSidedPolygon(3, Vector2f(2, 3), Vector2f(10, 20));
    ExpectPoints(polygon.GetPath(0), {{10, 23}, {10 + 2 * 0.8660254f, 20 - 1.5f}, {10 - 2 * 0.8660254f, 20 - 1.5f}},
                 1e-5f);
    // Zero sides leave one empty path, not zero paths.
    polygon.GenerateNSidedPolygon(0, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    EXPECT_TRUE(polygon.GetPath(0).empty());
}

TEST(Polygon2D, ProjectPointLineClampsToTheSegment)
{
    const struct
    {
        // The cases cover a projection inside the segment, one clamped to each end, a point on the
        // end itself, and a zero-length segment, where dividing by the squared length would give
        // NaN.
        Vector2f point, start, end, expected;
    } cases[] = {
        {{1, 5}, {0, 0}, {4, 0}, {1, 0}}, {{-3, 1}, {0, 0}, {4, 0}, {0, 0}}, {{9, -1}, {0, 0}, {4, 0}, {4, 0}},
        {{2, 2}, {0, 0}, {2, 2}, {2, 2}}, {{7, 7}, {1, 1}, {1, 1}, {1, 1}}, // a point segment
    };
    for (const auto& c : cases)
    {
        const Vector2f p = ProjectPointLine(c.point, c.start, c.end);
        EXPECT_NEAR(p.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-6f);
    }
}

class Polygon2DSpriteTest : public ObjectModelTest
{
protected:
    // A 64 x 64 texture with an opaque 20 x 20 block at (22, 22) and a sprite over all of it.
    Sprite* MakeSprite(bool isPolygon = false)
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(64, 64, kTexFormatRGBA32);
        std::vector<ColorRGBA32> pixels(64 * 64);
        // The loops fill 22 to 41, which leaves 22 clear pixels on each side and centres the block
        // on the pivot at pixel 32.
        for (int y = 22; y < 42; ++y)
            for (int x = 22; x < 42; ++x)
                pixels[static_cast<size_t>(x + y * 64)] = ColorRGBA32(255, 255, 255, 255);
        texture->SetPixels32(0, pixels.data(), 64 * 64);
        auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // At 100 pixels per unit the block's edges, 10 pixels from the pivot, lie at 0.10 units.
        // EXPECT is used because ASSERT cannot return from a function that returns a value.
        EXPECT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                       kSpriteMeshTypeFullRect, Vector4f(), isPolygon));
        return sprite;
    }
};

TEST_F(Polygon2DSpriteTest, GeneratedOutlineFollowsTheOpaquePixelsInLocalUnits)
{
    Sprite* sprite = MakeSprite();
    Polygon2D polygon;
    // The block's alpha of 255 is above the tolerance of 200, so it counts as solid.
    polygon.GenerateFrom(sprite, Vector2f(0, 0), 0.25f, 200, true);
    ASSERT_EQ(polygon.GetPathCount(), 1u);
    const Polygon2D::Path& path = polygon.GetPath(0);
    ASSERT_GE(path.size(), 4u);
    // The block spans -0.10 ... 0.10 around the pivot; the outline hugs it within two pixels.
    float minX = 1, maxX = -1, minY = 1, maxY = -1;
    for (const Vector2f& p : path)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Each side has two bounds: the outline may not cut into the block, and may stand off by at
    // most 0.02 units, which is 2 pixels.
    EXPECT_LE(minX, -0.10f);
    EXPECT_GE(minX, -0.12f);
    EXPECT_GE(maxX, 0.10f);
    EXPECT_LE(maxX, 0.12f);
    EXPECT_LE(minY, -0.10f);
    EXPECT_GE(minY, -0.12f);
    EXPECT_GE(maxY, 0.10f);
    EXPECT_LE(maxY, 0.12f);

    Polygon2D moved;
    moved.GenerateFrom(sprite, Vector2f(1, -2), 0.25f, 200, true);
    ASSERT_EQ(moved.GetPathCount(), 1u);
    // The offset may only shift the points: their number and order must match the unmoved outline.
    ASSERT_EQ(moved.GetPath(0).size(), path.size());
    for (size_t i = 0; i < path.size(); ++i)
    {
        EXPECT_FLOAT_EQ(moved.GetPath(0)[i].x, path[i].x + 1);
        EXPECT_FLOAT_EQ(moved.GetPath(0)[i].y, path[i].y - 2);
    }
}

TEST_F(Polygon2DSpriteTest, AFullyTransparentSpriteHasNoOutline)
{
    Sprite* sprite = MakeSprite();
    Polygon2D polygon;
    // Every pixel at or below the tolerance.
    polygon.GenerateFrom(sprite, Vector2f(0, 0), 0.25f, 255, true);
    // Here the result is no path at all, unlike the single empty path of a polygon with zero
    // sides.
    EXPECT_EQ(polygon.GetPathCount(), 0u);
}

TEST_F(Polygon2DSpriteTest, APolygonSpriteOutlinesItsMesh)
{
    Sprite* sprite = MakeSprite(true);
    const SharedSpriteRenderData& mesh = sprite->GetRenderData().GetSharedData();
    ASSERT_GE(mesh.indices.size(), 6u);
    std::vector<dynamic_array<Vector2f>> outline;
    sprite->GenerateOutline(0.0f, 0, false, outline, -1);
    ASSERT_EQ(outline.size(), 1u);
    // Every point is a mesh vertex, and each step along the outline is an edge of exactly one
    // triangle: the mesh's rim, chained.
    auto vertexAt = [&](const Vector2f& p)
    {
        // Exact comparison is intended: outline points must be the mesh's own positions, not
        // recomputed ones. A result of -1 means no vertex matches.
        for (size_t i = 0; i < mesh.vertices.size(); ++i)
            if (mesh.vertices[i].pos.x == p.x && mesh.vertices[i].pos.y == p.y)
                return static_cast<int>(i);
        return -1;
    };
    const dynamic_array<Vector2f>& path = outline[0];
    ASSERT_GE(path.size(), 3u);
    for (size_t k = 0; k < path.size(); ++k)
    {
        // The modulo joins the last point to the first, so the closing edge is checked too.
        const int a = vertexAt(path[k]), b = vertexAt(path[(k + 1) % path.size()]);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        int uses = 0;
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
            for (int e = 0; e < 3; ++e)
            {
                const int u = mesh.indices[t + e], v = mesh.indices[t + (e + 1) % 3];
                // Either direction counts. In a quad of triangles 0 1 2 and 0 2 3, the inner edge
                // 0-2 scores 2, the rim edge 0-1 scores 1, and a pair that is no edge scores 0.
                uses += (u == a && v == b) || (u == b && v == a);
            }
        EXPECT_EQ(uses, 1) << k;
    }
}
} // namespace Polygon2DTesting
