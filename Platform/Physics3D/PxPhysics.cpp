/*
 * Implements a PhysX-style interface of materials, shapes, rigid actors, vehicle and batched-query
 * helpers over a Bullet world. Each object keeps its own state, which its setters write first; if
 * the actor is in a scene, they then pass the change to the simulated body or have the scene's
 * SceneMirror rebuild it. Outside a scene just the stored values change. One physics object, held
 * in s_Physics, owns the material table and has to exist before an actor creates shapes through
 * it. Objects are placed in memory from kit::Allocate, so each release runs the destructor by hand
 * and gives the memory to kit::Free. Shapes belong to the actor they are attached to and hold
 * counted references on their meshes.
 */
#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/KitMirror.h"
#include "Platform/Physics3D/PxExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace physx
{
namespace
{
// The one live physics object: set by PxCreateBasePhysics, cleared by PxPhysics::release, and used
// by materials to find their table and by actors to create shapes.
PxPhysics* s_Physics = nullptr;
bool s_VehicleSDK = false;

// Null means the actor is in no scene, so callers use the result both as the test and as the way
// to the mirror.
SceneMirror* MirrorOf(PxRigidActor& actor)
{
    return actor.getScene() != nullptr ? &SceneMirror::Of(*actor.getScene()) : nullptr;
}

// Setting what a shape or body already holds leaves its simulated object as it is: building it
// anew would drop its contacts, its pairs (the filter is asked again) and its step's forces.
// Compared by bits, so a signed zero or a NaN still goes through.
bool SameBits(const PxTransform& a, const PxTransform& b)
{
    // Seven floats, four for the rotation and three for the position, leave no room for padding.
    // Padding bytes would make memcmp report a difference between equal poses.
    static_assert(sizeof(PxTransform) == 7 * sizeof(PxReal));
    return std::memcmp(&a, &b, sizeof(PxTransform)) == 0;
}

bool SameBits(const PxVec3& a, const PxVec3& b)
{
    static_assert(sizeof(PxVec3) == 3 * sizeof(PxReal));
    return std::memcmp(&a, &b, sizeof(PxVec3)) == 0;
}

bool SameBits(PxReal a, PxReal b)
{
    return std::memcmp(&a, &b, sizeof(PxReal)) == 0;
}

bool SameBits(const PxGeometry& a, const PxGeometry& b)
{
    // Compared field by field because the pointers can leave padding in the struct, which memcmp
    // would read. Fields the type does not use count too: a box whose radius changes is a
    // different geometry.
    return a.type == b.type && SameBits(a.halfExtents, b.halfExtents) && SameBits(a.radius, b.radius) &&
           SameBits(a.halfHeight, b.halfHeight) && a.triangleMesh == b.triangleMesh &&
           SameBits(a.meshScale, b.meshScale) && a.convexMesh == b.convexMesh && a.heightField == b.heightField;
}
} // namespace

// ---- Materials ----

void PxMaterial::setFlag(PxMaterialFlag::Enum flag, bool value)
{
    // Changes just the stored bits; shapes that use the material are not told and nothing is
    // rebuilt.
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~flag);
}

void PxMaterial::release()
{
    // During PxPhysics::release the table has already been swapped out, so the search ends at once
    // on an empty vector and the live count is left alone.
    if (s_Physics != nullptr)
    {
        auto found = std::find(s_Physics->m_Materials.begin(), s_Physics->m_Materials.end(), this);
        // The slot is emptied, not erased, so the materials after it keep their indices. Releasing
        // B from A, B, C leaves A, null, C with two live materials in three slots, and
        // createMaterial fills the hole later.
        if (found != s_Physics->m_Materials.end())
        {
            *found = nullptr;
            --s_Physics->m_LiveMaterials;
        }
    }
    this->~PxMaterial();
    kit::Free(this);
}

// ---- Shapes ----

void PxShape::ShapeChanged()
{
    // A shape without an actor, or whose actor is in no scene, has nothing to rebuild: attaching
    // it later builds from the stored values. Setters therefore store the new value before they
    // call this.
    if (m_Actor != nullptr)
        if (SceneMirror* mirror = MirrorOf(*m_Actor))
            mirror->Rebuild(*m_Actor);
}

// Looks at the pointers and not at the type, so a box or sphere with null pointers takes no
// reference. ReleaseGeometryReferences tests the same three fields; a new counted field has to be
// added to both.
void PxShape::AcquireGeometryReferences(const PxGeometry& geometry)
{
    if (geometry.triangleMesh != nullptr)
        geometry.triangleMesh->acquireReference();
    if (geometry.convexMesh != nullptr)
        geometry.convexMesh->acquireReference();
    if (geometry.heightField != nullptr)
        geometry.heightField->acquireReference();
}

// May free a mesh when this was its last reference, so call it once nothing uses the geometry any
// more.
void PxShape::ReleaseGeometryReferences(const PxGeometry& geometry)
{
    if (geometry.triangleMesh != nullptr)
        geometry.triangleMesh->release();
    if (geometry.convexMesh != nullptr)
        geometry.convexMesh->release();
    if (geometry.heightField != nullptr)
        geometry.heightField->release();
}

void PxShape::setGeometry(const PxGeometry& geometry)
{
    if (SameBits(geometry, m_Geometry))
        return;
    // The new mesh is held before the old one is let go: setting the same mesh again must not
    // free it in between.
    AcquireGeometryReferences(geometry);
    // A copy, because the next line overwrites the pointers whose references still have to be
    // given back.
    const PxGeometry previous = m_Geometry;
    m_Geometry = geometry;
    // The rebuild runs while the old mesh is still referenced, so the simulated object made from
    // it can be replaced before the mesh may go.
    ShapeChanged();
    ReleaseGeometryReferences(previous);
}

void PxShape::setLocalPose(const PxTransform& pose)
{
    if (SameBits(pose, m_LocalPose))
        return;
    m_LocalPose = pose;
    ShapeChanged();
}

void PxShape::setSimulationFilterData(const PxFilterData& data)
{
    // Compared before the store, which would otherwise make the two sides equal every time.
    const bool same = data.word0 == m_SimulationFilter.word0 && data.word1 == m_SimulationFilter.word1 &&
                      data.word2 == m_SimulationFilter.word2 && data.word3 == m_SimulationFilter.word3;
    // Stored before the mirror is told, so that a filter asked again reads the new words.
    m_SimulationFilter = data;
    // The pairs the shape is already in hold the answer the filter gave for the old words (a
    // layer, a collision switch, the reports asked for): they are met anew and asked again.
    if (!same && m_Actor != nullptr)
        if (SceneMirror* mirror = MirrorOf(*m_Actor))
            mirror->FilterDataChanged(*this);
}

void PxShape::setFlag(PxShapeFlag::Enum flag, bool value)
{
    // Goes through setFlags, so setting a bit that is already set does nothing. With simulation
    // and query set (3), clearing query (2) gives 3 & ~2 = 1.
    setFlags(static_cast<PxU8>(value ? (m_Flags | flag) : (m_Flags & ~flag)));
}

// Materials are told apart by address, not by their values. The shape keeps a plain pointer and
// takes no reference, so the material has to outlive its use by the shape.
void PxShape::setMaterial(PxMaterial& material)
{
    if (m_Material == &material)
        return;
    m_Material = &material;
    ShapeChanged();
}

void PxShape::setMaterials(PxMaterial* const* materials, PxU16 count)
{
    // With a count of zero the array is not read and may be null. A null first entry also leaves
    // the present material in place.
    if (count > 0 && materials[0] != nullptr)
        setMaterial(*materials[0]);
}

void PxShape::setFlags(PxU8 flags)
{
    // A change in any bit leads to a rebuild, the visualization bit included, while equal flags
    // keep the simulated object.
    if (flags == m_Flags)
        return;
    m_Flags = flags;
    ShapeChanged();
}

void PxShape::release()
{
    // Detaching comes first, while the shape is still whole: the actor drops its pointer and its
    // mirror is rebuilt without the shape.
    if (m_Actor != nullptr)
        m_Actor->detachShape(*this);
    // Copied out because the destructor ends the member's life, and the references are given back
    // after it.
    const PxGeometry geometry = m_Geometry;
    this->~PxShape();
    ReleaseGeometryReferences(geometry);
    kit::Free(this);
}

// ---- Actors ----

PxActor::~PxActor() = default;

void PxActor::release()
{
    kit::LogCall("PxActor::release");
    // The actor leaves the scene before its destructor starts, while its derived parts and its
    // shapes still exist.
    if (m_Scene != nullptr)
        m_Scene->removeActor(*this);
    // The destructor is virtual, so this call runs the derived class's as well. PxActor is the
    // first base, which makes this the address that was allocated.
    this->~PxActor();
    kit::Free(this);
}

PxRigidActor::~PxRigidActor()
{
    // The hook runs while the actor still lists its shapes.
    kit::ActorReleased(*this);
    // The list is moved out so that the loop does not walk a member that releasing shapes could
    // change.
    std::vector<PxShape*> shapes = std::move(m_Shapes);
    for (PxShape* shape : shapes)
    {
        // Cleared so that PxShape::release does not call detachShape, which would ask for the
        // mirror and rebuild once per shape of a dying actor.
        shape->m_Actor = nullptr;
        shape->release();
    }
}

void PxRigidActor::setGlobalPose(const PxTransform& pose, bool autowake)
{
    m_GlobalPose = pose;
    // Scene queries follow the actor's pose, so they are told even when the actor has no mirror.
    if (m_Scene != nullptr)
        SceneMirror::Of(*m_Scene).QueryShapesChanged();
    // Without a mirror just the pose is stored, and autowake has no effect.
    if (m_Mirror == nullptr)
        return;
    // Static actors have no centre-of-mass pose; for them the body's transform is the actor's own.
    auto* dynamic = m_Type == PxActorType::eRIGID_DYNAMIC ? static_cast<PxRigidDynamic*>(this) : nullptr;
    const btTransform placed =
        dynamic != nullptr ? ToBullet(pose) * ToBullet(dynamic->getCMassLocalPose()) : ToBullet(pose);
    // Bullet puts a body's origin at its centre of mass. An unrotated actor at (10, 0, 0) with its
    // mass centre at (0, 1, 0) gets its body at (10, 1, 0).
    m_Mirror->object->setWorldTransform(placed);
    // A teleport: a kinematic body gains no velocity from it.
    m_Mirror->object->setInterpolationWorldTransform(placed);
    // The broad phase meets the object where it now is: a body placed after it joined the scene
    // would otherwise pair with everything near its first place until the next step.
    if (m_Scene != nullptr && m_Mirror->object->getBroadphaseHandle() != nullptr)
        SceneMirror::Of(*m_Scene).world.updateSingleAabb(m_Mirror->object.get());
    if (autowake && dynamic != nullptr)
        dynamic->wakeUp();
}

void PxRigidActor::attachShape(PxShape& shape)
{
    // A shape has one owner at a time. One that is already attached, even to this actor, is left
    // as it is and not moved, so it cannot be listed twice.
    if (shape.m_Actor != nullptr)
        return;
    shape.m_Actor = this;
    m_Shapes.push_back(&shape);
    if (SceneMirror* mirror = MirrorOf(*this))
        mirror->Rebuild(*this);
}

// The shape is not freed: after this call it has no owner and the caller has to attach or release
// it.
void PxRigidActor::detachShape(PxShape& shape)
{
    if (shape.m_Actor != this)
        return;
    if (SceneMirror* mirror = MirrorOf(*this))
    {
        // Both calls come before the erase, while the shape is still listed and still names its
        // actor. The rebuild below then makes the simulated object from the remaining shapes.
        mirror->ShapesRemoved(*this, &shape);
        mirror->ForgetPairs(*this);
    }
    std::erase(m_Shapes, &shape);
    shape.m_Actor = nullptr;
    if (SceneMirror* mirror = MirrorOf(*this))
        mirror->Rebuild(*this);
}

PxU32 PxRigidActor::getShapes(PxShape** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    // Reads in pages: with five shapes, a start index of 4 and room for two, one is written. A
    // start index past the end writes none and returns 0.
    PxU32 written = 0;
    for (PxU32 i = startIndex; i < m_Shapes.size() && written < bufferSize; ++i)
        buffer[written++] = m_Shapes[i];
    return written;
}

PxShape* PxRigidActor::createShape(const PxGeometry& geometry, PxMaterial& material, PxU8 flags)
{
    // Needs a live physics object, as s_Physics is not tested here. A null result is passed on to
    // the caller; otherwise the actor now owns the shape.
    PxShape* shape = s_Physics->createShape(geometry, material, flags);
    if (shape != nullptr)
        attachShape(*shape);
    return shape;
}

void PxRigidDynamic::setLinearVelocity(const PxVec3& velocity, bool autowake)
{
    // Kept in the actor as well, so the getter answers outside a scene and does not read the body.
    m_LinearVelocity = velocity;
    if (m_Mirror != nullptr)
        m_Mirror->Body()->setLinearVelocity(ToBullet(velocity));
    if (autowake)
        wakeUp();
}

void PxRigidDynamic::setAngularVelocity(const PxVec3& velocity, bool autowake)
{
    m_AngularVelocity = velocity;
    if (m_Mirror != nullptr)
        m_Mirror->Body()->setAngularVelocity(ToBullet(velocity));
    if (autowake)
        wakeUp();
}

void PxRigidDynamic::UpdateMirrorMass()
{
    // A kinematic body is left out: the new mass and tensor stay stored, and clearing the
    // kinematic flag rebuilds the body.
    if (m_Mirror != nullptr && (m_Flags & PxRigidBodyFlag::eKINEMATIC) == 0)
    {
        // Bullet stores inverses here and takes a zero inertia component as an inverse of zero,
        // which is infinite inertia about that axis.
        m_Mirror->Body()->setMassProps(m_Mass, ToBullet(m_Inertia));
        // setMassProps changes the local inverse inertia; this call turns it into the world-space
        // tensor that the solver uses.
        m_Mirror->Body()->updateInertiaTensor();
    }
}

void PxRigidDynamic::setMass(PxReal mass)
{
    m_Mass = mass;
    UpdateMirrorMass();
}

void PxRigidDynamic::setMassSpaceInertiaTensor(const PxVec3& inertia)
{
    m_Inertia = inertia;
    UpdateMirrorMass();
}

void PxRigidDynamic::setMassDistribution(PxReal mass, const PxTransform& massPose, const PxVec3& inertia)
{
    // Bullet's mass update overwrites all it sets from its two arguments and the body's pose, so
    // the update setMass would make first, with the old tensor, leaves nothing behind once the
    // tensor's follows: one update gives the same body. A new centre of mass builds the body
    // again from the mass already stored, as setMass then setCMassLocalPose would.
    m_Mass = mass;
    // When the pose is unchanged this returns early and keeps the body, which then gets the mass
    // and tensor from the single update below.
    setCMassLocalPose(massPose);
    m_Inertia = inertia;
    UpdateMirrorMass();
}

void PxRigidDynamic::setCMassLocalPose(const PxTransform& pose)
{
    // The same pose again (a mass update over unchanged shapes) keeps the simulated body.
    if (SameBits(pose, m_CMassLocalPose))
        return;
    // The body's origin is its centre of mass, so a new pose shifts that origin against the
    // shapes, and the body has to be built again.
    m_CMassLocalPose = pose;
    if (SceneMirror* mirror = MirrorOf(*this))
        mirror->Rebuild(*this);
}

void PxRigidDynamic::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    const PxU8 flags = static_cast<PxU8>(value ? (m_ActorFlags | flag) : (m_ActorFlags & ~flag));
    if (flags == m_ActorFlags)
        return;
    m_ActorFlags = flags;
    // Of the actor flags, just the gravity one leads to a rebuild; the others are stored.
    if (flag == PxActorFlag::eDISABLE_GRAVITY)
        if (SceneMirror* mirror = MirrorOf(*this))
            mirror->Rebuild(*this);
}

void PxRigidDynamic::setLinearDamping(PxReal damping)
{
    m_LinearDamping = damping;
    // Bullet sets both dampings in one call, so the stored angular value is passed along
    // unchanged.
    if (m_Mirror != nullptr)
        m_Mirror->Body()->setDamping(ToBulletDamping(m_LinearDamping), ToBulletDamping(m_AngularDamping));
}

void PxRigidDynamic::setAngularDamping(PxReal damping)
{
    m_AngularDamping = damping;
    if (m_Mirror != nullptr)
        m_Mirror->Body()->setDamping(ToBulletDamping(m_LinearDamping), ToBulletDamping(m_AngularDamping));
}

void PxRigidDynamic::addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake)
{
    // Asked once and reused for both log lines, as this function is written to do little work per
    // call.
    const bool logging = kit::CallLogActive();
    if (logging)
        kit::LogCall("PxRigidDynamic::addForce %g %g %g mode %u", force.x, force.y, force.z,
                     static_cast<unsigned>(mode));
    // A force on a kinematic body, or on one outside a scene, is dropped: it is not kept for later
    // and does not wake the body.
    if (m_MirrorBody == nullptr || (m_Flags & PxRigidBodyFlag::eKINEMATIC) != 0)
        return;
    // The body in the actor's storage, reached from the actor itself: its fields load without
    // waiting for the body pointer.
    KitBody* body = std::launder(reinterpret_cast<KitBody*>(m_MirrorBodyStorage));
    if (autowake)
    {
        // wakeUp's work, whose checks have just been made, without the call.
        if (logging)
            kit::LogCall("PxRigidDynamic::wakeUp");
        m_Sleeping = false;
        body->ActivateDynamic();
    }
    const btVector3 f = ToBullet(force);
    switch (mode)
    {
    case PxForceMode::eFORCE:
        body->AddCentralForce(f);
        break;
    // Multiplied by the mass because Bullet divides by it: an acceleration of 2 on a mass of 3
    // becomes a force of 6.
    case PxForceMode::eACCELERATION:
        body->AddCentralForce(f * m_Mass);
        break;
    case PxForceMode::eIMPULSE:
        body->applyCentralImpulse(f);
        break;
    // Takes effect on the velocity at once, as impulses do. A change of 2 on a mass of 3 is an
    // impulse of 6.
    case PxForceMode::eVELOCITY_CHANGE:
        body->applyCentralImpulse(f * m_Mass);
        break;
    }
}

void PxRigidDynamic::addTorque(const PxVec3& torque, PxForceMode::Enum mode, bool autowake)
{
    if (kit::CallLogActive())
        kit::LogCall("PxRigidDynamic::addTorque %g %g %g mode %u", torque.x, torque.y, torque.z,
                     static_cast<unsigned>(mode));
    if (m_Mirror == nullptr || (m_Flags & PxRigidBodyFlag::eKINEMATIC) != 0)
        return;
    if (autowake)
        wakeUp();
    btRigidBody* body = m_Mirror->Body();
    btVector3 t = ToBullet(torque);
    if (mode == PxForceMode::eACCELERATION || mode == PxForceMode::eVELOCITY_CHANGE)
    {
        // I * alpha with the tensor along the body's principal axes in world space.
        const btMatrix3x3& axes = body->getWorldTransform().getBasis();
        // Read from the right: the transpose turns the world vector into the body's principal
        // axes, the tensor scales it per axis, and the basis turns it back. With no rotation and a
        // tensor of (1, 1, 3), an acceleration of (0, 0, 4) needs a torque of (0, 0, 12).
        t = axes * (ToBullet(m_Inertia) * (axes.transpose() * t));
    }
    // The first two modes add to the torque that acts over the step; the other two change the
    // angular velocity at once.
    if (mode == PxForceMode::eFORCE || mode == PxForceMode::eACCELERATION)
        body->applyTorque(t);
    else
        body->applyTorqueImpulse(t);
}

bool PxRigidDynamic::getKinematicTarget(PxTransform& target) const
{
    // On false the caller's target is left untouched.
    if (!m_HasKinematicTarget)
        return false;
    target = m_KinematicTarget;
    return true;
}

void PxRigidDynamic::setSleepThreshold(PxReal threshold)
{
    m_SleepThreshold = threshold;
    if (m_Mirror != nullptr)
    {
        // The threshold is an energy per unit mass, v²/2, whereas Bullet compares speeds, so v =
        // sqrt(2 × threshold). The default 0.005 gives 0.1. Negative thresholds count as zero,
        // since their root would be NaN. The same number serves for linear and angular speed.
        const float speed = std::sqrt(2.0f * std::max(threshold, 0.0f));
        m_Mirror->Body()->setSleepingThresholds(speed, speed);
    }
}

void PxRigidDynamic::setSolverIterationCounts(PxU32 positionIterations, PxU32 velocityIterations)
{
    // Kept within 1 to 255, so 0 becomes 1 and 300 becomes 255. The counts are stored here and not
    // handed to the Bullet body.
    m_PositionIterations = std::clamp<PxU32>(positionIterations, 1, 255);
    m_VelocityIterations = std::clamp<PxU32>(velocityIterations, 1, 255);
}

void PxRigidDynamic::getSolverIterationCounts(PxU32& positionIterations, PxU32& velocityIterations) const
{
    positionIterations = m_PositionIterations;
    velocityIterations = m_VelocityIterations;
}

void PxRigidDynamic::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    const PxU8 flags = static_cast<PxU8>(value ? (m_Flags | flag) : (m_Flags & ~flag));
    if (flags == m_Flags)
        return;
    m_Flags = flags;
    // Kinematic and dynamic bodies are set up differently in Bullet, so this flag rebuilds the
    // body. The CCD flag is just stored.
    if (flag == PxRigidBodyFlag::eKINEMATIC)
        if (SceneMirror* mirror = MirrorOf(*this))
            mirror->Rebuild(*this);
}

void PxRigidDynamic::setKinematicTarget(const PxTransform& target)
{
    // Reported as an error and ignored; an earlier target stays as it was.
    if ((m_Flags & PxRigidBodyFlag::eKINEMATIC) == 0)
    {
        kit::ReportError(PxErrorCode::eINVALID_OPERATION, "PxRigidDynamic::setKinematicTarget: Body must be kinematic!",
                         __FILE__, __LINE__);
        return;
    }
    // Stored even outside a scene, where there is no body to move. In contrast to setGlobalPose,
    // m_GlobalPose is not touched.
    m_KinematicTarget = target;
    m_HasKinematicTarget = true;
    // Only the world transform moves: the step derives the velocity that pushes what the body
    // touches from the way to the target.
    if (m_Mirror != nullptr)
        m_Mirror->object->setWorldTransform(ToBullet(target) * ToBullet(m_CMassLocalPose));
}

bool PxRigidDynamic::isSleeping() const
{
    return m_Sleeping;
}

void PxRigidDynamic::wakeUp()
{
    if (kit::CallLogActive())
        kit::LogCall("PxRigidDynamic::wakeUp");
    // Cleared even for kinematic bodies and outside a scene; just a dynamic body in a scene also
    // has its Bullet activation changed.
    m_Sleeping = false;
    if (m_MirrorBody != nullptr && (m_Flags & PxRigidBodyFlag::eKINEMATIC) == 0)
        KitBody::Of(*m_MirrorBody).ActivateDynamic();
}

void PxRigidDynamic::putToSleep()
{
    // The stored state changes for any body, while the simulated one is touched only if it is
    // dynamic and in a scene.
    m_Sleeping = true;
    m_LinearVelocity = PxVec3();
    m_AngularVelocity = PxVec3();
    if (m_Mirror == nullptr || (m_Flags & PxRigidBodyFlag::eKINEMATIC) != 0)
        return;
    btRigidBody* body = m_Mirror->Body();
    // Zeroed on the body as well, so that it does not resume its old motion when it is woken.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

void PxRigidBodyExt::addForceAtPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& position,
                                   PxForceMode::Enum mode, bool wakeup)
{
    const PxTransform pose = body.getGlobalPose();
    // The torque arm starts at the centre of mass in world space, not at the actor's origin.
    const btVector3 centre = ToBullet(pose) * ToBullet(body.getCMassLocalPose().p);
    const btVector3 torque = (ToBullet(position) - centre).cross(ToBullet(force));
    body.addForce(force, mode, wakeup);
    // The lever arm's torque in the same mode, but unscaled by the inertia: a force at a point.
    const PxForceMode::Enum torqueMode = mode == PxForceMode::eACCELERATION
                                             ? PxForceMode::eFORCE
                                             : (mode == PxForceMode::eVELOCITY_CHANGE ? PxForceMode::eIMPULSE : mode);
    // The torque is arm × (mass × acceleration), so the mass is multiplied in here and the mode
    // becomes a plain force or impulse, which addTorque does not scale by the inertia. With a mass
    // of 3, an arm of (1, 0, 0) and an acceleration of (0, 2, 0), the torque is (0, 0, 6).
    const float scale =
        mode == PxForceMode::eACCELERATION || mode == PxForceMode::eVELOCITY_CHANGE ? body.getMass() : 1.0f;
    body.addTorque(FromBullet(torque * scale), torqueMode, wakeup);
}

void PxRigidBodyExt::addLocalForceAtLocalPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& position,
                                             PxForceMode::Enum mode, bool wakeup)
{
    const btTransform pose = ToBullet(body.getGlobalPose());
    // The force is a direction and is just rotated; the position is rotated and moved. For an
    // unrotated actor at (5, 0, 0), the local point (1, 0, 0) becomes (6, 0, 0).
    addForceAtPos(body, FromBullet(pose.getBasis() * ToBullet(force)), FromBullet(pose * ToBullet(position)), mode,
                  wakeup);
}

PxVec3 PxRigidBodyExt::getVelocityAtPos(const PxRigidDynamic& body, const PxVec3& position)
{
    const btVector3 centre = ToBullet(body.getGlobalPose()) * ToBullet(body.getCMassLocalPose().p);
    // Linear velocity plus spin × arm: a spin of (0, 0, 2) at an arm of (1, 0, 0) adds (0, 2, 0).
    // Both velocities are the actor's stored ones.
    return FromBullet(ToBullet(body.getLinearVelocity()) +
                      ToBullet(body.getAngularVelocity()).cross(ToBullet(position) - centre));
}

// ---- Physics ----

PxPhysics* PxCreateBasePhysics(PxU32 version, PxFoundation& foundation, const PxTolerancesScale& scale, bool, void*)
{
    kit::LogCall("PxCreateBasePhysics 0x%08x length %g mass %g speed %g", version, scale.length, scale.mass,
                 scale.speed);
    // A second call while a physics object lives returns null, not the existing object. Refused
    // calls are logged too, since the log line comes first.
    if (version != PX_PHYSICS_VERSION || s_Physics != nullptr || (kit::GetCreationFailures() & kit::kFailPhysics) != 0)
        return nullptr;
    s_Physics = new (kit::Allocate(sizeof(PxPhysics), "PxPhysics")) PxPhysics(foundation, scale);
    return s_Physics;
}

PxPhysics* PxGetPhysics()
{
    return s_Physics;
}

void PxPhysics::release()
{
    kit::LogCall("PxPhysics::release");
    // The table is emptied first, so that no material looks for its place in it: for a full
    // table that search made the kit's release quadratic in its materials.
    std::vector<PxMaterial*> materials;
    // From here the materials live in the local list alone, and it is this list that the loop
    // walks.
    materials.swap(m_Materials);
    m_LiveMaterials = 0;
    for (PxMaterial* material : materials)
        if (material != nullptr)
            material->release();
    // Cleared so that PxCreateBasePhysics can succeed again. Scenes, actors and shapes are not
    // released here; their owners have to do that.
    s_Physics = nullptr;
    this->~PxPhysics();
    kit::Free(this);
}

PxScene* PxPhysics::createScene(const PxSceneDesc& desc)
{
    kit::LogCall("PxPhysics::createScene flags %u", desc.flags);
    // A descriptor needs at least a filter shader and a CPU dispatcher.
    if (!desc.isValid())
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createScene: desc.isValid() is false!", __FILE__,
                         __LINE__);
        return nullptr;
    }
    return new (kit::Allocate(sizeof(PxScene), "PxScene")) PxScene(desc);
}

PxMaterial* PxPhysics::createMaterial(PxReal staticFriction, PxReal dynamicFriction, PxReal restitution)
{
    kit::LogCall("PxPhysics::createMaterial %g %g %g", staticFriction, dynamicFriction, restitution);
    // Shapes name their materials by a 16-bit index.
    if (m_LiveMaterials >= kMaxMaterials)
    {
        kit::ReportError(PxErrorCode::eOUT_OF_MEMORY, "PxPhysics::createMaterial: too many materials", __FILE__,
                         __LINE__);
        return nullptr;
    }
    auto* material =
        new (kit::Allocate(sizeof(PxMaterial), "PxMaterial")) PxMaterial(staticFriction, dynamicFriction, restitution);
    // A released material's index is taken by the next one, as material indices stay dense.
    auto hole = m_LiveMaterials < m_Materials.size() ? std::find(m_Materials.begin(), m_Materials.end(), nullptr)
                                                     : m_Materials.end();
    // The search runs only when there are fewer live materials than slots, so a table without
    // holes is appended to directly. As it grows only when full, it never has more than
    // kMaxMaterials slots.
    if (hole != m_Materials.end())
        *hole = material;
    else
        m_Materials.push_back(material);
    ++m_LiveMaterials;
    return material;
}

PxU32 PxPhysics::getMaterials(PxMaterial** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    PxU32 written = 0;
    for (PxU32 i = 0, seen = 0; i < m_Materials.size() && written < bufferSize; ++i)
    {
        if (m_Materials[i] == nullptr)
            continue;
        // The start index counts live materials, not slots: for A, null, C a start index of 1
        // gives C. Fewer may be written than getNbMaterials reports, because that count includes
        // the holes.
        if (seen++ >= startIndex)
            buffer[written++] = m_Materials[i];
    }
    return written;
}

PxShape* PxPhysics::createShape(const PxGeometry& geometry, PxMaterial& material, PxU8 flags)
{
    if ((kit::GetCreationFailures() & kit::kFailShape) != 0)
        return nullptr;
    // The constructor takes the references on the geometry's meshes. The new shape has no actor,
    // so the caller owns it until it is attached.
    return new (kit::Allocate(sizeof(PxShape), "PxShape")) PxShape(geometry, material, flags);
}

PxRigidStatic* PxPhysics::createRigidStatic(const PxTransform& pose)
{
    if ((kit::GetCreationFailures() & kit::kFailRigidStatic) != 0)
        return nullptr;
    return new (kit::Allocate(sizeof(PxRigidStatic), "PxRigidStatic")) PxRigidStatic(pose);
}

PxRigidDynamic* PxPhysics::createRigidDynamic(const PxTransform& pose)
{
    // The body storage inside the class is aligned to 16 bytes, so the memory given to this
    // placement new has to be as well.
    return new (kit::Allocate(sizeof(PxRigidDynamic), "PxRigidDynamic")) PxRigidDynamic(pose);
}

// This and the three registrations below write a log line and change no state, so their order and
// repetition do not matter.
void PxRegisterArticulations(PxPhysics&)
{
    kit::LogCall("PxRegisterArticulations");
}
void PxRegisterHeightFields(PxPhysics&)
{
    kit::LogCall("PxRegisterHeightFields");
}
void PxRegisterCloth(PxPhysics&)
{
    kit::LogCall("PxRegisterCloth");
}
void PxRegisterParticles(PxPhysics&)
{
    kit::LogCall("PxRegisterParticles");
}

bool PxInitExtensions(PxPhysics&)
{
    kit::LogCall("PxInitExtensions");
    return (kit::GetCreationFailures() & kit::kFailExtensions) == 0;
}

void PxCloseExtensions()
{
    kit::LogCall("PxCloseExtensions");
}

PxFilterFlags PxDefaultSimulationFilterShader(PxFilterObjectAttributes attributes0, PxFilterData,
                                              PxFilterObjectAttributes attributes1, PxFilterData,
                                              PxPairFlags& pairFlags, const void*, PxU32)
{
    // One trigger in the pair is enough: it then reports touches found and lost but has no
    // contacts solved. A dynamic trigger has attributes 1 | 32 = 33, and 33 & 32 is not zero. The
    // filter words are ignored, and no pair is suppressed.
    if (((attributes0 | attributes1) & PxFilterObjectFlag::eTRIGGER) != 0)
        pairFlags = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;
    else
        pairFlags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

// ---- Cooking, vehicles, batched queries ----

PxCooking* PxCreateCooking(PxU32 version, PxFoundation&, const PxCookingParams& params)
{
    kit::LogCall("PxCreateCooking 0x%08x platform %u skin %g", version, static_cast<unsigned>(params.targetPlatform),
                 params.skinWidth);
    // Nothing global is kept, so several cooking objects may exist at once, each released by its
    // owner.
    if (version != PX_PHYSICS_VERSION)
        return nullptr;
    return new (kit::Allocate(sizeof(PxCooking), "PxCooking")) PxCooking(params);
}

void PxCooking::release()
{
    kit::LogCall("PxCooking::release");
    this->~PxCooking();
    kit::Free(this);
}

bool PxInitVehicleSDK(PxPhysics&, void*)
{
    kit::LogCall("PxInitVehicleSDK");
    // A flag, not a count: after two initialisations a single close ends it.
    s_VehicleSDK = true;
    return true;
}

void PxCloseVehicleSDK(void*)
{
    kit::LogCall("PxCloseVehicleSDK");
    s_VehicleSDK = false;
}

bool PxIsVehicleSDKInitialised()
{
    return s_VehicleSDK;
}

namespace kit
{
// Hands each candidate shape to the batch's pre-filter shader.
class BatchPreFilter final : public PxQueryFilterCallback
{
public:
    BatchPreFilter(PxBatchQueryPreFilterShader shader, const PxFilterData& query) : m_Shader(shader), m_Query(query) {}
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor*,
                                   PxHitFlags& queryFlags) override
    {
        // A narrowed local copy, so nothing written to it reaches the query's own flags.
        PxU8 flags = static_cast<PxU8>(queryFlags);
        const PxU32 type = m_Shader(m_Query, shape->getQueryFilterData(), nullptr, 0, flags);
        // A batch result holds one blocking hit and no touches, so a shader's touch answer is
        // treated as no hit.
        return type == PxQueryHitType::eBLOCK ? PxQueryHitType::eBLOCK : PxQueryHitType::eNONE;
    }
    // The interface requires it, but the batch does not set the post-filter flag.
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }

private:
    PxBatchQueryPreFilterShader m_Shader;
    PxFilterData m_Query;
};
} // namespace kit

void PxBatchQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, PxReal distance, const PxFilterData& filterData,
                           void* userData)
{
    // The ray is just queued; the scene is not asked until execute.
    m_Rays.push_back({origin, unitDir, distance, filterData, userData});
}

PxU32 PxBatchQuery::execute()
{
    auto* results = static_cast<PxRaycastQueryResult*>(m_Desc.queryMemory.userRaycastResultBuffer);
    // The number of results is bounded by the buffer's size and by the descriptor's maximum; a
    // null buffer has room for none.
    PxU32 capacity = results == nullptr ? 0 : m_Desc.queryMemory.raycastResultBufferSize;
    if (m_Desc.maxRaycastResults < capacity)
        capacity = m_Desc.maxRaycastResults;
    // Ten queued rays with a buffer of 8 and a maximum of 4 give four results.
    const PxU32 count = static_cast<PxU32>(m_Rays.size()) < capacity ? static_cast<PxU32>(m_Rays.size()) : capacity;
    for (PxU32 i = 0; i < count; ++i)
    {
        const Ray& ray = m_Rays[i];
        PxRaycastBuffer buffer;
        PxQueryFilterData filter;
        filter.data = ray.filter;
        bool hit = false;
        if (m_Desc.preFilterShader != nullptr)
        {
            filter.flags = static_cast<PxU16>(filter.flags | PxQueryFlag::ePREFILTER);
            kit::BatchPreFilter callback(m_Desc.preFilterShader, ray.filter);
            hit = m_Scene->raycast(ray.origin, ray.dir, ray.distance, buffer,
                                   PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE, filter, &callback);
        }
        else
            hit = m_Scene->raycast(ray.origin, ray.dir, ray.distance, buffer);
        PxRaycastQueryResult& result = results[i];
        // Reset first, so that a miss does not keep a block left in the caller's buffer by an
        // earlier run.
        result = PxRaycastQueryResult();
        result.userData = ray.userData;
        result.hasBlock = hit && buffer.hasBlock;
        if (result.hasBlock)
            result.block = buffer.block;
    }
    // Rays beyond the capacity are dropped here too, not kept for the next call.
    m_Rays.clear();
    return count;
}

void PxBatchQuery::release()
{
    kit::LogCall("PxBatchQuery::release");
    this->~PxBatchQuery();
    kit::Free(this);
}

PxVehicleDrivableSurfaceToTireFrictionPairs*
PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(PxU32 maxNbTireTypes, PxU32 maxNbSurfaceTypes)
{
    kit::LogCall("PxVehicleDrivableSurfaceToTireFrictionPairs::allocate %u %u", maxNbTireTypes, maxNbSurfaceTypes);
    auto* pairs = new (kit::Allocate(sizeof(PxVehicleDrivableSurfaceToTireFrictionPairs), "FrictionPairs"))
        PxVehicleDrivableSurfaceToTireFrictionPairs();
    // Just the limits are recorded; setup fills the tables and clamps its counts to these.
    pairs->m_MaxTireTypes = maxNbTireTypes;
    pairs->m_MaxSurfaceTypes = maxNbSurfaceTypes;
    return pairs;
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::setup(PxU32 nbTireTypes, PxU32 nbSurfaceTypes,
                                                        const PxMaterial** materials, const PxU32* types)
{
    kit::LogCall("PxVehicleDrivableSurfaceToTireFrictionPairs::setup %u %u", nbTireTypes, nbSurfaceTypes);
    // After allocate(4, 8), a setup with 6 tire types and 3 surfaces keeps 4 and 3.
    m_TireTypes = std::min(nbTireTypes, m_MaxTireTypes);
    m_SurfaceTypes = std::min(nbSurfaceTypes, m_MaxSurfaceTypes);
    // Both arrays must hold at least the clamped number of surfaces. The material pointers and
    // type numbers are copied, so the arrays may go afterwards, but the materials themselves are
    // not held.
    m_Materials.assign(materials, materials + m_SurfaceTypes);
    m_Types.assign(types, types + m_SurfaceTypes);
}

void PxVehicleDrivableSurfaceToTireFrictionPairs::release()
{
    this->~PxVehicleDrivableSurfaceToTireFrictionPairs();
    kit::Free(this);
}
} // namespace physx
