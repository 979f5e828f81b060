/*
 * Drives a kit distance joint as a spring between two bodies. The component's fields are the
 * lasting state: setters clamp into them first and touch the kit only when a joint exists, and
 * Create copies all of them over in one go. Both distances always travel together through
 * WriteDistanceRange, which keeps the kit's range ordered whatever order the fields have.
 */
#include "Runtime/Dynamics/SpringJoint.h"

#include "Platform/Physics3D/PxJoint.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/JointValues.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(SpringJoint, false)

using namespace physx;

namespace SpringJointDetail
{
// Above zero, so a stored tolerance of 0 becomes 1e-20 in CheckConsistency.
constexpr float kMinTolerance = 1e-20f;
} // namespace SpringJointDetail

void RegisterClass_SpringJoint()
{
    RegisterInitializeClassCallback(SpringJoint::kClassID, &SpringJoint::RegisterClass, nullptr, nullptr, nullptr);
}

SpringJoint::SpringJoint(MemLabelIdentifier label, ObjectCreationMode mode) : Joint(label, mode) {}

SpringJoint::~SpringJoint() = default;

void SpringJoint::Reset()
{
    Super::Reset();
    // The constructor leaves every number at 0; the working defaults come from here.
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.0f;
    m_Spring = 10.0f;
    m_Damper = 0.2f;
    m_Tolerance = 0.025f;
}

void SpringJoint::CheckConsistency()
{
    Super::CheckConsistency();
    m_Spring = ClampJointFloat(m_Spring, 0.0f, kJointValueCeiling);
    m_Damper = ClampJointFloat(m_Damper, 0.0f, kJointValueCeiling);
    m_MinDistance = ClampJointFloat(m_MinDistance, 0.0f, kJointValueCeiling);
    m_MaxDistance = ClampJointFloat(m_MaxDistance, 0.0f, kJointValueCeiling);
    m_Tolerance = ClampJointFloat(m_Tolerance, SpringJointDetail::kMinTolerance, kJointValueCeiling);
}

bool SpringJoint::StoreClamped(float& field, float value, float lo, const char* what)
{
    // The condition is false for NaN alone, so an infinity goes on to the clamp below.
    if (RefuseNonFinite(!std::isnan(value), what))
        return false;
    field = ClampJointFloat(value, lo, kJointValueCeiling);
    // Tells the caller whether there is a kit joint to update, not whether the value was stored;
    // the setters rely on it before their casts.
    return m_Joint != nullptr;
}

void SpringJoint::SetSpring(float spring)
{
    if (StoreClamped(m_Spring, spring, 0.0f, "The spring"))
        static_cast<PxDistanceJoint*>(m_Joint)->setStiffness(m_Spring);
}

void SpringJoint::SetDamper(float damper)
{
    if (StoreClamped(m_Damper, damper, 0.0f, "The damper"))
        static_cast<PxDistanceJoint*>(m_Joint)->setDamping(m_Damper);
}

void SpringJoint::SetMinDistance(float distance)
{
    if (StoreClamped(m_MinDistance, distance, 0.0f, "The minimum distance"))
        WriteDistanceRange();
}

void SpringJoint::SetMaxDistance(float distance)
{
    if (StoreClamped(m_MaxDistance, distance, 0.0f, "The maximum distance"))
        WriteDistanceRange();
}

void SpringJoint::SetTolerance(float tolerance)
{
    if (StoreClamped(m_Tolerance, tolerance, SpringJointDetail::kMinTolerance, "The tolerance"))
        static_cast<PxDistanceJoint*>(m_Joint)->setTolerance(m_Tolerance);
}

void SpringJoint::WriteDistanceRange()
{
    auto* distance = static_cast<PxDistanceJoint*>(m_Joint);
    // Both ends are written even when one field changed, because one change can swap them: from 1
    // and 3, a new minimum of 4 makes the kit's range 3 to 4 while the fields hold 4 and 3.
    distance->setMinDistance(std::min(m_MinDistance, m_MaxDistance));
    distance->setMaxDistance(std::max(m_MinDistance, m_MaxDistance));
}

void SpringJoint::Create()
{
    // A joint that already exists is kept and only has its settings written again.
    if (m_Joint == nullptr && GetDynamicsSDK() != nullptr)
    {
        PxRigidActor* own = OwnActorForCreation();
        if (own == nullptr)
            return;
        PxRigidActor* connected = ConnectedActor();
        // A body connected to itself is passed as null, which the kit takes as the fixed world.
        m_Joint = PxDistanceJointCreate(*GetDynamicsSDK(), own, PxTransform(), connected != own ? connected : nullptr,
                                        PxTransform());
    }
    if (m_Joint == nullptr)
        return;
    MakeSafeForKit();
    auto* distance = static_cast<PxDistanceJoint*>(m_Joint);
    distance->setStiffness(m_Spring);
    distance->setDamping(m_Damper);
    distance->setTolerance(m_Tolerance);
    WriteDistanceRange();
    // Added to the current flags, so others already set survive. Without the spring flag the kit
    // would hold the limits rigidly and ignore stiffness and damping.
    distance->setDistanceJointFlags(distance->getDistanceJointFlags() | PxDistanceJointFlag::eMAX_DISTANCE_ENABLED |
                                    PxDistanceJointFlag::eMIN_DISTANCE_ENABLED | PxDistanceJointFlag::eSPRING_ENABLED);
    FinalizeCreate(false);
}

template<class TransferFunction>
void SpringJoint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    JointTransferPre(transfer, false);
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(m_Damper, "m_Damper");
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_Tolerance, "m_Tolerance");
    JointTransferPost(transfer);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SpringJoint)
