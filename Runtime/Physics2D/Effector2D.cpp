/*
 * Routes Box2D contacts to the effectors of the colliders involved and keeps each effector's list
 * of current contacts. BeginContact adds records, EndContact removes them, and both clear the
 * sorted flag that SortContactGroups relies on. The collider mask takes a separate path: the
 * contact filter asks CheckEffectorColliderMask about a pair, and a changed mask makes
 * RecalculateContacts have the colliders refilter. Subclasses supply the callbacks and say through
 * UseContactUpdate whether they record contacts at all.
 */
#include "Runtime/Physics2D/Effector2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/JointTypes2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Effector2D)

void RegisterClass_Effector2D()
{
    RegisterInitializeClassCallback(Effector2D::kClassID, &Effector2D::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
Collider2D* ColliderOfFixture(const b2Fixture* fixture)
{
    return static_cast<Collider2D*>(Box2DCompat::GetUserData(*fixture));
}

// The effector acting for one side of a contact: the side's collider must be used by an
// effector and have one cached.
Effector2D* SideEffector(const Collider2D* collider)
{
    if (collider == nullptr || !collider->GetUsedByEffector())
        return nullptr;
    return collider->GetEffector();
}

// The fixture on the effector's side must belong to a collider, since it is dereferenced here;
// callers make sure of it with SideEffector.
Effector2D::EffectorContact MakeRecord(b2Contact& contact, bool effectorIsA)
{
    b2Fixture* effectorFixture = effectorIsA ? contact.GetFixtureA() : contact.GetFixtureB();
    b2Fixture* otherFixture = effectorIsA ? contact.GetFixtureB() : contact.GetFixtureA();
    Effector2D::EffectorContact record;
    record.m_EffectorCollider = ColliderOfFixture(effectorFixture);
    record.m_EffectorBody = record.m_EffectorCollider->GetAttachedBody();
    record.m_EffectorFixture = effectorFixture;
    record.m_EffectorChildIndex = effectorIsA ? contact.GetChildIndexA() : contact.GetChildIndexB();
    record.m_OtherBody = otherFixture->GetBody();
    record.m_OtherCollider = ColliderOfFixture(otherFixture);
    record.m_OtherFixture = otherFixture;
    record.m_OtherChildIndex = effectorIsA ? contact.GetChildIndexB() : contact.GetChildIndexA();
    // This pointer is the key by which EndContact finds the record; it must not be used after the
    // contact has ended, when Box2D destroys it.
    record.m_Contact = &contact;
    record.m_EffectorIsFixtureA = effectorIsA;
    return record;
}

// Judges the pair from one side only. A collider not used by an effector has no objection; one
// that is marked as used but has no effector cached refuses everything.
bool MaskSide(const Collider2D& collider, const Collider2D& other)
{
    if (!collider.GetUsedByEffector())
        return true;
    const Effector2D* effector = collider.GetEffector();
    if (effector == nullptr || effector->IgnoreContacts())
        return false;
    const unsigned layer = other.GetGameObjectPtr() != nullptr ? other.GetGameObject().GetLayer() : 0u;
    // The range test must come first, as shifting a 32-bit value by 32 or more is undefined. For
    // layer 9 the bit is 0x200: a mask of 0x200 accepts it, 0xFFFFFDFF refuses it.
    if (layer >= 32u || (static_cast<uint32_t>(effector->GetColliderMask()) & (1u << layer)) == 0)
        return false;
    // Whatever the mask says, the other collider needs a body that is not static.
    const b2Body* body = other.GetAttachedBody();
    return body != nullptr && body->GetType() != b2_staticBody;
}
} // namespace

Effector2D::Effector2D(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Contacts(kMemPhysics2D), m_UpdateNode(this)
{
}

void Effector2D::Reset()
{
    Super::Reset();
    m_UseColliderMask = true;
    m_ColliderMask = BitField(0xFFFFFFFFu);
}

void Effector2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading and animation can write the mask fields without the setters, so the refilter the
    // setters would do is done here.
    if (mode == kDefaultAwakeFromLoad ||
        (mode & (kInstantiateOrCreateFromCodeAwakeFromLoad | kAnimationAwakeFromLoad)) != 0)
        RecalculateContacts();
}

void Effector2D::MainThreadCleanup()
{
    // Unlinked before the base cleanup, so that the update list does not keep a node of an object
    // being torn down.
    m_UpdateNode.RemoveFromList();
    Super::MainThreadCleanup();
}

void Effector2D::AddToManager()
{
    // An effector that records no contacts has nothing to do per step and stays out of the update
    // list.
    if (!UseContactUpdate())
        return;
    if (Physics2DManager* manager = GetPhysicsManager2DPtr())
        manager->AddEffectorUpdates(*this);
}

void Effector2D::RemoveFromManager()
{
    if (!UseContactUpdate())
        return;
    m_UpdateNode.RemoveFromList();
}

void Effector2D::SetUseColliderMask(bool use)
{
    m_UseColliderMask = use;
    RecalculateContacts();
}

void Effector2D::SetColliderMask(int mask)
{
    m_ColliderMask = BitField(static_cast<uint32_t>(mask));
    RecalculateContacts();
}

void Effector2D::RecalculateContacts()
{
    if (!GetEnabled() || GetGameObjectPtr() == nullptr)
        return;
    const Orvane::GameObject& go = GetGameObject();
    // Set for any collider on the game object, even a disabled one or one not used by an effector,
    // so the bodies in the contact list are woken in those cases too.
    bool collected = false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        auto* collider = dynamic_object_cast<Collider2D>(&go.GetComponentAtIndex(i));
        if (collider == nullptr)
            continue;
        collected = true;
        // A collider without fixtures has no contacts to refilter.
        if (collider->GetEnabled() && collider->GetUsedByEffector() && !collider->GetFixtures().empty())
            collider->RecalculateContacts();
    }
    if (collected)
        WakeAllContacts();
}

void Effector2D::WakeAllContacts()
{
    for (const EffectorContact& record : m_Contacts)
    {
        // A sleeping body is not simulated and would not react to the changed settings until
        // something else woke it.
        if (record.m_OtherBody != nullptr && !record.m_OtherBody->IsAwake())
            record.m_OtherBody->SetAwake(true);
    }
}

void Effector2D::BeginContact(b2Contact* contact)
{
    // Both sides are tried because each collider may have an effector; each effector then gets a
    // record seen from its own side.
    for (const bool effectorIsA : {true, false})
    {
        Effector2D* effector =
            SideEffector(ColliderOfFixture(effectorIsA ? contact->GetFixtureA() : contact->GetFixtureB()));
        if (effector == nullptr)
            continue;
        EffectorContact record = MakeRecord(*contact, effectorIsA);
        // Recorded even while disabled, so the list is current when the effector is enabled.
        if (effector->UseContactUpdate())
        {
            effector->m_Contacts.push_back(record);
            effector->m_ContactsSorted = false;
        }
        // The callback works on the local record, so changes it makes there do not reach the copy
        // already in the list.
        if (effector->GetEnabled())
            effector->BeginContactCallback(record);
    }
}

void Effector2D::PreSolveContact(b2Contact* contact)
{
    for (const bool effectorIsA : {true, false})
    {
        Effector2D* effector =
            SideEffector(ColliderOfFixture(effectorIsA ? contact->GetFixtureA() : contact->GetFixtureB()));
        if (effector == nullptr || !effector->GetEnabled())
            continue;
        // Nothing is stored in this phase; the record is built afresh from the contact for the
        // call.
        EffectorContact record = MakeRecord(*contact, effectorIsA);
        effector->PreSolveContactCallback(record);
    }
}

void Effector2D::EndContact(b2Contact* contact)
{
    // The used-by-effector flag is not asked: a contact recorded before it was cleared still ends.
    for (const b2Fixture* fixture : {contact->GetFixtureA(), contact->GetFixtureB()})
    {
        const Collider2D* collider = ColliderOfFixture(fixture);
        Effector2D* effector = collider != nullptr ? collider->GetEffector() : nullptr;
        if (effector == nullptr || effector->m_Contacts.empty())
            continue;
        dynamic_array<EffectorContact>& contacts = effector->m_Contacts;
        for (size_t i = 0; i < contacts.size(); ++i)
        {
            if (contacts[i].m_Contact != contact)
                continue;
            // The last record fills the gap, which avoids shifting but loses the order: removing B
            // from A, B, C, D leaves A, D, C.
            contacts[i] = contacts.back();
            contacts.pop_back();
            effector->m_ContactsSorted = false;
            // One record is removed per side; if both colliders share an effector, the second pass
            // of the outer loop takes the other record.
            break;
        }
    }
}

bool Effector2D::CheckEffectorColliderMask(Collider2D* a, Collider2D* b)
{
    if (a == nullptr || b == nullptr || !a->GetEnabled() || !b->GetEnabled())
        return false;
    // Both directions must agree, so when both colliders are used by effectors either mask can
    // refuse the pair.
    return MaskSide(*a, *b) && MaskSide(*b, *a);
}

// Has to run before FindContactGroupEnd is used, which finds only adjacent records of the same
// body.
void Effector2D::SortContactGroups()
{
    const auto before = [](const EffectorContact& l, const EffectorContact& r)
    {
        // std::less gives a total order for unrelated pointers, which the plain operator does not
        // promise. The order follows addresses, so it can differ between runs.
        if (l.m_OtherBody != r.m_OtherBody)
            return std::less<const b2Body*>()(l.m_OtherBody, r.m_OtherBody);
        return std::less<const b2Fixture*>()(l.m_OtherFixture, r.m_OtherFixture);
    };
    // The list keeps its order from step to step until contacts begin or end, which clear the
    // flag; a check is cheaper than sorting it again and leaves equal keys where they were.
    if (m_ContactsSorted)
        return;
    if (!std::is_sorted(m_Contacts.begin(), m_Contacts.end(), before))
        std::sort(m_Contacts.begin(), m_Contacts.end(), before);
    m_ContactsSorted = true;
}

bool Effector2D::AcceptFinite(float value, const char* member) const
{
    if (std::isfinite(value))
        return true;
    char message[128];
    snprintf(message, sizeof(message), "%s.%s: the value is not finite and is ignored.", GetClassName(), member);
    DebugStringToFile(message, 0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
    return false;
}

// Returns false only for a refused value, leaving the field untouched. With a range of 0 to 1, an
// input of 5 stores 1 and returns true, while infinity is refused rather than clamped.
bool Effector2D::StoreClamped(float& field, float value, float low, float high, const char* member) const
{
    if (!AcceptFinite(value, member))
        return false;
    field = ClampJointValue(value, low, high);
    return true;
}

void ApplyEffectorDrag(b2Body& body, float drag, float angularDrag, float deltaTime)
{
    // Dividing by 1 + drag * dt can slow the body but never reverse it, however large the drag.
    // With drag 2 and a step of 0.02 the factor is 1 / 1.04, so a speed of 10 drops to about 9.62.
    if (drag > 0.0f)
        body.SetLinearVelocity((1.0f / (1.0f + drag * deltaTime)) * body.GetLinearVelocity());
    if (angularDrag > 0.0f && !body.IsFixedRotation())
        body.SetAngularVelocity(body.GetAngularVelocity() * (1.0f / (1.0f + angularDrag * deltaTime)));
}

b2Vec2 FixtureChildBoxCenter(const b2Fixture& fixture, const b2Body& body, int childIndex)
{
    b2AABB box;
    // The box is axis-aligned in world space, so its centre is not the centroid: a triangle (0,
    // 0), (2, 0), (0, 2) under an identity transform gives (1, 1).
    fixture.GetShape()->ComputeAABB(&box, body.GetTransform(), childIndex);
    return box.GetCenter();
}

template<class TransferFunction>
void Effector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_UseColliderMask);
    transfer.Align();
    TRANSFER(m_ColliderMask);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Effector2D)
