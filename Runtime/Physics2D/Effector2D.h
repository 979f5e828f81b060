#pragma once
// Effector2D: the abstract 2D effector. What the world's step needs of it: whether it holds
// contacts, and its per-step contact update.
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class Effector2D : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Effector2D, Behaviour, 248, "Effector2D")
public:
    Effector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_UpdateNode(this) {}

    virtual bool HasContacts() const = 0;
    virtual void UpdateContacts(float dt) = 0;

    ListNode<Effector2D>& GetUpdateNode() { return m_UpdateNode; }

private:
    ListNode<Effector2D> m_UpdateNode;
};

void RegisterClass_Effector2D();
