#pragma once
// The kit's simulation objects: materials, shapes, actors, the scene and the physics object
// that creates them. Each holds its own state; a scene mirrors in a Bullet world only what it
// simulates (a dynamic actor is one rigid body over a compound of its simulation shapes).
#include "Platform/Physics3D/PxCookedFormat.h"
#include "Platform/Physics3D/PxFoundation.h"

#include <memory>
#include <vector>

class btRigidBody;

namespace physx
{
class PxScene;
class PxShape;
class PxRigidActor;
class PxActor;
struct SceneMirror;
struct ActorMirror;
struct JointMirror;
struct PxQueryFilterData;
class PxQueryFilterCallback;
class PxCloth;
class PxClothFabric;
struct PxClothParticle;

struct PxFilterData
{
    PxU32 word0 = 0, word1 = 0, word2 = 0, word3 = 0;
    bool operator==(const PxFilterData&) const = default;
};

// Filter object attributes: the actor kind in the low bits, then these flags.
using PxFilterObjectAttributes = PxU32;
struct PxFilterObjectType
{
    enum Enum : PxU32
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
    };
};
struct PxFilterObjectFlag
{
    enum Enum : PxU32
    {
        eKINEMATIC = 1 << 4,
        eTRIGGER = 1 << 5,
    };
};

using PxFilterFlags = PxU16;
struct PxFilterFlag
{
    enum Enum : PxU16
    {
        eDEFAULT = 0,
        eKILL = 1 << 0,
        eSUPPRESS = 1 << 1,
        eCALLBACK = 1 << 2,
        eNOTIFY = (1 << 3) | eCALLBACK,
    };
};

using PxPairFlags = PxU16;
struct PxPairFlag
{
    enum Enum : PxU16
    {
        eSOLVE_CONTACT = 1 << 0,
        eMODIFY_CONTACTS = 1 << 1,
        eNOTIFY_TOUCH_FOUND = 1 << 2,
        eNOTIFY_TOUCH_PERSISTS = 1 << 3,
        eNOTIFY_TOUCH_LOST = 1 << 4,
        eNOTIFY_CONTACT_POINTS = 1 << 9,
        eDETECT_DISCRETE_CONTACT = 1 << 10,
        eDETECT_CCD_CONTACT = 1 << 11,
    };
};

using PxSimulationFilterShader = PxFilterFlags (*)(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                                   PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                                   PxPairFlags& pairFlags, const void* constantBlock,
                                                   PxU32 constantBlockSize);

// ---- Materials ----

struct PxCombineMode
{
    enum Enum : PxU32
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3,
    };
};
struct PxMaterialFlag
{
    enum Enum : PxU16
    {
        eDISABLE_FRICTION = 1 << 0,
        eDISABLE_STRONG_FRICTION = 1 << 1,
    };
};

class PxMaterial
{
public:
    PxReal getStaticFriction() const { return m_StaticFriction; }
    PxReal getDynamicFriction() const { return m_DynamicFriction; }
    PxReal getRestitution() const { return m_Restitution; }
    void setStaticFriction(PxReal value) { m_StaticFriction = value; }
    void setDynamicFriction(PxReal value) { m_DynamicFriction = value; }
    void setRestitution(PxReal value) { m_Restitution = value; }
    void setFlag(PxMaterialFlag::Enum flag, bool value);
    PxU16 getFlags() const { return m_Flags; }
    void setFrictionCombineMode(PxCombineMode::Enum mode) { m_FrictionCombine = mode; }
    PxCombineMode::Enum getFrictionCombineMode() const { return m_FrictionCombine; }
    void setRestitutionCombineMode(PxCombineMode::Enum mode) { m_RestitutionCombine = mode; }
    PxCombineMode::Enum getRestitutionCombineMode() const { return m_RestitutionCombine; }
    void release();

    void* userData = nullptr;

private:
    friend class PxPhysics;
    PxMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution)
        : m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction), m_Restitution(restitution)
    {
    }
    PxReal m_StaticFriction, m_DynamicFriction, m_Restitution;
    PxU16 m_Flags = 0;
    PxCombineMode::Enum m_FrictionCombine = PxCombineMode::eAVERAGE;
    PxCombineMode::Enum m_RestitutionCombine = PxCombineMode::eAVERAGE;
};

// ---- Shapes ----

struct PxGeometryType
{
    enum Enum : PxU32
    {
        eSPHERE = 0,
        ePLANE = 1,
        eCAPSULE = 2,
        eBOX = 3,
        eCONVEXMESH = 4,
        eTRIANGLEMESH = 5,
        eHEIGHTFIELD = 6,
    };
};

class PxTriangleMesh;
class PxConvexMesh;
class PxHeightField;

// A box (half extents), a sphere (radius), a capsule along its local X axis (radius and the
// half length of its cylinder), a triangle mesh or a convex hull scaled along its local axes, or
// a height field (its rows along X, columns along Z, heights along Y, scaled by meshScale in
// that order: row, height, column). A shape holds a reference on its mesh or field; a geometry
// value by itself does not. The plane kind is only answered by queries of its type here.
struct PxGeometry
{
    PxGeometryType::Enum type = PxGeometryType::eBOX;
    PxVec3 halfExtents{0.5f, 0.5f, 0.5f};
    PxReal radius = 0.5f;
    PxReal halfHeight = 0.0f;
    PxTriangleMesh* triangleMesh = nullptr;
    PxVec3 meshScale{1.0f, 1.0f, 1.0f};
    PxConvexMesh* convexMesh = nullptr;
    PxHeightField* heightField = nullptr;
    PxGeometryType::Enum getType() const { return type; }
    bool operator==(const PxGeometry&) const = default;
};
inline PxGeometry PxBoxGeometry(PxReal hx, PxReal hy, PxReal hz)
{
    return PxGeometry{PxGeometryType::eBOX, {hx, hy, hz}, 0.0f, 0.0f};
}
inline PxGeometry PxSphereGeometry(PxReal radius)
{
    return PxGeometry{PxGeometryType::eSPHERE, {}, radius, 0.0f};
}
inline PxGeometry PxCapsuleGeometry(PxReal radius, PxReal halfHeight)
{
    return PxGeometry{PxGeometryType::eCAPSULE, {}, radius, halfHeight};
}
// The mesh's points scaled along its local axes (a negative component mirrors it). A zero or
// non-finite component leaves the shape out of the simulation and the queries.
inline PxGeometry PxTriangleMeshGeometry(PxTriangleMesh& mesh, const PxVec3& scale = PxVec3(1.0f, 1.0f, 1.0f))
{
    PxGeometry geometry;
    geometry.type = PxGeometryType::eTRIANGLEMESH;
    geometry.triangleMesh = &mesh;
    geometry.meshScale = scale;
    return geometry;
}
// The hull scaled along its local axes, with the triangle mesh's rule for unusable scales.
inline PxGeometry PxConvexMeshGeometry(PxConvexMesh& mesh, const PxVec3& scale = PxVec3(1.0f, 1.0f, 1.0f))
{
    PxGeometry geometry;
    geometry.type = PxGeometryType::eCONVEXMESH;
    geometry.convexMesh = &mesh;
    geometry.meshScale = scale;
    return geometry;
}
// Sample (row, column) stands at (row × rowScale, height × heightScale, column × columnScale).
inline PxGeometry PxHeightFieldGeometry(PxHeightField& field, PxReal heightScale, PxReal rowScale, PxReal columnScale)
{
    PxGeometry geometry;
    geometry.type = PxGeometryType::eHEIGHTFIELD;
    geometry.heightField = &field;
    geometry.meshScale = PxVec3(rowScale, heightScale, columnScale);
    return geometry;
}

struct PxBounds3
{
    PxVec3 minimum, maximum;
};

// Counted references, for the cooked meshes and height fields: the creator holds one, every
// shape using the object another; the last release frees it.
class PxRefCounted
{
public:
    PxRefCounted(const PxRefCounted&) = delete;
    PxRefCounted& operator=(const PxRefCounted&) = delete;
    PxU32 getReferenceCount() const { return m_References; }
    void acquireReference() { ++m_References; }
    void release();

protected:
    PxRefCounted() = default;
    virtual ~PxRefCounted() = default;

private:
    PxU32 m_References = 1;
};

struct TriangleMeshMirror;

// A triangle mesh made from cooked bytes: its points, its triangles (three 32-bit indices each,
// in the cooked order) and, unless cooking left it out, the remap table naming each cooked
// triangle's source triangle.
class PxTriangleMesh final : public PxRefCounted
{
public:
    PxU32 getNbVertices() const;
    const PxVec3* getVertices() const;
    PxU32 getNbTriangles() const;
    const PxU32* getTriangles() const;
    bool has16BitTriangleIndices() const { return false; }
    // Null when the mesh carries no remap table.
    const PxU32* getTrianglesRemap() const;
    bool getNormalsFlipped() const;
    // The unscaled points' bounds.
    PxBounds3 getLocalBounds() const;

private:
    friend class PxPhysics;
    friend struct TriangleMeshMirror;
    explicit PxTriangleMesh(TriangleMeshMirror* mirror) : m_Mirror(mirror) {}
    ~PxTriangleMesh() override;
    TriangleMeshMirror* m_Mirror;
};

struct ConvexMeshMirror;

// A convex hull made from cooked bytes: its vertices and its faces (planes n·x = d, n outward).
class PxConvexMesh final : public PxRefCounted
{
public:
    PxU32 getNbVertices() const;
    const PxVec3* getVertices() const;
    PxU32 getNbPolygons() const;
    // The face's outward unit normal in xyz and its distance from the origin in w.
    bool getPlane(PxU32 index, PxVec3& normal, PxReal& distance) const;
    PxBounds3 getLocalBounds() const;
    // The unscaled hull's volume.
    PxReal getVolume() const;

private:
    friend class PxPhysics;
    friend struct ConvexMeshMirror;
    explicit PxConvexMesh(ConvexMeshMirror* mirror) : m_Mirror(mirror) {}
    ~PxConvexMesh() override;
    ConvexMeshMirror* m_Mirror;
};

struct PxHeightFieldFormat
{
    enum Enum : PxU32
    {
        eS16_TM = 1, // a 16-bit signed height and the tessellation and material bits per sample
    };
};
// One height-field sample: its height; material indices and the tessellation flag (bit 7 of
// the first) are kept but only the height shapes the field here.
struct PxHeightFieldSample
{
    PxI16 height = 0;
    PxU8 materialIndex0 = 0;
    PxU8 materialIndex1 = 0;
};
struct PxHeightFieldDesc
{
    PxU32 nbRows = 0;    // along X
    PxU32 nbColumns = 0; // along Z
    PxHeightFieldFormat::Enum format = PxHeightFieldFormat::eS16_TM;
    // nbRows × nbColumns samples, row after row, stride bytes apart.
    const void* samplesData = nullptr;
    PxU32 samplesStride = sizeof(PxHeightFieldSample);
    PxReal thickness = -1.0f;
    PxReal convexEdgeThreshold = 0.0f;
    PxU16 flags = 0;
    bool isValid() const;
};

struct HeightFieldMirror;

// Heights on a grid of rows × columns samples, copied from the descriptor.
class PxHeightField final : public PxRefCounted
{
public:
    PxU32 getNbRows() const;
    PxU32 getNbColumns() const;
    PxReal getHeight(PxU32 row, PxU32 column) const;
    // The unscaled heights' least and greatest.
    PxReal getMinHeight() const;
    PxReal getMaxHeight() const;
    PxReal getThickness() const;
    // Replaces the block of desc.nbRows × desc.nbColumns samples from (startRow, startColumn).
    // The bounds only grow unless shrinkBounds. A block outside the field changes nothing (false).
    // Shapes made before keep the bounds they were made with: re-create them.
    bool modifySamples(PxI32 startColumn, PxI32 startRow, const PxHeightFieldDesc& desc, bool shrinkBounds);

private:
    friend class PxPhysics;
    friend struct HeightFieldMirror;
    explicit PxHeightField(HeightFieldMirror* mirror) : m_Mirror(mirror) {}
    ~PxHeightField() override;
    HeightFieldMirror* m_Mirror;
};

using PxHitFlags = PxU16;
struct PxHitFlag
{
    enum Enum : PxU16
    {
        ePOSITION = 1 << 0,
        eIMPACT = 1 << 1, // the normal
        eDISTANCE = 1 << 2,
        eUV = 1 << 3,
        eMESH_BOTH_SIDES = 1 << 7,
    };
};

struct PxQueryHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    PxU32 faceIndex = 0xFFFFFFFFu;
};
struct PxLocationHit : PxQueryHit
{
    PxHitFlags flags = 0;
    PxVec3 position, normal;
    PxReal distance = 0.0f;
};
struct PxRaycastHit : PxLocationHit
{
    PxReal u = 0.0f, v = 0.0f;
};
struct PxSweepHit : PxLocationHit
{
};
struct PxOverlapHit : PxQueryHit
{
};

// Queries of one geometry at a pose, without a scene.
struct PxGeometryQuery
{
    // The axis-aligned bounds, scaled about their centre by the inflation.
    static PxBounds3 getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxReal inflation = 1.01f);
    // The first hit along a normalised direction within maxDistance; a ray starting inside the
    // geometry hits at distance 0. Returns the number of hits written (0 or 1).
    static PxU32 raycast(const PxVec3& origin, const PxVec3& direction, const PxGeometry& geometry,
                         const PxTransform& pose, PxReal maxDistance, PxHitFlags hitFlags, PxU32 maxHits,
                         PxRaycastHit* hits, bool anyHit = false);
};

struct PxShapeFlag
{
    enum Enum : PxU8
    {
        eSIMULATION_SHAPE = 1 << 0,
        eSCENE_QUERY_SHAPE = 1 << 1,
        eTRIGGER_SHAPE = 1 << 2,
        eVISUALIZATION = 1 << 3,
    };
};

class PxShape
{
public:
    const PxGeometry& getGeometry() const { return m_Geometry; }
    void setGeometry(const PxGeometry& geometry);
    PxTransform getLocalPose() const { return m_LocalPose; }
    void setLocalPose(const PxTransform& pose);
    PxFilterData getSimulationFilterData() const { return m_SimulationFilter; }
    // New words are filtered again against every shape this one has already met.
    void setSimulationFilterData(const PxFilterData& data);
    PxFilterData getQueryFilterData() const { return m_QueryFilter; }
    void setQueryFilterData(const PxFilterData& data) { m_QueryFilter = data; }
    PxGeometryType::Enum getGeometryType() const { return m_Geometry.type; }
    PxU8 getFlags() const { return m_Flags; }
    void setFlag(PxShapeFlag::Enum flag, bool value);
    void setFlags(PxU8 flags);
    PxMaterial* getMaterial() const { return m_Material; }
    void setMaterial(PxMaterial& material);
    // The first of the given materials (shapes here carry one).
    void setMaterials(PxMaterial* const* materials, PxU16 count);
    PxReal getContactOffset() const { return m_ContactOffset; }
    void setContactOffset(PxReal offset) { m_ContactOffset = offset; }
    PxReal getRestOffset() const { return m_RestOffset; }
    void setRestOffset(PxReal offset) { m_RestOffset = offset; }
    PxRigidActor* getActor() const { return m_Actor; }
    void release();

    void* userData = nullptr;

private:
    friend class PxPhysics;
    friend class PxRigidActor;
    friend struct SceneMirror;
    PxShape(const PxGeometry& geometry, PxMaterial& material, PxU8 flags)
        : m_Geometry(geometry), m_Material(&material), m_Flags(flags)
    {
        AcquireGeometryReferences(m_Geometry);
    }
    // The shape's references on its geometry's mesh or field.
    static void AcquireGeometryReferences(const PxGeometry& geometry);
    static void ReleaseGeometryReferences(const PxGeometry& geometry);
    void ShapeChanged();

    PxGeometry m_Geometry;
    PxTransform m_LocalPose;
    PxFilterData m_SimulationFilter;
    PxFilterData m_QueryFilter;
    PxMaterial* m_Material;
    PxU8 m_Flags;
    PxReal m_ContactOffset = 0.02f;
    PxReal m_RestOffset = 0.0f;
    PxRigidActor* m_Actor = nullptr;
};

// ---- Actors ----

struct PxActorType
{
    enum Enum : PxU32
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
        eCLOTH = 5,
    };
};
using PxActorTypeSelectionFlags = PxU32;
struct PxActorTypeSelectionFlag
{
    enum Enum : PxU32
    {
        eRIGID_STATIC = 1 << 0,
        eRIGID_DYNAMIC = 1 << 1,
        eCLOTH = 1 << 5,
    };
};

class PxActor
{
public:
    virtual ~PxActor();
    PxActorType::Enum getType() const { return m_Type; }
    PxScene* getScene() const { return m_Scene; }
    // Removes the actor from its scene and frees it with its shapes.
    void release();

    void* userData = nullptr;

protected:
    friend class PxScene;
    friend struct SceneMirror;
    explicit PxActor(PxActorType::Enum type) : m_Type(type) {}
    PxActorType::Enum m_Type;
    PxScene* m_Scene = nullptr;
};

class PxRigidActor : public PxActor
{
public:
    ~PxRigidActor() override;
    PxTransform getGlobalPose() const { return m_GlobalPose; }
    void setGlobalPose(const PxTransform& pose, bool autowake = true);
    // The actor takes the shape over: releasing the actor releases it.
    void attachShape(PxShape& shape);
    void detachShape(PxShape& shape);
    PxU32 getNbShapes() const { return static_cast<PxU32>(m_Shapes.size()); }
    PxU32 getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex = 0) const;
    PxShape* createShape(const PxGeometry& geometry, PxMaterial& material,
                         PxU8 flags = PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE);

protected:
    friend struct SceneMirror;
    friend struct JointMirror;
    friend class PxShape;
    using PxActor::PxActor;
    PxTransform m_GlobalPose;
    std::vector<PxShape*> m_Shapes;
    ActorMirror* m_Mirror = nullptr; // while in a scene
    // The mirror's body while a dynamic actor is in a scene: forces and wake-ups reach it without
    // going through the mirror.
    btRigidBody* m_MirrorBody = nullptr;
};

class PxRigidStatic : public PxRigidActor
{
private:
    friend class PxPhysics;
    explicit PxRigidStatic(const PxTransform& pose) : PxRigidActor(PxActorType::eRIGID_STATIC) { m_GlobalPose = pose; }
};

struct PxRigidBodyFlag
{
    enum Enum : PxU8
    {
        eKINEMATIC = 1 << 0,
        eENABLE_CCD = 1 << 2,
    };
};
struct PxActorFlag
{
    enum Enum : PxU8
    {
        eVISUALIZATION = 1 << 0,
        eDISABLE_GRAVITY = 1 << 1,
        eSEND_SLEEP_NOTIFIES = 1 << 2,
    };
};
struct PxForceMode
{
    enum Enum : PxU32
    {
        eFORCE = 0,
        eIMPULSE = 1,
        eVELOCITY_CHANGE = 2,
        eACCELERATION = 3,
    };
};

class PxRigidDynamic : public PxRigidActor
{
public:
    PxVec3 getLinearVelocity() const { return m_LinearVelocity; }
    void setLinearVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getAngularVelocity() const { return m_AngularVelocity; }
    void setAngularVelocity(const PxVec3& velocity, bool autowake = true);
    PxReal getMass() const { return m_Mass; }
    void setMass(PxReal mass);
    // A zero component means infinite inertia about that axis of the mass frame.
    PxVec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    void setMassSpaceInertiaTensor(const PxVec3& inertia);
    // The centre of mass and the principal axes, in actor space.
    PxTransform getCMassLocalPose() const { return m_CMassLocalPose; }
    void setCMassLocalPose(const PxTransform& pose);
    // setMass, setCMassLocalPose and setMassSpaceInertiaTensor in that order, as the mass helpers
    // set a body's distribution; the simulated body takes the mass and tensor in one update.
    void setMassDistribution(PxReal mass, const PxTransform& massPose, const PxVec3& inertia);
    PxU8 getActorFlags() const { return m_ActorFlags; }
    void setActorFlag(PxActorFlag::Enum flag, bool value);
    PxReal getLinearDamping() const { return m_LinearDamping; }
    void setLinearDamping(PxReal damping);
    PxReal getAngularDamping() const { return m_AngularDamping; }
    void setAngularDamping(PxReal damping);
    PxReal getMaxAngularVelocity() const { return m_MaxAngularVelocity; }
    void setMaxAngularVelocity(PxReal velocity) { m_MaxAngularVelocity = velocity; }
    PxReal getMaxDepenetrationVelocity() const { return m_MaxDepenetrationVelocity; }
    void setMaxDepenetrationVelocity(PxReal velocity) { m_MaxDepenetrationVelocity = velocity; }
    // Acceleration and velocity change are scaled by the mass (or the inertia for torques).
    void addForce(const PxVec3& force, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);
    void addTorque(const PxVec3& torque, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);
    // False when the body has no target set since the last step.
    bool getKinematicTarget(PxTransform& target) const;
    PxReal getSleepThreshold() const { return m_SleepThreshold; }
    void setSleepThreshold(PxReal threshold);
    void setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations = 1);
    void getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const;
    PxU8 getRigidBodyFlags() const { return m_Flags; }
    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value);
    void setKinematicTarget(const PxTransform& target);
    bool isSleeping() const;
    void wakeUp();
    void putToSleep();

private:
    friend class PxPhysics;
    friend struct SceneMirror;
    // The simulated body takes the stored mass and tensor.
    void UpdateMirrorMass();
    explicit PxRigidDynamic(const PxTransform& pose) : PxRigidActor(PxActorType::eRIGID_DYNAMIC)
    {
        m_GlobalPose = pose;
    }
    // Read (and the sleep state written) by every force and wake-up: next to the mirror's body
    // pointer, so such a call meets one line of the actor.
    PxU8 m_Flags = 0;
    bool m_Sleeping = false; // the state after the last fetch, or as set
    PxVec3 m_LinearVelocity, m_AngularVelocity;
    PxReal m_Mass = 1.0f;
    PxVec3 m_Inertia{1.0f, 1.0f, 1.0f};
    PxTransform m_CMassLocalPose;
    PxU8 m_ActorFlags = 0;
    PxReal m_LinearDamping = 0.0f, m_AngularDamping = 0.05f;
    PxReal m_MaxAngularVelocity = 7.0f, m_MaxDepenetrationVelocity = 1e32f;
    PxTransform m_KinematicTarget;
    bool m_HasKinematicTarget = false;
    PxVec3 m_Force, m_Torque; // accumulated until the step, world axes
    PxReal m_SleepThreshold = 0.005f;
    PxU32 m_PositionIterations = 4, m_VelocityIterations = 1;
    // The simulated body is made here while the actor is in a scene: a force or wake-up then
    // reaches the body's fields at a fixed distance from the actor, not behind one more pointer
    // loaded first.
    // Bullet's force sum, the one field of the body a force reads, lies 8 bytes past an 8-byte
    // boundary of the body; the body starts 8 bytes past a 16-byte boundary of the actor (whose
    // memory is 16-byte aligned), so the sum's three floats never span two cache lines.
    static constexpr size_t kMirrorBodySize = 768;
    alignas(16) unsigned char m_MirrorBodyLead[8];
    alignas(8) unsigned char m_MirrorBodyStorage[kMirrorBodySize];
};

// Sets the mass from the simulation shapes' volume at that density, and the inertia to match.
void PxRigidBodyExtUpdateMassAndInertia(PxRigidDynamic& body, PxReal density);

struct PxRigidBodyExt
{
    static void updateMassAndInertia(PxRigidDynamic& body, PxReal density, const PxVec3* massLocalPose = nullptr,
                                     bool includeNonSimShapes = false);
    // The mass spread over the simulation shapes by volume: the centre of mass (or the given
    // one), the principal axes into the centre-of-mass pose and the tensor along them. Without
    // simulation shapes the body gets the mass, its centre at the given point or the origin and
    // a unit tensor.
    static void setMassAndUpdateInertia(PxRigidDynamic& body, PxReal mass, const PxVec3* massLocalPose = nullptr,
                                        bool includeNonSimShapes = false);
    static void addForceAtPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& position,
                              PxForceMode::Enum mode = PxForceMode::eFORCE, bool wakeup = true);
    static void addLocalForceAtLocalPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& position,
                                        PxForceMode::Enum mode = PxForceMode::eFORCE, bool wakeup = true);
    static PxVec3 getVelocityAtPos(const PxRigidDynamic& body, const PxVec3& position);
    // Sweeps every query shape of the actor from its place along the direction through the
    // scene: the nearest blocking hit and the index of the shape that made it.
    static bool linearSweepSingle(PxRigidActor& actor, const PxScene& scene, const PxVec3& unitDir, PxReal distance,
                                  PxHitFlags outputFlags, PxSweepHit& closestHit, PxU32& shapeIndex,
                                  const PxQueryFilterData& filterData, PxQueryFilterCallback* filterCall,
                                  const void* cache = nullptr, PxReal inflation = 0.0f);
    // The touches nearer than the block, with their shapes' indices, into the buffer; -1 (and
    // overflow set, the buffer full) when there are more than it holds.
    static PxI32 linearSweepMultiple(PxRigidActor& actor, const PxScene& scene, const PxVec3& unitDir, PxReal distance,
                                     PxHitFlags outputFlags, PxSweepHit* touchHitBuffer, PxU32* touchHitShapeIndices,
                                     PxU32 touchHitBufferSize, PxSweepHit& block, PxI32& blockingShapeIndex,
                                     bool& overflow, const PxQueryFilterData& filterData,
                                     PxQueryFilterCallback* filterCall, const void* cache = nullptr,
                                     PxReal inflation = 0.0f);
};

// ---- Reports ----

struct PxContactPairHeaderFlag
{
    enum Enum : PxU16
    {
        eREMOVED_ACTOR_0 = 1 << 0,
        eREMOVED_ACTOR_1 = 1 << 1,
    };
};
struct PxContactPairFlag
{
    enum Enum : PxU16
    {
        eREMOVED_SHAPE_0 = 1 << 0,
        eREMOVED_SHAPE_1 = 1 << 1,
        eINTERNAL_HAS_IMPULSES = 1 << 4,
    };
};
struct PxTriggerPairFlag
{
    enum Enum : PxU8
    {
        eREMOVED_SHAPE_TRIGGER = 1 << 0,
        eREMOVED_SHAPE_OTHER = 1 << 1,
    };
};

struct PxContactPairHeader
{
    PxRigidActor* actors[2] = {nullptr, nullptr}; // null for a removed actor
    PxU16 flags = 0;
};
// One contact of a pair: the normal points from shape 1 towards shape 0; the impulse is the
// normal times the impulse the solver applied along it.
struct PxContactPairPoint
{
    PxVec3 position;
    PxReal separation = 0.0f;
    PxVec3 normal;
    PxU32 internalFaceIndex0 = 0xFFFFFFFFu;
    PxVec3 impulse;
    PxU32 internalFaceIndex1 = 0xFFFFFFFFu;
};
struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr}; // a removed shape's address is a key only
    PxU16 events = 0;                        // the pair flags that fired
    PxU16 flags = 0;
    PxU32 contactCount = 0;
    // The pair's contacts, valid during the callback; contactCount of them.
    const PxContactPairPoint* contactPoints = nullptr;
    // Copies up to bufferSize contacts in the pair's order; returns how many.
    PxU32 extractContacts(PxContactPairPoint* userBuffer, PxU32 bufferSize) const
    {
        const PxU32 count = contactPoints != nullptr ? (contactCount < bufferSize ? contactCount : bufferSize) : 0;
        for (PxU32 i = 0; i < count; ++i)
            userBuffer[i] = contactPoints[i];
        return count;
    }
};
struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxRigidActor* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidActor* otherActor = nullptr;
    PxU16 status = 0; // touch found or touch lost
    PxU8 flags = 0;
};
// What a broken constraint's external reference is.
struct PxConstraintExtIDs
{
    enum Enum : PxU32
    {
        eNONE = 0,
        eJOINT = 1,
    };
};
// The joints (PxJoint.h): a broken joint is reported with the joint as the external reference
// and eJOINT as the type.
class PxJoint;

struct PxConstraintInfo
{
    void* constraint = nullptr;
    void* externalReference = nullptr;
    PxU32 type = 0;
};

// Called on the thread that calls fetchResults, inside it.
class PxSimulationEventCallback
{
public:
    virtual ~PxSimulationEventCallback() = default;
    virtual void onConstraintBreak(PxConstraintInfo* constraints, PxU32 count) = 0;
    virtual void onWake(PxActor** actors, PxU32 count) = 0;
    virtual void onSleep(PxActor** actors, PxU32 count) = 0;
    virtual void onContact(const PxContactPairHeader& pairHeader, const PxContactPair* pairs, PxU32 nbPairs) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, PxU32 count) = 0;
};

// ---- Scene ----

struct PxSceneFlag
{
    enum Enum : PxU32
    {
        eENABLE_CCD = 1 << 2,
        eADAPTIVE_FORCE = 1 << 4,
    };
};

struct PxSceneLimits
{
    PxU32 maxNbActors = 0, maxNbBodies = 0, maxNbStaticShapes = 0, maxNbDynamicShapes = 0;
    PxU32 maxNbAggregates = 0, maxNbConstraints = 0, maxNbRegions = 0, maxNbObjectsPerRegion = 0;
    bool operator==(const PxSceneLimits&) const = default;
};

struct PxSceneDesc
{
    explicit PxSceneDesc(const PxTolerancesScale& scale)
        : meshContactMargin(0.01f * scale.length), contactCorrelationDistance(0.025f * scale.length),
          bounceThresholdVelocity(0.2f * scale.speed), frictionOffsetThreshold(0.04f * scale.length)
    {
    }
    bool isValid() const { return filterShader != nullptr && cpuDispatcher != nullptr; }

    PxVec3 gravity;
    PxSimulationEventCallback* simulationEventCallback = nullptr;
    void* contactModifyCallback = nullptr;
    void* ccdContactModifyCallback = nullptr;
    const void* filterShaderData = nullptr;
    PxU32 filterShaderDataSize = 0;
    PxSimulationFilterShader filterShader = nullptr;
    void* filterCallback = nullptr;
    PxU32 broadPhaseType = 0; // sweep and prune
    PxSceneLimits limits;
    PxReal meshContactMargin;
    PxU32 frictionType = 0; // patch
    PxReal contactCorrelationDistance;
    PxReal bounceThresholdVelocity;
    PxReal frictionOffsetThreshold;
    PxU32 flags = 0;
    PxCpuDispatcher* cpuDispatcher = nullptr;
    void* gpuDispatcher = nullptr;
    void* spuDispatcher = nullptr;
    PxU32 staticStructure = 1;  // dynamic AABB tree
    PxU32 dynamicStructure = 1; // dynamic AABB tree
    PxU32 dynamicTreeRebuildRateHint = 100;
    void* userData = nullptr;
    PxU32 solverBatchSize = 128;
    PxU32 nbContactDataBlocks = 0;
    PxU32 maxNbContactDataBlocks = 65536;
    PxU32 contactReportStreamBufferSize = 8192;
    PxU32 ccdMaxPasses = 1;
    PxReal wakeCounterResetValue = 0.4f;
};

class PxBatchQuery;
struct PxBatchQueryDesc;

// ---- Scene queries ----

struct PxQueryFlag
{
    enum Enum : PxU16
    {
        eSTATIC = 1 << 0,
        eDYNAMIC = 1 << 1,
        ePREFILTER = 1 << 2,
        ePOSTFILTER = 1 << 3,
        eANY_HIT = 1 << 4,
        eNO_BLOCK = 1 << 5,
    };
};
struct PxQueryHitType
{
    enum Enum : PxU32
    {
        eNONE = 0,
        eTOUCH = 1,
        eBLOCK = 2,
    };
};
struct PxQueryFilterData
{
    PxQueryFilterData() = default;
    explicit PxQueryFilterData(PxU16 queryFlags) : flags(queryFlags) {}
    PxFilterData data;
    PxU16 flags = PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC;
};
// Asked for every candidate shape (pre) and, when the query flags say so, for every hit (post).
class PxQueryFilterCallback
{
public:
    virtual ~PxQueryFilterCallback() = default;
    virtual PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape,
                                           const PxRigidActor* actor, PxHitFlags& queryFlags) = 0;
    virtual PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) = 0;
};

// A query's results: the nearest blocking hit, and the touching hits nearer than it handed over
// through the touch array, processTouches called whenever it is full and once at the end.
template<class HitType>
struct PxHitCallback
{
    PxHitCallback(HitType* touchArray, PxU32 touchCapacity) : touches(touchArray), maxNbTouches(touchCapacity) {}
    virtual ~PxHitCallback() = default;
    // False stops the query.
    virtual bool processTouches(const HitType* buffer, PxU32 nbHits) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    HitType block;
    bool hasBlock = false;
    HitType* touches;
    PxU32 maxNbTouches;
    PxU32 nbTouches = 0;
};
// Keeps the block and, with a touch array, the touches of the last batch.
template<class HitType>
struct PxHitBuffer : PxHitCallback<HitType>
{
    explicit PxHitBuffer(HitType* touchArray = nullptr, PxU32 touchCapacity = 0)
        : PxHitCallback<HitType>(touchArray, touchCapacity)
    {
    }
    bool processTouches(const HitType*, PxU32) override { return false; }
};
using PxRaycastCallback = PxHitCallback<PxRaycastHit>;
using PxSweepCallback = PxHitCallback<PxSweepHit>;
using PxOverlapCallback = PxHitCallback<PxOverlapHit>;
using PxRaycastBuffer = PxHitBuffer<PxRaycastHit>;
using PxSweepBuffer = PxHitBuffer<PxSweepHit>;
using PxOverlapBuffer = PxHitBuffer<PxOverlapHit>;

class PxScene
{
public:
    PxScene(const PxScene&) = delete;
    PxScene& operator=(const PxScene&) = delete;

    // What the scene was created with; gravity, bounce threshold and the event callback follow
    // their setters.
    const PxSceneDesc& getDesc() const { return m_Desc; }
    PxU32 getFlags() const { return m_Desc.flags; }
    void setGravity(const PxVec3& gravity);
    PxVec3 getGravity() const { return m_Desc.gravity; }
    void setBounceThresholdVelocity(PxReal velocity) { m_Desc.bounceThresholdVelocity = velocity; }
    PxReal getBounceThresholdVelocity() const { return m_Desc.bounceThresholdVelocity; }
    void setSimulationEventCallback(PxSimulationEventCallback* callback);
    PxSimulationEventCallback* getSimulationEventCallback() const { return m_Desc.simulationEventCallback; }
    PxTaskManager* getTaskManager() { return &m_TaskManager; }

    void addActor(PxActor& actor);
    void removeActor(PxActor& actor);
    PxU32 getNbActors(PxActorTypeSelectionFlags types) const;
    PxU32 getActors(PxActorTypeSelectionFlags types, PxActor** buffer, PxU32 bufferSize, PxU32 startIndex = 0) const;
    // The actor's shape pairs are filtered again before their next contact.
    void resetFiltering(PxActor& actor);

    // Submits one task to the dispatcher that steps the world by dt; the completion task (if
    // any) gains a reference that the step task releases. False while a step is pending.
    bool simulate(PxReal elapsedTime, PxBaseTask* completionTask = nullptr, void* scratchMemBlock = nullptr,
                  PxU32 scratchMemBlockSize = 0, bool controlSimulation = true);
    // Whether the pending step has finished (waits for it when block is set).
    bool checkResults(bool block = false);
    // Takes the step's results: poses and velocities, then the queued errors, then the events
    // to the callback. False when a step is still running and block is clear.
    bool fetchResults(bool block = false);

    PxBatchQuery* createBatchQuery(const PxBatchQueryDesc& desc);
    void release();

    // Held around reads of the scene from other threads (the queries take it themselves): the
    // step, its write-back and adding or removing actors wait for the readers.
    void lockRead() const;
    void unlockRead() const;

    // Queries of the scene's query shapes, in the scene's order (actors as added, shapes as
    // attached), one hit per shape. Without a pre-filter every hit blocks; eNO_BLOCK makes
    // blocks touches. Only touches nearer than the block are reported. False when nothing hit.
    bool raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, PxRaycastCallback& hitCall,
                 PxHitFlags hitFlags = PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE,
                 const PxQueryFilterData& filterData = PxQueryFilterData(),
                 PxQueryFilterCallback* filterCall = nullptr) const;
    // A shape already overlapping the swept geometry at its start is hit at distance 0.
    bool sweep(const PxGeometry& geometry, const PxTransform& pose, const PxVec3& unitDir, PxReal distance,
               PxSweepCallback& hitCall,
               PxHitFlags hitFlags = PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE,
               const PxQueryFilterData& filterData = PxQueryFilterData(), PxQueryFilterCallback* filterCall = nullptr,
               PxReal inflation = 0.0f) const;
    bool overlap(const PxGeometry& geometry, const PxTransform& pose, PxOverlapCallback& hitCall,
                 const PxQueryFilterData& filterData = PxQueryFilterData(),
                 PxQueryFilterCallback* filterCall = nullptr) const;

private:
    friend class PxPhysics;
    friend struct SceneMirror;
    explicit PxScene(const PxSceneDesc& desc);

public:
    ~PxScene();

private:
    PxSceneDesc m_Desc;
    PxTaskManager m_TaskManager;
    std::vector<PxActor*> m_Actors;
    std::unique_ptr<SceneMirror> m_Mirror;
};

// ---- Physics ----

class PxPhysics
{
public:
    PxPhysics(const PxPhysics&) = delete;
    PxPhysics& operator=(const PxPhysics&) = delete;

    const PxTolerancesScale& getTolerancesScale() const { return m_Scale; }
    PxFoundation& getFoundation() const { return m_Foundation; }
    // Null for an invalid descriptor.
    PxScene* createScene(const PxSceneDesc& desc);
    static constexpr PxU32 kMaxMaterials = 65535;
    // Null once kMaxMaterials live materials exist.
    PxMaterial* createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution);
    // Indices in use, released holes included.
    PxU32 getNbMaterials() const { return static_cast<PxU32>(m_Materials.size()); }
    // Materials in creation order (a released one leaves its place to the next created).
    PxU32 getMaterials(PxMaterial** buffer, PxU32 bufferSize, PxU32 startIndex = 0) const;
    PxShape* createShape(const PxGeometry& geometry, PxMaterial& material,
                         PxU8 flags = PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eSCENE_QUERY_SHAPE);
    PxRigidStatic* createRigidStatic(const PxTransform& pose);
    PxRigidDynamic* createRigidDynamic(const PxTransform& pose);
    // A mesh from cooked bytes (in either byte order); null, with the reason reported as an
    // invalid-parameter error, when the bytes are malformed or hold no triangle.
    PxTriangleMesh* createTriangleMesh(PxInputStream& stream);
    // A hull from cooked bytes; null, with the reason reported, when the bytes are malformed or
    // their points span no volume.
    PxConvexMesh* createConvexMesh(PxInputStream& stream);
    // Null, with the reason reported, for an invalid descriptor.
    PxHeightField* createHeightField(const PxHeightFieldDesc& desc);
    // A cloth of the fabric's particles (PxCloth.h); null, with the reason reported, when a
    // particle or the pose is not finite.
    PxCloth* createCloth(const PxTransform& pose, PxClothFabric& fabric, const PxClothParticle* particles, PxU8 flags);
    void release();

private:
    friend PxPhysics* PxCreateBasePhysics(PxU32, PxFoundation&, const PxTolerancesScale&, bool, void*);
    friend class PxMaterial;
    PxPhysics(PxFoundation& foundation, const PxTolerancesScale& scale) : m_Foundation(foundation), m_Scale(scale) {}

    PxFoundation& m_Foundation;
    PxTolerancesScale m_Scale;
    std::vector<PxMaterial*> m_Materials;
    size_t m_LiveMaterials = 0;
};

PxPhysics* PxCreateBasePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale,
                               bool trackOutstandingAllocations, void* profileZoneManager);
// The live physics object, or null.
PxPhysics* PxGetPhysics();
void PxRegisterArticulations(PxPhysics& physics);
void PxRegisterHeightFields(PxPhysics& physics);
void PxRegisterCloth(PxPhysics& physics);
void PxRegisterParticles(PxPhysics& physics);
bool PxInitExtensions(PxPhysics& physics);
void PxCloseExtensions();

// The kit's own default shader: every pair collides with the default contact flags.
PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData filterData0,
                                              PxFilterObjectAttributes attributes1, PxFilterData filterData1,
                                              PxPairFlags& pairFlags, const void* constantBlock,
                                              PxU32 constantBlockSize);
} // namespace physx
