#pragma once
// Effector2D: the abstract 2D effector. What the world's step needs of it: whether it holds
// contacts, and its per-step contact update; what the contact listener and filter need: the
// contacts of its colliders as they begin, end and are solved, and its collider mask.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class b2Contact;
class Collider2D;

class Effector2D : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Effector2D, Behaviour, 248, "Effector2D")
public:
    Effector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_UpdateNode(this) {}

    virtual bool HasContacts() const = 0;
    virtual void UpdateContacts(float dt) = 0;
    virtual void BeginContact(b2Contact* contact) = 0;
    virtual void EndContact(b2Contact* contact) = 0;
    // May disable the contact.
    virtual void PreSolveContact(b2Contact* contact) = 0;
    // Whether the effector decides by its collider mask which colliders it acts on.
    virtual bool GetUseColliderMask() const = 0;
    virtual bool CheckEffectorColliderMask(Collider2D* a, Collider2D* b) const = 0;

    ListNode<Effector2D>& GetUpdateNode() { return m_UpdateNode; }

private:
    ListNode<Effector2D> m_UpdateNode;
};

void RegisterClass_Effector2D();
