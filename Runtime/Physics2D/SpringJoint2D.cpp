/*
 * Runs a spring on Box2D's distance joint. The fields hold the wanted distance, frequency and
 * damping ratio, and ApplyLive copies them to the joint if there is one. Setters check, clamp,
 * store and then apply, so values set before creation wait in the fields for Create. Animation
 * awakes and mass changes end in the same ApplyLive call, which updates the joint in place.
 */
#include "Runtime/Physics2D/SpringJoint2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/JointTypes2D.h"

#include <box2d/box2d.h>

ORVANE_IMPLEMENT_OBJECT(SpringJoint2D, false)

void RegisterClass_SpringJoint2D()
{
    RegisterInitializeClassCallback(SpringJoint2D::kClassID, &SpringJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}

void SpringJoint2D::Reset()
{
    Super::Reset();
    // Has to follow Super::Reset; other anchored joints, such as the hinge, start with this on.
    m_AutoConfigureConnectedAnchor = false;
    m_Distance = 1.0f;
    m_DampingRatio = 0.0f;
    m_Frequency = 1.0f;
    m_AutoConfigureDistance = true;
}

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJointValue(m_Distance, DistanceJoint2D::kMinDistance, DistanceJoint2D::kMaxDistance);
    m_DampingRatio = ClampJointValue(m_DampingRatio, 0.0f, 1.0f);
    m_Frequency = ClampJointValue(m_Frequency, 0.0f, kJointValueLimit);
}

void SpringJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // An animation can change the fields without a setter, so they are clamped again before they
    // reach the live joint.
    if ((mode & kAnimationAwakeFromLoad) == 0)
        return;
    CheckConsistency();
    ApplyLive();
}

void SpringJoint2D::Create()
{
    if (!CanCreate(false))
        return;
    b2DistanceJointDef def;
    ConfigureAnchors(def.localAnchorA, def.localAnchorB);
    // Needs the anchors filled in just above. The measured length overwrites m_Distance, so with
    // the flag on a distance set by hand lasts only until the next creation.
    if (m_AutoConfigureDistance)
        m_Distance = ClampJointValue(ConfigureDistance(def.localAnchorA, def.localAnchorB),
                                     DistanceJoint2D::kMinDistance, DistanceJoint2D::kMaxDistance);
    def.length = m_Distance;
    FinalizeCreateJoint(&def);
    // The definition carries just the anchors and the length; frequency and damping reach the
    // joint here.
    ApplyLive();
}

void SpringJoint2D::ApplyLive()
{
    if (m_Joint != nullptr)
        Box2DCompat::ConfigureDistanceJoint(*m_Joint, m_Distance, false, m_Frequency, m_DampingRatio);
}

// 2.4's stiffness follows the masses: the frequency stays what was asked.
void SpringJoint2D::OnBodyMassChanged()
{
    ApplyLive();
}

void SpringJoint2D::SetDistance(float distance)
{
    // Only NaN is refused, and the old distance stays; an infinity goes on to the clamp.
    if (!AcceptFinite(!std::isnan(distance), "distance"))
        return;
    m_Distance = ClampJointValue(distance, DistanceJoint2D::kMinDistance, DistanceJoint2D::kMaxDistance);
    ApplyLive();
}

void SpringJoint2D::SetDampingRatio(float ratio)
{
    if (!AcceptFinite(!std::isnan(ratio), "dampingRatio"))
        return;
    m_DampingRatio = ClampJointValue(ratio, 0.0f, 1.0f);
    ApplyLive();
}

void SpringJoint2D::SetFrequency(float frequency)
{
    if (!AcceptFinite(!std::isnan(frequency), "frequency"))
        return;
    m_Frequency = ClampJointValue(frequency, 0.0f, kJointValueLimit);
    ApplyLive();
}

template<class TransferFunction>
void SpringJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_AutoConfigureDistance);
    transfer.Align();
    TRANSFER(m_Distance);
    TRANSFER(m_DampingRatio);
    TRANSFER(m_Frequency);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Must come after the fields are read. If the flag stayed on for old data, the next Create
        // would replace the stored distance with a measured one.
        if (transfer.IsVersionSmallerOrEqual(3))
            m_AutoConfigureDistance = false;
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SpringJoint2D)
