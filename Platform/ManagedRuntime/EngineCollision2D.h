#pragma once
// The engine library's 2D collision report, kept apart from the engine assembly's main header
// so that only the 2D physics module, its script faces and the registration see it.
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace OrvaneEngine
{
// The script form of one 2D contact, seen from the side that receives the collision: the point,
// the normal from the other collider towards this one, and the two colliders by instance ID (0
// for none). Ids rather than counted handles: the report's contacts are plain values, so a copy
// a script keeps holds nothing alive and reads a destroyed collider as null.
struct ContactPoint2D
{
    Layout::Vector2 m_Point{};
    Layout::Vector2 m_Normal{};
    int32_t m_ColliderInstanceID = 0;
    int32_t m_OtherColliderInstanceID = 0;
};
static_assert(std::is_standard_layout_v<ContactPoint2D>);
static_assert(sizeof(ContactPoint2D) == 24, "a 2D contact point is 24 bytes");
static_assert(offsetof(ContactPoint2D, m_Point) == 0 && offsetof(ContactPoint2D, m_Normal) == 8 &&
              offsetof(ContactPoint2D, m_ColliderInstanceID) == 16 &&
              offsetof(ContactPoint2D, m_OtherColliderInstanceID) == 20);

// The script form of a 2D collision record, made for each collision message and seen from the
// side that receives it: the other side's body and collider, one contact per manifold point, the
// receiver's velocity relative to the other side, and whether the contact is enabled.
struct Collision2D : MonoObject
{
    ScriptRef<MonoObject> m_Rigidbody;
    ScriptRef<MonoObject> m_Collider;
    std::vector<ContactPoint2D> m_Contacts;
    Layout::Vector2 m_RelativeVelocity{};
    int32_t m_Enabled = 0; // stored as an integer: any value but 0 is true
};
} // namespace OrvaneEngine
