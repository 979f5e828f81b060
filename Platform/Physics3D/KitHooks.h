#pragma once
// The kit's hooks for the recording side in Testing/ and the benchmark: the call log, the switch
// that makes creation fail, events queued as if the step had produced them, and the cached pair
// filter on its own. The engine does not use them.
#include "Platform/Physics3D/PxPhysics.h"

#include <atomic>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct btBroadphasePair;

namespace physx::kit
{
// While a log is set, every creation, release and scene operation of the engine appends a line.
void SetCallLog(std::vector<std::string>* log);
void LogCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whether a log records. LogCall asks too; the calls a game makes per body and step (forces,
// wake-ups) ask first, so that without a log they neither call out nor widen their floats.
inline std::atomic<bool> s_CallLogActive{false};
inline bool CallLogActive()
{
    return s_CallLogActive.load(std::memory_order_acquire);
}

enum CreationFailure : unsigned
{
    kFailFoundation = 1,
    kFailPhysics = 2,
    kFailExtensions = 4,
    // Each creation of the kind answers null while set, as when the memory runs out.
    kFailRigidStatic = 8,
    kFailShape = 16,
};
void SetCreationFailures(unsigned failures);
unsigned GetCreationFailures();

// What the filter shader decided for one shape pair, kept until either actor is re-filtered.
// Eight bytes in all, so that a cached answer is copied and returned in one register move: six
// were put together through the stack, and reading them back stalled every look-up. The spare
// bytes are a member, so that every bit of the eight is a value: with padding there, the
// compiler built each answer field by field into the register still holding the last one, and
// so chained every look-up to the one before.
struct alignas(8) PairFilter
{
    PxFilterFlags filterFlags = 0;
    PxPairFlags pairFlags = 0;
    bool solve = false;
    PxU8 spare[3] = {};
};
// The pair's filter result through the scene's cache (the benchmark measures it alone).
PairFilter FilterShapePair(PxScene& scene, const PxShape& a, const PxShape& b);
// The same, as a step asks it for the shapes it met in one of Bullet's object pairs: kept in
// the pair's own record when each actor has one shape.
PairFilter FilterShapePair(PxScene& scene, const PxShape& a, const PxShape& b, btBroadphasePair& met);
// Bullet's object pairs of the scene's broad phase, any waiting proxy placed first.
std::span<btBroadphasePair> BroadPhasePairs(PxScene& scene);

// Delivered to the scene's callback inside its next fetchResults, after the step's own events.
void QueueEvent(PxScene& scene, std::function<void(PxSimulationEventCallback&)> event);

// Whether a fetch that would find the same resting pairs as the last one keeps them without
// gathering them again (on unless a test compares it with the full gathering).
void SetKeepUnchangedTouching(bool keep);

// How many object pairs the scene's broad phase holds: those whose bounds met as last placed.
PxU32 BroadPhasePairCount(const PxScene& scene);

// Whether the proxy of the object a scene adds last waits for the next other use of the broad
// phase (on unless a test compares it with placing every proxy at once).
void SetDeferredProxies(bool defer);
// A scene's broad phase as its next step reads it, any waiting proxy placed first: what it counts,
// its pairs in Bullet's order, and its two trees depth first (the dynamic one first), each node
// with its bounds and its leaf's actor (none for an inner node).
struct BroadPhaseState
{
    int proxiesNumbered = 0;
    int newPairs = 0;
    bool needsCleanup = false;
    unsigned movesAsked = 0;
    unsigned movesMade = 0;
    std::vector<std::pair<const PxActor*, const PxActor*>> pairs;
    struct Node
    {
        int tree = 0;
        const PxActor* actor = nullptr;
        float bounds[6] = {};
    };
    std::vector<Node> nodes;
};
BroadPhaseState ReadBroadPhase(const PxScene& scene);

// The vertex convex cooking's cut takes for a face (unit normal, distance): the farthest beyond
// the plane by more than 1e-6 |distance| + 1e-7, the first of equals, with its distance beyond;
// index PxU32(-1) (and the tolerance) when none is.
std::pair<float, PxU32> FarthestVertexBeyond(const PxVec3& normal, PxReal distance,
                                             const std::vector<PxVec3>& vertices);

// The points convex cooking hands to Bullet's hull computer, in their order: those that can be
// vertices of its hull of all the points (the others lie inside the hull of some of them by more
// than its rounding could move them), or all of them for fewer than 1,024 points.
std::vector<PxVec3> HullCandidates(const std::vector<PxVec3>& points);
// Whether convex cooking hands Bullet only those (on unless a test compares it with a cook that
// hands it every point).
void SetCookHullCandidatesOnly(bool only);

// How far convex cooking scales its cut hull (faces as unit normals and distances) about the
// centre so that it holds every point: at least 1, else the largest farthest-point distance along
// a face's normal over the face's own, among the faces beyond the centre.
double HullWideningFactor(const std::vector<PxVec3>& normals, const std::vector<PxReal>& distances,
                          const PxVec3& centre, const PxVec3* points, PxU32 count);
} // namespace physx::kit
