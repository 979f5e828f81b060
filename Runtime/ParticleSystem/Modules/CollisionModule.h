#pragma once
// Makes particles bounce off up to six planes placed by transforms, or off the scene's
// colliders through the physics queries. The planes collide each step; the scene's colliders
// wait for the batched physics queries.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/PlaneColliderCache.h"

class Transform;
class ParticleSystem;
class IPhysics2D;
struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

// Removes particle index (its death sub-emissions fire), the last one taking its place.
using ParticleSystemKillFunction = void (*)(ParticleSystem& system, ParticleSystemParticles& ps, size_t index,
                                            size_t& count);

enum ParticleSystemCollisionType
{
    kCollisionPlanes = 0,
    kCollisionWorld = 1,
};

enum ParticleSystemCollisionMode
{
    kCollisionMode3D = 0,
    kCollisionMode2D = 1,
};

constexpr int kMaxNumCollisionPlanes = 6;

// What one collision step works with, built at the start of every Update.
struct CollisionStepParameters
{
    float radiusScale = 1.0f;
    float minKillSpeedSqr = 0.0f;
    // Quality 1 and above: a budgeted slice is traced, the rest read the plane cache.
    bool useCache = false;
    IRaycast* raycast = nullptr;
    IPhysics2D* physics2D = nullptr;
    uint32_t rayBudget = 0;
    // The first particle of the traced slice.
    size_t rayStart = 0;
    float voxelSize = 0.5f;
    float dt = 0.0f;
};

class CollisionModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE(CollisionModule)
    CollisionModule();

    // Dampen and lifetime loss into [0, 1], bounce into [0, 2], the radius scale at least 0.01.
    // A non-finite scalar takes its default first, so no NaN reaches a clamp.
    void CheckConsistency();
    // Seeded with the system's seed, or the next global seed when that is 0.
    void ResetSeed(const ParticleSystemReadOnlyState& roState);
    void AwakeFromLoad(const ParticleSystemReadOnlyState& roState) { ResetSeed(roState); }

    // Main thread, before the job: the planes of the live plane transforms, in world space.
    void Allocate(const ParticleSystemReadOnlyState& ro, ParticleSystemState& st) const;
    // In the job: the planes moved into the simulation space of a local-space system.
    void Cache(const ParticleSystemReadOnlyState& ro, ParticleSystemState& st) const;
    // After a step: the particles [first, count) that touched a plane, or whose path met a
    // collider (traced through the batched physics query, or, at quality 1 and above, outside
    // this step's budgeted slice, remembered in the plane cache), are moved back onto it and
    // bounced, lose lifetime, and die when too slow or too old; hits of colliders become
    // collision events when the module records them.
    void Update(ParticleSystem& system, ParticleSystemParticles& ps, size_t first, float dt,
                ParticleSystemKillFunction kill);
    static void FreeCache(ParticleSystemState& st);

    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetCollisionMode() const { return m_CollisionMode; }
    void SetCollisionMode(int mode) { m_CollisionMode = mode; }
    MinMaxCurve& GetDampen() { return m_Dampen; }
    MinMaxCurve& GetBounce() { return m_Bounce; }
    MinMaxCurve& GetEnergyLossOnCollision() { return m_EnergyLossOnCollision; }
    float GetMinKillSpeed() const { return m_MinKillSpeed; }
    void SetMinKillSpeed(float value) { m_MinKillSpeed = value; }
    float GetRadiusScale() const { return m_RadiusScale; }
    void SetRadiusScale(float value) { m_RadiusScale = value; }
    bool GetCollidesWithDynamic() const { return m_CollidesWithDynamic; }
    void SetCollidesWithDynamic(bool value) { m_CollidesWithDynamic = value; }
    bool GetInteriorCollisions() const { return m_InteriorCollisions; }
    void SetInteriorCollisions(bool value) { m_InteriorCollisions = value; }
    int GetMaxCollisionShapes() const { return m_MaxCollisionShapes; }
    void SetMaxCollisionShapes(int value) { m_MaxCollisionShapes = value; }
    uint32_t GetCollidesWith() const { return m_CollidesWith.m_Bits; }
    void SetCollidesWith(uint32_t mask) { m_CollidesWith.m_Bits = mask; }
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    float GetVoxelSize() const { return m_VoxelSize; }
    void SetVoxelSize(float value) { m_VoxelSize = value; }
    bool GetCollisionMessages() const { return m_CollisionMessages; }
    void SetCollisionMessages(bool value) { m_CollisionMessages = value; }
    PPtr<Transform> GetPlane(int index) const { return m_Planes[index]; }
    void SetPlane(int index, PPtr<Transform> plane) { m_Planes[index] = plane; }
    const Rand& GetRandom() const { return m_Random; }
    const PlaneColliderCache_dense_hashmap& GetPlaneCache() const { return m_PlaneCache; }

private:
    struct ColliderInfo;
    struct CollisionInfo;
    // One hit of either physics query, as the module reads it.
    struct QueryHit
    {
        uint32_t index;
        Vector3f point;
        Vector3f normal;
        int colliderInstanceID;
        int receiverInstanceID;
    };
    static void PlaneCollision(const ParticleSystemState& st, const ParticleSystemParticles& ps, size_t first,
                               const CollisionStepParameters& params, CollisionInfo& info);
    void WorldCollision(ParticleSystem& system, const ParticleSystemParticles& ps, size_t first,
                        const CollisionStepParameters& params, CollisionInfo& info);
    void QueryBatch(const dynamic_array<BatchedRaycast>& rays, const CollisionStepParameters& params,
                    dynamic_array<QueryHit>& hits) const;
    void ReadCache(const ParticleSystemState& st, bool local, const ParticleSystemParticles& ps, size_t from, size_t to,
                   const CollisionStepParameters& params, CollisionInfo& info) const;
    void PerformPlaneCollisions(ParticleSystem& system, ParticleSystemParticles& ps, size_t first,
                                const CollisionStepParameters& params, CollisionInfo& info,
                                ParticleSystemKillFunction kill);
    void CalculateCollisionResponse(ParticleSystem& system, ParticleSystemParticles& ps, size_t i, const Vector3f& v,
                                    const Vector3f& h, const ColliderInfo& collider);

    PlaneColliderCache_dense_hashmap m_PlaneCache;
    int m_Type;
    int m_CollisionMode;
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float m_MinKillSpeed;
    float m_RadiusScale;
    bool m_CollidesWithDynamic;
    bool m_InteriorCollisions;
    int m_MaxCollisionShapes;
    BitField m_CollidesWith;
    int m_Quality;
    float m_VoxelSize;
    bool m_CollisionMessages;
    PPtr<Transform> m_Planes[kMaxNumCollisionPlanes];
    Rand m_Random;
};

// The layer mask's node is hidden and marked as a mask, as other stored layer masks are.
constexpr TransferMetaFlags kCollisionLayerMaskFlags = kHideInEditorMask | (1u << 22);

template<class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Type, "type");
    transfer.Transfer(m_CollisionMode, "collisionMode");
    static const char* const kPlaneNames[kMaxNumCollisionPlanes] = {"plane0", "plane1", "plane2",
                                                                    "plane3", "plane4", "plane5"};
    for (int i = 0; i < kMaxNumCollisionPlanes; ++i)
        transfer.Transfer(m_Planes[i], kPlaneNames[i]);
    transfer.Transfer(m_Dampen, "m_Dampen");
    transfer.Transfer(m_Bounce, "m_Bounce");
    transfer.Transfer(m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
    transfer.Transfer(m_MinKillSpeed, "minKillSpeed");
    transfer.Transfer(m_RadiusScale, "radiusScale");
    transfer.Transfer(m_CollidesWith, "collidesWith", kCollisionLayerMaskFlags);
    transfer.Transfer(m_MaxCollisionShapes, "maxCollisionShapes");
    transfer.Transfer(m_Quality, "quality");
    transfer.Transfer(m_VoxelSize, "voxelSize");
    transfer.Transfer(m_CollisionMessages, "collisionMessages");
    transfer.Transfer(m_CollidesWithDynamic, "collidesWithDynamic");
    transfer.Transfer(m_InteriorCollisions, "interiorCollisions");
    transfer.Align();
    // Old data kept the three response values as plain floats; one that is absent leaves
    // the curve's scalar as it was.
    if (transfer.IsOldVersion(1))
    {
        MinMaxCurve* const curves[3] = {&m_Dampen, &m_Bounce, &m_EnergyLossOnCollision};
        static const char* const kOldNames[3] = {"dampen", "bounce", "energyLossOnCollision"};
        for (int i = 0; i < 3; ++i)
        {
            float value = curves[i]->GetScalar();
            transfer.Transfer(value, kOldNames[i]);
            curves[i]->SetScalar(value);
        }
    }
}
