/*
 * Turns the stored distance settings into a Box2D distance joint. Create measures or takes over
 * the distance and builds the joint; later a new distance is written into the live joint, while a
 * change of the rope flag rebuilds it. Without a live joint the setters only store.
 */
#include "Runtime/Physics2D/DistanceJoint2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/JointTypes2D.h"

#include <box2d/box2d.h>

ORVANE_IMPLEMENT_OBJECT(DistanceJoint2D, false)

void RegisterClass_DistanceJoint2D()
{
    RegisterInitializeClassCallback(DistanceJoint2D::kClassID, &DistanceJoint2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void DistanceJoint2D::Reset()
{
    Super::Reset();
    // Set after the base reset so that this value is the one that stays.
    m_AutoConfigureConnectedAnchor = false;
    m_Distance = 1.0f;
    m_MaxDistanceOnly = false;
    m_AutoConfigureDistance = true;
}

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJointValue(m_Distance, kMinDistance, kMaxDistance);
}

void DistanceJoint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Animation writes m_Distance directly; going through the setter clamps it and passes it to
    // the live joint.
    if ((mode & kAnimationAwakeFromLoad) != 0)
        SetDistance(m_Distance);
}

void DistanceJoint2D::Create()
{
    if (!CanCreate(false))
        return;
    b2DistanceJointDef def;
    ConfigureAnchors(def.localAnchorA, def.localAnchorB);
    // The measured length overwrites the stored one, so GetDistance reports it from then on.
    if (m_AutoConfigureDistance)
        m_Distance = ClampJointValue(ConfigureDistance(def.localAnchorA, def.localAnchorB), kMinDistance, kMaxDistance);
    def.length = m_Distance;
    // With a distance of 3 the length is held at exactly 3, or with the flag set may vary from 0
    // to 3.
    def.minLength = m_MaxDistanceOnly ? 0.0f : m_Distance;
    def.maxLength = m_Distance;
    FinalizeCreateJoint(&def);
    if (m_Joint != nullptr)
        Box2DCompat::ConfigureDistanceJoint(*m_Joint, m_Distance, m_MaxDistanceOnly, 0.0f, 1.0f);
}

void DistanceJoint2D::SetDistance(float distance)
{
    // Only NaN is refused; an infinite distance passes and is clamped to kMaxDistance.
    if (!AcceptFinite(!std::isnan(distance), "distance"))
        return;
    m_Distance = ClampJointValue(distance, kMinDistance, kMaxDistance);
    if (m_Joint != nullptr)
        Box2DCompat::ConfigureDistanceJoint(*m_Joint, m_Distance, m_MaxDistanceOnly, 0.0f, 1.0f);
}

void DistanceJoint2D::SetMaxDistanceOnly(bool flag)
{
    if (flag == m_MaxDistanceOnly)
        return;
    m_MaxDistanceOnly = flag;
    if (m_Joint != nullptr)
        ReCreate(false);
}

template<class TransferFunction>
void DistanceJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_AutoConfigureDistance);
    transfer.Align();
    TRANSFER(m_Distance);
    TRANSFER(m_MaxDistanceOnly);
    transfer.Align();
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Data up to version 3 keeps its stored distance: with the flag on, Create would replace
        // it by a measured one. This has to follow the reads above, which would otherwise
        // overwrite it.
        if (transfer.IsVersionSmallerOrEqual(3))
            m_AutoConfigureDistance = false;
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(DistanceJoint2D)
