#include "Runtime/Physics2D/Collider2D.h"

#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"

ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Collider2D)
ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Joint2D)
ORVANE_IMPLEMENT_ABSTRACT_OBJECT(Effector2D)

void RegisterClass_Collider2D()
{
    RegisterInitializeClassCallback(Collider2D::kClassID, &Collider2D::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_Joint2D()
{
    RegisterInitializeClassCallback(Joint2D::kClassID, &Joint2D::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterClass_Effector2D()
{
    RegisterInitializeClassCallback(Effector2D::kClassID, &Effector2D::RegisterClass, nullptr, nullptr, nullptr);
}

void Collider2D::Deactivate(Orvane::DeactivateOperation operation)
{
    // Ignored pairs do not outlive a collider's activation.
    if (Physics2DManager* manager = GetPhysicsManager2DPtr())
        manager->DestroyColliderIgnoreCollisions(this);
    Super::Deactivate(operation);
}
