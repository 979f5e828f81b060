/*
 * Keeps a joint's twist, swing, spring and projection settings in its own fields and mirrors them
 * into a PhysX six-axis joint while one exists. The setters refuse or correct a value, store it,
 * and then write it to the kit joint if there is one, so settings made earlier wait in the fields.
 * Create makes the joint if needed and replays the stored limits and springs through those same
 * setters. The two limit writers read the kit's current limit, change their part and write it
 * back, so they rely on the fields being stored first. Loading and saving handle two layouts of
 * the limits.
 */
#include "Runtime/Dynamics/CharacterJoint.h"

#include "Platform/Physics3D/PxJoint.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

ORVANE_IMPLEMENT_OBJECT(CharacterJoint, false)

using namespace physx;

void RegisterClass_CharacterJoint()
{
    RegisterInitializeClassCallback(CharacterJoint::kClassID, &CharacterJoint::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void ConvertOrvane4LimitPair(const SoftJointLimit_Orvane4& low, const SoftJointLimit_Orvane4& high,
                             SoftJointLimit& lowOut, SoftJointLimit& highOut, SoftJointLimitSpring& spring)
{
    // The old records supply no contact distance here, so both limits get 0, which the limit
    // writers treat as not set.
    lowOut = SoftJointLimit{low.limit, low.bounciness, 0.0f};
    highOut = SoftJointLimit{high.limit, high.bounciness, 0.0f};
    // Spring and damper are chosen separately and may come from different records: low 5 and 1
    // with high 3 and 4 gives spring 5, damper 4.
    spring.spring = high.spring > low.spring ? high.spring : low.spring;
    spring.damper = high.damper > low.damper ? high.damper : low.damper;
}

CharacterJoint::CharacterJoint(MemLabelIdentifier label, ObjectCreationMode mode) : Joint(label, mode) {}

CharacterJoint::~CharacterJoint() = default;

void CharacterJoint::Reset()
{
    Super::Reset();
    m_TwistLimitSpring = SoftJointLimitSpring();
    m_SwingLimitSpring = SoftJointLimitSpring();
    m_LowTwistLimit = SoftJointLimit{-20.0f, 0.0f, 0.0f};
    m_HighTwistLimit = SoftJointLimit{70.0f, 0.0f, 0.0f};
    m_Swing1Limit = SoftJointLimit{40.0f, 0.0f, 0.0f};
    m_Swing2Limit = SoftJointLimit{40.0f, 0.0f, 0.0f};
    // The field initialisers leave both projection values at zero; the working defaults come from
    // here.
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_SwingAxis))
        m_SwingAxis = Vector3f(0.0f, 1.0f, 0.0f);
    // The two twist ends are corrected together because they must stay ordered; each swing limit
    // stands alone.
    EnforceTwistLimitConsistency(m_LowTwistLimit, m_HighTwistLimit);
    m_Swing1Limit = EnforceSwingLimitConsistency(m_Swing1Limit);
    m_Swing2Limit = EnforceSwingLimitConsistency(m_Swing2Limit);
    m_TwistLimitSpring = EnforceSoftJointLimitSpringConsistency(m_TwistLimitSpring);
    m_SwingLimitSpring = EnforceSoftJointLimitSpringConsistency(m_SwingLimitSpring);
    m_ProjectionDistance = ClampJointFloat(m_ProjectionDistance, 0.0f, kJointValueCeiling);
    m_ProjectionAngle = ClampJointFloat(m_ProjectionAngle, 0.0f, 180.0f);
}

void CharacterJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    axis = m_Axis;
    // A zero axis has no direction to normalise, so X stands in before the pair is made
    // orthonormal. The test is on the squared length, so very short axes are replaced as well.
    if (SqrMagnitude(axis) < Vector3f::epsilon)
        axis = Vector3f(1.0f, 0.0f, 0.0f);
    normal = m_SwingAxis;
    OrthoNormalize(&axis, &normal);
    const Transform& transform = GetGameObject().GetComponentTransform();
    // The anchor is a position and goes through the point transform; the two axes are directions
    // and must not pick up the object's position.
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(axis);
    normal = transform.TransformDirection(normal);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    // The condition passed is the one for accepting; a true result means the value was refused,
    // and the stored axis stays as it was.
    if (RefuseNonFinite(IsFinite(axis), "The swing axis"))
        return;
    m_SwingAxis = axis;
    if (IsActiveJoint() && m_Joint != nullptr)
        SetupAxes(1);
}

// ---- Limits ----

bool CharacterJoint::RefuseLimit(const SoftJointLimit& limit) const
{
    // All three numbers are tested before anything is stored, so a limit is taken whole or not at
    // all.
    return RefuseNonFinite(std::isfinite(limit.limit) && std::isfinite(limit.bounciness) &&
                               std::isfinite(limit.contactDistance),
                           "The limit");
}

void CharacterJoint::WriteTwistLimit(const SoftJointLimit& end)
{
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    PxJointAngularLimitPair pair = d6->getTwistLimit();
    pair.restitution = end.bounciness;
    // Both ends from the stored pair, which is ordered: writing one end against the other the
    // kit still holds could hand it a reversed pair, which it refuses.
    pair.lower = JointRadians(m_LowTwistLimit.limit);
    // Lower and upper must be set before the contact distance below, whose fallback is worked out
    // from both.
    pair.upper = JointRadians(m_HighTwistLimit.limit);
    const float start = end.contactDistance > 0.0f ? JointRadians(end.contactDistance) : 0.0f;
    pair.contactDistance = AngularContactDistance(start, PairContactFallback(pair.lower, pair.upper), end.bounciness);
    // Set on each write because an earlier write with equal ends may have left the axis locked.
    // Ends of 0 and 0 lock it; widening to 0 and 30 must free it again.
    d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLIMITED);
    d6->setTwistLimit(pair);
    if (pair.upper == pair.lower)
        d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLOCKED);
}

void CharacterJoint::WriteSwingLimit(int swing)
{
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    const SoftJointLimit& limit = swing == 1 ? m_Swing1Limit : m_Swing2Limit;
    // Starting from the kit's cone keeps the other swing's angle and the spring. Restitution and
    // contact distance are shared by both swings, so the limit written last decides them.
    PxJointLimitCone cone = d6->getSwingLimit();
    cone.restitution = limit.bounciness;
    // The kit's cone needs angles above zero, so a limit of 0 is written as a quarter turn and the
    // lock at the end holds the axis instead. A limit of 40 is simply converted to radians.
    const float angle = limit.limit == 0.0f ? std::numbers::pi_v<float> / 2.0f : JointRadians(limit.limit);
    (swing == 1 ? cone.yAngle : cone.zAngle) = angle;
    const float start = limit.contactDistance > 0.0f ? JointRadians(limit.contactDistance) : 0.0f;
    cone.contactDistance =
        AngularContactDistance(start, ConeContactFallback(cone.yAngle, cone.zAngle), limit.bounciness);
    const PxD6Axis::Enum axis = swing == 1 ? PxD6Axis::eSWING1 : PxD6Axis::eSWING2;
    d6->setMotion(axis, PxD6Motion::eLIMITED);
    d6->setSwingLimit(cone);
    if (limit.limit == 0.0f)
        d6->setMotion(axis, PxD6Motion::eLOCKED);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    if (RefuseLimit(limit))
        return;
    // Only the low end is assigned; the high end serves as the bound and keeps its value. The
    // store comes before the write, which reads both ends from the fields.
    m_LowTwistLimit = EnforceTwistLimitConsistencyDetail(limit, m_HighTwistLimit, false);
    if (m_Joint != nullptr)
        WriteTwistLimit(m_LowTwistLimit);
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    if (RefuseLimit(limit))
        return;
    m_HighTwistLimit = EnforceTwistLimitConsistencyDetail(m_LowTwistLimit, limit, true);
    if (m_Joint != nullptr)
        WriteTwistLimit(m_HighTwistLimit);
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    if (RefuseLimit(limit))
        return;
    m_Swing1Limit = EnforceSwingLimitConsistency(limit);
    if (m_Joint != nullptr)
        WriteSwingLimit(1);
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    if (RefuseLimit(limit))
        return;
    m_Swing2Limit = EnforceSwingLimitConsistency(limit);
    if (m_Joint != nullptr)
        WriteSwingLimit(2);
}

void CharacterJoint::SetTwistLimitSpring(const SoftJointLimitSpring& spring)
{
    if (RefuseNonFinite(std::isfinite(spring.spring) && std::isfinite(spring.damper), "The twist spring"))
        return;
    m_TwistLimitSpring = EnforceSoftJointLimitSpringConsistency(spring);
    if (m_Joint == nullptr)
        return;
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    // Reading the pair back keeps the limits and restitution already in the kit, so Create has to
    // write the limits before the springs.
    PxJointAngularLimitPair pair = d6->getTwistLimit();
    pair.stiffness = m_TwistLimitSpring.spring;
    pair.damping = m_TwistLimitSpring.damper;
    const float start = m_LowTwistLimit.contactDistance > 0.0f ? JointRadians(m_LowTwistLimit.contactDistance) : 0.0f;
    pair.contactDistance = AngularContactDistance(start, PairContactFallback(pair.lower, pair.upper), pair.restitution);
    d6->setTwistLimit(pair);
}

void CharacterJoint::SetSwingLimitSpring(const SoftJointLimitSpring& spring)
{
    if (RefuseNonFinite(std::isfinite(spring.spring) && std::isfinite(spring.damper), "The swing spring"))
        return;
    m_SwingLimitSpring = EnforceSoftJointLimitSpringConsistency(spring);
    if (m_Joint == nullptr)
        return;
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    PxJointLimitCone cone = d6->getSwingLimit();
    cone.stiffness = m_SwingLimitSpring.spring;
    cone.damping = m_SwingLimitSpring.damper;
    d6->setSwingLimit(cone);
}

// ---- Projection ----

void CharacterJoint::SetEnableProjection(bool enable)
{
    m_EnableProjection = enable;
    // The flag sits on the constraint, apart from the two tolerances, which can be set while
    // projection is off and matter once it is on.
    if (m_Joint != nullptr)
        m_Joint->getConstraint()->setFlag(PxConstraintFlag::ePROJECTION, enable);
}

void CharacterJoint::SetProjectionDistance(float distance)
{
    // Only NaN is refused here. An infinite distance passes and is brought into range by the
    // clamp.
    if (RefuseNonFinite(!std::isnan(distance), "The projection distance"))
        return;
    m_ProjectionDistance = ClampJointFloat(distance, 0.0f, kMaxFloat);
    if (m_Joint != nullptr)
        static_cast<PxD6Joint*>(m_Joint)->setProjectionLinearTolerance(m_ProjectionDistance);
}

void CharacterJoint::SetProjectionAngle(float angle)
{
    if (RefuseNonFinite(!std::isnan(angle), "The projection angle"))
        return;
    // An angle of 270 is stored as 180, and a negative one as 0.
    m_ProjectionAngle = ClampJointFloat(angle, 0.0f, 180.0f);
    if (m_Joint != nullptr)
        static_cast<PxD6Joint*>(m_Joint)->setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
}

// ---- Creation ----

void CharacterJoint::Create()
{
    // A joint that already exists is kept, and the code below only writes its settings again.
    if (m_Joint == nullptr && GetDynamicsSDK() != nullptr)
    {
        PxRigidActor* own = OwnActorForCreation();
        if (own == nullptr)
            return;
        PxRigidActor* connected = ConnectedActor();
        // A connection back to the joint's own actor is passed as null, which the kit takes as an
        // attachment to the world.
        m_Joint = PxD6JointCreate(*GetDynamicsSDK(), own, PxTransform(), connected != own ? connected : nullptr,
                                  PxTransform());
        if (m_Joint != nullptr && GetPvdVisualizeConstraints())
            m_Joint->getConstraint()->setFlag(PxConstraintFlag::eVISUALIZATION, true);
    }
    // Reached without a joint when there is no SDK or the kit declined to make one; the settings
    // stay in the fields.
    if (m_Joint == nullptr)
        return;
    MakeSafeForKit();
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    for (PxD6Axis::Enum axis : {PxD6Axis::eX, PxD6Axis::eY, PxD6Axis::eZ})
        d6->setMotion(axis, PxD6Motion::eLOCKED);
    // The kit starts a six-axis joint with its axes locked, so the turns have to be opened. The
    // limit setters below may lock one again for a zero swing or equal twist ends.
    for (PxD6Axis::Enum axis : {PxD6Axis::eTWIST, PxD6Axis::eSWING1, PxD6Axis::eSWING2})
        d6->setMotion(axis, PxD6Motion::eLIMITED);
    // These go straight from the fields, without the clamps of the setters, so they depend on the
    // fields having been put in order beforehand.
    d6->setProjectionLinearTolerance(m_ProjectionDistance);
    d6->setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    m_Joint->getConstraint()->setFlag(PxConstraintFlag::ePROJECTION, m_EnableProjection);
    // Replayed low before high and swing 1 before swing 2, so the shared restitution ends as that
    // of the high twist end and of swing 2.
    SetLowTwistLimit(m_LowTwistLimit);
    SetHighTwistLimit(m_HighTwistLimit);
    SetSwing1Limit(m_Swing1Limit);
    SetSwing2Limit(m_Swing2Limit);
    SetTwistLimitSpring(m_TwistLimitSpring);
    SetSwingLimitSpring(m_SwingLimitSpring);
    FinalizeCreate(false);
}

// ---- Stored form ----

template<class TransferFunction>
void CharacterJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version is declared before the limits are reached, because the choice of layout below
    // asks the transfer for it.
    transfer.SetVersion(2);
    JointTransferPre(transfer, true);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis");
    // The first layout kept a spring in each limit.
    const bool orvane4 = ReadsOrvane4Limits(transfer);
    TransferLimitPair(transfer, orvane4, "m_TwistLimitSpring", "m_LowTwistLimit", "m_HighTwistLimit",
                      m_TwistLimitSpring, m_LowTwistLimit, m_HighTwistLimit);
    TransferLimitPair(transfer, orvane4, "m_SwingLimitSpring", "m_Swing1Limit", "m_Swing2Limit", m_SwingLimitSpring,
                      m_Swing1Limit, m_Swing2Limit);
    transfer.Transfer(m_EnableProjection, "m_EnableProjection");
    // Pads after the single bool so that the floats behind it start aligned; the order of these
    // calls is the stored order.
    transfer.Align();
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    JointTransferPost(transfer);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(CharacterJoint)
