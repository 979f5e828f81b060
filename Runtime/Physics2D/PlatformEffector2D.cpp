/*
 * Decides, for each contact between an effector's collider and another body, whether the contact
 * is solid and whether it has friction and bounce. CalculateContactState compares the contact
 * normal with the effector's own up and right axes: outside the surface arc a one-way platform
 * disables the contact, and near the sides friction and restitution can be removed. Setters store
 * a value and then call RecalculateContacts.
 */
#include "Runtime/Physics2D/PlatformEffector2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Serialize/AllowNameConversions.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(PlatformEffector2D, false)

namespace
{
// An arc: not finite or negative gives 0, else at most the limit.
float ClampArc(float arc, float limit)
{
    if (!std::isfinite(arc) || arc < 0.0f)
        return 0.0f;
    return std::min(arc, limit);
}
} // namespace

void RegisterClass_PlatformEffector2D()
{
    RegisterInitializeClassCallback(PlatformEffector2D::kClassID, &PlatformEffector2D::RegisterClass,
                                    &PlatformEffector2D::InitializeClass, nullptr, nullptr);
}

void PlatformEffector2D::InitializeClass()
{
    // Each pair lets data stored under the first name load into the field that Transfer calls by
    // the second.
    RegisterAllowNameConversion(GetClassStringStatic(), "m_OneWay", "m_UseOneWay");
    RegisterAllowNameConversion(GetClassStringStatic(), "m_SideFriction", "m_UseSideFriction");
    RegisterAllowNameConversion(GetClassStringStatic(), "m_SideBounce", "m_UseSideBounce");
    RegisterAllowNameConversion(GetClassStringStatic(), "m_SideAngleVariance", "m_SideArc");
}

void PlatformEffector2D::Reset()
{
    Super::Reset();
    m_UseOneWay = true;
    m_UseOneWayGrouping = false;
    m_UseSideFriction = false;
    m_UseSideBounce = false;
    m_SurfaceArc = 180.0f;
    m_SideArc = 1.0f;
}

void PlatformEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_SurfaceArc = ClampArc(m_SurfaceArc, 360.0f);
    m_SideArc = ClampArc(m_SideArc, 180.0f);
}

void PlatformEffector2D::SetUseOneWay(bool use)
{
    m_UseOneWay = use;
    RecalculateContacts();
}

void PlatformEffector2D::SetUseOneWayGrouping(bool use)
{
    m_UseOneWayGrouping = use;
    RecalculateContacts();
}

void PlatformEffector2D::SetUseSideFriction(bool use)
{
    m_UseSideFriction = use;
    RecalculateContacts();
}

void PlatformEffector2D::SetUseSideBounce(bool use)
{
    m_UseSideBounce = use;
    RecalculateContacts();
}

// Non-finite input is refused and the old arc stays; other values are clamped, so -10 becomes 0
// and 400 becomes 360.
void PlatformEffector2D::SetSurfaceArc(float arc)
{
    if (!AcceptFinite(arc, "surfaceArc"))
        return;
    m_SurfaceArc = ClampArc(arc, 360.0f);
    RecalculateContacts();
}

void PlatformEffector2D::SetSideArc(float arc)
{
    if (!AcceptFinite(arc, "sideArc"))
        return;
    m_SideArc = ClampArc(arc, 180.0f);
    RecalculateContacts();
}

void PlatformEffector2D::RecalculateContacts()
{
    // The platform records no contacts, so this finds none: contacts already touching keep
    // the state decided when they began.
    if (g_Physics2DState != nullptr && !m_Contacts.empty())
    {
        // Contacts are copied out first, so the destroying loop does not depend on m_Contacts
        // staying unchanged.
        dynamic_array<b2Contact*> contacts(kMemTempAlloc);
        for (const EffectorContact& record : m_Contacts)
            contacts.push_back(record.m_Contact);
        for (b2Contact* contact : contacts)
            Box2DCompat::DestroyContact(GetPhysicsWorld2D(), contact);
    }
    Super::RecalculateContacts();
}

// Makes a body with several contacts pass through as a whole. It searches the other body's
// contacts for one already disabled that involves a collider of this effector, and if there is
// one, disables the record's contact too. Contacts disabled on behalf of a different effector do
// not count.
void PlatformEffector2D::GroupOneWayContact(EffectorContact& record)
{
    for (b2ContactEdge* edge = record.m_OtherBody->GetContactList(); edge != nullptr; edge = edge->next)
    {
        b2Contact& contact = *edge->contact;
        if (!Box2DCompat::HasEffectorDisable(contact))
            continue;
        for (const b2Fixture* fixture : {contact.GetFixtureA(), contact.GetFixtureB()})
        {
            const auto* collider = static_cast<const Collider2D*>(Box2DCompat::GetUserData(*fixture));
            if (collider != nullptr && collider->GetUsedByEffector() && collider->GetEffector() == this)
            {
                Box2DCompat::DisableContactForEffector(*record.m_Contact);
                return;
            }
        }
    }
}

void PlatformEffector2D::CalculateContactState(EffectorContact& record)
{
    // With no one-way behaviour and both side effects kept, there is nothing to change.
    if (!m_UseOneWay && m_UseSideFriction && m_UseSideBounce)
        return;
    if (m_UseOneWayGrouping)
        GroupOneWayContact(record);
    b2Contact& contact = *record.m_Contact;
    // Covers contacts that grouping has just disabled as well as those disabled before; no later
    // step enables them again.
    if (Box2DCompat::HasEffectorDisable(contact))
        return;
    // A zero arc has no solid direction. The cosine test below would compare with 1 and still
    // accept a normal pointing exactly up.
    if (m_UseOneWay && m_SurfaceArc < b2_epsilon)
    {
        Box2DCompat::DisableContactForEffector(contact);
        return;
    }
    const b2Fixture& a = *contact.GetFixtureA();
    const b2Fixture& b = *contact.GetFixtureB();
    b2WorldManifold world;
    // Box2D's Initialize returns without writing the normal when the manifold has no points, so it
    // needs a defined value first.
    world.normal.SetZero();
    world.Initialize(contact.GetManifold(), a.GetBody()->GetTransform(), a.GetShape()->m_radius,
                     b.GetBody()->GetTransform(), b.GetShape()->m_radius);
    // Box2D's normal points from fixture A to fixture B; flipping it when the effector is B makes
    // it point from the platform to the other body.
    const b2Vec2 normal = record.m_EffectorIsFixtureA ? world.normal : -world.normal;
    const Vector3f upAxis = GetGameObject().GetComponentTransform().TransformVector(Vector3f(0.0f, 1.0f, 0.0f));
    // Going through the angle gives unit axes whatever the length of upAxis. An unrotated platform
    // has theta 0, up (0, 1) and right (1, 0).
    const float theta = std::atan2(upAxis.x, upAxis.y);
    const b2Vec2 up(std::sin(theta), std::cos(theta));
    const b2Vec2 right(std::cos(theta), -std::sin(theta));
    // The arc is centred on up, so half of it is the largest allowed angle. With an arc of 90 the
    // limit is cos 45, about 0.707: a normal 30 degrees from up gives 0.866 and stays solid, one
    // at 60 degrees gives 0.5 and is disabled.
    if (m_UseOneWay && b2Dot(up, normal) < std::cos(0.5f * m_SurfaceArc * kPhysics2DDegreesToRadians))
    {
        Box2DCompat::DisableContactForEffector(contact);
        return;
    }
    if (m_UseSideFriction && m_UseSideBounce)
        return;
    const float side = b2Dot(right, normal);
    const float limit = std::cos(0.5f * m_SideArc * kPhysics2DDegreesToRadians);
    // The side arc applies around both left and right, hence the two comparisons. The default of 1
    // degree gives a limit of about 0.99996, so only nearly sideways normals count.
    if (side < -limit || side > limit)
    {
        if (!m_UseSideFriction)
            contact.SetFriction(0.0f);
        if (!m_UseSideBounce)
            contact.SetRestitution(0.0f);
    }
    else
    {
        // Restores values that an earlier pass may have zeroed, using Box2D's default mixing:
        // frictions 0.4 and 0.9 give 0.6, and the larger restitution wins.
        contact.SetFriction(std::sqrt(a.GetFriction() * b.GetFriction()));
        contact.SetRestitution(std::max(a.GetRestitution(), b.GetRestitution()));
    }
}

template<class TransferFunction>
void PlatformEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_UseOneWay);
    TRANSFER(m_UseOneWayGrouping);
    // Each run of two bools is followed by alignment before the next float; the order of calls is
    // the stored layout.
    transfer.Align();
    TRANSFER(m_SurfaceArc);
    TRANSFER(m_UseSideFriction);
    TRANSFER(m_UseSideBounce);
    transfer.Align();
    TRANSFER(m_SideArc);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(PlatformEffector2D)
