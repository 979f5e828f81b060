/*
 * Applies an impulse to each dynamic body touching the effector, built from the contact normal and
 * the gap between the set speed and the body's velocity. Speed, variation and force scale are read
 * afresh at every update. Friction and bounce are instead written onto the Box2D contacts: once
 * when a contact begins, and again over all of m_Contacts when a flag changes.
 */
#include "Runtime/Physics2D/SurfaceEffector2D.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/JointTypes2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(SurfaceEffector2D, false)

void RegisterClass_SurfaceEffector2D()
{
    RegisterInitializeClassCallback(SurfaceEffector2D::kClassID, &SurfaceEffector2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void SurfaceEffector2D::Reset()
{
    Super::Reset();
    m_Speed = 1.0f;
    m_SpeedVariation = 0.0f;
    m_ForceScale = 0.1f;
    m_UseContactForce = false;
    m_UseFriction = true;
    m_UseBounce = true;
}

void SurfaceEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Speed = ClampJointValue(m_Speed, -kJointValueLimit, kJointValueLimit);
    m_SpeedVariation = ClampJointValue(m_SpeedVariation, -kJointValueLimit, kJointValueLimit);
    // The scale is the share of the speed gap closed by one impulse, so a value above 1 would
    // overshoot the set speed.
    m_ForceScale = ClampJointValue(m_ForceScale, 0.0f, 1.0f);
}

void SurfaceEffector2D::SetSpeed(float speed)
{
    StoreClamped(m_Speed, speed, -kJointValueLimit, kJointValueLimit, "speed");
}

void SurfaceEffector2D::SetSpeedVariation(float variation)
{
    StoreClamped(m_SpeedVariation, variation, -kJointValueLimit, kJointValueLimit, "speedVariation");
}

void SurfaceEffector2D::SetForceScale(float scale)
{
    StoreClamped(m_ForceScale, scale, 0.0f, 1.0f, "forceScale");
}

void SurfaceEffector2D::SetUseFriction(bool use)
{
    m_UseFriction = use;
    // BeginContactCallback handles new contacts only, so those already recorded are rewritten
    // here.
    UpdateFrictionBounceContacts();
}

void SurfaceEffector2D::SetUseBounce(bool use)
{
    m_UseBounce = use;
    UpdateFrictionBounceContacts();
}

void SurfaceEffector2D::UpdateFrictionBounceContacts()
{
    // Box2D's own mixing: the geometric mean of the frictions, the larger restitution.
    for (const EffectorContact& record : m_Contacts)
    {
        b2Contact& contact = *record.m_Contact;
        const b2Fixture& a = *contact.GetFixtureA();
        const b2Fixture& b = *contact.GetFixtureB();
        // Both values are written whichever flag changed. Frictions of 0.4 and 0.9 mix to
        // sqrt(0.36) = 0.6.
        contact.SetFriction(m_UseFriction ? std::sqrt(a.GetFriction() * b.GetFriction()) : 0.0f);
        contact.SetRestitution(m_UseBounce ? std::max(a.GetRestitution(), b.GetRestitution()) : 0.0f);
    }
}

void SurfaceEffector2D::BeginContactCallback(EffectorContact& record)
{
    // Box2D mixes the values once when it makes a contact; these hold for the contact's life.
    if (!m_UseFriction)
        record.m_Contact->SetFriction(0.0f);
    if (!m_UseBounce)
        record.m_Contact->SetRestitution(0.0f);
}

// The step length is ignored: each call closes a fixed share of the gap, so shorter steps reach
// the speed in less time. A body with two records is pushed twice.
void SurfaceEffector2D::ContactUpdateCallback(float)
{
    for (const EffectorContact& record : m_Contacts)
    {
        const b2Contact& contact = *record.m_Contact;
        const b2Manifold& manifold = *contact.GetManifold();
        // A trigger's contact has no manifold points, so no surface to drive along.
        if (manifold.pointCount == 0)
            continue;
        const b2Fixture& a = *contact.GetFixtureA();
        const b2Fixture& b = *contact.GetFixtureB();
        b2WorldManifold world;
        world.normal.SetZero();
        world.points[0].SetZero();
        world.Initialize(&manifold, a.GetBody()->GetTransform(), a.GetShape()->m_radius, b.GetBody()->GetTransform(),
                         b.GetShape()->m_radius);
        // Box2D's normal points from fixture A to fixture B; this turns it to point from the
        // effector to the other body.
        const b2Vec2 normal = record.m_EffectorIsFixtureA ? world.normal : -world.normal;
        // A new random draw for each contact and call, so with a variation set the speed differs
        // between bodies and between steps.
        const float speed = m_Speed + m_SpeedVariation * m_Random.GetFloat();
        b2Body& body = *record.m_OtherBody;
        const float mass = body.GetMass();
        const b2Vec2 velocity = body.GetLinearVelocity();
        // On a floor the normal is (0, 1) and only x is driven: speed 5, velocity 1, mass 2 and
        // scale 0.1 give 0.1 * 2 * 4 = 0.8, which adds 0.4 to the velocity. The mass factor makes
        // that change the same for light and heavy bodies.
        const b2Vec2 impulse(m_ForceScale * mass * normal.y * (speed - velocity.x),
                             m_ForceScale * mass * normal.x * (velocity.y - speed));
        // An impulse at the contact point can also spin the body; at the centre of mass it cannot.
        const b2Vec2 point = m_UseContactForce ? world.points[0] : body.GetWorldCenter();
        // The last argument wakes a sleeping body, so one that came to rest can be driven again.
        if (body.GetType() == b2_dynamicBody)
            body.ApplyLinearImpulse(impulse, point, true);
    }
}

template<class TransferFunction>
void SurfaceEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Speed);
    TRANSFER(m_SpeedVariation);
    TRANSFER(m_ForceScale);
    TRANSFER(m_UseContactForce);
    TRANSFER(m_UseFriction);
    TRANSFER(m_UseBounce);
    // One Align pads the three bools together, so a further bool belongs before it.
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SurfaceEffector2D)
