// The scene's queries: every query shape of the scene in order, its bounds first, then the exact
// test of its geometry (the closed-form raycast, GJK overlaps and casts), one hit per shape,
// block and touch hits sorted out as the filter says.
#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitMirror.h"
#include "Platform/Physics3D/PxExtensions.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace physx
{
namespace
{
// The longest sweep the kit takes; longer (or infinite) distances are cut to it.
constexpr float kMaxSweepDistance = 1e7f;

// Carries a pose given in frame b's parent out through a: for a shape, a is the actor's global
// pose and b the shape's local one. The order matters, since swapping them would turn the local
// offset by the wrong rotation.
PxTransform QueryCompose(const PxTransform& a, const PxTransform& b)
{
    return FromBullet(ToBullet(a) * ToBullet(b));
}

// The comparisons are closed, so boxes that share just a face still meet, and a box with no extent
// (minimum equal to maximum) works as a point.
bool BoundsMeet(const PxBounds3& a, const PxBounds3& b)
{
    return a.minimum.x <= b.maximum.x && a.maximum.x >= b.minimum.x && a.minimum.y <= b.maximum.y &&
           a.maximum.y >= b.minimum.y && a.minimum.z <= b.maximum.z && a.maximum.z >= b.minimum.z;
}

// For a shape that slides without turning, the union of its start and end boxes also encloses
// every place between, because each face of the box moves linearly. PxScene::sweep relies on this.
PxBounds3 BoundsUnion(const PxBounds3& a, const PxBounds3& b)
{
    return PxBounds3{PxVec3(std::min(a.minimum.x, b.minimum.x), std::min(a.minimum.y, b.minimum.y),
                            std::min(a.minimum.z, b.minimum.z)),
                     PxVec3(std::max(a.maximum.x, b.maximum.x), std::max(a.maximum.y, b.maximum.y),
                            std::max(a.maximum.z, b.maximum.z))};
}

// A hit type that does not derive from PxLocationHit counts as distance 0. In RunQuery this means
// the first block found stays the best (0 < 0 is false) and a block drops no touches (0 > 0 is
// false).
template<class Hit>
float DistanceOf(const Hit& hit)
{
    if constexpr (std::is_base_of_v<PxLocationHit, Hit>)
        return hit.distance;
    else
        return 0.0f;
}

// Gathers the indices of the tree's leaves a ray or a box meets. The first few stay in place, so
// a query that meets few shapes (a ray onto the ground) allocates nothing; more go to the heap.
struct LeafCollector : btDbvt::ICollide
{
    static constexpr size_t kInPlace = 16;
    int inPlace[kInPlace];
    size_t count = 0;
    std::vector<int> spilled;
    void Process(const btDbvtNode* leaf) override
    {
        // The leaf's data pointer is no address: RefreshQueryCache stores the entry's index in it,
        // and the same cast in reverse gets it back.
        const int index = static_cast<int>(reinterpret_cast<intptr_t>(leaf->data));
        if (count < kInPlace)
            inPlace[count] = index;
        else
        {
            // The 17th leaf arrives with count at 16 and spilled still empty, so the 16 kept in
            // place are copied over first. From then on spilled holds the full list and the
            // in-place array is no longer read.
            if (spilled.empty())
                spilled.assign(inPlace, inPlace + kInPlace);
            spilled.push_back(index);
        }
        ++count;
    }
    // The choice here must agree with the test in Process: up to 16 indices are read from the
    // array, more from the vector. Asking at each call instead of keeping a pointer matters, as
    // the vector moves its storage while it grows.
    int* begin() { return count <= kInPlace ? inPlace : spilled.data(); }
    int* end() { return begin() + count; }
};

// The candidates of a query: the shapes whose bounds meet the ray's segment (from, to) or the
// query's box, in scene order.
struct Candidates
{
    // Selects which of the other fields count: from and to when true, bounds when false. The
    // unused ones may stay unset.
    bool ray = false;
    btVector3 from, to;
    PxBounds3 bounds;
};

// One query over the scene's shapes. `test` fills the hit of one shape at its world pose and
// says whether there is one.
template<class Hit, class Test>
bool RunQuery(const PxScene& scene, const Candidates& where, PxHitCallback<Hit>& callback,
              const PxQueryFilterData& filterData, PxQueryFilterCallback* filter, PxHitFlags hitFlags, Test&& test)
{
    // The caller must already hold the scene's read lock, because the cache refresh and the walk
    // below use the mirror's shared entries and tree. Both results are reset first so that a
    // callback object can be used again.
    callback.hasBlock = false;
    callback.nbTouches = 0;
    // Each candidate's hit is made in a scratch slot, and the nearest block so far stays where it
    // was made: no hit is copied on its way to the callback. Hits are written field by field, and
    // a copy read back at once waits on every one of those stores (store forwarding fails), which
    // cost more than the whole query walk. The two slots are the callback's block and one local.
    Hit spare;
    // At each step one slot is free for the next candidate while the other may hold the nearest
    // block. best points into one of the two, so it stays valid for the whole call.
    Hit* const slots[2] = {&callback.block, &spare};
    int scratchSlot = 0;
    Hit* best = nullptr;
    std::vector<Hit> touches;
    // Queries are const to their callers, yet a stale cache is rebuilt on demand, hence the cast.
    SceneMirror& mirror = SceneMirror::Of(const_cast<PxScene&>(scene));
    mirror.RefreshQueryCache();
    // The broad phase: the bounds tree, then the scene's order again.
    LeafCollector found;
    if (where.ray)
        btDbvt::rayTest(mirror.queryTree.m_root, where.from, where.to, found);
    else
        mirror.queryTree.collideTV(mirror.queryTree.m_root,
                                   btDbvtVolume::FromMM(ToBullet(where.bounds.minimum), ToBullet(where.bounds.maximum)),
                                   found);
    // The tree reports leaves in an order that depends on its shape. Sorting the indices makes
    // results repeatable: equal distances go to the earlier shape, touches come out in scene
    // order, and an any-hit query stops at the first accepted shape in that order.
    std::sort(found.begin(), found.end());
    const bool statics = (filterData.flags & PxQueryFlag::eSTATIC) != 0;
    const bool dynamics = (filterData.flags & PxQueryFlag::eDYNAMIC) != 0;
    for (const int index : found)
    {
        const QueryEntry& entry = mirror.queryEntries[static_cast<size_t>(index)];
        PxRigidActor* actor = entry.actor;
        PxShape* shape = entry.shape;
        const bool dynamic = actor->getType() == PxActorType::eRIGID_DYNAMIC;
        // An actor that is not eRIGID_DYNAMIC counts as static here. With neither flag set in the
        // filter data, no shape passes and the query ends without a hit.
        if (dynamic ? !dynamics : !statics)
            continue;
        // Box queries compare against the entry's own cached bounds before any filter or exact
        // test runs; ray candidates come straight from the tree.
        if (!where.ray && !BoundsMeet(entry.bounds, where.bounds))
            continue;
        // Without a filter callback, or without the filter flags, each hit counts as a block.
        PxQueryHitType::Enum type = PxQueryHitType::eBLOCK;
        if ((filterData.flags & PxQueryFlag::ePREFILTER) != 0 && filter != nullptr)
        {
            PxHitFlags flags = hitFlags;
            // The prefilter runs before the exact test, so eNONE saves the geometry work. Its
            // answer stands as the hit's type unless a postfilter replaces it.
            type = filter->preFilter(filterData.data, shape, actor, flags);
            if (type == PxQueryHitType::eNONE)
                continue;
        }
        Hit& hit = *slots[scratchSlot];
        // The slot may still hold fields from an earlier candidate that lost, so it is built
        // afresh. This lets a test set just the fields it knows, as the overlap test does by
        // writing none.
        new (&hit) Hit();
        if (!test(*shape, entry.pose, hit))
            continue;
        hit.shape = shape;
        hit.actor = actor;
        // The shape and actor are filled in before this call, so the postfilter sees a complete
        // hit. Its answer overrides the prefilter's, and eNONE makes the hit fall through both
        // branches below.
        if ((filterData.flags & PxQueryFlag::ePOSTFILTER) != 0 && filter != nullptr)
            type = filter->postFilter(filterData.data, hit);
        // Any hit ends an any-hit query as its block; otherwise no-block makes blocks touches.
        if ((filterData.flags & PxQueryFlag::eANY_HIT) != 0 && type != PxQueryHitType::eNONE)
            type = PxQueryHitType::eBLOCK;
        else if ((filterData.flags & PxQueryFlag::eNO_BLOCK) != 0 && type == PxQueryHitType::eBLOCK)
            type = PxQueryHitType::eTOUCH;
        if (type == PxQueryHitType::eBLOCK)
        {
            // The strict comparison keeps the earlier shape on a tie. For example, blocks at 5, 3
            // and 7: the 5 is made in slot 0, the 3 in slot 1 and becomes best, the 7 in slot 0
            // again, where it loses and is overwritten by whatever comes next.
            if (best == nullptr || DistanceOf(hit) < DistanceOf(*best))
            {
                // The new block keeps its slot; the next candidate takes the other one.
                best = &hit;
                scratchSlot = 1 - scratchSlot;
            }
            // An any-hit query stops here, so its block is the first accepted one and not
            // necessarily the nearest.
            if ((filterData.flags & PxQueryFlag::eANY_HIT) != 0)
                break;
        }
        else if (type == PxQueryHitType::eTOUCH)
            touches.push_back(hit);
    }
    const bool hasBlock = best != nullptr;
    // Touches are trimmed after the walk, since a nearer block can turn up after a farther touch
    // was stored. With the block at 4, touches at 2 and 4 stay and one at 6 goes.
    if (hasBlock)
        std::erase_if(touches, [&](const Hit& touch) { return DistanceOf(touch) > DistanceOf(*best); });
    bool delivered = false;
    // Touches go out in batches of at most maxNbTouches. Five touches with room for two give
    // batches of 2, 2 and 1, the last one sent after the loop. A caller with no touch buffer gets
    // none of them.
    if (callback.touches != nullptr && callback.maxNbTouches > 0)
    {
        bool going = true;
        for (const Hit& touch : touches)
        {
            callback.touches[callback.nbTouches++] = touch;
            delivered = true;
            if (callback.nbTouches < callback.maxNbTouches)
                continue;
            // A full buffer is handed over at once. When the callback answers false, the loop
            // stops with nbTouches left at the size of that batch, and the remainder below is not
            // sent.
            going = callback.processTouches(callback.touches, callback.nbTouches);
            if (!going)
                break;
            callback.nbTouches = 0;
        }
        // The count is not reset after this last batch, so a callback that merely wants the buffer
        // can read nbTouches once the query returns.
        if (going && callback.nbTouches > 0)
            callback.processTouches(callback.touches, callback.nbTouches);
    }
    // The callback's block served as a scratch slot, so without a block it may hold a rejected
    // candidate or a touch. It is rebuilt empty; with a block, it is copied only if the winner was
    // made in the local slot.
    if (!hasBlock)
        new (&callback.block) Hit();
    else if (best != &callback.block)
        callback.block = *best;
    // Set after the touches went out, so hasBlock still reads false inside processTouches and is
    // final by the time finalizeQuery runs.
    callback.hasBlock = hasBlock;
    callback.finalizeQuery();
    // Touches count towards the result only when they reached the caller's buffer: a query that
    // found touches alone but had no buffer returns false.
    return hasBlock || delivered;
}

// The caller owns the shape returned. Null means that the geometry has no Bullet shape or that its
// shape is not convex, as with triangle meshes, which need the per-triangle paths.
std::unique_ptr<btConvexShape> ConvexOf(const PxGeometry& geometry)
{
    std::unique_ptr<btCollisionShape> shape = MakeCollisionShape(geometry);
    if (shape == nullptr || !shape->isConvex())
        return nullptr;
    // Ownership passes from the base pointer to the convex one; the isConvex test above is what
    // makes the static cast valid.
    return std::unique_ptr<btConvexShape>(static_cast<btConvexShape*>(shape.release()));
}

bool IsTriangleGeometry(const PxGeometry& geometry)
{
    return geometry.type == PxGeometryType::eTRIANGLEMESH || geometry.type == PxGeometryType::eHEIGHTFIELD;
}

// The world box's corners carried into the pose's frame, boxed again.
void LocalBox(const btTransform& pose, const btVector3& lo, const btVector3& hi, btVector3& localLo, btVector3& localHi)
{
    // The box starts inside out, so the first corner sets both ends.
    localLo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    localHi = -localLo;
    for (int i = 0; i < 8; ++i)
    {
        // The three low bits of i choose the corner: i = 5 (binary 101) takes hi.x, lo.y and hi.z.
        const btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        // Under a rotation the new box is larger than the old one seen from that frame. That is
        // harmless to the result, as it serves just to gather candidate triangles.
        const btVector3 local = pose.invXform(corner);
        localLo.setMin(local);
        localHi.setMax(local);
    }
}

// Every triangle of a mesh or field at its pose near the world box, as a world triangle shape.
void ForEachWorldTriangle(const PxGeometry& geometry, const btTransform& pose, const btVector3& lo, const btVector3& hi,
                          const std::function<void(btTriangleShape&, PxU32)>& fn)
{
    // The visitors work in the geometry's own frame, so the world box goes in there and the
    // triangles found come back out through the pose. The triangle given to fn lives on the stack
    // for that one call; fn must not keep its address.
    btVector3 localLo, localHi;
    LocalBox(pose, lo, hi, localLo, localHi);
    const TriangleVisitor visit = [&](const btVector3* t, PxU32 face)
    {
        btTriangleShape triangle(pose(t[0]), pose(t[1]), pose(t[2]));
        // Bullet gives convex shapes a collision margin by default, which would thicken the
        // triangle and report contacts early.
        triangle.setMargin(0.0f);
        fn(triangle, face);
    };
    // Any geometry that is not a triangle mesh is treated as a height field, so callers check
    // IsTriangleGeometry first.
    if (geometry.type == PxGeometryType::eTRIANGLEMESH)
        ForEachMeshTriangle(geometry, localLo, localHi, visit);
    else
        ForEachFieldTriangle(geometry, localLo, localHi, visit);
}

// The swept convex against one convex target: distance 0 when they already overlap, else the
// first contact along the sweep, if any within the distance.
bool SweepConvex(const btConvexShape& swept, const btTransform& from, const btVector3& dir, PxReal distance,
                 const btConvexShape& target, const btTransform& at, PxSweepHit& hit);

// The swept convex against a mesh or field: the nearest of its triangles', with that face.
bool SweepTriangles(const btConvexShape& swept, const btTransform& from, const btVector3& dir, PxReal distance,
                    const PxGeometry& geometry, const btTransform& at, PxSweepHit& hit)
{
    // The search box joins the convex's boxes at both ends of the sweep, so triangles met partway
    // are gathered as well.
    btTransform to = from;
    to.setOrigin(from.getOrigin() + dir * distance);
    btVector3 lo, hi, lo2, hi2;
    swept.getAabb(from, lo, hi);
    swept.getAabb(to, lo2, hi2);
    lo.setMin(lo2);
    hi.setMax(hi2);
    bool found = false;
    ForEachWorldTriangle(geometry, at, lo, hi,
                         [&](btTriangleShape& triangle, PxU32 face)
                         {
                             PxSweepHit one;
                             // The triangle's corners are already in world space, hence the
                             // identity as its transform.
                             if (!SweepConvex(swept, from, dir, distance, triangle, btTransform::getIdentity(), one))
                                 return;
                             // On equal distances the triangle visited first keeps the hit.
                             if (found && one.distance >= hit.distance)
                                 return;
                             // The copy overwrites the whole hit, so the face index has to be set
                             // after it. When no triangle is met, hit is left as it came in.
                             hit = one;
                             hit.faceIndex = face;
                             found = true;
                         });
    return found;
}

bool SweepShape(const btConvexShape& swept, const PxTransform& start, const PxVec3& unitDir, PxReal distance,
                const PxShape& shape, const PxTransform& pose, PxSweepHit& hit)
{
    const btTransform from = ToBullet(start);
    const btTransform at = ToBullet(pose);
    const btVector3 dir = ToBullet(unitDir);
    // Meshes and fields have to branch off here, since ConvexOf gives null for them and they would
    // then count as missed.
    if (IsTriangleGeometry(shape.getGeometry()))
        return SweepTriangles(swept, from, dir, distance, shape.getGeometry(), at, hit);
    std::unique_ptr<btConvexShape> target = ConvexOf(shape.getGeometry());
    if (target == nullptr)
        return false;
    return SweepConvex(swept, from, dir, distance, *target, at, hit);
}

bool SweepConvex(const btConvexShape& swept, const btTransform& from, const btVector3& dir, PxReal distance,
                 const btConvexShape& target, const btTransform& at, PxSweepHit& hit)
{
    // Overlap at the start is settled before the cast. There is no single contact point then, so
    // the position is zero and ePOSITION stays out of the flags, while the normal points straight
    // back along the sweep.
    if (ConvexOverlap(swept, from, target, at))
    {
        hit.distance = 0.0f;
        hit.position = PxVec3();
        hit.normal = FromBullet(-dir);
        hit.flags = PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE;
        return true;
    }
    // The rotation stays that of the start; just the origin moves, so the cast is a pure
    // translation.
    btTransform to = from;
    to.setOrigin(from.getOrigin() + dir * distance);
    btVoronoiSimplexSolver simplex;
    btGjkConvexCast cast(&swept, &target, &simplex);
    btConvexCast::CastResult result;
    // The target stands still, so its two transforms are the same. Writing the test as !(fraction
    // <= 1) also turns away a fraction that is not a number.
    if (!cast.calcTimeOfImpact(from, to, at, at, result) || !(result.m_fraction <= 1.0f))
        return false;
    btVector3 normal = result.m_normal;
    // A zero normal is left as it is, since normalising it would divide by zero.
    if (normal.length2() > 0.0f)
        normal.normalize();
    // The reported normal faces against the motion, whichever side the cast gave it for.
    if (normal.dot(dir) > 0.0f)
        normal = -normal;
    // The fraction is a share of the whole sweep: 0.25 of a distance of 8 gives a hit at 2.
    hit.distance = std::max(0.0f, result.m_fraction * distance);
    hit.position = FromBullet(result.m_hitPoint);
    hit.normal = FromBullet(normal);
    hit.flags = PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE;
    return true;
}

bool OverlapShape(const btConvexShape& query, const PxTransform& queryPose, const PxShape& shape,
                  const PxTransform& pose)
{
    if (IsTriangleGeometry(shape.getGeometry()))
    {
        const btTransform at = ToBullet(queryPose);
        btVector3 lo, hi;
        query.getAabb(at, lo, hi);
        bool touching = false;
        ForEachWorldTriangle(shape.getGeometry(), ToBullet(pose), lo, hi,
                             [&](btTriangleShape& triangle, PxU32) {
                                 // The visitor has no way to stop the walk, so after the first
                                 // contact the remaining triangles are still visited but skip the
                                 // GJK test.
                                 touching = touching || ConvexOverlap(query, at, triangle, btTransform::getIdentity());
                             });
        return touching;
    }
    std::unique_ptr<btConvexShape> target = ConvexOf(shape.getGeometry());
    // A geometry with neither triangles nor a convex shape never overlaps.
    return target != nullptr && ConvexOverlap(query, ToBullet(queryPose), *target, ToBullet(pose));
}

// Cuts a sweep's distance to 0..1e7: -3 gives 0, 2e7 and infinity give 1e7. Not-a-number and
// negative infinity fail the comparison with 0 and give 0.
float SweepLength(PxReal distance)
{
    return std::isfinite(distance) ? std::clamp(distance, 0.0f, kMaxSweepDistance)
                                   : (distance > 0.0f ? kMaxSweepDistance : 0.0f);
}
} // namespace

bool PxScene::raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall,
                      PxHitFlags hitFlags, const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    // The lock comes before RunQuery because that may rebuild the cache, and it is held until the
    // hits, filters and callbacks are done.
    SceneReadLock lock(*this);
    const float length = std::isfinite(distance) ? std::max(distance, 0.0f) : std::numeric_limits<float>::max();
    Candidates where;
    // The length picks the broad phase: 0 looks up shapes around the origin point, 50 walks the
    // tree along the segment, and 1e9 or infinity takes the all-embracing box. The exact raycast
    // gets the uncut length in each case.
    if (length < 1e-6f)
        where.bounds = PxBounds3{origin, origin}; // a point: the tree's ray test needs a direction
    else if (length <= kMaxSweepDistance)
    {
        where.ray = true;
        where.from = ToBullet(origin);
        where.to = ToBullet(origin) + ToBullet(unitDir) * length;
    }
    else
    {
        // Beyond the kit's reach every shape is a candidate.
        const float big = std::numeric_limits<float>::max();
        where.bounds = PxBounds3{PxVec3(-big, -big, -big), PxVec3(big, big, big)};
    }
    return RunQuery(*this, where, hitCall, filterData, filterCall, hitFlags,
                    [&](const PxShape& shape, const PxTransform& pose, PxRaycastHit& hit)
                    {
                        // Straight into the query's hit: a miss writes nothing.
                        return PxGeometryQuery::raycast(origin, unitDir, shape.getGeometry(), pose, length, hitFlags, 1,
                                                        &hit) != 0;
                    });
}

bool PxScene::sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance,
                    PxSweepCallback& hitCall, PxHitFlags hitFlags, const PxQueryFilterData& filterData,
                    PxQueryFilterCallback* filterCall, PxReal) const
{
    // Only a convex geometry can be swept. For others the call ends here with the callback
    // untouched, so finalizeQuery does not run. The shape is built before the lock is taken, which
    // keeps that work out of the locked part.
    std::unique_ptr<btConvexShape> swept = ConvexOf(geometry);
    if (swept == nullptr)
        return false;
    SceneReadLock lock(*this);
    // The cut length is used for the end pose and the exact test alike, so the broad phase covers
    // just what the cast can reach.
    const float length = SweepLength(distance);
    const PxTransform end(
        PxVec3(pose.p.x + unitDir.x * length, pose.p.y + unitDir.y * length, pose.p.z + unitDir.z * length), pose.q);
    Candidates where;
    where.bounds = BoundsUnion(PxGeometryQuery::getWorldBounds(geometry, pose, 1.0f),
                               PxGeometryQuery::getWorldBounds(geometry, end, 1.0f));
    return RunQuery(*this, where, hitCall, filterData, filterCall, hitFlags,
                    [&](const PxShape& shape, const PxTransform& shapePose, PxSweepHit& hit)
                    { return SweepShape(*swept, pose, unitDir, length, shape, shapePose, hit); });
}

bool PxScene::overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                      const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall) const
{
    // As with sweeps, a geometry without a convex shape returns false before the callback is
    // touched.
    std::unique_ptr<btConvexShape> query = ConvexOf(geometry);
    if (query == nullptr)
        return false;
    SceneReadLock lock(*this);
    Candidates where;
    where.bounds = PxGeometryQuery::getWorldBounds(geometry, pose, 1.0f);
    // The test leaves the hit alone, so an overlap hit carries the shape and actor that RunQuery
    // fills in. The hit flags are 0 because there is nothing to select.
    return RunQuery(*this, where, hitCall, filterData, filterCall, 0,
                    [&](const PxShape& shape, const PxTransform& shapePose, PxOverlapHit&)
                    { return OverlapShape(*query, pose, shape, shapePose); });
}

// ---- The query cache ----

void SceneMirror::RefreshQueryCache()
{
    // The flag is cleared before the rebuild, so a change marked while it runs is left for the
    // next query. Poses and bounds are copied into the cache, so a moved actor or changed shape
    // shows up in queries once queryDirty has been set.
    if (!queryDirty.exchange(false, std::memory_order_acq_rel))
        return;
    // Entries and tree are emptied together: the leaves hold indices into queryEntries and would
    // point at the wrong shapes otherwise.
    queryEntries.clear();
    queryTree.clear();
    std::vector<PxShape*> shapes;
    for (PxActor* base : scene.m_Actors)
    {
        // Actors that are not rigid have no shapes to query and yield null here.
        auto* actor = dynamic_cast<PxRigidActor*>(base);
        if (actor == nullptr)
            continue;
        // One vector serves all the actors, so its storage is reused from one to the next.
        shapes.resize(actor->getNbShapes());
        actor->getShapes(shapes.data(), static_cast<PxU32>(shapes.size()));
        for (PxShape* shape : shapes)
        {
            if ((shape->getFlags() & PxShapeFlag::eSCENE_QUERY_SHAPE) == 0)
                continue;
            const PxTransform pose = QueryCompose(actor->getGlobalPose(), shape->getLocalPose());
            const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(shape->getGeometry(), pose, 1.0f);
            // Taken before the push, so it is the new entry's own position. The first entry gets
            // 0, stored as a null data pointer, which LeafCollector reads back as a plain 0.
            const auto index = static_cast<intptr_t>(queryEntries.size());
            queryEntries.push_back(QueryEntry{shape, actor, pose, bounds});
            queryTree.insert(btDbvtVolume::FromMM(ToBullet(bounds.minimum), ToBullet(bounds.maximum)),
                             reinterpret_cast<void*>(index));
        }
    }
}

// ---- The query lock ----

namespace
{
// The scene whose lock this thread holds for reading, and how deep.
thread_local const PxScene* t_ReadScene = nullptr;
thread_local int t_ReadDepth = 0;
} // namespace

// When this thread already holds the scene's lock, the guard takes nothing and m_Locked is not
// set. That lets a query run between lockRead and unlockRead, or from a filter callback, without
// locking twice.
SceneReadLock::SceneReadLock(const PxScene& scene)
{
    if (t_ReadScene == &scene && t_ReadDepth > 0)
        return;
    m_Locked = &SceneMirror::Of(const_cast<PxScene&>(scene)).queryLock;
    m_Locked->lock();
    // Recorded after the lock is held, so that guards and lockRead calls further down this thread
    // see it as the owner.
    t_ReadScene = &scene;
    t_ReadDepth = 1;
}

SceneReadLock::~SceneReadLock()
{
    // A nested guard took no lock, so it must release none; the outer holder still needs it.
    if (m_Locked == nullptr)
        return;
    m_Locked->unlock();
    t_ReadScene = nullptr;
    t_ReadDepth = 0;
}

// Pairs with unlockRead and may be nested. Calling it twice takes the queryLock once with a depth
// of 2, and the lock is given back at the second unlockRead.
void PxScene::lockRead() const
{
    if (t_ReadScene == this && t_ReadDepth > 0)
    {
        ++t_ReadDepth;
        return;
    }
    m_Mirror->queryLock.lock();
    t_ReadScene = this;
    t_ReadDepth = 1;
}

void PxScene::unlockRead() const
{
    // A call from a thread that does not hold this scene's lock does nothing.
    if (t_ReadScene != this || t_ReadDepth == 0)
        return;
    // An inner unlock just lowers the depth; the outermost one goes on to release.
    if (--t_ReadDepth > 0)
        return;
    t_ReadScene = nullptr;
    m_Mirror->queryLock.unlock();
}

// ---- Sweeps of a body's own shapes ----

namespace
{
// Every query shape of the actor swept from its place, the hits gathered as one sweep's.
struct BodySweepCollector
{
    std::vector<PxSweepHit> touches;
    std::vector<PxU32> touchShapes;
    PxSweepHit block;
    PxU32 blockShape = 0;
    bool hasBlock = false;
};

// The index given to fn is the shape's place in the actor's full shape list, not its rank among
// the query shapes: if shape 1 of three lacks the flag, fn sees 0 and 2. Callers hand this index
// out as the shape index.
template<class Fn>
void ForEachSweptShape(const PxRigidActor& actor, Fn&& fn)
{
    std::vector<PxShape*> shapes(actor.getNbShapes());
    actor.getShapes(shapes.data(), static_cast<PxU32>(shapes.size()));
    for (PxU32 i = 0; i < shapes.size(); ++i)
        if ((shapes[i]->getFlags() & PxShapeFlag::eSCENE_QUERY_SHAPE) != 0)
            fn(i, *shapes[i], QueryCompose(actor.getGlobalPose(), shapes[i]->getLocalPose()));
}

struct CollectAll : PxSweepCallback
{
    // The buffer must have room for 128 hits, as the batch in linearSweepMultiple does.
    explicit CollectAll(PxSweepHit* buffer) : PxSweepCallback(buffer, 128) {}
    bool processTouches(const PxSweepHit* hits, PxU32 count) override
    {
        // The hits are copied because RunQuery fills the same buffer again for the next batch.
        // Returning true asks it to go on, so the number of touches is not limited by the buffer.
        found.insert(found.end(), hits, hits + count);
        return true;
    }
    std::vector<PxSweepHit> found;
};
} // namespace

// Sweeps each query shape on its own and keeps the nearest block of them all. Without a block,
// closestHit and shapeIndex stay as the caller left them. The actor's own shapes are candidates
// like any others unless the filtering drops them.
bool PxRigidBodyExt::linearSweepSingle(PxRigidActor& actor, const PxScene& scene, const PxVec3& unitDir,
                                       PxReal distance, PxHitFlags outputFlags, PxSweepHit& closestHit,
                                       PxU32& shapeIndex, const PxQueryFilterData& filterData,
                                       PxQueryFilterCallback* filterCall, const void*, PxReal inflation)
{
    bool found = false;
    ForEachSweptShape(actor,
                      [&](PxU32 index, const PxShape& shape, const PxTransform& pose)
                      {
                          PxSweepBuffer buffer;
                          // The block is checked apart from the return value, since a sweep can
                          // also return true for touches alone.
                          if (!scene.sweep(shape.getGeometry(), pose, unitDir, distance, buffer, outputFlags,
                                           filterData, filterCall, inflation) ||
                              !buffer.hasBlock)
                              return;
                          // On equal distances the shape with the lower index wins.
                          if (!found || buffer.block.distance < closestHit.distance)
                          {
                              closestHit = buffer.block;
                              shapeIndex = index;
                          }
                          found = true;
                      });
    return found;
}

PxI32 PxRigidBodyExt::linearSweepMultiple(PxRigidActor& actor, const PxScene& scene, const PxVec3& unitDir,
                                          PxReal distance, PxHitFlags outputFlags, PxSweepHit* touchHitBuffer,
                                          PxU32* touchHitShapeIndices, PxU32 touchHitBufferSize, PxSweepHit& block,
                                          PxI32& blockingShapeIndex, bool& overflow,
                                          const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall,
                                          const void*, PxReal inflation)
{
    // Both outputs are set before the sweeps; the index of -1 also serves below as the sign that
    // block has not been written yet.
    overflow = false;
    blockingShapeIndex = -1;
    std::vector<PxSweepHit> touches;
    std::vector<PxU32> indices;
    ForEachSweptShape(actor,
                      [&](PxU32 index, const PxShape& shape, const PxTransform& pose)
                      {
                          // A fresh batch and collector for each shape keep its hits and block
                          // apart from those of the shapes before.
                          PxSweepHit batch[128];
                          CollectAll collect(batch);
                          scene.sweep(shape.getGeometry(), pose, unitDir, distance, collect, outputFlags, filterData,
                                      filterCall, inflation);
                          for (const PxSweepHit& hit : collect.found)
                          {
                              // touches and indices grow in step: entry i of one belongs to entry
                              // i of the other.
                              touches.push_back(hit);
                              indices.push_back(index);
                          }
                          if (collect.hasBlock && (blockingShapeIndex < 0 || collect.block.distance < block.distance))
                          {
                              block = collect.block;
                              blockingShapeIndex = static_cast<PxI32>(index);
                          }
                      });
    // Each sweep trimmed its touches against its own block alone. Here they are trimmed against
    // the nearest block of all shapes: if shape 0 touched something at 6 without a block and shape
    // 1 is blocked at 4, the touch at 6 goes.
    if (blockingShapeIndex >= 0)
    {
        std::vector<PxSweepHit> kept;
        std::vector<PxU32> keptIndices;
        for (size_t i = 0; i < touches.size(); ++i)
            if (touches[i].distance <= block.distance)
            {
                kept.push_back(touches[i]);
                keptIndices.push_back(indices[i]);
            }
        touches.swap(kept);
        indices.swap(keptIndices);
    }
    // More touches than the buffer holds: the buffer keeps the first ones and the count is
    // negative, as the caller's sign of an overflow.
    const size_t written = std::min<size_t>(touches.size(), touchHitBuffer != nullptr ? touchHitBufferSize : 0);
    for (size_t i = 0; i < written; ++i)
    {
        touchHitBuffer[i] = touches[i];
        // The index array is optional; when given, it needs room for as many entries as the hit
        // buffer.
        if (touchHitShapeIndices != nullptr)
            touchHitShapeIndices[i] = indices[i];
    }
    // A null buffer counts as size 0, so a single touch is already an overflow. The block and its
    // shape index are valid in this case too.
    if (touches.size() > written)
    {
        overflow = true;
        return -1;
    }
    return static_cast<PxI32>(written);
}
} // namespace physx
