#pragma once
// ColliderRef: a script's handle of a 3D collider (the script class "Collider", the base of the
// box, sphere, capsule, mesh and wheel colliders). A null or destroyed collider raises the
// null-reference exception before any native code runs.
#include "scripting-api/Bounds.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Vector3.h"

class Collider;
class MeshCollider;

namespace OrvaneEngine
{
class Mesh;
class PhysicMaterial;
class RigidbodyRef;
struct RaycastHit;

class ColliderRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    // Null for null.
    static ColliderRef From(::Collider* native);
    // The native collider behind the handle, or null for a null, destroyed or other component.
    static ::Collider* NativeOrNull(const ColliderRef& collider);

    bool get_enabled() const;
    void set_enabled(bool value) const;
    bool get_isTrigger() const;
    void set_isTrigger(bool value) const;
    float get_contactOffset() const;
    void set_contactOffset(float value) const;
    // The body the collider moves with; null when it is static.
    RigidbodyRef get_attachedRigidbody() const;
    // The material the collider refers to (null when none); setting stores the reference, and
    // null clears it.
    PhysicMaterial get_sharedMaterial() const;
    void set_sharedMaterial(const ObjectRefBase& material) const;
    // The collider's own copy of its material, made on first use and stored on the collider
    // (so sharedMaterial then names it too); setting is sharedMaterial's.
    PhysicMaterial get_material() const;
    void set_material(const ObjectRefBase& material) const;
    Bounds get_bounds() const;
    Vector3 ClosestPointOnBounds(const Vector3& position) const;
    // This collider alone; the ray is passed on as it is (a zero direction included). A hit
    // names this collider.
    bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance) const;

    static void Register();
};

class BoxColliderRef : public ColliderRef
{
public:
    using ColliderRef::ColliderRef;
    Vector3 get_center() const;
    void set_center(const Vector3& value) const;
    Vector3 get_size() const;
    void set_size(const Vector3& value) const;
    // Half the size.
    Vector3 get_extents() const { return get_size() * 0.5f; }
    void set_extents(const Vector3& value) const { set_size(value * 2.0f); }
};

class SphereColliderRef : public ColliderRef
{
public:
    using ColliderRef::ColliderRef;
    Vector3 get_center() const;
    void set_center(const Vector3& value) const;
    float get_radius() const;
    void set_radius(float value) const;
};

class CapsuleColliderRef : public ColliderRef
{
public:
    using ColliderRef::ColliderRef;
    Vector3 get_center() const;
    void set_center(const Vector3& value) const;
    float get_radius() const;
    void set_radius(float value) const;
    float get_height() const;
    void set_height(float value) const;
    // The axis the capsule runs along: 0 x, 1 y, 2 z.
    int get_direction() const;
    void set_direction(int value) const;
};
class MeshColliderRef : public ColliderRef
{
public:
    using ColliderRef::ColliderRef;
    // Null for null.
    static MeshColliderRef From(::MeshCollider* native);

    Mesh get_sharedMesh() const;
    // Stores the reference; null clears it.
    void set_sharedMesh(const ObjectRefBase& mesh) const;
    bool get_convex() const;
    void set_convex(bool value) const;
    // Kept for older scripts: always true, and setting does nothing.
    bool get_smoothSphereCollisions() const { return true; }
    void set_smoothSphereCollisions(bool) const {}
};
} // namespace OrvaneEngine
