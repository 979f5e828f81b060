#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Tests/Physics2DFixture.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace Physics2DQueriesTests
{
namespace
{
using Physics2DTesting::Physics2DTest;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int kAllLayers = -5;

template<class T>
T& Place(const char* name, float x, float y, float z = 0.0f)
{
    Transform& transform = ObjectModelTesting::MakeTransform(name);
    transform.SetPosition(Vector3f(x, y, z));
    AddComponents(transform.GetGameObject(), T::GetClassStringStatic(), nullptr);
    return ObjectModelTesting::Get<T>(transform.GetGameObject());
}

Physics2DManager& Manager()
{
    return GetPhysicsManager2D();
}

dynamic_array<RaycastHit2D> RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance,
                                       bool force = false)
{
    dynamic_array<RaycastHit2D> hits;
    Manager().RaycastAll(origin, direction, distance, kAllLayers, -kInfinity, kInfinity, force, hits);
    return hits;
}
// 240 colliders crowded into 12 x 12 units: boxes, circles and square rings (several convex
// pieces each), at depths -2 to 2, every fifth on layer 3.
void PlaceOverlappingColliders(std::mt19937& random)
{
    std::uniform_real_distribution<float> position(-6.0f, 6.0f);
    std::uniform_real_distribution<float> size(0.5f, 2.5f);
    std::uniform_int_distribution<int> depth(-2, 2);
    for (int i = 0; i < 240; ++i)
    {
        const float x = position(random);
        const float y = position(random);
        const float z = static_cast<float>(depth(random));
        Collider2D* made = nullptr;
        if (i % 8 == 0)
        {
            // A square ring: the tessellation makes it of several convex pieces.
            auto& ring = Place<PolygonCollider2D>("ring", x, y, z);
            const float outer = size(random);
            const float inner = outer * 0.5f;
            ring.GetPoly().SetPathCount(2);
            ring.GetPoly().SetPath(0, {Vector2f(-outer, -outer), Vector2f(outer, -outer), Vector2f(outer, outer),
                                       Vector2f(-outer, outer)});
            ring.GetPoly().SetPath(1, {Vector2f(-inner, -inner), Vector2f(inner, -inner), Vector2f(inner, inner),
                                       Vector2f(-inner, inner)});
            ring.RefreshPoly();
            made = &ring;
        }
        else if (i % 2 == 0)
        {
            auto& box = Place<BoxCollider2D>("box", x, y, z);
            box.SetSize(Vector2f{size(random), size(random)});
            made = &box;
        }
        else
        {
            auto& circle = Place<CircleCollider2D>("circle", x, y, z);
            circle.SetRadius(0.5f * size(random));
            made = &circle;
        }
        if (i % 5 == 0)
            made->GetGameObject().SetLayer(3);
    }
}
} // namespace

// Rays that start inside a collider, rays of no length and infinite rays.
TEST_F(Physics2DTest, RaysStartInsideAndRunToInfinity)
{
    BoxCollider2D& near = Place<BoxCollider2D>("near", 0.0f, 0.0f);
    BoxCollider2D& far = Place<BoxCollider2D>("far", 3.5f, 0.0f);

    m_Settings->SetQueriesStartInColliders(true);
    dynamic_array<RaycastHit2D> hits = RaycastAll(Vector2f(0.0f, 0.0f), Vector2f(2.0f, 0.0f), 10.0f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, &near);
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].point, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(hits[0].normal, Vector2f(-1.0f, 0.0f));
    EXPECT_EQ(hits[1].collider, &far);
    EXPECT_NEAR(hits[1].fraction, 0.3f, 1e-6);
    EXPECT_NEAR(hits[1].distance, 3.0f, 1e-5);

    // No length: the colliders containing the origin, normal zero, nothing else.
    hits = RaycastAll(Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), 10.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, &near);
    EXPECT_EQ(hits[0].normal, Vector2f(0.0f, 0.0f));

    m_Settings->SetQueriesStartInColliders(false);
    hits = RaycastAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), kInfinity);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, &far);
    // The fraction of an infinite ray is the distance along the unit direction.
    EXPECT_NEAR(hits[0].fraction, 3.0f, 1e-4);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-6);
    // A forced start puts the box back.
    EXPECT_EQ(RaycastAll(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), kInfinity, true).size(), 2u);

    RaycastHit2D one[1];
    EXPECT_EQ(Manager().Raycast(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, kAllLayers, -kInfinity, kInfinity,
                                false, one, 0),
              0u);
    EXPECT_EQ(Manager().Raycast(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 20.0f, kAllLayers, -kInfinity, kInfinity,
                                false, one, 1),
              1u);
    EXPECT_EQ(one[0].collider, &near);
    EXPECT_EQ(Manager().Linecast(Vector2f(-5.0f, 0.0f), Vector2f(10.0f, 0.0f), kAllLayers, -kInfinity, kInfinity, false,
                                 one, 1),
              1u);
    EXPECT_NEAR(one[0].fraction, 4.5f / 15.0f, 1e-6);
}

// A ray crossing two pieces of one polygon collider reports the collider once, at the nearer.
TEST_F(Physics2DTest, RayThroughTwoPiecesOfOneColliderHitsOnce)
{
    PolygonCollider2D& ring = Place<PolygonCollider2D>("ring", 0.0f, 0.0f);
    ring.GetPoly().SetPathCount(2);
    Polygon2D::Path outer;
    Polygon2D::Path inner;
    for (const Vector2f& p : {Vector2f(-2, -2), Vector2f(2, -2), Vector2f(2, 2), Vector2f(-2, 2)})
        outer.push_back(p);
    for (const Vector2f& p : {Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1)})
        inner.push_back(p);
    ring.GetPoly().SetPath(0, outer);
    ring.GetPoly().SetPath(1, inner);
    ring.RefreshPoly();
    ASSERT_GE(ring.GetShapeCount(), 2u);
    const dynamic_array<RaycastHit2D> hits = RaycastAll(Vector2f(-5.0f, 0.0f), Vector2f(1.0f, 0.0f), 10.0f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].point.x, -2.0f, 1e-5);
}

// Rays against a brute-force segment test (in double) over 1,000 random boxes and circles.
// Grazing crossings are ill-conditioned in float, so colliders a ray only grazes (a circle
// whose squared radius and squared distance from the line differ by less than 0.02, a box
// corner clipped over less than 0.01 of the ray, a crossing at an end of the segment) are left
// out of both sides.
TEST_F(Physics2DTest, RaycastsMatchABruteForceIntersection)
{
    m_Settings->SetQueriesStartInColliders(false);
    struct Shape
    {
        Collider2D* collider;
        bool circle;
        double x, y, a, b; // centre, then half extents or radius
    };
    std::vector<Shape> shapes;
    std::mt19937 random(1861);
    // Box2D's circle test cancels in float: a small circle far from a long ray's start loses
    // digits, so the world is kept within 20 units.
    std::uniform_real_distribution<float> position(-10.0f, 10.0f);
    std::uniform_real_distribution<float> size(0.2f, 1.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float x = position(random);
        const float y = position(random);
        if (i % 2 == 0)
        {
            auto& box = Place<BoxCollider2D>("box", x, y);
            const Vector2f extent{size(random), size(random)};
            box.SetSize(extent);
            shapes.push_back({&box, false, x, y, extent.x * 0.5, extent.y * 0.5});
        }
        else
        {
            auto& circle = Place<CircleCollider2D>("circle", x, y);
            const float radius = 0.3f + size(random) * 0.3f;
            circle.SetRadius(radius);
            shapes.push_back({&circle, true, x, y, radius, radius});
        }
    }
    size_t compared = 0;
    size_t nearestCompared = 0;
    for (int ray = 0; ray < 200; ++ray)
    {
        const double sx = position(random), sy = position(random), ex = position(random), ey = position(random);
        const double dx = ex - sx, dy = ey - sy;
        std::vector<std::pair<double, Collider2D*>> expected;
        std::vector<Collider2D*> grazed;
        for (const Shape& shape : shapes)
        {
            double t = -1.0;
            bool grazing = false;
            if (shape.circle)
            {
                const double fx = sx - shape.x, fy = sy - shape.y;
                const double a = dx * dx + dy * dy, b = 2.0 * (fx * dx + fy * dy);
                const double c = fx * fx + fy * fy - shape.a * shape.a;
                const double disc = b * b - 4.0 * a * c;
                if (c > 0.0 && disc >= 0.0)
                    t = (-b - std::sqrt(disc)) / (2.0 * a);
                const double perpendicular = std::fabs(fx * dy - fy * dx) / std::sqrt(a);
                grazing = std::fabs(shape.a * shape.a - perpendicular * perpendicular) < 0.02;
            }
            else
            {
                double lower = 0.0, upper = 1.0;
                bool inside = true;
                const double start[2] = {sx, sy}, delta[2] = {dx, dy};
                const double low[2] = {shape.x - shape.a, shape.y - shape.b};
                const double high[2] = {shape.x + shape.a, shape.y + shape.b};
                bool miss = false;
                for (int axis = 0; axis < 2 && !miss; ++axis)
                {
                    inside = inside && start[axis] > low[axis] && start[axis] < high[axis];
                    if (delta[axis] == 0.0)
                    {
                        miss = start[axis] < low[axis] || start[axis] > high[axis];
                        continue;
                    }
                    double t0 = (low[axis] - start[axis]) / delta[axis];
                    double t1 = (high[axis] - start[axis]) / delta[axis];
                    if (t0 > t1)
                        std::swap(t0, t1);
                    lower = std::max(lower, t0);
                    upper = std::min(upper, t1);
                    miss = lower > upper;
                }
                if (!miss && !inside)
                    t = lower;
                grazing = !miss && upper - lower < 0.01;
            }
            grazing = grazing || std::fabs(t) < 1e-4 || std::fabs(t - 1.0) < 1e-4;
            if (grazing)
                grazed.push_back(shape.collider);
            else if (t >= 0.0 && t <= 1.0)
                expected.emplace_back(t, shape.collider);
        }
        std::sort(expected.begin(), expected.end());
        dynamic_array<RaycastHit2D> hits;
        Manager().LinecastAll(Vector2f(static_cast<float>(sx), static_cast<float>(sy)),
                              Vector2f(static_cast<float>(ex), static_cast<float>(ey)), kAllLayers, -kInfinity,
                              kInfinity, false, hits);
        hits.erase(std::remove_if(hits.begin(), hits.end(),
                                  [&](const RaycastHit2D& hit)
                                  { return std::find(grazed.begin(), grazed.end(), hit.collider) != grazed.end(); }),
                   hits.end());
        ASSERT_EQ(hits.size(), expected.size()) << "ray " << ray;
        compared += hits.size();
        for (size_t i = 0; i < hits.size(); ++i)
        {
            EXPECT_EQ(hits[i].collider, expected[i].second) << "ray " << ray << " hit " << i;
            EXPECT_NEAR(hits[i].fraction, expected[i].first, 1e-5) << "ray " << ray << " hit " << i;
        }
        // The one-hit query clips the ray at each hit; it must still find the nearest.
        if (expected.empty())
            continue;
        RaycastHit2D nearest[1];
        const size_t found = Manager().Linecast(Vector2f(static_cast<float>(sx), static_cast<float>(sy)),
                                                Vector2f(static_cast<float>(ex), static_cast<float>(ey)), kAllLayers,
                                                -kInfinity, kInfinity, false, nearest, 1);
        ASSERT_EQ(found, 1u) << "ray " << ray;
        if (std::find(grazed.begin(), grazed.end(), nearest[0].collider) != grazed.end())
        {
            // A grazed collider nearer than every counted one may win; it must lie before them.
            EXPECT_LE(nearest[0].fraction, expected[0].first + 1e-5) << "ray " << ray;
            continue;
        }
        ++nearestCompared;
        EXPECT_EQ(nearest[0].collider, expected[0].second) << "ray " << ray;
        EXPECT_NEAR(nearest[0].fraction, expected[0].first, 1e-5) << "ray " << ray;
    }
    EXPECT_GT(compared, 2000u);
    EXPECT_GT(nearestCompared, 100u);
}

TEST_F(Physics2DTest, ShapeCasts)
{
    BoxCollider2D& wall = Place<BoxCollider2D>("wall", 5.0f, 0.0f);
    dynamic_array<RaycastHit2D> hits;
    // Too small to cast.
    EXPECT_EQ(Manager().CircleCastAll(Vector2f(0, 0), 0.00005f, Vector2f(1, 0), 10.0f, kAllLayers, -kInfinity,
                                      kInfinity, hits),
              0u);
    EXPECT_EQ(Manager().BoxCastAll(Vector2f(0, 0), Vector2f(1, 0), 0.0f, Vector2f(1, 0), 10.0f, kAllLayers, -kInfinity,
                                   kInfinity, hits),
              0u);

    // Past the world's reach Box2D's impact solver would abort the process: such casts find nothing,
    // while the same casts just within reach still hit the wall.
    struct ReachCase
    {
        const char* what;
        Vector2f origin;
        Vector2f size;
        float distance;
        size_t hits;
    };
    const ReachCase reach[] = {
        {"huge box", Vector2f(0, 0), Vector2f(1e30f, 1e30f), 10.0f, 0},
        {"box wider than reach", Vector2f(0, 0), Vector2f(100001.0f, 1.0f), 10.0f, 0},
        {"origin beyond reach", Vector2f(-1e30f, 0), Vector2f(1, 1), kInfinity, 0},
        {"finite sweep beyond reach", Vector2f(0, 0), Vector2f(1, 1), 1e30f, 0},
        {"box at reach", Vector2f(0, 0), Vector2f(1, 1), 100000.0f, 1},
    };
    for (const ReachCase& c : reach)
    {
        EXPECT_EQ(Manager().BoxCastAll(c.origin, c.size, 0.0f, Vector2f(1, 0), c.distance, kAllLayers, -kInfinity,
                                       kInfinity, hits),
                  c.hits)
            << c.what;
        EXPECT_EQ(Manager().CircleCastAll(c.origin, std::max(c.size.x, c.size.y), Vector2f(1, 0), c.distance,
                                          kAllLayers, -kInfinity, kInfinity, hits),
                  c.hits)
            << c.what;
    }

    // A circle of radius 0.5 from the origin meets the wall's face at x = 4.5 after 4 units.
    ASSERT_EQ(
        Manager().CircleCastAll(Vector2f(0, 0), 0.5f, Vector2f(1, 0), 10.0f, kAllLayers, -kInfinity, kInfinity, hits),
        1u);
    EXPECT_EQ(hits[0].collider, &wall);
    EXPECT_NEAR(hits[0].centroid.x, 4.0f, 0.02f);
    EXPECT_NEAR(hits[0].point.x, 4.5f, 0.02f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-4);
    EXPECT_NEAR(hits[0].fraction, 0.4f, 0.002f);
    EXPECT_NEAR(hits[0].distance, 4.0f, 0.02f);

    // A box turned 45 degrees reaches the wall with its corner first.
    ASSERT_EQ(Manager().BoxCastAll(Vector2f(0, 0), Vector2f(1, 1), 45.0f, Vector2f(1, 0), kInfinity, kAllLayers,
                                   -kInfinity, kInfinity, hits),
              1u);
    EXPECT_NEAR(hits[0].centroid.x, 4.5f - 0.70710677f, 0.02f);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-3);
    EXPECT_NEAR(hits[0].fraction, hits[0].distance, 1e-3); // infinite: rescaled

    // A cast that starts overlapping the wall reports it only while queries start in colliders.
    EXPECT_EQ(
        Manager().CircleCastAll(Vector2f(5, 0), 0.5f, Vector2f(1, 0), 10.0f, kAllLayers, -kInfinity, kInfinity, hits),
        1u);
    m_Settings->SetQueriesStartInColliders(false);
    EXPECT_EQ(
        Manager().CircleCastAll(Vector2f(5, 0), 0.5f, Vector2f(1, 0), 10.0f, kAllLayers, -kInfinity, kInfinity, hits),
        0u);

    // Thick rays of a batch: at most maxResults hits.
    Physics2DBatchRaycast casts[3];
    for (int i = 0; i < 3; ++i)
    {
        casts[i].index = 10 + i;
        casts[i].start = Vector3f(0.0f, static_cast<float>(i) * 0.1f, 2.0f);
        casts[i].end = Vector3f(10.0f, static_cast<float>(i) * 0.1f, 3.0f);
        casts[i].radius = 0.25f;
    }
    Physics2DBatchHit results[3];
    EXPECT_EQ(Manager().BatchIntersect(casts, 3, results, kAllLayers, 2), 2u);
    EXPECT_EQ(results[1].index, 11);
    EXPECT_EQ(results[0].colliderInstanceID, wall.GetInstanceID());
    EXPECT_EQ(results[0].bodyInstanceID, wall.GetInstanceID());
    EXPECT_EQ(results[0].point.z, 3.0f);
    EXPECT_EQ(Manager().BatchIntersect(casts, 3, results, kAllLayers, 3), 3u);
}

TEST_F(Physics2DTest, OverlapQueries)
{
    BoxCollider2D& back = Place<BoxCollider2D>("back", 0.0f, 0.0f, 5.0f);
    BoxCollider2D& front = Place<BoxCollider2D>("front", 0.2f, 0.0f, -2.0f);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0.1f, 0.0f), kAllLayers, -kInfinity, kInfinity), &front);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0.1f, 0.0f), kAllLayers, 0.0f, 10.0f), &back);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(3.0f, 0.0f), kAllLayers, -kInfinity, kInfinity), nullptr);

    dynamic_array<Collider2D*> found;
    EXPECT_EQ(Manager().OverlapCircleAll(Vector2f(-1.0f, 0.0f), 0.6f, kAllLayers, -kInfinity, kInfinity, found), 1u);
    EXPECT_EQ(found[0], &back);
    EXPECT_EQ(Manager().OverlapCircleAll(Vector2f(-1.2f, 0.0f), 0.6f, kAllLayers, -kInfinity, kInfinity, found), 0u);

    // Corners in either order cover the same rectangle.
    EXPECT_EQ(
        Manager().OverlapAreaAll(Vector2f(0.6f, -1.0f), Vector2f(1.0f, 1.0f), kAllLayers, -kInfinity, kInfinity, found),
        1u);
    EXPECT_EQ(found[0], &front);
    EXPECT_EQ(
        Manager().OverlapAreaAll(Vector2f(1.0f, 1.0f), Vector2f(0.6f, -1.0f), kAllLayers, -kInfinity, kInfinity, found),
        1u);
    EXPECT_EQ(
        Manager().OverlapAreaAll(Vector2f(NAN, 1.0f), Vector2f(0.6f, -1.0f), kAllLayers, -kInfinity, kInfinity, found),
        0u);

    // Layers and triggers.
    front.GetGameObject().SetLayer(2);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0.1f, 0.0f), kAllLayers, -kInfinity, kInfinity), &back);
    back.SetIsTrigger(true);
    m_Settings->SetQueriesHitTriggers(false);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0.1f, 0.0f), kAllLayers, -kInfinity, kInfinity), nullptr);
}

// Rays starting among many overlapping colliders (rings of several pieces among them, at
// several depths and on two layers) against the two halves asked separately: the colliders
// holding the start (OverlapPointAll) first, with fraction 0, then the ray's crossings of every
// other collider exactly as a ray without the start pass reports them.
TEST_F(Physics2DTest, RaysStartingInsideMatchTheStartPointAndTheRayAskedApart)
{
    std::mt19937 random(1862);
    std::uniform_real_distribution<float> position(-6.0f, 6.0f);
    PlaceOverlappingColliders(random);
    m_Settings->SetQueriesStartInColliders(true);
    size_t inside = 0;
    size_t crossed = 0;
    for (int ray = 0; ray < 300; ++ray)
    {
        SCOPED_TRACE(ray);
        const Vector2f start{position(random), position(random)};
        const Vector2f end{position(random), position(random)};
        const int layers = ray % 3 == 0 ? ~(1 << 3) : kAllLayers;
        const float minDepth = ray % 4 == 0 ? -1.0f : -kInfinity;
        const float maxDepth = ray % 4 == 0 ? 1.0f : kInfinity;
        dynamic_array<Collider2D*> holding;
        Manager().OverlapPointAll(start, layers, minDepth, maxDepth, holding);
        m_Settings->SetQueriesStartInColliders(false);
        dynamic_array<RaycastHit2D> apart;
        Manager().LinecastAll(start, end, layers, minDepth, maxDepth, false, apart);
        m_Settings->SetQueriesStartInColliders(true);
        apart.erase(std::remove_if(apart.begin(), apart.end(),
                                   [&](const RaycastHit2D& hit)
                                   { return std::find(holding.begin(), holding.end(), hit.collider) != holding.end(); }),
                    apart.end());
        dynamic_array<RaycastHit2D> hits;
        Manager().LinecastAll(start, end, layers, minDepth, maxDepth, false, hits);
        ASSERT_EQ(hits.size(), holding.size() + apart.size());
        const auto depth = [](const Collider2D* collider)
        { return collider->GetGameObject().GetComponentTransform().GetPosition().z; };
        std::vector<Collider2D*> startHits;
        for (size_t i = 0; i < holding.size(); ++i)
        {
            EXPECT_EQ(hits[i].fraction, 0.0f);
            EXPECT_EQ(hits[i].point, start);
            EXPECT_EQ(hits[i].distance, 0.0f);
            // However many answers follow, the start hits stay in depth order.
            EXPECT_EQ(depth(hits[i].collider), depth(holding[i])) << i << " of " << hits.size();
            startHits.push_back(hits[i].collider);
        }
        std::vector<Collider2D*> expectedStart(holding.begin(), holding.end());
        std::sort(startHits.begin(), startHits.end());
        std::sort(expectedStart.begin(), expectedStart.end());
        EXPECT_EQ(startHits, expectedStart);
        for (size_t i = 0; i < apart.size(); ++i)
        {
            const RaycastHit2D& hit = hits[holding.size() + i];
            EXPECT_EQ(hit.collider, apart[i].collider) << i;
            EXPECT_EQ(hit.fraction, apart[i].fraction) << i;
            EXPECT_EQ(hit.point, apart[i].point) << i;
            EXPECT_EQ(hit.normal, apart[i].normal) << i;
        }
        // The one-hit form: a collider holding the start with the start hit's values, as deep as
        // the frontmost of them; else the nearest crossing.
        RaycastHit2D one[1];
        const size_t found = Manager().Linecast(start, end, layers, minDepth, maxDepth, false, one, 1);
        ASSERT_EQ(found, hits.empty() ? 0u : 1u);
        if (!holding.empty())
        {
            EXPECT_NE(std::find(holding.begin(), holding.end(), one[0].collider), holding.end());
            EXPECT_EQ(depth(one[0].collider), depth(holding[0]));
            EXPECT_EQ(one[0].fraction, hits[0].fraction);
            EXPECT_EQ(one[0].distance, hits[0].distance);
            EXPECT_EQ(one[0].point, hits[0].point);
            EXPECT_EQ(one[0].normal, hits[0].normal);
        }
        else if (!apart.empty())
        {
            EXPECT_EQ(one[0].collider, apart[0].collider);
        }
        inside += holding.size();
        crossed += apart.size();
    }
    EXPECT_GT(inside, 300u);
    EXPECT_GT(crossed, 1000u);
}

// The single-answer overlaps among crowded colliders give the frontmost collider of the All
// forms' answer (one as deep as it when several share its depth), or none when that is empty.
TEST_F(Physics2DTest, SingleOverlapsAreTheFrontmostOfAllOverlaps)
{
    std::mt19937 random(1863);
    PlaceOverlappingColliders(random);
    std::uniform_real_distribution<float> position(-6.0f, 6.0f);
    std::uniform_real_distribution<float> radius(0.0f, 1.5f);
    const auto depthOf = [](const Collider2D* collider)
    { return collider->GetGameObject().GetComponentTransform().GetPosition().z; };
    size_t answered = 0;
    for (int query = 0; query < 300; ++query)
    {
        SCOPED_TRACE(query);
        const Vector2f a{position(random), position(random)};
        const Vector2f b = a + Vector2f{radius(random), radius(random)};
        const float r = query % 7 == 0 ? 0.0f : radius(random);
        const int layers = query % 3 == 0 ? ~(1 << 3) : kAllLayers;
        const float minDepth = query % 4 == 0 ? -1.0f : -kInfinity;
        const float maxDepth = query % 4 == 0 ? 1.0f : kInfinity;
        struct Form
        {
            const char* name;
            Collider2D* one;
            dynamic_array<Collider2D*> all;
        };
        Form forms[3] = {{"point", Manager().OverlapPoint(a, layers, minDepth, maxDepth), {}},
                         {"circle", Manager().OverlapCircle(a, r, layers, minDepth, maxDepth), {}},
                         {"area", Manager().OverlapArea(a, b, layers, minDepth, maxDepth), {}}};
        Manager().OverlapPointAll(a, layers, minDepth, maxDepth, forms[0].all);
        Manager().OverlapCircleAll(a, r, layers, minDepth, maxDepth, forms[1].all);
        Manager().OverlapAreaAll(a, b, layers, minDepth, maxDepth, forms[2].all);
        for (const Form& form : forms)
        {
            if (form.all.empty())
            {
                EXPECT_EQ(form.one, nullptr) << form.name;
                continue;
            }
            ++answered;
            ASSERT_NE(form.one, nullptr) << form.name;
            EXPECT_NE(std::find(form.all.begin(), form.all.end(), form.one), form.all.end()) << form.name;
            EXPECT_EQ(depthOf(form.one), depthOf(form.all[0])) << form.name;
        }
    }
    EXPECT_GT(answered, 500u);
}

// More answers than the single-answer forms keep on the stack: the rest move to the heap and
// the forms still hand back the nearest hits and the frontmost collider.
TEST_F(Physics2DTest, ManyAnswersOutgrowTheSingleAnswerFormsBuffer)
{
    std::vector<Collider2D*> row;
    for (int i = 0; i < 12; ++i)
    {
        // Placed far to near, deepest first, so the answers arrive in the wrong order.
        const float x = 2.0f * static_cast<float>(12 - i);
        row.push_back(&Place<BoxCollider2D>("row", x, 0.0f, static_cast<float>(12 - i)));
        Place<BoxCollider2D>("stack", 40.0f, 0.0f, static_cast<float>((i * 5) % 12) - 3.0f);
    }
    RaycastHit2D hits[3];
    ASSERT_EQ(Manager().Raycast(Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), 30.0f, kAllLayers, -kInfinity, kInfinity,
                                false, hits, 3),
              3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(hits[i].collider, row[11 - i]) << i;
        EXPECT_NEAR(hits[i].point.x, 2.0f * static_cast<float>(i + 1) - 0.5f, 1e-4f) << i;
    }
    Collider2D* front = Manager().OverlapCircle(Vector2f(40.0f, 0.0f), 0.2f, kAllLayers, -kInfinity, kInfinity);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->GetGameObject().GetComponentTransform().GetPosition().z, -3.0f);
}

// A 3D ray through the 2D world meets each collider's plane and reports it where the plane
// point lies inside the shape, nearest along the ray first.
TEST_F(Physics2DTest, RayIntersectionThroughDepth)
{
    BoxCollider2D& atZero = Place<BoxCollider2D>("z0", 0.0f, 0.0f, 0.0f);
    BoxCollider2D& atThree = Place<BoxCollider2D>("z3", 0.4f, 0.0f, 3.0f);
    dynamic_array<RaycastHit2D> hits;
    // Along X without a change in depth: nothing.
    EXPECT_EQ(Manager().GetRayIntersectionAll(Vector3f(-5, 0, 0), Vector3f(1, 0, 0), kInfinity, kAllLayers, hits), 0u);

    ASSERT_EQ(Manager().GetRayIntersectionAll(Vector3f(0.2f, 0, -10), Vector3f(0, 0, 1), kInfinity, kAllLayers, hits),
              2u);
    EXPECT_EQ(hits[0].collider, &atZero);
    EXPECT_NEAR(hits[0].distance, 10.0f, 1e-5);
    EXPECT_EQ(hits[1].collider, &atThree);
    EXPECT_NEAR(hits[1].distance, 13.0f, 1e-5);

    // A slanted ray: it crosses the box at Z 3 in the XY plane, but meets the plane Z 3 at
    // x = 1.3, outside that box.
    ASSERT_EQ(Manager().GetRayIntersectionAll(Vector3f(0, 0, -10), Vector3f(0.1f, 0, 1), kInfinity, kAllLayers, hits),
              0u);
    ASSERT_EQ(Manager().GetRayIntersectionAll(Vector3f(-1, 0, -10), Vector3f(0.1f, 0, 1), kInfinity, kAllLayers, hits),
              2u);
    EXPECT_EQ(hits[0].collider, &atZero);
    EXPECT_NEAR(hits[0].point.x, 0.0f, 1e-5);
    EXPECT_NEAR(hits[1].point.x, 0.3f, 1e-5);

    // The pick answers the collider's object (or its body's).
    RaycastHit2D hit;
    ASSERT_TRUE(static_cast<IPhysics2D&>(Manager()).Raycast(Ray(Vector3f(0.5f, 0, 10), Vector3f(0, 0, -1)), kInfinity,
                                                            kAllLayers, hit));
    EXPECT_EQ(hit.collider, &atThree);
    EXPECT_EQ(Manager().GetGameObjectForRaycastHit(hit), &atThree.GetGameObject());
    EXPECT_FALSE(Manager().IsTouching(&atZero, &atZero));
}
} // namespace Physics2DQueriesTests
