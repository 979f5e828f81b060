/*
 * Answers ray queries against the physics scene in two ways. Single and all-hits casts borrow a
 * per-thread query object under the scene's read lock. A batch gathers candidate shapes once for
 * the bounds of all its segments, then tests each segment against that list: thick segments by a
 * sphere sweep first, thin ones and failed sweeps by raycasts on each candidate's geometry.
 * Candidates and their world boxes are parallel arrays, filled together and read by the same
 * index.
 */
#include "Runtime/Dynamics/PhysXRaycast.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace physx;

namespace PhysXRaycastDetail
{
namespace
{
// Owns the one instance; the raycast interface gets only a raw pointer to it, so it must be
// unregistered before this is reset.
std::unique_ptr<PhysXRaycast> gRaycast;
constexpr float kBoundsPadding = 1e-5f;

// Holds the scene's query lock for reading while an entry runs.
struct ReadLock
{
    // A null scene is allowed and makes the guard do nothing. The pointer is kept so that the
    // destructor unlocks the very scene that was locked.
    explicit ReadLock(const PxScene* lockedScene) : scene(lockedScene)
    {
        if (scene != nullptr)
            scene->lockRead();
    }
    ~ReadLock()
    {
        if (scene != nullptr)
            scene->unlockRead();
    }
    // A copy would unlock the scene a second time.
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;
    const PxScene* scene;
};

// Gathers the shapes whose bounds meet the batch's instead of accepting them: height fields
// apart, every other accepted shape into the caller's array while there is room.
class CollectBroadphaseTerrain : public CastFilter
{
public:
    // The maximum must be positive, since a negative one would turn into a huge size_t; GetShapes
    // checks this before building the filter.
    CollectBroadphaseTerrain(PxOverlapHit* out, int maxCandidates, uint32_t mask, int triggerHandling)
        : CastFilter(PxQueryHitType::eTOUCH, static_cast<int>(mask), triggerHandling), m_Out(out),
          m_Max(static_cast<size_t>(maxCandidates))
    {
        m_Terrains.reserve(m_Max);
    }
    PxQueryHitType::Enum preFilter(const PxFilterData& data, const PxShape* shape, const PxRigidActor* actor,
                                   PxHitFlags& flags) override
    {
        // The base filter decides first on mask and trigger handling, so refused shapes take up no
        // place in either list.
        if (CastFilter::preFilter(data, shape, actor, flags) == PxQueryHitType::eNONE)
            return PxQueryHitType::eNONE;
        PxOverlapHit candidate;
        candidate.shape = const_cast<PxShape*>(shape);
        candidate.actor = const_cast<PxRigidActor*>(actor);
        candidate.faceIndex = 0xFFFFFFFFu;
        if (shape->getGeometryType() == PxGeometryType::eHEIGHTFIELD)
        {
            if (m_Terrains.size() < m_Max)
                m_Terrains.push_back(candidate);
        }
        else if (m_Count < m_Max)
            m_Out[m_Count++] = candidate;
        // Answering none even for a gathered shape keeps the overlap from recording it as a hit,
        // so the gathering is limited by m_Max and not by the hit buffer.
        return PxQueryHitType::eNONE;
    }
    // The terrains take the last places, from the end downwards.
    int Finish()
    {
        // With a maximum of 4, three other shapes and two terrains, the total is 4: the terrains
        // go to places 3 and 2, and the third ordinary shape is overwritten. With one other shape
        // the total is 3, the terrains take 2 and 1, and nothing is lost. The terrain list never
        // exceeds m_Max, so it fits within the total.
        const size_t total = std::min(m_Terrains.size() + m_Count, m_Max);
        for (size_t t = 0; t < m_Terrains.size() && t < total; ++t)
            m_Out[total - 1 - t] = m_Terrains[t];
        return static_cast<int>(total);
    }

private:
    PxOverlapHit* m_Out;
    size_t m_Max;
    size_t m_Count = 0;
    std::vector<PxOverlapHit> m_Terrains;
};

// Per-ray callers (particle colliders, flares) cast thousands of rays a frame; building a query
// object each time cost more than the cast, since its touch buffers are allocated and freed per
// call. Each thread keeps one query between calls instead, so callers on different threads never
// share buffers. A query keeps nothing between calls but its buffers; a call made while this
// thread's query is already in use (a nested call) gets a fresh one rather than overwriting the
// results the outer call still reads.
struct ThreadQuery
{
    Orvane::PhysicsQuery query;
    bool inUse = false;
};

class ScratchQuery
{
public:
    ScratchQuery() : m_Thread(ThreadScratch())
    {
        if (m_Thread.inUse)
            m_Fresh = std::make_unique<Orvane::PhysicsQuery>();
        else
            m_Thread.inUse = true;
        // Callers use this pointer without knowing whether it is the thread's query or a fresh
        // one; it is valid only while this object lives.
        query = m_Fresh != nullptr ? m_Fresh.get() : &m_Thread.query;
    }
    ~ScratchQuery()
    {
        // Only the holder of the thread's query may clear the flag. A nested call with its own
        // query leaves it set, because the outer call is still reading.
        if (m_Fresh == nullptr)
            m_Thread.inUse = false;
    }
    ScratchQuery(const ScratchQuery&) = delete;
    ScratchQuery& operator=(const ScratchQuery&) = delete;

    Orvane::PhysicsQuery* query = nullptr;

private:
    static ThreadQuery& ThreadScratch()
    {
        thread_local ThreadQuery t_Query;
        return t_Query;
    }
    ThreadQuery& m_Thread;
    std::unique_ptr<Orvane::PhysicsQuery> m_Fresh;
};

PxTransform CandidatePose(const PxOverlapHit& candidate)
{
    // The shape's local pose is relative to its actor, so the actor's world pose comes first in
    // the product.
    return MultiplyPoses(candidate.actor->getGlobalPose(), candidate.shape->getLocalPose());
}

// A thick segment's sweep sees only the batch's candidates (so the candidate limit holds for
// it as for thin segments) and never a trigger; hits at distance 0, which carry no point, are
// dropped by the base filter's post-filter.
class CandidateSweepFilter : public CastFilter
{
public:
    // The list is held by reference, so it must outlive the filter, and it must be sorted by
    // pointer for the binary search in preFilter.
    CandidateSweepFilter(const std::vector<const PxShape*>& sortedShapes, uint32_t mask, int triggerHandling)
        : CastFilter(PxQueryHitType::eBLOCK, static_cast<int>(mask), triggerHandling), m_Shapes(sortedShapes)
    {
    }
    PxQueryHitType::Enum preFilter(const PxFilterData& data, const PxShape* shape, const PxRigidActor* actor,
                                   PxHitFlags& flags) override
    {
        if (!std::binary_search(m_Shapes.begin(), m_Shapes.end(), shape))
            return PxQueryHitType::eNONE;
        const auto* collider = static_cast<const Collider*>(shape->userData);
        // Shapes without a collider are refused here, which lets SweepSphere use the collider of a
        // blocking hit without a null check.
        if (collider == nullptr || (collider->SupportsTrigger() && collider->GetIsTrigger()))
            return PxQueryHitType::eNONE;
        return CastFilter::preFilter(data, shape, actor, flags);
    }

private:
    const std::vector<const PxShape*>& m_Shapes;
};

bool SweepSphere(const BatchedRaycast& segment, const Vector3f& unitDir, float length, float radius,
                 CandidateSweepFilter& filter, bool includeDynamic, BatchedRaycastResult& out)
{
    PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return false;
    PxSweepBuffer buffer;
    // The post-filter flag is what brings in the base filter's check on finished hits; without it
    // hits at distance 0 would come through.
    const auto flags = static_cast<PxU16>(PxQueryFlag::eSTATIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER |
                                          (includeDynamic ? PxQueryFlag::eDYNAMIC : 0));
    scene->sweep(PxSphereGeometry(radius), PxTransform(ToPx(segment.start)), ToPx(unitDir), length, buffer,
                 PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE, PxQueryFilterData(flags), &filter);
    // Nothing has been written to the result yet, so after a false return the caller can pass the
    // same result on to Intersect.
    if (!buffer.hasBlock || buffer.block.shape == nullptr)
        return false;
    auto* collider = static_cast<Collider*>(buffer.block.shape->userData);
    out.point = FromPx(buffer.block.position);
    out.normal = FromPx(buffer.block.normal);
    out.colliderInstanceID = collider->GetInstanceID();
    Rigidbody* body = collider->GetRigidbody();
    // Colliders sharing a rigidbody report the same ID here, while colliderInstanceID still tells
    // them apart.
    out.bodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
    return true;
}
} // namespace
} // namespace PhysXRaycastDetail
using namespace PhysXRaycastDetail;

void PhysXRaycast::InitializeClass()
{
    gRaycast = std::make_unique<PhysXRaycast>();
    SetRaycastInterface(gRaycast.get());
}

void PhysXRaycast::CleanupClass()
{
    // The interface is cleared only if it still points at this instance, so a raycaster registered
    // by someone else stays in place.
    if (GetRaycastInterface() == gRaycast.get())
        SetRaycastInterface(nullptr);
    gRaycast.reset();
}

bool PhysXRaycast::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, int triggerHandling, RaycastHit& hit)
{
    // The lock is declared before the scratch query and so is released after it: the query is done
    // with before the scene can change.
    ReadLock lock(GetDynamicsScene());
    ScratchQuery scratch;
    return scratch.query->Raycast(ray, maxDistance, hit, static_cast<int>(layerMask), triggerHandling);
}

void PhysXRaycast::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, int triggerHandling,
                              dynamic_array<RaycastHit>& hits)
{
    ReadLock lock(GetDynamicsScene());
    ScratchQuery scratch;
    // This refers to the scratch query's own buffer, so the hits must be copied out before the
    // function returns. They are appended, and whatever the caller already had in the array stays.
    const std::vector<RaycastHit>& found =
        scratch.query->RaycastAll(ray, maxDistance, static_cast<int>(layerMask), triggerHandling);
    hits.reserve(hits.size() + found.size());
    for (const RaycastHit& hit : found)
        hits.push_back(hit);
}

Orvane::GameObject* PhysXRaycast::GetGameObjectForRaycastHit(const RaycastHit& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    // A collider on a child object reports the object of its rigidbody; only a collider without a
    // body reports its own object.
    if (Rigidbody* body = hit.collider->GetRigidbody())
        return &body->GetGameObject();
    return &hit.collider->GetGameObject();
}

int PhysXRaycast::BatchIntersect(const dynamic_array<BatchedRaycast>& rays, BatchedRaycastResult* results,
                                 uint32_t layerMask, bool includeDynamic, int maxCandidates, int triggerHandling,
                                 bool acceptStartInside)
{
    // The results array needs room for one entry per segment, as each segment writes at most one.
    if (maxCandidates < 1 || rays.empty() || results == nullptr)
        return 0;
    ReadLock lock(GetDynamicsScene());
    MinMaxAABB bounds = ComputeBatchAABB(rays);
    // Thick segments reach their radius beyond their ends.
    float widest = 0.0f;
    for (const BatchedRaycast& segment : rays)
    {
        const float radius = segment.GetRadius();
        // NaN and infinite radii are passed over; one infinite radius would otherwise stretch the
        // bounds of the whole batch without end.
        if (std::isfinite(radius) && radius > widest)
            widest = radius;
    }
    const Vector3f pad(kBoundsPadding + widest, kBoundsPadding + widest, kBoundsPadding + widest);
    bounds = MinMaxAABB(bounds.GetMin() - pad, bounds.GetMax() + pad);
    std::vector<PxOverlapHit> candidates(static_cast<size_t>(maxCandidates));
    std::vector<AABB> boxes(static_cast<size_t>(maxCandidates));
    // One gathering serves the whole batch, so maxCandidates limits the shapes for all segments
    // together, not for each one.
    const int count = BroadPhaseCulling(candidates.data(), boxes.data(), bounds, layerMask, includeDynamic,
                                        maxCandidates, triggerHandling);
    if (count == 0)
        return 0;
    std::vector<const PxShape*> sortedShapes;
    int written = 0;
    for (size_t i = 0; i < rays.size(); ++i)
    {
        const BatchedRaycast& segment = rays[i];
        const float radius = segment.GetRadius();
        // A zero, negative, NaN or infinite radius makes the segment an ordinary thin line.
        const bool thick = std::isfinite(radius) && radius > 0.0f;
        if (thick)
        {
            // The segment's box grown by the radius: the swept sphere reaches that far.
            const Vector3f low =
                Vector3f(std::min(segment.start.x, segment.end.x), std::min(segment.start.y, segment.end.y),
                         std::min(segment.start.z, segment.end.z)) -
                Vector3f(radius, radius, radius);
            const Vector3f high =
                Vector3f(std::max(segment.start.x, segment.end.x), std::max(segment.start.y, segment.end.y),
                         std::max(segment.start.z, segment.end.z)) +
                Vector3f(radius, radius, radius);
            const AABB grown((low + high) * 0.5f, (high - low) * 0.5f);
            bool meets = false;
            for (int c = 0; c < count && !meets; ++c)
                meets = IntersectAABBAABBInclusive(grown, boxes[static_cast<size_t>(c)]);
            if (!meets)
                continue;
        }
        else if (!IntersectAny(segment, boxes.data(), static_cast<size_t>(count)))
            continue;
        const Vector3f d = segment.end - segment.start;
        const float length = Magnitude(d);
        // Written as a negated test so that a NaN length is skipped too, before the division by
        // it.
        if (!(length > 1e-6f))
            continue;
        BatchedRaycastResult result;
        // Results are packed without gaps, so this index is the link back to the segment: if
        // segments 0 and 2 of three hit, results 0 and 1 carry indices 0 and 2 and the return
        // value is 2.
        result.index = static_cast<int>(i);
        const Vector3f unitDir = d / length;
        if (thick)
        {
            // Built by the first thick segment that gets this far and reused by the later ones.
            // The count is above zero here, so an empty list can only mean that it has not been
            // built.
            if (sortedShapes.empty())
            {
                for (int c = 0; c < count; ++c)
                    sortedShapes.push_back(candidates[static_cast<size_t>(c)].shape);
                std::sort(sortedShapes.begin(), sortedShapes.end());
            }
            CandidateSweepFilter filter(sortedShapes, layerMask, triggerHandling);
            if (SweepSphere(segment, unitDir, length, radius, filter, includeDynamic, result))
            {
                results[written++] = result;
                continue;
            }
            // The sphere already touching a surface at its start (a particle resting on it),
            // or a shape the kit cannot sweep: the segment's own line decides.
        }
        if (Intersect(Ray(segment.start, unitDir), length, candidates.data(), boxes.data(), count, result,
                      acceptStartInside))
            results[written++] = result;
    }
    return written;
}

int PhysXRaycast::BroadPhaseCulling(PxOverlapHit* candidates, AABB* boxes, const MinMaxAABB& bounds, uint32_t layerMask,
                                    bool includeDynamic, int maxCandidates, int triggerHandling)
{
    // Both arrays must hold maxCandidates entries; only the first count of them are filled.
    const int count = GetShapes(AABB(bounds), maxCandidates, candidates, layerMask, includeDynamic, triggerHandling);
    for (int i = 0; i < count; ++i)
        GetAABB(boxes[i], candidates[i]);
    return count;
}

int PhysXRaycast::GetShapes(const AABB& bounds, int maxCandidates, PxOverlapHit* out, uint32_t layerMask,
                            bool includeDynamic, int triggerHandling)
{
    PxScene* scene = GetDynamicsScene();
    if (scene == nullptr || maxCandidates < 1)
        return 0;
    CollectBroadphaseTerrain collect(out, maxCandidates, layerMask, triggerHandling);
    const Vector3f& half = bounds.GetExtent();
    PxOverlapBuffer none;
    // Static, dynamic when asked, pre-filter: the filter gathers and answers none.
    const PxU16 flags = includeDynamic ? 7 : 5;
    // The pose has a position and no rotation, so the overlap box stays aligned to the world axes
    // like the bounds it came from.
    scene->overlap(PxBoxGeometry(half.x, half.y, half.z), PxTransform(ToPx(bounds.GetCenter())), none,
                   PxQueryFilterData(flags), &collect);
    return collect.Finish();
}

void PhysXRaycast::GetAABB(AABB& out, const PxOverlapHit& candidate)
{
    // The factor 1.0 leaves the bounds at their own size; the fixed padding below is added
    // instead, so even a flat shape gets a box with some thickness.
    const PxBounds3 bounds =
        PxGeometryQuery::getWorldBounds(candidate.shape->getGeometry(), CandidatePose(candidate), 1.0f);
    const Vector3f low = FromPx(bounds.minimum);
    const Vector3f high = FromPx(bounds.maximum);
    out = AABB((low + high) * 0.5f, (high - low) * 0.5f + Vector3f(kBoundsPadding, kBoundsPadding, kBoundsPadding));
}

bool PhysXRaycast::Intersect(const Ray& ray, float maxDistance, const PxOverlapHit* candidates, const AABB* boxes,
                             int count, BatchedRaycastResult& out, bool acceptStartInside)
{
    // The direction must have unit length for maxDistance to be a real distance. For origin 0,
    // direction (0, 0, -1) and distance 4, half is (0, 0, -2): the box is centred at z = -2 and,
    // through fabs, has a z extent of 2 plus the padding.
    const Vector3f half = ray.GetDirection() * (maxDistance * 0.5f);
    const AABB rayBox(ray.GetOrigin() + half, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)) +
                                                  Vector3f(kBoundsPadding, kBoundsPadding, kBoundsPadding));
    const PxHitFlags flags = acceptStartInside ? 3 : 7;
    // The distance must be greater than this: 0 refuses a hit at distance 0, as when the ray
    // starts inside a shape, and -1 lets it through.
    const float smallest = acceptStartInside ? -1.0f : 0.0f;
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i)
    {
        const PxOverlapHit& candidate = candidates[i];
        if (candidate.shape == nullptr || !IntersectAABBAABBInclusive(rayBox, boxes[i]))
            continue;
        PxRaycastHit hit;
        if (PxGeometryQuery::raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), candidate.shape->getGeometry(),
                                     CandidatePose(candidate), maxDistance, flags, 1, &hit) == 0)
            continue;
        const float squared = SqrMagnitude(FromPx(hit.position) - ray.GetOrigin());
        auto* collider = static_cast<Collider*>(candidate.shape->userData);
        // Triggers never give batch results, whatever the trigger handling.
        if (!(hit.distance > smallest) || !(squared < best) || collider == nullptr ||
            (collider->SupportsTrigger() && collider->GetIsTrigger()))
            continue;
        out.point = FromPx(hit.position);
        out.normal = FromPx(hit.normal);
        out.colliderInstanceID = collider->GetInstanceID();
        Rigidbody* body = collider->GetRigidbody();
        out.bodyOrColliderInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
        best = squared;
    }
    // The result was written only if a hit lowered best from infinity, so a false return leaves it
    // untouched.
    return best < std::numeric_limits<float>::infinity();
}
