/*
 * Turns the contact records inherited from the base class into one force per dynamic body.
 * ContactUpdateCallback fixes a single magnitude for the call, sorts the records so that those of
 * one body sit together, then averages each group and applies force and drag. The settings it
 * reads are kept in range by the setters on assignment and by CheckConsistency for values that
 * Transfer put straight into the fields.
 */
#include "Runtime/Physics2D/PointEffector2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/JointTypes2D.h"

#include <box2d/box2d.h>

ORVANE_IMPLEMENT_OBJECT(PointEffector2D, false)

void RegisterClass_PointEffector2D()
{
    RegisterInitializeClassCallback(PointEffector2D::kClassID, &PointEffector2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void PointEffector2D::Reset()
{
    Super::Reset();
    // These values match the member initialisers in the header; a changed default has to go in
    // both places.
    m_ForceMagnitude = -10.0f;
    m_ForceVariation = 0.0f;
    m_DistanceScale = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.0f;
    m_ForceSource = kEffectorSelectionRigidbody;
    m_ForceTarget = kEffectorSelectionRigidbody;
    m_ForceMode = kEffectorForceModeConstant;
}

void PointEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_ForceMagnitude = ClampJointValue(m_ForceMagnitude, -kJointValueLimit, kJointValueLimit);
    m_ForceVariation = ClampJointValue(m_ForceVariation, -kJointValueLimit, kJointValueLimit);
    // The lower bound keeps distance in play: at 0.0001 a body must be over 10000 units away
    // before the inverse modes weaken the force.
    m_DistanceScale = ClampJointValue(m_DistanceScale, 0.0001f, kJointValueLimit);
    m_Drag = ClampJointValue(m_Drag, 0.0f, kJointValueLimit);
    m_AngularDrag = ClampJointValue(m_AngularDrag, 0.0f, kJointValueLimit);
    if (m_ForceSource >= 2)
        m_ForceSource = kEffectorSelectionRigidbody;
    if (m_ForceTarget >= 2)
        m_ForceTarget = kEffectorSelectionRigidbody;
    // An unknown mode becomes inverse squared, as in SetForceMode, not the constant mode Reset
    // picks.
    if (m_ForceMode >= 3)
        m_ForceMode = kEffectorForceModeInverseSquared;
}

void PointEffector2D::SetForceMagnitude(float magnitude)
{
    // Each setter's limits must agree with CheckConsistency, or a value accepted here would change
    // at the next check.
    StoreClamped(m_ForceMagnitude, magnitude, -kJointValueLimit, kJointValueLimit, "forceMagnitude");
}

void PointEffector2D::SetForceVariation(float variation)
{
    StoreClamped(m_ForceVariation, variation, -kJointValueLimit, kJointValueLimit, "forceVariation");
}

void PointEffector2D::SetDistanceScale(float scale)
{
    StoreClamped(m_DistanceScale, scale, 0.0001f, kJointValueLimit, "distanceScale");
}

void PointEffector2D::SetDrag(float drag)
{
    StoreClamped(m_Drag, drag, 0.0f, kJointValueLimit, "drag");
}

void PointEffector2D::SetAngularDrag(float drag)
{
    StoreClamped(m_AngularDrag, drag, 0.0f, kJointValueLimit, "angularDrag");
}

void PointEffector2D::ContactUpdateCallback(float deltaTime)
{
    // Drawn once, so all bodies in this call share the same variation.
    const float magnitude = m_ForceMagnitude + m_ForceVariation * m_Random.GetFloat();
    SortContactGroups();
    b2Vec2 fixedSource(0.0f, 0.0f);
    if (m_ForceSource == kEffectorSelectionRigidbody)
    {
        // The first record stands for the whole effector, so the list must hold one by now.
        const b2Body* body = m_Contacts[0].m_EffectorBody;
        if (body != nullptr && Box2DCompat::GetUserData(*body) != nullptr)
            fixedSource = body->GetPosition();
        else
        {
            const Vector3f position = GetGameObject().GetComponentTransform().GetPosition();
            fixedSource.Set(position.x, position.y);
        }
    }
    for (const EffectorContact* first = m_Contacts.begin(); first != m_Contacts.end();)
    {
        // last is the group's final record, not one past it, hence the <= below and last + 1 at
        // the end.
        const EffectorContact* last = FindContactGroupEnd(first);
        b2Body& body = *first->m_OtherBody;
        if (body.GetType() == b2_dynamicBody)
        {
            b2Vec2 forceSum(0.0f, 0.0f);
            b2Vec2 targetSum(0.0f, 0.0f);
            float count = 0.0f;
            for (const EffectorContact* record = first; record <= last; ++record)
            {
                b2Vec2 source = fixedSource;
                if (m_ForceSource == kEffectorSelectionCollider && record->m_EffectorBody != nullptr)
                    source = FixtureChildBoxCenter(*record->m_EffectorFixture, *record->m_EffectorBody,
                                                   record->m_EffectorChildIndex);
                const b2Vec2 target =
                    m_ForceTarget == kEffectorSelectionRigidbody
                        ? body.GetWorldCenter()
                        : FixtureChildBoxCenter(*record->m_OtherFixture, body, record->m_OtherChildIndex);
                b2Vec2 direction = target - source;
                float distance = direction.Length();
                if (distance < b2_epsilon)
                    distance = 0.0f;
                else
                    direction *= 1.0f / distance;
                // Scaled distances up to 1 count as 1, so the inverse modes never exceed the
                // magnitude or divide by zero. With magnitude -10 and scale 0.5, distance 4 scales
                // to 2 and gives -5 (linear) or -2.5 (squared); distance 1 gives the full -10.
                float scaled = distance * m_DistanceScale;
                if (!(scaled > 1.0f))
                    scaled = 1.0f;
                float size = magnitude;
                if (m_ForceMode == kEffectorForceModeInverseLinear)
                    size = magnitude / scaled;
                else if (m_ForceMode == kEffectorForceModeInverseSquared)
                    size = magnitude / (scaled * scaled);
                // A direction shorter than epsilon stays as it is: coincident points push nothing.
                forceSum += size * direction;
                targetSum += target;
                count += 1.0f;
            }
            // The mean keeps a body with several records from being pushed harder: forces of 6 and
            // 10 along one direction give 8. Passing true wakes a sleeping body.
            body.ApplyForce((1.0f / count) * forceSum, (1.0f / count) * targetSum, true);
            ApplyEffectorDrag(body, m_Drag, m_AngularDrag, deltaTime);
        }
        first = last + 1;
    }
}

template<class TransferFunction>
void PointEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_ForceMagnitude);
    TRANSFER(m_ForceVariation);
    TRANSFER(m_DistanceScale);
    TRANSFER(m_Drag);
    TRANSFER(m_AngularDrag);
    TRANSFER(m_ForceSource);
    TRANSFER(m_ForceTarget);
    TRANSFER(m_ForceMode);
    // The last three fields are single bytes, so the stream is aligned again for whatever follows.
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(PointEffector2D)
