#include "Runtime/Dynamics/Rigidbody.h"

#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RigidbodyInterpolation.h"
#include "Runtime/Graphics/Transform.h"

ORVANE_IMPLEMENT_OBJECT(Rigidbody, false)

using namespace physx;

namespace RigidbodyDetail
{
namespace
{
void TransformChangedCallback(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->TransformChanged(data.GetInt());
}

void ParentChangedCallback(void* receiver, int, MessageData&)
{
    static_cast<Rigidbody*>(receiver)->UpdateSortedBody();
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

void Rigidbody::MainThreadCleanup()
{
    CleanupInternal(false);
    Super::MainThreadCleanup();
}

void Rigidbody::CleanupInternal(bool rebuildColliders)
{
    m_SortedNode.RemoveFromList();
    if (m_Actor == nullptr)
        return;
    std::vector<Collider*> colliders;
    std::vector<PxShape*> shapes(m_Actor->getNbShapes());
    m_Actor->getShapes(shapes.data(), static_cast<PxU32>(shapes.size()));
    for (PxShape* shape : shapes)
        if (auto* collider = static_cast<Collider*>(shape->userData))
        {
            collider->Cleanup();
            colliders.push_back(collider);
        }
    if (m_IsInScene && m_Actor->getScene() != nullptr)
        m_Actor->getScene()->removeActor(*m_Actor);
    m_Actor->release();
    m_Actor = nullptr;
    m_IsInScene = false;
    if (rebuildColliders)
        for (Collider* collider : colliders)
            collider->RecreateCollider(this);
    m_InterpolationInfo.reset();
}

void Rigidbody::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &TransformChangedCallback,
                                               MessageIdentifier::kInt);
    // A new parent changes the body's depth, and so its place in the write-back order.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformParentChanged, &ParentChangedCallback, 0);
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create(true);
}

void Rigidbody::Deactivate(Orvane::DeactivateOperation operation)
{
    RemoveFromScene();
    Super::Deactivate(operation);
}

void Rigidbody::Create(bool addToScene)
{
    PxPhysics* sdk = GetDynamicsSDK();
    if (sdk == nullptr)
        return;
    Transform& transform = GetGameObject().GetComponentTransform();
    const PxTransform pose(ToPx(transform.GetPosition()), ToPx(transform.GetRotation()));
    if (m_Actor == nullptr)
    {
        m_Actor = sdk->createRigidDynamic(pose);
        m_Actor->userData = this;
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
        {
            m_Actor->setSleepThreshold(manager->GetSleepThreshold());
            m_Actor->setSolverIterationCounts(static_cast<PxU32>(manager->GetSolverIterationCount()), 1);
        }
    }
    if (!addToScene || m_IsInScene || GetDynamicsScene() == nullptr)
        return;
    m_Actor->setGlobalPose(pose);
    GetDynamicsScene()->addActor(*m_Actor);
    m_IsInScene = true;
    UpdateSortedBody();
    UpdateInterpolationNode();
}

void Rigidbody::RemoveFromScene()
{
    m_SortedNode.RemoveFromList();
    m_InterpolationInfo.reset();
    if (m_Actor != nullptr && m_IsInScene && m_Actor->getScene() != nullptr)
        m_Actor->getScene()->removeActor(*m_Actor);
    m_IsInScene = false;
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    if (m_Actor == nullptr)
        return Quaternionf::identity;
    const PxQuat q = m_Actor->getGlobalPose().q;
    return Quaternionf(q.x, q.y, q.z, q.w);
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToPx(velocity));
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToPx(velocity));
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor == nullptr || m_Actor->isSleeping();
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToPx(position);
    m_Actor->setGlobalPose(pose);
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    pose.q = ToPx(rotation);
    m_Actor->setGlobalPose(pose);
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
}

float Rigidbody::GetMass() const
{
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    if (IsKinematic())
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (m_ImplicitTensor || m_ImplicitCenterOfMass)
        PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass, nullptr, false);
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolate = mode;
    UpdateInterpolationNode();
}

bool Rigidbody::IsKinematic() const
{
    return m_Actor != nullptr && (m_Actor->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) != 0;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    if (m_Actor == nullptr)
        return;
    m_Actor->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, kinematic);
    m_KinematicFromTransform = 0;
    if (!kinematic)
        m_Actor->wakeUp();
}

void Rigidbody::TransformChanged(int mask)
{
    if (m_Actor == nullptr)
        return;
    const bool kinematic = IsKinematic();
    // While the manager writes poses back the body is moving its own transform.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!kinematic && manager != nullptr && !manager->IsTransformMessageEnabled() && !m_Actor->isSleeping())
        return;
    const Transform& transform = GetGameObject().GetComponentTransform();
    PxTransform pose = m_Actor->getGlobalPose();
    if ((mask & 3) == 3 || (mask & 8) != 0)
        pose = PxTransform(ToPx(transform.GetPosition()), ToPx(transform.GetRotation()));
    else if ((mask & 2) != 0)
        pose.q = ToPx(transform.GetRotation());
    else if ((mask & 1) != 0)
        pose.p = ToPx(transform.GetPosition());
    else
        return;
    if (kinematic)
    {
        if ((mask & 16) == 0)
            m_Actor->setGlobalPose(pose);
        if (m_IsInScene)
            m_Actor->setKinematicTarget(pose);
        m_KinematicFromTransform = 1;
        return;
    }
    m_Actor->setGlobalPose(pose);
    if (m_InterpolationInfo != nullptr)
        m_InterpolationInfo->disabled = 1;
}

void Rigidbody::UpdateSortedBody()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr || !m_IsInScene)
        return;
    int depth = 0;
    for (const Transform* t = GetGameObject().GetComponentTransform().GetParent(); t != nullptr; t = t->GetParent())
        ++depth;
    manager->AddBody(depth, m_SortedNode);
}

void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate == kNoInterpolation || !m_IsInScene || manager == nullptr)
    {
        m_InterpolationInfo.reset();
        return;
    }
    if (m_InterpolationInfo != nullptr)
        return;
    m_InterpolationInfo = std::make_unique<RigidbodyInterpolationInfo>(this);
    manager->GetInterpolationList().push_back(m_InterpolationInfo->node);
}

void RegisterClass_Rigidbody()
{
    RegisterInitializeClassCallback(Rigidbody::kClassID, &Rigidbody::RegisterClass, &Rigidbody::InitializeClass,
                                    nullptr, nullptr);
}
