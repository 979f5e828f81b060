/*
 * Keeps a PhysX dynamic actor in line with a component on a game object. The stored settings live
 * in fields, so they outlast any actor, and Create copies them onto a new one. Entering or leaving
 * the scene means building another actor and carrying the state across. Moves of the transform
 * arrive as messages and set the actor's pose or kinematic target, while the physics manager
 * writes simulated poses the other way through the lists the body registers in.
 * UpdateMassDistribution settles mass, centre and inertia, then lets ApplyConstraints freeze axes.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RigidbodyInterpolation.h"
#include "Runtime/Dynamics/Vehicles.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <vector>

ORVANE_IMPLEMENT_OBJECT(Rigidbody, false)

using namespace physx;

namespace RigidbodyDetail
{
namespace
{
// PhysX treats a mass of 0 as infinite, so the lower bound is above zero. SetMass,
// CheckConsistency and Transfer between them keep m_Mass within these bounds.
constexpr float kMinMass = 1e-7f;
constexpr float kMaxMass = 1e9f;

void RigidbodyTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetInt());
}

void RigidbodyParentChanged(void* receiver, int, MessageData&)
{
    static_cast<Rigidbody*>(receiver)->UpdateSortedBody();
}

void RigidbodyAnimatorMove(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->ApplyRootMotionBuiltin(reinterpret_cast<RootMotionData*>(data.data));
}

// Returns a copy of the shape list, so a caller can clean up or rebuild colliders while walking
// it, even though that changes the actor's own list.
std::vector<PxShape*> ShapesOf(const PxRigidDynamic& actor)
{
    std::vector<PxShape*> shapes(actor.getNbShapes());
    actor.getShapes(shapes.data(), static_cast<PxU32>(shapes.size()));
    return shapes;
}

// A collider reads the body's collision settings when it makes its shape: each is made anew.
void RecreateShapeColliders(const PxRigidDynamic& actor)
{
    for (PxShape* shape : ShapesOf(actor))
        if (auto* collider = static_cast<Collider*>(shape->userData))
            collider->ReCreate();
}

bool ActorIsKinematic(const PxRigidDynamic& actor)
{
    return (actor.getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) != 0;
}

void BroadcastRecreateColliders(Transform& transform)
{
    MessageData data;
    transform.BroadcastMessageAny(kForceRecreateCollider, data);
}
} // namespace
} // namespace RigidbodyDetail
using namespace RigidbodyDetail;

Rigidbody::Rigidbody(MemLabelIdentifier label, ObjectCreationMode mode)
    : Orvane::Component(label, mode), m_SortedNode(this)
{
}

Rigidbody::~Rigidbody()
{
    CleanupInternal(false);
}

void Rigidbody::InvalidateAssociatedVehicle()
{
    if (m_Vehicle != nullptr && m_VehicleIndex >= 0)
        InvalidateVehicle(static_cast<unsigned>(m_VehicleIndex));
}

void Rigidbody::SetVehicleData(std::unique_ptr<PxWheelQueryResult[]> data)
{
    m_VehicleData = std::move(data);
}

void Rigidbody::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &RigidbodyTransformChanged,
                                               MessageIdentifier::kInt);
    // A new parent changes the body's depth, and so its place in the write-back order.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformParentChanged, &RigidbodyParentChanged, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &RigidbodyAnimatorMove,
                                               kAnimatorMoveBuiltin.parameterClassId);
}

bool Rigidbody::ReportNonFinite(const char* what) const
{
    ErrorStringObject(Format("%s of the rigid body %s must be finite; the value is refused", what,
                             GetSceneHierarchyPathDescriptive(const_cast<Rigidbody*>(this)).c_str())
                          .c_str(),
                      GetInstanceID());
    return true;
}

// ---- The actor's life ----

void Rigidbody::Create(bool addToScene)
{
    // An actor is rebuilt only when it has to enter or leave the scene. The cleanup below unlinks
    // the body from the write-back order, so a caller that puts it in the scene must follow with
    // UpdateSortedBody, as AwakeFromLoad does.
    if (m_Actor != nullptr && m_IsInScene == addToScene)
        return;
    PxPhysics* sdk = GetDynamicsSDK();
    if (sdk == nullptr || (addToScene && GetDynamicsScene() == nullptr))
        return;
    // The new actor is made before the old one is touched, so if PhysX returns null the body keeps
    // the actor it had.
    PxRigidDynamic* actor = sdk->createRigidDynamic(PxTransform());
    if (actor == nullptr)
        return;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        actor->setSolverIterationCounts(static_cast<PxU32>(manager->GetSolverIterationCount()), 1);
        actor->setSleepThreshold(manager->GetSleepThreshold());
    }
    actor->userData = this;
    if (m_Actor != nullptr)
    {
        // Moving into or out of the scene: the new actor takes the old one's state.
        const PxTransform massPose = m_Actor->getCMassLocalPose();
        // Everything wanted from the old actor is read before CleanupInternal releases it.
        // Velocities, position iterations and the sleep threshold therefore survive a move into or
        // out of the scene.
        const PxVec3 tensor = m_Actor->getMassSpaceInertiaTensor();
        const PxVec3 velocity = m_Actor->getLinearVelocity();
        const PxVec3 angular = m_Actor->getAngularVelocity();
        PxU32 positionIterations, velocityIterations;
        m_Actor->getSolverIterationCounts(positionIterations, velocityIterations);
        const float sleepThreshold = m_Actor->getSleepThreshold();
        CleanupInternal(true);
        m_IsInScene = addToScene;
        m_Actor = actor;
        // Only values set by hand are carried over. Implicit ones depend on the shapes, and
        // UpdateMassDistribution derives them again.
        if (!m_ImplicitTensor)
        {
            SetInertiaTensorRotation(FromPx(massPose.q));
            SetInertiaTensor(FromPx(tensor));
        }
        if (!m_ImplicitCenterOfMass)
            SetCenterOfMass(FromPx(massPose.p));
        SetVelocity(FromPx(velocity));
        SetAngularVelocity(FromPx(angular));
        m_Actor->setSolverIterationCounts(positionIterations, 1);
        m_Actor->setSleepThreshold(sleepThreshold);
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
        SetConstraints(m_Constraints);
    }
    else
    {
        m_IsInScene = addToScene;
        m_Actor = actor;
        m_Actor->setMassSpaceInertiaTensor(PxVec3(1.0f, 1.0f, 1.0f));
        m_Actor->setMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
        m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, m_IsKinematic);
    }
    if (addToScene)
    {
        GetDynamicsScene()->addActor(*m_Actor);
        SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
    }
    UpdateInterpolationNode();
}

void Rigidbody::CleanupInternal(bool rebuildColliders)
{
    // The unlinking comes before the test for an actor, so a body without one does not stay in the
    // manager's write-back list.
    m_SortedNode.RemoveFromList();
    if (m_Actor == nullptr)
        return;
    std::vector<Collider*> colliders;
    // Colliders are collected now because their shapes, the way to find them from here, go with
    // the actor. The list is used at the end if they are to be rebuilt.
    for (PxShape* shape : ShapesOf(*m_Actor))
        if (auto* collider = static_cast<Collider*>(shape->userData))
        {
            collider->Cleanup();
            colliders.push_back(collider);
        }
    // Wheels have no shapes: they are found through the vehicle's slots, and the last one to
    // leave takes the vehicle with it.
    if (m_Vehicle != nullptr)
    {
        for (PxU32 slot = 0; m_Vehicle != nullptr && slot < m_Vehicle->getNbWheels(); ++slot)
            if (auto* wheel = static_cast<Collider*>(m_Vehicle->mWheelsDynData.getUserData(slot)))
            {
                wheel->Cleanup();
                colliders.push_back(wheel);
            }
        if (m_Vehicle != nullptr)
        {
            if (m_VehicleIndex >= 0)
                RemoveVehicle(m_Vehicle, static_cast<unsigned>(m_VehicleIndex));
            m_Vehicle->free();
            m_Vehicle = nullptr;
            m_VehicleIndex = -1;
        }
    }
    if (m_IsInScene && m_Actor->getScene() != nullptr)
        m_Actor->getScene()->removeActor(*m_Actor);
    m_Actor->release();
    m_Actor = nullptr;
    // Rebuilding waits until m_Actor is null, so a collider looking for its body cannot attach to
    // the actor just released.
    if (rebuildColliders)
        for (Collider* collider : colliders)
            collider->RecreateCollider(this);
    m_InterpolationInfo.reset();
    // Nothing built under older settings is left on this body, so the applied copies are brought
    // level with the stored ones. The setters compare against these copies and would otherwise
    // rebuild the shapes once more.
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_AppliedDetectCollisions = m_DetectCollisions;
}

void Rigidbody::MainThreadCleanup()
{
    CleanupInternal(false);
    Super::MainThreadCleanup();
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    // An inactive object still gets an actor, kept out of the scene, which can hold its state. The
    // steps after this rely on m_Actor and m_IsInScene being settled here.
    Create(active);
    if (m_Actor == nullptr)
        return;
    // The actor may be an older one whose fields have changed underneath it, so the settings are
    // pushed again. Setters that find their value already applied return early.
    if ((mode & kDidLoadFromDisk) == 0)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        m_Actor->setLinearDamping(m_Drag);
        m_Actor->setAngularDamping(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetDetectCollisions(m_DetectCollisions);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationNode();
    if (active)
        FetchPoseFromTransform();
    if (!m_IsKinematic)
        m_KinematicFromTransform = 0;
    // Activation rebuilds the colliders in the hierarchy, so that they can attach to the actor
    // that has just entered the scene.
    if ((mode & kActivateAwakeFromLoad) != 0)
        BroadcastRecreateColliders(GetGameObject().GetComponentTransform());
    UpdateSortedBody();
    if (active)
        Joint::ReattachJointsTo(*this);
}

void Rigidbody::Deactivate(Orvane::DeactivateOperation operation)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RemoveFromTriggerEnterCacheIfRequired(*this);
    // Joints on other objects let go while this actor still holds its place.
    Joint::ReleaseJointsOn(*this);
    // Create(false) swaps the actor for one outside the scene that keeps its velocity and settings
    // for a later activation. When the whole object is about to be destroyed, that replacement
    // would be made for nothing.
    if (operation != Orvane::kWillDestroyGameObjectDeactivate)
        Create(false);
    m_SortedNode.RemoveFromList();
    Super::Deactivate(operation);
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // The negated comparison catches NaN too: NaN > 1e-7 is false, so the mass becomes 1e-7.
    if (!(m_Mass > kMinMass))
        m_Mass = kMinMass;
}

void Rigidbody::Reset()
{
    Super::Reset();
    m_Interpolate = kNoInterpolation;
    // Without an actor the fields are all there is to reset, applied copies included. With one,
    // the setters run so that field and actor change together.
    if (m_Actor == nullptr)
    {
        m_Mass = 1.0f;
        m_Drag = 0.0f;
        m_AngularDrag = 0.05f;
        m_UseGravity = true;
        m_IsKinematic = false;
        m_Constraints = 0;
        m_CollisionDetection = 0;
        m_AppliedCollisionDetection = 0;
        m_DetectCollisions = true;
        m_AppliedDetectCollisions = true;
        return;
    }
    SetMass(1.0f);
    SetAngularDrag(0.05f);
    SetDrag(0.0f);
    SetConstraints(0);
    SetIsKinematic(false);
    WakeupPxActorIfPossible(m_Actor);
    m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, false);
    m_UseGravity = true;
    SetCollisionDetectionMode(0);
}

void Rigidbody::FetchPoseFromTransform()
{
    if (m_Actor == nullptr)
        return;
    const Transform& transform = GetGameObject().GetComponentTransform();
    const PxTransform pose(ToPx(transform.GetPosition()), ToPx(transform.GetRotation()));
    // PhysX takes kinematic targets only for actors in a scene, hence the inner test. The mark
    // tells FixedUpdate to leave this body out of the write-back, because its transform is the
    // source of the pose.
    if (m_IsKinematic)
    {
        if (m_IsInScene)
            m_Actor->setKinematicTarget(pose);
        m_KinematicFromTransform = 1;
    }
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::WakeupPxActorIfPossible(PxActor* actor)
{
    // PhysX allows wakeUp only on a non-kinematic dynamic actor in a scene. Other cases are
    // ignored, so callers need no checks of their own.
    if (actor == nullptr || actor->getType() != PxActorType::eRIGID_DYNAMIC || actor->getScene() == nullptr)
        return;
    auto* dynamic = static_cast<PxRigidDynamic*>(actor);
    if (!ActorIsKinematic(*dynamic))
        dynamic->wakeUp();
}

void Rigidbody::WakeUp()
{
    WakeupPxActorIfPossible(m_Actor);
}

// ---- Settings ----

float Rigidbody::GetMass() const
{
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::SetMass(float mass)
{
    // NaN is refused outright; the consistency check still repairs a stored one.
    if (RefuseNonFinite(!std::isnan(mass), "The mass"))
        return;
    // NaN has to be refused before this because clamp would pass it through. Infinity becomes 1e9
    // and -5 becomes 1e-7.
    m_Mass = std::clamp(mass, kMinMass, kMaxMass);
    if (m_Actor == nullptr)
        return;
    if (m_ImplicitTensor)
        UpdateMassDistribution();
    else
    {
        m_Actor->setMass(m_Mass);
        RefreshVehicleMasses();
    }
}

void Rigidbody::RefreshVehicleMasses()
{
    if (m_Vehicle != nullptr)
        WheelCollider::UpdateVehicleSpringCMOffsetsAndMasses(*this, *m_Vehicle, m_Mass);
}

bool Rigidbody::StoreFinite(float& field, float value, const char* what)
{
    if (RefuseNonFinite(std::isfinite(value), what))
        return false;
    field = value;
    return true;
}

float Rigidbody::GetDrag() const
{
    return m_Actor != nullptr ? m_Actor->getLinearDamping() : m_Drag;
}

void Rigidbody::SetDrag(float drag)
{
    if (StoreFinite(m_Drag, drag, "The drag") && m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

float Rigidbody::GetAngularDrag() const
{
    return m_Actor != nullptr ? m_Actor->getAngularDamping() : m_AngularDrag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (StoreFinite(m_AngularDrag, drag, "The angular drag") && m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

bool Rigidbody::GetUseGravity() const
{
    if (m_Actor == nullptr)
        return m_UseGravity;
    return (m_Actor->getActorFlags() & PxActorFlag::eDISABLE_GRAVITY) == 0;
}

void Rigidbody::SetUseGravity(bool use)
{
    if (m_Actor != nullptr)
    {
        // A sleeping body would go on hanging in place after gravity came on, so it is woken.
        // Turning gravity off adds no force and needs no wake.
        if (use)
            WakeupPxActorIfPossible(m_Actor);
        m_Actor->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !use);
    }
    m_UseGravity = use;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr || ActorIsKinematic(*m_Actor) == kinematic)
        return;
    // Only non-convex mesh colliders need a rebuild: those on the actor, and those on the body's
    // own object that were refused for the old state and so have no shape to find.
    bool rebuild = false;
    for (PxShape* shape : ShapesOf(*m_Actor))
        if (auto* collider = static_cast<Collider*>(shape->userData))
            rebuild = rebuild || (collider->GetClassID() == MeshCollider::kClassID &&
                                  !static_cast<const MeshCollider*>(collider)->GetConvex());
    const Orvane::GameObject& go = GetGameObject();
    for (int i = 0; i < go.GetComponentCount() && !rebuild; ++i)
        if (const auto* mesh = dynamic_cast<const MeshCollider*>(go.GetComponentPtrAtIndex(i)))
            rebuild = mesh->GetShape() == nullptr && !mesh->GetConvex() && mesh->GetEnabled();
    Transform& transform = GetGameObject().GetComponentTransform();
    // The order around the flag matters, as PhysX does not simulate non-convex mesh shapes on a
    // non-kinematic dynamic actor. Going dynamic, the colliders are rebuilt before the flag is
    // cleared, with m_IsKinematic already false; going kinematic, they are rebuilt once the flag
    // is set.
    if (rebuild && m_IsInScene && !kinematic)
        BroadcastRecreateColliders(transform);
    m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, kinematic);
    if (rebuild && m_IsInScene && kinematic)
        BroadcastRecreateColliders(transform);
    UpdateInterpolationNode();
    UpdateMassDistribution();
    m_IsKinematic = ActorIsKinematic(*m_Actor);
    m_KinematicFromTransform = 0;
    if (!m_IsKinematic)
        WakeupPxActorIfPossible(m_Actor);
}

void Rigidbody::SetConstraints(int constraints)
{
    if (constraints == m_Constraints)
        return;
    // Only a lifted constraint wakes the body, since it may now start to move. Going from 6 to 2
    // leaves 6 & ~2 = 4, so it wakes; going from 2 to 6 gives 0.
    if ((m_Constraints & ~constraints) != 0)
        WakeupPxActorIfPossible(m_Actor);
    m_Constraints = constraints;
    // With an implicit tensor and a solid shape, this first restores inertia on the axes that are
    // now free, then freezes the ones still constrained.
    UpdateMassDistribution();
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    SetConstraints(freeze ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation));
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // The test is against the applied mode, not the stored one: Transfer can change
    // m_CollisionDetection without touching the shapes, and AwakeFromLoad then passes that same
    // field in.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    if (m_Actor != nullptr)
        RecreateShapeColliders(*m_Actor);
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    if (detect == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = detect;
    m_AppliedDetectCollisions = detect;
    if (m_Actor != nullptr)
        RecreateShapeColliders(*m_Actor);
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolate = static_cast<uint8_t>(mode);
    UpdateInterpolationNode();
}

int Rigidbody::GetSolverIterationCount() const
{
    if (m_Actor == nullptr)
        return 0;
    PxU32 position, velocity;
    m_Actor->getSolverIterationCounts(position, velocity);
    return static_cast<int>(position);
}

void Rigidbody::SetSolverIterationCount(int count)
{
    // Clamping comes before the cast, so -3 becomes 1 and not a huge unsigned number. Without an
    // actor the value is dropped.
    if (m_Actor != nullptr)
        m_Actor->setSolverIterationCounts(static_cast<PxU32>(std::max(count, 1)), 1);
}

float Rigidbody::GetSleepThreshold() const
{
    return m_Actor != nullptr ? m_Actor->getSleepThreshold() : 0.0f;
}

void Rigidbody::SetSleepThreshold(float threshold)
{
    if (m_Actor != nullptr && !RefuseNonFinite(std::isfinite(threshold), "The sleep threshold"))
        m_Actor->setSleepThreshold(threshold);
}

float Rigidbody::GetMaxAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxAngularVelocity() : 0.0f;
}

void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    if (m_Actor != nullptr && !RefuseNonFinite(!std::isnan(velocity), "The maximum angular velocity"))
        m_Actor->setMaxAngularVelocity(velocity);
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getCMassLocalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    if (m_Actor == nullptr || RefuseNonFinite(IsFinite(centre), "The centre of mass"))
        return;
    // Only the position of the mass frame changes; its rotation belongs to the inertia tensor. The
    // implicit flag is cleared before the update, which would otherwise compute the centre again
    // and overwrite this one.
    PxTransform pose = m_Actor->getCMassLocalPose();
    pose.p = ToPx(centre);
    m_Actor->setCMassLocalPose(pose);
    m_ImplicitCenterOfMass = false;
    UpdateMassDistribution();
}

void Rigidbody::ResetCenterOfMass()
{
    m_ImplicitCenterOfMass = true;
    UpdateMassDistribution();
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getCMassLocalPose().q) : Quaternionf::identity;
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    m_ImplicitTensor = false;
    PxTransform pose = m_Actor->getCMassLocalPose();
    pose.q = ToPx(rotation);
    m_Actor->setCMassLocalPose(pose);
    RefreshVehicleMasses();
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    if (m_Actor == nullptr || RefuseNonFinite(IsFinite(tensor), "The inertia tensor"))
        return;
    m_ImplicitTensor = false;
    // PhysX reads a zero component as infinite inertia about that axis, which is how
    // ApplyConstraints freezes a rotation, so such a tensor is not passed on from a caller.
    constexpr float kMinimum = 1.1920929e-7f;
    if (tensor.x > kMinimum && tensor.y > kMinimum && tensor.z > kMinimum)
        m_Actor->setMassSpaceInertiaTensor(ToPx(tensor));
    else
        DebugStringToFile("Inertia tensor must be larger then zero in all coordinates.", 0, "", __LINE__, kLogModeError,
                          GetInstanceID());
}

void Rigidbody::ResetInertiaTensor()
{
    m_ImplicitTensor = true;
    UpdateMassDistribution();
}

void Rigidbody::SetDensity(float density)
{
    if (m_Actor != nullptr && !RefuseNonFinite(std::isfinite(density), "The density"))
        PxRigidBodyExt::updateMassAndInertia(*m_Actor, density, nullptr, false);
}

// ---- Mass distribution and constraints ----

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    // Whichever way the distribution is settled below, the wheels' springs follow it.
    struct VehicleRefresh
    {
        Rigidbody& body;
        ~VehicleRefresh() { body.RefreshVehicleMasses(); }
    } refresh{*this};
    // Forces do not move a kinematic body, so only its mass is set and the shapes are not
    // consulted.
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_ImplicitTensor && !m_ImplicitCenterOfMass)
        return;
    const std::vector<PxShape*> shapes = ShapesOf(*m_Actor);
    // Triggers have no part in the mass, so a body with nothing else gives PhysX no volume to
    // compute from.
    const bool anySolid =
        std::any_of(shapes.begin(), shapes.end(),
                    [](const PxShape* shape) { return (shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) == 0; });
    if (anySolid)
    {
        // setMassAndUpdateInertia overwrites the mass frame and the tensor, so both are saved
        // first. A centre set by hand goes in as an argument; a tensor set by hand is put back
        // afterwards with its rotation.
        const PxTransform massPose = m_Actor->getCMassLocalPose();
        const PxVec3 tensor = m_Actor->getMassSpaceInertiaTensor();
        PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass, m_ImplicitCenterOfMass ? nullptr : &massPose.p,
                                                false);
        if (!m_ImplicitTensor)
        {
            PxTransform pose = m_Actor->getCMassLocalPose();
            pose.q = massPose.q;
            m_Actor->setCMassLocalPose(pose);
            m_Actor->setMassSpaceInertiaTensor(tensor);
        }
        // Comes last, because the newly computed tensor has non-zero values on the frozen axes
        // too.
        if (m_Constraints != 0)
            ApplyConstraints();
        return;
    }
    if (m_ImplicitCenterOfMass)
    {
        PxTransform pose = m_Actor->getCMassLocalPose();
        pose.p = PxVec3();
        m_Actor->setCMassLocalPose(pose);
    }
    if (m_ImplicitTensor)
    {
        m_Actor->setMass(m_Mass);
        m_Actor->setMassSpaceInertiaTensor(PxVec3(1.0f, 1.0f, 1.0f));
        if (m_Constraints != 0)
            ApplyConstraints();
    }
}

void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr)
        return;
    const PxTransform c = m_Actor->getCMassLocalPose();
    const PxTransform g = m_Actor->getGlobalPose();
    const Quaternionf gq = FromPx(g.q);
    Vector3f velocity = FromPx(m_Actor->getLinearVelocity());
    const Transform& transform = GetGameObject().GetComponentTransform();
    // Positions are frozen at the centre of mass, not at the actor's origin. With both at the same
    // point, Y frozen, the actor at (1, 2, 3) and the transform at (1, 0, 3), constrained becomes
    // (1, 0, 3) and the Y velocity 0.
    Vector3f constrained = FromPx(g.p) + RotateVectorByQuat(gq, FromPx(c.p));
    const Vector3f placed = transform.GetPosition() + RotateVectorByQuat(transform.GetRotation(), FromPx(c.p));
    for (int axis = 0; axis < 3; ++axis)
        if ((m_Constraints & (kFreezePositionX << axis)) != 0)
        {
            constrained[axis] = placed[axis];
            velocity[axis] = 0.0f;
        }
    // PhysX does not take velocities for kinematic actors. The false argument keeps the call from
    // waking the body.
    if (!m_IsKinematic)
        m_Actor->setLinearVelocity(ToPx(velocity), false);
    if ((m_Constraints & kFreezeRotation) != 0)
    {
        Vector3f tensor = FromPx(m_Actor->getMassSpaceInertiaTensor());
        const Quaternionf massFrame = gq * FromPx(c.q);
        // The tensor is diagonal in the mass frame, so the spin is turned into that frame before
        // single axes are cleared. Frozen rotations therefore refer to the mass frame's axes, not
        // the world's.
        Vector3f spin = RotateVectorByQuat(Inverse(massFrame), FromPx(m_Actor->getAngularVelocity()));
        bool changed = false;
        // With a component of 0, PhysX lets no torque turn the body about that axis. Axes already
        // at 0 are passed over, so the repeated calls from FixedUpdate write the tensor only after
        // it was recomputed.
        for (int axis = 0; axis < 3; ++axis)
            if ((m_Constraints & (kFreezeRotationX << axis)) != 0 && tensor[axis] > 0.0f)
            {
                tensor[axis] = 0.0f;
                spin[axis] = 0.0f;
                changed = true;
            }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(ToPx(tensor));
            if (!m_IsKinematic)
                m_Actor->setAngularVelocity(ToPx(RotateVectorByQuat(massFrame, spin)), true);
        }
    }
    // Steps back from the corrected centre of mass to the actor's origin, using the actor's
    // unchanged rotation.
    const Vector3f position = constrained - RotateVectorByQuat(gq, FromPx(c.p));
    m_Actor->setGlobalPose(PxTransform(ToPx(position), g.q), false);
}

// ---- Following the transform ----

void Rigidbody::DisableInterpolation()
{
    // Holds until the next FixedUpdate clears it; meanwhile Update leaves the transform where it
    // was put.
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
}

void Rigidbody::TransformChanged(int mask)
{
    if (m_Actor == nullptr)
        return;
    // While the manager writes poses back the body is moving its own transform.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // A sleeping body is let through, because the write-back gives it no pose and it has to follow
    // when its parent's transform moves.
    if (!m_IsKinematic && manager != nullptr && !manager->IsTransformMessageEnabled() && !m_Actor->isSleeping())
        return;
    const Transform& transform = GetGameObject().GetComponentTransform();
    const bool byAnimation = (mask & 16) != 0;
    PxTransform pose = m_Actor->getGlobalPose();
    // Bits 1 and 2 together, or bit 8, take the whole pose; 2 without 1 takes the rotation, 1
    // without 2 the position, and a mask of 4 changes nothing. A mask of 18 is a rotation by
    // animation.
    if ((mask & 3) == 3 || (mask & 8) != 0)
    {
        pose = PxTransform(ToPx(transform.GetPosition()), ToPx(transform.GetRotation()));
        if (m_IsKinematic)
        {
            // Setting the global pose jumps the actor there. A move by animation sets only the
            // target, so the next step carries the actor to it and contacts feel its motion.
            if (!byAnimation)
                m_Actor->setGlobalPose(pose, true);
            if (m_IsInScene)
                m_Actor->setKinematicTarget(pose);
            m_KinematicFromTransform = 1;
            return;
        }
    }
    else if ((mask & 2) != 0 || (mask & 1) != 0)
    {
        const bool rotation = (mask & 2) != 0;
        if (rotation)
            pose.q = ToPx(transform.GetRotation());
        else
            pose.p = ToPx(transform.GetPosition());
        if (m_IsKinematic)
        {
            if (!byAnimation)
                m_Actor->setGlobalPose(pose, true);
            if (rotation)
                UpdateKinematicTarget(pose.q);
            else
                UpdateKinematicTarget(pose.p);
            m_KinematicFromTransform = 1;
            return;
        }
    }
    else
        return;
    // A dynamic body is teleported and, in the scene, woken. Interpolation pauses, since Update
    // would otherwise blend from the recorded pose and pull the transform back.
    m_Actor->setGlobalPose(pose, true);
    DisableInterpolation();
}

void Rigidbody::UpdateKinematicTarget(const PxVec3& position)
{
    if (!m_IsInScene || m_Actor == nullptr)
        return;
    PxTransform target;
    // A target already waiting is extended, so a position and a rotation change before the same
    // step both count. Without one, the current pose supplies the rotation.
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.p = position;
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::UpdateKinematicTarget(const PxQuat& rotation)
{
    if (!m_IsInScene || m_Actor == nullptr)
        return;
    PxTransform target;
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    target.q = rotation;
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::UpdateSortedBody()
{
    m_SortedNode.RemoveFromList();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr || !m_IsInScene)
        return;
    manager->AddBody(GetTransformDepth(GetGameObject().GetComponentTransform()), m_SortedNode);
}

void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate == kNoInterpolation || !m_IsInScene || manager == nullptr)
    {
        m_InterpolationInfo.reset();
        return;
    }
    // An existing record is kept with its recorded pose and its place in the list, so a repeated
    // call changes nothing.
    if (m_InterpolationInfo != nullptr)
        return;
    m_InterpolationInfo = std::make_unique<RigidbodyInterpolationInfo>(this);
    manager->GetInterpolationList().push_back(m_InterpolationInfo->node);
}

void Rigidbody::SupportedMessagesDidChange(int mask)
{
    if ((mask & 0x200) != 0)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->AddToTriggerStayStatesIfRequired(*this);
    if (m_Actor == nullptr)
        return;
    const PxU32 bits = ContactReportBits(mask);
    PxShape* buffer[8];
    // Reads the shapes in pages of 8 into a stack buffer until a page comes back short: 19 shapes
    // give 8, 8 and 3, while 16 give 8, 8 and 0.
    for (PxU32 start = 0;; start += 8)
    {
        const PxU32 count = m_Actor->getShapes(buffer, 8, start);
        for (PxU32 i = 0; i < count; ++i)
        {
            PxFilterData data = buffer[i]->getSimulationFilterData();
            // Keeps the low byte and replaces the rest by the report bits. With word0 at 0x1245
            // and bits at 0x300 the result is 0x345.
            data.word0 = (data.word0 & 0xFF) | bits;
            buffer[i]->setSimulationFilterData(data);
        }
        if (count < 8)
            break;
    }
}

// ---- Stored form ----

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kSimpleEditorMask);
    transfer.Transfer(m_Drag, "m_Drag", kSimpleEditorMask);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kSimpleEditorMask);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kSimpleEditorMask);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // Pads after the small fields so that the next one starts aligned; this is part of the stored
    // layout.
    transfer.Align();
    if (TransferFunction::IsReading() && transfer.IsOldVersion(1))
    {
        // Version 1 data holds a single rotation switch, which is widened to the full rotation
        // mask; positions stay free.
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    else
        transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    if (TransferFunction::IsReading())
    {
        // Stored values that would reach the kit as they are.
        if (!std::isfinite(m_Drag))
            m_Drag = 0.0f;
        if (!std::isfinite(m_AngularDrag))
            m_AngularDrag = 0.05f;
        // NaN fails the comparison and is caught as well: it becomes 1e-7, while 1e12 becomes 1e9.
        // A mass that is too small passes here and is raised by CheckConsistency.
        if (!(m_Mass <= kMaxMass))
            m_Mass = std::isnan(m_Mass) ? kMinMass : kMaxMass;
        if (m_Interpolate > kExtrapolate)
            m_Interpolate = kNoInterpolation;
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

void RegisterClass_Rigidbody()
{
    RegisterInitializeClassCallback(Rigidbody::kClassID, &Rigidbody::RegisterClass, &Rigidbody::InitializeClass,
                                    nullptr, nullptr);
}
