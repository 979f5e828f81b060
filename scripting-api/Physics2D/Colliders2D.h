#pragma once
// The script faces of the 2D colliders: the Collider2D base with its trigger, offset, body and
// contact tests, and the box and circle kinds' sizes. Each reaches the engine collider; a
// destroyed one raises the null-reference exception, as every other component face does.
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Vector2.h"

#include <vector>

class Collider2D;
class BoxCollider2D;
class CircleCollider2D;
class PolygonCollider2D;

namespace OrvaneEngine
{
class Rigidbody2DRef;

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
class PolygonCollider2DRef : public Collider2DRef
{
public:
    using Collider2DRef::Collider2DRef;
    using Points = std::vector<Vector2>;
    // Past this many paths, or sides of a primitive, a request is refused with a log line.
    static constexpr int kMaxPathCount = 100000;
    static constexpr int kMaxPrimitiveSides = 10000;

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
