/*
 * Keeps the list of simulated vehicles and steps them against the physics scene. A vehicle is
 * known by its index into parallel arrays, and that index plus one is stamped into the filter
 * words of its body's shapes and wheels, so that a wheel's ray can pass through its own body.
 * Adding, invalidating or removing a vehicle queues an index; the update stamps the queued ones,
 * enlarges the raycast storage if the wheels have outgrown it, and then casts the rays and
 * integrates. The kit calls back into the pre-filter and the tire force function. The state is
 * global and unlocked, so calls must not overlap.
 */
#include "Runtime/Dynamics/Vehicles.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/WheelCollider.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>

using namespace physx;

// Runs parallel to gVehicleWheelQueryResults: the same index means the same vehicle in both.
// Indices stay dense because a removal fills the hole with the last entry.
std::vector<PxVehicleWheels*> gVehicles;
std::vector<PxVehicleWheelQueryResult> gVehicleWheelQueryResults;
// May hold stale or repeated indices; the bit in gDirtyVehiclesBitset decides whether an entry
// still counts.
std::vector<unsigned> gDirtyVehicles;
std::vector<bool> gDirtyVehiclesBitset;
// Not the plain wheel count: each vehicle's wheels are rounded up to a block of four, as the kit
// handles wheels in fours. It is compared with the raycast capacity.
unsigned gNumVehicleWheels = 0;
void* gVehicleSceneQueryData = nullptr;
unsigned gVehicleRaycastCapacity = 0;
PxBatchQuery* gVehicleBatchedSceneQuery = nullptr;
PxVehicleDrivableSurfaceToTireFrictionPairs* gVehicleFrictionPairs = nullptr;

namespace VehiclesDetail
{
constexpr unsigned kInitialVehicles = 256;
constexpr unsigned kInitialRaycasts = 128;
constexpr unsigned kSpareRaycasts = 32;
constexpr size_t kBlockHeader = 24;
constexpr PxU32 kVehicleWordMask = 0xFFFF0000u;
constexpr PxU32 kCollisionsDisabled = 0x10u;

// The block's header (results, hits, pre-filter, post-filter, filter data, capacity), then the
// raycast results, then their hits.
struct RaycastBlockHeader
{
    PxRaycastQueryResult* results;
    PxRaycastHit* hits;
    PxBatchQueryPreFilterShader preFilter;
    void* postFilter;
    void* filterData;
    PxU32 capacity;
};

size_t ResultsOffset()
{
    const size_t align = alignof(PxRaycastQueryResult);
    // The larger header size is rounded up to the results' alignment: 50 bytes at alignment 8
    // would give (50 + 7) / 8 * 8 = 56.
    const size_t header = sizeof(RaycastBlockHeader) > kBlockHeader ? sizeof(RaycastBlockHeader) : kBlockHeader;
    return (header + align - 1) / align * align;
}

void ReleaseRaycastStorage()
{
    // The query is released before the block, since its result and touch buffers lie inside that
    // block.
    if (gVehicleBatchedSceneQuery != nullptr)
        gVehicleBatchedSceneQuery->release();
    gVehicleBatchedSceneQuery = nullptr;
    if (gVehicleSceneQueryData != nullptr)
        ORVANE_FREE(kMemPhysics, gVehicleSceneQueryData);
    gVehicleSceneQueryData = nullptr;
    gVehicleRaycastCapacity = 0;
}

void CreateRaycastStorage(PxScene& scene, unsigned capacity)
{
    ReleaseRaycastStorage();
    // Everything sits in one allocation, so a single free releases it. Each ray has one result and
    // one hit, hence the same capacity for both arrays.
    const size_t resultsAt = ResultsOffset();
    const size_t hitsAt = resultsAt + sizeof(PxRaycastQueryResult) * capacity;
    const size_t size = hitsAt + sizeof(PxRaycastHit) * capacity;
    auto* block = static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(kMemPhysics, size, 16));
    auto* results = reinterpret_cast<PxRaycastQueryResult*>(block + resultsAt);
    auto* hits = reinterpret_cast<PxRaycastHit*>(block + hitsAt);
    for (unsigned i = 0; i < capacity; ++i)
    {
        new (&results[i]) PxRaycastQueryResult();
        new (&hits[i]) PxRaycastHit();
    }
    new (block) RaycastBlockHeader{results, hits, &VehicleWheelRaycastPreFilter, nullptr, nullptr, capacity};
    gVehicleSceneQueryData = block;
    gVehicleRaycastCapacity = capacity;
    PxBatchQueryDesc desc;
    desc.queryMemory.userRaycastResultBuffer = results;
    desc.queryMemory.userRaycastTouchBuffer = hits;
    desc.queryMemory.raycastResultBufferSize = capacity;
    desc.queryMemory.raycastTouchBufferSize = capacity;
    desc.preFilterShader = &VehicleWheelRaycastPreFilter;
    desc.maxRaycastResults = capacity;
    gVehicleBatchedSceneQuery = scene.createBatchQuery(desc);
}

PxRaycastQueryResult* RaycastResults()
{
    return gVehicleSceneQueryData == nullptr ? nullptr
                                             : static_cast<RaycastBlockHeader*>(gVehicleSceneQueryData)->results;
}

void MarkDirty(unsigned index)
{
    // An index whose bit is set is already queued, so invalidating a vehicle repeatedly within a
    // step costs one restamp.
    if (index < gDirtyVehiclesBitset.size() && gDirtyVehiclesBitset[index])
        return;
    gDirtyVehicles.push_back(index);
    if (gDirtyVehiclesBitset.size() < index + 1)
        gDirtyVehiclesBitset.resize(index + 1, false);
    gDirtyVehiclesBitset[index] = true;
}

PxFilterData Restamped(PxFilterData data, unsigned index)
{
    // The upper half takes the index plus one and the lower half keeps its flags: index 2 on
    // 0x00000010 gives 0x00030010. The plus one keeps 0 free to mean "no vehicle".
    data.word2 = (data.word2 & ~kVehicleWordMask) | ((index + 1) << 16);
    return data;
}

void Restamp(unsigned index)
{
    PxVehicleWheels* vehicle = gVehicles[index];
    if (PxRigidDynamic* actor = vehicle->getRigidDynamicActor())
    {
        PxShape* shapes[8];
        // Shapes are fetched eight at a time: for ten shapes the first round gets eight and the
        // second two.
        for (PxU32 start = 0; start < actor->getNbShapes(); start += 8)
        {
            const PxU32 count = actor->getShapes(shapes, 8, start);
            for (PxU32 i = 0; i < count; ++i)
                shapes[i]->setQueryFilterData(Restamped(shapes[i]->getQueryFilterData(), index));
        }
    }
    PxVehicleWheelsSimData& sim = vehicle->mWheelsSimData;
    // Disabled slots are stamped too. They stay ignored because the pre-filter tests their pointer
    // words, which this leaves at zero.
    for (PxU32 slot = 0; slot < sim.getNbWheels(); ++slot)
        sim.setSceneQueryFilterData(slot, Restamped(sim.getSceneQueryFilterData(slot), index));
}
} // namespace VehiclesDetail

void CreateVehicleRegistry(PxScene& scene)
{
    gVehicles.clear();
    gVehicleWheelQueryResults.clear();
    gDirtyVehicles.clear();
    gVehicles.reserve(VehiclesDetail::kInitialVehicles);
    gVehicleWheelQueryResults.reserve(VehiclesDetail::kInitialVehicles);
    gDirtyVehicles.reserve(VehiclesDetail::kInitialVehicles);
    gDirtyVehiclesBitset.assign(VehiclesDetail::kInitialVehicles, false);
    gNumVehicleWheels = 0;
    VehiclesDetail::CreateRaycastStorage(scene, VehiclesDetail::kInitialRaycasts);
    // The friction table does not depend on the scene, so one that is already there is kept.
    if (gVehicleFrictionPairs == nullptr)
    {
        gVehicleFrictionPairs = PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
        const PxMaterial* surfaceMaterials[1] = {nullptr};
        const PxU32 surfaceTypes[1] = {0};
        gVehicleFrictionPairs->setup(1, 1, surfaceMaterials, surfaceTypes);
    }
}

void ReleaseVehicleRegistry()
{
    VehiclesDetail::ReleaseRaycastStorage();
    if (gVehicleFrictionPairs != nullptr)
        gVehicleFrictionPairs->release();
    gVehicleFrictionPairs = nullptr;
    gVehicles.clear();
    gVehicleWheelQueryResults.clear();
    gDirtyVehicles.clear();
    gDirtyVehiclesBitset.clear();
    gNumVehicleWheels = 0;
}

unsigned AddVehicle(PxVehicleWheels* vehicle, unsigned nbWheels, PxWheelQueryResult* results)
{
    // Rounds up to a multiple of four: from 8, adding 5 wheels gives (8 + 5 + 3) / 4 * 4 = 16.
    gNumVehicleWheels = (gNumVehicleWheels + nbWheels + 3) / 4 * 4;
    const auto index = static_cast<unsigned>(gVehicles.size());
    gVehicles.push_back(vehicle);
    // Only the pointer is stored, so the results array must outlive the registration.
    gVehicleWheelQueryResults.push_back({results, nbWheels});
    VehiclesDetail::MarkDirty(index);
    return index;
}

void InvalidateVehicle(unsigned index)
{
    assert(index < gVehicles.size());
    VehiclesDetail::MarkDirty(index);
}

void RemoveVehicle(PxVehicleWheels* vehicle, unsigned index)
{
    assert(index < gVehicles.size());
    const unsigned slots = vehicle->getNbWheels();
    // Rounding down undoes the rounding up in AddVehicle, because the total is a multiple of four:
    // 16 less 5 is 11, which becomes 8. The vehicle must still have the wheel count it was added
    // with.
    gNumVehicleWheels = gNumVehicleWheels > slots ? (gNumVehicleWheels - slots) / 4 * 4 : 0;
    const auto last = static_cast<unsigned>(gVehicles.size() - 1);
    if (index < last)
    {
        gVehicles[index] = gVehicles[last];
        gVehicleWheelQueryResults[index] = gVehicleWheelQueryResults[last];
        // The moved vehicle's shapes and wheels still carry its former index, so it has to be
        // stamped again.
        VehiclesDetail::MarkDirty(index);
        if (PxRigidDynamic* actor = gVehicles[index]->getRigidDynamicActor())
            if (auto* body = static_cast<Rigidbody*>(actor->userData))
                body->SetVehicleIndex(static_cast<int>(index));
        gVehicles[last] = nullptr;
        gVehicleWheelQueryResults[last] = {};
    }
    // The queue may still name the vanished index. With its bit cleared, UpdateVehicles skips that
    // entry, unless a vehicle added later takes the index and sets the bit again.
    if (last < gDirtyVehiclesBitset.size())
        gDirtyVehiclesBitset[last] = false;
    gVehicles.pop_back();
    gVehicleWheelQueryResults.pop_back();
}

void UpdateVehicles(float timeStep)
{
    for (unsigned index : gDirtyVehicles)
    {
        // Clearing the bit at the first visit makes a repeated index do its work once.
        if (index >= gDirtyVehiclesBitset.size() || !gDirtyVehiclesBitset[index])
            continue;
        gDirtyVehiclesBitset[index] = false;
        if (index < gVehicles.size())
            VehiclesDetail::Restamp(index);
    }
    gDirtyVehicles.clear();
    std::fill(gDirtyVehiclesBitset.begin(), gDirtyVehiclesBitset.end(), false);

    PxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // The spare rays avoid a new block for every added vehicle: 132 wheels against a capacity of
    // 128 give a block for 164.
    if (gVehicleRaycastCapacity < gNumVehicleWheels)
        VehiclesDetail::CreateRaycastStorage(*scene, gNumVehicleWheels + VehiclesDetail::kSpareRaycasts);
    if (gVehicles.empty() || gVehicleBatchedSceneQuery == nullptr || gVehicleFrictionPairs == nullptr)
        return;
    const auto count = static_cast<PxU32>(gVehicles.size());
    // The rays must come before the update, which turns the ground they found into suspension and
    // tire forces. The storage must not be replaced between the two calls.
    PxVehicleSuspensionRaycasts(gVehicleBatchedSceneQuery, count, gVehicles.data(), gVehicleRaycastCapacity,
                                VehiclesDetail::RaycastResults());
    const PxVec3 gravity = scene->getGravity();
    PxVehicleUpdates(timeStep, gravity, *gVehicleFrictionPairs, count, gVehicles.data(),
                     gVehicleWheelQueryResults.data());
}

PxU32 VehicleWheelRaycastPreFilter(PxFilterData query, PxFilterData object, const void*, PxU32, PxU8&)
{
    const PxU32 vehicle = query.word2 & VehiclesDetail::kVehicleWordMask;
    // Zero is excluded because shapes belonging to no vehicle all carry 0 there and would
    // otherwise match an unstamped wheel.
    if (vehicle != 0 && vehicle == (object.word2 & VehiclesDetail::kVehicleWordMask))
        return PxQueryHitType::eNONE;
    // A wheel's pointer words are both zero once WheelCollider::Cleanup has reset its slot.
    if (query.word1 == 0 && query.word3 == 0)
        return PxQueryHitType::eNONE;
    const Collider* collider = Collider::WordsToPointer(object.word1, object.word3);
    // Returning eNONE lets the ray go on to whatever lies behind, so a wheel finds the road
    // beneath a trigger volume.
    if (collider != nullptr && collider->SupportsTrigger() && collider->GetIsTrigger())
        return PxQueryHitType::eNONE;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && manager->GetIgnoreCollision(static_cast<int>(query.word0 & 0xFFu),
                                                          static_cast<int>(object.word0 & 0xFFu)))
        return PxQueryHitType::eNONE;
    const Collider* wheel = Collider::WordsToPointer(query.word1, query.word3);
    if (wheel != nullptr && collider != nullptr && wheel->ShouldIgnoreCollision(collider))
        return PxQueryHitType::eNONE;
    if (((query.word2 | object.word2) & VehiclesDetail::kCollisionsDisabled) != 0)
        return PxQueryHitType::eNONE;
    return PxQueryHitType::eBLOCK;
}

void ResetWheelQueriesTouchingCollider(const Collider& collider)
{
    const PxShape* shape = collider.GetShape();
    if (shape == nullptr)
        return;
    for (PxVehicleWheelQueryResult& entry : gVehicleWheelQueryResults)
        for (PxU32 i = 0; i < entry.nbWheelQueryResults; ++i)
        {
            PxWheelQueryResult& result = entry.wheelQueryResults[i];
            // Matching is by shape address, so this has to run while the address still belongs to
            // the collider's shape and has not been reused.
            if (result.tireContactShape != shape)
                continue;
            // With the shape cleared, WheelCollider::GetGroundHit reports no hit instead of
            // following a pointer to a shape that is gone.
            result.tireContactActor = nullptr;
            result.tireContactShape = nullptr;
            result.isInAir = true;
        }
}

float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip)
{
    // The slip must be a magnitude. With an extremum slip of 0 this branch is never entered for
    // one, so the division below cannot be by zero.
    if (slip < curve.m_ExtremumSlip)
    {
        // With the extremum at (0.4, 1), a slip of 0.2 gives t = 0.5 and 0.5 + 0.25 - 0.125 =
        // 0.625.
        const float t = slip / curve.m_ExtremumSlip;
        return curve.m_ExtremumValue * (t + t * t - t * t * t);
    }
    if (slip < curve.m_AsymptoteSlip)
    {
        // Here the extremum slip <= slip < the asymptote slip, so the divisor is positive. From
        // (0.4, 1) to (0.8, 0.5), a slip of 0.6 gives t = 0.5, half the drop, and so 0.75.
        const float t = (slip - curve.m_ExtremumSlip) / (curve.m_AsymptoteSlip - curve.m_ExtremumSlip);
        return curve.m_ExtremumValue +
               (curve.m_AsymptoteValue - curve.m_ExtremumValue) * (3.0f * t * t - 2.0f * t * t * t);
    }
    return curve.m_AsymptoteValue;
}

namespace VehiclesDetail
{
// One curve's share of the combined grip; a curve without an extremum value has none.
float GripShare(float value, float extremum)
{
    if (extremum == 0.0f)
        return 0.0f;
    const float share = value / extremum;
    return share * share;
}

// 1 for a slip of 0 or more (−0 included), otherwise −1 (NaN included).
float SignOfSlip(float slip)
{
    // The test is a negated >= rather than <, so that NaN, which fails every comparison, counts as
    // negative.
    const auto negative = static_cast<std::uint32_t>(!(slip >= 0.0f));
    // Setting the top bit of 1.0f, 0x3F800000, gives 0xBF800000, which is -1.0f.
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(1.0f) | (negative << 31));
}
} // namespace VehiclesDetail

void VehicleComputeTireForce(const void* shaderData, float, float longSlip, float latSlip, float, float,
                             float wheelRadius, float, float, float, float tireLoad, float, float, float& wheelTorque,
                             float& tireLongForceMag, float& tireLatForceMag, float& tireAlignMoment)
{
    // Points at the m_Curves member of the wheel collider that owns the slot, so changed friction
    // applies at the next call.
    const auto& curves = *static_cast<const WheelFrictionCurves*>(shaderData);
    // The slips' signs are as likely one way as the other from wheel to wheel, so they are taken
    // without a branch the processor would mispredict half the time.
    const float signL = VehiclesDetail::SignOfSlip(longSlip);
    const float signT = VehiclesDetail::SignOfSlip(latSlip);
    const float valueL = EvaluateWheelFrictionCurve(curves.forward, std::fabs(longSlip));
    const float valueT = EvaluateWheelFrictionCurve(curves.sideways, std::fabs(latSlip));
    float forceL = signL * valueL * tireLoad;
    float forceT = -signT * valueT * tireLoad;
    // The squared shares are added as for a friction ellipse: 1 or less means the combined force
    // is within the grip.
    const float n = VehiclesDetail::GripShare(valueL, curves.forward.m_ExtremumValue) +
                    VehiclesDetail::GripShare(valueT, curves.sideways.m_ExtremumValue);
    if (n > 1.0f)
    {
        // With both curves at their extremum, n = 2 and each force is scaled by about 0.707.
        const float scale = 1.0f / std::sqrt(n);
        forceL *= scale;
        forceT *= scale;
    }
    // Stiffness is applied after the limit, so a stiffness above 1 really raises the grip instead
    // of being normalised away.
    tireLongForceMag = forceL * curves.forward.m_Stiffness;
    tireLatForceMag = forceT * curves.sideways.m_Stiffness;
    wheelTorque = -tireLongForceMag * wheelRadius;
    tireAlignMoment = 0.0f;
}
