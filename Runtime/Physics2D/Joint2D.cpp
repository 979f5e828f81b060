/*
 * Builds, rebuilds and destroys the Box2D joint behind a component. ReCreate runs Cleanup and
 * then, on an active and enabled component, the concrete Create, which ends in
 * FinalizeCreateJoint. Changes to the connected body or the collision flag take that route, while
 * break limits only move the joint in or out of the manager's list. The last connected body's ID
 * is remembered so that a load can tell whether the pair of bodies changed.
 */
#include "Runtime/Physics2D/Joint2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Joint2D)

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

void LogJointWarning(const char* format, const char* argument, int instanceID)
{
    char message[256];
    // The format must hold exactly one %s; a long name is cut to fit the buffer.
    snprintf(message, sizeof(message), format, argument);
    DebugStringToFile(message, 0, "", __LINE__, kLogModeScriptWarning, instanceID);
}

void WakeBody(b2Body& body)
{
    // A body already awake is left alone, so the sleep time it has gathered is kept.
    if (!body.IsAwake())
        body.SetAwake(true); // also clears the sleep time
}
} // namespace

void RegisterClass_Joint2D()
{
    RegisterInitializeClassCallback(Joint2D::kClassID, &Joint2D::RegisterClass, &Joint2D::InitializeClass, nullptr,
                                    nullptr);
}

void Joint2D::InitializeClass()
{
    // Lets data saved under m_CollideConnected load into m_EnableCollision, in the derived joints
    // as well.
    RegisterAllowNameConversionInDerivedTypes(GetClassStringStatic(), "m_CollideConnected", "m_EnableCollision");
}

Joint2D::Joint2D(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_BreakLimitNode(this)
{
}

Joint2D::~Joint2D()
{
    // The manager's list links through this node, so it has to leave before the memory goes.
    m_BreakLimitNode.RemoveFromList();
}

void Joint2D::Reset()
{
    Super::Reset();
    m_ConnectedRigidBody = nullptr;
    m_EnableCollision = false;
    m_BreakForce = kInfinity;
    m_BreakTorque = kInfinity;
}

void Joint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_BreakForce = std::max(0.0f, m_BreakForce);
    m_BreakTorque = std::max(0.0f, m_BreakTorque);
    // NaN compares false with everything: it would never break and never leave the list.
    if (std::isnan(m_BreakForce))
        m_BreakForce = kInfinity;
    if (std::isnan(m_BreakTorque))
        m_BreakTorque = kInfinity;
}

void Joint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const int connected = m_ConnectedRigidBody.GetInstanceID();
    if ((mode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0 || mode == kDefaultAwakeFromLoad)
    {
        // A different connected body makes the old reference angle meaningless, so it is dropped;
        // with the same body it is kept. The comparison must come before the new ID is stored.
        ReCreate(m_LastConnectedRigidBody != connected);
        m_LastConnectedRigidBody = connected;
        if (mode == kDefaultAwakeFromLoad)
        {
            // A changed collision flag must reach the contacts that already exist.
            if (GetGameObjectPtr() != nullptr)
            {
                if (auto* own = static_cast<Rigidbody2D*>(
                        GetGameObject().QueryComponentExactTypeImplementation(Rigidbody2D::kClassID)))
                    own->RecalculateContacts();
            }
            if (Rigidbody2D* other = ConnectedRigidbody())
                other->RecalculateContacts();
        }
        return;
    }
    // Other load modes record the body without rebuilding, so a later load compares against the
    // right one.
    m_LastConnectedRigidBody = connected;
}

void Joint2D::Deactivate(Orvane::DeactivateOperation operation)
{
    // Removal or destruction drops the reference angle; a plain deactivation keeps it, so that the
    // joint comes back holding the same relation between the bodies.
    Cleanup(operation == Orvane::kComponentRemovedDeactivate || operation == Orvane::kWillDestroyGameObjectDeactivate);
    Super::Deactivate(operation);
}

void Joint2D::AddToManager()
{
    ReCreate(false);
}

void Joint2D::RemoveFromManager()
{
    Cleanup(false);
}

void Joint2D::ReCreate(bool resetReferenceAngle)
{
    // The old joint goes first, since a component holds one Box2D joint at a time; on an inactive
    // or disabled component this is all that happens.
    Cleanup(resetReferenceAngle);
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && GetEnabled())
        Create();
}

void Joint2D::Cleanup(bool)
{
    if (m_Joint == nullptr)
        return;
    if (Box2DCompat::DestroyJoint(GetPhysicsWorld2D(), m_Joint))
        m_Joint = nullptr;
    // Outside play the contacts show the change at once.
    if (!IsWorldPlaying())
        Box2DCompat::FlushPendingContacts(GetPhysicsWorld2D());
}

Rigidbody2D* Joint2D::ConnectedRigidbody() const
{
    return m_ConnectedRigidBody;
}

bool Joint2D::CanCreate(bool needsConnectedBody) const
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return false;
    if (!UseConnectedBody())
        return true;
    Rigidbody2D* connected = ConnectedRigidbody();
    // No connected body is fine for joints that can hang from the world: the hinge and friction
    // joints pass false and get the ground body from FetchBodyB.
    if (connected == nullptr)
        return !needsConnectedBody;
    return connected->GetGameObjectPtr() != nullptr && connected->GetGameObject().IsActive();
}

b2Body* Joint2D::FetchBodyA() const
{
    auto* body =
        static_cast<Rigidbody2D*>(GetGameObject().QueryComponentExactTypeImplementation(Rigidbody2D::kClassID));
    if (body == nullptr)
        return nullptr;
    // The joint may be set up before the rigid body has its Box2D body, so that is built on
    // demand. The result can still be null, which FinalizeCreateJoint checks.
    if (body->GetBody() == nullptr)
        body->Create();
    return body->GetBody();
}

b2Body* Joint2D::FetchBodyB() const
{
    // A joint type that uses no connected body ignores the stored reference and is tied to the
    // ground body.
    Rigidbody2D* connected = UseConnectedBody() ? ConnectedRigidbody() : nullptr;
    if (connected == nullptr)
        return GetPhysicsGroundBody2D();
    if (connected->GetBody() == nullptr)
        connected->Create();
    return connected->GetBody();
}

void Joint2D::FinalizeCreateJoint(b2JointDef* def)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    b2Body* bodyA = FetchBodyA();
    b2Body* bodyB = FetchBodyB();
    if (bodyA == nullptr || bodyB == nullptr)
        return;
    // Box2D requires two different bodies, and this happens when the connected body is the joint's
    // own rigid body.
    if (bodyA == bodyB)
    {
        LogJointWarning("Cannot create 2D joint on '%s' as it connects to itself.\n", GetGameObject().GetName(),
                        GetInstanceID());
        return;
    }
    def->bodyA = SwapBodies() ? bodyB : bodyA;
    def->bodyB = SwapBodies() ? bodyA : bodyB;
    def->collideConnected = m_EnableCollision;
    // Stored as a Joint2D pointer, so whoever reads the user data must cast back to exactly that
    // type.
    def->userData.pointer = reinterpret_cast<uintptr_t>(static_cast<Joint2D*>(this));
    m_Joint = Box2DCompat::CreateJoint(GetPhysicsWorld2D(), *def);
    if (m_Joint == nullptr)
        return;
    // Sleeping bodies are not solved, so without this the new joint would have no effect until
    // something else woke them.
    WakeBody(*bodyA);
    WakeBody(*bodyB);
    AddBreakLimitsUpdate();
}

void Joint2D::AddBreakLimitsUpdate()
{
    Physics2DManager* manager = GetPhysicsManager2DPtr();
    if (manager == nullptr)
        return;
    // With both limits infinite the joint can't break, so it stays out of the list the manager
    // walks after each step. One finite limit is enough to enrol it.
    if (m_BreakForce == kInfinity && m_BreakTorque == kInfinity)
        manager->RemoveJointBreakLimitUpdates(*this);
    else
        manager->AddJointBreakLimitUpdates(*this);
}

void Joint2D::SetConnectedBody(PPtr<Rigidbody2D> body)
{
    if (!UseConnectedBody())
    {
        LogJointWarning("The connected body for the '%s' type cannot be set.", GetClassName(), GetInstanceID());
        return;
    }
    m_ConnectedRigidBody = body;
    // Recorded here too, so that the next load does not take this change for a new one and reset
    // the reference angle again.
    m_LastConnectedRigidBody = body.GetInstanceID();
    ReCreate(true);
}

void Joint2D::SetEnableCollision(bool flag)
{
    if (!UseConnectedBody())
    {
        LogJointWarning("The enable collision flag for the '%s' type cannot be changed.", GetClassName(),
                        GetInstanceID());
        return;
    }
    m_EnableCollision = flag;
    // Box2D fixes the collision flag when a joint is created, hence the rebuild; the bodies are
    // the same, so the reference angle is kept.
    ReCreate(false);
}

bool Joint2D::AcceptFinite(bool finite, const char* what) const
{
    if (!finite)
    {
        char message[160];
        snprintf(message, sizeof(message), "%s.%s: the value is not finite and is ignored.", GetClassName(), what);
        DebugStringToFile(message, 0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
    }
    return finite;
}

void Joint2D::SetBreakForce(float force)
{
    // Infinity is valid and means unbreakable, so NaN alone is refused; AcceptFinite(false) logs
    // the warning and returns false.
    if (std::isnan(force) && !AcceptFinite(false, "breakForce"))
        return;
    m_BreakForce = std::max(0.0f, force);
    // The limit may have changed between finite and infinite, which decides whether the joint
    // belongs in the list.
    AddBreakLimitsUpdate();
}

void Joint2D::SetBreakTorque(float torque)
{
    if (std::isnan(torque) && !AcceptFinite(false, "breakTorque"))
        return;
    m_BreakTorque = std::max(0.0f, torque);
    AddBreakLimitsUpdate();
}

Vector2f Joint2D::GetReactionForce(float dt) const
{
    if (m_Joint == nullptr || !IsReadableStep(dt))
        return Vector2f(0.0f, 0.0f);
    // Box2D turns the impulse of the last step into a force by the inverse step, so dt should be
    // that step's length: 0.02 is passed as 50.
    const b2Vec2 force = m_Joint->GetReactionForce(1.0f / dt);
    return Vector2f(force.x, force.y);
}

float Joint2D::GetReactionTorque(float dt) const
{
    if (m_Joint == nullptr || !IsReadableStep(dt))
        return 0.0f;
    return m_Joint->GetReactionTorque(1.0f / dt);
}

template<class TransferFunction>
void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // Both fields are transferred in either case and only the flags differ, so the layout is the
    // same for every joint type.
    const TransferMetaFlags flags = UseConnectedBody() ? TransferMetaFlags(0x800) : TransferMetaFlags(1);
    transfer.Transfer(m_EnableCollision, "m_EnableCollision", flags);
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody", flags);
    TRANSFER(m_BreakForce);
    TRANSFER(m_BreakTorque);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Joint2D)
