// The rigid body's forces, torques, explosions, velocities, teleports and kinematic moves,
// closest point and root motion. Every call reaches the kit at once; nothing is buffered.
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/RigidbodyInterpolation.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace physx;

namespace RigidbodyForcesDetail
{
namespace
{
// Lower limit for an explosion's radius and for the length of a vector before it is divided by
// that length.
constexpr float kVectorEpsilon = 1e-5f;

// The engine's modes 0 force, 1 impulse, 2 velocity change, 5 acceleration; 3, 4 and others
// are force.
PxForceMode::Enum KitMode(int mode)
{
    switch (mode)
    {
    case 1:
        return PxForceMode::eIMPULSE;
    case 2:
        return PxForceMode::eVELOCITY_CHANGE;
    case 5:
        return PxForceMode::eACCELERATION;
    default:
        return PxForceMode::eFORCE;
    }
}

// The linear operations hand the kit force or impulse only, scaled by the stored mass.
void ModeToForceOrImpulse(const Vector3f& force, int mode, float mass, Vector3f& vector, PxForceMode::Enum& kit)
{
    // The kit's local-force and force-at-position helpers take only force and impulse, so the mass
    // goes into the vector here. With mass 2, an acceleration of 3 becomes a force of 6, and a
    // velocity change of 3 becomes an impulse of 6. The other two modes pass through unscaled.
    kit = KitMode(mode);
    vector = force;
    if (kit == PxForceMode::eACCELERATION)
    {
        vector = force * mass;
        kit = PxForceMode::eFORCE;
    }
    else if (kit == PxForceMode::eVELOCITY_CHANGE)
    {
        vector = force * mass;
        kit = PxForceMode::eIMPULSE;
    }
}

// Exact test, without tolerance. The callers return early on zero because their kit calls also
// wake the body, so a script adding a zero force each frame would keep it from sleeping.
bool IsZero(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Finite, and of unit length within 1 %.
bool IsSane(const Quaternionf& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    // A length of 1.005 passes and 1.02 does not; the zero quaternion is refused as well. The
    // callers pass an accepted rotation on as it is, without normalising it.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return std::fabs(length - 1.0f) < 0.01f;
}
} // namespace
} // namespace RigidbodyForcesDetail
using namespace RigidbodyForcesDetail;

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // Tested before the actor and the kinematic state, so a bad value is reported even for a body
    // that would ignore the force. The velocity and pose setters test the actor first and stay
    // silent without one.
    if (RefuseNonFinite(IsFinite(force), "The force"))
        return;
    // The kit accepts forces only on an actor that is in a scene, and not on a kinematic one.
    if (!m_IsInScene || m_Actor == nullptr || IsZero(force) || m_IsKinematic)
        return;
    Vector3f vector;
    PxForceMode::Enum kit;
    ModeToForceOrImpulse(force, mode, m_Mass, vector, kit);
    m_Actor->addForce(ToPx(vector), kit, true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    if (RefuseNonFinite(IsFinite(force), "The force"))
        return;
    if (!m_IsInScene || m_Actor == nullptr || IsZero(force) || m_IsKinematic)
        return;
    Vector3f vector;
    PxForceMode::Enum kit;
    ModeToForceOrImpulse(force, mode, m_Mass, vector, kit);
    // Applied at the centre of mass in the actor's own frame, so the force follows the body's
    // rotation and adds no torque.
    PxRigidBodyExt::addLocalForceAtLocalPos(*m_Actor, ToPx(vector), m_Actor->getCMassLocalPose().p, kit, true);
}

void Rigidbody::AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode)
{
    if (RefuseNonFinite(IsFinite(force) && IsFinite(position), "The force"))
        return;
    if (!m_IsInScene || m_Actor == nullptr || IsZero(force) || m_IsKinematic)
        return;
    Vector3f vector;
    PxForceMode::Enum kit;
    ModeToForceOrImpulse(force, mode, m_Mass, vector, kit);
    // The position is in world space; a line of force that misses the centre of mass also turns
    // the body.
    PxRigidBodyExt::addForceAtPos(*m_Actor, ToPx(vector), ToPx(position), kit, true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (RefuseNonFinite(IsFinite(torque), "The torque"))
        return;
    if (!m_IsInScene || m_Actor == nullptr || IsZero(torque) || m_IsKinematic)
        return;
    // Acceleration and velocity change reach the kit as such: it scales them by the inertia.
    m_Actor->addTorque(ToPx(torque), KitMode(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (RefuseNonFinite(IsFinite(torque), "The torque"))
        return;
    if (!m_IsInScene || m_Actor == nullptr || IsZero(torque) || m_IsKinematic)
        return;
    // Turned into world axes by the actor's current rotation. The engine's mode is handed on, not
    // the kit's, since AddTorque converts it itself.
    AddTorque(RotateVectorByQuat(FromPx(m_Actor->getGlobalPose().q), torque), mode);
}

void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier,
                                  int mode)
{
    if (RefuseNonFinite(std::isfinite(force) && IsFinite(position) && std::isfinite(radius) &&
                            std::isfinite(upwardsModifier),
                        "The explosion"))
        return;
    if (!m_IsInScene || m_Actor == nullptr)
        return;
    // Lowering the centre tilts the push upwards: with a modifier of 2, an explosion at height 1
    // pushes as if from height -1. Only the direction and the point of application use this
    // centre.
    const Vector3f centre(position.x, position.y - upwardsModifier, position.z);
    Vector3f closest;
    float sqrDistance;
    // This distance, from the true position, drives the falloff. The second query replaces the
    // closest point but drops its own distance, so the modifier does not weaken the explosion.
    ClosestPointOnBounds(position, closest, sqrDistance);
    if (upwardsModifier != 0.0f)
    {
        float ignored;
        ClosestPointOnBounds(centre, closest, ignored);
    }
    // Linear from full force at distance 0 to none at the radius: at distance 2.5 with radius 10
    // the factor is 0.75, so a force of 400 becomes 300. Beyond the radius the factor is 0 and
    // AddForceAtPosition drops the zero vector. A radius of nearly zero or less means full force
    // at any distance.
    const float falloff =
        radius > kVectorEpsilon ? 1.0f - std::min(1.0f, std::max(0.0f, std::sqrt(sqrDistance) / radius)) : 1.0f;
    // Up is the last resort, kept when both the closest point and the centre of mass coincide with
    // the centre and give no direction to normalise.
    Vector3f direction(0.0f, 1.0f, 0.0f);
    Vector3f w = closest - centre;
    if (Magnitude(w) > kVectorEpsilon)
        direction = w / Magnitude(w);
    else
    {
        w = GetWorldCenterOfMass() - centre;
        if (Magnitude(w) > kVectorEpsilon)
            direction = w / Magnitude(w);
    }
    // A kinematic body gets this far and is turned away by this call.
    AddForceAtPosition(direction * (force * falloff), closest, mode);
}

// ---- Velocities ----

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr || RefuseNonFinite(IsFinite(velocity), "The velocity"))
        return;
    m_Actor->setLinearVelocity(ToPx(ZeroFrozenAxes(velocity, kFreezePositionX)), true);
}

Vector3f Rigidbody::ZeroFrozenAxes(const Vector3f& velocity, int freezeX) const
{
    Vector3f v = velocity;
    // Relies on the Y and Z bits following the X bit: 2 shifts to 4 and 8, 16 to 32 and 64. With
    // constraints 20 (4 + 16), a linear velocity (3, 5, 1) becomes (3, 0, 1) and an angular one
    // loses its x.
    for (int axis = 0; axis < 3; ++axis)
        if ((m_Constraints & (freezeX << axis)) != 0)
            v[axis] = 0.0f;
    return v;
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr || RefuseNonFinite(IsFinite(velocity), "The angular velocity"))
        return;
    m_Actor->setAngularVelocity(ToPx(ZeroFrozenAxes(velocity, kFreezeRotationX)), true);
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    return m_Actor != nullptr ? FromPx(PxRigidBodyExt::getVelocityAtPos(*m_Actor, ToPx(worldPoint)))
                              : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& offset) const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return GetPointVelocity(FromPx(m_Actor->getGlobalPose().p) + offset);
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const PxTransform g = m_Actor->getGlobalPose();
    // The kit keeps the centre of mass relative to the actor, so it is rotated before the actor's
    // position is added.
    return FromPx(g.p) + RotateVectorByQuat(FromPx(g.q), FromPx(m_Actor->getCMassLocalPose().p));
}

// ---- Teleports and moves ----

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getGlobalPose().q) : Quaternionf::identity;
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    if (m_Actor == nullptr || RefuseNonFinite(IsFinite(position), "The position"))
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToPx(position);
    if (m_IsKinematic)
    {
        // The target moves along with the pose; otherwise the next step would drive the body back
        // towards an older target.
        UpdateKinematicTarget(pose.p);
        // The pose now comes from a script and not from the transform, so the step has to write it
        // back.
        m_KinematicFromTransform = 0;
    }
    else
        DisableInterpolation();
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (!IsSane(rotation))
    {
        DebugStringToFile("Rotation quaternions must be unit length.", 0, "", __LINE__, kLogModeError,
                          GetInstanceID());
        return;
    }
    // The pose is read afresh so that the current position survives a change of rotation alone.
    PxTransform pose = m_Actor->getGlobalPose();
    pose.q = ToPx(rotation);
    if (m_IsKinematic)
    {
        UpdateKinematicTarget(pose.q);
        m_KinematicFromTransform = 0;
    }
    else
        DisableInterpolation();
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    if (m_Actor == nullptr || RefuseNonFinite(IsFinite(position), "The position"))
        return;
    if (m_IsKinematic)
    {
        // Only the target is set: the body travels there during the next step and can push what it
        // meets, whereas SetPosition jumps at once.
        UpdateKinematicTarget(ToPx(position));
        m_KinematicFromTransform = 0;
        return;
    }
    PxTransform pose = m_Actor->getGlobalPose();
    pose.p = ToPx(position);
    // A dynamic body has no target, so it is placed immediately; unlike in SetPosition,
    // interpolation stays on.
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    if (!IsSane(rotation))
    {
        DebugStringToFile("Rotation quaternions must be unit length.", 0, "", __LINE__, kLogModeError,
                          GetInstanceID());
        return;
    }
    if (m_IsKinematic)
    {
        UpdateKinematicTarget(ToPx(rotation));
        m_KinematicFromTransform = 0;
        return;
    }
    PxTransform pose = m_Actor->getGlobalPose();
    pose.q = ToPx(rotation);
    m_Actor->setGlobalPose(pose, true);
}

bool Rigidbody::IsSleeping() const
{
    // A body without an actor counts as asleep.
    return m_Actor == nullptr || m_Actor->isSleeping();
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr)
        m_Actor->putToSleep();
}

// ---- Closest point and root motion ----

void Rigidbody::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance) const
{
    // Without shapes there are no bounds, so the centre of mass stands in; without an actor that
    // is the world origin.
    if (m_Actor == nullptr || m_Actor->getNbShapes() == 0)
    {
        closest = GetWorldCenterOfMass();
        sqrDistance = SqrMagnitude(point - closest);
        return;
    }
    // The nearest point on the union of the shapes' axis-aligned bounds.
    sqrDistance = std::numeric_limits<float>::infinity();
    const PxTransform global = m_Actor->getGlobalPose();
    PxShape* buffer[8];
    // Shapes are fetched in pages of eight, and a short page ends the loop: 19 shapes come as 8, 8
    // and 3, while 16 need a third, empty page.
    for (PxU32 start = 0;; start += 8)
    {
        const PxU32 count = m_Actor->getShapes(buffer, 8, start);
        for (PxU32 i = 0; i < count; ++i)
        {
            // The factor 1.0 keeps the bounds at their exact size, without the kit's default
            // inflation.
            const PxBounds3 bounds = PxGeometryQuery::getWorldBounds(
                buffer[i]->getGeometry(), MultiplyPoses(global, buffer[i]->getLocalPose()), 1.0f);
            const Vector3f low = FromPx(bounds.minimum), high = FromPx(bounds.maximum);
            Vector3f candidate;
            float distance;
            // The box is given by centre and half size: 2 to 6 on an axis becomes centre 4, extent
            // 2. The distance is squared, like the result.
            CalculateClosestPoint(point, AABB((low + high) * 0.5f, (high - low) * 0.5f), candidate, distance);
            if (distance < sqrDistance)
            {
                sqrDistance = distance;
                closest = candidate;
            }
        }
        if (count < 8)
            break;
    }
}

void Rigidbody::ApplyRootMotionBuiltin(RootMotionData* motion)
{
    // The flag lets one motion move the body only once, however often this is called with it.
    if (m_Actor == nullptr || motion == nullptr || motion->didApply)
        return;
    if (m_IsKinematic)
    {
        SetPosition(FromPx(m_Actor->getGlobalPose().p) + motion->deltaPosition);
        // SetRotation reads the pose again and so keeps the position set just before.
        SetRotation(motion->targetRotation);
        motion->didApply = true;
        return;
    }
    const PxTransform g = m_Actor->getGlobalPose();
    const Quaternionf q = FromPx(g.q);
    const float w = motion->gravityWeight;
    const TimeManager* time = GetTimeManagerPtr();
    // Turns the frame's displacement into a velocity: 0.1 at an inverse delta of 50 gives 5.
    // Without a time manager the displacement is used as the velocity unchanged.
    const float s = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
    if ((m_Actor->getActorFlags() & PxActorFlag::eDISABLE_GRAVITY) == 0 && GetPhysicsManagerPtr() != nullptr)
        AddForce(-(1.0f - w) * GetPhysicsManagerPtr()->GetGravity(), 0);
    // Both vectors go into the body's frame, because the gravity weight blends along the body's
    // own y axis.
    const Vector3f l = RotateVectorByQuat(Inverse(q), FromPx(m_Actor->getLinearVelocity()));
    const Vector3f d = RotateVectorByQuat(Inverse(q), motion->deltaPosition);
    // Sideways motion comes wholly from the animation. Along y, weight 1 keeps the body's present
    // speed and weight 0 takes the animation's: with weight 0.25, speed -4 and an animated 1, the
    // result is -1 + 0.75 = -0.25.
    const Vector3f local(d.x * s, w * l.y + (1.0f - w) * d.y * s, d.z * s);
    // Rotated back with the rotation read at the start, before MoveRotation changes it.
    // SetVelocity still clears the frozen axes.
    SetVelocity(RotateVectorByQuat(q, local));
    MoveRotation(motion->targetRotation);
    motion->didApply = true;
}
