/*
 * Bounces particles off the surfaces they meet in a step: planes taken from transforms, or
 * colliders found by 3D or 2D physics queries. Allocate builds the planes in world space, and
 * Cache then brings them into local space where the simulation uses it. Update first records one
 * surface for each particle through PlaneCollision or WorldCollision, and PerformPlaneCollisions
 * then bounces, kills or skips the particle. With a quality of 1 or more, a ray budget limits the
 * queries, a cursor in the state moves the traced slice along, and the plane cache serves the
 * remaining particles.
 */
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleSystemSubEmitters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Below 0 becomes 0, above the top the top; a non-finite scalar takes the default first.
void ClampScalar(MinMaxCurve& curve, float top, float fallback)
{
    // The finite test runs before the clamp because std::clamp would pass a NaN through.
    curve.SetScalar(std::clamp(FiniteOr(curve.GetScalar(), fallback), 0.0f, top));
}
// Serves as the plane distance of "no surface"; PerformPlaneCollisions compares against this exact
// value.
constexpr float kNoSurface = std::numeric_limits<float>::max();
// 2^-23: a movement this nearly parallel to a plane never reaches it.
constexpr float kParallelEpsilon = 1.1920929e-7f;
// How far off a collider's surface a particle is put back.
constexpr float kWorldContactOffset = 0.00001f;

// Scales the distance along with the normal, so the plane stays where it was. Normal (0, 2, 0)
// with distance -6 becomes (0, 1, 0) with -3, which is y = 3 both times.
Plane NormalizedPlane(const Vector3f& normal, float distance)
{
    float invLength = 0.0f;
    const Vector3f n = NormalizeRobust(normal, invLength);
    return Plane(n, distance * invLength);
}
} // namespace

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), m_Type(kCollisionPlanes), m_CollisionMode(kCollisionMode3D), m_MinKillSpeed(0.0f),
      m_RadiusScale(1.0f), m_CollidesWithDynamic(true), m_InteriorCollisions(true), m_MaxCollisionShapes(256),
      m_CollidesWith(~0u), m_Quality(0), m_VoxelSize(0.5f), m_CollisionMessages(false)
{
    // With these three defaults a bounce mirrors the velocity, loses no speed and costs no
    // lifetime.
    m_Dampen.SetScalar(0.0f);
    m_Bounce.SetScalar(1.0f);
    m_EnergyLossOnCollision.SetScalar(0.0f);
}

void CollisionModule::CheckConsistency()
{
    ClampScalar(m_Dampen, 1.0f, 0.0f);
    ClampScalar(m_Bounce, 2.0f, 1.0f);
    ClampScalar(m_EnergyLossOnCollision, 1.0f, 0.0f);
    // The lower bound keeps the radius from reaching zero for a particle that has a size.
    m_RadiusScale = std::max(FiniteOr(m_RadiusScale, 1.0f), 0.01f);
}

void CollisionModule::ResetSeed(const ParticleSystemReadOnlyState& roState)
{
    // A seed of 0 stands for "not set" and takes a global one, so such systems do not share a
    // fixed sequence.
    m_Random.SetSeed(roState.randomSeed != 0 ? roState.randomSeed : GetGlobalRandomSeed());
}

void CollisionModule::Allocate(const ParticleSystemReadOnlyState&, ParticleSystemState& st) const
{
    // Cleared for the world type too, so planes from an earlier type do not linger.
    st.collisionPlanes.clear();
    if (m_Type != kCollisionPlanes)
        return;
    for (const PPtr<Transform>& slot : m_Planes)
    {
        Transform* transform = slot;
        if (transform == nullptr)
            continue;
        // The plane passes through the transform's position and faces its up axis. An unrotated
        // transform at (0, 3, 0) gives normal (0, 1, 0) and distance -3, so a particle at y = 3.2
        // lies 0.2 in front.
        const Vector3f normal = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        st.collisionPlanes.push_back(NormalizedPlane(normal, -Dot(normal, transform->GetPosition())));
    }
}

// Rewrites the planes in place, so it must run once after each Allocate; a second run would
// transform them again.
void CollisionModule::Cache(const ParticleSystemReadOnlyState& ro, ParticleSystemState& st) const
{
    if (m_Type != kCollisionPlanes || !ro.useLocalSpace)
        return;
    const Matrix4x4f& m = st.worldToLocal;
    for (Plane& plane : st.collisionPlanes)
    {
        // The point of the plane nearest the origin, which holds because Allocate made the normal
        // unit length. Point and normal are transformed separately, and the distance is worked out
        // anew from both.
        const Vector3f point = -plane.distance * plane.normal;
        const Vector3f normal = m.MultiplyVector3(plane.normal);
        const Vector3f local = m.MultiplyPoint3(point);
        plane = NormalizedPlane(normal, -Dot(normal, local));
    }
}

void CollisionModule::FreeCache(ParticleSystemState& st)
{
    st.collisionPlanes.clear_dealloc();
}

// ---- the step ---------------------------------------------------------------------

// The surface one particle meets this step; a distance of the largest float means none.
struct CollisionModule::ColliderInfo
{
    // Given in the simulation's space, so it can be used directly with particle positions.
    Plane plane;
    // The surface was hit by this step's own ray from the previous to the current position.
    bool exact;
    // -1 after a reset and 0 for a transform plane; world surfaces carry the ids reported by the
    // query.
    int colliderInstanceID;
    int receiverInstanceID;
};

// The working data of one step. The surfaces are indexed like the particles, and the three
// counters tell Update whether there is anything to respond to.
struct CollisionModule::CollisionInfo
{
    uint32_t numRaycasts = 0;
    uint32_t numCached = 0;
    uint32_t numPlaneContacts = 0;
    dynamic_array<ColliderInfo> colliders{kMemTempAlloc};
};

namespace
{
template<class Info>
void ResetCollisionSurface(Info& info, bool exact)
{
    info.plane = Plane(Vector3f(0.0f, 0.0f, 0.0f), kNoSurface);
    info.exact = exact;
    info.colliderInstanceID = -1;
    info.receiverInstanceID = -1;
}

bool IsFiniteCollisionVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Assumes that the position has already been advanced by this step's total velocity, and takes
// that movement back.
Vector3f PreviousCollisionPosition(const ParticleSystemParticles& ps, size_t i, float dt)
{
    return ps.position[i] - (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
}
} // namespace

void CollisionModule::Update(ParticleSystem& system, ParticleSystemParticles& ps, size_t first, float dt,
                             ParticleSystemKillFunction kill)
{
    const size_t count = ps.array_size();
    if (first >= count)
        return;
    // Must come before the response, which asks the particles whether to record events.
    ps.SetUsesCollisionEvents(m_CollisionMessages);
    ParticleSystemState& st = system.GetState();

    CollisionStepParameters params;
    params.radiusScale = m_RadiusScale;
    params.minKillSpeedSqr = m_MinKillSpeed * m_MinKillSpeed;
    params.useCache = m_Quality >= 1;
    // At most one of the two interfaces is set, and QueryBatch picks its path by that.
    params.raycast = m_CollisionMode == kCollisionMode3D ? GetRaycastInterface() : nullptr;
    params.physics2D = m_CollisionMode == kCollisionMode2D ? GetIPhysics2D() : nullptr;
    params.rayBudget = uint32_t(std::max(st.rayBudget, 0));
    // A cursor past the last particle wraps to the start of the range, and one before the range is
    // raised to it.
    params.rayStart = st.collisionCursor < count ? std::max<size_t>(st.collisionCursor, first) : first;
    params.voxelSize = m_VoxelSize;
    params.dt = dt;

    CollisionInfo info;
    // Left uninitialised: the chosen collision pass writes every entry from first on, and entries
    // below it are not read.
    info.colliders.resize_uninitialized(count);
    if (m_Type == kCollisionPlanes)
        PlaneCollision(st, ps, first, params, info);
    else if (params.raycast != nullptr || params.physics2D != nullptr)
        WorldCollision(system, ps, first, params, info);

    // The slice moves on by the budget; the budget left is what later steps of the frame trace.
    const uint64_t nextCursor = uint64_t(params.rayStart) + params.rayBudget;
    st.collisionCursor = uint32_t(std::min<uint64_t>(nextCursor, std::numeric_limits<uint32_t>::max()));
    st.rayBudget = params.rayBudget > info.numRaycasts ? int(params.rayBudget - info.numRaycasts) : 0;

    // Also keeps the response from reading unwritten surfaces when the physics interface is
    // absent, since all counters are then 0.
    if (info.numRaycasts + info.numCached + info.numPlaneContacts != 0)
    {
        PerformPlaneCollisions(system, ps, first, params, info, kill);
        if (ps.GetUsesCollisionEvents())
            ps.collisionEvents.SortCollisionEventThreadArray();
    }
}

// Tests particles against the planes in the order of their slots and counts the contacts, so a
// step without any skips the response.
void CollisionModule::PlaneCollision(const ParticleSystemState& st, const ParticleSystemParticles& ps, size_t first,
                                     const CollisionStepParameters& params, CollisionInfo& info)
{
    const size_t count = ps.array_size();
    for (size_t i = first; i < count; ++i)
    {
        ColliderInfo& collider = info.colliders[i];
        ResetCollisionSurface(collider, false);
        // Half the size times the scale: size 2 with scale 0.5 gives a radius of 0.5.
        const float r = ps.size[i] * 0.5f * params.radiusScale;
        // The first plane the particle touches (dist <= r) is the one it collides with.
        for (const Plane& plane : st.collisionPlanes)
        {
            if (Dot(plane.normal, ps.position[i]) + plane.distance <= r)
            {
                collider.plane = plane;
                collider.colliderInstanceID = 0;
                collider.receiverInstanceID = 0;
                ++info.numPlaneContacts;
                break;
            }
        }
    }
}

// Traces a slice of the particles and takes the rest from the plane cache. Without the cache the
// slice is the whole range and the budget does not shorten it.
void CollisionModule::WorldCollision(ParticleSystem& system, const ParticleSystemParticles& ps, size_t first,
                                     const CollisionStepParameters& params, CollisionInfo& info)
{
    const size_t count = ps.array_size();
    const bool local = system.GetReadOnlyState().useLocalSpace;
    const ParticleSystemState& st = system.GetState();
    const size_t sliceStart = params.useCache ? params.rayStart : first;
    // The sum is made in 64 bits so that a large budget cannot wrap around. The end never lies
    // before the start, because rayStart is below the particle count.
    const size_t sliceEnd =
        params.useCache ? size_t(std::min<uint64_t>(count, uint64_t(params.rayStart) + params.rayBudget)) : count;
    const size_t sliceLength = sliceEnd > sliceStart ? sliceEnd - sliceStart : 0;
    info.numRaycasts = uint32_t(sliceLength);
    info.numCached = uint32_t((count - first) - sliceLength);

    // The slice's thick rays, in world space.
    const float cachedRayLength = std::max(params.voxelSize, 4.0f * params.voxelSize);
    dynamic_array<BatchedRaycast> rays(kMemTempAlloc);
    rays.resize_uninitialized(sliceLength);
    for (size_t k = 0; k < sliceLength; ++k)
    {
        const size_t i = sliceStart + k;
        const Vector3f previous = PreviousCollisionPosition(ps, i, params.dt);
        Vector3f to = ps.position[i];
        if (params.useCache)
        {
            const Vector3f moved = ps.position[i] - previous;
            const float length = Magnitude(moved);
            // A particle that did not move gets a zero direction, and its ray has no length.
            const Vector3f direction = length > 0.0f ? moved / length : Vector3f(0.0f, 0.0f, 0.0f);
            to = previous + direction * cachedRayLength;
        }
        Vector3f from = previous;
        if (local)
        {
            // Physics works in world space, so a locally simulated path is converted before the
            // query.
            from = st.localToWorld.MultiplyPoint3(from);
            to = st.localToWorld.MultiplyPoint3(to);
        }
        // The ray is numbered by its place in the slice, which is added to sliceStart when the hit
        // comes back.
        rays[k] = BatchedRaycast::Thick(uint32_t(k), from, to, ps.size[i] * 0.5f * params.radiusScale);
        // Every entry starts without a surface, so rays that hit nothing need no handling. Only an
        // uncached ray covers just this step's movement, and only that one may count as exact.
        ResetCollisionSurface(info.colliders[i], !params.useCache);
    }

    // One batched query; both kinds of result read the same way afterwards.
    dynamic_array<QueryHit> hits(kMemTempAlloc);
    if (sliceLength != 0)
        QueryBatch(rays, params, hits);
    for (const QueryHit& hit : hits)
    {
        // A result naming no ray of the slice, or with non-finite values, says nothing usable.
        if (hit.index >= sliceLength || !IsFiniteCollisionVector(hit.point) || !IsFiniteCollisionVector(hit.normal))
            continue;
        Vector3f point = hit.point;
        Vector3f normal = hit.normal;
        if (local)
        {
            // Hits come back in world space and return to the space of the particle positions.
            point = st.worldToLocal.MultiplyPoint3(point);
            normal = st.worldToLocal.MultiplyVector3(normal);
        }
        // The reflection needs a unit normal (a scaled local space or a sloppy answer would
        // stretch the bounce); a zero normal names no surface.
        float invLength = 0.0f;
        normal = NormalizeRobust(normal, invLength);
        // The distance follows from the hit point, so that the point lies on the plane.
        const Plane plane(normal, -Dot(normal, point));
        if (invLength == 0.0f || !std::isfinite(plane.distance))
            continue;
        ColliderInfo& collider = info.colliders[sliceStart + hit.index];
        collider.plane = plane;
        collider.colliderInstanceID = hit.colliderInstanceID;
        collider.receiverInstanceID = hit.receiverInstanceID;
        if (params.useCache)
        {
            const BatchedRaycast& ray = rays[hit.index];
            // The key is the world-space ray, while the plane is kept in the simulation's space.
            // ReadCache builds its key and uses the plane the same way, so the two must change
            // together.
            m_PlaneCache.Replace(ray.start, ray.end - ray.start, plane, hit.colliderInstanceID, hit.receiverInstanceID,
                                 params.voxelSize);
        }
    }
    if (params.useCache)
    {
        // The cache is read after the hits are stored, so these particles can already use planes
        // found in this step. With particles 0 to 99 and a slice of 20 to 39, the two calls cover
        // 0 to 19 and 40 to 99.
        ReadCache(st, local, ps, first, sliceStart, params, info);
        ReadCache(st, local, ps, sliceEnd, count, params, info);
    }
}

// Runs the rays through whichever physics interface is set and brings both answers into one form.
// Update makes sure that one of them is present.
void CollisionModule::QueryBatch(const dynamic_array<BatchedRaycast>& rays, const CollisionStepParameters& params,
                                 dynamic_array<QueryHit>& hits) const
{
    if (params.raycast != nullptr)
    {
        dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
        results.resize_initialized(rays.size(), BatchedRaycastResult());
        const int found =
            params.raycast->BatchIntersect(rays, results.data(), m_CollidesWith.m_Bits, m_CollidesWithDynamic,
                                           m_MaxCollisionShapes, 0, m_InteriorCollisions);
        // The query writes one result per hit ray at most; a larger answer is not believed.
        const size_t written = size_t(std::clamp(found, 0, int(rays.size())));
        hits.reserve(written);
        for (size_t r = 0; r < written; ++r)
        {
            const BatchedRaycastResult& result = results[r];
            // The cast turns a negative index into a very large one, which WorldCollision's range
            // test then drops.
            hits.push_back(QueryHit{uint32_t(result.index), result.point, result.normal, result.colliderInstanceID,
                                    result.bodyOrColliderInstanceID});
        }
        return;
    }
    dynamic_array<Physics2DBatchRaycast> casts(kMemTempAlloc);
    casts.resize_uninitialized(rays.size());
    for (size_t r = 0; r < rays.size(); ++r)
        casts[r] = Physics2DBatchRaycast{int(rays[r].GetIndex()), rays[r].start, rays[r].end, rays[r].GetRadius()};
    dynamic_array<Physics2DBatchHit> results(kMemTempAlloc);
    results.resize_initialized(rays.size(), Physics2DBatchHit());
    // The results have room for one per ray, so the query may never be allowed more.
    const size_t allowed = std::min(size_t(std::max(m_MaxCollisionShapes, 0)), rays.size());
    const size_t found = std::min(params.physics2D->BatchIntersect(casts.data(), casts.size(), results.data(),
                                                                   int(m_CollidesWith.m_Bits), allowed),
                                  rays.size());
    hits.reserve(found);
    for (size_t r = 0; r < found; ++r)
    {
        const Physics2DBatchHit& result = results[r];
        hits.push_back(QueryHit{uint32_t(result.index), result.point, result.normal, result.colliderInstanceID,
                                result.bodyInstanceID});
    }
}

// Looks up surfaces for particles that were not traced in this step. A miss leaves the entry
// without a surface, and the particle moves on unhindered.
void CollisionModule::ReadCache(const ParticleSystemState& st, bool local, const ParticleSystemParticles& ps,
                                size_t from, size_t to, const CollisionStepParameters& params,
                                CollisionInfo& info) const
{
    for (size_t i = from; i < to; ++i)
    {
        ColliderInfo& collider = info.colliders[i];
        ResetCollisionSurface(collider, false);
        Vector3f previous = PreviousCollisionPosition(ps, i, params.dt);
        Vector3f position = ps.position[i];
        if (local)
        {
            // The cache is keyed by world-space rays, so local positions are converted before the
            // lookup.
            previous = st.localToWorld.MultiplyPoint3(previous);
            position = st.localToWorld.MultiplyPoint3(position);
        }
        Plane plane;
        int colliderID = 0;
        int receiverID = 0;
        if (m_PlaneCache.Find(previous, position - previous, plane, colliderID, receiverID, params.voxelSize))
        {
            collider.plane = plane;
            collider.colliderInstanceID = colliderID;
            collider.receiverInstanceID = receiverID;
        }
    }
}

// Works out the contact point h for each recorded surface and applies the response, killing
// particles that end up too old or too slow. The loop advances by hand, because a kill puts
// another particle at the current index.
void CollisionModule::PerformPlaneCollisions(ParticleSystem& system, ParticleSystemParticles& ps, size_t first,
                                             const CollisionStepParameters& params, CollisionInfo& info,
                                             ParticleSystemKillFunction kill)
{
    const bool world = m_Type != kCollisionPlanes;
    size_t count = ps.array_size();
    for (size_t i = first; i < count;)
    {
        const ColliderInfo& collider = info.colliders[i];
        // An exact comparison works here because ResetCollisionSurface stores this very constant.
        if (collider.plane.distance == kNoSurface)
        {
            ++i;
            continue;
        }
        const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
        const Vector3f& n = collider.plane.normal;
        Vector3f h;
        if (world)
        {
            // The centre's own path against the surface, kept just off it.
            const Vector3f d = v * params.dt;
            const Vector3f previous = ps.position[i] - d;
            const float dn = Dot(n, d);
            // A plane from a longer ray or from the cache is ignored when the particle moves along
            // it or away from it.
            if (std::fabs(dn) < kParallelEpsilon || (dn >= 0.0f && !collider.exact))
            {
                ++i;
                continue;
            }
            // The part of this step's movement at which the centre meets the plane. From height 1
            // with a move of -2 against a plane at 0, s is -(1 + 0) / -2 = 0.5.
            const float s = -(Dot(n, previous) + collider.plane.distance) / dn;
            // Outside 0 to 1 the surface is not reached in this step. The negated form also
            // rejects a NaN. An exact hit passes anyway, since a thick ray can touch before its
            // centre line does.
            if (!collider.exact && !(s >= 0.0f && s <= 1.0f))
            {
                ++i;
                continue;
            }
            h = previous + d * s + n * kWorldContactOffset;
        }
        else
        {
            const float r = ps.size[i] * 0.5f * params.radiusScale;
            // Measured again here because the recording pass keeps the plane but not the distance.
            const float dist = Dot(n, ps.position[i]) + collider.plane.distance;
            const float dn = Dot(n, v);
            if (dist > r || std::fabs(dn) < kParallelEpsilon)
            {
                ++i;
                continue;
            }
            // Slides the centre along its velocity until it is one radius from the plane. With
            // dist 0.2, r 0.5 and dn -3 the time is -0.1 s, which moves it back by 0.3 to a
            // distance of 0.5.
            h = ps.position[i] + v * (-(dist - r) / dn);
        }
        // A tiny dn can make the quotient overflow; such a contact is skipped.
        if (!IsFiniteCollisionVector(h))
        {
            ++i;
            continue;
        }
        CalculateCollisionResponse(system, ps, i, v, h, collider);
        // Squares are compared, which spares a square root. A minimum speed of 0 kills nothing by
        // speed, as a squared length is never below 0.
        if (ps.agePercent[i] > 100.0f || SqrMagnitude(ps.velocity[i] + ps.animatedVelocity[i]) < params.minKillSpeedSqr)
        {
            // Keeps the surfaces in step with the particles: this relies on kill filling slot i
            // from the end and lowering count. The copy must come first, while count still
            // includes the last particle, and i stays put so that the moved particle is handled
            // too.
            info.colliders[i] = info.colliders[count - 1];
            kill(system, ps, i, count);
            continue;
        }
        ++i;
    }
    // The array is shortened once, after the loop, to what the kills left.
    ps.array_resize(count);
}

// Mirrors the overshoot past the contact and the velocity in the same way, so the particle
// continues from h along its new path. It then records sub-emitter births, charges the energy loss
// and adds the event.
void CollisionModule::CalculateCollisionResponse(ParticleSystem& system, ParticleSystemParticles& ps, size_t i,
                                                 const Vector3f& v, const Vector3f& h, const ColliderInfo& collider)
{
    ParticleSystemState& st = system.GetState();
    const Vector3f& n = collider.plane.normal;
    // Three draws for every collision, whatever the curves' states.
    const float bounce = Evaluate(m_Bounce, 0.0f, m_Random.GetFloat());
    // The draws keep the order bounce, energy loss, dampen; another order would change the outcome
    // for a given seed.
    const float energyLoss = Evaluate(m_EnergyLossOnCollision, 0.0f, m_Random.GetFloat());
    const float dampen = Evaluate(m_Dampen, 0.0f, m_Random.GetFloat());
    // The part of the movement that lies beyond the contact point.
    const Vector3f q = ps.position[i] - h;
    const Vector3f reflectedQ = q - 2.0f * Dot(q, n) * n;
    const Vector3f a = (1.0f - dampen) * reflectedQ;
    const Vector3f position = h + a - (1.0f - bounce) * Dot(a, n) * n;
    const Vector3f reflectedV = v - 2.0f * Dot(v, n) * n;
    const Vector3f b = (1.0f - dampen) * reflectedV;
    // Dampen shrinks the whole vector, and bounce scales only what points along the normal. For n
    // (0, 1, 0), v (3, -4, 0), dampen 0.5 and bounce 0.5 the mirror is (3, 4, 0), b is (1.5, 2, 0)
    // and w is (1.5, 1, 0). A bounce of 0 leaves the particle sliding along the surface.
    const Vector3f w = b - (1.0f - bounce) * Dot(b, n) * n;
    // A surface so far off that the response overflows moves nothing.
    if (!IsFiniteCollisionVector(position) || !IsFiniteCollisionVector(w))
        return;
    ps.position[i] = position;
    // The animated part is taken off, so that the sum of both velocities equals the computed w.
    ps.velocity[i] = w - ps.animatedVelocity[i];
    if (st.subEmitters != nullptr)
    {
        std::vector<ParticleSystemSubEmitterData>& collisionSubEmitters =
            st.subEmitters->data[kParticleSystemSubTypeCollision];
        for (size_t k = 0; k < collisionSubEmitters.size(); ++k)
        {
            ParticleSystemEmissionState emission;
            // Runs after the bounce is written and before the energy loss is added, so the
            // particle passed on has its new movement and its old age.
            RecordEmit(emission, collisionSubEmitters[k], system.GetReadOnlyState(), st, ps,
                       kParticleSystemSubTypeCollision, int(k), i, 0.0001f, 0.0001f, 1.0f);
        }
    }
    // A loss of 0.25 adds 25 points of lifetime; past 100 the caller kills the particle.
    ps.agePercent[i] += energyLoss * 100.0f;
    // Planes carry collider 0, so they never raise collision events.
    if (ps.GetUsesCollisionEvents() && collider.colliderInstanceID != 0)
    {
        // The event carries the velocity from before the bounce, together with the contact point
        // h.
        ParticleCollisionEvent event{h, n, v, collider.colliderInstanceID, collider.receiverInstanceID};
        // Events are given in world space, so a local simulation converts its values here.
        if (system.GetReadOnlyState().useLocalSpace)
        {
            event.intersection = st.localToWorld.MultiplyPoint3(event.intersection);
            event.normal = st.localToWorld.MultiplyVector3(event.normal);
            event.velocity = st.localToWorld.MultiplyVector3(event.velocity);
        }
        ps.collisionEvents.AddEvent(event);
    }
}
