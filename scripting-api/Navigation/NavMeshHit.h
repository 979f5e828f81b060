#pragma once
// NavMeshHit: what a navigation query reports to a script, in the layout native code fills:
// position, normal, distance, the polygon's area mask, and whether anything was hit as an int
// (any non-zero value reads as true; a write stores 0 or 1).
#include "scripting-api/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace OrvaneEngine
{
struct NavMeshHit
{
    Vector3 m_Position;
    Vector3 m_Normal;
    float m_Distance = 0.0f;
    int32_t m_Mask = 0;
    int32_t m_Hit = 0;

    Vector3 get_position() const { return m_Position; }
    void set_position(const Vector3& value) { m_Position = value; }
    Vector3 get_normal() const { return m_Normal; }
    void set_normal(const Vector3& value) { m_Normal = value; }
    float get_distance() const { return m_Distance; }
    void set_distance(float value) { m_Distance = value; }
    int get_mask() const { return m_Mask; }
    void set_mask(int value) { m_Mask = value; }
    bool get_hit() const { return m_Hit != 0; }
    void set_hit(bool value) { m_Hit = value ? 1 : 0; }
};

static_assert(std::is_standard_layout_v<NavMeshHit>);
static_assert(sizeof(NavMeshHit) == 36);
static_assert(offsetof(NavMeshHit, m_Position) == 0 && offsetof(NavMeshHit, m_Normal) == 12 &&
              offsetof(NavMeshHit, m_Distance) == 24 && offsetof(NavMeshHit, m_Mask) == 28 &&
              offsetof(NavMeshHit, m_Hit) == 32);
} // namespace OrvaneEngine
