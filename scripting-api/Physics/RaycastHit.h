#pragma once
// RaycastHit: one 3D query result as scripts see it. Its layout is the engine record's order
// (point, normal, face index, distance, uv, collider); the collider slot holds the collider's
// script object, null when nothing was hit.
#include "scripting-api/Physics/Colliders.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <cstddef>

struct RaycastHit;

namespace OrvaneEngine
{
class RigidbodyRef;

struct RaycastHit
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int m_FaceID = 0;
    float m_Distance = 0.0f;
    Vector2 m_UV;
    ColliderRef m_Collider;

    // The script record of an engine hit, the collider replaced by its script object.
    static RaycastHit FromNative(const ::RaycastHit& hit);

    Vector3 get_point() const { return m_Point; }
    void set_point(const Vector3& value) { m_Point = value; }
    Vector3 get_normal() const { return m_Normal; }
    void set_normal(const Vector3& value) { m_Normal = value; }
    float get_distance() const { return m_Distance; }
    void set_distance(float value) { m_Distance = value; }
    int get_triangleIndex() const { return m_FaceID; }
    // (1 - (u + v), u, v); the setter keeps x and y as (u, v) and drops z.
    Vector3 get_barycentricCoordinate() const;
    void set_barycentricCoordinate(const Vector3& value);
    const ColliderRef& get_collider() const { return m_Collider; }
    // The collider's body, null without a collider or without a body.
    RigidbodyRef get_rigidbody() const;
    // The body's transform, else the collider's, else null.
    ObjectRef<> get_transform() const;

    // The hit's texture coordinate of the first set, of the second set (textureCoord1 is its
    // older name), and the second set placed in the lightmap by the collider's renderer, when
    // its object has one. (0, 0) without a collider, and on shapes without coordinates.
    Vector2 get_textureCoord() const;
    Vector2 get_textureCoord2() const;
    Vector2 get_textureCoord1() const { return get_textureCoord2(); }
    Vector2 get_lightmapCoord() const;

    // Through "OrvaneEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord"; a null collider
    // asks with none and raises nothing.
    static Vector2 CalculateRaycastTexCoord(const ColliderRef& collider, const Vector2& uv, const Vector3& point,
                                            int face, int textcoord);
    static void Register();
};

static_assert(sizeof(ColliderRef) == sizeof(void*), "the collider slot is one pointer");
static_assert(offsetof(RaycastHit, m_Normal) == 12 && offsetof(RaycastHit, m_FaceID) == 24 &&
              offsetof(RaycastHit, m_Distance) == 28 && offsetof(RaycastHit, m_UV) == 32 &&
              offsetof(RaycastHit, m_Collider) == 40);
static_assert(sizeof(RaycastHit) == 40 + sizeof(void*));
} // namespace OrvaneEngine
