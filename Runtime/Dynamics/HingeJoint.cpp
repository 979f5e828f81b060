/*
 * Runs a hinge on one of two kit joints, turning the component's degrees into the kit's radians of
 * opposite sign. Create picks the kind from the spring and motor flags, builds through Rebuild,
 * lets the base's FinalizeCreate settle actors and frames, then records the pose that GetAngle
 * measures from. Setters store the value first and write to the kit only what the present kind
 * takes; the rest waits in the fields until WriteStateOnNewJoint puts it on a rebuilt joint.
 * m_SpringDriveActive is the wanted kind and IsSixAxis the actual one, and they can differ.
 */
#include "Runtime/Dynamics/HingeJoint.h"

#include "Platform/Physics3D/PxJoint.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ORVANE_IMPLEMENT_OBJECT(HingeJoint, false)

using namespace physx;

void RegisterClass_HingeJoint()
{
    RegisterInitializeClassCallback(HingeJoint::kClassID, &HingeJoint::RegisterClass, nullptr, nullptr, nullptr);
}

HingeJoint::HingeJoint(MemLabelIdentifier label, ObjectCreationMode mode) : Joint(label, mode)
{
    m_Limits.bounceMinVelocity = 0.2f;
}

HingeJoint::~HingeJoint() = default;

void HingeJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_Motor = EnforceJointMotorConsistency(m_Motor);
    m_Limits = EnforceJointLimitsConsistency(m_Limits);
    m_Spring = EnforceJointSpringConsistency(m_Spring);
}

// Asks the kit joint and not m_SpringDriveActive, because SetUseSpring(false) can leave a six-axis
// joint in place with its drive at zero. It is also false without a kit joint, so callers that
// then cast to the revolute type check m_Joint themselves.
bool HingeJoint::IsSixAxis() const
{
    return m_Joint != nullptr && m_Joint->getType() == PxJointType::eD6;
}

// ---- Kit writes ----

void HingeJoint::GetClampedLimits(float& lower, float& upper) const
{
    // The kit measures the turn the other way round.
    lower = -JointRadians(std::clamp(m_Limits.max, -177.0f, 177.0f));
    // Negation reverses the order, so max gives lower and min gives upper: a min of -30 and a max
    // of 200 become -177 and 30 degrees, in radians.
    upper = -JointRadians(std::clamp(m_Limits.min, -177.0f, 177.0f));
}

void HingeJoint::WriteJointLimits()
{
    float lower, upper;
    GetClampedLimits(lower, upper);
    PxJointAngularLimitPair pair(lower, upper);
    pair.restitution = m_Limits.bounciness;
    pair.bounceThreshold = m_Limits.bounceMinVelocity;
    pair.stiffness = pair.damping = 0.0f;
    // The distance is capped at the whole range: with limits of 0 and 20 degrees, 50 becomes 20.
    // std::clamp needs min not above max here.
    const float start = m_Limits.contactDistance > 0.0f
                            ? std::clamp(JointRadians(m_Limits.contactDistance), 0.0f, upper - lower)
                            : 0.0f;
    pair.contactDistance = AngularContactDistance(start, PairContactFallback(lower, upper), pair.restitution);
    if (IsSixAxis())
    {
        auto* d6 = static_cast<PxD6Joint*>(m_Joint);
        // Sets the twist limited or locked without looking at m_UseLimits, so with the limits off
        // WriteUseLimits has to follow.
        d6->setMotion(PxD6Axis::eTWIST, lower != upper ? PxD6Motion::eLIMITED : PxD6Motion::eLOCKED);
        d6->setTwistLimit(pair);
    }
    else
        static_cast<PxRevoluteJoint*>(m_Joint)->setLimit(pair);
    WakeupActors();
}

void HingeJoint::WriteUseLimits()
{
    if (IsSixAxis())
    {
        float lower, upper;
        GetClampedLimits(lower, upper);
        const PxD6Motion::Enum motion =
            !m_UseLimits ? PxD6Motion::eFREE : (lower != upper ? PxD6Motion::eLIMITED : PxD6Motion::eLOCKED);
        static_cast<PxD6Joint*>(m_Joint)->setMotion(PxD6Axis::eTWIST, motion);
    }
    else
        static_cast<PxRevoluteJoint*>(m_Joint)->setRevoluteJointFlag(PxRevoluteJointFlag::eLIMIT_ENABLED, m_UseLimits);
    WakeupActors();
}

void HingeJoint::WriteJointMotor()
{
    auto* revolute = static_cast<PxRevoluteJoint*>(m_Joint);
    // Callers make sure the kit joint is the revolute one, as the cast is unchecked.
    revolute->setDriveVelocity(-JointRadians(m_Motor.targetVelocity));
    revolute->setDriveForceLimit(m_Motor.force);
    revolute->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_FREESPIN, m_Motor.freeSpin != 0);
    WakeupActors();
}

void HingeJoint::WriteJointSpring()
{
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    if (m_SpringDriveActive)
    {
        d6->setDrive(PxD6Drive::eTWIST, PxD6JointDrive(m_Spring.spring, m_Spring.damper, kMaxFloat));
        // A quaternion holds half the angle, here about X, the twist axis. A target of 90 degrees
        // gives a half of -45, so x is about -0.707 and w about 0.707.
        const float half = -JointRadians(m_Spring.targetPosition) / 2.0f;
        d6->setDrivePosition(PxTransform(PxVec3(), PxQuat(std::sin(half), 0.0f, 0.0f, std::cos(half))));
    }
    else
        d6->setDrive(PxD6Drive::eTWIST, PxD6JointDrive(0.0f, 0.0f, kMaxFloat));
    WakeupActors();
}

// ---- Building ----

void HingeJoint::GetLocalFrames(PxTransform& f0, PxTransform& f1) const
{
    f0 = f1 = PxTransform();
    if (m_Joint == nullptr)
        return;
    f0 = m_Joint->getLocalPose(PxJointActorIndex::eACTOR0);
    f1 = m_Joint->getLocalPose(PxJointActorIndex::eACTOR1);
}

void HingeJoint::ReleaseAndCreateJoint()
{
    PxRigidActor* old[2] = {nullptr, nullptr};
    if (m_Joint != nullptr)
    {
        // The actors are read before the release, since the comparison below needs them when the
        // joint is gone.
        m_Joint->getActors(old[0], old[1]);
        m_Joint->release();
        m_Joint = nullptr;
    }
    PxRigidActor* a0 = OwnActorForCreation();
    if (a0 == nullptr)
        return;
    PxRigidActor* a1 = ConnectedActor();
    if (a1 == a0)
        a1 = nullptr;
    if (m_SpringDriveActive)
    {
        PxD6Joint* d6 = PxD6JointCreate(*GetDynamicsSDK(), a0, PxTransform(), a1, PxTransform());
        m_Joint = d6;
        if (d6 != nullptr)
        {
            for (PxD6Axis::Enum axis : {PxD6Axis::eX, PxD6Axis::eY, PxD6Axis::eZ, PxD6Axis::eSWING1, PxD6Axis::eSWING2})
                d6->setMotion(axis, PxD6Motion::eLOCKED);
            d6->setMotion(PxD6Axis::eTWIST, m_UseLimits ? PxD6Motion::eLIMITED : PxD6Motion::eFREE);
        }
    }
    else
        m_Joint = PxRevoluteJointCreate(*GetDynamicsSDK(), a0, PxTransform(), a1, PxTransform());
    if (m_Joint == nullptr)
        return;
    // Carried-over frames are relative to the old actors. If either actor differs, as on a first
    // creation with an own actor, the next FinalizeCreate must compute the frames afresh.
    if (old[0] != a0 || old[1] != a1)
        m_AxesDirty = true;
    WakeupActors();
}

void HingeJoint::WriteStateOnNewJoint(const PxTransform& f0, const PxTransform& f1)
{
    WriteUseLimits();
    if (m_UseLimits)
        WriteJointLimits();
    if (m_SpringDriveActive)
        WriteJointSpring();
    if (m_UseMotor && !IsSixAxis())
    {
        static_cast<PxRevoluteJoint*>(m_Joint)->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_ENABLED, true);
        WakeupActors();
    }
    // The motor's values are written even with the motor off, so that SetUseMotor only has to flip
    // the drive flag on a revolute joint.
    if (!IsSixAxis())
        WriteJointMotor();
    m_Joint->setLocalPose(PxJointActorIndex::eACTOR0, f0);
    m_Joint->setLocalPose(PxJointActorIndex::eACTOR1, f1);
    WakeupActors();
}

void HingeJoint::Rebuild()
{
    // The frames are saved before the old joint is released; without an old joint both are
    // identity.
    PxTransform f0, f1;
    GetLocalFrames(f0, f1);
    ReleaseAndCreateJoint();
    if (m_Joint != nullptr)
        WriteStateOnNewJoint(f0, f1);
}

void HingeJoint::Create()
{
    // With both flags set the motor wins and the spring stays idle.
    m_SpringDriveActive = m_UseSpring && !m_UseMotor;
    if (GetDynamicsSDK() == nullptr)
        return;
    Rebuild();
    if (m_Joint == nullptr)
        return;
    FinalizeCreate(false);
    PxRigidActor* a0 = nullptr;
    PxRigidActor* a1 = nullptr;
    m_Joint->getActors(a0, a1);
    const Quaternionf q0 = a0 != nullptr ? FromPx(a0->getGlobalPose().q) : Quaternionf::identity;
    const Quaternionf q1 = a1 != nullptr ? FromPx(a1->getGlobalPose().q) : Quaternionf::identity;
    // Taken after FinalizeCreate, which may change the actors. Each Create that gets this far
    // therefore makes the current pose the new zero of GetAngle.
    m_InitialRelativeRotation = q1 * Inverse(q0);
}

// ---- Settings ----

void HingeJoint::SetMotor(const JointMotor& motor)
{
    if (RefuseNonFinite(std::isfinite(motor.targetVelocity) && std::isfinite(motor.force), "The motor"))
        return;
    m_Motor = EnforceJointMotorConsistency(motor);
    if (m_Joint != nullptr && !IsSixAxis())
        WriteJointMotor();
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    if (RefuseNonFinite(std::isfinite(limits.min) && std::isfinite(limits.max) && std::isfinite(limits.bounciness) &&
                            std::isfinite(limits.bounceMinVelocity) && std::isfinite(limits.contactDistance),
                        "The limits"))
        return;
    m_Limits = EnforceJointLimitsConsistency(limits);
    if (m_Joint == nullptr)
        return;
    // The order matters on a six-axis joint: WriteJointLimits would leave the twist limited even
    // with the limits off.
    WriteJointLimits();
    WriteUseLimits();
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    if (RefuseNonFinite(std::isfinite(spring.spring) && std::isfinite(spring.damper) &&
                            std::isfinite(spring.targetPosition),
                        "The spring"))
        return;
    m_Spring = EnforceJointSpringConsistency(spring);
    if (IsSixAxis())
        WriteJointSpring();
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use;
    if (m_Joint != nullptr)
        WriteUseLimits();
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use;
    m_SpringDriveActive = m_UseSpring && !use;
    if (m_Joint == nullptr)
        return;
    // Turning the motor on replaces a six-axis joint by a revolute one; turning it off rebuilds
    // only if the spring now takes over. Otherwise the drive flag is enough.
    if (use != m_SpringDriveActive && KindMismatch())
        Rebuild();
    else if (!IsSixAxis())
    {
        static_cast<PxRevoluteJoint*>(m_Joint)->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_ENABLED, use);
        WakeupActors();
    }
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use;
    m_SpringDriveActive = use && !m_UseMotor;
    if (m_Joint == nullptr)
        return;
    // With motor and spring both off the flags are equal, so there is no rebuild: the six-axis
    // joint stays and WriteJointSpring zeroes its drive. Turning the spring on again then finds
    // the right kind already there.
    if (m_UseMotor != m_SpringDriveActive && KindMismatch())
        Rebuild();
    else if (IsSixAxis())
        WriteJointSpring();
}

// ---- Read-outs ----

float HingeJoint::GetAngle() const
{
    if (m_Joint == nullptr)
        return 0.0f;
    PxRigidActor* a0 = nullptr;
    PxRigidActor* a1 = nullptr;
    m_Joint->getActors(a0, a1);
    const Quaternionf q0 = a0 != nullptr ? FromPx(a0->getGlobalPose().q) : Quaternionf::identity;
    const Quaternionf q1 = a1 != nullptr ? FromPx(a1->getGlobalPose().q) : Quaternionf::identity;
    // In the creation pose the product cancels to identity. If the own body has since turned by R
    // in world space and the other has not, the result is R.
    const Quaternionf r = q0 * Inverse(q1) * m_InitialRelativeRotation;
    constexpr float kEpsilon = 1e-8f;
    const Vector3f v(r.x, r.y, r.z);
    const float length = Magnitude(v);
    float angle = 0.0f;
    Vector3f axis(1.0f, 0.0f, 0.0f);
    if (length * length >= kEpsilon * kEpsilon)
    {
        axis = v / length;
        angle = std::fabs(r.w) < kEpsilon ? std::numbers::pi_v<float> : 2.0f * std::atan2(length, r.w);
    }
    float degrees = angle * (180.0f / std::numbers::pi_v<float>);
    // The angle so far lies in 0 to 360 degrees about whichever way the rotation axis points. A
    // turn of -30 arrives as 30 about the opposite axis, becomes 330 here and -30 below; a zero
    // turn that becomes 360 ends at 0.
    if (Dot(axis, RotateVectorByQuat(q0, m_Axis)) < 0.0f)
        degrees = 360.0f - degrees;
    if (degrees > 180.0f)
        degrees -= 360.0f;
    return degrees;
}

float HingeJoint::GetVelocity() const
{
    if (m_Joint == nullptr)
        return 0.0f;
    PxRigidActor* a0 = nullptr;
    PxRigidActor* a1 = nullptr;
    m_Joint->getActors(a0, a1);
    // The world (null) and static actors fail the cast and count as not turning.
    const auto* d0 = dynamic_cast<PxRigidDynamic*>(a0);
    const auto* d1 = dynamic_cast<PxRigidDynamic*>(a1);
    const Vector3f w0 = d0 != nullptr ? FromPx(d0->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f w1 = d1 != nullptr ? FromPx(d1->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
    const Quaternionf q0 = a0 != nullptr ? FromPx(a0->getGlobalPose().q) : Quaternionf::identity;
    return Dot(w0 - w1, RotateVectorByQuat(q0, m_Axis)) * (180.0f / std::numbers::pi_v<float>);
}

// ---- Stored form ----

template<class TransferFunction>
void HingeJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    JointTransferPre(transfer, true);
    transfer.Transfer(m_UseSpring, "m_UseSpring");
    // A lone bool is followed by an alignment, so the structure after it starts on an aligned
    // offset.
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_UseMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(m_UseLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    JointTransferPost(transfer);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(HingeJoint)
