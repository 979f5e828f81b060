#pragma once
// RaycastHit2D: the record in which every 2D cast reports a hit to a script. Its layout is
// the one that crosses to native code: centroid, point, normal, distance, fraction, then the
// collider as a pointer-sized slot.
#include "scripting-api/Physics2D/Colliders2D.h"
#include "scripting-api/Physics2D/Rigidbody2D.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector2.h"

#include <cstddef>
#include <type_traits>

struct RaycastHit2D;

namespace OrvaneEngine
{
struct RaycastHit2D
{
    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance = 0.0f;
    float m_Fraction = 0.0f;
    // Null when nothing was hit.
    Collider2DRef m_Collider;

    // The engine hit with its collider replaced by the collider's script handle.
    static RaycastHit2D From(const ::RaycastHit2D& hit);

    Vector2 get_centroid() const { return m_Centroid; }
    void set_centroid(const Vector2& value) { m_Centroid = value; }
    Vector2 get_point() const { return m_Point; }
    void set_point(const Vector2& value) { m_Point = value; }
    Vector2 get_normal() const { return m_Normal; }
    void set_normal(const Vector2& value) { m_Normal = value; }
    float get_distance() const { return m_Distance; }
    void set_distance(float value) { m_Distance = value; }
    float get_fraction() const { return m_Fraction; }
    void set_fraction(float value) { m_Fraction = value; }
    const Collider2DRef& get_collider() const { return m_Collider; }
    // Null without a (living) collider; else the collider's attached body.
    Rigidbody2DRef get_rigidbody() const;
    // The body's transform when there is a body, else the collider's; null when neither.
    TransformRef get_transform() const;
    // 1 when this hit has no collider, -1 when only the other has none, else the fractions
    // compared.
    int CompareTo(const RaycastHit2D& other) const;
    explicit operator bool() const { return static_cast<bool>(m_Collider); }
};

static_assert(std::is_standard_layout_v<RaycastHit2D>);
static_assert(sizeof(RaycastHit2D) == 40);
static_assert(offsetof(RaycastHit2D, m_Centroid) == 0 && offsetof(RaycastHit2D, m_Point) == 8 &&
              offsetof(RaycastHit2D, m_Normal) == 16 && offsetof(RaycastHit2D, m_Distance) == 24 &&
              offsetof(RaycastHit2D, m_Fraction) == 28 && offsetof(RaycastHit2D, m_Collider) == 32);
} // namespace OrvaneEngine
