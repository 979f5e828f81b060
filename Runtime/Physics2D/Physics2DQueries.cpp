/*
 * Answers the 2D scene queries: rays, lines, swept circles and boxes, overlaps, and 3D rays
 * against flat colliders. Each manager operation builds a short-lived query object, which gathers
 * candidate fixtures from Box2D's broad phase through a callback, passes them through one shared
 * filter (trigger, layer, depth) and then tests exact shapes. A collider made of several fixtures
 * is reported once. Hits come out ordered by fraction or depth, so the fixed-array forms can cut
 * the list short and still keep the first ones. Without a physics world the queries find nothing.
 */
#include "Runtime/Physics2D/Physics2DQueries.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
// The forms that hand back a few answers keep the query's results on the stack: a temporary
// block per query was a tenth of a ray's or an overlap's time. A query finding more than the
// buffer holds moves them to owned storage as the array grows. The slots are raw bytes, since
// the array constructs each element it adds: clearing eight hits per query showed in a ray's time.
template <typename T>
struct QueryScratch2D
{
    // The slots start as raw bytes and are abandoned without destructors, which is only valid for
    // element types that need neither construction on copy nor clean-up.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static constexpr size_t kInline = 8;
    alignas(T) unsigned char storage[kInline * sizeof(T)];
    dynamic_array<T> array{kMemTempAlloc};
    QueryScratch2D()
    {
        // The array is first pointed at all eight slots, then emptied, so it starts with no
        // elements but with room for eight before it has to allocate.
        array.assign_external(reinterpret_cast<T*>(storage), kInline);
        array.clear();
    }
    // A copy's array would still point into the storage of the object it was copied from, so
    // copying is forbidden.
    QueryScratch2D(const QueryScratch2D&) = delete;
    QueryScratch2D& operator=(const QueryScratch2D&) = delete;
};
} // namespace

namespace
{
// Squared, so no root is needed: a line shorter than about 1.19e-7 units counts as a point.
// Box2D's ray cast asserts on a ray of no length, so such a line must not reach it.
constexpr float kMinSquaredRayLength = 1.4210855e-14f;
// Stands in for an infinite distance, keeping end points finite. Fractions along such a ray are
// multiplied by it again, which turns them into distances. It is also the largest coordinate, size
// or finite distance a shape cast accepts.
constexpr float kInfiniteDistance = 100000.0f;
// A cast circle's radius, or each side of a cast box, must be larger than this; an equal value is
// refused.
constexpr float kMinCastSize = 0.0001f;
// Shapes no further apart than this count as overlapping, which absorbs rounding in Box2D's
// distance result.
constexpr float kOverlapDistance = 0.000025f;

bool IsFiniteQueryVector(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Gives a zero vector for zero, NaN or overflowing input: (3, 4) becomes (0.6, 0.8), while (0, 0)
// stays zero. A zero direction puts the end point on the origin, which turns a ray into a test of
// the start point alone.
Vector2f NormalizeOrZero(const Vector2f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f && std::isfinite(length) ? v * (1.0f / length) : Vector2f(0.0f, 0.0f);
}

// Box2D knows no third axis, so depth is the world z of the collider's transform, read anew at
// each call. The collider must have a game object; FilteredCollider checks that before it gets
// here.
float ColliderDepth(const Collider2D& collider)
{
    return collider.GetGameObject().GetComponentTransform().GetPosition().z;
}

// The filter every query applies to the fixtures Box2D offers; z receives the collider's depth.
Collider2D* FilteredCollider(const b2Fixture& fixture, int layerMask, const DepthRange2D& depth, float& z)
{
    // The settings are looked up only for a trigger: most candidates are not, and the look-up
    // showed in every query's time.
    if (fixture.IsSensor())
    {
        // With no settings object, triggers are reported.
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        if (settings != nullptr && !settings->GetQueriesHitTriggers())
            return nullptr;
    }
    // Both nulls are ruled out before the layer and depth tests, which dereference the collider
    // and its game object.
    auto* collider = static_cast<Collider2D*>(Box2DCompat::GetUserData(fixture));
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return nullptr;
    // The mask holds one bit per layer: layer 8 passes when bit 8, value 256, is set.
    if ((layerMask & (1 << collider->GetGameObject().GetLayer())) == 0)
        return nullptr;
    // The transform is read last, after the cheaper tests. Both bounds are inclusive, and the
    // negated condition also turns away a NaN depth. z may be written for a collider that is then
    // refused, so use it only when the result is not null.
    z = ColliderDepth(*collider);
    if (!(z >= depth.minDepth && z <= depth.maxDepth))
        return nullptr;
    return collider;
}

Collider2D* FilteredCollider(const b2Fixture& fixture, int layerMask, const DepthRange2D& depth)
{
    float z = 0.0f;
    return FilteredCollider(fixture, layerMask, depth, z);
}

// Whether colliders that already hold the start of a ray or cast count as hits; without settings
// they do. A caller's force flag overrides a setting that says no.
bool QueriesStartInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->GetQueriesStartInColliders();
}

// The hits arrive in order, so cutting the list keeps the first ones. The count returned is what
// was copied, not what was found: twelve hits into eight slots give 8.
size_t CopyHits(const dynamic_array<RaycastHit2D>& hits, RaycastHit2D* results, size_t capacity)
{
    const size_t count = std::min(capacity, hits.size());
    std::copy(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(count), results);
    return count;
}

// A manifold between the cast shape and one child of a candidate, with the shapes in the
// order Box2D's contact table puts them; castFirst tells whether the cast shape is shape A.
bool CollideCastShape(const b2Shape& cast, const b2Transform& castTransform, const b2Shape& other, int child,
                      const b2Transform& otherTransform, b2Manifold& manifold, bool& castFirst)
{
    // A chain has no collide function of its own, so the child is rebuilt as a single edge in this
    // local, which has to live until the switch is done.
    b2EdgeShape edge;
    const b2Shape* target = &other;
    if (other.GetType() == b2Shape::e_chain)
    {
        static_cast<const b2ChainShape&>(other).GetChildEdge(&edge, child);
        target = &edge;
    }
    // The cast shape must be a circle or a polygon: whatever is not a circle is cast to a polygon
    // unchecked.
    const bool castIsCircle = cast.GetType() == b2Shape::e_circle;
    const auto* castCircle = castIsCircle ? static_cast<const b2CircleShape*>(&cast) : nullptr;
    const auto* castPolygon = castIsCircle ? nullptr : static_cast<const b2PolygonShape*>(&cast);
    switch (target->GetType())
    {
    case b2Shape::e_circle:
    {
        const auto* circle = static_cast<const b2CircleShape*>(target);
        // Two circles take the cast one as A. Against a polygon Box2D wants the polygon as A, and
        // here that is the cast shape, so it is first either way.
        castFirst = true;
        if (castIsCircle)
            b2CollideCircles(&manifold, castCircle, castTransform, circle, otherTransform);
        else
            b2CollidePolygonAndCircle(&manifold, castPolygon, castTransform, circle, otherTransform);
        return true;
    }
    case b2Shape::e_polygon:
    {
        const auto* polygon = static_cast<const b2PolygonShape*>(target);
        // A cast circle has to be B here, because the mixed function takes the polygon first.
        castFirst = !castIsCircle;
        if (castIsCircle)
            b2CollidePolygonAndCircle(&manifold, polygon, otherTransform, castCircle, castTransform);
        else
            b2CollidePolygons(&manifold, castPolygon, castTransform, polygon, otherTransform);
        return true;
    }
    case b2Shape::e_edge:
    {
        const auto* segment = static_cast<const b2EdgeShape*>(target);
        // An edge is A in both of its collide functions, so the cast shape is B.
        castFirst = false;
        if (castIsCircle)
            b2CollideEdgeAndCircle(&manifold, segment, otherTransform, castCircle, castTransform);
        else
            b2CollideEdgeAndPolygon(&manifold, segment, otherTransform, castPolygon, castTransform);
        return true;
    }
    default:
        // There is no manifold for other shape types; the caller then drops the candidate.
        return false;
    }
}
} // namespace

DepthRange2D::DepthRange2D(float minimum, float maximum)
{
    // Infinite bounds become the largest finite floats, and reversed bounds are exchanged, so (10,
    // 2) means 2 to 10. A NaN bound survives the exchange and makes every depth comparison in the
    // filter fail, so nothing is found.
    constexpr float kLargest = std::numeric_limits<float>::max();
    minDepth = minimum == -std::numeric_limits<float>::infinity() ? -kLargest : minimum;
    maxDepth = maximum == std::numeric_limits<float>::infinity() ? kLargest : maximum;
    if (!(minDepth < maxDepth))
        std::swap(minDepth, maxDepth);
}

// ---- Rays and lines ----

Raycast2DQuery::Raycast2DQuery(int layerMask, const DepthRange2D& depth, const Vector2f& start, const Vector2f& end,
                               dynamic_array<RaycastHit2D>& results)
    : m_LayerMask(layerMask), m_Depth(depth), m_Start(start), m_End(end), m_Results(results)
{
}

// Box2D's answer protocol: -1 ignores the fixture, 0 ends the ray, a fraction shortens it to that
// point, and 1 leaves it whole. With only the nearest wanted, a hit at 0.4 cuts the ray to its
// first 40 percent, so later hits can only be nearer. m_Results keeps one hit per collider.
float Raycast2DQuery::ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction)
{
    Collider2D* collider = FilteredCollider(*fixture, m_LayerMask, m_Depth);
    if (collider == nullptr)
        return -1.0f;
    RaycastHit2D hit;
    hit.point = hit.centroid = ToVector2f(point);
    hit.normal = ToVector2f(normal);
    hit.fraction = fraction;
    // A hit at the very start is given distance 0 outright, so rounding in the point cannot leave
    // a small remainder.
    hit.distance = fraction > 0.0f ? Magnitude(hit.point - m_Start) : 0.0f;
    hit.collider = collider;
    // Unless only the nearest is wanted, never clip: every fixture along the ray is reported.
    const float clip = m_NearestOnly ? fraction : 1.0f;
    // Box2D reports fixtures in tree order, not by distance, so another fixture of a known
    // collider may be nearer and then replaces the stored hit.
    for (RaycastHit2D& known : m_Results)
    {
        if (known.collider != collider)
            continue;
        if (fraction < known.fraction)
            known = hit;
        return clip;
    }
    m_Results.push_back(hit);
    return clip;
}

namespace
{
// One walk of the broad-phase tree along the ray that does both halves of a ray query: the
// colliders containing the start (the start point's own tree query would visit the same
// leaves again) and the fixtures the ray crosses, reported to the query as b2World::RayCast
// would report them. Every fixture whose shape holds the start is visited: its fattened box
// holds the start with room to spare, and the walk enters every box the start lies in.
struct StartAndRayWalk
{
    // The references point at the query's and the caller's objects; the walk lives only for the
    // one RayCast call in Raycast2DQuery::RunQuery.
    const b2BroadPhase& broadPhase;
    Raycast2DQuery& query;
    b2AABB startBox;
    int layerMask;
    const DepthRange2D& depth;
    dynamic_array<Collider2D*>& inside;
    // A query after the nearest hit only answers a collider holding the start once it has one.
    bool nearestOnly;
    // Set once a hit at the very start ended the ray, or a nearest-only query found a collider
    // holding the start; the walk then only looks for the colliders holding the start.
    bool rayDone = false;

    float RayCastCallback(const b2RayCastInput& input, int32 proxyId)
    {
        // Returning 0 would end the whole walk. The smallest positive normal float shrinks the ray
        // to its start instead, so the tree still visits the boxes that hold the start.
        constexpr float kStartOnly = std::numeric_limits<float>::min();
        const auto& proxy = *static_cast<const b2FixtureProxy*>(broadPhase.GetUserData(proxyId));
        b2Fixture& fixture = *proxy.fixture;
        // The shape test comes before the filter: both must pass, and the shape is at hand while
        // the filter reads the collider's object and transform.
        if (b2TestOverlap(broadPhase.GetFatAABB(proxyId), startBox) && fixture.TestPoint(startBox.lowerBound))
        {
            // A collider with several fixtures around the start is added once. For a nearest-only
            // query a collider holding the start beats every crossing, but the walk goes on, since
            // another such collider may lie further in front.
            Collider2D* collider = FilteredCollider(fixture, layerMask, depth);
            if (collider != nullptr && std::find(inside.begin(), inside.end(), collider) == inside.end())
            {
                inside.push_back(collider);
                rayDone = rayDone || nearestOnly;
            }
        }
        if (rayDone)
            return kStartOnly;
        b2RayCastOutput output;
        // Returning the fraction that came in leaves the ray's length unchanged after a miss.
        if (!fixture.RayCast(&output, input, proxy.childIndex))
            return input.maxFraction;
        const float fraction = output.fraction;
        // The same interpolation as Box2D's own ray cast: with p1 at x = 0, p2 at x = 10 and a
        // fraction of 0.25 the point lies at x = 2.5.
        const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
        // Zero comes back only from a nearest-only query hit at the very start. It must not reach
        // the tree, or colliders holding the start that have not been visited yet would be missed.
        // The -1 for a filtered fixture passes through and leaves the ray as it was.
        const float value = query.ReportFixture(&fixture, point, output.normal, fraction);
        if (value != 0.0f)
            return value;
        rayDone = true;
        return kStartOnly;
    }
};
} // namespace

namespace
{
// Ascending fraction, equal fractions kept in the order they were found: the colliders holding
// the start come first in depth order, and an unstable sort would shuffle them among more than
// a handful of answers. Short lists (nearly every query) are sorted in place by insertion; longer
// ones by the library's stable sort, which takes a buffer.
void SortHitsByFraction(dynamic_array<RaycastHit2D>& hits)
{
    constexpr size_t kInsertionLimit = 16;
    if (hits.size() > kInsertionLimit)
    {
        std::stable_sort(hits.begin(), hits.end(), &Raycast2DQuery::RaycastHitsByFractionComparitor);
        return;
    }
    for (size_t i = 1; i < hits.size(); ++i)
    {
        // The hit is copied out because the shifting overwrites its slot. It moves left only past
        // hits that compare greater, so equals keep their order: 0, 0.7, 0.3 becomes 0, 0.3, 0.7.
        const RaycastHit2D hit = hits[i];
        size_t j = i;
        for (; j > 0 && Raycast2DQuery::RaycastHitsByFractionComparitor(hit, hits[j - 1]); --j)
            hits[j] = hits[j - 1];
        hits[j] = hit;
    }
}
} // namespace

// Adds to m_Results without clearing them, so the caller must pass an empty array. If starts
// count, the colliders holding the start are placed ahead of the crossings; otherwise Box2D's ray
// cast runs alone. The final stable sort orders the crossings and leaves the start hits first in
// depth order.
size_t Raycast2DQuery::RunQuery(bool forceStartInColliders)
{
    if (g_Physics2DState == nullptr || !IsFiniteQueryVector(m_Start) || !IsFiniteQueryVector(m_End))
        return 0;
    const float lengthSquared = SqrMagnitude(m_End - m_Start);
    const bool ray = lengthSquared > kMinSquaredRayLength;
    if (forceStartInColliders || QueriesStartInColliders())
    {
        QueryScratch2D<Collider2D*> scratch;
        dynamic_array<Collider2D*>& inside = scratch.array;
        if (ray)
        {
            // The walk goes to the broad phase directly, because b2World::RayCast would offer only
            // the crossings and not the fixtures around the start.
            const b2BroadPhase& broadPhase = GetPhysicsWorld2D().GetContactManager().m_broadPhase;
            StartAndRayWalk walk{broadPhase, *this, {}, m_LayerMask, m_Depth, inside, m_NearestOnly};
            // A box of no size at the start; the walk also uses its corner as the point to test.
            walk.startBox.lowerBound = walk.startBox.upperBound = ToB2Vec(m_Start);
            b2RayCastInput input;
            input.p1 = ToB2Vec(m_Start);
            input.p2 = ToB2Vec(m_End);
            input.maxFraction = 1.0f;
            broadPhase.RayCast(&walk, input);
            if (!inside.empty())
            {
                // Lowest z first. A query for a single hit takes the first entry, so this order
                // decides which of several colliders around the start it answers.
                std::sort(inside.begin(), inside.end(), &OverlapQuery2DBase::ColliderHitsByDepthComparitor);
                // A collider holding the start keeps its start hit: a crossing of another of its
                // fixtures never comes before fraction 0.
                auto* kept = std::remove_if(
                    m_Results.begin(), m_Results.end(), [&inside](const RaycastHit2D& hit)
                    { return std::find(inside.begin(), inside.end(), hit.collider) != inside.end(); });
                // remove_if has moved the hits to keep to the front; the resize only cuts off the
                // leftovers and constructs nothing.
                m_Results.resize_uninitialized(static_cast<size_t>(kept - m_Results.begin()));
            }
        }
        else
        {
            // A line too short to be a ray is answered as a point, and that query returns its
            // colliders already in depth order.
            OverlapPointQuery2D(m_Start, m_LayerMask, m_Depth, inside).RunQuery();
        }
        if (!inside.empty())
        {
            // One hit serves as the pattern for all start hits: they share the start point and a
            // normal facing back along the ray, or a zero normal when there is no direction.
            // Fraction and distance are left as constructed, and the loop then fills in each
            // collider.
            RaycastHit2D hit;
            hit.point = hit.centroid = m_Start;
            hit.normal = ray ? NormalizeOrZero(m_Start - m_End) : Vector2f(0.0f, 0.0f);
            m_Results.insert(m_Results.begin(), inside.size(), hit);
            for (size_t i = 0; i < inside.size(); ++i)
                m_Results[i].collider = inside[i];
        }
    }
    else if (ray)
    {
        // Box2D's ray test reports no circle or polygon that contains the ray's start, which is
        // what leaving out the start means here. A line too short to be a ray reaches neither
        // branch and gives no hits.
        GetPhysicsWorld2D().RayCast(this, ToB2Vec(m_Start), ToB2Vec(m_End));
    }
    SortHitsByFraction(m_Results);
    return m_Results.size();
}

// ---- Shape casts ----

Cast2DQueryBase::Cast2DQueryBase(const Vector2f& start, const Vector2f& end, float angle, int layerMask,
                                 const DepthRange2D& depth, dynamic_array<RaycastHit2D>& results)
    : m_Start(start), m_End(end), m_Angle(angle), m_LayerMask(layerMask), m_Depth(depth), m_Results(results),
      m_Candidates(kMemTempAlloc)
{
}

// The shape is built around its own origin; the sweep supplies its position, so the centre at
// impact is simply the position of the cast transform.
b2Shape& CircleCast2DQuery::InitializeCastShape()
{
    m_Shape.m_radius = m_Radius;
    return m_Shape;
}

b2Shape& BoxCast2DQuery::InitializeCastShape()
{
    // SetAsBox takes half extents: a 2 by 1 box passes 1 and 0.5. The rotation is left out here
    // because the sweep carries it.
    m_Shape.SetAsBox(m_Size.x * 0.5f, m_Size.y * 0.5f);
    return m_Shape;
}

// Builds what does not depend on the candidate: shape, swept box and the moving side of the impact
// input. RunQuery does this once per query object.
void Cast2DQueryBase::InitializeQuery()
{
    // Must come first: the boxes and the proxy below read the shape. The proxy keeps pointers into
    // it, so the shape must stay in place while the query runs.
    m_CastShape = &InitializeCastShape();
    const b2Transform startTransform(ToB2Vec(m_Start), b2Rot(m_Angle));
    const b2Transform endTransform(ToB2Vec(m_End), b2Rot(m_Angle));
    b2AABB endBox;
    // The shape slides without turning, so the boxes at both ends together cover the whole path. A
    // circle of radius 0.5 going from (0, 0) to (10, 0) gives (-0.5, -0.5) to (10.5, 0.5). On a
    // diagonal path the box also takes in fixtures beside it, which the impact test later
    // discards.
    m_CastShape->ComputeAABB(&m_SweptAABB, startTransform, 0);
    m_CastShape->ComputeAABB(&endBox, endTransform, 0);
    m_SweptAABB.Combine(endBox);
    m_CastProxy.Set(m_CastShape, 0);
    m_TOIInput.proxyA = m_CastProxy;
    b2Sweep& sweep = m_TOIInput.sweepA;
    // With the local centre at zero, c0 and c are the positions of the shape's origin at times 0
    // and 1. Equal angles keep it from rotating, so the time of impact is also the fraction of the
    // path.
    sweep.localCenter.SetZero();
    sweep.c0 = ToB2Vec(m_Start);
    sweep.c = ToB2Vec(m_End);
    sweep.a0 = sweep.a = m_Angle;
    sweep.alpha0 = 0.0f;
    m_Initialized = true;
}

// Only collects; impacts are solved after the tree query has finished. Returning true keeps the
// query going. A chain can be offered once per child, and such repeats are merged in
// AddFixtureContact.
bool Cast2DQueryBase::ReportFixture(b2Fixture* fixture)
{
    if (FilteredCollider(*fixture, m_LayerMask, m_Depth) == nullptr)
        return true;
    FixtureContact candidate;
    candidate.fixture = fixture;
    m_Candidates.push_back(candidate);
    return true;
}

// Works in three passes: collect the fixtures near the path, find each one's earliest impact and
// drop the misses, then turn the rest into hits in order of fraction. The return value counts
// hits, which can be fewer than the candidates kept.
size_t Cast2DQueryBase::RunQuery(bool forceStartInColliders)
{
    if (g_Physics2DState == nullptr)
        return 0;
    if (!m_Initialized)
        InitializeQuery();
    m_Results.clear();
    m_Candidates.clear();
    GetPhysicsWorld2D().QueryAABB(this, m_SweptAABB);
    const bool startInColliders = forceStartInColliders || QueriesStartInColliders();
    const b2Transform startTransform(ToB2Vec(m_Start), b2Rot(m_Angle));
    size_t kept = 0;
    for (FixtureContact& candidate : m_Candidates)
    {
        const b2Body& body = *candidate.fixture->GetBody();
        const b2Shape& shape = *candidate.fixture->GetShape();
        candidate.bodyTransform = body.GetTransform();
        // The candidate stands still for the cast: start and end of its sweep are the same. The
        // local centre is zero because the position used is the body's origin, not its centre of
        // mass.
        b2Sweep& still = m_TOIInput.sweepB;
        still.localCenter.SetZero();
        still.c0 = still.c = candidate.bodyTransform.p;
        still.a0 = still.a = body.GetAngle();
        still.alpha0 = 0.0f;
        // Starts at the full path and is lowered to each impact found, so a later child of the
        // same shape is only searched for up to the best time so far.
        m_TOIInput.tMax = 1.0f;
        for (int child = 0; child < shape.GetChildCount(); ++child)
        {
            m_TOIInput.proxyB.Set(&shape, child);
            b2TOIOutput output;
            b2TimeOfImpact(&output, &m_TOIInput);
            bool hit = false;
            if (output.state == b2TOIOutput::e_touching)
            {
                // A touch at practically time zero is dropped when starts are excluded and the
                // shapes overlap at the start position. A shape that only meets the other after
                // moving keeps its hit.
                hit = !(output.t <= 1.1920929e-6f && !startInColliders &&
                        b2TestOverlap(m_CastShape, 0, &shape, child, startTransform, candidate.bodyTransform));
            }
            else if (output.state == b2TOIOutput::e_overlapped)
            {
                // The solver found the shapes overlapping from the outset, so the setting alone
                // decides.
                hit = startInColliders;
            }
            if (!hit)
                continue;
            candidate.fraction = output.t;
            candidate.child = child;
            // The pose at impact is kept for the manifold, and the distance is how far the shape's
            // origin has moved. From (0, 0) to (10, 0) with an impact at 0.3, the origin is at (3,
            // 0) and the distance is 3.
            m_TOIInput.sweepA.GetTransform(&candidate.castTransform, output.t);
            candidate.distance = Magnitude(ToVector2f(candidate.castTransform.p) - m_Start);
            m_TOIInput.tMax = output.t;
        }
        // A child index is stored only on a hit, so a negative one marks a miss. Survivors are
        // packed into the front of the same array; kept never passes the element being read, so no
        // unread candidate is overwritten.
        if (candidate.child >= 0)
            m_Candidates[kept++] = candidate;
    }
    m_Candidates.resize_uninitialized(kept);
    // Nearest first, so m_Results comes out in order of fraction and the first contact of a
    // collider is its earliest.
    std::sort(m_Candidates.begin(), m_Candidates.end(),
              [](const FixtureContact& a, const FixtureContact& b) { return a.fraction < b.fraction; });
    for (const FixtureContact& candidate : m_Candidates)
        AddFixtureContact(candidate);
    return m_Results.size();
}

// Rebuilds the contact at the pose of impact to get a point and a normal, which the impact solver
// does not supply. A candidate whose manifold has no points yields no hit.
void Cast2DQueryBase::AddFixtureContact(const FixtureContact& candidate)
{
    b2Manifold manifold;
    bool castFirst = false;
    const b2Shape& shape = *candidate.fixture->GetShape();
    if (!CollideCastShape(*m_CastShape, candidate.castTransform, shape, candidate.child, candidate.bodyTransform,
                          manifold, castFirst) ||
        manifold.pointCount == 0)
        return;
    // Poses and radii must be passed in the order in which the manifold was made, or points and
    // normal would be worked out from the wrong shape.
    b2WorldManifold world;
    if (castFirst)
        world.Initialize(&manifold, candidate.castTransform, m_CastShape->m_radius, candidate.bodyTransform,
                         shape.m_radius);
    else
        world.Initialize(&manifold, candidate.bodyTransform, shape.m_radius, candidate.castTransform,
                         m_CastShape->m_radius);
    RaycastHit2D hit;
    hit.centroid = ToVector2f(candidate.castTransform.p);
    // A box landing flat can touch at two points; only the first is reported.
    hit.point = ToVector2f(world.points[0]);
    // Box2D's normal points from A to B. It is turned round when the cast shape is A, so the hit's
    // normal always runs from the struck collider towards the cast shape.
    hit.normal = castFirst ? -ToVector2f(world.normal) : ToVector2f(world.normal);
    hit.distance = candidate.distance;
    hit.fraction = candidate.fraction;
    hit.collider = static_cast<Collider2D*>(Box2DCompat::GetUserData(*candidate.fixture));
    // One hit per collider, the smallest fraction winning; an equal one leaves the stored hit
    // alone.
    for (RaycastHit2D& known : m_Results)
    {
        if (known.collider != hit.collider)
            continue;
        if (known.fraction > hit.fraction)
            known = hit;
        return;
    }
    m_Results.push_back(hit);
}

// ---- Overlaps ----

bool OverlapQuery2DBase::ColliderHitsByDepthComparitor(const Collider2D* a, const Collider2D* b)
{
    // A lower z counts as being in front. Both colliders need a game object, which holds for any
    // that passed the filter.
    return ColliderDepth(*a) < ColliderDepth(*b);
}

// Tree boxes are larger than the shapes, so each fixture still needs its exact test in Overlaps.
// The cheaper checks come first, and true is returned throughout because a later fixture may still
// matter.
bool OverlapQuery2DBase::ReportFixture(b2Fixture* fixture)
{
    float z = 0.0f;
    Collider2D* collider = FilteredCollider(*fixture, m_LayerMask, m_Depth, z);
    if (collider == nullptr)
        return true;
    if (m_FrontmostOnly)
    {
        // Only a collider strictly in front of the one held is worth a shape test: with depth 3
        // held, candidates at 5 and 3 are skipped and one at 1 is tested.
        if (!m_Results.empty() && !(z < m_FrontDepth))
            return true;
        if (Overlaps(*fixture))
        {
            // Covers both the first find and a replacement: the list has exactly one slot
            // afterwards, filled on the next line.
            m_Results.resize_uninitialized(1);
            m_Results[0] = collider;
            m_FrontDepth = z;
        }
        return true;
    }
    // A collider already listed through another fixture needs no second shape test. One whose
    // earlier fixture failed is not listed, so its other fixtures still get their turn.
    if (std::find(m_Results.begin(), m_Results.end(), collider) != m_Results.end())
        return true;
    if (Overlaps(*fixture))
        m_Results.push_back(collider);
    return true;
}

// Clears before looking for the world, so a missing world also leaves an empty list.
size_t OverlapQuery2DBase::Run(const b2AABB& box)
{
    m_Results.clear();
    if (g_Physics2DState == nullptr)
        return 0;
    GetPhysicsWorld2D().QueryAABB(this, box);
    std::sort(m_Results.begin(), m_Results.end(), &ColliderHitsByDepthComparitor);
    return m_Results.size();
}

bool OverlapPointQuery2D::Overlaps(const b2Fixture& fixture) const
{
    // Box2D's edge and chain shapes contain no points, so a point query does not find them.
    return fixture.GetShape()->TestPoint(fixture.GetBody()->GetTransform(), m_Point);
}

size_t OverlapPointQuery2D::RunQuery()
{
    if (!std::isfinite(m_Point.x) || !std::isfinite(m_Point.y))
        return 0;
    b2AABB box;
    // A box of no size is enough to find every candidate, since the tree reports each box that the
    // point lies in.
    box.lowerBound = box.upperBound = m_Point;
    return Run(box);
}

// Measures the distance from the test shape to each child and stops at the first that is close
// enough. The test shape is already in world coordinates, hence its identity transform.
bool OverlapShapeQuery2D::Overlaps(const b2Fixture& fixture) const
{
    b2DistanceInput input;
    input.proxyA.Set(m_TestShape, 0);
    input.transformA.SetIdentity();
    input.transformB = fixture.GetBody()->GetTransform();
    // Takes the rounding radii off the distance. Without it a circle would be measured from its
    // centre point only.
    input.useRadii = true;
    const b2Shape& shape = *fixture.GetShape();
    for (int child = 0; child < shape.GetChildCount(); ++child)
    {
        input.proxyB.Set(&shape, child);
        b2SimplexCache cache;
        // The cache would carry over the closest features of the previous pair; zero makes the
        // solver start afresh for this child.
        cache.count = 0;
        b2DistanceOutput output;
        b2Distance(&output, &cache, &input);
        if (output.distance <= kOverlapDistance)
            return true;
    }
    return false;
}

OverlapCircleQuery2D::OverlapCircleQuery2D(const Vector2f& center, float radius, int layerMask,
                                           const DepthRange2D& depth, dynamic_array<Collider2D*>& results)
    : OverlapShapeQuery2D(layerMask, depth, results)
{
    m_Circle.m_p = ToB2Vec(center);
    m_Circle.m_radius = radius;
    // The base points into this very object, so a copied query would still test the original's
    // circle.
    m_TestShape = &m_Circle;
}

size_t OverlapCircleQuery2D::RunQuery()
{
    if (!std::isfinite(m_Circle.m_p.x) || !std::isfinite(m_Circle.m_p.y) || !std::isfinite(m_Circle.m_radius))
        return 0;
    // The circle's box at the identity, as b2CircleShape::ComputeAABB makes it, without the call.
    b2AABB box;
    box.lowerBound.Set(m_Circle.m_p.x - m_Circle.m_radius, m_Circle.m_p.y - m_Circle.m_radius);
    box.upperBound.Set(m_Circle.m_p.x + m_Circle.m_radius, m_Circle.m_p.y + m_Circle.m_radius);
    return Run(box);
}

OverlapAreaQuery2D::OverlapAreaQuery2D(const Vector2f& pointA, const Vector2f& pointB, int layerMask,
                                       const DepthRange2D& depth, dynamic_array<Collider2D*>& results)
    : OverlapShapeQuery2D(layerMask, depth, results)
{
    // The two points may be any opposite corners: (3, 1) and (0, 4) give lower (0, 1), upper (3,
    // 4), half extents 1.5 and centre (1.5, 2.5).
    const b2Vec2 lower(std::min(pointA.x, pointB.x), std::min(pointA.y, pointB.y));
    const b2Vec2 upper(std::max(pointA.x, pointB.x), std::max(pointA.y, pointB.y));
    // When this is false the constructor leaves the shape and box unset, so RunQuery has to look
    // at it before anything else.
    m_Valid = std::isfinite(lower.x) && std::isfinite(lower.y) && std::isfinite(upper.x) && std::isfinite(upper.y);
    if (!m_Valid)
        return;
    // SetAsBox lays the corners out in the order (min, min), (max, min), (max, max), (min, max)
    // and, unlike Set, accepts a rectangle of no area.
    m_Area.SetAsBox(0.5f * (upper.x - lower.x), 0.5f * (upper.y - lower.y), 0.5f * (lower + upper), 0.0f);
    // Overlaps measures with radii, so this value helps decide how near a fixture must be to
    // count.
    m_Area.m_radius = g_Box2DTuning.polygonRadius;
    m_Box.lowerBound = lower;
    m_Box.upperBound = upper;
    m_TestShape = &m_Area;
}

size_t OverlapAreaQuery2D::RunQuery()
{
    if (!m_Valid)
        return 0;
    return Run(m_Box);
}

// ---- The manager's query operations ----

namespace
{
// The ray of the ray queries: its end point, the rescaling of an infinite ray's fractions to
// distances, and, for a query that keeps one hit, a ray clipped at each hit.
size_t RunRaycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                  float maxDepth, bool forceStartInColliders, bool nearestOnly, dynamic_array<RaycastHit2D>& results)
{
    // Callers may pass an array they have used before, and Raycast2DQuery only adds to it.
    results.clear();
    const Vector2f unit = NormalizeOrZero(direction);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    // Infinity is replaced before the multiplication, because zero times infinity would make the
    // end point NaN for a zero direction. A finite distance whose square overflows, such as 1e20,
    // is cut to the same length just below.
    Vector2f end = origin + unit * (infinite ? kInfiniteDistance : distance);
    // The length is finite exactly when its square is: no root needed.
    if (!std::isfinite(SqrMagnitude(end - origin)))
        end = origin + unit * kInfiniteDistance;
    Raycast2DQuery query(layerMask, DepthRange2D(minDepth, maxDepth), origin, end, results);
    query.SetNearestOnly(nearestOnly);
    const size_t count = query.RunQuery(forceStartInColliders);
    if (infinite)
    {
        // A hit 25 units along an infinite ray has fraction 0.00025, and multiplying by 100000
        // gives 25. The hits' order does not change.
        for (RaycastHit2D& hit : results)
            hit.fraction *= kInfiniteDistance;
    }
    return count;
}
} // namespace

size_t Physics2DManager::RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                                    float minDepth, float maxDepth, bool forceStartInColliders,
                                    dynamic_array<RaycastHit2D>& results)
{
    return RunRaycast(origin, direction, distance, layerMask, minDepth, maxDepth, forceStartInColliders, false,
                      results);
}

size_t Physics2DManager::Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                                 float minDepth, float maxDepth, bool forceStartInColliders, RaycastHit2D* results,
                                 size_t capacity)
{
    if (capacity == 0)
        return 0;
    QueryScratch2D<RaycastHit2D> scratch;
    dynamic_array<RaycastHit2D>& hits = scratch.array;
    // Room for one hit switches on the nearest-only mode, in which each hit shortens the ray and
    // less of the tree is walked.
    RunRaycast(origin, direction, distance, layerMask, minDepth, maxDepth, forceStartInColliders, capacity == 1, hits);
    return CopyHits(hits, results, capacity);
}

size_t Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth,
                                     float maxDepth, bool forceStartInColliders, dynamic_array<RaycastHit2D>& results)
{
    // The end points are given directly, so fractions stay relative to the line and need no
    // rescaling.
    results.clear();
    Raycast2DQuery query(layerMask, DepthRange2D(minDepth, maxDepth), start, end, results);
    return query.RunQuery(forceStartInColliders);
}

size_t Physics2DManager::Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth,
                                  float maxDepth, bool forceStartInColliders, RaycastHit2D* results, size_t capacity)
{
    if (capacity == 0)
        return 0;
    QueryScratch2D<RaycastHit2D> scratch;
    dynamic_array<RaycastHit2D>& hits = scratch.array;
    Raycast2DQuery query(layerMask, DepthRange2D(minDepth, maxDepth), start, end, hits);
    query.SetNearestOnly(capacity == 1);
    query.RunQuery(forceStartInColliders);
    return CopyHits(hits, results, capacity);
}

namespace
{
// Box2D's impact solver asserts and aborts once a swept shape's numbers grow past what a float
// resolves (a finite 1e30 box); nothing in the world lies beyond the reach of an unlimited cast,
// so a shape, origin or finite sweep longer than that is answered with no hits.
bool WithinCastReach(float value)
{
    // NaN fails the comparison and so counts as out of reach; the limit itself is within.
    return std::fabs(value) <= kInfiniteDistance;
}

bool WithinCastReach(const Vector2f& v)
{
    return WithinCastReach(v.x) && WithinCastReach(v.y);
}

// The common part of the two shape casts: direction, distance, end point and rescaling.
template<class Query, class... ShapeArgs>
size_t RunShapeCast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                    float maxDepth, dynamic_array<RaycastHit2D>& results, ShapeArgs... shapeArgs)
{
    results.clear();
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    // Checked before any arithmetic. Infinity is let through as the request for an unlimited cast,
    // while a NaN distance is refused.
    if (!WithinCastReach(origin) || !(infinite || WithinCastReach(distance)))
        return 0;
    // A zero direction gives a sweep of no length, which finds only what the shape touches where
    // it stands.
    const Vector2f unit = NormalizeOrZero(direction);
    const Vector2f end = origin + unit * (infinite ? kInfiniteDistance : distance);
    // Box2D's distance and impact solvers assert on what is not finite.
    if (!IsFiniteQueryVector(origin) || !IsFiniteQueryVector(end))
        return 0;
    // The shape's own arguments go between the end point and the layer mask, as the query
    // constructors expect: a radius for a circle, size and angle for a box.
    Query query(origin, end, shapeArgs..., layerMask, DepthRange2D(minDepth, maxDepth), results);
    // Shape casts have no force flag; whether starts count is left to the settings.
    const size_t count = query.RunQuery(false);
    if (infinite)
    {
        for (RaycastHit2D& hit : results)
            hit.fraction *= kInfiniteDistance;
    }
    return count;
}
} // namespace

size_t Physics2DManager::CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
                                       int layerMask, float minDepth, float maxDepth,
                                       dynamic_array<RaycastHit2D>& results)
{
    // Written as a negation so that a NaN radius is refused too. The array is cleared here because
    // RunShapeCast, which would otherwise do it, is not reached.
    if (!(radius > kMinCastSize) || !WithinCastReach(radius))
    {
        results.clear();
        return 0;
    }
    return RunShapeCast<CircleCast2DQuery>(origin, direction, distance, layerMask, minDepth, maxDepth, results, radius);
}

size_t Physics2DManager::CircleCast(const Vector2f& origin, float radius, const Vector2f& direction, float distance,
                                    int layerMask, float minDepth, float maxDepth, RaycastHit2D* results,
                                    size_t capacity)
{
    if (capacity == 0)
        return 0;
    QueryScratch2D<RaycastHit2D> scratch;
    dynamic_array<RaycastHit2D>& hits = scratch.array;
    // Runs the full cast even for a single slot; the hits come back in order of fraction, so the
    // copy keeps the nearest.
    CircleCastAll(origin, radius, direction, distance, layerMask, minDepth, maxDepth, hits);
    return CopyHits(hits, results, capacity);
}

size_t Physics2DManager::BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle,
                                    const Vector2f& direction, float distance, int layerMask, float minDepth,
                                    float maxDepth, dynamic_array<RaycastHit2D>& results)
{
    // Both sides must pass. The angle is checked here because RunShapeCast cannot tell it from any
    // other shape argument.
    if (!(size.x > kMinCastSize) || !(size.y > kMinCastSize) || !WithinCastReach(size) || !std::isfinite(angle))
    {
        results.clear();
        return 0;
    }
    return RunShapeCast<BoxCast2DQuery>(origin, direction, distance, layerMask, minDepth, maxDepth, results, size,
                                        angle * kPhysics2DDegreesToRadians);
}

size_t Physics2DManager::BoxCast(const Vector2f& origin, const Vector2f& size, float angle, const Vector2f& direction,
                                 float distance, int layerMask, float minDepth, float maxDepth, RaycastHit2D* results,
                                 size_t capacity)
{
    if (capacity == 0)
        return 0;
    QueryScratch2D<RaycastHit2D> scratch;
    dynamic_array<RaycastHit2D>& hits = scratch.array;
    BoxCastAll(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth, hits);
    return CopyHits(hits, results, capacity);
}

// Flattens the ray onto the XY plane to gather colliders along its shadow, then checks each at the
// point where the ray passes through that collider's depth. Results are ordered along the ray,
// nearest depth first.
size_t Physics2DManager::GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance,
                                               int layerMask, dynamic_array<RaycastHit2D>& results)
{
    results.clear();
    const float length = Magnitude(direction);
    const Vector3f unit = length > 0.0f && std::isfinite(length) ? direction / length : Vector3f(0.0f, 0.0f, 0.0f);
    const bool infinite = distance == std::numeric_limits<float>::infinity();
    const float scale = infinite ? 1.0f : 1.0f / distance;
    const Vector3f end = origin + unit * (infinite ? kInfiniteDistance : distance);
    // A ray that stays at one depth crosses no collider plane. The negation also stops NaN here.
    if (!(std::fabs(origin.z - end.z) > 0.000001f))
        return 0;
    dynamic_array<RaycastHit2D> flat(kMemTempAlloc);
    // The depth range is the ray's own span in z, so colliders behind the origin or beyond the end
    // are left out: from z = -10 for 20 units towards positive z it is -10 to 10.
    Raycast2DQuery query(layerMask, DepthRange2D(std::min(origin.z, end.z), std::max(origin.z, end.z)),
                         Vector2f(origin.x, origin.y), Vector2f(end.x, end.y), flat);
    // Starts are forced in: a ray straight along z flattens to a point, and its colliders are
    // found only as holders of that point.
    query.RunQuery(true);
    const bool towardsPositiveZ = origin.z < end.z;
    // The flat query sorted by position along the shadow, which says nothing about depth, so the
    // hits are put in the order in which the ray meets their planes.
    std::sort(flat.begin(), flat.end(),
              [towardsPositiveZ](const RaycastHit2D& a, const RaycastHit2D& b)
              {
                  const float za = ColliderDepth(*a.collider);
                  const float zb = ColliderDepth(*b.collider);
                  return towardsPositiveZ ? za < zb : za > zb;
              });
    const Ray ray(origin, unit);
    for (RaycastHit2D hit : flat)
    {
        const float z = ColliderDepth(*hit.collider);
        // Both forms describe the plane at the collider's depth, with opposite normals: for z = 5
        // they are Z - 5 = 0 and -Z + 5 = 0.
        const Plane plane = towardsPositiveZ ? Plane(0.0f, 0.0f, 1.0f, -z) : Plane(0.0f, 0.0f, -1.0f, z);
        float t = 0.0f;
        if (!IntersectRayPlane(ray, plane, t))
            continue;
        const Vector2f p(origin.x + unit.x * t, origin.y + unit.y * t);
        // Crossing the shadow is not enough. A ray from (0, 0, -10) along (1, 0, 1) reaches depth
        // 0 at x = 10, so a small collider at x = 3 and depth 0 lies under the shadow but is not
        // hit.
        if (!hit.collider->OverlapPoint(p))
            continue;
        hit.point = hit.centroid = p;
        hit.distance = hit.fraction = t * scale;
        results.push_back(hit);
    }
    return results.size();
}

size_t Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance,
                                            int layerMask, RaycastHit2D* results, size_t capacity)
{
    if (capacity == 0)
        return 0;
    QueryScratch2D<RaycastHit2D> scratch;
    dynamic_array<RaycastHit2D>& hits = scratch.array;
    GetRayIntersectionAll(origin, direction, distance, layerMask, hits);
    return CopyHits(hits, results, capacity);
}

// hit is written only when something was found, so read it only after a true result.
bool Physics2DManager::Raycast(const Ray& ray, float distance, int layerMask, RaycastHit2D& hit)
{
    return GetRayIntersection(ray.GetOrigin(), ray.GetDirection(), distance, layerMask, &hit, 1) == 1;
}

// A collider that belongs to a body answers with the body's object, which may differ from its own,
// so the parts of a compound body all lead to the same object.
Orvane::GameObject* Physics2DManager::GetGameObjectForRaycastHit(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    if (Rigidbody2D* body = hit.collider->GetAttachedRigidbody(true))
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

// Casts one circle per entry and keeps its nearest hit. Misses leave no gap in the results, so
// index is what ties a result to its cast: if the second of three misses, two results are written.
// Once maxResults is reached the remaining casts are not run.
size_t Physics2DManager::BatchIntersect(const Physics2DBatchRaycast* raycasts, size_t count, Physics2DBatchHit* results,
                                        int layerMask, size_t maxResults)
{
    size_t written = 0;
    for (size_t i = 0; i < count && written < maxResults; ++i)
    {
        const Physics2DBatchRaycast& cast = raycasts[i];
        const Vector2f start(cast.start.x, cast.start.y);
        // Only x and y take part, and the infinite depth bounds let colliders at any z be hit.
        const Vector2f travel(cast.end.x - cast.start.x, cast.end.y - cast.start.y);
        RaycastHit2D hit;
        if (CircleCast(start, cast.radius, travel, Magnitude(travel), layerMask,
                       -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), &hit, 1) == 0)
            continue;
        Physics2DBatchHit& out = results[written++];
        out.index = cast.index;
        // The point is moved off the surface along the normal by Box2D's polygon radius, and takes
        // its z from the end of the cast.
        const Vector2f point = hit.point + hit.normal * g_Box2DTuning.polygonRadius;
        out.point = Vector3f(point.x, point.y, cast.end.z);
        out.normal = Vector3f(hit.normal.x, hit.normal.y, 0.0f);
        out.colliderInstanceID = hit.collider->GetInstanceID();
        Rigidbody2D* body = hit.collider->GetAttachedRigidbody(true);
        // With no attached body the collider's own ID is repeated, so the field is filled in
        // either case.
        out.bodyInstanceID = body != nullptr ? body->GetInstanceID() : out.colliderInstanceID;
    }
    return written;
}

namespace
{
// The overlap queries for both forms: every collider, or (the single-answer forms) only the
// frontmost.
template<class Query, class... Geometry>
size_t RunOverlap(bool frontmostOnly, int layerMask, float minDepth, float maxDepth,
                  dynamic_array<Collider2D*>& results, const Geometry&... geometry)
{
    // Geometry comes first to match the query constructors. The mode has to be set before
    // RunQuery, since the tree callback reads it.
    Query query(geometry..., layerMask, DepthRange2D(minDepth, maxDepth), results);
    query.SetFrontmostOnly(frontmostOnly);
    return query.RunQuery();
}

size_t RunOverlapCircle(bool frontmostOnly, const Vector2f& center, float radius, int layerMask, float minDepth,
                        float maxDepth, dynamic_array<Collider2D*>& results)
{
    // A tiny, zero or negative radius is answered as a point. NaN fails this comparison and goes
    // to the circle query, which refuses it.
    if (radius < 0.00001f)
        return RunOverlap<OverlapPointQuery2D>(frontmostOnly, layerMask, minDepth, maxDepth, results, center);
    return RunOverlap<OverlapCircleQuery2D>(frontmostOnly, layerMask, minDepth, maxDepth, results, center, radius);
}

Collider2D* FrontmostOf(size_t count, const dynamic_array<Collider2D*>& found)
{
    // The count is checked first, as an empty list has no element to read.
    return count > 0 ? found[0] : nullptr;
}
} // namespace

size_t Physics2DManager::OverlapPointAll(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                                         dynamic_array<Collider2D*>& results)
{
    return RunOverlap<OverlapPointQuery2D>(false, layerMask, minDepth, maxDepth, results, point);
}

size_t Physics2DManager::OverlapCircleAll(const Vector2f& center, float radius, int layerMask, float minDepth,
                                          float maxDepth, dynamic_array<Collider2D*>& results)
{
    return RunOverlapCircle(false, center, radius, layerMask, minDepth, maxDepth, results);
}

size_t Physics2DManager::OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth,
                                        float maxDepth, dynamic_array<Collider2D*>& results)
{
    return RunOverlap<OverlapAreaQuery2D>(false, layerMask, minDepth, maxDepth, results, pointA, pointB);
}

Collider2D* Physics2DManager::OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth)
{
    QueryScratch2D<Collider2D*> scratch;
    // In this mode the list holds at most one collider, so the stack buffer is enough however many
    // colliders overlap.
    return FrontmostOf(RunOverlap<OverlapPointQuery2D>(true, layerMask, minDepth, maxDepth, scratch.array, point),
                       scratch.array);
}

Collider2D* Physics2DManager::OverlapCircle(const Vector2f& center, float radius, int layerMask, float minDepth,
                                            float maxDepth)
{
    QueryScratch2D<Collider2D*> scratch;
    return FrontmostOf(RunOverlapCircle(true, center, radius, layerMask, minDepth, maxDepth, scratch.array),
                       scratch.array);
}

Collider2D* Physics2DManager::OverlapArea(const Vector2f& pointA, const Vector2f& pointB, int layerMask, float minDepth,
                                          float maxDepth)
{
    QueryScratch2D<Collider2D*> scratch;
    return FrontmostOf(
        RunOverlap<OverlapAreaQuery2D>(true, layerMask, minDepth, maxDepth, scratch.array, pointA, pointB),
        scratch.array);
}

bool Physics2DManager::IsTouching(Collider2D* a, Collider2D* b) const
{
    // A collider does not touch itself, and without a world there is no listener to ask.
    if (a == nullptr || b == nullptr || a == b || g_Physics2DState == nullptr)
        return false;
    return g_Physics2DState->m_Listener.IsTouching(a, b);
}

bool Physics2DManager::IsTouchingLayers(Collider2D* collider, int layerMask) const
{
    if (collider == nullptr || g_Physics2DState == nullptr)
        return false;
    // The mask goes to the contact listener unchanged; no geometry query is run from here.
    return g_Physics2DState->m_Listener.IsTouchingLayers(collider, layerMask);
}
