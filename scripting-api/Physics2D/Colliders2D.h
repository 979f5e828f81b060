#pragma once
// The script faces of the 2D colliders: the Collider2D base with its trigger, offset, body,
// bounds, material and contact tests, the box and circle kinds' sizes, the edge's points and the
// polygon's paths, and the 2D physics material asset. Each reaches the engine collider; a
// destroyed one raises the null-reference exception, as every other component face does.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Bounds.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Vector2.h"

#include <vector>

class Collider2D;
class BoxCollider2D;
class CircleCollider2D;
class EdgeCollider2D;
class PolygonCollider2D;
class PhysicsMaterial2D;

namespace OrvaneEngine
{
class Rigidbody2DRef;

// The material asset a collider's shapes take their friction and bounciness from. The engine
// clamps both to 0..1000000 (NaN to 0).
class PhysicsMaterial2D : public Object
{
public:
    // A new native material with the name (none for null), tied to a new script object.
    static ScriptRef<PhysicsMaterial2D> Create(const char* name = nullptr);
    static PhysicsMaterial2D* From(::PhysicsMaterial2D* native);
    ::PhysicsMaterial2D& Native() const;

    float get_bounciness() const;
    void set_bounciness(float value) const;
    float get_friction() const;
    void set_friction(float value) const;
};

enum class ColliderErrorState2D : int
{
    None = 0,
    NoShapes = 1,
    RemovedShapes = 2,
};

class Collider2DRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;
    ::Collider2D& Native() const;
    // Null for a null or destroyed handle.
    ::Collider2D* NativeOrNull() const;
    static Collider2DRef From(::Collider2D* native);

    bool get_isTrigger() const;
    void set_isTrigger(bool value) const;
    Vector2 get_offset() const;
    // An offset that is not finite is refused with a log line.
    void set_offset(const Vector2& value) const;
    float get_density() const;
    void set_density(float value) const;
    bool get_usedByEffector() const;
    void set_usedByEffector(bool value) const;
    // The body the collider moves with, found up the hierarchy; null for a static collider.
    Rigidbody2DRef get_attachedRigidbody() const;
    int get_shapeCount() const;
    Bounds get_bounds() const;
    ColliderErrorState2D get_errorState() const;
    ObjectRef<PhysicsMaterial2D> get_sharedMaterial() const;
    void set_sharedMaterial(const ObjectRef<PhysicsMaterial2D>& value) const;
    bool OverlapPoint(const Vector2& point) const;
    bool IsTouching(const Collider2DRef& collider) const;
    bool IsTouchingLayers(int layerMask = -1) const;

    static void Register();
};

class BoxCollider2DRef : public Collider2DRef
{
public:
    using Collider2DRef::Collider2DRef;
    ::BoxCollider2D& NativeBox() const;
    Vector2 get_size() const;
    void set_size(const Vector2& value) const;
};

class CircleCollider2DRef : public Collider2DRef
{
public:
    using Collider2DRef::Collider2DRef;
    ::CircleCollider2D& NativeCircle() const;
    float get_radius() const;
    void set_radius(float value) const;
};

// The polygon collider's outlines. Each path read is a new array; a point that is not finite
// fails its path when the collider is built, as stored geometry does. Path indices raise the
// argument exception; counts and primitives that would make unbounded work are refused.
class EdgeCollider2DRef : public Collider2DRef
{
public:
    using Collider2DRef::Collider2DRef;
    using Points = std::vector<Vector2>;
    ::EdgeCollider2D& NativeEdge() const;

    // Back to the default line.
    void Reset() const;
    int get_edgeCount() const;
    int get_pointCount() const;
    Points get_points() const;
    // Fewer than two points, or any that is not finite, logs "Invalid points assigned to 2D edge
    // collider." and keeps the old line.
    void set_points(const Points& value) const;
};

class PolygonCollider2DRef : public Collider2DRef
{
public:
    using Collider2DRef::Collider2DRef;
    using Points = std::vector<Vector2>;
    // Past this many paths a request is refused with a log line.
    static constexpr int kMaxPathCount = 100000;

    ::PolygonCollider2D& NativePolygon() const;
    // Path 0 (empty without paths); setting it leaves exactly one path.
    Points get_points() const;
    void set_points(const Points& value) const;
    int get_pathCount() const;
    void set_pathCount(int value) const;
    int GetTotalPointCount() const;
    Points GetPath(int index) const;
    void SetPath(int index, const Points& points) const;
    void CreatePrimitive(int sides, const Vector2& scale = Vector2(1.0f, 1.0f),
                         const Vector2& offset = Vector2(0.0f, 0.0f)) const;
};
} // namespace OrvaneEngine
