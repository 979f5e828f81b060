#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace ColliderShapes2DTests
{
namespace
{
using Physics2DTesting::Physics2DTest;

template<class T>
T& MakeShape(const char* name, const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f))
{
    Transform& transform = ObjectModelTesting::MakeTransform(name);
    transform.SetLocalScale(scale);
    AddComponents(transform.GetGameObject(), T::GetClassStringStatic(), nullptr);
    return ObjectModelTesting::Get<T>(transform.GetGameObject());
}

const b2PolygonShape& PolygonOf(const Collider2D& collider, size_t fixture = 0)
{
    return *static_cast<const b2PolygonShape*>(collider.GetFixtures()[fixture]->GetShape());
}

float PolygonArea(const b2PolygonShape& shape)
{
    float area = 0.0f;
    for (int i = 0; i < shape.m_count; ++i)
        area += 0.5f * b2Cross(shape.m_vertices[i], shape.m_vertices[(i + 1) % shape.m_count]);
    return area;
}

float PiecesArea(const Collider2D& collider)
{
    float area = 0.0f;
    for (size_t i = 0; i < collider.GetShapeCount(); ++i)
        area += PolygonArea(PolygonOf(collider, i));
    return area;
}

// Whether p lies strictly inside a convex piece (Box2D's own test counts the skin's edge too).
bool InsidePiece(const b2PolygonShape& shape, const b2Vec2& p)
{
    for (int i = 0; i < shape.m_count; ++i)
    {
        if (b2Dot(shape.m_normals[i], p - shape.m_vertices[i]) >= 0.0f)
            return false;
    }
    return true;
}

int PiecesContaining(const Collider2D& collider, const b2Vec2& p)
{
    int count = 0;
    for (size_t i = 0; i < collider.GetShapeCount(); ++i)
        count += InsidePiece(PolygonOf(collider, i), p) ? 1 : 0;
    return count;
}

Polygon2D::Path Path(std::initializer_list<Vector2f> points)
{
    Polygon2D::Path path;
    path.assign(points.begin(), points.end());
    return path;
}

void SetPaths(PolygonCollider2D& polygon, const std::vector<Polygon2D::Path>& paths)
{
    polygon.GetPoly().SetPathCount(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        polygon.GetPoly().SetPath(i, paths[i]);
    polygon.RefreshPoly();
}
} // namespace

TEST_F(Physics2DTest, BoxShapes)
{
    // A zero size is raised to the minimum, which is far too small for Box2D.
    BoxCollider2D& tiny = MakeShape<BoxCollider2D>("tiny");
    tiny.SetSize(Vector2f(0.0f, 0.0f));
    EXPECT_EQ(tiny.GetSize(), Vector2f(0.0001f, 0.0001f));
    EXPECT_EQ(tiny.GetErrorState(), Collider2D::kNoShapes);
    EXPECT_EQ(tiny.GetShapeCount(), 0u);
    tiny.SetSize(Vector2f(1.0f, 1.0f));
    EXPECT_EQ(tiny.GetErrorState(), Collider2D::kNoError);
    EXPECT_EQ(tiny.GetShapeCount(), 1u);

    // Scale (2, 3) makes a 2 x 3 quad, corners in the stored order.
    BoxCollider2D& scaled = MakeShape<BoxCollider2D>("scaled", Vector3f(2.0f, 3.0f, 1.0f));
    const b2PolygonShape& quad = PolygonOf(scaled);
    ASSERT_EQ(quad.m_count, 4);
    EXPECT_NEAR(PolygonArea(quad), 6.0f, 1e-5);
    EXPECT_NEAR(quad.m_vertices[0].x, 1.0f, 1e-6);
    EXPECT_NEAR(quad.m_vertices[0].y, -1.5f, 1e-6);
    EXPECT_EQ(quad.m_radius, g_Box2DTuning.polygonRadius);

    // A tilted parent with a non-uniform child scale shears the quad; it still validates.
    Transform& tilted = ObjectModelTesting::MakeTransform("tilted");
    tilted.SetLocalScale(Vector3f(3.0f, 1.0f, 1.0f));
    Transform& child = ObjectModelTesting::MakeTransform("sheared", &tilted);
    child.SetLocalRotation(Quaternionf(0.0f, 0.0f, std::sin(0.3926991f), std::cos(0.3926991f)));
    AddComponents(child.GetGameObject(), "BoxCollider2D", nullptr);
    BoxCollider2D& sheared = ObjectModelTesting::Get<BoxCollider2D>(child.GetGameObject());
    EXPECT_EQ(sheared.GetErrorState(), Collider2D::kNoError);
    EXPECT_NEAR(PolygonArea(PolygonOf(sheared)), 3.0f, 1e-4);
}

TEST_F(Physics2DTest, CircleRadiusFollowsTheLargerWorldScale)
{
    CircleCollider2D& circle = MakeShape<CircleCollider2D>("circle", Vector3f(1.0f, 4.0f, 1.0f));
    ASSERT_EQ(circle.GetShapeCount(), 1u);
    EXPECT_FLOAT_EQ(circle.GetFixtures()[0]->GetShape()->m_radius, 2.0f);

    // A disabled circle only stores the radius; enabling it uses the new one.
    circle.SetEnabled(false);
    circle.SetRadius(1.0f);
    EXPECT_EQ(circle.GetShapeCount(), 0u);
    circle.SetEnabled(true);
    EXPECT_FLOAT_EQ(circle.GetFixtures()[0]->GetShape()->m_radius, 4.0f);
    circle.SetRadius(-3.0f);
    EXPECT_EQ(circle.GetRadius(), CircleCollider2D::kMinRadius);
}

TEST_F(Physics2DTest, EdgePointsTooCloseAreDropped)
{
    EdgeCollider2D& edge = MakeShape<EdgeCollider2D>("edge");
    const Vector2f points[] = {Vector2f(0.0f, 0.0f), Vector2f(0.001f, 0.0f), Vector2f(1.0f, 0.0f)};
    ASSERT_TRUE(edge.SetPoints(points, 3));
    ASSERT_EQ(edge.GetFixtures().size(), 1u);
    EXPECT_EQ(edge.GetShapeCount(), 1u);
    const auto& shape = *static_cast<const b2EdgeShape*>(edge.GetFixtures()[0]->GetShape());
    EXPECT_EQ(shape.m_vertex1.x, 0.0f);
    EXPECT_EQ(shape.m_vertex2.x, 1.0f);
    EXPECT_FALSE(shape.m_oneSided);

    // One point is refused; two that collapse to one leave no fixture.
    EXPECT_FALSE(edge.SetPoints(points, 1));
    EXPECT_EQ(edge.GetPoints().size(), 3u);
    ASSERT_TRUE(edge.SetPoints(points, 2));
    EXPECT_EQ(edge.GetErrorState(), Collider2D::kNoShapes);
    EXPECT_EQ(edge.GetShapeCount(), 0u);

    // Four points make three segment fixtures, still one shape for scripts.
    const Vector2f zigzag[] = {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 1.0f), Vector2f(2.0f, 0.0f), Vector2f(3.0f, 1.0f)};
    ASSERT_TRUE(edge.SetPoints(zigzag, 4));
    EXPECT_EQ(edge.GetFixtures().size(), 3u);
    EXPECT_EQ(edge.GetShapeCount(), 1u);
    EXPECT_EQ(edge.GetEdgeCount(), 3u);
}

// Outlines: (name, paths, expected error, expected area, sample points with how many pieces
// contain them: 1 inside, 0 outside or in a hole).
TEST_F(Physics2DTest, PolygonOutlinesDecomposeIntoConvexPieces)
{
    std::vector<Polygon2D::Path> collinear(1);
    for (int i = 0; i < 200; ++i)
        collinear[0].push_back(Vector2f(static_cast<float>(i) * 0.01f, static_cast<float>(i) * 0.02f));
    const struct
    {
        const char* name;
        std::vector<Polygon2D::Path> paths;
        int error;
        float area;
        size_t minPieces;
    } cases[] = {
        {"L shape",
         {Path({Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1), Vector2f(1, 1), Vector2f(1, 2), Vector2f(0, 2)})},
         Collider2D::kNoError,
         3.0f,
         2},
        {"ring",
         {Path({Vector2f(-2, -2), Vector2f(2, -2), Vector2f(2, 2), Vector2f(-2, 2)}),
          Path({Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1)})},
         Collider2D::kNoError,
         12.0f,
         2},
        {"200 collinear points", collinear, Collider2D::kNoShapes, 0.0f, 0},
        {"square with a sliver spike",
         {Path({Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0.5005f, 1), Vector2f(0.5f, 5),
                Vector2f(0.4995f, 1), Vector2f(0, 1)})},
         Collider2D::kShapesDropped,
         1.0f,
         1},
        {"path 0 of two points", {Path({Vector2f(0, 0), Vector2f(1, 0)})}, Collider2D::kNoShapes, 0.0f, 0},
    };
    PolygonCollider2D& polygon = MakeShape<PolygonCollider2D>("polygon");
    std::mt19937 random(186);
    std::uniform_real_distribution<float> coordinate(-2.5f, 2.5f);
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        SetPaths(polygon, test.paths);
        EXPECT_EQ(polygon.GetErrorState(), test.error);
        EXPECT_GE(polygon.GetShapeCount(), test.minPieces);
        if (test.error == Collider2D::kNoShapes)
        {
            EXPECT_EQ(polygon.GetShapeCount(), 0u);
            continue;
        }
        // Pieces cover the outline without overlapping: every sample is in exactly one piece
        // when inside the outline (odd winding), in none outside it or in a hole.
        if (test.error == Collider2D::kNoError)
        {
            EXPECT_NEAR(PiecesArea(polygon), test.area, 1e-4);
        }
        for (int i = 0; i < 2000; ++i)
        {
            const b2Vec2 p{coordinate(random), coordinate(random)};
            int crossings = 0;
            for (const Polygon2D::Path& path : test.paths)
            {
                for (size_t a = 0, b = path.size() - 1; a < path.size(); b = a++)
                {
                    if ((path[a].y > p.y) != (path[b].y > p.y) &&
                        p.x < (path[b].x - path[a].x) * (p.y - path[a].y) / (path[b].y - path[a].y) + path[a].x)
                        ++crossings;
                }
            }
            const int expected = crossings % 2;
            const int found = PiecesContaining(polygon, p);
            if (test.error == Collider2D::kNoError)
                ASSERT_EQ(found, expected) << p.x << ", " << p.y;
            else
                ASSERT_LE(found, expected) << p.x << ", " << p.y;
        }
    }
}

TEST_F(Physics2DTest, PolygonValidationMatchesBox2DLimits)
{
    const struct
    {
        const char* name;
        std::vector<b2Vec2> points;
        bool valid;
    } cases[] = {
        {"unit triangle", {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0, 1)}, true},
        {"two points", {b2Vec2(0, 0), b2Vec2(1, 0)}, false},
        {"nine points", std::vector<b2Vec2>(9, b2Vec2(0, 0)), false},
        {"welded to two", {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0.001f, 0.001f)}, false},
        {"collinear", {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(2, 0)}, false},
        {"area below the limit", {b2Vec2(0, 0), b2Vec2(0.01f, 0), b2Vec2(0.005f, 0.00002f)}, false},
        {"area just above the limit", {b2Vec2(0, 0), b2Vec2(0.01f, 0), b2Vec2(0.005f, 0.00003f)}, true},
        {"NaN", {b2Vec2(0, 0), b2Vec2(NAN, 0), b2Vec2(0, 1)}, false},
        {"infinite", {b2Vec2(0, 0), b2Vec2(INFINITY, 0), b2Vec2(0, 1)}, false},
        {"huge area", {b2Vec2(-3e19f, -3e19f), b2Vec2(3e19f, -3e19f), b2Vec2(3e19f, 3e19f)}, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(PolygonCollider2D::ValidatePolygonShape(test.points.data(), static_cast<int>(test.points.size())),
                  test.valid);
    }
}

// A shape finished from the validated hull must be the one Box2D's own builder makes of the same
// points, bit for bit, over point sets of every kind the colliders pass: tessellator pieces
// (convex, possibly with points on an edge), tilted boxes, near-welded points, scattered points
// whose hull leaves some out, and degenerate sets that must be refused without touching the shape.
TEST_F(Physics2DTest, ValidatedPolygonIsWhatBox2DBuildsFromTheSamePoints)
{
    std::mt19937 random(186);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> counts(3, b2_maxPolygonVertices);
    const auto makeSet = [&](int kind, std::vector<b2Vec2>& points)
    {
        points.clear();
        const int count = counts(random);
        const float scale = std::pow(10.0f, 3.0f * unit(random));
        const b2Vec2 at{100.0f * unit(random), 100.0f * unit(random)};
        const float turn = 3.2f * unit(random);
        for (int i = 0; i < count; ++i)
        {
            b2Vec2 p;
            switch (kind)
            {
            case 0: // Convex, in either winding, starting anywhere.
            {
                const float a = turn + (count % 2 == 0 ? 1.0f : -1.0f) * 6.2831855f * static_cast<float>(i) / count;
                p.Set(std::cos(a), std::sin(a));
                break;
            }
            case 1: // A tilted rectangle, as a box collider maps it.
            {
                const float hx = i == 1 || i == 2 ? 1.0f : -1.0f;
                const float hy = i >= 2 ? 0.5f : -0.5f;
                p.Set(hx * std::cos(turn) - hy * std::sin(turn), hx * std::sin(turn) + hy * std::cos(turn));
                break;
            }
            case 2: // Points on the edges of a triangle: the hull keeps only the corners.
            {
                const b2Vec2 corners[3] = {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0, 1)};
                const float t = static_cast<float>(i / 3) / 3.0f;
                p = (1.0f - t) * corners[i % 3] + t * corners[(i + 1) % 3];
                break;
            }
            case 3: // Near-welded pairs.
                p = i % 2 == 0 || points.empty() ? b2Vec2{unit(random), unit(random)}
                                                 : points.back() + b2Vec2(0.002f * unit(random) / scale, 0.0f);
                break;
            default: // Scattered: some points fall inside the hull, some sets are slivers.
            {
                const float x = unit(random);
                p.Set(x, kind == 5 ? 0.0001f * unit(random) : unit(random));
                break;
            }
            }
            points.push_back(at + scale * p);
        }
        if (kind == 1)
            points.resize(4);
    };
    const auto sameBits = [](const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; };
    int accepted = 0;
    int refused = 0;
    int dropped = 0;
    std::vector<b2Vec2> points;
    for (int round = 0; round < 6000; ++round)
    {
        makeSet(round % 6, points);
        const int count = static_cast<int>(points.size());
        b2PolygonShape ours;
        ours.m_vertices[0].Set(7.0f, 7.0f);
        const bool valid = PolygonCollider2D::ValidatePolygonShape(points.data(), count);
        ASSERT_EQ(PolygonCollider2D::SetValidatedPolygon(points.data(), count, ours), valid) << round;
        if (!valid)
        {
            ++refused;
            ASSERT_EQ(ours.m_count, 0) << round;
            ASSERT_EQ(ours.m_vertices[0].x, 7.0f) << round;
            continue;
        }
        ++accepted;
        b2PolygonShape box2d;
        box2d.Set(points.data(), count);
        dropped += box2d.m_count < count ? 1 : 0;
        ASSERT_EQ(ours.m_count, box2d.m_count) << round;
        ASSERT_TRUE(sameBits(ours.m_vertices, box2d.m_vertices, sizeof(b2Vec2) * box2d.m_count)) << round;
        ASSERT_TRUE(sameBits(ours.m_normals, box2d.m_normals, sizeof(b2Vec2) * box2d.m_count)) << round;
        ASSERT_TRUE(sameBits(&ours.m_centroid, &box2d.m_centroid, sizeof(b2Vec2))) << round;
        ASSERT_EQ(ours.m_radius, box2d.m_radius) << round;
    }
    // Every kind of set took part.
    EXPECT_GT(accepted, 3000);
    EXPECT_GT(refused, 300);
    EXPECT_GT(dropped, 1000);
}

// Pieces that come convex and in counter-clockwise order are finished without the general wrap;
// each must still be what Box2D's own builder makes of the same points, bit for bit, from every
// starting point: regular polygons, right edges with two points of the same x (the lowest wins),
// a point exactly on an edge, two points within the weld distance, a reflex corner, the
// clockwise order, and pieces below the area limit (refused, the shape untouched).
TEST_F(Physics2DTest, ConvexPiecesInOrderAreWhatBox2DBuildsFromTheSamePoints)
{
    const auto regular = [](int count, float start)
    {
        std::vector<b2Vec2> points;
        for (int i = 0; i < count; ++i)
        {
            const float a = start + 6.2831855f * static_cast<float>(i) / static_cast<float>(count);
            points.emplace_back(std::cos(a), std::sin(a));
        }
        return points;
    };
    const struct
    {
        const char* name;
        std::vector<b2Vec2> points;
        bool valid;
    } cases[] = {
        {"triangle", regular(3, 0.3f), true},
        {"square", regular(4, 0.1f), true},
        {"pentagon", regular(5, 1.0f), true},
        {"hexagon", regular(6, 0.5f), true},
        {"heptagon", regular(7, 2.0f), true},
        {"octagon", regular(8, 0.2f), true},
        {"axis-aligned box", {b2Vec2(-1, -1), b2Vec2(1, -1), b2Vec2(1, 1), b2Vec2(-1, 1)}, true},
        {"upright right edge",
         {b2Vec2(0, -1), b2Vec2(2, -1), b2Vec2(2, 0.5f), b2Vec2(2, 1), b2Vec2(0, 1), b2Vec2(-1, 0)},
         true},
        {"point on an edge", {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(2, 0), b2Vec2(2, 2), b2Vec2(0, 2)}, true},
        {"welded neighbours",
         {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(1.5f, 0.5f), b2Vec2(1.5005f, 0.5012f), b2Vec2(1, 1.5f), b2Vec2(0, 1)},
         true},
        {"reflex corner", {b2Vec2(0, 0), b2Vec2(2, 0), b2Vec2(1, 0.5f), b2Vec2(2, 2), b2Vec2(0, 2)}, true},
        {"clockwise", {b2Vec2(0, 0), b2Vec2(0, 1), b2Vec2(1, 1), b2Vec2(1, 0)}, true},
        {"below the area limit", {b2Vec2(0, 0), b2Vec2(0.01f, 0), b2Vec2(0.005f, 0.00002f)}, false},
        {"a NaN point the wrap passes over", {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(NAN, 0.5f), b2Vec2(0, 1)}, true},
    };
    std::mt19937 random(186);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const int count = static_cast<int>(test.points.size());
        for (int round = 0; round < 40; ++round)
        {
            // Scaled and moved (the same x stays the same), started at every point in turn.
            const float scale = round == 0 ? 1.0f : std::pow(10.0f, 2.0f * unit(random));
            const float atX = round == 0 ? 0.0f : 50.0f * unit(random);
            const float atY = round == 0 ? 0.0f : 50.0f * unit(random);
            const b2Vec2 at(atX, atY);
            std::vector<b2Vec2> points;
            for (int i = 0; i < count; ++i)
                points.push_back(at + scale * test.points[(i + round) % count]);
            b2PolygonShape ours;
            ours.m_vertices[0].Set(7.0f, 7.0f);
            const bool built = PolygonCollider2D::SetValidatedPolygon(points.data(), count, ours);
            ASSERT_EQ(built, PolygonCollider2D::ValidatePolygonShape(points.data(), count)) << round;
            if (round == 0)
            {
                ASSERT_EQ(built, test.valid);
            }
            if (!built)
            {
                ASSERT_EQ(ours.m_count, 0) << round;
                ASSERT_EQ(ours.m_vertices[0].x, 7.0f) << round;
                continue;
            }
            b2PolygonShape box2d;
            box2d.Set(points.data(), count);
            ASSERT_EQ(ours.m_count, box2d.m_count) << round;
            EXPECT_EQ(std::memcmp(ours.m_vertices, box2d.m_vertices, sizeof(b2Vec2) * box2d.m_count), 0) << round;
            EXPECT_EQ(std::memcmp(ours.m_normals, box2d.m_normals, sizeof(b2Vec2) * box2d.m_count), 0) << round;
            EXPECT_EQ(std::memcmp(&ours.m_centroid, &box2d.m_centroid, sizeof(b2Vec2)), 0) << round;
        }
    }
}

// The cheap test of the straight-run drop may only answer "not straight" where the exact one
// does: triples bent by angles around the drop's bound of 1e-6, at every scale and direction.
TEST_F(Physics2DTest, TheQuickStraightTestNeverPassesOverAStraightPoint)
{
    std::mt19937 random(186);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<double> bend(0.99e-6, 1.01e-6);
    int straight = 0;
    int bent = 0;
    for (int round = 0; round < 200000; ++round)
    {
        const double direction = 3.2 * unit(random);
        const double angle = direction + (round % 2 == 0 ? 1.0 : -1.0) * bend(random);
        // Lengths within a few times of each other and a start near the points, so that the
        // points' rounding bends the triple by far less than the bound.
        const float inLength = std::pow(10.0f, 3.0f * unit(random));
        const float outLength = inLength * std::pow(10.0f, 0.5f * unit(random));
        const float ax = inLength * unit(random);
        const float ay = inLength * unit(random);
        const b2Vec2 a(ax, ay);
        const b2Vec2 b = a + b2Vec2(static_cast<float>(inLength * std::cos(direction)),
                                    static_cast<float>(inLength * std::sin(direction)));
        const b2Vec2 c = b + b2Vec2(static_cast<float>(outLength * std::cos(angle)),
                                    static_cast<float>(outLength * std::sin(angle)));
        const bool exact = PolygonCollider2D::RunsStraightThrough(a, b, c);
        (exact ? straight : bent) += 1;
        if (exact)
        {
            ASSERT_TRUE(PolygonCollider2D::MayRunStraightThrough(a, b, c)) << round;
        }
    }
    // Both answers were well represented near the bound.
    EXPECT_GT(straight, 20000);
    EXPECT_GT(bent, 20000);
}

// Stored data of version 1 carries the offset as "m_Center"; a non-finite one becomes zero.
TEST_F(Physics2DTest, VersionOneCenterBecomesTheOffset)
{
    for (const float x : {1.5f, NAN})
    {
        SCOPED_TRACE(x);
        BoxCollider2D& box = MakeShape<BoxCollider2D>("old");
        dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(box);
        TypeTree stored;
        ObjectTransferTesting::GenerateObjectTree(box, stored);
        stored.GetNode(0).m_Version = 1;
        TypeTreeIterator node = stored.AddChild(stored.Root());
        stored.AssignTypeString(node, "Vector2f");
        stored.AssignNameString(node, "m_Center");
        stored.GetNode(stored.GetNodeCount() - 1).m_ByteSize = 8;
        for (const char* axis : {"x", "y"})
        {
            TypeTreeIterator component = stored.AddChild(node);
            stored.AssignTypeString(component, "float");
            stored.AssignNameString(component, axis);
            stored.GetNode(stored.GetNodeCount() - 1).m_ByteSize = 4;
        }
        const float center[2] = {x, -2.0f};
        const auto* raw = reinterpret_cast<const uint8_t*>(center);
        bytes.insert(bytes.end(), raw, raw + sizeof(center));
        ObjectTransferTesting::SafeReadObject(box, stored, bytes);
        if (std::isnan(x))
            EXPECT_EQ(box.GetOffset(), Vector2f(0.0f, 0.0f));
        else
            EXPECT_EQ(box.GetOffset(), Vector2f(1.5f, -2.0f));
        DestroyObjectHighLevel(&box.GetGameObject(), true);
    }
}

// Without a renderer the polygon fits a unit pentagon, its first point straight up.
TEST_F(Physics2DTest, PolygonFitsAPentagonWithoutBounds)
{
    PolygonCollider2D& polygon = MakeShape<PolygonCollider2D>("fitted");
    polygon.Reset();
    EXPECT_EQ(polygon.GetPoly().GetPathCount(), 0u);
    polygon.SmartReset();
    ASSERT_EQ(polygon.GetPoly().GetPathCount(), 1u);
    ASSERT_EQ(polygon.GetPoly().GetPath(0).size(), 5u);
    EXPECT_NEAR(polygon.GetPoly().GetPath(0)[0].y, 1.0f, 1e-6);
    polygon.RefreshPoly();
    EXPECT_EQ(polygon.GetErrorState(), Collider2D::kNoError);
    EXPECT_NEAR(PiecesArea(polygon), 2.3776413f, 1e-4);
}

// Points running straight along an edge add nothing to an outline; a long run of them along an
// edge another edge crosses sent the tessellator into a loop it never left (a loaded outline of
// 197 points on one line and two off it). Both outlines now build, the square with its own area.
TEST_F(Physics2DTest, OutlinesWithLongStraightRunsBuildInBoundedTime)
{
    Polygon2D::Path square;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < 50; ++k)
        {
            const float t = -1.0f + 2.0f * float(k) / 50.0f;
            const Vector2f corners[] = {{t, -1}, {1, t}, {-t, 1}, {-1, -t}};
            square.push_back(corners[side]);
        }
    Polygon2D::Path sliver;
    for (int k = 0; k < 198; ++k)
        sliver.push_back(Vector2f(float(k) * 0.01f, float(k) * 0.02f));
    sliver.push_back(Vector2f(1.98f, -1.026875f));
    sliver.push_back(Vector2f(1.986715f, 3.98f));

    PolygonCollider2D& polygon = MakeShape<PolygonCollider2D>("runs");
    SetPaths(polygon, {square});
    EXPECT_EQ(polygon.GetErrorState(), Collider2D::kNoError);
    EXPECT_NEAR(PiecesArea(polygon), 4.0f, 1e-4);
    SetPaths(polygon, {sliver});
    EXPECT_GT(polygon.GetShapeCount(), 0u);
    EXPECT_NE(polygon.GetErrorState(), Collider2D::kNoShapes);
}

// A primitive the collider cannot hold is refused natively with a line and keeps the paths: too
// few sides, a scale axis not above zero (NaN included), more sides than any outline needs (which
// would ask for gigabytes of points), or a scale or offset that is not finite.
TEST_F(Physics2DTest, APolygonPrimitiveOutsideItsRangeIsRefusedAndKeepsThePaths)
{
    PolygonCollider2D& polygon = MakeShape<PolygonCollider2D>("primitive");
    ASSERT_TRUE(polygon.CreatePrimitive(3, Vector2f(1, 1), Vector2f(0, 0), true));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        int sides;
        Vector2f scale, offset;
        const char* line;
    } cases[] = {
        {2, {1, 1}, {0, 0}, "with less than two sides."},
        {-7, {1, 1}, {0, 0}, "with less than two sides."},
        {5, {0, 1}, {0, 0}, "with an axis scale less than or equal to zero."},
        {5, {1, nan}, {0, 0}, "with an axis scale less than or equal to zero."},
        {5, {inf, 1}, {0, 0}, "with a scale or offset that is not finite, or more than 10000 sides"},
        {5, {1, 1}, {0, -inf}, "with a scale or offset that is not finite, or more than 10000 sides"},
        {2000000000, {1, 1}, {0, 0}, "with a scale or offset that is not finite, or more than 10000 sides"},
    };
    for (const auto& c : cases)
    {
        CapturedLog log;
        EXPECT_FALSE(polygon.CreatePrimitive(c.sides, c.scale, c.offset, true)) << c.line;
        EXPECT_TRUE(log.Contains(c.line)) << c.sides << ": " << log.Text();
        ASSERT_EQ(polygon.GetPoly().GetPathCount(), 1u);
        EXPECT_EQ(polygon.GetPoly().GetPath(0).size(), 3u) << c.sides;
    }
    EXPECT_EQ(polygon.GetErrorState(), Collider2D::kNoError);
}
} // namespace ColliderShapes2DTests

namespace ColliderShapes2DTests
{
// A small piece far from its body's origin: Box2D's own mass pass subtracts two nearly equal
// inertias there and asserts on the rest. Building, turning kinematic and back, and removing
// the collider never reach it.
TEST_F(Physics2DTest, PieceFarFromItsBodyOriginBuildsAndGoes)
{
    Rigidbody2D& body = MakeBody("far", 0.0f, 0.0f);
    body.SetUseAutoMass(true);
    AddComponents(body.GetGameObject(), "PolygonCollider2D", nullptr);
    auto& polygon = ObjectModelTesting::Get<PolygonCollider2D>(body.GetGameObject());
    SetPaths(polygon, {Path({Vector2f(899999.9f, -0.05f), Vector2f(900000.1f, -0.05f), Vector2f(900000.1f, 0.05f),
                             Vector2f(899999.9f, 0.05f)})});
    ASSERT_EQ(polygon.GetShapeCount(), 1u);
    EXPECT_GT(body.GetMass(), 0.0f);
    body.SetIsKinematic(true);
    body.SetIsKinematic(false);
    GetIPhysics2D()->FixedUpdate();
    polygon.SetEnabled(false);
    EXPECT_EQ(polygon.GetShapeCount(), 0u);
    EXPECT_TRUE(std::isfinite(body.GetBody()->GetInertia()));
}
} // namespace ColliderShapes2DTests
