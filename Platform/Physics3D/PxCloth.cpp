// The kit's cloth: fabric cooking and the position-based solver. Everything here is plain
// serial arithmetic on the cloth's own arrays, so a cloth steps to the same result whatever
// thread or worker count runs its scene.
#include "Platform/Physics3D/PxCloth.h"

#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitHooks.h"

#include <simde/x86/sse.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace physx
{
namespace clothmath
{
inline PxVec3 operator+(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline PxVec3 operator-(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline PxVec3 operator*(const PxVec3& a, PxReal s)
{
    return PxVec3(a.x * s, a.y * s, a.z * s);
}
inline PxReal Dot(const PxVec3& a, const PxVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline PxVec3 Cross(const PxVec3& a, const PxVec3& b)
{
    return PxVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline PxReal Length(const PxVec3& a)
{
    return std::sqrt(Dot(a, a));
}
// One NaN or infinity among the inputs would reach neighbouring particles through the shared
// constraints, so the setters and creation functions test values with this before storing them.
inline bool FiniteValue(const PxVec3& a)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}
inline bool FiniteValue(const PxQuat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Rotates without building a matrix: v + 2w(u×v) + 2u×(u×v), which holds only for a unit
// quaternion. For a quarter turn about z, q = (0, 0, 0.7071, 0.7071), and v = (1, 0, 0): t = (0,
// 1.4142, 0), t·w = (0, 1, 0), u×t = (-1, 0, 0), and the sum is (0, 1, 0).
inline PxVec3 Rotate(const PxQuat& q, const PxVec3& v)
{
    const PxVec3 u(q.x, q.y, q.z);
    const PxVec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}
// The conjugate is the inverse rotation only while q has unit length; InverseTransform and the
// gravity rotation in step rely on that.
inline PxQuat Conjugate(const PxQuat& q)
{
    return PxQuat(-q.x, -q.y, -q.z, q.w);
}
inline PxVec3 Transform(const PxTransform& t, const PxVec3& v)
{
    return Rotate(t.q, v) + t.p;
}
// Undoes Transform in reverse order: the translation comes off first, then the rotation.
inline PxVec3 InverseTransform(const PxTransform& t, const PxVec3& v)
{
    return Rotate(Conjugate(t.q), v - t.p);
}
} // namespace clothmath

using namespace clothmath;

namespace
{
// Upper limit on solver steps in one call of step. Past it the steps get longer instead of more
// numerous: 2 s at 240 Hz would ask for 480 steps and gets 256 of about 0.0078 s.
constexpr PxU32 kMaxSubsteps = 256;
// Tethers take this share of their excess per solver step: a full correction fights the
// fabric phases over the same particles and never settles.
constexpr PxReal kTetherRelaxation = 0.25f;
// How long the particles must stay below the sleep velocity before the cloth sleeps.
constexpr PxReal kTimeBeforeSleep = 0.4f;

// The caller's stride may place a point at any byte address, so it is copied out rather than read
// through a PxVec3 pointer. The index is widened first so that the byte offset does not wrap at 32
// bits.
PxVec3 ReadPoint(const PxBoundedData& data, PxU32 index)
{
    PxVec3 point;
    std::memcpy(&point, static_cast<const char*>(data.data) + size_t(index) * data.stride, sizeof(point));
    return point;
}

// The stride separates triangles, while the three corners of one triangle are packed together in
// either 16 or 32 bits. The result is always 32 bits wide and has not been checked against the
// point count.
PxU32 ReadIndex(const PxBoundedData& data, bool sixteenBit, PxU32 triangle, PxU32 corner)
{
    const char* at = static_cast<const char*>(data.data) + size_t(triangle) * data.stride;
    if (sixteenBit)
    {
        PxU16 index;
        std::memcpy(&index, at + corner * sizeof(PxU16), sizeof(index));
        return index;
    }
    PxU32 index;
    std::memcpy(&index, at + corner * sizeof(PxU32), sizeof(index));
    return index;
}

// Stores the first failing check in reason, or null when the description passes. A mesh with
// points and no triangles passes; it gives a fabric with empty phases. A triangle needs a stride
// of at least 6 bytes with 16-bit indices and 12 with 32-bit ones. The index values themselves are
// checked later, while the edges are gathered.
bool FabricDescValid(const PxClothMeshDesc& desc, const char*& reason)
{
    const bool sixteenBit = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    reason = nullptr;
    if (desc.points.count == 0 || desc.points.data == nullptr || desc.points.stride < sizeof(PxVec3))
        reason = "the mesh has no points";
    else if (desc.invMasses.data != nullptr &&
             (desc.invMasses.stride < sizeof(PxReal) || desc.invMasses.count != desc.points.count))
        reason = "the inverse masses do not match the points";
    else if (desc.quads.count != 0)
        reason = "quads are not supported";
    else if (desc.triangles.count != 0 &&
             (desc.triangles.data == nullptr || desc.triangles.stride < 3 * (sixteenBit ? 2u : 4u)))
        reason = "the triangle data is invalid";
    return reason == nullptr;
}

// Squared distance of p to the segment a-b, and the segment parameter of the closest point.
PxReal SegmentParameter(const PxVec3& p, const PxVec3& a, const PxVec3& b)
{
    const PxVec3 ab = b - a;
    const PxReal length2 = Dot(ab, ab);
    // A segment with both ends in one place has no direction to project on; parameter 0 picks the
    // first end and avoids a division by zero.
    if (length2 <= 0.0f)
        return 0.0f;
    // The clamp keeps the closest point between the ends. With a = (0,0,0), b = (2,0,0) and p =
    // (3,1,0) the projection is 6 / 4 = 1.5, which becomes 1, the end b.
    return std::clamp(Dot(p - a, ab) / length2, 0.0f, 1.0f);
}

// Pushes the point out of a sphere; the push, or zero when it was outside.
PxVec3 OutOfSphere(const PxVec3& p, const PxVec3& centre, PxReal radius)
{
    const PxVec3 d = p - centre;
    const PxReal length = Length(d);
    // A point exactly on the surface counts as outside. Written as a negation, the test also sends
    // a NaN distance here, so no push is made from it.
    if (!(length < radius))
        return PxVec3();
    // At the centre no direction leads out, so +y is used, with the full radius as its length.
    if (length <= 1e-12f)
        return PxVec3(0.0f, radius, 0.0f);
    // Lengthens d to reach the surface: at distance 0.5 in a sphere of radius 2 the factor is 1.5
    // / 0.5 = 3, so the push is 1.5 long and the point ends at distance 2.
    return d * ((radius - length) / length);
}
} // namespace

// ---- Fabric ----

PxClothFabric* PxClothFabricCreate(PxPhysics&, const PxClothMeshDesc& desc, const PxVec3& gravity,
                                   bool useGeodesicTethers)
{
    // All checks of the description, the points and the indices are done before the fabric is
    // allocated, so the early returns have nothing to free.
    const char* reason = nullptr;
    if (!FabricDescValid(desc, reason))
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, (std::string("PxClothFabricCreate: ") + reason).c_str(),
                         __FILE__, __LINE__);
        return nullptr;
    }
    const PxU32 count = desc.points.count;
    std::vector<PxVec3> points(count);
    // Without inverse masses each particle counts as free with mass 1. No particle is then fixed,
    // and the fabric gets no tethers.
    std::vector<PxReal> inverse(count, 1.0f);
    for (PxU32 i = 0; i < count; ++i)
    {
        points[i] = ReadPoint(desc.points, i);
        if (desc.invMasses.data != nullptr)
            std::memcpy(&inverse[i], static_cast<const char*>(desc.invMasses.data) + size_t(i) * desc.invMasses.stride,
                        sizeof(PxReal));
        if (!FiniteValue(points[i]) || !std::isfinite(inverse[i]) || inverse[i] < 0.0f)
        {
            kit::ReportError(PxErrorCode::eINVALID_PARAMETER,
                             "PxClothFabricCreate: a point or inverse mass is not finite", __FILE__, __LINE__);
            return nullptr;
        }
    }
    // Every edge once with the corners opposite it, from which the bending pairs come.
    struct EdgeCorner
    {
        // The lower particle index sits in the high 32 bits and the higher one in the low 32 bits,
        // so two triangles that share an edge produce the same key whichever way they wind.
        uint64_t key;
        PxU32 opposite;
        // Ties on the key are settled by the opposite corner. Entries that still compare equal are
        // identical, so the sorted order, and with it the constraint order, depends only on the
        // mesh.
        bool operator<(const EdgeCorner& other) const
        {
            return key != other.key ? key < other.key : opposite < other.opposite;
        }
    };
    const bool sixteenBit = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    std::vector<EdgeCorner> corners;
    corners.reserve(size_t(desc.triangles.count) * 3);
    for (PxU32 t = 0; t < desc.triangles.count; ++t)
    {
        PxU32 v[3];
        for (PxU32 c = 0; c < 3; ++c)
        {
            v[c] = ReadIndex(desc.triangles, sixteenBit, t, c);
            if (v[c] >= count)
            {
                kit::ReportError(PxErrorCode::eINVALID_PARAMETER,
                                 "PxClothFabricCreate: a triangle index is past the points", __FILE__, __LINE__);
                return nullptr;
            }
        }
        for (PxU32 c = 0; c < 3; ++c)
        {
            // A triangle that names one particle twice has an edge of no extent between them; that
            // edge is dropped, and the triangle's other edges are kept.
            const PxU32 a = v[c], b = v[(c + 1) % 3];
            if (a == b)
                continue;
            // Triangle (5, 2, 7) yields first the edge 2-5 with opposite corner 7, then 2-7 with
            // 5, then 5-7 with 2.
            corners.push_back({(uint64_t(std::min(a, b)) << 32) | std::max(a, b), v[(c + 2) % 3]});
        }
    }
    // Sorting brings equal keys together, which the walk below needs to see each edge as one run.
    std::sort(corners.begin(), corners.end());

    auto* fabric = new (kit::Allocate(sizeof(PxClothFabric), "PxClothFabric")) PxClothFabric();
    fabric->m_Particles = count;
    PxClothFabric::Phase vertical, horizontal, bending;
    vertical.type = PxClothFabricPhaseType::eVERTICAL;
    horizontal.type = PxClothFabricPhaseType::eHORIZONTAL;
    bending.type = PxClothFabricPhaseType::eBENDING;
    const PxReal gravityLength = Length(gravity);
    std::vector<std::vector<std::pair<PxU32, PxReal>>> graph(count);
    std::vector<uint64_t> bendingKeys;
    for (size_t at = 0; at < corners.size();)
    {
        // The run from at to end holds one entry for each triangle using this edge: one on a
        // border, two inside an ordinary surface.
        size_t end = at;
        while (end < corners.size() && corners[end].key == corners[at].key)
            ++end;
        const PxU32 a = PxU32(corners[at].key >> 32), b = PxU32(corners[at].key & 0xFFFFFFFFu);
        const PxVec3 edge = points[b] - points[a];
        const PxReal length = Length(edge);
        // An edge counts as vertical when it lies less than 60 degrees from the gravity line, up
        // or down, since cos 60° = 0.5. With gravity (0, -10, 0), edge (1, 1, 0) gives 10 > 7.07
        // and is vertical; edge (2, 1, 0) gives 10 against 11.18 and is horizontal.
        const bool alongGravity =
            gravityLength > 0.0f && length > 0.0f && std::fabs(Dot(edge, gravity)) > 0.5f * length * gravityLength;
        // With zero gravity no direction is special, and all edges go into the vertical phase.
        // That phase's stretch settings then govern the whole cloth.
        PxClothFabric::Phase& phase = alongGravity || gravityLength <= 0.0f ? vertical : horizontal;
        phase.indices.push_back(a);
        phase.indices.push_back(b);
        phase.restLengths.push_back(length);
        // The edge is entered at both ends so the geodesic search can walk it either way.
        graph[a].push_back({b, length});
        graph[b].push_back({a, length});
        // The two far corners of the first pair of triangles on this edge.
        if (end - at >= 2 && corners[at].opposite != corners[at + 1].opposite)
        {
            // Ordering the pair gives it one key however it was found, so duplicates can be
            // removed after the loop.
            const PxU32 c = std::min(corners[at].opposite, corners[at + 1].opposite);
            const PxU32 d = std::max(corners[at].opposite, corners[at + 1].opposite);
            bendingKeys.push_back((uint64_t(c) << 32) | d);
        }
        at = end;
    }
    // Different edges can share the same two far corners. Left in, such a pair would be corrected
    // more than once per solver step. Sorting also fixes the order in which the pairs are solved.
    std::sort(bendingKeys.begin(), bendingKeys.end());
    bendingKeys.erase(std::unique(bendingKeys.begin(), bendingKeys.end()), bendingKeys.end());
    for (uint64_t key : bendingKeys)
    {
        const PxU32 c = PxU32(key >> 32), d = PxU32(key & 0xFFFFFFFFu);
        bending.indices.push_back(c);
        bending.indices.push_back(d);
        // The rest length is the straight distance between the far corners in the cooked shape, so
        // that shape, flat or folded, is the one bending returns to.
        bending.restLengths.push_back(Length(points[d] - points[c]));
    }
    // This is the order in which SolveStep goes through the phases. All three are stored even when
    // empty, and the local phases must not be read after the move.
    for (PxClothFabric::Phase* phase : {&vertical, &horizontal, &bending})
        fabric->m_Phases.push_back(std::move(*phase));

    // Tethers: each free particle to its nearest fixed one.
    std::vector<PxU32> fixed;
    for (PxU32 i = 0; i < count; ++i)
        if (inverse[i] == 0.0f)
            fixed.push_back(i);
    // Tethers need both an anchor and something to hold, so a cloth with no fixed particle, or
    // with nothing but fixed ones, gets none.
    if (!fixed.empty() && fixed.size() < count)
    {
        std::vector<PxReal> distance(count, std::numeric_limits<PxReal>::infinity());
        // The value count is no valid particle index and marks a particle for which no anchor has
        // been found.
        std::vector<PxU32> anchor(count, count);
        if (useGeodesicTethers)
        {
            using Entry = std::pair<PxReal, PxU32>;
            // Dijkstra's search started from all fixed particles at once: each particle takes over
            // the anchor of the neighbour it was reached from. With 0 fixed and edges 0-1 and 1-2
            // of length 1, particle 2 gets length 2 along the cloth, even if the shape bends and
            // the straight distance is 1.41.
            std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
            for (PxU32 f : fixed)
            {
                distance[f] = 0.0f;
                anchor[f] = f;
                open.push({0.0f, f});
            }
            while (!open.empty())
            {
                const auto [d, at] = open.top();
                open.pop();
                // A shorter way was found after this entry was queued. Entries are not updated in
                // place, so outdated ones are skipped here.
                if (d > distance[at])
                    continue;
                for (const auto& [next, length] : graph[at])
                    if (d + length < distance[next])
                    {
                        distance[next] = d + length;
                        anchor[next] = anchor[at];
                        open.push({distance[next], next});
                    }
            }
        }
        else
            for (PxU32 i = 0; i < count; ++i)
                for (PxU32 f : fixed)
                    if (const PxReal d = Length(points[i] - points[f]); d < distance[i])
                    {
                        // Only a strictly smaller distance replaces the anchor, so among equally
                        // near fixed particles the one with the lowest index stays.
                        distance[i] = d;
                        anchor[i] = f;
                    }
        // The geodesic search leaves particles with no edge path to a fixed one at the marker
        // value, and they get no tether. The three arrays are filled together: entry k of each
        // describes the same tether.
        for (PxU32 i = 0; i < count; ++i)
            if (inverse[i] != 0.0f && anchor[i] < count)
            {
                fabric->m_TetherParticles.push_back(i);
                fabric->m_TetherAnchors.push_back(anchor[i]);
                fabric->m_TetherLengths.push_back(distance[i]);
            }
    }
    kit::LogCall("PxClothFabricCreate particles %u triangles %u geodesic %d", count, desc.triangles.count,
                 useGeodesicTethers ? 1 : 0);
    return fabric;
}

// ---- Cloth ----

PxCloth* PxPhysics::createCloth(const PxTransform& pose, PxClothFabric& fabric, const PxClothParticle* particles,
                                PxU8 flags)
{
    // The particles array must hold as many entries as the fabric has particles. The weights that
    // the solver uses come from here, not from the inverse masses the fabric was cooked with. The
    // loop stops at the first bad particle.
    bool valid = particles != nullptr && FiniteValue(pose.p) && FiniteValue(pose.q);
    for (PxU32 i = 0; valid && i < fabric.getNbParticles(); ++i)
        valid = FiniteValue(particles[i].pos) && std::isfinite(particles[i].invWeight) && particles[i].invWeight >= 0.0f;
    if (!valid)
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER,
                         "PxPhysics::createCloth: the particles or the pose are not finite", __FILE__, __LINE__);
        return nullptr;
    }
    kit::LogCall("PxPhysics::createCloth particles %u flags %u", fabric.getNbParticles(), unsigned(flags));
    return new (kit::Allocate(sizeof(PxCloth), "PxCloth")) PxCloth(pose, fabric, particles, flags);
}

// The previous positions start as a copy of the current ones, which means zero velocity. The copy
// requires m_Particles to be initialized before m_Previous, and that follows the order of
// declaration in the class. Both poses start equal, so the first step sees no frame motion.
PxCloth::PxCloth(const PxTransform& pose, PxClothFabric& fabric, const PxClothParticle* particles, PxU8 flags)
    : PxActor(PxActorType::eCLOTH), m_Fabric(&fabric),
      m_Particles(particles, particles + fabric.getNbParticles()), m_Previous(m_Particles), m_Pose(pose),
      m_TargetPose(pose), m_Flags(flags)
{
    // The solver reads the fabric's phases and tethers at each step, so the cloth holds a
    // reference for its lifetime; the destructor gives it back.
    fabric.acquireReference();
    // unlock is called on the lock data itself and finds its cloth through this pointer.
    m_Lock.m_Cloth = this;
}

PxCloth::~PxCloth()
{
    m_Fabric->release();
}

namespace
{
// Returns true when the call must be refused, so callers return on true. The error names the
// calling method.
bool RefuseNonFinite(bool finite, const char* call)
{
    if (finite)
        return false;
    kit::ReportError(PxErrorCode::eINVALID_PARAMETER, (std::string(call) + ": the value is not finite").c_str(),
                     __FILE__, __LINE__);
    return true;
}
} // namespace

// A teleport: the particles keep their places relative to the frame and go with it. Because the
// target is set too, the next step finds no frame motion to turn into inertia.
void PxCloth::setGlobalPose(const PxTransform& pose)
{
    kit::LogCall("PxCloth::setGlobalPose %g %g %g", pose.p.x, pose.p.y, pose.p.z);
    if (RefuseNonFinite(FiniteValue(pose.p) && FiniteValue(pose.q), "PxCloth::setGlobalPose"))
        return;
    m_Pose = m_TargetPose = pose;
    wakeUp();
}

// The cloth gets there during the next step, where MoveFrame turns the change into motion of the
// particles. Setting the same pose again does not wake a sleeping cloth.
void PxCloth::setTargetPose(const PxTransform& pose)
{
    if (RefuseNonFinite(FiniteValue(pose.p) && FiniteValue(pose.q), "PxCloth::setTargetPose"))
        return;
    if (!(pose == m_TargetPose))
        m_Sleeping = false;
    m_TargetPose = pose;
}

// One lock at a time: until unlock, a further call returns null. The returned data is a member of
// the cloth and points straight into its arrays, so it must not outlive the cloth or be deleted.
PxClothParticleData* PxCloth::lockParticleData(PxU8)
{
    if (m_Locked)
        return nullptr;
    m_Locked = true;
    m_Lock.particles = m_Particles.data();
    m_Lock.previousParticles = m_Previous.data();
    return &m_Lock;
}

void PxClothParticleData::unlock()
{
    m_Cloth->m_Locked = false;
}

// Replaces positions and weights together. Velocity is the difference between the two arrays, so a
// null previous leaves the cloth at rest, while a null current changes nothing. Each array passed
// must hold one entry per particle.
void PxCloth::setParticles(const PxClothParticle* current, const PxClothParticle* previous)
{
    kit::LogCall("PxCloth::setParticles");
    if (current == nullptr)
        return;
    const size_t count = m_Particles.size();
    bool finite = true;
    for (size_t i = 0; i < count && finite; ++i)
        finite = FiniteValue(current[i].pos) && std::isfinite(current[i].invWeight) &&
                 (previous == nullptr || FiniteValue(previous[i].pos));
    if (RefuseNonFinite(finite, "PxCloth::setParticles"))
        return;
    // The caller may hand back the locked arrays themselves.
    std::vector<PxClothParticle> next(current, current + count);
    std::vector<PxClothParticle> before = previous != nullptr ? std::vector<PxClothParticle>(previous, previous + count)
                                                              : next;
    m_Particles = std::move(next);
    m_Previous = std::move(before);
    // The vectors have taken over new buffers, so a lock that is still held has to point at these
    // instead of the freed ones.
    m_Lock.particles = m_Particles.data();
    m_Lock.previousParticles = m_Previous.data();
    wakeUp();
}

// Drops the motion still to be played out: the next step sees neither a change of frame nor
// spheres travelling from their old places.
void PxCloth::clearInterpolation()
{
    m_Pose = m_TargetPose;
    m_PreviousSpheres = m_Spheres;
}

void PxCloth::setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config)
{
    kit::LogCall("PxCloth::setStretchConfig %u %g", unsigned(type), config.stiffness);
    // The type becomes an array index below, so both ends of the range are checked first.
    if (type <= PxClothFabricPhaseType::eINVALID || type >= PxClothFabricPhaseType::eCOUNT)
        return;
    if (RefuseNonFinite(std::isfinite(config.stiffness) && std::isfinite(config.stiffnessMultiplier) &&
                            std::isfinite(config.compressionLimit) && std::isfinite(config.stretchLimit),
                        "PxCloth::setStretchConfig"))
        return;
    // The limits are stored as given; SolveStep bounds them at 1 when it uses them. Only the
    // stiffness is clamped here.
    m_Stretch[type] = config;
    m_Stretch[type].stiffness = std::clamp(config.stiffness, 0.0f, 1.0f);
}

PxClothStretchConfig PxCloth::getStretchConfig(PxClothFabricPhaseType::Enum type) const
{
    if (type <= PxClothFabricPhaseType::eINVALID || type >= PxClothFabricPhaseType::eCOUNT)
        return PxClothStretchConfig();
    return m_Stretch[type];
}

void PxCloth::setTetherConfig(const PxClothTetherConfig& config)
{
    kit::LogCall("PxCloth::setTetherConfig %g %g", config.stiffness, config.stretchLimit);
    if (RefuseNonFinite(std::isfinite(config.stiffness) && std::isfinite(config.stretchLimit),
                        "PxCloth::setTetherConfig"))
        return;
    // A limit of at least 1 means a tether does not pull before the particle is beyond its cooked
    // length.
    m_Tether = {std::clamp(config.stiffness, 0.0f, 1.0f), std::max(config.stretchLimit, 1.0f)};
}

// Each axis gives the share of velocity lost per 1/60 s, in the cloth's own frame. The range 0 to
// 1 keeps the base of the power in SolveStep from going negative.
void PxCloth::setDampingCoefficient(const PxVec3& damping)
{
    kit::LogCall("PxCloth::setDampingCoefficient %g %g %g", damping.x, damping.y, damping.z);
    if (RefuseNonFinite(FiniteValue(damping), "PxCloth::setDampingCoefficient"))
        return;
    m_Damping = PxVec3(std::clamp(damping.x, 0.0f, 1.0f), std::clamp(damping.y, 0.0f, 1.0f),
                       std::clamp(damping.z, 0.0f, 1.0f));
}

// 0 makes the particles ride along with the frame, 1 lets them keep their world places when it
// moves. Values outside that range are stored unchanged.
void PxCloth::setInertiaScale(PxReal scale)
{
    kit::LogCall("PxCloth::setInertiaScale %g", scale);
    if (!RefuseNonFinite(std::isfinite(scale), "PxCloth::setInertiaScale"))
        m_InertiaScale = scale;
}

void PxCloth::setFrictionCoefficient(PxReal friction)
{
    kit::LogCall("PxCloth::setFrictionCoefficient %g", friction);
    if (!RefuseNonFinite(std::isfinite(friction), "PxCloth::setFrictionCoefficient"))
        m_Friction = std::clamp(friction, 0.0f, 1.0f);
}

void PxCloth::setCollisionMassScale(PxReal scale)
{
    kit::LogCall("PxCloth::setCollisionMassScale %g", scale);
    if (!RefuseNonFinite(std::isfinite(scale), "PxCloth::setCollisionMassScale"))
        m_CollisionMassScale = std::max(scale, 0.0f);
}

// The bit operations are done in int, hence the casts back to the stored width.
void PxCloth::setClothFlag(PxClothFlag::Enum flag, bool value)
{
    kit::LogCall("PxCloth::setClothFlag %u %d", unsigned(flag), value ? 1 : 0);
    m_Flags = value ? PxU8(m_Flags | flag) : PxU8(m_Flags & ~flag);
}

void PxCloth::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    kit::LogCall("PxCloth::setActorFlag %u %d", unsigned(flag), value ? 1 : 0);
    m_ActorFlags = value ? PxU8(m_ActorFlags | flag) : PxU8(m_ActorFlags & ~flag);
}

// Each entry is four numbers: three particle indices and the index of a weight triple. The weights
// are stored first because the entries are checked against them. Old data is cleared in any case,
// so null arrays remove the virtual particles.
void PxCloth::setVirtualParticles(PxU32 numParticles, const PxU32* indices, PxU32 numWeights, const PxVec3* weights)
{
    kit::LogCall("PxCloth::setVirtualParticles %u %u", numParticles, numWeights);
    m_VirtualIndices.clear();
    m_VirtualWeights.clear();
    if (weights != nullptr)
        m_VirtualWeights.assign(weights, weights + numWeights);
    if (indices == nullptr)
        return;
    for (PxU32 v = 0; v < numParticles; ++v)
    {
        const PxU32* entry = indices + size_t(v) * 4;
        // An entry naming a particle or weight that does not exist is left out.
        if (entry[0] >= m_Particles.size() || entry[1] >= m_Particles.size() || entry[2] >= m_Particles.size() ||
            entry[3] >= m_VirtualWeights.size() || !FiniteValue(m_VirtualWeights[entry[3]]))
            continue;
        // Entries that pass are packed without gaps, so a skipped one shifts the positions of
        // those after it.
        m_VirtualIndices.insert(m_VirtualIndices.end(), entry, entry + 4);
    }
}

void PxCloth::setSolverFrequency(PxReal frequency)
{
    kit::LogCall("PxCloth::setSolverFrequency %g", frequency);
    if (!RefuseNonFinite(std::isfinite(frequency), "PxCloth::setSolverFrequency"))
        m_SolverFrequency = std::max(frequency, 1.0f);
}

void PxCloth::setSleepLinearVelocity(PxReal threshold)
{
    kit::LogCall("PxCloth::setSleepLinearVelocity %g", threshold);
    if (!RefuseNonFinite(std::isfinite(threshold), "PxCloth::setSleepLinearVelocity"))
        m_SleepVelocity = std::max(threshold, 0.0f);
}

// Making the previous positions equal to the current ones removes the velocity, so a later wake-up
// starts from rest.
void PxCloth::putToSleep()
{
    kit::LogCall("PxCloth::putToSleep");
    m_Sleeping = true;
    m_Previous = m_Particles;
}

// Clearing the still time makes the cloth stay slow for the full waiting time again before it can
// sleep.
void PxCloth::wakeUp()
{
    m_Sleeping = false;
    m_StillTime = 0.0f;
}

void PxCloth::setExternalAcceleration(const PxVec3& acceleration)
{
    if (RefuseNonFinite(FiniteValue(acceleration), "PxCloth::setExternalAcceleration"))
        return;
    // Only a change wakes the cloth, so setting an unchanged acceleration each frame does not keep
    // it from sleeping.
    if (!(acceleration == m_ExternalAcceleration))
        wakeUp();
    m_ExternalAcceleration = acceleration;
}

// The new list is built aside and stored at the end, so one non-finite sphere leaves the present
// set as it was. Null removes all spheres, and a negative radius becomes 0.
void PxCloth::setCollisionSpheres(const PxClothCollisionSphere* spheres, PxU32 count)
{
    if (count > kMaxCollisionSpheres)
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER,
                         "PxCloth::setCollisionSpheres: a cloth collides with at most 32 spheres; the rest are left out",
                         __FILE__, __LINE__);
        count = kMaxCollisionSpheres;
    }
    std::vector<PxClothCollisionSphere> next;
    for (PxU32 i = 0; spheres != nullptr && i < count; ++i)
    {
        if (RefuseNonFinite(FiniteValue(spheres[i].pos) && std::isfinite(spheres[i].radius), "PxCloth::setCollisionSpheres"))
            return;
        next.push_back({spheres[i].pos, std::max(spheres[i].radius, 0.0f)});
    }
    // Old and new spheres are paired by index for the sweep. When the count changes that pairing
    // means nothing, so the new spheres start at their final places. With an equal count the old
    // ones stay, and the next step moves from them to the new.
    if (m_PreviousSpheres.size() != next.size())
        m_PreviousSpheres = next;
    m_Spheres = std::move(next);
}

// A capsule is a pair of sphere indices, stored flat. It may be added before its spheres are set:
// the check here is against the maximum, and CollideParticle skips pairs that name a sphere not
// present.
void PxCloth::addCollisionCapsule(PxU32 first, PxU32 second)
{
    kit::LogCall("PxCloth::addCollisionCapsule %u %u", first, second);
    if (first >= kMaxCollisionSpheres || second >= kMaxCollisionSpheres)
        return;
    m_Capsules.push_back(first);
    m_Capsules.push_back(second);
}

void PxCloth::removeCollisionCapsule(PxU32 index)
{
    kit::LogCall("PxCloth::removeCollisionCapsule %u", index);
    // The index counts capsules, each taking two slots: with 4 slots, index 1 uses slots 2 and 3
    // and passes, while index 2 would need slot 5 and is ignored. Later capsules move down by one.
    if (size_t(index) * 2 + 1 >= m_Capsules.size())
        return;
    m_Capsules.erase(m_Capsules.begin() + std::ptrdiff_t(index) * 2, m_Capsules.begin() + std::ptrdiff_t(index) * 2 + 2);
}

namespace
{
// Shared by motion and separation constraints. Null clears the list; one bad entry refuses the
// whole array and keeps the old list. Only a NaN radius is refused, so an infinite one is
// accepted, and as a motion limit it does not bind.
template<class Constraint>
bool SetConstraints(std::vector<Constraint>& stored, const Constraint* constraints, size_t count, const char* call)
{
    if (constraints == nullptr)
    {
        stored.clear();
        return true;
    }
    for (size_t i = 0; i < count; ++i)
        if (!FiniteValue(constraints[i].pos) || std::isnan(constraints[i].radius))
        {
            kit::ReportError(PxErrorCode::eINVALID_PARAMETER, (std::string(call) + ": a constraint is not finite").c_str(),
                             __FILE__, __LINE__);
            return false;
        }
    stored.assign(constraints, constraints + count);
    return true;
}
} // namespace

// The array must hold one constraint per particle, in particle order, since SolveStep pairs them
// by index.
void PxCloth::setMotionConstraints(const PxClothParticleMotionConstraint* constraints)
{
    SetConstraints(m_Motion, constraints, m_Particles.size(), "PxCloth::setMotionConstraints");
}

// The buffer needs room for one constraint per particle. With no constraints set it is left
// untouched and the result is false.
bool PxCloth::getMotionConstraints(PxClothParticleMotionConstraint* buffer) const
{
    if (m_Motion.empty() || buffer == nullptr)
        return false;
    std::copy(m_Motion.begin(), m_Motion.end(), buffer);
    return true;
}

void PxCloth::setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints)
{
    SetConstraints(m_Separation, constraints, m_Particles.size(), "PxCloth::setSeparationConstraints");
}

bool PxCloth::getSeparationConstraints(PxClothParticleSeparationConstraint* buffer) const
{
    if (m_Separation.empty() || buffer == nullptr)
        return false;
    std::copy(m_Separation.begin(), m_Separation.end(), buffer);
    return true;
}

namespace
{
// The particles' world bounds, one particle after another.
void ScanWorldBounds(const PxTransform& pose, const PxClothParticle* particles, size_t count, PxVec3& low,
                     PxVec3& high)
{
    // Widens the bounds passed in rather than starting afresh, so the caller can continue from
    // what the four-lane loop found. A count of 0 leaves them unchanged.
    for (size_t i = 0; i < count; ++i)
    {
        const PxVec3 p = Transform(pose, particles[i].pos);
        low = PxVec3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = PxVec3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
}
} // namespace

PxBounds3 PxCloth::getWorldBounds(PxReal inflation) const
{
    // Without particles the extremes below would stay at their starting values, so the bounds
    // shrink to the pose's position.
    if (m_Particles.empty())
        return PxBounds3{m_Pose.p, m_Pose.p};
    constexpr PxReal kLargest = std::numeric_limits<PxReal>::max();
    // Starting inverted, low at the largest value and high at the smallest, lets the first
    // particle set both.
    PxVec3 low(kLargest, kLargest, kLargest);
    PxVec3 high = low * -1.0f;
    // Four particles at a time, each lane with the scalar transform's products and sums in its
    // order, so the lanes' extremes are the scan's values. Where 0 and −0 tie, a lane may hold
    // another sign than the scan's first zero; the bounds below show that sign only when both
    // extremes are zero, and then every value is zero and the first lane holds the scan's first
    // (the kit keeps its particles finite).
    const size_t count = m_Particles.size(), whole = count / 4 * 4;
    if (whole > 0)
    {
        const simde__m128 ux = simde_mm_set1_ps(m_Pose.q.x), uy = simde_mm_set1_ps(m_Pose.q.y);
        const simde__m128 uz = simde_mm_set1_ps(m_Pose.q.z), w = simde_mm_set1_ps(m_Pose.q.w);
        const simde__m128 px = simde_mm_set1_ps(m_Pose.p.x), py = simde_mm_set1_ps(m_Pose.p.y);
        const simde__m128 pz = simde_mm_set1_ps(m_Pose.p.z), two = simde_mm_set1_ps(2.0f);
        simde__m128 lowX = simde_mm_set1_ps(kLargest), lowY = lowX, lowZ = lowX;
        simde__m128 highX = simde_mm_set1_ps(-kLargest), highY = highX, highZ = highX;
        // These keep the formulas below readable next to Rotate and Transform. Their grouping must
        // stay the same as there: a different order of sums rounds differently, and particles in
        // the lanes would no longer match those of the scalar scan.
        const auto mul = [](simde__m128 a, simde__m128 b) { return simde_mm_mul_ps(a, b); };
        const auto sub = [](simde__m128 a, simde__m128 b) { return simde_mm_sub_ps(a, b); };
        const auto add = [](simde__m128 a, simde__m128 b) { return simde_mm_add_ps(a, b); };
        for (size_t i = 0; i < whole; i += 4)
        {
            // Each particle is four floats (position, inverse weight): four whole loads turned
            // into the x, y and z of the four.
            const simde__m128 a = simde_mm_loadu_ps(&m_Particles[i].pos.x);
            const simde__m128 b = simde_mm_loadu_ps(&m_Particles[i + 1].pos.x);
            const simde__m128 c = simde_mm_loadu_ps(&m_Particles[i + 2].pos.x);
            const simde__m128 d = simde_mm_loadu_ps(&m_Particles[i + 3].pos.x);
            // ab holds ax bx ay by and cd holds cx dx cy dy. Joining their low halves gives the
            // four x, joining their high halves the four y; the z come from the upper unpack, and
            // the weights drop out.
            const simde__m128 ab = simde_mm_unpacklo_ps(a, b), cd = simde_mm_unpacklo_ps(c, d);
            const simde__m128 vx = simde_mm_movelh_ps(ab, cd);
            const simde__m128 vy = simde_mm_movehl_ps(cd, ab);
            const simde__m128 vz = simde_mm_movelh_ps(simde_mm_unpackhi_ps(a, b), simde_mm_unpackhi_ps(c, d));
            // t = Cross(u, v) * 2; r = v + t * w + Cross(u, t) + p
            const simde__m128 tx = mul(sub(mul(uy, vz), mul(uz, vy)), two);
            const simde__m128 ty = mul(sub(mul(uz, vx), mul(ux, vz)), two);
            const simde__m128 tz = mul(sub(mul(ux, vy), mul(uy, vx)), two);
            const simde__m128 rx = add(add(add(vx, mul(tx, w)), sub(mul(uy, tz), mul(uz, ty))), px);
            const simde__m128 ry = add(add(add(vy, mul(ty, w)), sub(mul(uz, tx), mul(ux, tz))), py);
            const simde__m128 rz = add(add(add(vz, mul(tz, w)), sub(mul(ux, ty), mul(uy, tx))), pz);
            // minps(r, low) is (r < low ? r : low), std::min(low, r); maxps likewise.
            lowX = simde_mm_min_ps(rx, lowX);
            lowY = simde_mm_min_ps(ry, lowY);
            lowZ = simde_mm_min_ps(rz, lowZ);
            highX = simde_mm_max_ps(rx, highX);
            highY = simde_mm_max_ps(ry, highY);
            highZ = simde_mm_max_ps(rz, highZ);
        }
        // Each lane has seen only every fourth particle, so the four partial extremes of each axis
        // are merged here.
        float lanes[6][4];
        simde_mm_storeu_ps(lanes[0], lowX);
        simde_mm_storeu_ps(lanes[1], lowY);
        simde_mm_storeu_ps(lanes[2], lowZ);
        simde_mm_storeu_ps(lanes[3], highX);
        simde_mm_storeu_ps(lanes[4], highY);
        simde_mm_storeu_ps(lanes[5], highZ);
        for (size_t k = 0; k < 4; ++k)
        {
            low = PxVec3(std::min(low.x, lanes[0][k]), std::min(low.y, lanes[1][k]), std::min(low.z, lanes[2][k]));
            high = PxVec3(std::max(high.x, lanes[3][k]), std::max(high.y, lanes[4][k]), std::max(high.z, lanes[5][k]));
        }
    }
    // Takes the last zero to three particles, or all of them in a cloth of fewer than four. Of 10
    // particles, 8 went through the lanes and 2 are left.
    ScanWorldBounds(m_Pose, m_Particles.data() + whole, count - whole, low, high);
    // The inflation scales the box about its centre: an axis from 0 to 2 with inflation 1.5 has
    // centre 1 and half size 1.5, giving -0.5 to 2.5.
    const PxVec3 centre = (low + high) * 0.5f;
    const PxVec3 half = (high - low) * (0.5f * inflation);
    return PxBounds3{centre - half, centre + half};
}

// ---- The solver ----

void PxCloth::MoveFrame(const PxTransform& from, const PxTransform& to, PxReal inertia)
{
    // With inertia 0 the local positions stay as they are, which already means riding along with
    // the frame.
    if (from == to || inertia == 0.0f)
        return;
    // A particle that keeps its world place under the move has this place in the new frame;
    // the inertia scale says how much of the way it goes there.
    for (std::vector<PxClothParticle>* list : {&m_Particles, &m_Previous})
        for (PxClothParticle& particle : *list)
        {
            // A fixed particle keeps its local place and so follows the frame completely.
            if (particle.invWeight == 0.0f)
                continue;
            // If the frame moves by +1 in x without turning, a particle at local x = 0 has kept =
            // -1. Inertia 0.25 puts it at -0.25, so in the world it moves 0.75. Previous positions
            // are treated the same way, so the change of frame itself adds no false velocity.
            const PxVec3 kept = InverseTransform(to, Transform(from, particle.pos));
            particle.pos = particle.pos + (kept - particle.pos) * inertia;
        }
}

void PxCloth::CollideParticle(PxVec3& position, const PxVec3& previous, PxReal t)
{
    // Gives the sphere's place and size at fraction t of the whole step, so a moving sphere sweeps
    // through the cloth over the solver steps instead of jumping. A sphere going from x = 0 to 1
    // stands at 0.25 when t = 0.25.
    auto sphereAt = [&](PxU32 index)
    {
        PxClothCollisionSphere sphere = m_Spheres[index];
        if (index < m_PreviousSpheres.size())
        {
            const PxClothCollisionSphere& before = m_PreviousSpheres[index];
            sphere.pos = before.pos + (sphere.pos - before.pos) * t;
            sphere.radius = before.radius + (sphere.radius - before.radius) * t;
        }
        return sphere;
    };
    bool touched = false;
    PxVec3 normal;
    // Pushes are applied one after another, each to the position left by the one before.
    // Overlapping colliders are therefore order dependent, and the last push supplies the normal
    // for friction.
    for (PxU32 s = 0; s < m_Spheres.size(); ++s)
    {
        const PxClothCollisionSphere sphere = sphereAt(s);
        const PxVec3 push = OutOfSphere(position, sphere.pos, sphere.radius);
        if (push == PxVec3())
            continue;
        position = position + push;
        normal = push;
        touched = true;
    }
    for (size_t c = 0; c + 1 < m_Capsules.size(); c += 2)
    {
        // Spheres may have been reduced since the capsule was added; such a capsule is passed
        // over, not removed, and works again once its spheres exist.
        if (m_Capsules[c] >= m_Spheres.size() || m_Capsules[c + 1] >= m_Spheres.size())
            continue;
        const PxClothCollisionSphere a = sphereAt(m_Capsules[c]), b = sphereAt(m_Capsules[c + 1]);
        // The capsule is treated as a sphere at the closest point of its axis, with the radius
        // blended between the ends, so spheres of different size give a tapered shape.
        const PxReal u = SegmentParameter(position, a.pos, b.pos);
        const PxVec3 centre = a.pos + (b.pos - a.pos) * u;
        const PxVec3 push = OutOfSphere(position, centre, a.radius + (b.radius - a.radius) * u);
        if (push == PxVec3())
            continue;
        position = position + push;
        normal = push;
        touched = true;
    }
    if (!touched || m_Friction <= 0.0f)
        return;
    // Friction takes away part of the motion along the surface.
    const PxReal length = Length(normal);
    if (length <= 0.0f)
        return;
    const PxVec3 n = normal * (1.0f / length);
    const PxVec3 motion = position - previous;
    const PxVec3 tangent = motion - n * Dot(motion, n);
    // With normal (0, 1, 0), motion (2, 1, 0) and friction 0.25, the tangent is (2, 0, 0) and the
    // particle goes back by 0.5 in x. Friction 1 removes the whole sideways motion.
    position = position - tangent * m_Friction;
}

// One solver step in the cloth's frame: move the particles freely, then correct them by phases,
// tethers, colliders and constraints. Corrections change the positions directly and so also the
// velocity of the next step. What comes later has the last word, so the order decides which rule
// wins. t is the fraction of the whole step reached at its end.
void PxCloth::SolveStep(PxReal h, const PxVec3& acceleration, PxReal t)
{
    // The exponent makes damping independent of the step length. Damping 0.2 keeps 0.8 of the
    // velocity over 1/60 s; at h = 1/240 each step keeps 0.8^0.25, about 0.946, and four of them
    // again give 0.8.
    const PxVec3 keep(std::pow(1.0f - m_Damping.x, h * 60.0f), std::pow(1.0f - m_Damping.y, h * 60.0f),
                      std::pow(1.0f - m_Damping.z, h * 60.0f));
    // Positions are advanced without a stored velocity, so acceleration enters as a displacement,
    // a·h².
    const PxVec3 pull = acceleration * (h * h);
    for (size_t i = 0; i < m_Particles.size(); ++i)
    {
        PxClothParticle& particle = m_Particles[i];
        PxClothParticle& previous = m_Previous[i];
        if (particle.invWeight == 0.0f)
        {
            // Keeps a fixed particle's implied velocity at zero, also after its position was set
            // from outside.
            previous.pos = particle.pos;
            continue;
        }
        // The displacement of the last step serves as velocity. It must be read before previous is
        // overwritten, and previous before the position moves.
        const PxVec3 v = particle.pos - previous.pos;
        previous.pos = particle.pos;
        particle.pos = particle.pos + PxVec3(v.x * keep.x, v.y * keep.y, v.z * keep.z) + pull;
    }
    // The fabric's phases.
    for (PxU32 p = 0; p < m_Fabric->getNbPhases(); ++p)
    {
        const PxClothFabric::Phase& phase = m_Fabric->getPhase(p);
        const PxClothStretchConfig& config = m_Stretch[phase.type];
        if (config.stiffness <= 0.0f)
            continue;
        for (size_t c = 0; c < phase.restLengths.size(); ++c)
        {
            PxClothParticle& a = m_Particles[phase.indices[2 * c]];
            PxClothParticle& b = m_Particles[phase.indices[2 * c + 1]];
            // The two ends share a correction by inverse weight; when both are fixed there is
            // nothing to move and the division below would fail.
            const PxReal weights = a.invWeight + b.invWeight;
            if (weights <= 0.0f)
                continue;
            const PxVec3 d = b.pos - a.pos;
            const PxReal length = Length(d);
            // Particles in the same place give no direction to push along, so the pair is left
            // alone.
            if (length <= 1e-12f)
                continue;
            const PxReal rest = phase.restLengths[c];
            // A bending pair only resists folding: its stretching is the other phases' work, and
            // two phases pulling the same particles to different lengths would never settle.
            const PxReal stretch = phase.type == PxClothFabricPhaseType::eBENDING
                                       ? std::numeric_limits<PxReal>::max()
                                       : rest * std::max(config.stretchLimit, 1.0f);
            // Between the two limits the pair is left free: with rest 1 and limits 0.9 and 1.1,
            // length 1.05 stays and 1.3 aims at 1.1. Bounding the limits at 1 keeps the lower end
            // from passing the upper one, which std::clamp requires.
            const PxReal target = std::clamp(length, rest * std::min(config.compressionLimit, 1.0f), stretch);
            if (target == length)
                continue;
            // With d = (2, 0, 0), target 1, stiffness 1 and inverse weights 1 and 3, the factor is
            // 0.5 / 4 = 0.125. a moves +0.25, b moves -0.75, and the distance becomes 1. Later
            // pairs already see these new positions.
            const PxVec3 correction = d * ((length - target) / length * config.stiffness / weights);
            a.pos = a.pos + correction * a.invWeight;
            b.pos = b.pos - correction * b.invWeight;
        }
    }
    // Tethers keep each free particle within reach of its fixed anchor.
    if (m_Tether.stiffness > 0.0f)
    {
        const std::vector<PxU32>& particles = m_Fabric->getTetherParticles();
        const std::vector<PxU32>& anchors = m_Fabric->getTetherAnchors();
        const std::vector<PxReal>& lengths = m_Fabric->getTetherLengths();
        for (size_t k = 0; k < particles.size(); ++k)
        {
            PxClothParticle& particle = m_Particles[particles[k]];
            // The weights now in the particles decide, and they can differ from the masses the
            // tethers were cooked with.
            if (particle.invWeight == 0.0f)
                continue;
            const PxVec3 d = particle.pos - m_Particles[anchors[k]].pos;
            const PxReal length = Length(d);
            const PxReal reach = lengths[k] * m_Tether.stretchLimit;
            if (!(length > reach) || !(length > 0.0f))
                continue;
            // At length 3 with reach 2 and stiffness 1, the particle moves 1 × 0.25 toward the
            // anchor; the rest of the excess is left to later steps. The anchor is not moved.
            particle.pos = particle.pos - d * ((length - reach) / length * m_Tether.stiffness * kTetherRelaxation);
            // A taut tether is an inelastic rope: what the particle had of motion away from the
            // anchor is gone, else the pull turns into a jitter that never settles.
            const PxVec3 n = d * (1.0f / length);
            PxVec3& previous = m_Previous[particles[k]].pos;
            const PxReal away = Dot(particle.pos - previous, n);
            if (away > 0.0f)
                previous = previous + n * away;
        }
    }
    // The colliders, for the particles and the virtual particles.
    if (!m_Spheres.empty())
    {
        // Capsules are built from spheres, so without spheres this whole stage can be skipped.
        for (size_t i = 0; i < m_Particles.size(); ++i)
            if (m_Particles[i].invWeight != 0.0f)
                CollideParticle(m_Particles[i].pos, m_Previous[i].pos, t);
        for (size_t v = 0; v + 3 < m_VirtualIndices.size(); v += 4)
        {
            const PxVec3& w = m_VirtualWeights[m_VirtualIndices[v + 3]];
            const PxReal weight[3] = {w.x, w.y, w.z};
            PxVec3 at, before;
            PxReal norm = 0.0f;
            for (int k = 0; k < 3; ++k)
            {
                // The virtual particle is a weighted mix of its three particles, now and before,
                // so it can collide between them without being simulated itself.
                at = at + m_Particles[m_VirtualIndices[v + k]].pos * weight[k];
                before = before + m_Previous[m_VirtualIndices[v + k]].pos * weight[k];
                norm += weight[k] * weight[k];
            }
            PxVec3 moved = at;
            CollideParticle(moved, before, t);
            if (moved == at || norm <= 0.0f)
                continue;
            // Dividing by the sum of squared weights makes the virtual point move by exactly the
            // push when all three particles are free. With weights 0.5, 0.5 and 0, norm is 0.5:
            // the first two move by the full push and the point with them. A fixed particle takes
            // no share, so the point then moves less.
            const PxVec3 push = moved - at;
            for (int k = 0; k < 3; ++k)
            {
                PxClothParticle& particle = m_Particles[m_VirtualIndices[v + k]];
                if (particle.invWeight != 0.0f)
                    particle.pos = particle.pos + push * (weight[k] / norm);
            }
        }
    }
    // Separation, then motion constraints: these hold whatever the rest did.
    for (size_t i = 0; i < m_Separation.size(); ++i)
        m_Particles[i].pos = m_Particles[i].pos + OutOfSphere(m_Particles[i].pos, m_Separation[i].pos,
                                                             m_Separation[i].radius);
    // Running last, motion constraints win over separation where the two conflict. Both apply to
    // fixed particles as well.
    for (size_t i = 0; i < m_Motion.size(); ++i)
    {
        const PxClothParticleMotionConstraint& motion = m_Motion[i];
        PxClothParticle& particle = m_Particles[i];
        // A radius of zero or less pins the particle to the given place, and this also avoids
        // scaling by a negative radius below.
        if (motion.radius <= 0.0f)
        {
            particle.pos = motion.pos;
            continue;
        }
        const PxVec3 d = particle.pos - motion.pos;
        const PxReal length = Length(d);
        // Only a particle outside the sphere is brought back, along the line to the centre, onto
        // its surface. A positive radius means length is above zero here, so the division is
        // defined.
        if (length > motion.radius)
            particle.pos = motion.pos + d * (motion.radius / length);
    }
}

void PxCloth::step(PxReal dt)
{
    // The negated comparison turns away NaN along with zero and negative times.
    if (!(dt > 0.0f) || !std::isfinite(dt) || m_Particles.empty())
        return;
    // A sleeping cloth still follows its target pose with unchanged local positions, and the
    // sphere history is kept up to date. On waking there is then no stored-up motion to release at
    // once.
    if (m_Sleeping)
    {
        m_Pose = m_TargetPose;
        m_PreviousSpheres = m_Spheres;
        return;
    }
    // Copies of the state from before the frame move, for the return to it if a position goes bad.
    const std::vector<PxClothParticle> startParticles = m_Particles, startPrevious = m_Previous;
    const PxTransform startPose = m_Pose;
    // Must run before m_Pose is overwritten, since it needs both the old and the new frame.
    MoveFrame(m_Pose, m_TargetPose, m_InertiaScale);
    m_Pose = m_TargetPose;

    PxVec3 world = m_ExternalAcceleration;
    if ((m_ActorFlags & PxActorFlag::eDISABLE_GRAVITY) == 0 && getScene() != nullptr)
        world = world + getScene()->getGravity();
    // The particles live in the cloth's frame, so the world acceleration is turned into it, using
    // the pose just reached.
    const PxVec3 acceleration = Rotate(Conjugate(m_Pose.q), world);
    // At 240 Hz a dt of 1/60 s gives 4 steps. A dt of 0.001 s rounds 0.24 down to 0 and is raised
    // to 1, so h is always defined.
    const PxU32 steps = std::clamp<PxU32>(PxU32(std::lround(double(dt) * m_SolverFrequency)), 1u, kMaxSubsteps);
    const PxReal h = dt / PxReal(steps);
    // t runs from 1/steps to exactly 1, so the last step meets the spheres at their final places.
    for (PxU32 s = 0; s < steps; ++s)
        SolveStep(h, acceleration, PxReal(s + 1) / PxReal(steps));
    // The next call starts its sweep where this one ended.
    m_PreviousSpheres = m_Spheres;

    // One bad value must not spread: the cloth goes back to where the step started.
    PxReal fastest = 0.0f;
    for (size_t i = 0; i < m_Particles.size(); ++i)
    {
        if (!FiniteValue(m_Particles[i].pos))
        {
            kit::ReportError(PxErrorCode::eINTERNAL_ERROR, "A cloth particle's position is not finite", __FILE__,
                             __LINE__);
            m_Particles = startParticles;
            m_Previous = startPrevious;
            m_Pose = startPose;
            return;
        }
        // Speed is measured over the last solver step only, after all corrections, and relative to
        // the cloth's frame. Fixed particles are left out.
        if (m_Particles[i].invWeight != 0.0f)
            fastest = std::max(fastest, Length(m_Particles[i].pos - m_Previous[i].pos) / h);
    }
    // One fast particle is enough to restart the waiting time. At 60 calls a second the cloth must
    // stay slow for about 24 calls in a row. The comparison is strict, so a threshold of 0 keeps
    // the cloth from falling asleep by itself.
    if (fastest < m_SleepVelocity)
    {
        m_StillTime += dt;
        if (m_StillTime >= kTimeBeforeSleep)
        {
            m_Sleeping = true;
            // Drops the small remaining velocity so that it does not come back on waking.
            m_Previous = m_Particles;
        }
    }
    else
        m_StillTime = 0.0f;
}

// Steps the cloths one after another in list order and passes over actors of other types. The type
// check is what makes the static cast valid.
void StepCloths(const std::vector<PxActor*>& actors, PxReal dt)
{
    for (PxActor* actor : actors)
        if (actor->getType() == PxActorType::eCLOTH)
            static_cast<PxCloth*>(actor)->step(dt);
}
} // namespace physx
