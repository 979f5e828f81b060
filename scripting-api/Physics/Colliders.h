#pragma once
// ColliderRef: a script's handle of a 3D collider (the script class "Collider", the base of the
// box, sphere, capsule, mesh and wheel colliders). A null or destroyed collider raises the
// null-reference exception before any native code runs.
#include "scripting-api/ComponentRef.h"

class Collider;

namespace OrvaneEngine
{
class RigidbodyRef;

class ColliderRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    // Null for null.
    static ColliderRef From(::Collider* native);
    // The native collider behind the handle, or null for a null, destroyed or other component.
    static ::Collider* NativeOrNull(const ColliderRef& collider);

    // The body the collider moves with; null when it is static.
    RigidbodyRef get_attachedRigidbody() const;

    static void Register();
};
} // namespace OrvaneEngine
