/*
 * Keeps a kit joint in step with its component: actors, break limits, flags and the two local
 * frames. A joint kind's Create makes the kit joint from OwnActorForCreation and ConnectedActor
 * and ends in FinalizeCreate, which puts the current actors in and has SetupAxes write the frames.
 * Property setters store the value and pass it on only to an existing kit joint, so the fields
 * supply the next creation. Cleanup releases the kit joint and marks the frames for recomputing.
 * Through one shared list, ReleaseJointsOn and ReattachJointsTo exchange a connected body for the
 * world and back.
 */
#include "Runtime/Dynamics/Joint.h"

#include "Platform/Physics3D/PxJoint.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <vector>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Joint)

using namespace physx;

namespace JointDetail
{
// The kit takes no infinity: a limit that never breaks goes as the largest float.
float KitBreakLimit(float value)
{
    return value == std::numeric_limits<float>::infinity() ? std::numeric_limits<float>::max() : value;
}

// The joints that have a kit joint, for the connected bodies' activity changes.
List<Joint>& LiveJoints()
{
    // A local static is built on the first call, so the order in which globals are initialised
    // does not matter.
    static List<Joint> joints;
    return joints;
}

// A loaded limit the kit cannot take: NaN never breaks, a negative value breaks at once.
float SaneBreakLimit(float value)
{
    // NaN is tested first because it fails every comparison and would pass the line below
    // unchanged. A loaded -5 becomes 0; infinity stays.
    if (std::isnan(value))
        return std::numeric_limits<float>::infinity();
    return value < 0.0f ? 0.0f : value;
}
} // namespace JointDetail

void RegisterClass_Joint()
{
    RegisterInitializeClassCallback(Joint::kClassID, &Joint::RegisterClass, nullptr, nullptr, nullptr);
}

Joint::Joint(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

Joint::~Joint() = default;

// ---- Life ----

void Joint::Reset()
{
    Super::Reset();
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    AABB bounds;
    // The default anchor is the top of the local bounds: a centre at y 1 with an extent of 0.5
    // gives (0, 1.5, 0). Without bounds it stays at the origin.
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds))
        m_Anchor = Vector3f(0.0f, bounds.GetCenter().y + bounds.GetExtent().y, 0.0f);
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    Rigidbody* connected = m_ConnectedBody;
    // Loaded data can name the own body; the link is dropped without the error SetConnectedBody
    // logs.
    if (connected == OwnBody())
        m_ConnectedBody = nullptr;
    // Loaded data reaches the kit only finite.
    if (!IsFinite(m_Anchor))
        m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    if (!IsFinite(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    if (!IsFinite(m_Axis))
        m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
    m_BreakForce = JointDetail::SaneBreakLimit(m_BreakForce);
    m_BreakTorque = JointDetail::SaneBreakLimit(m_BreakTorque);
}

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActiveJoint())
        Create();
    else
        Cleanup();
}

void Joint::MainThreadCleanup()
{
    Cleanup();
    Super::MainThreadCleanup();
}

void Joint::Deactivate(Orvane::DeactivateOperation operation)
{
    Cleanup();
    Super::Deactivate(operation);
}

// Does nothing without a kit joint, so Deactivate and MainThreadCleanup can both call it. The axes
// are marked dirty because the next kit joint starts without these frames.
void Joint::Cleanup()
{
    if (m_Joint == nullptr)
        return;
    // The bodies are woken through the kit joint's own actors: while objects are being
    // destroyed the game objects may already be gone, and a released actor has left its joint.
    PxRigidActor* actors[2] = {nullptr, nullptr};
    m_Joint->getActors(actors[0], actors[1]);
    m_Joint->release();
    m_Joint = nullptr;
    m_LiveNode.RemoveFromList();
    m_AxesDirty = true;
    Rigidbody::WakeupPxActorIfPossible(actors[1]);
    Rigidbody::WakeupPxActorIfPossible(actors[0]);
}

// A sleeping body is not simulated, so a changed limit or drive would show only once something
// else woke it.
void Joint::WakeupActors()
{
    if (m_Joint == nullptr)
        return;
    PxRigidActor* a0 = nullptr;
    PxRigidActor* a1 = nullptr;
    m_Joint->getActors(a0, a1);
    Rigidbody::WakeupPxActorIfPossible(a0);
    Rigidbody::WakeupPxActorIfPossible(a1);
}

Rigidbody* Joint::OwnBody() const
{
    if (GetGameObjectPtr() == nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(GetGameObject().QueryComponentExactTypeImplementation(Rigidbody::kClassID));
}

Rigidbody* Joint::ConnectedBodyPtr() const
{
    return m_ConnectedBody;
}

// Null, after an error, tells the caller to create nothing. Otherwise the body is asked to create
// its actor before GetActor is called, so the joint need not wait for the body to have done so.
PxRigidActor* Joint::OwnActorForCreation()
{
    Rigidbody* own = OwnBody();
    if (own == nullptr)
    {
        ErrorStringObject("A Joint requires a Rigidbody on the same game object.", GetInstanceID());
        return nullptr;
    }
    // Loaded values are made safe before anything reaches the kit.
    MakeSafeForKit();
    own->Create(true);
    return own->GetActor();
}

// Returns whatever actor the connected body has now and creates none. FinalizeCreate later creates
// that body if its game object is active, and puts its actor in.
PxRigidActor* Joint::ConnectedActor() const
{
    Rigidbody* connected = ConnectedBodyPtr();
    return connected != nullptr ? connected->GetActor() : nullptr;
}

// True means refused: the setter must return before storing, so the old value stays in force.
bool Joint::RefuseNonFinite(bool finite, const char* what) const
{
    if (finite)
        return false;
    ErrorStringObject(Format("%s of the joint %s must be finite; the value is refused", what,
                             GetSceneHierarchyPathDescriptive(const_cast<Joint*>(this)).c_str())
                          .c_str(),
                      GetInstanceID());
    return true;
}

// Can run again on a live joint: it links the joint only once and replaces actors only where they
// differ from the wanted ones. With swapBodies the own body belongs in slot 1 and the connected
// body or the world in slot 0.
void Joint::FinalizeCreate(bool swapBodies)
{
    if (m_Joint == nullptr)
        return;
    if (!m_LiveNode.IsInList())
        JointDetail::LiveJoints().push_back(m_LiveNode);
    m_Joint->setBreakForce(JointDetail::KitBreakLimit(m_BreakForce), JointDetail::KitBreakLimit(m_BreakTorque));
    m_Joint->userData = this;
    SetEnablePreprocessing(m_EnablePreprocessing);
    m_Joint->getConstraint()->setFlag(PxConstraintFlag::eCOLLISION_ENABLED, m_EnableCollision);
    m_Joint->getConstraint()->setFlag(PxConstraintFlag::eVISUALIZATION, GetPvdVisualizeConstraints());

    Rigidbody* own = OwnBody();
    if (own == nullptr)
        return; // a script took the body away: nothing to hold
    own->Create(true);
    // SetupAxes works from the transforms, so the body takes over its transform's pose before
    // frames are computed; the connected body does the same below.
    own->FetchPoseFromTransform();

    PxRigidActor* actors[2] = {nullptr, nullptr};
    m_Joint->getActors(actors[0], actors[1]);
    const int ownSlot = swapBodies ? 1 : 0;
    const int otherSlot = 1 - ownSlot;
    bool changed = false;
    if (actors[ownSlot] != own->GetActor())
    {
        actors[ownSlot] = own->GetActor();
        changed = true;
    }
    // Stays null, meaning the world, when there is no connected body or its game object is
    // inactive.
    PxRigidActor* wanted = nullptr;
    Rigidbody* connected = ConnectedBodyPtr();
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr && connected->GetGameObject().IsActive())
    {
        connected->Create(true);
        connected->FetchPoseFromTransform();
        wanted = connected->GetActor();
    }
    if (actors[otherSlot] != wanted)
    {
        actors[otherSlot] = wanted;
        changed = true;
    }
    if (changed)
    {
        // The frames are local to the actors, so new actors make both old frames meaningless and
        // position and rotation are recomputed.
        m_Joint->setActors(actors[0], actors[1]);
        SetupAxes(3);
    }
    if (m_AxesDirty)
    {
        SetupAxes(3);
        m_AxesDirty = false;
    }
}

// Puts the world in place of this body's actor in joints that have it as their connected body;
// joints where it is the own body are left alone. m_ConnectedBody is not cleared, which is how
// ReattachJointsTo finds the joint later.
void Joint::ReleaseJointsOn(Rigidbody& body)
{
    PxRigidActor* actor = body.GetActor();
    if (actor == nullptr)
        return;
    List<Joint>& live = JointDetail::LiveJoints();
    for (ListNode<Joint>* node = live.begin(); node != live.end(); node = node->GetNext())
    {
        Joint& joint = *node->GetData();
        PxRigidActor* actors[2] = {nullptr, nullptr};
        joint.m_Joint->getActors(actors[0], actors[1]);
        const int otherSlot = joint.FramesSwapped() ? 0 : 1;
        if (actors[otherSlot] != actor || joint.GetGameObjectPtr() == nullptr)
            continue;
        // As if the connected body had been set to none now: the world frame is put where the
        // connected frame is, so neither body moves.
        actors[otherSlot] = nullptr;
        joint.m_Joint->setActors(actors[0], actors[1]);
        joint.SetupAxes(3);
    }
}

void Joint::ReattachJointsTo(Rigidbody& body)
{
    // Creation can relink a joint, so the list is read before any is touched.
    std::vector<Joint*> connected;
    List<Joint>& live = JointDetail::LiveJoints();
    for (ListNode<Joint>* node = live.begin(); node != live.end(); node = node->GetNext())
    {
        Joint& joint = *node->GetData();
        PxRigidActor* actors[2] = {nullptr, nullptr};
        joint.m_Joint->getActors(actors[0], actors[1]);
        // Only a joint holding the world can be waiting for its body: it is checked first, as
        // resolving the reference costs a look-up.
        if (actors[joint.FramesSwapped() ? 0 : 1] == nullptr && joint.ConnectedBodyPtr() == &body)
            connected.push_back(&joint);
    }
    // Create leads to FinalizeCreate, which sees the world in the slot where the body's actor is
    // wanted and exchanges them.
    for (Joint* joint : connected)
        if (joint->IsActiveJoint())
            joint->Create();
}

// ---- Description ----

void Joint::ApplySetupAxesToDesc(int flags)
{
    // Bit 1 rewrites the frames' rotations and bit 2 their positions, so 3 does both. Without a
    // live kit joint the stored field is enough, as creation computes the frames from it.
    if (IsActiveJoint() && m_Joint != nullptr)
        SetupAxes(flags);
}

void Joint::SetAxis(const Vector3f& axis)
{
    if (RefuseNonFinite(IsFinite(axis), "The axis"))
        return;
    m_Axis = axis;
    ApplySetupAxesToDesc(1);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    if (RefuseNonFinite(IsFinite(anchor), "The anchor"))
        return;
    m_Anchor = anchor;
    ApplySetupAxesToDesc(2);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    if (RefuseNonFinite(IsFinite(anchor), "The connected anchor"))
        return;
    m_ConnectedAnchor = anchor;
    // With auto-configuration on, SetupAxes computes m_ConnectedAnchor anew and overwrites the
    // value just stored on a live joint.
    ApplySetupAxesToDesc(2);
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure)
{
    m_AutoConfigureConnectedAnchor = autoConfigure;
    ApplySetupAxesToDesc(3);
}

void Joint::SetEnableCollision(bool enable)
{
    m_EnableCollision = enable;
    if (m_Joint != nullptr)
        m_Joint->getConstraint()->setFlag(PxConstraintFlag::eCOLLISION_ENABLED, enable);
}

void Joint::SetEnablePreprocessing(bool enable)
{
    m_EnablePreprocessing = enable;
    if (m_Joint == nullptr)
        return;
    // The kit's flag has the opposite sense. With preprocessing off, the small threshold lets the
    // solver skip constraint rows with almost no response.
    m_Joint->getConstraint()->setFlag(PxConstraintFlag::eDISABLE_PREPROCESSING, !enable);
    m_Joint->getConstraint()->setMinResponseThreshold(enable ? 0.0f : 1e-8f);
}

void Joint::SetBreakForce(float force)
{
    // Only NaN is refused; infinity is a valid value and means the joint never breaks.
    if (RefuseNonFinite(!std::isnan(force), "The break force"))
        return;
    m_BreakForce = force;
    if (m_Joint != nullptr)
        m_Joint->setBreakForce(JointDetail::KitBreakLimit(m_BreakForce), JointDetail::KitBreakLimit(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    if (RefuseNonFinite(!std::isnan(torque), "The break torque"))
        return;
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->setBreakForce(JointDetail::KitBreakLimit(m_BreakForce), JointDetail::KitBreakLimit(m_BreakTorque));
}

void Joint::SetConnectedBody(PPtr<Rigidbody> body)
{
    if (body != m_ConnectedBody)
    {
        Rigidbody* resolved = body;
        if (resolved != nullptr && resolved == OwnBody())
            ErrorStringObject("It is illegal for a joint to connect a rigid body to itself.", GetInstanceID());
        else
            m_ConnectedBody = body;
    }
    // Runs even when the body is unchanged or was refused, so the kit joint is brought up to date
    // either way.
    if (IsActiveJoint())
        Create();
}

void Joint::GetCurrentForces(Vector3f& force, Vector3f& torque) const
{
    force = torque = Vector3f(0.0f, 0.0f, 0.0f);
    if (m_Joint == nullptr)
        return;
    PxVec3 linear, angular;
    m_Joint->getConstraint()->getForce(linear, angular);
    force = FromPx(linear);
    torque = FromPx(angular);
}

// ---- Frames ----

void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    axis = m_Axis;
    if (SqrMagnitude(axis) < Vector3f::epsilon)
        axis = Vector3f(1.0f, 0.0f, 0.0f);
    // The normal is perpendicular to the axis and the anchor: an axis of (1, 0, 0) and an anchor
    // of (0, 1, 0) give (0, 0, 1).
    normal = Cross(axis, m_Anchor);
    OrthoNormalize(&axis, &normal);
    const Transform& transform = GetGameObject().GetComponentTransform();
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

// Returns the connected anchor in world space. With autoConfigure it also overwrites
// m_ConnectedAnchor so that it meets the own anchor: in the connected body's local space, or in
// world space without such a body.
Vector3f Joint::CalculateGlobalConnectedAnchor(bool autoConfigure)
{
    Rigidbody* connected = ConnectedBodyPtr();
    const Transform* c = connected != nullptr ? &connected->GetGameObject().GetComponentTransform() : nullptr;
    if (autoConfigure)
    {
        const Vector3f world = GetGameObject().GetComponentTransform().TransformPoint(m_Anchor);
        if (c == nullptr)
            return m_ConnectedAnchor = world;
        m_ConnectedAnchor = c->InverseTransformPoint(world);
        return c->TransformPoint(m_ConnectedAnchor);
    }
    return c != nullptr ? c->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
}

// Builds a rotation whose X axis is a, Y axis is n and Z axis is their cross product, and keeps
// the position of the given pose. X is the axis the kit's revolute joint and twist turn about. The
// inputs must be perpendicular unit vectors, or the matrix is no rotation.
PxTransform JointFrameRotation(const Vector3f& a, const Vector3f& n, const PxTransform& keep)
{
    Matrix3x3f m;
    const Vector3f w = Cross(a, n);
    for (int row = 0; row < 3; ++row)
    {
        m.Get(row, 0) = a[row];
        m.Get(row, 1) = n[row];
        m.Get(row, 2) = w[row];
    }
    Quaternionf q;
    MatrixToQuaternion(m, q);
    PxTransform pose = keep;
    pose.q = ToPx(NormalizeSafe(q));
    return pose;
}

void Joint::SetupAxes(int flags)
{
    if (m_Joint == nullptr)
        return;
    Vector3f anchorW, axisW, normalW;
    CalculateGlobalHingeSpace(anchorW, axisW, normalW);
    const Vector3f connW = CalculateGlobalConnectedAnchor(m_AutoConfigureConnectedAnchor);
    const Transform& t = GetGameObject().GetComponentTransform();
    Rigidbody* connected = ConnectedBodyPtr();

    // The own body's frame goes to the slot its actor is in.
    const auto ownSlot = FramesSwapped() ? PxJointActorIndex::eACTOR1 : PxJointActorIndex::eACTOR0;
    const auto otherSlot = FramesSwapped() ? PxJointActorIndex::eACTOR0 : PxJointActorIndex::eACTOR1;
    // A connected body the kit joint does not hold (its game object is inactive) is the world:
    // the connected anchor's world place is then a world frame.
    PxRigidActor* actors[2] = {nullptr, nullptr};
    m_Joint->getActors(actors[0], actors[1]);
    const Transform* c = connected != nullptr && actors[otherSlot] != nullptr
                             ? &connected->GetGameObject().GetComponentTransform()
                             : nullptr;
    // The current pose is the starting point, so the part its flag leaves out keeps its value.
    PxTransform pose0 = m_Joint->getLocalPose(ownSlot);
    // Kit poses carry no scale, so the scaled world offset is only rotated back. At scale 2, an
    // unrotated body at (5, 0, 0) with anchor (0, 1, 0) has its world anchor at (5, 2, 0) and gets
    // (0, 2, 0).
    if ((flags & 2) != 0)
        pose0.p = ToPx(t.InverseTransformDirection(anchorW - t.GetPosition()));
    if ((flags & 1) != 0)
        pose0 = JointFrameRotation(t.InverseTransformDirection(axisW), t.InverseTransformDirection(normalW), pose0);
    m_Joint->setLocalPose(ownSlot, pose0);

    PxTransform pose1 = m_Joint->getLocalPose(otherSlot);
    if (c != nullptr)
    {
        if ((flags & 2) != 0)
            pose1.p = ToPx(c->InverseTransformDirection(connW - c->GetPosition()));
        if ((flags & 1) != 0)
            pose1 =
                JointFrameRotation(c->InverseTransformDirection(axisW), c->InverseTransformDirection(normalW), pose1);
    }
    else
    {
        // A slot without an actor has its frame in world space, so nothing is converted.
        if ((flags & 2) != 0)
            pose1.p = ToPx(connW);
        if ((flags & 1) != 0)
            pose1 = JointFrameRotation(axisW, normalW, pose1);
    }
    m_Joint->setLocalPose(otherSlot, pose1);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Joint)
