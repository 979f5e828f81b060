/*
 * Passes a fixture pair through a chain of refusals whose order matters: body types, enabled
 * state, then either the effector mask or the layer matrix, and last the ignored collider pairs. A
 * pair that no step refuses collides.
 */
#include "Runtime/Physics2D/ContactFilter2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"

#include <box2d/box2d.h>

namespace
{
Effector2D* MaskingEffector(const Collider2D& collider)
{
    Effector2D* effector = collider.GetEffector();
    return collider.GetUsedByEffector() && effector != nullptr && effector->GetUseColliderMask() ? effector : nullptr;
}
} // namespace

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Two kinematic bodies with solid fixtures stop here as well; one sensor in the pair is enough
    // to go on.
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody && fixtureB->GetBody()->GetType() != b2_dynamicBody &&
        !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    auto* a = static_cast<Collider2D*>(Box2DCompat::GetUserData(*fixtureA));
    auto* b = static_cast<Collider2D*>(Box2DCompat::GetUserData(*fixtureB));
    // Fixtures that belong to no collider (the queries' own) keep Box2D's rule.
    if (a == nullptr || b == nullptr)
        return b2ContactFilter::ShouldCollide(fixtureA, fixtureB);
    if (!a->GetEnabled() || !b->GetEnabled())
        return false;
    const Physics2DManager* manager = GetPhysicsManager2DPtr();
    // The effector found only decides that the mask rule replaces the layer matrix; the check
    // below then tests both sides.
    Effector2D* effector = MaskingEffector(*a);
    if (effector == nullptr)
        effector = MaskingEffector(*b);
    if (effector != nullptr)
    {
        if (!Effector2D::CheckEffectorColliderMask(a, b))
            return false;
    }
    else if (manager != nullptr && a->GetGameObjectPtr() != nullptr && b->GetGameObjectPtr() != nullptr &&
             manager->GetIgnoreLayerCollision(static_cast<int>(a->GetGameObject().GetLayer()),
                                              static_cast<int>(b->GetGameObject().GetLayer())))
    {
        return false;
    }
    // An ignored pair stays apart even when the effector mask has accepted it.
    return manager == nullptr || !manager->GetIgnoreCollision(a, b);
}
