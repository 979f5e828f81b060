/*
 * Answers ray, sweep and overlap queries against the main dynamics scene and turns the kit's hits
 * into RaycastHit records or Collider pointers. A CastFilter answers block or touch for each
 * accepted shape, which decides between finding one hit and gathering many. Box, sphere and
 * capsule variants build a geometry and a pose, then use the shared sweep and overlap methods.
 * Gathered touches arrive in batches through callbacks over the object's reusable buffers. The
 * returned lists are shared members too, so a reference holds its results only until the next
 * query filling that list, and one object cannot serve two threads at once.
 */
#include "Runtime/Dynamics/PhysicsQuery.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace physx;

namespace PhysicsQueryDetail
{
namespace
{
// Query flags: 1 static, 2 dynamic, 4 pre-filter, 8 post-filter, 16 any hit, 32 no block.
constexpr PxU16 kBlockRaycastFlags = 15;
// 15 plus 16: any accepted hit ends the search, which is enough for a yes or no answer.
constexpr PxU16 kTestRaycastFlags = 31;
// 7 leaves out the post-filter bit, so shapes already touched at the start, which postFilter would
// drop for their zero distance, stay in the results.
constexpr PxU16 kTouchSweepFlags = 7;
// An overlap has no distance for postFilter to judge, so its bit is left out here and in the test
// flags below.
constexpr PxU16 kOverlapFlags = 7;
// 7 plus 16 plus 32. With any hit set, the kit hands the hit it found back as the block, which is
// why OverlapTest can read hasBlock although 32 turns blocks into touches.
constexpr PxU16 kTestOverlapFlags = 55;
constexpr PxHitFlags kLocatedHitFlags = 15;
constexpr PxHitFlags kTouchSweepHitFlags = 143;

// Swaps positive infinity, a natural way to ask for an unlimited cast, for the largest float, so
// that the kit gets a finite length. Every other value passes unchanged.
float FiniteDistance(float distance)
{
    return distance == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : distance;
}

// The two explicit choices win over the project setting; any other value defers to it. Without a
// manager, triggers are not hit.
bool HitTriggersFor(int triggerInteraction)
{
    if (triggerInteraction == kQueryTriggerCollide)
        return true;
    if (triggerInteraction == kQueryTriggerIgnore)
        return false;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetQueriesHitTriggers();
}

// A sweep hit as the script sees it: no barycentric coordinates, and no point for a shape
// already touched at the start.
void SweepToRaycastHit(const PxSweepHit& hit, RaycastHit& out)
{
    PxLocationHitToRaycastHit(hit, out);
    out.u = 0.0f;
    out.v = 0.0f;
    // Written as a negated comparison so that a distance that is not a number also clears the
    // point.
    if (!(hit.distance > 0.0f))
        out.point = Vector3f(0.0f, 0.0f, 0.0f);
}

// Collects every touch into the query's list, batch by batch.
template<class Hit, class Convert>
struct AllCallback : PxHitCallback<Hit>
{
    // The kit writes into the vector's existing elements, so the vector must have its full size,
    // not merely capacity, and must not be resized while the callback is in use.
    AllCallback(std::vector<Hit>& buffer, std::vector<RaycastHit>& results, Convert convert)
        : PxHitCallback<Hit>(buffer.data(), static_cast<PxU32>(buffer.size())), m_Results(results), m_Convert(convert)
    {
    }
    bool processTouches(const Hit* hits, PxU32 count) override
    {
        m_Results.reserve(m_Results.size() + count);
        for (PxU32 i = 0; i < count; ++i)
        {
            RaycastHit& out = m_Results.emplace_back();
            m_Convert(hits[i], out);
        }
        // True asks the kit to go on with the next batch, so the number of results is not limited
        // by the buffer's size.
        return true;
    }
    std::vector<RaycastHit>& m_Results;
    Convert m_Convert;
};

// Stores touches into the caller's array while it has room; the query stops at the first that
// does not fit.
template<class Hit, class Convert>
struct NonAllocCallback : PxHitCallback<Hit>
{
    NonAllocCallback(std::vector<Hit>& buffer, RaycastHit* results, int size, Convert convert)
        : PxHitCallback<Hit>(buffer.data(), static_cast<PxU32>(buffer.size())), m_Results(results), m_Size(size),
          m_Convert(convert)
    {
    }
    bool processTouches(const Hit* hits, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            // With room for two and a batch of three, two are stored and the third ends the query
            // here. This also covers a size of zero, so nothing is written then.
            if (m_Count >= m_Size)
                return false;
            m_Convert(hits[i], m_Results[m_Count++]);
        }
        // An array filled exactly by this batch stops the search at once instead of waiting for a
        // further touch that could not be stored.
        return m_Count < m_Size;
    }
    RaycastHit* m_Results;
    int m_Size;
    int m_Count = 0;
    Convert m_Convert;
};

// The overlap form of AllCallback: an overlap has no place or distance, so only the collider is
// kept. It is read from the shape's user data by an unchecked cast, so that pointer must be a
// Collider. One entry is added per reported touch, and repeats are not removed.
struct OverlapAllCallback : PxOverlapCallback
{
    OverlapAllCallback(std::vector<PxOverlapHit>& buffer, std::vector<Collider*>& results)
        : PxOverlapCallback(buffer.data(), static_cast<PxU32>(buffer.size())), m_Results(results)
    {
    }
    bool processTouches(const PxOverlapHit* hits, PxU32 count) override
    {
        m_Results.reserve(m_Results.size() + count);
        for (PxU32 i = 0; i < count; ++i)
            m_Results.push_back(static_cast<Collider*>(hits[i].shape->userData));
        return true;
    }
    std::vector<Collider*>& m_Results;
};

// The overlap form of NonAllocCallback, with the same stopping rule: the array holds the first
// touches the kit reports, not the nearest ones.
struct OverlapNonAllocCallback : PxOverlapCallback
{
    OverlapNonAllocCallback(std::vector<PxOverlapHit>& buffer, Collider** results, int size)
        : PxOverlapCallback(buffer.data(), static_cast<PxU32>(buffer.size())), m_Results(results), m_Size(size)
    {
    }
    bool processTouches(const PxOverlapHit* hits, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
        {
            if (m_Count >= m_Size)
                return false;
            m_Results[m_Count++] = static_cast<Collider*>(hits[i].shape->userData);
        }
        return m_Count < m_Size;
    }
    Collider** m_Results;
    int m_Size;
    int m_Count = 0;
};

// Looked up afresh for each query, because the manager can tear the scene down and rebuild it.
PxScene* QueryScene()
{
    return GetDynamicsScene();
}

PxTransform QueryPose(const Vector3f& centre, const Quaternionf& rotation)
{
    return PxTransform(ToPx(centre), ToPx(rotation));
}
} // namespace
} // namespace PhysicsQueryDetail
using namespace PhysicsQueryDetail;

// ---- Filter ----

CastFilter::CastFilter(PxQueryHitType::Enum hitType, int layerMask, int triggerInteraction,
                       const PxRigidActor* ignoredActor)
    : m_HitType(hitType), m_IgnoredActor(ignoredActor), m_LayerMask(layerMask),
      m_HitTriggers(HitTriggersFor(triggerInteraction))
{
}

// Runs before the exact shape test, so a shape refused here costs no geometry work. A shape must
// pass every check: not on the ignored actor, not an unwanted trigger, not on a dynamic body with
// collision detection off, and on a layer in the mask. What passes gets the hit type chosen at
// construction, so one filter serves both blocking and gathering queries.
PxQueryHitType::Enum CastFilter::preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor* actor,
                                           PxHitFlags&)
{
    // The null test keeps a filter without an ignored actor from refusing shapes whose actor is
    // null.
    if (actor == m_IgnoredActor && m_IgnoredActor != nullptr)
        return PxQueryHitType::eNONE;
    if ((shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0 && !m_HitTriggers)
        return PxQueryHitType::eNONE;
    // Only dynamic actors are asked, since their user data is read as a Rigidbody; an actor
    // without user data passes this check.
    if (actor != nullptr && actor->getType() == PxActorType::eRIGID_DYNAMIC && actor->userData != nullptr &&
        !static_cast<const Rigidbody*>(actor->userData)->GetDetectCollisions())
        return PxQueryHitType::eNONE;
    // The layer sits in the low eight bits of word0. Layer 8 needs bit 256 in the mask. Values of
    // 32 and above match no mask, and testing them first keeps the shift within the 32 bits where
    // it is defined.
    const PxU32 layer = shape->getQueryFilterData().word0 & 0xFF;
    if (layer < 32 && (static_cast<PxU32>(m_LayerMask) & (1u << layer)) != 0)
        return m_HitType;
    return PxQueryHitType::eNONE;
}

// Drops hits at distance zero, meaning shapes the ray or sweep already touched at its start, so
// that a farther hit can still be found. The cast requires a hit that has a location, so this may
// run only for raycasts and sweeps; the query flags decide whether it runs at all.
PxQueryHitType::Enum CastFilter::postFilter(const PxFilterData&, const PxQueryHit& hit)
{
    return static_cast<const PxLocationHit&>(hit).distance > 0.0f ? m_HitType : PxQueryHitType::eNONE;
}

// ---- Helpers ----

void ToPxCapsule(const Vector3f& point1, const Vector3f& point2, float radius, PxGeometry& capsule, PxTransform& pose)
{
    // The two points are the centres of the end caps. Points (0, 0, 0) and (0, 2, 0) give a half
    // height of 1 around (0, 1, 0); the radius is added beyond the points.
    const Vector3f d = point2 - point1;
    const float length = Magnitude(d);
    capsule = PxCapsuleGeometry(radius, length * 0.5f);
    pose.p = ToPx((point1 + point2) * 0.5f);
    // The shortest turn from the kit's capsule axis (1, 0, 0) to d; along -x (or for a point)
    // a half turn about z.
    const float w = length + d.x;
    // Here d points along -x or is almost zero, so the quaternion below would be close to zero
    // length and could not be normalised reliably.
    if (w < 1e-4f)
    {
        pose.q = PxQuat(0.0f, 0.0f, 1.0f, 0.0f);
        return;
    }
    // The vector part is the cross product of (1, 0, 0) and d, and w is the length plus their dot
    // product; once normalised this turns by exactly the angle between them. For d (0, 2, 0) it is
    // (0, 0, 2, 2), or about (0, 0, 0.707, 0.707): a quarter turn about z from x to y.
    Quaternionf q(0.0f, -d.z, d.y, w);
    const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (norm != 0.0f)
        q = Quaternionf(q.x / norm, q.y / norm, q.z / norm, q.w / norm);
    pose.q = ToPx(q);
}

// Returns 0xFFFFFFFF when no source triangle can be named, and that value reaches callers as the
// hit's faceID. With a remap table of {2, 0, 1}, cooked face 0 is source triangle 2.
uint32_t SourceTriangleIndex(const PxShape* shape, PxU32 faceIndex)
{
    // Only a triangle mesh names a triangle, and only through its remap table: the cooked order
    // is not the source mesh's.
    if (shape == nullptr || shape->getGeometryType() != PxGeometryType::eTRIANGLEMESH)
        return 0xFFFFFFFFu;
    const PxTriangleMesh* mesh = shape->getGeometry().triangleMesh;
    const PxU32* remap = mesh != nullptr ? mesh->getTrianglesRemap() : nullptr;
    if (remap == nullptr || faceIndex >= mesh->getNbTriangles())
        return 0xFFFFFFFFu;
    return remap[faceIndex];
}

void PxLocationHitToRaycastHit(const PxLocationHit& hit, RaycastHit& out)
{
    out.point = FromPx(hit.position);
    out.normal = FromPx(hit.normal);
    out.distance = hit.distance;
    out.faceID = SourceTriangleIndex(hit.shape, hit.faceIndex);
    // Zero by default, because a plain location hit has no barycentric coordinates; PxToRaycastHit
    // has to set its own after this call.
    out.u = 0.0f;
    out.v = 0.0f;
    out.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
}

void PxToRaycastHit(const PxRaycastHit& hit, RaycastHit& out)
{
    PxLocationHitToRaycastHit(hit, out);
    out.u = hit.u;
    out.v = hit.v;
}

// ---- Queries ----

namespace Orvane
{
// The touch buffers are created at full size because the kit fills them directly, while the result
// lists only reserve room and grow as needed.
PhysicsQuery::PhysicsQuery()
    : m_SweepTouches(kTouchBufferSize), m_RaycastTouches(kTouchBufferSize), m_OverlapTouches(kTouchBufferSize)
{
    m_ColliderResults.reserve(kTouchBufferSize);
    m_HitResults.reserve(kTouchBufferSize);
}

// Finds the nearest accepted shape. On a miss, out is left as the caller passed it. A shape the
// ray starts in at distance zero is skipped by the post-filter.
bool PhysicsQuery::Raycast(const Ray& ray, float distance, RaycastHit& out, int mask, int triggerInteraction)
{
    PxScene* scene = QueryScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(PxQueryHitType::eBLOCK, mask, triggerInteraction);
    PxRaycastBuffer buffer;
    scene->raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), FiniteDistance(distance), buffer, kLocatedHitFlags,
                   PxQueryFilterData(kBlockRaycastFlags), &filter);
    if (!buffer.hasBlock || buffer.block.shape == nullptr)
        return false;
    PxToRaycastHit(buffer.block, out);
    return true;
}

bool PhysicsQuery::RaycastTest(const Ray& ray, float distance, int mask, int triggerInteraction)
{
    PxScene* scene = QueryScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(PxQueryHitType::eBLOCK, mask, triggerInteraction);
    PxRaycastBuffer buffer;
    // No hit flags are requested because only the yes or no answer is used. The post-filter still
    // applies, so this agrees with Raycast on shapes touched at the start.
    scene->raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), FiniteDistance(distance), buffer, 0,
                   PxQueryFilterData(kTestRaycastFlags), &filter);
    return buffer.hasBlock;
}

const std::vector<RaycastHit>& PhysicsQuery::RaycastAll(const Ray& ray, float distance, int mask,
                                                        int triggerInteraction)
{
    // Cleared before the scene is checked, so a call without a scene returns an empty list and not
    // the previous query's hits.
    m_HitResults.clear();
    PxScene* scene = QueryScene();
    if (scene == nullptr)
        return m_HitResults;
    // Answering touch lets the ray pass through every accepted shape instead of ending at the
    // nearest. The hits are therefore not sorted by distance.
    CastFilter filter(PxQueryHitType::eTOUCH, mask, triggerInteraction);
    AllCallback callback(m_RaycastTouches, m_HitResults, &PxToRaycastHit);
    scene->raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), FiniteDistance(distance), callback,
                   kLocatedHitFlags, PxQueryFilterData(kBlockRaycastFlags), &filter);
    return m_HitResults;
}

// Fills the caller's array and returns how many entries were written; those beyond the count keep
// their old contents. A count equal to size may mean that further hits were left out.
int PhysicsQuery::RaycastNonAlloc(const Ray& ray, RaycastHit* results, int size, float distance, int mask,
                                  int triggerInteraction)
{
    PxScene* scene = QueryScene();
    if (size <= 0 || results == nullptr || scene == nullptr)
        return 0;
    CastFilter filter(PxQueryHitType::eTOUCH, mask, triggerInteraction);
    NonAllocCallback callback(m_RaycastTouches, results, size, &PxToRaycastHit);
    scene->raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), FiniteDistance(distance), callback,
                   kLocatedHitFlags, PxQueryFilterData(kBlockRaycastFlags), &filter);
    return callback.m_Count;
}

// Returns the nearest hit along the way. The post-filter bit is set, so a shape already touched at
// the start is not reported, unlike in SweepAll, and the reported point is a real one.
bool PhysicsQuery::SweepSingle(const PxGeometry& geometry, const PxTransform& pose, const Vector3f& direction,
                               float distance, RaycastHit& out, int mask, int triggerInteraction)
{
    PxScene* scene = QueryScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(PxQueryHitType::eBLOCK, mask, triggerInteraction);
    PxSweepBuffer buffer;
    scene->sweep(geometry, pose, ToPx(direction), distance, buffer, kLocatedHitFlags,
                 PxQueryFilterData(kBlockRaycastFlags), &filter, 0.0f);
    if (!buffer.hasBlock || buffer.block.shape == nullptr)
        return false;
    SweepToRaycastHit(buffer.block, out);
    return true;
}

// Shapes touched at the start are included, with distance 0 and the point at the origin, so
// callers should test the distance before using the point. The list is the one RaycastAll fills.
const std::vector<RaycastHit>& PhysicsQuery::SweepAll(const PxGeometry& geometry, const PxTransform& pose,
                                                      const Vector3f& direction, float distance, int mask,
                                                      int triggerInteraction)
{
    m_HitResults.clear();
    PxScene* scene = QueryScene();
    if (scene == nullptr)
        return m_HitResults;
    CastFilter filter(PxQueryHitType::eTOUCH, mask, triggerInteraction);
    AllCallback callback(m_SweepTouches, m_HitResults, &SweepToRaycastHit);
    scene->sweep(geometry, pose, ToPx(direction), distance, callback, kTouchSweepHitFlags,
                 PxQueryFilterData(kTouchSweepFlags), &filter, 0.0f);
    return m_HitResults;
}

// Follows SweepAll's rules on shapes touched at the start, but writes to the caller's array and
// leaves m_HitResults alone; only the touch buffer is shared.
int PhysicsQuery::SweepNonAlloc(const PxGeometry& geometry, const PxTransform& pose, const Vector3f& direction,
                                RaycastHit* results, int size, float distance, int mask, int triggerInteraction)
{
    PxScene* scene = QueryScene();
    if (size <= 0 || results == nullptr || scene == nullptr)
        return 0;
    CastFilter filter(PxQueryHitType::eTOUCH, mask, triggerInteraction);
    NonAllocCallback callback(m_SweepTouches, results, size, &SweepToRaycastHit);
    scene->sweep(geometry, pose, ToPx(direction), distance, callback, kTouchSweepHitFlags,
                 PxQueryFilterData(kTouchSweepFlags), &filter, 0.0f);
    return callback.m_Count;
}

bool PhysicsQuery::OverlapTest(const PxGeometry& geometry, const PxTransform& pose, int mask, int triggerInteraction)
{
    PxScene* scene = QueryScene();
    if (scene == nullptr)
        return false;
    CastFilter filter(PxQueryHitType::eBLOCK, mask, triggerInteraction);
    PxOverlapBuffer buffer;
    scene->overlap(geometry, pose, buffer, PxQueryFilterData(kTestOverlapFlags), &filter);
    return buffer.hasBlock;
}

// Fills a list separate from the cast results, so an overlap query does not disturb hits still
// being read from RaycastAll or SweepAll.
const std::vector<Collider*>& PhysicsQuery::OverlapAll(const PxGeometry& geometry, const PxTransform& pose, int mask,
                                                       int triggerInteraction)
{
    m_ColliderResults.clear();
    PxScene* scene = QueryScene();
    if (scene == nullptr)
        return m_ColliderResults;
    CastFilter filter(PxQueryHitType::eTOUCH, mask, triggerInteraction);
    OverlapAllCallback callback(m_OverlapTouches, m_ColliderResults);
    scene->overlap(geometry, pose, callback, PxQueryFilterData(kOverlapFlags), &filter);
    return m_ColliderResults;
}

int PhysicsQuery::OverlapNonAlloc(const PxGeometry& geometry, const PxTransform& pose, Collider** results, int size,
                                  int mask, int triggerInteraction)
{
    PxScene* scene = QueryScene();
    if (scene == nullptr)
        return 0;
    CastFilter filter(PxQueryHitType::eTOUCH, mask, triggerInteraction);
    // A negative size becomes zero, for which the callback stores nothing and the count stays 0.
    OverlapNonAllocCallback callback(m_OverlapTouches, results, std::max(size, 0));
    scene->overlap(geometry, pose, callback, PxQueryFilterData(kOverlapFlags), &filter);
    return callback.m_Count;
}

bool PhysicsQuery::CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius, const Vector3f& direction,
                               float distance, RaycastHit& out, int mask, int triggerInteraction)
{
    PxGeometry capsule;
    PxTransform pose;
    // Both outputs are written in full here, so the default geometry and pose above are never
    // swept. The other capsule queries work the same way.
    ToPxCapsule(point1, point2, radius, capsule, pose);
    return SweepSingle(capsule, pose, direction, distance, out, mask, triggerInteraction);
}

const std::vector<RaycastHit>& PhysicsQuery::CapsuleCastAll(const Vector3f& point1, const Vector3f& point2,
                                                            float radius, const Vector3f& direction, float distance,
                                                            int mask, int triggerInteraction)
{
    PxGeometry capsule;
    PxTransform pose;
    ToPxCapsule(point1, point2, radius, capsule, pose);
    return SweepAll(capsule, pose, direction, distance, mask, triggerInteraction);
}

int PhysicsQuery::CapsuleCastNonAlloc(const Vector3f& point1, const Vector3f& point2, float radius,
                                      const Vector3f& direction, RaycastHit* results, int size, float distance,
                                      int mask, int triggerInteraction)
{
    PxGeometry capsule;
    PxTransform pose;
    ToPxCapsule(point1, point2, radius, capsule, pose);
    return SweepNonAlloc(capsule, pose, direction, results, size, distance, mask, triggerInteraction);
}

// Two equal points give a capsule with no straight part, which acts as a sphere of the same
// radius.
bool PhysicsQuery::CapsuleTest(const Vector3f& point1, const Vector3f& point2, float radius, int mask,
                               int triggerInteraction)
{
    PxGeometry capsule;
    PxTransform pose;
    ToPxCapsule(point1, point2, radius, capsule, pose);
    return OverlapTest(capsule, pose, mask, triggerInteraction);
}

// The extents are halves, as the kit's box takes them: a cube of side 2 is passed as (1, 1, 1).
bool PhysicsQuery::BoxCast(const Vector3f& center, const Vector3f& halfExtents, const Vector3f& direction,
                           const Quaternionf& orientation, float distance, RaycastHit& out, int mask,
                           int triggerInteraction)
{
    return SweepSingle(PxBoxGeometry(halfExtents.x, halfExtents.y, halfExtents.z), QueryPose(center, orientation),
                       direction, distance, out, mask, triggerInteraction);
}

const std::vector<RaycastHit>& PhysicsQuery::BoxCastAll(const Vector3f& center, const Vector3f& halfExtents,
                                                        const Vector3f& direction, const Quaternionf& orientation,
                                                        float distance, int mask, int triggerInteraction)
{
    return SweepAll(PxBoxGeometry(halfExtents.x, halfExtents.y, halfExtents.z), QueryPose(center, orientation),
                    direction, distance, mask, triggerInteraction);
}

int PhysicsQuery::BoxCastNonAlloc(const Vector3f& center, const Vector3f& halfExtents, const Vector3f& direction,
                                  RaycastHit* results, int size, const Quaternionf& orientation, float distance,
                                  int mask, int triggerInteraction)
{
    return SweepNonAlloc(PxBoxGeometry(halfExtents.x, halfExtents.y, halfExtents.z), QueryPose(center, orientation),
                         direction, results, size, distance, mask, triggerInteraction);
}

bool PhysicsQuery::BoxTest(const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& orientation,
                           int mask, int triggerInteraction)
{
    return OverlapTest(PxBoxGeometry(halfExtents.x, halfExtents.y, halfExtents.z), QueryPose(center, orientation), mask,
                       triggerInteraction);
}

const std::vector<Collider*>& PhysicsQuery::OverlapSphere(const Vector3f& center, float radius, int mask,
                                                          int triggerInteraction)
{
    // Only the centre is given, so the pose has no rotation, which a sphere does not need.
    return OverlapAll(PxSphereGeometry(radius), PxTransform(ToPx(center)), mask, triggerInteraction);
}

int PhysicsQuery::OverlapSphereNonAlloc(const Vector3f& center, float radius, Collider** results, int size, int mask,
                                        int triggerInteraction)
{
    return OverlapNonAlloc(PxSphereGeometry(radius), PxTransform(ToPx(center)), results, size, mask,
                           triggerInteraction);
}

bool PhysicsQuery::SphereTest(const Vector3f& center, float radius, int mask, int triggerInteraction)
{
    return OverlapTest(PxSphereGeometry(radius), PxTransform(ToPx(center)), mask, triggerInteraction);
}

const std::vector<Collider*>& PhysicsQuery::OverlapBox(const Vector3f& center, const Vector3f& halfExtents,
                                                       const Quaternionf& orientation, int mask, int triggerInteraction)
{
    return OverlapAll(PxBoxGeometry(halfExtents.x, halfExtents.y, halfExtents.z), QueryPose(center, orientation), mask,
                      triggerInteraction);
}

int PhysicsQuery::OverlapBoxNonAlloc(const Vector3f& center, const Vector3f& halfExtents,
                                     const Quaternionf& orientation, Collider** results, int size, int mask,
                                     int triggerInteraction)
{
    return OverlapNonAlloc(PxBoxGeometry(halfExtents.x, halfExtents.y, halfExtents.z), QueryPose(center, orientation),
                           results, size, mask, triggerInteraction);
}

// Sweeps the body's own shapes from where they are now and reports the nearest hit among them.
// False for a null actor or without a scene.
bool PhysicsQuery::SweepRigidbodyTest(PxRigidActor* actor, const Vector3f& direction, float distance, RaycastHit& out,
                                      int mask, int triggerInteraction)
{
    PxScene* scene = QueryScene();
    if (actor == nullptr || scene == nullptr)
        return false;
    // The actor is passed as the one to ignore; otherwise the body's shapes would be tested
    // against each other.
    CastFilter filter(PxQueryHitType::eBLOCK, mask, triggerInteraction, actor);
    PxSweepHit hit;
    PxU32 shapeIndex = 0;
    if (!PxRigidBodyExt::linearSweepSingle(*actor, *scene, ToPx(direction), FiniteDistance(distance), kLocatedHitFlags,
                                           hit, shapeIndex, PxQueryFilterData(kBlockRaycastFlags), &filter, nullptr,
                                           0.0f) ||
        hit.shape == nullptr)
        return false;
    SweepToRaycastHit(hit, out);
    return true;
}

// Unlike SweepAll, this works through one fixed buffer without batches, so the number of hits is
// capped at kTouchBufferSize. The post-filter is on, so shapes touched at the start are left out.
const std::vector<RaycastHit>& PhysicsQuery::SweepRigidbodyTestAll(PxRigidActor* actor, const Vector3f& direction,
                                                                   float distance, int mask, int triggerInteraction)
{
    m_HitResults.clear();
    PxScene* scene = QueryScene();
    if (actor == nullptr || scene == nullptr)
        return m_HitResults;
    CastFilter filter(PxQueryHitType::eTOUCH, mask, triggerInteraction, actor);
    // Runs parallel to m_SweepTouches. The single size passed below bounds both arrays, so they
    // must stay equally long. The kit needs room for the indices, but the results do not use them.
    PxU32 shapeIndices[kTouchBufferSize];
    PxSweepHit block;
    PxI32 blockIndex = -1;
    bool overflow = false;
    const PxI32 count =
        PxRigidBodyExt::linearSweepMultiple(*actor, *scene, ToPx(direction), FiniteDistance(distance), kLocatedHitFlags,
                                            m_SweepTouches.data(), shapeIndices, kTouchBufferSize, block, blockIndex,
                                            overflow, PxQueryFilterData(kBlockRaycastFlags), &filter, nullptr, 0.0f);
    // An overflow's negative count is never a size: the buffer's touches are kept.
    size_t kept = count >= 0 ? static_cast<size_t>(count) : 0;
    if (count < 0)
    {
        kept = kTouchBufferSize;
        WarningString("SweepTestAll found more hits than it can hold; the results were cut to 128.");
    }
    // The list was emptied above, so resizing makes fresh records, and the loop then fills each
    // one from the touch at the same index.
    m_HitResults.resize(kept);
    for (size_t i = 0; i < kept; ++i)
        SweepToRaycastHit(m_SweepTouches[i], m_HitResults[i]);
    return m_HitResults;
}
} // namespace Orvane
