#pragma once
// Collider2D: the abstract 2D collider (its shapes derive from it). What the world, the
// rigid body and the ignored pairs need of it: its fixtures are rebuilt, dropped or asked to
// collide again, and a deactivated collider leaves every ignored pair.
#include "Runtime/GameCode/Behaviour.h"

class Rigidbody2D;

class Collider2D : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Collider2D, Behaviour, 53, "Collider2D")
public:
    Collider2D(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    void Deactivate(Orvane::DeactivateOperation operation) override;

    // Refilters the fixtures and wakes their body, so Box2D asks the filter again.
    virtual void RecalculateContacts() = 0;
    // Destroys and rebuilds the fixtures on the body they now belong to; ignoredBody is a
    // rigid body being removed that must not be chosen.
    virtual void RecreateCollider(bool keepContacts, Rigidbody2D* ignoredBody) = 0;
    // Destroys the fixtures.
    virtual void Cleanup(bool keepContacts) = 0;
};

void RegisterClass_Collider2D();
