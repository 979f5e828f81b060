/*
 * Keeps a Box2D body in step with a component's stored settings and its game object's transform.
 * Create builds the body from the fields, and Cleanup hands back its colliders and joints before
 * destroying it. Changes to mass, fixtures or type meet in ResetMassData, which sums the
 * colliders' mass and then rebuilds the joints that freeze an axis. MovePosition and MoveRotation
 * work through RigidbodyMovementState2D, which lends the body a temporary velocity and zero
 * damping and later restores the saved values; velocity and drag accessors respect such a pending
 * move. Angles are degrees outside and radians inside Box2D.
 */
#include "Runtime/Physics2D/Rigidbody2D.h"

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Utilities/LogAssert.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

namespace
{

// Script and data values are clamped; NaN becomes the lower bound so it never reaches Box2D.
float ClampFinite(float value, float lower, float upper)
{
    // The negated test is also true for NaN, which a plain value < lower would let through. With
    // limits 0 and 10, NaN and -3 give 0, and infinity gives 10.
    if (!(value >= lower))
        return lower;
    return std::min(value, upper);
}

// Script input that is not finite never reaches Box2D: it is refused with a warning.
bool AcceptRigidbodyInput(bool finite, const char* what, int instanceID)
{
    if (!finite)
    {
        char message[128];
        snprintf(message, sizeof(message), "Rigidbody2D.%s: the value is not finite and is ignored.", what);
        DebugStringToFile(message, 0, "", __LINE__, kLogModeScriptWarning, instanceID);
    }
    return finite;
}

void WakeB2Body(b2Body& body)
{
    // In Box2D 2.4 SetAwake(true) restarts the sleep timer even on an awake body. Skipping the
    // call there lets a body that is touched often still come to rest and fall asleep.
    if (!body.IsAwake())
        body.SetAwake(true);
}

void Rigidbody2DTransformChanged(void* receiver, int, MessageData& data)
{
    // The pointer goes back to Object first and then down to Rigidbody2D, so the compiler can
    // apply any base class adjustment; a direct cast from void* would skip it.
    static_cast<Rigidbody2D*>(static_cast<Object*>(receiver))->TransformChanged(data.GetInt());
}

void Rigidbody2DLayerChanged(void* receiver, int, MessageData&)
{
    // Wakes the body and leaves its fixtures alone; without a body there is nothing to do.
    if (b2Body* body = static_cast<Rigidbody2D*>(static_cast<Object*>(receiver))->GetBody())
        WakeB2Body(*body);
}

void Rigidbody2DAnimatorMove(void* receiver, int, MessageData& data)
{
    if (auto* motion = reinterpret_cast<RootMotionData*>(data.data))
        static_cast<Rigidbody2D*>(static_cast<Object*>(receiver))->ApplyRootMotionBuiltin(*motion);
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(Rigidbody2D, false)

void RegisterClass_Rigidbody2D()
{
    RegisterInitializeClassCallback(Rigidbody2D::kClassID, &Rigidbody2D::RegisterClass, &Rigidbody2D::InitializeClass,
                                    nullptr, nullptr);
}

void Rigidbody2D::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &Rigidbody2DTransformChanged, 100000);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kLayerChanged, &Rigidbody2DLayerChanged, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &Rigidbody2DAnimatorMove, 100006);
}

// No Box2D body is made here, as the settings may still be loaded; Create does that once the
// object is awake. The values must match those in Reset. The node and the movement state keep a
// pointer back to this object.
Rigidbody2D::Rigidbody2D(MemLabelIdentifier label, ObjectCreationMode mode)
    : Orvane::Component(label, mode), m_UpdateNode(this), m_MovementState(this)
{
    m_UseAutoMass = false;
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_IsKinematic = false;
    m_Interpolate = kRigidbodyInterpolationNone;
    m_SleepingMode = kRigidbodyStartAwake;
    m_CollisionDetection = 0;
    m_Constraints = 0;
}

Rigidbody2D::~Rigidbody2D()
{
    // Deleted without its deactivation (the game object may be gone already): the body
    // leaves the world and the lists, nothing else is touched.
    if (m_Body != nullptr && g_Physics2DState != nullptr && g_Physics2DState->m_World != nullptr)
        Box2DCompat::DestroyBody(*g_Physics2DState->m_World, m_Body);
    m_Body = nullptr;
    m_UpdateNode.RemoveFromList();
    m_MovementState.GetInterpolationNode().RemoveFromList();
}

// Changes the stored settings, without passing them on to an existing body here.
void Rigidbody2D::Reset()
{
    Super::Reset();
    m_UseAutoMass = false;
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_IsKinematic = false;
    m_Interpolate = kRigidbodyInterpolationNone;
    m_SleepingMode = kRigidbodyStartAwake;
    m_CollisionDetection = 0;
    m_Constraints = 0;
}

// Brings loaded values into the ranges that the setters also enforce, so Create can hand them to
// Box2D without further checks.
void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Mass = ClampFinite(m_Mass, kMinMass, kMaxValue);
    m_LinearDrag = ClampFinite(m_LinearDrag, 0.0f, kMaxValue);
    m_AngularDrag = ClampFinite(m_AngularDrag, 0.0f, kMaxValue);
    // NaN gets the default here, because the lower bound that ClampFinite would choose is an
    // extreme reversed gravity.
    m_GravityScale = std::isnan(m_GravityScale) ? 1.0f : ClampFinite(m_GravityScale, -kMaxValue, kMaxValue);
    if (m_Interpolate >= 3)
        m_Interpolate = kRigidbodyInterpolationNone;
    if (m_SleepingMode >= 3)
        m_SleepingMode = kRigidbodyStartAwake;
    if (m_CollisionDetection >= 2)
        m_CollisionDetection = 0;
    // Drops unknown bits, so the comparison in SetConstraints sees known flags alone.
    m_Constraints &= kFreezePositionX | kFreezePositionY | kFreezeRotation;
}

// ---- Life cycle ----

void Rigidbody2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Create comes first because the steps below work on the body. On an inactive object m_Body
    // stays null and those steps change just the fields.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive() && m_Body == nullptr)
        Create();
    // A freshly loaded or created object has had its settings applied by Create. This branch
    // serves later changes to the fields, such as an edit or an animation, where the body already
    // exists with older values.
    if ((mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad)) == 0)
    {
        // SetMass warns and returns in auto-mass mode, so that mode goes straight to the mass
        // pass.
        if (!m_UseAutoMass)
            SetMass(m_Mass);
        else if (m_Body != nullptr)
            ResetMassData();
        m_LinearDrag = ClampFinite(m_LinearDrag, 0.0f, kMaxValue);
        m_AngularDrag = ClampFinite(m_AngularDrag, 0.0f, kMaxValue);
        if (m_Body != nullptr)
        {
            // During a pending move the damping is held at 0 so that the move reaches its target.
            // The new drag is picked up from the field when the move is reset.
            if (!m_MovementState.m_PositionMovePending)
                m_Body->SetLinearDamping(m_LinearDrag);
            if (!m_MovementState.m_RotationMovePending)
                m_Body->SetAngularDamping(m_AngularDrag);
        }
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        m_MovementState.ResetInterpolationState(true);
        if (m_Body != nullptr)
            m_Body->SetBullet(m_CollisionDetection == 1);
        SetSleepMode(GetSleepMode());
    }
    // Colliders that were built before this component was added are attached elsewhere, so they
    // are built again.
    if ((mode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        InformCollidersOfNewBody();
    if ((mode == kDefaultAwakeFromLoad ||
         (mode & (kInstantiateOrCreateFromCodeAwakeFromLoad | kAnimationAwakeFromLoad)) != 0) &&
        m_Body != nullptr)
        RecalculateContacts();
}

void Rigidbody2D::Deactivate(Orvane::DeactivateOperation operation)
{
    // Runs before the base class, while the component can still reach its game object and the
    // colliders on it.
    Cleanup(operation);
    Super::Deactivate(operation);
}

// Does nothing when a body exists, so it can be called repeatedly. Position and angle come from
// the transform if the game object is active; otherwise the body starts at Box2D's default pose. A
// failed creation leaves m_Body null, which the other methods treat as having no body.
void Rigidbody2D::Create()
{
    if (m_Body != nullptr || g_Physics2DState == nullptr)
        return;
    b2BodyDef def;
    def.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.allowSleep = m_SleepingMode != kRigidbodyNeverSleep;
    def.awake = m_SleepingMode != kRigidbodyStartAsleep;
    def.fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    def.bullet = m_CollisionDetection == 1;
    def.enabled = true;
    def.gravityScale = m_GravityScale;
    // Lets code that starts from a Box2D body find its way back to this component.
    Box2DCompat::SetUserData(def, this);
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
    {
        // The pose is also kept in m_Written, so the interpolation reset below starts both of its
        // poses from where the body is placed.
        const Transform& transform = GetGameObject().GetComponentTransform();
        m_MovementState.m_Written.position = transform.GetPosition();
        m_MovementState.m_Written.rotation = transform.GetRotation();
        def.position.Set(m_MovementState.m_Written.position.x, m_MovementState.m_Written.position.y);
        def.angle = ZAngleOf(m_MovementState.m_Written.rotation);
    }
    m_Body = Box2DCompat::CreateBody(GetPhysicsWorld2D(), def);
    if (m_Body == nullptr)
        return;
    // A new body has no fixtures yet, so this gives it the mass from the settings. It also creates
    // the joints for frozen axes, through UpdateConstraints.
    ResetMassData();
    m_MovementState.ResetInterpolationState(true);
    if (Physics2DManager* manager = GetPhysicsManager2DPtr())
        manager->AddRigidbodyUpdates(*this);
}

// Takes everything off the body before destroying it: colliders, contacts, constraint joints, then
// the Joint2D components. The order matters because Box2D deletes remaining fixtures and joints
// along with their body, which would leave their owners with dangling pointers.
void Rigidbody2D::Cleanup(Orvane::DeactivateOperation operation)
{
    if (m_Body == nullptr)
        return;
    if (m_Body->GetFixtureList() != nullptr)
    {
        std::vector<Collider2D*> colliders;
        // Works on a copied list, since rebuilding or cleaning up a collider removes fixtures from
        // the very list that would be walked.
        GetAttachedColliders(colliders);
        const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
        for (Collider2D* collider : colliders)
        {
            // On an active object the colliders live on without this body. It is passed as the one
            // to ignore, because it can still be found in the hierarchy at this point.
            if (active)
                collider->RecreateCollider(false, this);
            else
                collider->Cleanup(false);
        }
    }
    Physics2DManager* manager = GetPhysicsManager2DPtr();
    if (manager != nullptr)
        manager->DestroyRigidbodyCollisions(this);
    // The constraint joints belong to this class and have no Joint2D to clean them up, so they go
    // first and their pointers are cleared.
    UpdateConstraints(true);
    // Joints are told whether the component is going away for good or is merely being deactivated.
    const bool destroying =
        operation == Orvane::kComponentRemovedDeactivate || operation == Orvane::kWillDestroyGameObjectDeactivate;
    // Collected first, because a joint's cleanup can unlink the edge that the loop would read
    // next.
    std::vector<Joint2D*> joints;
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
    {
        if (auto* joint = static_cast<Joint2D*>(Box2DCompat::GetUserData(*edge->joint)))
            joints.push_back(joint);
    }
    for (Joint2D* joint : joints)
        joint->Cleanup(destroying);
    b2World& world = GetPhysicsWorld2D();
    Box2DCompat::DestroyBody(world, m_Body);
    m_Body = nullptr;
    // While the world is not playing, pending contact changes are flushed at once instead of being
    // left for a later step.
    if (!IsWorldPlaying())
        Box2DCompat::FlushPendingContacts(world);
    if (manager != nullptr)
        manager->RemoveRigidbodyUpdates(*this);
}

// Finds the nearest body at or above the game object, starting with the object itself. Bodies on
// inactive objects and ignoredBody are passed over and the search goes on upwards; null means that
// no ancestor has a usable body.
Rigidbody2D* Rigidbody2D::FindRigidbody(Orvane::GameObject* gameObject, Rigidbody2D* ignoredBody)
{
    for (Transform* transform = gameObject != nullptr ? gameObject->QueryComponentTransform() : nullptr;
         transform != nullptr; transform = transform->GetParent())
    {
        auto* body =
            static_cast<Rigidbody2D*>(transform->GetGameObject().QueryComponentExactTypeImplementation(kClassID));
        if (body != nullptr && body != ignoredBody && body->GetGameObject().IsActive())
            return body;
    }
    return nullptr;
}

// Appends to out without clearing it and returns the number added. A collider with several
// fixtures is listed once: fixtures owned by A, B, A give two entries. The order follows the
// pointer values, so it can differ between runs.
size_t Rigidbody2D::GetAttachedColliders(std::vector<Collider2D*>& out) const
{
    if (m_Body == nullptr)
        return 0;
    std::vector<Collider2D*> found;
    for (const b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (auto* collider = static_cast<Collider2D*>(Box2DCompat::GetUserData(*fixture)))
            found.push_back(collider);
    }
    // std::unique removes neighbouring duplicates only, hence the sort.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.insert(out.end(), found.begin(), found.end());
    return found.size();
}

void Rigidbody2D::InformCollidersOfNewBody()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    dynamic_array<Orvane::Component*> colliders;
    GetComponentsInChildren(GetGameObject(), false, Collider2D::kClassID, colliders);
    for (Orvane::Component* component : colliders)
    {
        auto* collider = static_cast<Collider2D*>(component);
        // Disabled colliders are left alone; rebuilding one here would give it fixtures while it
        // is switched off.
        if (collider->GetEnabled())
            collider->RecreateCollider(false, nullptr);
    }
}

void Rigidbody2D::RecalculateContacts()
{
    if (m_Body == nullptr)
        return;
    std::vector<Collider2D*> colliders;
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
    {
        if (collider->GetEnabled())
            collider->RecalculateContacts();
    }
    // New contacts are of no use to a sleeping body, but one without colliders has no reason to
    // wake.
    if (!colliders.empty())
        WakeB2Body(*m_Body);
}

void Rigidbody2D::RecreateJoints()
{
    if (m_Body == nullptr)
        return;
    // Recreating a joint takes its edge out of the body's list, so the joints are gathered before
    // the first one is touched. Constraint joints carry no Joint2D and are skipped.
    std::vector<Joint2D*> joints;
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
    {
        if (auto* joint = static_cast<Joint2D*>(Box2DCompat::GetUserData(*edge->joint)))
            joints.push_back(joint);
    }
    for (Joint2D* joint : joints)
        joint->ReCreate(!IsWorldPlaying());
}

// Puts the body at the world origin with angle 0, stops it and then recreates its joints, so that
// they are set up from the new pose.
void Rigidbody2D::CorrectBodyState()
{
    if (m_Body == nullptr)
        return;
    Box2DCompat::SetTransform(*m_Body, 0.0f, 0.0f, 0.0f);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        if (!m_Body->IsFixedRotation())
            m_Body->SetAngularVelocity(0.0f);
    }
    RecreateJoints();
}

// ---- Mass and constraints ----

void Rigidbody2D::ResetMassData()
{
    if (m_Body == nullptr)
        return;
    // Kinematic and static bodies have no mass in Box2D. The joints are still rebuilt and told, as
    // the body may just have stopped being dynamic.
    if (m_Body->GetType() != b2_dynamicBody)
    {
        Box2DCompat::SetMassData(*m_Body, 0.0f, 0.0f, 0.0f, 0.0f);
        UpdateConstraints(false);
        InformJointsOfMassChange();
        return;
    }
    float mass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 center(0.0f, 0.0f);
    // Sums mass, mass-weighted centre and inertia about the body origin over the solid fixtures.
    // Sensors add nothing.
    for (const b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->IsSensor())
            continue;
        // A collider keeps its fixtures' mass itself (Box2D holds them at density 0); other
        // fixtures carry their density in Box2D.
        b2MassData data;
        Vector2f fixtureCenter;
        const auto* collider = static_cast<const Collider2D*>(Box2DCompat::GetUserData(*fixture));
        if (collider != nullptr && collider->GetFixtureMass(fixture, data.mass, fixtureCenter, data.I))
            data.center = ToB2Vec(fixtureCenter);
        else if (fixture->GetDensity() != 0.0f)
            fixture->GetShape()->ComputeMass(&data, fixture->GetDensity());
        else
            continue;
        if (data.mass == 0.0f)
            continue;
        mass += data.mass;
        // The centre is a weighted sum until it is divided by the total mass after the loop.
        center += data.mass * data.center;
        inertia += data.I;
    }
    // Without any massive fixture the centre stays at the origin and 1 stands in for the mass,
    // which avoids a division by zero further down.
    if (mass > 0.0f)
        center *= 1.0f / mass;
    else
        mass = 1.0f;
    // Auto-mass writes the sum back into m_Mass, so the stored and the simulated mass agree and
    // the scaling below has a ratio of 1.
    if (m_UseAutoMass)
    {
        mass = ClampFinite(mass, kMinMass, kMaxValue);
        m_Mass = mass;
    }
    float centerInertia = 0.0f;
    if (!m_Body->IsFixedRotation())
    {
        if (inertia <= 0.0f)
            centerInertia = m_ExplicitInertia ? m_Inertia : 1.0f;
        else
        {
            // Moves the inertia from the body origin to the centre of mass, then scales it from
            // the fixtures' mass to the body's. Two fixtures of mass 2 at x = 0 and x = 2 with
            // inertias 1 and 9 give mass 4, centre 1 and 10 - 4 * 1 = 6; with m_Mass 1 the body
            // gets 6 * 1/4 = 1.5.
            centerInertia = inertia - mass * b2Dot(center, center);
            centerInertia = m_ExplicitInertia ? m_Inertia : centerInertia * (m_Mass / mass);
        }
    }
    // A centre set by script replaces the computed one, but the inertia above is still taken about
    // the fixtures' own centre.
    const b2Vec2 local = m_ExplicitCenterOfMass ? ToB2Vec(m_CenterOfMass) : center;
    Box2DCompat::SetMassData(*m_Body, m_Mass, local.x, local.y, centerInertia);
    // The constraint joints are anchored at the centre of mass, which may just have moved, so they
    // are made anew.
    UpdateConstraints(false);
    InformJointsOfMassChange();
}

void Rigidbody2D::InformJointsOfMassChange()
{
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
    {
        if (auto* joint = static_cast<Joint2D*>(Box2DCompat::GetUserData(*edge->joint)))
            joint->OnBodyMassChanged();
    }
}

// Destroys the joints that freeze an axis and, unless destroyOnly is set, creates them again from
// m_Constraints. Rotation is frozen by Box2D's own flag and needs no joint.
void Rigidbody2D::UpdateConstraints(bool destroyOnly)
{
    if (m_Body == nullptr)
        return;
    b2World& world = GetPhysicsWorld2D();
    b2Joint** joints[2] = {&m_XConstraintJoint, &m_YConstraintJoint};
    bool destroyed = false;
    for (b2Joint** joint : joints)
    {
        if (*joint != nullptr && Box2DCompat::DestroyJoint(world, *joint))
        {
            *joint = nullptr;
            destroyed = true;
        }
    }
    if (destroyed && !IsWorldPlaying())
        Box2DCompat::FlushPendingContacts(world);
    if (destroyOnly)
        return;
    const bool fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    if (m_Body->IsFixedRotation() != fixedRotation && Box2DCompat::SetFixedRotation(*m_Body, fixedRotation))
    {
        // Box2D recomputes the mass from its own fixtures when this flag changes; they hold
        // density 0, which would leave a dynamic body with mass 0. The body's own mass pass
        // applies the mass again and comes back here with the flag settled to make the joints.
        ResetMassData();
        return;
    }
    // A wheel joint without a spring holds the body across its axis and lets it run along it.
    const int bits[2] = {kFreezePositionX, kFreezePositionY};
    // The free axis is the opposite one: freezing X uses the axis (0, 1), along which the body may
    // still slide vertically.
    const b2Vec2 axes[2] = {b2Vec2(0.0f, 1.0f), b2Vec2(1.0f, 0.0f)};
    for (int i = 0; i < 2; ++i)
    {
        if ((m_Constraints & bits[i]) == 0)
            continue;
        b2WheelJointDef def;
        // With the ground as first body the axis stays fixed in the world, however the body turns.
        // The anchor is the current centre, so the body is held at the coordinate it has now.
        def.Initialize(GetPhysicsGroundBody2D(), m_Body, m_Body->GetWorldCenter(), axes[i]);
        def.stiffness = 0.0f;
        def.damping = 0.0f;
        def.enableMotor = false;
        def.enableLimit = false;
        // The joint must not switch off collisions between the body and fixtures on the ground
        // body.
        def.collideConnected = true;
        *joints[i] = Box2DCompat::CreateJoint(world, def);
    }
}

// ---- Settings ----

void Rigidbody2D::SetUseAutoMass(bool flag)
{
    // When switched off, m_Mass keeps the last computed value and becomes the set mass.
    m_UseAutoMass = flag;
    ResetMassData();
}

void Rigidbody2D::SetMass(float mass)
{
    if (m_UseAutoMass)
    {
        DebugStringToFile("Mass cannot be set on the rigid-body when it is using auto-mass.", 0, "", __LINE__,
                          kLogModeScriptWarning, GetInstanceID());
        return;
    }
    m_Mass = ClampFinite(mass, kMinMass, kMaxValue);
    ResetMassData();
}

void Rigidbody2D::SetDrag(float drag)
{
    m_LinearDrag = ClampFinite(drag, 0.0f, kMaxValue);
    // A pending move needs zero damping. The new value waits in the field, and
    // ResetLinearMoveState applies it.
    if (m_Body != nullptr && !m_MovementState.m_PositionMovePending)
        m_Body->SetLinearDamping(m_LinearDrag);
}

void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampFinite(drag, 0.0f, kMaxValue);
    if (m_Body != nullptr && !m_MovementState.m_RotationMovePending)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    // NaN is refused, while infinity is clamped to the limit.
    if (!AcceptRigidbodyInput(!std::isnan(scale), "gravityScale", GetInstanceID()))
        return;
    m_GravityScale = ClampFinite(scale, -kMaxValue, kMaxValue);
    // Tiny differences count as no change, so setting the same value repeatedly does not wake a
    // sleeping body.
    if (m_Body == nullptr || std::fabs(m_GravityScale - m_Body->GetGravityScale()) <= 0.000001f)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // With zero gravity a resting body has no new reason to move and may go on sleeping.
    if (m_GravityScale != 0.0f)
        WakeB2Body(*m_Body);
}

// Without a body the flag waits for Create. On a real change the colliders are rebuilt, the type
// is switched and the mass recomputed; a body that becomes kinematic also loses its velocity, as
// it would otherwise coast on undamped by any force.
void Rigidbody2D::SetIsKinematic(bool flag)
{
    const bool changed = flag != m_IsKinematic;
    m_IsKinematic = flag;
    if (m_Body == nullptr || !changed)
        return;
    std::vector<Collider2D*> colliders;
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->RecreateCollider(true, nullptr);
    if (!Box2DCompat::SetType(*m_Body, flag ? b2_kinematicBody : b2_dynamicBody))
        return;
    // 2.4 recomputes the mass from the fixtures on its own: ours replaces it.
    ResetMassData();
    if (!flag)
        return;
    // A pending move has saved velocities to restore later. They are zeroed so that ending the
    // move does not bring the old motion back, and the velocity that carries the move is left
    // alone.
    if (m_MovementState.m_PositionMovePending || m_MovementState.m_RotationMovePending)
    {
        m_MovementState.m_SavedLinearVelocity = Vector2f(0.0f, 0.0f);
        m_MovementState.m_SavedAngularVelocity = 0.0f;
        return;
    }
    m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    if (!m_Body->IsFixedRotation())
        m_Body->SetAngularVelocity(0.0f);
}

void Rigidbody2D::SetInterpolation(RigidbodyInterpolation2D mode)
{
    // An unknown mode turns interpolation off. Both stored poses are then reset, so the new mode
    // does not blend from an old one.
    m_Interpolate = mode < 3 ? mode : kRigidbodyInterpolationNone;
    m_MovementState.ResetInterpolationState(true);
}

void Rigidbody2D::SetSleepMode(RigidbodySleepMode2D mode)
{
    m_SleepingMode = mode < 3 ? mode : kRigidbodyStartAwake;
    if (m_Body == nullptr)
        return;
    if (m_SleepingMode != kRigidbodyNeverSleep)
    {
        // Start modes matter when the body is created; on a live body they merely allow sleeping
        // again.
        m_Body->SetSleepingAllowed(true);
        return;
    }
    m_Body->SetSleepingAllowed(false);
    // A body that was already asleep would otherwise remain so until something touched it.
    WakeB2Body(*m_Body);
}

void Rigidbody2D::SetCollisionDetectionMode(int mode)
{
    m_CollisionDetection = mode == 1 ? 1 : 0;
    if (m_Body != nullptr)
        m_Body->SetBullet(m_CollisionDetection == 1);
}

void Rigidbody2D::SetConstraints(int bits)
{
    bits &= kFreezePositionX | kFreezePositionY | kFreezeRotation;
    // Unchanged bits return early, which spares a needless rebuild of the joints.
    if (bits == m_Constraints)
        return;
    m_Constraints = bits;
    UpdateConstraints(false);
}

void Rigidbody2D::SetFreezeRotation(bool flag)
{
    SetConstraints(flag ? m_Constraints | kFreezeRotation : m_Constraints & ~kFreezeRotation);
}

bool Rigidbody2D::GetSimulated() const
{
    return m_Body != nullptr && Box2DCompat::IsActive(*m_Body);
}

// The state is held by the Box2D body alone: without a body the call has no effect, and Create
// always starts with an enabled one.
void Rigidbody2D::SetSimulated(bool flag)
{
    if (m_Body != nullptr)
        Box2DCompat::SetActive(*m_Body, flag);
}

Vector2f Rigidbody2D::GetCenterOfMass() const
{
    return m_Body != nullptr ? ToVector2f(m_Body->GetLocalCenter()) : Vector2f();
}

void Rigidbody2D::SetCenterOfMass(const Vector2f& center)
{
    if (m_Body == nullptr || !AcceptRigidbodyInput(IsFiniteVector2(center), "centerOfMass", GetInstanceID()))
        return;
    m_CenterOfMass =
        Vector2f(ClampFinite(center.x, -kMaxValue, kMaxValue), ClampFinite(center.y, -kMaxValue, kMaxValue));
    // From now on ResetMassData uses this point in body space instead of the centre of the
    // fixtures.
    m_ExplicitCenterOfMass = true;
    ResetMassData();
}

Vector2f Rigidbody2D::GetWorldCenterOfMass() const
{
    return m_Body != nullptr ? ToVector2f(m_Body->GetWorldCenter()) : Vector2f();
}

float Rigidbody2D::GetInertia() const
{
    if (m_Body == nullptr)
        return 0.0f;
    // Box2D reports inertia about the body origin, so the share caused by the offset centre is
    // taken off. Mass 2, centre (3, 0) and a reported 19 give 19 - 2 * 9 = 1.
    return m_ExplicitInertia
               ? m_Inertia
               : m_Body->GetInertia() - m_Body->GetMass() * b2Dot(m_Body->GetLocalCenter(), m_Body->GetLocalCenter());
}

void Rigidbody2D::SetInertia(float inertia)
{
    if (m_Body == nullptr)
        return;
    // The lower bound keeps the value above zero, which Box2D needs to invert it. ResetMassData
    // still applies 0 while rotation is frozen.
    m_Inertia = ClampFinite(inertia, kMinMass, kMaxValue);
    m_ExplicitInertia = true;
    ResetMassData();
}

// ---- Pose and motion ----

Vector2f Rigidbody2D::GetPosition() const
{
    // The body is the authority while it exists; the transform may show an interpolated pose in
    // between.
    if (m_Body != nullptr)
        return ToVector2f(m_Body->GetPosition());
    if (GetGameObjectPtr() == nullptr)
        return Vector2f();
    const Vector3f position = GetGameObject().GetComponentTransform().GetPosition();
    return Vector2f(position.x, position.y);
}

// Teleports the body and keeps its angle. A pending MovePosition is cancelled, which gives back
// the saved velocity and drag, and interpolation is marked invalid so that the jump is not
// smoothed. Infinite coordinates are clamped, NaN is refused.
void Rigidbody2D::SetPosition(const Vector2f& position)
{
    if (m_Body == nullptr ||
        !AcceptRigidbodyInput(!std::isnan(position.x) && !std::isnan(position.y), "position", GetInstanceID()))
        return;
    Box2DCompat::SetTransform(*m_Body, ClampFinite(position.x, -kMaxValue, kMaxValue),
                              ClampFinite(position.y, -kMaxValue, kMaxValue), m_Body->GetAngle());
    WakeB2Body(*m_Body);
    m_MovementState.ResetLinearMoveState();
    m_MovementState.m_InterpolationValid = false;
}

float Rigidbody2D::GetRotation() const
{
    // Box2D does not wrap angles, so a body that has turned more than once can report 370 rather
    // than 10.
    if (m_Body != nullptr)
        return m_Body->GetAngle() * kPhysics2DRadiansToDegrees;
    if (GetGameObjectPtr() == nullptr)
        return 0.0f;
    return ZAngleOf(GetGameObject().GetComponentTransform().GetRotation()) * kPhysics2DRadiansToDegrees;
}

void Rigidbody2D::SetRotation(float degrees)
{
    if (m_Body == nullptr || !AcceptRigidbodyInput(!std::isnan(degrees), "rotation", GetInstanceID()))
        return;
    // Clamped in degrees, before the conversion.
    const float angle = ClampFinite(degrees, -kMaxValue, kMaxValue) * kPhysics2DDegreesToRadians;
    Box2DCompat::SetTransform(*m_Body, m_Body->GetPosition().x, m_Body->GetPosition().y, angle);
    WakeB2Body(*m_Body);
    // Cancels a pending MoveRotation alone; a linear move goes on.
    m_MovementState.ResetAngularMoveState();
    m_MovementState.m_InterpolationValid = false;
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f();
    // During a pending move the body carries the speed needed to reach the target. Callers get the
    // velocity that will be restored afterwards.
    if (m_MovementState.m_PositionMovePending)
        return m_MovementState.m_SavedLinearVelocity;
    return ToVector2f(m_Body->GetLinearVelocity());
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body == nullptr || !AcceptRigidbodyInput(IsFiniteVector2(velocity), "velocity", GetInstanceID()))
        return;
    // Writing to the body now would divert the move, so the value is saved and takes effect when
    // the move ends.
    if (m_MovementState.m_PositionMovePending)
    {
        m_MovementState.m_SavedLinearVelocity = velocity;
        return;
    }
    if (m_Body->GetType() == b2_staticBody)
        return;
    if (velocity.x != 0.0f || velocity.y != 0.0f)
        WakeB2Body(*m_Body);
    m_Body->SetLinearVelocity(ToB2Vec(velocity));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.0f;
    // Both sources are in radians per second, so one conversion serves them.
    const float radians =
        m_MovementState.m_RotationMovePending ? m_MovementState.m_SavedAngularVelocity : m_Body->GetAngularVelocity();
    return radians * kPhysics2DRadiansToDegrees;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body == nullptr || !AcceptRigidbodyInput(std::isfinite(degreesPerSecond), "angularVelocity", GetInstanceID()))
        return;
    const float radians = degreesPerSecond * kPhysics2DDegreesToRadians;
    if (m_MovementState.m_RotationMovePending)
    {
        m_MovementState.m_SavedAngularVelocity = radians;
        return;
    }
    // A body with frozen rotation must not be given any spin, nor be woken for it.
    if (m_Body->GetType() == b2_staticBody || m_Body->IsFixedRotation())
        return;
    if (radians != 0.0f)
        WakeB2Body(*m_Body);
    m_Body->SetAngularVelocity(radians);
}

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

void Rigidbody2D::SetSleeping(bool sleeping)
{
    if (m_Body == nullptr)
        return;
    if (sleeping)
        m_Body->SetAwake(false);
    else
        WakeB2Body(*m_Body);
}

// Does not teleport: the body is given the velocity that carries it to the target in one fixed
// step, so it can still hit things on the way.
void Rigidbody2D::MovePosition(const Vector2f& position)
{
    if (m_Body != nullptr && AcceptRigidbodyInput(IsFiniteVector2(position), "MovePosition", GetInstanceID()))
        m_MovementState.SetLinearMoveState(position);
}

void Rigidbody2D::MoveRotation(float degrees)
{
    if (m_Body != nullptr && AcceptRigidbodyInput(std::isfinite(degrees), "MoveRotation", GetInstanceID()))
        m_MovementState.SetAngularMoveState(degrees * kPhysics2DDegreesToRadians);
}

void Rigidbody2D::WakeBody()
{
    if (m_Body != nullptr)
        WakeB2Body(*m_Body);
}

void Rigidbody2D::AddForce(const Vector2f& force, ForceMode2D mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody ||
        !AcceptRigidbodyInput(IsFiniteVector2(force), "AddForce", GetInstanceID()))
        return;
    // The calls below pass false for waking, and Box2D ignores forces on a sleeping body, so it
    // has to be awake first.
    WakeBody();
    if (mode == kForceMode2DForce)
        m_Body->ApplyForceToCenter(ToB2Vec(force), false);
    else
        m_Body->SetLinearVelocity(m_Body->GetLinearVelocity() + (1.0f / m_Body->GetMass()) * ToB2Vec(force));
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, ForceMode2D mode)
{
    if (m_Body == nullptr)
        return;
    // Turns the force from body space into world space without moving it; AddForce makes the
    // remaining checks.
    AddForce(ToVector2f(b2Mul(m_Body->GetTransform().q, ToB2Vec(force))), mode);
}

// A force whose line misses the centre of mass also turns the body. The position is in world
// space.
void Rigidbody2D::AddForceAtPosition(const Vector2f& force, const Vector2f& position, ForceMode2D mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody ||
        !AcceptRigidbodyInput(IsFiniteVector2(force) && IsFiniteVector2(position), "AddForceAtPosition",
                              GetInstanceID()))
        return;
    WakeBody();
    if (mode == kForceMode2DForce)
    {
        m_Body->ApplyForce(ToB2Vec(force), ToB2Vec(position), false);
        return;
    }
    m_Body->ApplyLinearImpulse(ToB2Vec(force), ToB2Vec(position), false);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody ||
        !AcceptRigidbodyInput(std::isfinite(torque), "AddTorque", GetInstanceID()))
        return;
    WakeBody();
    if (mode == kForceMode2DForce)
        m_Body->ApplyTorque(torque, false);
    else
        m_Body->ApplyAngularImpulse(torque, false);
}

// From world space to body space; GetRelativePoint goes the other way.
Vector2f Rigidbody2D::GetPoint(const Vector2f& worldPoint) const
{
    return m_Body != nullptr ? ToVector2f(m_Body->GetLocalPoint(ToB2Vec(worldPoint))) : Vector2f();
}

Vector2f Rigidbody2D::GetRelativePoint(const Vector2f& localPoint) const
{
    return m_Body != nullptr ? ToVector2f(m_Body->GetWorldPoint(ToB2Vec(localPoint))) : Vector2f();
}

// Directions are only rotated, whereas GetPoint also takes off the body's position.
Vector2f Rigidbody2D::GetVector(const Vector2f& worldVector) const
{
    return m_Body != nullptr ? ToVector2f(m_Body->GetLocalVector(ToB2Vec(worldVector))) : Vector2f();
}

Vector2f Rigidbody2D::GetRelativeVector(const Vector2f& localVector) const
{
    return m_Body != nullptr ? ToVector2f(m_Body->GetWorldVector(ToB2Vec(localVector))) : Vector2f();
}

// Adds the part due to spin to the linear velocity: at 2 radians per second, a point 3 to the
// right of the centre of mass gains (0, 6). It reads the body's live velocity, so during a pending
// move it includes the move, unlike GetVelocity.
Vector2f Rigidbody2D::GetPointVelocity(const Vector2f& worldPoint) const
{
    return m_Body != nullptr ? ToVector2f(m_Body->GetLinearVelocityFromWorldPoint(ToB2Vec(worldPoint))) : Vector2f();
}

Vector2f Rigidbody2D::GetRelativePointVelocity(const Vector2f& localPoint) const
{
    return m_Body != nullptr ? ToVector2f(m_Body->GetLinearVelocityFromLocalPoint(ToB2Vec(localPoint))) : Vector2f();
}

// ---- Transform changes and root motion ----

void Rigidbody2D::TransformChanged(int mask)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysicsManager2DPtr();
    const bool messagesEnabled = manager == nullptr || manager->IsTransformMessageEnabled();
    // With messages switched off, changes that come from writing simulated poses back must not
    // return to the body. Awake dynamic bodies are skipped too, as the simulation drives them.
    if (!messagesEnabled && (m_MovementState.m_Writing || (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())))
        return;
    if ((mask & kParentingChanged) != 0 && manager != nullptr)
        manager->AddRigidbodyUpdates(*this);
    const Transform& transform = GetGameObject().GetComponentTransform();
    const Vector3f position = transform.GetPosition();
    bool positionMoved = (mask & kPositionChanged) != 0;
    // While interpolating, the transform differs from the body on purpose, so a position counts as
    // moved only if it is more than 0.0001 away from the last written one: 2.00005 after 2.0 is
    // ignored. This must run before m_Written is overwritten below.
    if (positionMoved && m_MovementState.m_InterpolationValid && m_Interpolate == kRigidbodyInterpolate)
        positionMoved = std::fabs(position.x - m_MovementState.m_Written.position.x) > 0.0001f ||
                        std::fabs(position.y - m_MovementState.m_Written.position.y) > 0.0001f;
    // A pure scale change leaves the pose alone, but the joints are set up again.
    if ((mask & (kPositionChanged | kRotationChanged)) == 0)
    {
        if ((mask & kScaleChanged) != 0)
            RecreateJoints();
        return;
    }
    const Quaternionf rotation = transform.GetRotation();
    m_MovementState.m_Written.position = position;
    m_MovementState.m_Written.rotation = rotation;
    // For a rotation alone the transform's position may be an interpolated one, so the body keeps
    // its own.
    const b2Vec2 bodyPosition = (mask & kPositionChanged) != 0 ? b2Vec2(position.x, position.y) : m_Body->GetPosition();
    const float angle = (mask & kRotationChanged) != 0 ? ZAngleOf(rotation) : m_Body->GetAngle();
    if ((mask & kRotationChanged) != 0 || positionMoved)
    {
        Box2DCompat::SetTransform(*m_Body, bodyPosition.x, bodyPosition.y, angle);
        RecalculateContacts();
        // The joints for frozen axes are anchored in the world; without new ones they would pull
        // the body back to its old place.
        UpdateConstraints(false);
    }
    if (messagesEnabled)
    {
        if (positionMoved)
            m_MovementState.ResetInterpolationState(true);
        // A pose set from outside overrides a pending move, whose saved velocity and damping are
        // given back.
        if ((mask & kPositionChanged) != 0)
            m_MovementState.ResetLinearMoveState();
        if ((mask & kRotationChanged) != 0)
            m_MovementState.ResetAngularMoveState();
    }
    RecreateJoints();
}

// Applies an animation step to the body once; didApply stops a second application. Kinematic
// bodies are placed directly, others get a velocity and a pending turn so that collisions still
// count.
void Rigidbody2D::ApplyRootMotionBuiltin(RootMotionData& rootMotion)
{
    if (m_Body == nullptr || rootMotion.didApply)
        return;
    const float targetAngle = ZAngleOf(rootMotion.targetRotation);
    if (m_Body->GetType() == b2_kinematicBody)
    {
        const b2Vec2 position = m_Body->GetPosition();
        Box2DCompat::SetTransform(*m_Body, position.x + rootMotion.deltaPosition.x,
                                  position.y + rootMotion.deltaPosition.y, targetAngle);
    }
    else
    {
        const Quaternionf q = GetGameObject().GetComponentTransform().GetRotation();
        const Quaternionf inverse = Inverse(q);
        const Vector2f velocity = GetVelocity();
        const float f = GetTimeManager().GetInvDeltaTime();
        // Turns the step into a velocity and views it in the object's own frame, where the
        // vertical part can be blended apart from the rest. A step of 0.1 at 50 frames per second
        // becomes 5.
        const Vector3f a = RotateVectorByQuat(inverse, rootMotion.deltaPosition * f);
        const Vector3f b = RotateVectorByQuat(inverse, Vector3f(velocity.x, velocity.y, 0.0f));
        const float weight = rootMotion.gravityWeight;
        // gravityWeight mixes the vertical speed: 0 takes the animation's, 1 keeps the body's own
        // so that it falls freely. With 2 from the animation, -5 on the body and weight 0.5 the
        // result is -1.5.
        const Vector3f local(a.x, a.y * (1.0f - weight) + b.y * weight, a.z);
        const Vector3f world = RotateVectorByQuat(q, local);
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        if (m_GravityScale > 0.0f && settings != nullptr)
        {
            const Vector2f gravity = settings->GetGravity();
            // Cancels the share of gravity that the animation replaces. For gravity -9.81, scale
            // 1, mass 2 and weight 0 the force is 19.62 upwards, which equals the body's weight.
            const float scale = -(1.0f - weight) * m_GravityScale * m_Mass;
            AddForce(Vector2f(gravity.x * scale, gravity.y * scale), kForceMode2DForce);
        }
        if (m_Body->GetType() != b2_staticBody)
        {
            if (world.x != 0.0f || world.y != 0.0f)
                WakeB2Body(*m_Body);
            m_Body->SetLinearVelocity(b2Vec2(world.x, world.y));
        }
        m_MovementState.SetAngularMoveState(targetAngle);
    }
    WakeB2Body(*m_Body);
    rootMotion.didApply = true;
}

// ---- Movement state ----

void RigidbodyMovementState2D::SetInterpolationState()
{
    m_BeforeStep = m_Stepped;
    m_InterpolationValid = true;
}

void RigidbodyMovementState2D::ResetInterpolationState(bool resetPoses)
{
    m_InterpolationValid = false;
    if (!resetPoses)
        return;
    // With both ends at the last written pose, blending yields that pose until a new step is
    // recorded.
    m_Stepped = m_Written;
    m_BeforeStep = m_Written;
}

void RigidbodyMovementState2D::SetLinearMoveState(const Vector2f& target)
{
    b2Body* body = m_Owner->GetBody();
    if (body == nullptr)
        return;
    const float dt = GetTimeManager().GetFixedDeltaTime();
    // A second move before the first has ended must not save the first one's speed. At velocity 3
    // and a step of 0.02, a move by 1 sets 50 and a further request sets another speed, yet 3 is
    // what comes back.
    if (!m_PositionMovePending)
        m_SavedLinearVelocity = ToVector2f(body->GetLinearVelocity());
    if (body->GetType() != b2_staticBody)
    {
        // The distance to the target divided by one fixed step. A target equal to the current
        // position gives zero and stops the body for that step.
        const b2Vec2 velocity = (1.0f / dt) * (ToB2Vec(target) - body->GetPosition());
        if (velocity.x != 0.0f || velocity.y != 0.0f)
            WakeB2Body(*body);
        body->SetLinearVelocity(velocity);
    }
    // Damping would slow the body and leave it short of the target.
    body->SetLinearDamping(0.0f);
    m_PositionMovePending = true;
}

void RigidbodyMovementState2D::SetAngularMoveState(float targetAngle)
{
    b2Body* body = m_Owner->GetBody();
    if (body == nullptr)
        return;
    const float dt = GetTimeManager().GetFixedDeltaTime();
    const float difference = targetAngle - body->GetAngle();
    // Reduces the difference to the shorter way round, between -180 and 180 degrees: from 350 to
    // 10 degrees is -340, which becomes a turn of 20.
    const float turn = std::atan2(std::sin(difference), std::cos(difference));
    if (!m_RotationMovePending)
        m_SavedAngularVelocity = body->GetAngularVelocity();
    // A body with frozen rotation gets no spin, but the move is still marked as pending and ends
    // like any other.
    if (body->GetType() != b2_staticBody && !body->IsFixedRotation())
    {
        const float velocity = turn / dt;
        if (velocity != 0.0f)
            WakeB2Body(*body);
        body->SetAngularVelocity(velocity);
    }
    body->SetAngularDamping(0.0f);
    m_RotationMovePending = true;
}

// Ends a linear move: gives back the saved velocity and the owner's current drag, including one
// set during the move. Without a pending move it does nothing, so callers need not check.
void RigidbodyMovementState2D::ResetLinearMoveState()
{
    if (!m_PositionMovePending)
        return;
    // Cleared even when the body is gone, so that no stale move is left for the next body.
    m_PositionMovePending = false;
    b2Body* body = m_Owner->GetBody();
    if (body == nullptr)
        return;
    if (body->GetType() != b2_staticBody)
    {
        if (m_SavedLinearVelocity.x != 0.0f || m_SavedLinearVelocity.y != 0.0f)
            WakeB2Body(*body);
        body->SetLinearVelocity(ToB2Vec(m_SavedLinearVelocity));
    }
    // Static bodies get their damping back as well, since SetLinearMoveState cleared it for them
    // too.
    body->SetLinearDamping(m_Owner->GetDrag());
}

// The angular counterpart of ResetLinearMoveState; the two moves are tracked apart, so ending one
// leaves the other running.
void RigidbodyMovementState2D::ResetAngularMoveState()
{
    if (!m_RotationMovePending)
        return;
    m_RotationMovePending = false;
    b2Body* body = m_Owner->GetBody();
    if (body == nullptr)
        return;
    if (body->GetType() != b2_staticBody && !body->IsFixedRotation())
    {
        if (m_SavedAngularVelocity != 0.0f)
            WakeB2Body(*body);
        body->SetAngularVelocity(m_SavedAngularVelocity);
    }
    body->SetAngularDamping(m_Owner->GetAngularDrag());
}

// ---- Serialisation ----

template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the transfers and the alignments after the small fields define the stored
    // layout. Changing them calls for a new version number and a branch like the one at the end.
    transfer.SetVersion(2);
    transfer.Transfer(m_UseAutoMass, "m_UseAutoMass", 1);
    transfer.Align();
    transfer.Transfer(m_Mass, "m_Mass", 1);
    TRANSFER(m_LinearDrag);
    TRANSFER(m_AngularDrag);
    TRANSFER(m_GravityScale);
    TRANSFER(m_IsKinematic);
    TRANSFER(m_Interpolate);
    TRANSFER(m_SleepingMode);
    TRANSFER(m_CollisionDetection);
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    // Version 1 data kept frozen rotation as a bool of its own. When it is read, that bool decides
    // the rotation bit and the other constraint bits stay as they are.
    if (TransferFunction::IsReading() && transfer.IsOldVersion(1))
    {
        bool fixedAngle = false;
        transfer.Transfer(fixedAngle, "m_FixedAngle");
        m_Constraints = fixedAngle ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Rigidbody2D)
