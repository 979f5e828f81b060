/*
 * Keeps the settings of a six-axis joint and writes them onto a PhysX D6 joint. Most setters clean
 * their value, store it and call Refresh, which reruns SetupD6 when a kit joint exists. The target
 * setters change only the drive pose or the drive velocity, and the world-space and swap settings
 * go through Create, because they alter the joint frames. Create makes the kit joint once, then
 * brings the stored values into range before SetupD6 hands them over. Without a kit joint the
 * setters still store, and the next Create picks the values up.
 */
#include "Runtime/Dynamics/ConfigurableJoint.h"

#include "Platform/Physics3D/PxJoint.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ORVANE_IMPLEMENT_OBJECT(ConfigurableJoint, false)

using namespace physx;

namespace ConfigurableJointDetail
{
// The target setters refuse only NaN, so an infinite component gets as far as this clamp, which
// bounds each component on both sides.
Vector3f ClampVector(const Vector3f& v)
{
    return Vector3f(ClampJointFloat(v.x, -kJointValueCeiling, kJointValueCeiling),
                    ClampJointFloat(v.y, -kJointValueCeiling, kJointValueCeiling),
                    ClampJointFloat(v.z, -kJointValueCeiling, kJointValueCeiling));
}

// One bad component discards the whole rotation, since the other three mean nothing alone. Length
// is not checked here; KitRotation normalises on the way to the kit.
Quaternionf SaneRotation(const Quaternionf& q)
{
    const bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
    return finite ? q : Quaternionf::identity;
}

// The force limit passes through unchanged, so the largest float that MakeSafeForKit puts back
// reaches the kit as it is.
PxD6JointDrive KitDrive(const JointDrive& drive)
{
    return PxD6JointDrive(drive.positionSpring, drive.positionDamper, drive.maximumForce);
}

// The kit takes a unit rotation only.
PxQuat KitRotation(const Quaternionf& q)
{
    const Quaternionf unit = NormalizeSafe(q);
    // A normalised quaternion has a squared length near 1 and a zero one has 0, so a test at 0.5
    // tells them apart despite rounding.
    return SqrMagnitude(unit) > 0.5f ? ToPx(unit) : PxQuat();
}
} // namespace ConfigurableJointDetail

void RegisterClass_ConfigurableJoint()
{
    RegisterInitializeClassCallback(ConfigurableJoint::kClassID, &ConfigurableJoint::RegisterClass,
                                    &ConfigurableJoint::InitializeClass, &ConfigurableJoint::CleanupClass, nullptr);
}

ConfigurableJoint::ConfigurableJoint(MemLabelIdentifier label, ObjectCreationMode mode) : Joint(label, mode) {}

ConfigurableJoint::~ConfigurableJoint() = default;

void ConfigurableJoint::Reset()
{
    Super::Reset();
    // The values are the kit's motions: 0 locked, 1 limited, 2 free. A reset joint therefore
    // restrains no axis until a motion is set.
    std::fill(std::begin(m_Motions), std::end(m_Motions), 2);
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = SoftJointLimitSpring();
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
    // Covers the drives through the table in DriveAt; a drive missing from that table would keep
    // its old values here and skip the checks in CheckConsistency.
    for (int i = 0; i < 6; ++i)
        *DriveAt(i) = JointDrive();
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetRotation = Quaternionf::identity;
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

// Brings the stored numbers into range in place. The motions, the two modes and the two flags are
// left as they are.
void ConfigurableJoint::CheckConsistency()
{
    using namespace ConfigurableJointDetail;
    Super::CheckConsistency();
    // Only a non-finite axis is replaced. A finite one that is parallel to the main axis passes,
    // and is left to OrthoNormalize in CalculateGlobalHingeSpace.
    if (!IsFinite(m_SecondaryAxis))
        m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
    m_LinearLimit = EnforceLinearLimitConsistency(m_LinearLimit);
    // The two twist ends go in together, so that they can be checked against each other; the swing
    // limits are independent and go one at a time.
    EnforceTwistLimitConsistency(m_LowAngularXLimit, m_HighAngularXLimit);
    m_AngularYLimit = EnforceSwingLimitConsistency(m_AngularYLimit);
    m_AngularZLimit = EnforceSwingLimitConsistency(m_AngularZLimit);
    for (SoftJointLimitSpring* spring : {&m_LinearLimitSpring, &m_AngularXLimitSpring, &m_AngularYZLimitSpring})
        *spring = EnforceSoftJointLimitSpringConsistency(*spring);
    for (int i = 0; i < 6; ++i)
        *DriveAt(i) = EnforceJointDriveConsistency(*DriveAt(i));
    m_ProjectionDistance = ClampJointFloat(m_ProjectionDistance, 0.0f, kJointValueCeiling);
    m_ProjectionAngle = ClampJointFloat(m_ProjectionAngle, 0.0f, 180.0f);
    m_TargetPosition = ClampVector(m_TargetPosition);
    m_TargetVelocity = ClampVector(m_TargetVelocity);
    m_TargetAngularVelocity = ClampVector(m_TargetAngularVelocity);
    m_TargetRotation = SaneRotation(m_TargetRotation);
}

void ConfigurableJoint::MakeSafeForKit()
{
    // Noted before CheckConsistency runs, because its clamp would lower the largest float to the
    // ceiling and the difference between no limit and a high limit would be lost.
    bool unlimited[6];
    for (int i = 0; i < 6; ++i)
        unlimited[i] = DriveAt(i)->maximumForce == kMaxFloat;
    CheckConsistency();
    // The value goes back into the stored drive, not just to the kit, so later passes of SetupD6
    // through Refresh, which do not come through here, still find it.
    for (int i = 0; i < 6; ++i)
        if (unlimited[i])
            DriveAt(i)->maximumForce = kMaxFloat;
}

// Maps an index to its drive: 3 is angular X and 4 angular YZ, the reverse of their order of
// declaration. An index out of range is clamped, so -1 gives the x drive and 9 the slerp drive.
JointDrive* ConfigurableJoint::DriveAt(int index)
{
    JointDrive* drives[6] = {&m_XDrive, &m_YDrive, &m_ZDrive, &m_AngularXDrive, &m_AngularYZDrive, &m_SlerpDrive};
    return drives[std::clamp(index, 0, 5)];
}

const JointDrive* ConfigurableJoint::DriveAt(int index) const
{
    // Casting const away is harmless here, as the other overload only takes addresses and writes
    // nothing.
    return const_cast<ConfigurableJoint*>(this)->DriveAt(index);
}

// Works out the joint frame from the stored anchor and the two axes. The axes are made
// perpendicular first, then turned into world space unless they were given in it.
void ConfigurableJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    axis = m_Axis;
    // An axis of almost no length has no direction to normalise, so x takes its place.
    if (SqrMagnitude(axis) < Vector3f::epsilon)
        axis = Vector3f(1.0f, 0.0f, 0.0f);
    normal = m_SecondaryAxis;
    // The main axis keeps its direction and the normal gives way: axis (1, 0, 0) with secondary
    // (1, 1, 0) gives the normal (0, 1, 0).
    OrthoNormalize(&axis, &normal);
    const Transform& transform = GetGameObject().GetComponentTransform();
    // The anchor is local to the game object even when the axes are in world space, so it is
    // transformed before the early return.
    anchor = transform.TransformPoint(m_Anchor);
    if (m_ConfiguredInWorldSpace)
        return;
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

// ---- The kit joint ----

void ConfigurableJoint::SetupD6()
{
    // Needs a kit joint: Refresh and Create both test for null before calling. The cast holds
    // because Create makes m_Joint as a D6 joint.
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    // The motions go as stored: the kit refuses one outside 0–2 and keeps the axis as it was.
    const PxD6Axis::Enum axes[6] = {PxD6Axis::eX,      PxD6Axis::eY,      PxD6Axis::eZ,
                                    PxD6Axis::eSWING1, PxD6Axis::eSWING2, PxD6Axis::eTWIST};
    // Reorders the stored motions to match the axes above: angular y is swing 1, angular z is
    // swing 2 and angular x, stored at 3, is the twist. With {2, 2, 2, 0, 1, 2} stored, swing 1 is
    // limited, swing 2 free and the twist locked.
    const int motions[6] = {m_Motions[0], m_Motions[1], m_Motions[2], m_Motions[4], m_Motions[5], m_Motions[3]};
    // Each pass starts again from the stored motions, which also undoes a lock that an earlier
    // pass set for a zero limit. The locks below must come after this loop or it would overwrite
    // them.
    for (int i = 0; i < 6; ++i)
        d6->setMotion(axes[i], static_cast<PxD6Motion::Enum>(motions[i]));

    // A limited axis with no room to move is the same as a locked one, and the kit wants a limit
    // above zero. Axes that are free stay free.
    if (m_LinearLimit.limit == 0.0f)
    {
        for (int i = 0; i < 3; ++i)
            if (m_Motions[i] == 1)
                d6->setMotion(axes[i], PxD6Motion::eLOCKED);
    }
    else
    {
        PxJointLinearLimit linear(m_LinearLimit.limit);
        linear.restitution = m_LinearLimit.bounciness;
        // With a threshold of 0 even a slow hit on the limit can bounce; the angular limits below
        // need a speed of 0.5.
        linear.bounceThreshold = 0.0f;
        linear.stiffness = m_LinearLimitSpring.spring;
        linear.damping = m_LinearLimitSpring.damper;
        linear.contactDistance = LinearContactDistance(m_LinearLimit);
        d6->setLinearLimit(linear);
    }

    // The kit's cone needs angles above zero, so a zero limit gives a quarter turn here, and the
    // axis is locked after the cone is set if its motion is limited. A limit of 30 degrees gives
    // about 0.524 radians.
    const float yAngle =
        m_AngularYLimit.limit == 0.0f ? std::numbers::pi_v<float> / 2.0f : JointRadians(m_AngularYLimit.limit);
    const float zAngle =
        m_AngularZLimit.limit == 0.0f ? std::numbers::pi_v<float> / 2.0f : JointRadians(m_AngularZLimit.limit);
    PxJointLimitCone cone(yAngle, zAngle);
    // The cone has one restitution and one contact distance for both swing angles, and the Y limit
    // supplies them.
    cone.restitution = m_AngularYLimit.bounciness;
    cone.bounceThreshold = 0.5f;
    cone.stiffness = m_AngularYZLimitSpring.spring;
    cone.damping = m_AngularYZLimitSpring.damper;
    // A contact distance of zero or less goes on as 0, next to a fallback worked out from both
    // cone angles.
    const float coneStart =
        m_AngularYLimit.contactDistance > 0.0f ? JointRadians(m_AngularYLimit.contactDistance) : 0.0f;
    cone.contactDistance = AngularContactDistance(coneStart, ConeContactFallback(yAngle, zAngle), cone.restitution);
    d6->setSwingLimit(cone);
    // Tested per axis: with Y at 0 and Z at 40, both limited, swing 1 is locked and swing 2 still
    // moves within the cone.
    if (m_AngularYLimit.limit == 0.0f && m_Motions[4] == 1)
        d6->setMotion(PxD6Axis::eSWING1, PxD6Motion::eLOCKED);
    if (m_AngularZLimit.limit == 0.0f && m_Motions[5] == 1)
        d6->setMotion(PxD6Axis::eSWING2, PxD6Motion::eLOCKED);

    const float lower = JointRadians(m_LowAngularXLimit.limit);
    const float upper = JointRadians(m_HighAngularXLimit.limit);
    PxJointAngularLimitPair pair(lower, upper);
    // As with the cone, one end speaks for the pair: the low limit gives the restitution and the
    // contact distance for both.
    pair.restitution = m_LowAngularXLimit.bounciness;
    pair.bounceThreshold = 0.5f;
    pair.stiffness = m_AngularXLimitSpring.spring;
    pair.damping = m_AngularXLimitSpring.damper;
    // The distance is cut to the span between the ends: from -20 to 70 degrees, a distance of 120
    // becomes 90, about 1.571 radians. std::clamp needs upper to be no less than lower.
    const float twistStart = m_LowAngularXLimit.contactDistance > 0.0f
                                 ? std::clamp(JointRadians(m_LowAngularXLimit.contactDistance), 0.0f, upper - lower)
                                 : 0.0f;
    pair.contactDistance = AngularContactDistance(twistStart, PairContactFallback(lower, upper), pair.restitution);
    d6->setTwistLimit(pair);
    // Equal ends leave no room to turn, so a limited twist is locked, as when both are 0. The
    // comparison is exact; ends that differ slightly stay a limit.
    if (m_LowAngularXLimit.limit == m_HighAngularXLimit.limit && m_Motions[3] == 1)
        d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLOCKED);

    using ConfigurableJointDetail::KitDrive;
    d6->setDrive(PxD6Drive::eX, KitDrive(m_XDrive));
    d6->setDrive(PxD6Drive::eY, KitDrive(m_YDrive));
    d6->setDrive(PxD6Drive::eZ, KitDrive(m_ZDrive));
    // Mode 0 drives twist and swing separately; any other value drives the whole rotation with the
    // slerp drive.
    if (m_RotationDriveMode == 0)
    {
        d6->setDrive(PxD6Drive::eTWIST, KitDrive(m_AngularXDrive));
        d6->setDrive(PxD6Drive::eSWING, KitDrive(m_AngularYZDrive));
    }
    else
        d6->setDrive(PxD6Drive::eSLERP, KitDrive(m_SlerpDrive));

    // The kit holds target position and rotation as one pose, and the two velocities as one pair,
    // so each call here writes both halves.
    d6->setDrivePosition(PxTransform(ToPx(m_TargetPosition), ConfigurableJointDetail::KitRotation(m_TargetRotation)));
    d6->setDriveVelocity(ToPx(m_TargetVelocity), ToPx(m_TargetAngularVelocity));
    d6->setProjectionLinearTolerance(m_ProjectionDistance);
    d6->setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    // Only mode 1 turns projection on. The tolerances are written in any mode.
    m_Joint->getConstraint()->setFlag(PxConstraintFlag::ePROJECTION, m_ProjectionMode == 1);
}

// Also serves to update a joint that exists: creation is then skipped, and the parameters and
// frames are written again.
void ConfigurableJoint::Create()
{
    if (m_Joint == nullptr && GetDynamicsSDK() != nullptr)
    {
        // Without an actor of its own there is nothing to attach, so m_Joint stays null and a
        // later call can try again.
        PxRigidActor* own = OwnActorForCreation();
        if (own == nullptr)
            return;
        PxRigidActor* connected = ConnectedActor();
        // A null second actor ties the joint to the world. That is also what a joint connected to
        // its own body gets, since the kit needs two different actors.
        m_Joint = PxD6JointCreate(*GetDynamicsSDK(), own, PxTransform(), connected != own ? connected : nullptr,
                                  PxTransform());
    }
    if (m_Joint == nullptr)
        return;
    // Must come before SetupD6, which passes the stored values on without checking them.
    MakeSafeForKit();
    SetupD6();
    // SetupAxes writes the own body's frame into the slot the swap names, so a pass that swaps
    // the actors recomputes the frames into place and a pass that does not leaves them.
    FinalizeCreate(m_SwapBodies);
}

// ---- Settings ----

void ConfigurableJoint::SetMotion(int axis, int motion)
{
    // Any other axis would write outside the array of six, so it is ignored without a message.
    if (axis < 0 || axis > 5)
        return;
    m_Motions[axis] = motion;
    Refresh();
}

void ConfigurableJoint::SetLinearLimit(const SoftJointLimit& limit)
{
    // RefuseNonFinite is given the condition that must hold and returns true when the value is to
    // be dropped, which leaves the old limit in place.
    if (RefuseNonFinite(std::isfinite(limit.limit) && std::isfinite(limit.bounciness), "The linear limit"))
        return;
    m_LinearLimit = EnforceLinearLimitConsistency(limit);
    Refresh();
}

void ConfigurableJoint::SetLowAngularXLimit(const SoftJointLimit& limit)
{
    if (RefuseNonFinite(std::isfinite(limit.limit) && std::isfinite(limit.bounciness), "The angular X limit"))
        return;
    // Only the low end changes, checked against the stored high one. Moving a range from -10..10
    // to 40..60 low end first therefore measures 40 against the old 10, so the order of the two
    // setters matters.
    m_LowAngularXLimit = EnforceTwistLimitConsistencyDetail(limit, m_HighAngularXLimit, false);
    Refresh();
}

void ConfigurableJoint::SetHighAngularXLimit(const SoftJointLimit& limit)
{
    if (RefuseNonFinite(std::isfinite(limit.limit) && std::isfinite(limit.bounciness), "The angular X limit"))
        return;
    // The mirror case: the last argument says that the high end is the one being set and returned.
    m_HighAngularXLimit = EnforceTwistLimitConsistencyDetail(m_LowAngularXLimit, limit, true);
    Refresh();
}

void ConfigurableJoint::SetAngularYLimit(const SoftJointLimit& limit)
{
    if (RefuseNonFinite(std::isfinite(limit.limit) && std::isfinite(limit.bounciness), "The angular Y limit"))
        return;
    m_AngularYLimit = EnforceSwingLimitConsistency(limit);
    Refresh();
}

void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& limit)
{
    if (RefuseNonFinite(std::isfinite(limit.limit) && std::isfinite(limit.bounciness), "The angular Z limit"))
        return;
    m_AngularZLimit = EnforceSwingLimitConsistency(limit);
    Refresh();
}

// An index outside 0–5 is not refused: DriveAt clamps it, so 7 writes the slerp drive.
void ConfigurableJoint::SetDrive(int index, const JointDrive& drive)
{
    // An infinite force is let through to the consistency check, as a force without limit has a
    // meaning; an infinite spring or damper is refused.
    if (RefuseNonFinite(std::isfinite(drive.positionSpring) && std::isfinite(drive.positionDamper) &&
                            !std::isnan(drive.maximumForce),
                        "The drive"))
        return;
    *DriveAt(index) = EnforceJointDriveConsistency(drive);
    Refresh();
}

void ConfigurableJoint::SetLinearLimitSpring(const SoftJointLimitSpring& spring)
{
    // No finite test comes first, unlike for the limits; what is stored is whatever the
    // consistency function returns.
    m_LinearLimitSpring = EnforceSoftJointLimitSpringConsistency(spring);
    Refresh();
}

void ConfigurableJoint::SetAngularXLimitSpring(const SoftJointLimitSpring& spring)
{
    m_AngularXLimitSpring = EnforceSoftJointLimitSpringConsistency(spring);
    Refresh();
}

void ConfigurableJoint::SetAngularYZLimitSpring(const SoftJointLimitSpring& spring)
{
    m_AngularYZLimitSpring = EnforceSoftJointLimitSpringConsistency(spring);
    Refresh();
}

void ConfigurableJoint::SetRotationDriveMode(int mode)
{
    // Stored unchecked; SetupD6 only asks whether it is 0.
    m_RotationDriveMode = mode;
    Refresh();
}

void ConfigurableJoint::SetProjectionMode(int mode)
{
    m_ProjectionMode = mode;
    Refresh();
}

void ConfigurableJoint::SetProjectionDistance(float distance)
{
    m_ProjectionDistance = ClampJointFloat(distance, 0.0f, kJointValueCeiling);
    Refresh();
}

void ConfigurableJoint::SetProjectionAngle(float angle)
{
    // Kept in degrees, so 200 is stored as 180; SetupD6 converts to radians.
    m_ProjectionAngle = ClampJointFloat(angle, 0.0f, 180.0f);
    Refresh();
}

void ConfigurableJoint::SetTargetPosition(const Vector3f& position)
{
    if (RefuseNonFinite(!std::isnan(position.x) && !std::isnan(position.y) && !std::isnan(position.z),
                        "The target position"))
        return;
    m_TargetPosition = ConfigurableJointDetail::ClampVector(position);
    if (m_Joint == nullptr)
        return;
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    // Reads the pose back and replaces one half, so that the rotation target survives without a
    // full SetupD6.
    PxTransform pose = d6->getDrivePosition();
    pose.p = ToPx(m_TargetPosition);
    d6->setDrivePosition(pose);
}

void ConfigurableJoint::SetTargetRotation(const Quaternionf& rotation)
{
    // A rotation that is not finite is taken as the identity.
    m_TargetRotation = ConfigurableJointDetail::SaneRotation(rotation);
    if (m_Joint == nullptr)
        return;
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    PxTransform pose = d6->getDrivePosition();
    // Only the kit's copy is normalised; the stored rotation keeps the length it was given, and
    // the getter returns that.
    pose.q = ConfigurableJointDetail::KitRotation(m_TargetRotation);
    d6->setDrivePosition(pose);
}

void ConfigurableJoint::SetTargetVelocity(const Vector3f& velocity)
{
    if (RefuseNonFinite(!std::isnan(velocity.x) && !std::isnan(velocity.y) && !std::isnan(velocity.z),
                        "The target velocity"))
        return;
    m_TargetVelocity = ConfigurableJointDetail::ClampVector(velocity);
    if (m_Joint == nullptr)
        return;
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    PxVec3 linear, angular;
    // The kit sets both velocities in one call, so the angular one is read first and handed back
    // unchanged.
    d6->getDriveVelocity(linear, angular);
    d6->setDriveVelocity(ToPx(m_TargetVelocity), angular);
}

void ConfigurableJoint::SetTargetAngularVelocity(const Vector3f& velocity)
{
    if (RefuseNonFinite(!std::isnan(velocity.x) && !std::isnan(velocity.y) && !std::isnan(velocity.z),
                        "The target angular velocity"))
        return;
    m_TargetAngularVelocity = ConfigurableJointDetail::ClampVector(velocity);
    if (m_Joint == nullptr)
        return;
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    PxVec3 linear, angular;
    d6->getDriveVelocity(linear, angular);
    d6->setDriveVelocity(linear, ToPx(m_TargetAngularVelocity));
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    if (RefuseNonFinite(IsFinite(axis), "The secondary axis"))
        return;
    m_SecondaryAxis = axis;
    // The axis affects only the frames, so these are rebuilt and the parameters left alone. On an
    // inactive joint the value is just stored.
    if (IsActiveJoint() && m_Joint != nullptr)
        SetupAxes(1);
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool worldSpace)
{
    m_ConfiguredInWorldSpace = worldSpace;
    // Refresh would not be enough: the flag changes what CalculateGlobalHingeSpace returns, and
    // only Create goes on to the frames.
    Create();
}

void ConfigurableJoint::SetSwapBodies(bool swap)
{
    m_SwapBodies = swap;
    Create();
}

// ---- Stored form ----

template<class TransferFunction>
void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    JointTransferPre(transfer, true);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
    // The motions are stored as six named fields, not as an array, so the index order must stay
    // tied to these names.
    transfer.Transfer(m_Motions[0], "m_XMotion");
    transfer.Transfer(m_Motions[1], "m_YMotion");
    transfer.Transfer(m_Motions[2], "m_ZMotion");
    transfer.Transfer(m_Motions[3], "m_AngularXMotion");
    transfer.Transfer(m_Motions[4], "m_AngularYMotion");
    transfer.Transfer(m_Motions[5], "m_AngularZMotion");
    // The first layout kept a spring in each limit.
    const bool orvane4 = ReadsOrvane4Limits(transfer);
    if (orvane4)
    {
        SoftJointLimit_Orvane4 linear;
        transfer.Transfer(linear, "m_LinearLimit");
        // Splits the older limit in two. Limit 2, bounciness 0.5, spring 100 and damper 5 become a
        // spring of {100, 5} and a limit of {2, 0.5, 0}; the contact distance is 0 because that
        // layout has none.
        m_LinearLimitSpring = SoftJointLimitSpring{linear.spring, linear.damper};
        m_LinearLimit = SoftJointLimit{linear.limit, linear.bounciness, 0.0f};
    }
    else
    {
        transfer.Transfer(m_LinearLimitSpring, "m_LinearLimitSpring");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
    }
    TransferLimitPair(transfer, orvane4, "m_AngularXLimitSpring", "m_LowAngularXLimit", "m_HighAngularXLimit",
                      m_AngularXLimitSpring, m_LowAngularXLimit, m_HighAngularXLimit);
    TransferLimitPair(transfer, orvane4, "m_AngularYZLimitSpring", "m_AngularYLimit", "m_AngularZLimit",
                      m_AngularYZLimitSpring, m_AngularYLimit, m_AngularZLimit);
    transfer.Transfer(m_TargetPosition, "m_TargetPosition");
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation");
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(m_SwapBodies, "m_SwapBodies");
    // The two flags before this are single bytes, so the stream is padded before whatever follows.
    transfer.Align();
    JointTransferPost(transfer);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ConfigurableJoint)
