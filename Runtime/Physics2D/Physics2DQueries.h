#pragma once
// The query objects of the 2D world: each is built on the stack for one call over the
// caller's results array and drives one of Box2D's ray-cast or AABB callbacks. Every fixture
// Box2D offers passes the same filter: triggers only when queries hit triggers, a collider
// on a live game object, its layer in the mask, its transform's Z inside the depth range.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/RaycastHit2D.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_distance.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_time_of_impact.h>
#include <box2d/b2_world_callbacks.h>

class Collider2D;

// The depth range with infinities replaced by the largest floats, swapped when reversed.
struct DepthRange2D
{
    float minDepth;
    float maxDepth;
    DepthRange2D(float minimum, float maximum);
};

class Raycast2DQuery : public b2RayCastCallback
{
public:
    Raycast2DQuery(int layerMask, const DepthRange2D& depth, const Vector2f& start, const Vector2f& end,
                   dynamic_array<RaycastHit2D>& results);
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
    size_t RunQuery(bool forceStartInColliders);
    // Only the nearest hit is wanted: each hit clips the ray, so Box2D skips everything beyond it,
    // and once a collider holding the start is found the ray is not followed further. Only the
    // first result is then the answer.
    void SetNearestOnly(bool nearestOnly) { m_NearestOnly = nearestOnly; }
    static bool RaycastHitsByFractionComparitor(const RaycastHit2D& a, const RaycastHit2D& b)
    {
        return a.fraction < b.fraction;
    }

private:
    int m_LayerMask;
    DepthRange2D m_Depth;
    Vector2f m_Start;
    Vector2f m_End;
    dynamic_array<RaycastHit2D>& m_Results;
    bool m_NearestOnly = false;
};

class Cast2DQueryBase : public b2QueryCallback
{
public:
    struct FixtureContact
    {
        b2Fixture* fixture = nullptr;
        int child = -1;
        float fraction = 0.0f;
        float distance = 0.0f;
        b2Transform castTransform;
        b2Transform bodyTransform;
    };

    Cast2DQueryBase(const Vector2f& start, const Vector2f& end, float angle, int layerMask, const DepthRange2D& depth,
                    dynamic_array<RaycastHit2D>& results);
    ~Cast2DQueryBase() override = default;
    bool ReportFixture(b2Fixture* fixture) override;
    size_t RunQuery(bool forceStartInColliders);

protected:
    virtual b2Shape& InitializeCastShape() = 0;

private:
    void InitializeQuery();
    void AddFixtureContact(const FixtureContact& candidate);

    Vector2f m_Start;
    Vector2f m_End;
    float m_Angle;
    int m_LayerMask;
    DepthRange2D m_Depth;
    b2Shape* m_CastShape = nullptr;
    b2DistanceProxy m_CastProxy;
    b2TOIInput m_TOIInput;
    b2AABB m_SweptAABB;
    dynamic_array<RaycastHit2D>& m_Results;
    dynamic_array<FixtureContact> m_Candidates;
    bool m_Initialized = false;
};

class CircleCast2DQuery : public Cast2DQueryBase
{
public:
    CircleCast2DQuery(const Vector2f& start, const Vector2f& end, float radius, int layerMask,
                      const DepthRange2D& depth, dynamic_array<RaycastHit2D>& results)
        : Cast2DQueryBase(start, end, 0.0f, layerMask, depth, results), m_Radius(radius)
    {
    }

protected:
    b2Shape& InitializeCastShape() override;

private:
    float m_Radius;
    b2CircleShape m_Shape;
};

class BoxCast2DQuery : public Cast2DQueryBase
{
public:
    BoxCast2DQuery(const Vector2f& start, const Vector2f& end, const Vector2f& size, float angle, int layerMask,
                   const DepthRange2D& depth, dynamic_array<RaycastHit2D>& results)
        : Cast2DQueryBase(start, end, angle, layerMask, depth, results), m_Size(size)
    {
    }

protected:
    b2Shape& InitializeCastShape() override;

private:
    Vector2f m_Size;
    b2PolygonShape m_Shape;
};

// Overlap queries: each collider at most once, sorted by transform Z, smallest first.
class OverlapQuery2DBase : public b2QueryCallback
{
public:
    OverlapQuery2DBase(int layerMask, const DepthRange2D& depth, dynamic_array<Collider2D*>& results)
        : m_LayerMask(layerMask), m_Depth(depth), m_Results(results)
    {
    }
    bool ReportFixture(b2Fixture* fixture) override;
    static bool ColliderHitsByDepthComparitor(const Collider2D* a, const Collider2D* b);
    // Only the frontmost collider is wanted: a candidate no nearer than the one found is not
    // tested, and among equally deep ones the first found stays.
    void SetFrontmostOnly(bool frontmostOnly) { m_FrontmostOnly = frontmostOnly; }

protected:
    size_t Run(const b2AABB& box);
    virtual bool Overlaps(const b2Fixture& fixture) const = 0;

private:
    int m_LayerMask;
    DepthRange2D m_Depth;
    dynamic_array<Collider2D*>& m_Results;
    bool m_FrontmostOnly = false;
    float m_FrontDepth = 0.0f;
};

class OverlapPointQuery2D : public OverlapQuery2DBase
{
public:
    OverlapPointQuery2D(const Vector2f& point, int layerMask, const DepthRange2D& depth,
                        dynamic_array<Collider2D*>& results)
        : OverlapQuery2DBase(layerMask, depth, results), m_Point(point.x, point.y)
    {
    }
    size_t RunQuery();

protected:
    bool Overlaps(const b2Fixture& fixture) const override;

private:
    b2Vec2 m_Point;
};

// Shared by the circle and the area: within 0.000025 of the shape (radii included), chain
// children tried in turn.
class OverlapShapeQuery2D : public OverlapQuery2DBase
{
public:
    using OverlapQuery2DBase::OverlapQuery2DBase;

protected:
    bool Overlaps(const b2Fixture& fixture) const override;
    const b2Shape* m_TestShape = nullptr;
};

class OverlapCircleQuery2D : public OverlapShapeQuery2D
{
public:
    OverlapCircleQuery2D(const Vector2f& center, float radius, int layerMask, const DepthRange2D& depth,
                         dynamic_array<Collider2D*>& results);
    size_t RunQuery();

private:
    b2CircleShape m_Circle;
};

class OverlapAreaQuery2D : public OverlapShapeQuery2D
{
public:
    OverlapAreaQuery2D(const Vector2f& pointA, const Vector2f& pointB, int layerMask, const DepthRange2D& depth,
                       dynamic_array<Collider2D*>& results);
    size_t RunQuery();

private:
    b2PolygonShape m_Area;
    b2AABB m_Box;
    bool m_Valid = false;
};
