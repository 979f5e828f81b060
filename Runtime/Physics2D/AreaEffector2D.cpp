/*
 * Pushes the dynamic bodies in the effector's contact list with one force vector computed per
 * update, and damps them if drag is set. The update sorts the contact records so that those of one
 * body lie together, then handles one group at a time, so a body with several fixtures is pushed
 * once. The setters and the consistency check pass the same limits for each value, so the update
 * reads the fields without testing them again.
 */
#include "Runtime/Physics2D/AreaEffector2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/JointTypes2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Serialize/AllowNameConversions.h"

#include <box2d/box2d.h>

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(AreaEffector2D, false)

namespace
{
// Just under a full turn, so the limits of -kMaxForceAngle and kMaxForceAngle exclude 360 itself.
constexpr float kMaxForceAngle = 359.9999f;
} // namespace

void RegisterClass_AreaEffector2D()
{
    RegisterInitializeClassCallback(AreaEffector2D::kClassID, &AreaEffector2D::RegisterClass,
                                    &AreaEffector2D::InitializeClass, nullptr, nullptr);
}

void AreaEffector2D::InitializeClass()
{
    // Lets data saved under the name m_ForceDirection load into m_ForceAngle.
    RegisterAllowNameConversion(GetClassStringStatic(), "m_ForceDirection", "m_ForceAngle");
}

void AreaEffector2D::Reset()
{
    Super::Reset();
    m_ForceAngle = 0.0f;
    m_ForceMagnitude = 10.0f;
    m_ForceVariation = 0.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.0f;
    m_ForceTarget = kEffectorSelectionRigidbody;
    m_UseGlobalAngle = false;
}

void AreaEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_ForceAngle = ClampJointValue(m_ForceAngle, -kMaxForceAngle, kMaxForceAngle);
    m_ForceMagnitude = ClampJointValue(m_ForceMagnitude, -kJointValueLimit, kJointValueLimit);
    m_ForceVariation = ClampJointValue(m_ForceVariation, -kJointValueLimit, kJointValueLimit);
    m_Drag = ClampJointValue(m_Drag, 0.0f, kJointValueLimit);
    m_AngularDrag = ClampJointValue(m_AngularDrag, 0.0f, kJointValueLimit);
    // The target is stored as a raw byte, so loaded data can hold values outside the enum; a 7,
    // for example, falls back to the rigidbody target.
    if (m_ForceTarget >= 2)
        m_ForceTarget = kEffectorSelectionRigidbody;
}

void AreaEffector2D::SetForceAngle(float angle)
{
    StoreClamped(m_ForceAngle, angle, -kMaxForceAngle, kMaxForceAngle, "forceAngle");
}

void AreaEffector2D::SetForceMagnitude(float magnitude)
{
    StoreClamped(m_ForceMagnitude, magnitude, -kJointValueLimit, kJointValueLimit, "forceMagnitude");
}

void AreaEffector2D::SetForceVariation(float variation)
{
    StoreClamped(m_ForceVariation, variation, -kJointValueLimit, kJointValueLimit, "forceVariation");
}

void AreaEffector2D::SetDrag(float drag)
{
    StoreClamped(m_Drag, drag, 0.0f, kJointValueLimit, "drag");
}

void AreaEffector2D::SetAngularDrag(float drag)
{
    StoreClamped(m_AngularDrag, drag, 0.0f, kJointValueLimit, "angularDrag");
}

void AreaEffector2D::ContactUpdateCallback(float deltaTime)
{
    // One draw a call, shared by every body.
    const float magnitude = m_ForceMagnitude + m_ForceVariation * m_Random.GetFloat();
    // The sum is in radians. With a local angle of 90 degrees on an object turned by 30, the force
    // points at 120 degrees in world space.
    float angle = m_ForceAngle * kPhysics2DDegreesToRadians;
    if (!m_UseGlobalAngle)
        angle += ZAngleOf(GetGameObject().GetComponentTransform().GetRotation());
    const b2Vec2 force(magnitude * std::cos(angle), magnitude * std::sin(angle));

    // Must come before the walk: FindContactGroupEnd relies on the records of a group being
    // adjacent, and sorting later would move records under the pointers.
    SortContactGroups();
    for (const EffectorContact* first = m_Contacts.begin(); first != m_Contacts.end();)
    {
        const EffectorContact* last = FindContactGroupEnd(first);
        b2Body& body = *first->m_OtherBody;
        if (body.GetType() == b2_dynamicBody)
        {
            // A force at the centre of mass adds no torque; the collider target below replaces
            // this point and may therefore spin the body.
            b2Vec2 point = body.GetWorldCenter();
            if (m_ForceTarget == kEffectorSelectionCollider)
            {
                // Seeded from the first record, so that the union covers just the touching fixture
                // children and not some default box.
                b2AABB box;
                first->m_OtherFixture->GetShape()->ComputeAABB(&box, body.GetTransform(), first->m_OtherChildIndex);
                for (const EffectorContact* record = first + 1; record <= last; ++record)
                {
                    b2AABB child;
                    record->m_OtherFixture->GetShape()->ComputeAABB(&child, body.GetTransform(),
                                                                    record->m_OtherChildIndex);
                    box.Combine(child);
                }
                point = box.GetCenter();
            }
            body.ApplyForce(force, point, true);
            if (m_Drag > 0.0f || m_AngularDrag > 0.0f)
                ApplyEffectorDrag(body, m_Drag, m_AngularDrag, deltaTime);
        }
        // The group end is inclusive, hence the loop to last above and the step of one past it
        // here.
        first = last + 1;
    }
}

template<class TransferFunction>
void AreaEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_UseGlobalAngle);
    // The bool takes one byte; padding follows it so that the floats start on an aligned offset.
    transfer.Align();
    TRANSFER(m_ForceAngle);
    TRANSFER(m_ForceMagnitude);
    TRANSFER(m_ForceVariation);
    TRANSFER(m_Drag);
    TRANSFER(m_AngularDrag);
    TRANSFER(m_ForceTarget);
    transfer.Align();
    // Older data had no local angle: its angles were global.
    if (TransferFunction::IsReading() && transfer.IsVersionSmallerOrEqual(1))
        m_UseGlobalAngle = true;
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AreaEffector2D)
