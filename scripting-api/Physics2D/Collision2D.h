#pragma once
// Collision2D and ContactPoint2D: what a collision message hands a script, made from one side's
// view of the engine's collision record. The contact points hold their colliders as counted
// handles, so a report kept by a script never names a freed collider: a destroyed one reads
// as null.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Physics2D/Colliders2D.h"
#include "scripting-api/Physics2D/Rigidbody2D.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector2.h"

#include <cstddef>
#include <type_traits>
#include <vector>

struct Collision2DSide;

namespace OrvaneEngine
{
struct ContactPoint2D
{
    Vector2 m_Point;
    // From the other collider towards this one.
    Vector2 m_Normal;
    Collider2DRef m_Collider;
    Collider2DRef m_OtherCollider;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    const Collider2DRef& get_collider() const { return m_Collider; }
    const Collider2DRef& get_otherCollider() const { return m_OtherCollider; }
};

static_assert(std::is_standard_layout_v<ContactPoint2D>);
static_assert(sizeof(ContactPoint2D) == 16 + 2 * sizeof(void*));
static_assert(offsetof(ContactPoint2D, m_Point) == 0 && offsetof(ContactPoint2D, m_Normal) == 8 &&
              offsetof(ContactPoint2D, m_Collider) == 16 &&
              offsetof(ContactPoint2D, m_OtherCollider) == 16 + sizeof(void*));

class Collision2D
{
public:
    using Contacts = std::vector<ContactPoint2D>;

    // One side's view, with a contact point per point of the record's manifold.
    static Collision2D From(const ::Collision2DSide& side);

    const Rigidbody2DRef& get_rigidbody() const { return m_Rigidbody; }
    const Collider2DRef& get_collider() const { return m_Collider; }
    const Contacts& get_contacts() const { return m_Contacts; }
    Vector2 get_relativeVelocity() const { return m_RelativeVelocity; }
    bool get_enabled() const { return m_Enabled; }
    // The body's transform and game object while the body lives, else the collider's; null
    // when neither does.
    TransformRef get_transform() const;
    GameObjectRef get_gameObject() const;

private:
    Rigidbody2DRef m_Rigidbody;
    Collider2DRef m_Collider;
    Contacts m_Contacts;
    Vector2 m_RelativeVelocity;
    bool m_Enabled = false;
};
} // namespace OrvaneEngine
