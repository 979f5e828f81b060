#include "Platform/Physics3D/SixAxisConstraint.h"

#include "Platform/Physics3D/KitMirror.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace physx::jointkit
{
// Named: the kit's sources are compiled together, and their unnamed helpers share one scope.
namespace sixaxis
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kLargeImpulse = 1e30f;
// Springs softer than this (see the spring rows) are taken explicitly.
constexpr float kMostImplicitSoftness = 0.7f;

// A relative rotation as a twist about x, then a swing about an axis in the y-z plane: the
// twist's angle and the swing's angles about y and z as the cone measures them (four times the
// arctangent of the quarter-angle tangent).
struct SwingTwist
{
    float twist = 0.0f, swingY = 0.0f, swingZ = 0.0f;
};

SwingTwist Decompose(btQuaternion q)
{
    if (q.w() < 0.0f)
        q = -q;
    const float twistLength = std::sqrt(q.x() * q.x() + q.w() * q.w());
    const btQuaternion twist = twistLength > 1e-9f ? btQuaternion(q.x() / twistLength, 0.0f, 0.0f, q.w() / twistLength)
                                                   : btQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    btQuaternion swing = q * twist.inverse();
    if (swing.w() < 0.0f)
        swing = -swing;
    SwingTwist angles;
    angles.twist = 2.0f * std::atan2(twist.x(), twist.w());
    angles.swingY = 4.0f * std::atan2(swing.y(), 1.0f + swing.w());
    angles.swingZ = 4.0f * std::atan2(swing.z(), 1.0f + swing.w());
    return angles;
}

float WrapAngle(float angle)
{
    while (angle > kPi)
        angle -= 2.0f * kPi;
    while (angle <= -kPi)
        angle += 2.0f * kPi;
    return angle;
}

bool Acts(const PxD6JointDrive& drive)
{
    return drive.stiffness > 0.0f || drive.damping > 0.0f;
}

bool Soft(const PxJointLimitParameters& limit)
{
    return limit.stiffness > 0.0f || limit.damping > 0.0f;
}
} // namespace sixaxis

SixAxisConstraint::SixAxisConstraint(const PxD6Joint& joint, btRigidBody& a, btRigidBody& b,
                                     const btTransform& frameA, const btTransform& frameB, float step)
    : btTypedConstraint(D6_CONSTRAINT_TYPE, a, b), m_Joint(joint), m_FrameA(frameA), m_FrameB(frameB), m_Step(step)
{
}

SixAxisConstraint::Row& SixAxisConstraint::AddRow()
{
    // Every kind of row is added at most once per axis, which the array holds.
    Row& row = m_Rows[m_RowCount++];
    row = Row();
    return row;
}

void SixAxisConstraint::FinishRow(Row& row) const
{
    const btVector3& n = row.linear;
    const float k = (m_rbA.getInvMass() + m_rbB.getInvMass()) * n.length2() +
                    row.angularA.dot(m_rbA.getInvInertiaTensorWorld() * row.angularA) +
                    row.angularB.dot(m_rbB.getInvInertiaTensorWorld() * row.angularB);
    row.mass = k > 0.0f ? 1.0f / k : 0.0f;
    row.speed = n.dot(m_rbB.getLinearVelocity() - m_rbA.getLinearVelocity()) +
                row.angularA.dot(m_rbA.getAngularVelocity()) + row.angularB.dot(m_rbB.getAngularVelocity());
}

void SixAxisConstraint::AddLinear(const btVector3& direction, RowKind kind, float error)
{
    Row& row = AddRow();
    row.linear = direction;
    // Body B is pushed at frame 1's origin, body A at the point of A over it along the axes that
    // are not locked: frame 0's origin moved by the offset along those. Pushing A at frame 1's
    // origin too would lengthen A's lever by every locked axis's error, and where the solver
    // leaves a gap (a long swinging chain) the row then spins A ever faster to close it, until the
    // chain blows up.
    row.angularA = -(m_PointA - m_ComA).cross(direction);
    row.angularB = (m_PointB - m_ComB).cross(direction);
    row.kind = kind;
    row.error = error;
    FinishRow(row);
}

void SixAxisConstraint::AddAngular(const btVector3& axis, RowKind kind, float error)
{
    Row& row = AddRow();
    row.angularA = -axis;
    row.angularB = axis;
    row.kind = kind;
    row.error = error;
    FinishRow(row);
}

void SixAxisConstraint::AddLimit(bool linear, const btVector3& direction, float past,
                                 const PxJointLimitParameters& limit)
{
    const int before = m_RowCount;
    if (sixaxis::Soft(limit))
    {
        if (past <= 0.0f)
            return;
        if (linear)
            AddLinear(direction, RowKind::eSPRING, -past);
        else
            AddAngular(direction, RowKind::eSPRING, -past);
        Row& row = m_Rows[before];
        row.stiffness = limit.stiffness;
        row.damping = limit.damping;
        row.maxForce = std::numeric_limits<float>::max();
        row.pushOnly = true;
        return;
    }
    if (linear)
        AddLinear(direction, RowKind::eLIMIT, past);
    else
        AddAngular(direction, RowKind::eLIMIT, past);
    // Engaged within the contact distance, or when this step's speed would carry it past.
    const Row& row = m_Rows[before];
    if (past <= -limit.contactDistance && past + row.speed * m_Step <= 0.0f)
        m_RowCount = before;
}

void SixAxisConstraint::AddDrive(bool linear, const btVector3& direction, float error, float velocity,
                                 const PxD6JointDrive& drive)
{
    if (!sixaxis::Acts(drive))
        return;
    const int before = m_RowCount;
    if (linear)
        AddLinear(direction, RowKind::eSPRING, error);
    else
        AddAngular(direction, RowKind::eSPRING, error);
    Row& row = m_Rows[before];
    row.velocity = velocity;
    row.stiffness = drive.stiffness;
    row.damping = drive.damping;
    row.maxForce = drive.forceLimit;
    if ((drive.flags & PxD6JointDriveFlag::eACCELERATION) != 0)
    {
        row.stiffness *= row.mass;
        row.damping *= row.mass;
        row.maxForce *= row.mass;
    }
}

void SixAxisConstraint::Measure()
{
    using sixaxis::Acts;
    using sixaxis::Decompose;
    using sixaxis::SwingTwist;
    m_RowCount = 0;
    const btTransform frameA = m_rbA.getWorldTransform() * m_FrameA;
    const btTransform frameB = m_rbB.getWorldTransform() * m_FrameB;
    m_PointB = frameB.getOrigin();
    m_ComA = m_rbA.getCenterOfMassPosition();
    m_ComB = m_rbB.getCenterOfMassPosition();
    const btMatrix3x3& basis = frameA.getBasis();
    const btVector3 axes[3] = {basis.getColumn(0), basis.getColumn(1), basis.getColumn(2)};
    const btVector3 offset = basis.transpose() * (frameB.getOrigin() - frameA.getOrigin());
    // The point of A that the linear rows push: frame 0's origin with the offset along the axes
    // that are not locked.
    m_PointA = frameA.getOrigin();
    PxD6Motion::Enum motion[PxD6Axis::eCOUNT];
    for (PxU32 axis = 0; axis < PxD6Axis::eCOUNT; ++axis)
        motion[axis] = m_Joint.getMotion(static_cast<PxD6Axis::Enum>(axis));
    const PxTransform pose = m_Joint.getDrivePosition();
    PxVec3 linearVelocity, angularVelocity;
    m_Joint.getDriveVelocity(linearVelocity, angularVelocity);
    const btVector3 targetOffset = ToBullet(pose.p), targetVelocity = ToBullet(linearVelocity);

    // Linear axes: the locked held, the limited within the one extent together, the others
    // driven.
    btVector3 limited(0, 0, 0);
    int firstLimited = -1;
    for (int k = 0; k < 3; ++k)
        if (motion[k] != PxD6Motion::eLOCKED)
            m_PointA += offset[k] * axes[k];
    for (int k = 0; k < 3; ++k)
    {
        if (motion[k] == PxD6Motion::eLOCKED)
            AddLinear(axes[k], RowKind::eHOLD, -offset[k]);
        else if (motion[k] == PxD6Motion::eLIMITED)
        {
            limited += offset[k] * axes[k];
            if (firstLimited < 0)
                firstLimited = k;
        }
    }
    if (firstLimited >= 0)
    {
        const PxJointLinearLimit& extent = m_Joint.getLinearLimit();
        const float length = limited.length();
        const btVector3 direction = length > 1e-6f ? limited / length : axes[firstLimited];
        AddLimit(true, direction, length - extent.value, extent);
    }
    for (int k = 0; k < 3; ++k)
        if (motion[k] != PxD6Motion::eLOCKED)
            AddDrive(true, axes[k], targetOffset[k] - offset[k], targetVelocity[k],
                     m_Joint.getDrive(static_cast<PxD6Drive::Enum>(k)));

    // The angular axes, measured only when something acts on them.
    const PxD6Motion::Enum twistMotion = motion[PxD6Axis::eTWIST];
    const PxD6Motion::Enum swingY = motion[PxD6Axis::eSWING1];
    const PxD6Motion::Enum swingZ = motion[PxD6Axis::eSWING2];
    const PxD6JointDrive slerp = m_Joint.getDrive(PxD6Drive::eSLERP);
    const PxD6JointDrive twistDrive = m_Joint.getDrive(PxD6Drive::eTWIST);
    const PxD6JointDrive swingDrive = m_Joint.getDrive(PxD6Drive::eSWING);
    if (twistMotion == PxD6Motion::eFREE && swingY == PxD6Motion::eFREE && swingZ == PxD6Motion::eFREE &&
        !Acts(slerp) && !Acts(twistDrive) && !Acts(swingDrive))
        return;
    const btQuaternion relative = frameA.getRotation().inverse() * frameB.getRotation();
    const SwingTwist now = Decompose(relative);
    // The twist's rate is ω · (x0 + x1) / (1 + x0 · x1) for the relative turning speed ω and
    // the frames' x axes (the swing, the shortest turn from x0 to x1, turns the twist too when it
    // changes direction), so that is the twist rows' axis. Swing rows turn about axes across
    // x0 + x1, which leave the twist as it is: the swing and twist rows do not fight.
    const btVector3 x0 = axes[0], x1 = frameB.getBasis().getColumn(0);
    const btVector3 twistAxis = (x0 + x1) / std::max(1.0f + x0.dot(x1), 1e-3f);
    const btVector3 between = (x0 + x1).length2() > 1e-12f ? (x0 + x1).normalized() : x0;
    const auto across = [&](const btVector3& axis)
    {
        const btVector3 v = axis - axis.dot(between) * between;
        const float length = v.length();
        return length > 1e-6f ? v / length : axis;
    };
    const btVector3 swingAxisY = across(axes[1]), swingAxisZ = across(axes[2]);

    // The twist: held, or at the nearer end of its pair.
    if (twistMotion == PxD6Motion::eLOCKED)
        AddAngular(twistAxis, RowKind::eHOLD, -now.twist);
    else if (twistMotion == PxD6Motion::eLIMITED)
    {
        const PxJointAngularLimitPair& pair = m_Joint.getTwistLimit();
        if (now.twist > 0.5f * (pair.lower + pair.upper))
            AddLimit(false, twistAxis, now.twist - pair.upper, pair);
        else
            AddLimit(false, -twistAxis, pair.lower - now.twist, pair);
    }

    // The swings: held, within the elliptical cone, or one within its symmetric pair.
    if (swingY == PxD6Motion::eLOCKED)
        AddAngular(swingAxisY, RowKind::eHOLD, -now.swingY);
    if (swingZ == PxD6Motion::eLOCKED)
        AddAngular(swingAxisZ, RowKind::eHOLD, -now.swingZ);
    const PxJointLimitCone& cone = m_Joint.getSwingLimit();
    if (swingY == PxD6Motion::eLIMITED && swingZ == PxD6Motion::eLIMITED)
    {
        // In quarter-angle tangents the cone is the ellipse (u / a)² + (v / b)² = 1.
        const float u = std::tan(0.25f * now.swingY), v = std::tan(0.25f * now.swingZ);
        const float a = std::tan(0.25f * cone.yAngle), b = std::tan(0.25f * cone.zAngle);
        const float radius = std::sqrt((u * u) / (a * a) + (v * v) / (b * b));
        if (radius > 1e-6f)
        {
            // The row turns along the ellipse's outward normal; how far past is measured from
            // the point of the ellipse on the way out, in angle.
            float nu = u / (a * a), nv = v / (b * b);
            const float normalLength = std::sqrt(nu * nu + nv * nv);
            nu /= normalLength;
            nv /= normalLength;
            const float pastInTangents = (u * nu + v * nv) * (1.0f - 1.0f / radius);
            const float past = pastInTangents * 4.0f / (1.0f + u * u + v * v);
            AddLimit(false, across(nu * axes[1] + nv * axes[2]), past, cone);
        }
    }
    else if (swingY == PxD6Motion::eLIMITED)
        AddLimit(false, (now.swingY >= 0.0f ? 1.0f : -1.0f) * swingAxisY, std::fabs(now.swingY) - cone.yAngle, cone);
    else if (swingZ == PxD6Motion::eLIMITED)
        AddLimit(false, (now.swingZ >= 0.0f ? 1.0f : -1.0f) * swingAxisZ, std::fabs(now.swingZ) - cone.zAngle, cone);

    // Angular drives towards the drive pose and velocity.
    const btVector3 targetSpin = ToBullet(angularVelocity);
    const btQuaternion target(pose.q.x, pose.q.y, pose.q.z, pose.q.w);
    if (Acts(slerp))
    {
        // The shortest turn from the relative rotation to the target, in frame 0's axes.
        btQuaternion turn = target * relative.inverse();
        if (turn.w() < 0.0f)
            turn = -turn;
        const btVector3 vector(turn.x(), turn.y(), turn.z());
        const float sine = vector.length();
        const btVector3 rotation =
            sine > 1e-9f ? vector * (2.0f * std::atan2(sine, turn.w()) / sine) : btVector3(0, 0, 0);
        for (int k = 0; k < 3; ++k)
            AddDrive(false, axes[k], rotation[k], targetSpin[k], slerp);
    }
    else
    {
        const SwingTwist goal = Decompose(target);
        if (twistMotion != PxD6Motion::eLOCKED)
            AddDrive(false, twistAxis, sixaxis::WrapAngle(goal.twist - now.twist), targetSpin.x(),
                     twistDrive);
        if (swingY != PxD6Motion::eLOCKED)
            AddDrive(false, swingAxisY, goal.swingY - now.swingY, targetSpin.y(), swingDrive);
        if (swingZ != PxD6Motion::eLOCKED)
            AddDrive(false, swingAxisZ, goal.swingZ - now.swingZ, targetSpin.z(), swingDrive);
    }
}

void SixAxisConstraint::getInfo1(btConstraintInfo1* info)
{
    Measure();
    info->m_numConstraintRows = m_RowCount;
    info->nub = 0;
}

void SixAxisConstraint::getInfo2(btConstraintInfo2* info)
{
    const float h = 1.0f / info->fps;
    for (int i = 0; i < m_RowCount; ++i)
    {
        const Row& row = m_Rows[i];
        const int at = i * info->rowskip;
        for (int k = 0; k < 3; ++k)
        {
            info->m_J1linearAxis[at + k] = -row.linear[k];
            info->m_J1angularAxis[at + k] = row.angularA[k];
            info->m_J2linearAxis[at + k] = row.linear[k];
            info->m_J2angularAxis[at + k] = row.angularB[k];
        }
        switch (row.kind)
        {
        case RowKind::eHOLD:
            info->m_constraintError[at] = info->fps * info->erp * row.error;
            break;
        case RowKind::eLIMIT:
            // Inside, the speed towards the limit is capped so that the limit is reached, not
            // passed; past it, the row pulls back. It only ever pushes back.
            info->m_constraintError[at] = -info->fps * (row.error < 0.0f ? 1.0f : info->erp) * row.error;
            info->m_lowerLimit[at] = -SIMD_INFINITY;
            info->m_upperLimit[at] = 0.0f;
            break;
        case RowKind::eSPRING:
        {
            // The spring's impulse over the step is λ = h (k (e − h v') + c (w − v')) for the
            // speed v' after it, so v' = (k e + c w) / (h k + c) − λ s / m with the softness
            // s = m / (h² k + h c) on the row's mass m. Bullet's solver holds a row at
            // v' = error − cfm λ / m, so a stiff spring is solved with every other push on the
            // bodies as that; but its iteration converges only for cfm well below 1. A softer
            // spring is stable taken explicitly, as the impulse of the speed it has now.
            const float maxImpulse = std::min(row.maxForce * h, sixaxis::kLargeImpulse);
            const float softness = row.mass / (h * h * row.stiffness + h * row.damping);
            if (softness < sixaxis::kMostImplicitSoftness)
            {
                info->m_constraintError[at] =
                    (row.stiffness * row.error + row.damping * row.velocity) / (h * row.stiffness + row.damping);
                info->cfm[at] = softness;
                info->m_lowerLimit[at] = -maxImpulse;
                info->m_upperLimit[at] = row.pushOnly ? 0.0f : maxImpulse;
                break;
            }
            float impulse = h * (row.stiffness * row.error + row.damping * (row.velocity - row.speed));
            impulse = std::clamp(impulse, -maxImpulse, maxImpulse);
            if (row.pushOnly)
                impulse = std::min(impulse, 0.0f);
            info->m_constraintError[at] = 0.0f;
            info->m_lowerLimit[at] = info->m_upperLimit[at] = impulse;
            break;
        }
        }
    }
}
} // namespace physx::jointkit
