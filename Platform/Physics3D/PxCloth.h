#pragma once
// The kit's cloth: a fabric cooked from a triangle mesh (distance constraints along the edges
// and across the bending pairs, tethers towards the fixed particles) and a cloth actor that
// simulates it with our own position-based solver. The solver works in the cloth's frame: it
// integrates at the solver frequency, projects the fabric, tethers, motion and separation
// constraints once per solver step and collides only with the spheres and capsules it is given
// (never with the scene). Cloths step inside their scene's simulate task.
#include "Platform/Physics3D/PxExtensions.h"
#include "Platform/Physics3D/PxPhysics.h"

#include <vector>

namespace physx
{
struct PxClothParticle
{
    PxVec3 pos;
    PxReal invWeight = 0.0f; // 0: the particle does not move by itself
};

// A sphere around (motion) or outside of which (separation) a particle must stay, in the
// cloth's frame; a motion radius of 0 or less pins the particle to the centre.
struct PxClothParticleMotionConstraint
{
    PxVec3 pos;
    PxReal radius = 0.0f;
};
using PxClothParticleSeparationConstraint = PxClothParticleMotionConstraint;
// Both are read four floats at a time (position and the fourth float) by the bounds and the
// read-back.
static_assert(sizeof(PxClothParticle) == 16 && sizeof(PxClothParticleMotionConstraint) == 16);

struct PxClothCollisionSphere
{
    PxVec3 pos;
    PxReal radius = 0.0f;
};

struct PxClothMeshDesc
{
    PxBoundedData points;    // PxVec3 at the stride
    PxBoundedData invMasses; // PxReal at the stride, one per point (null: all 1)
    PxBoundedData triangles; // three indices at the stride, count triangles
    PxBoundedData quads;     // not supported: must be empty
    PxU16 flags = 0;
};

struct PxClothFabricPhaseType
{
    enum Enum : PxU32
    {
        eINVALID = 0,
        eVERTICAL = 1,
        eHORIZONTAL = 2,
        eBENDING = 3,
        eSHEARING = 4,
        eCOUNT = 5,
    };
};

// A fabric: its particle count, its constraint phases and its tethers. The creator holds one
// reference and every cloth made from it another.
class PxClothFabric final : public PxRefCounted
{
public:
    struct Phase
    {
        PxClothFabricPhaseType::Enum type = PxClothFabricPhaseType::eINVALID;
        std::vector<PxU32> indices; // two per constraint
        std::vector<PxReal> restLengths;
    };
    PxU32 getNbParticles() const { return m_Particles; }
    PxU32 getNbPhases() const { return static_cast<PxU32>(m_Phases.size()); }
    const Phase& getPhase(PxU32 index) const { return m_Phases[index]; }
    PxClothFabricPhaseType::Enum getPhaseType(PxU32 index) const { return m_Phases[index].type; }
    // One tether per particle that is not fixed (none without fixed particles).
    PxU32 getNbTethers() const { return static_cast<PxU32>(m_TetherAnchors.size()); }
    const std::vector<PxU32>& getTetherParticles() const { return m_TetherParticles; }
    const std::vector<PxU32>& getTetherAnchors() const { return m_TetherAnchors; }
    const std::vector<PxReal>& getTetherLengths() const { return m_TetherLengths; }

private:
    friend PxClothFabric* PxClothFabricCreate(PxPhysics&, const PxClothMeshDesc&, const PxVec3&, bool);
    PxClothFabric() = default;
    ~PxClothFabric() override = default;
    PxU32 m_Particles = 0;
    std::vector<Phase> m_Phases;
    std::vector<PxU32> m_TetherParticles, m_TetherAnchors;
    std::vector<PxReal> m_TetherLengths;
};

// Cooks a fabric; null, with the reason reported, for an invalid descriptor (no points, an
// index past the points, a non-finite point, quads). Edges more along the gravity than across
// it form the vertical phase, the others the horizontal one; the two far corners of every
// pair of triangles sharing an edge form the bending phase. Tethers reach from each free
// particle to its nearest fixed one, along the edges when geodesic, else straight.
PxClothFabric* PxClothFabricCreate(PxPhysics& physics, const PxClothMeshDesc& desc, const PxVec3& gravity,
                                   bool useGeodesicTethers);

struct PxClothStretchConfig
{
    PxReal stiffness = 1.0f;
    PxReal stiffnessMultiplier = 1.0f;
    PxReal compressionLimit = 1.0f; // a constraint is slack between these times its rest length
    PxReal stretchLimit = 1.0f;
    bool operator==(const PxClothStretchConfig&) const = default;
};
struct PxClothTetherConfig
{
    PxReal stiffness = 1.0f;
    PxReal stretchLimit = 1.0f;
    bool operator==(const PxClothTetherConfig&) const = default;
};
struct PxClothFlag
{
    enum Enum : PxU8
    {
        eGPU = 1 << 0,
        eSWEPT_CONTACT = 1 << 1,
        eSCENE_COLLISION = 1 << 2,
    };
};
struct PxDataAccessFlag
{
    enum Enum : PxU8
    {
        eREADABLE = 1 << 0,
        eWRITABLE = 1 << 1,
    };
};

class PxCloth;
// The particles as the last step left them (current and previous positions), in the cloth's
// frame, valid until unlock.
struct PxClothParticleData
{
    PxClothParticle* particles = nullptr;
    PxClothParticle* previousParticles = nullptr;
    void unlock();

private:
    friend class PxCloth;
    PxCloth* m_Cloth = nullptr;
};

class PxCloth final : public PxActor
{
public:
    static constexpr PxU32 kMaxCollisionSpheres = 32;

    PxClothFabric* getFabric() const { return m_Fabric; }
    PxU32 getNbParticles() const { return static_cast<PxU32>(m_Particles.size()); }

    // The cloth's frame in the world; moving it carries the particles along.
    PxTransform getGlobalPose() const { return m_Pose; }
    void setGlobalPose(const PxTransform& pose);
    // Where the frame is to be at the end of the next step: the particles feel the motion
    // scaled by the inertia scale.
    void setTargetPose(const PxTransform& pose);
    PxTransform getTargetPose() const { return m_TargetPose; }
    // Null while another lock is held.
    PxClothParticleData* lockParticleData(PxU8 flags = PxDataAccessFlag::eREADABLE);
    // Current and previous positions (previous may be null: the same as current). Refused,
    // with the reason reported, for a non-finite position or weight.
    void setParticles(const PxClothParticle* current, const PxClothParticle* previous);
    // Forgets the frame motion not yet simulated.
    void clearInterpolation();

    void setStretchConfig(PxClothFabricPhaseType::Enum type, const PxClothStretchConfig& config);
    PxClothStretchConfig getStretchConfig(PxClothFabricPhaseType::Enum type) const;
    void setTetherConfig(const PxClothTetherConfig& config);
    PxClothTetherConfig getTetherConfig() const { return m_Tether; }
    void setDampingCoefficient(const PxVec3& damping);
    PxVec3 getDampingCoefficient() const { return m_Damping; }
    void setInertiaScale(PxReal scale);
    PxReal getInertiaScale() const { return m_InertiaScale; }
    void setFrictionCoefficient(PxReal friction);
    PxReal getFrictionCoefficient() const { return m_Friction; }
    void setCollisionMassScale(PxReal scale);
    PxReal getCollisionMassScale() const { return m_CollisionMassScale; }
    void setClothFlag(PxClothFlag::Enum flag, bool value);
    PxU8 getClothFlags() const { return m_Flags; }
    void setActorFlag(PxActorFlag::Enum flag, bool value);
    PxU8 getActorFlags() const { return m_ActorFlags; }
    // Four indices per virtual particle: three particles and a weight index.
    void setVirtualParticles(PxU32 numParticles, const PxU32* indices, PxU32 numWeights, const PxVec3* weights);
    PxU32 getNbVirtualParticles() const { return static_cast<PxU32>(m_VirtualIndices.size() / 4); }
    const std::vector<PxU32>& getVirtualParticleIndices() const { return m_VirtualIndices; }
    const std::vector<PxVec3>& getVirtualParticleWeights() const { return m_VirtualWeights; }
    void setSolverFrequency(PxReal frequency);
    PxReal getSolverFrequency() const { return m_SolverFrequency; }
    void setSleepLinearVelocity(PxReal threshold);
    PxReal getSleepLinearVelocity() const { return m_SleepVelocity; }
    bool isSleeping() const { return m_Sleeping; }
    void putToSleep();
    void wakeUp();
    // In the world's axes, added to the gravity each step.
    void setExternalAcceleration(const PxVec3& acceleration);
    PxVec3 getExternalAcceleration() const { return m_ExternalAcceleration; }

    // At most kMaxCollisionSpheres, in the cloth's frame; the capsules keep their indices.
    void setCollisionSpheres(const PxClothCollisionSphere* spheres, PxU32 count);
    PxU32 getNbCollisionSpheres() const { return static_cast<PxU32>(m_Spheres.size()); }
    const std::vector<PxClothCollisionSphere>& getCollisionSpheres() const { return m_Spheres; }
    // A tapered capsule between two spheres by index.
    void addCollisionCapsule(PxU32 first, PxU32 second);
    void removeCollisionCapsule(PxU32 index);
    PxU32 getNbCollisionCapsules() const { return static_cast<PxU32>(m_Capsules.size() / 2); }
    const std::vector<PxU32>& getCollisionCapsules() const { return m_Capsules; }

    // One per particle, or null to remove them all.
    void setMotionConstraints(const PxClothParticleMotionConstraint* constraints);
    PxU32 getNbMotionConstraints() const { return static_cast<PxU32>(m_Motion.size()); }
    bool getMotionConstraints(PxClothParticleMotionConstraint* buffer) const;
    void setSeparationConstraints(const PxClothParticleSeparationConstraint* constraints);
    PxU32 getNbSeparationConstraints() const { return static_cast<PxU32>(m_Separation.size()); }
    bool getSeparationConstraints(PxClothParticleSeparationConstraint* buffer) const;

    // The particles' world box, grown about its centre by the factor.
    PxBounds3 getWorldBounds(PxReal inflation = 1.01f) const;

    // One step of dt seconds (the scene calls it inside its simulate task).
    void step(PxReal dt);

private:
    friend class PxPhysics;
    friend struct PxClothParticleData;
    PxCloth(const PxTransform& pose, PxClothFabric& fabric, const PxClothParticle* particles, PxU8 flags);

public:
    ~PxCloth() override;

private:
    void MoveFrame(const PxTransform& from, const PxTransform& to, PxReal inertia);
    void SolveStep(PxReal h, const PxVec3& acceleration, PxReal t);
    void CollideParticle(PxVec3& position, const PxVec3& previous, PxReal t);

    PxClothFabric* m_Fabric;
    std::vector<PxClothParticle> m_Particles, m_Previous;
    PxTransform m_Pose, m_TargetPose;
    PxClothStretchConfig m_Stretch[PxClothFabricPhaseType::eCOUNT];
    PxClothTetherConfig m_Tether;
    PxVec3 m_Damping;
    PxReal m_InertiaScale = 1.0f;
    PxReal m_Friction = 0.0f;
    PxReal m_CollisionMassScale = 0.0f;
    PxU8 m_Flags = 0;
    PxU8 m_ActorFlags = 0;
    std::vector<PxU32> m_VirtualIndices;
    std::vector<PxVec3> m_VirtualWeights;
    PxReal m_SolverFrequency = 60.0f;
    PxReal m_SleepVelocity = 0.0f;
    PxReal m_StillTime = 0.0f;
    bool m_Sleeping = false;
    PxVec3 m_ExternalAcceleration;
    std::vector<PxClothCollisionSphere> m_Spheres, m_PreviousSpheres;
    std::vector<PxU32> m_Capsules;
    std::vector<PxClothParticleMotionConstraint> m_Motion, m_Separation;
    PxClothParticleData m_Lock;
    bool m_Locked = false;
};

// Steps every cloth of the actor list (the scene's step calls it).
void StepCloths(const std::vector<PxActor*>& actors, PxReal dt);
} // namespace physx
