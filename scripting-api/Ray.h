/*
 * Stores rays in three and two dimensions and computes points along them. The constructors and
 * set_direction normalise, and GetPoint relies on this to treat its argument as a distance.
 */
#pragma once
// Ray and Ray2D: an origin and a direction that is normalised whenever it is set (a too
// short direction becomes the zero vector).
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <string>
#include <string_view>

namespace OrvaneEngine
{
struct Ray
{
    Vector3 m_Origin;
    // The field is public, and writing it directly skips the normalising that set_direction does.
    Vector3 m_Direction;

    constexpr Ray() = default;
    Ray(const Vector3& origin, const Vector3& direction) : m_Origin(origin), m_Direction(direction.get_normalized()) {}

    const Vector3& get_origin() const { return m_Origin; }
    void set_origin(const Vector3& value) { m_Origin = value; }
    const Vector3& get_direction() const { return m_Direction; }
    void set_direction(const Vector3& value) { m_Direction = value.get_normalized(); }
    // A distance of 5 lies 5 units from the origin, and a negative one lies behind it. With a zero
    // direction, finite distances return the origin.
    Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
};

struct Ray2D
{
    Vector2 m_Origin;
    Vector2 m_Direction;

    constexpr Ray2D() = default;
    Ray2D(const Vector2& origin, const Vector2& direction) : m_Origin(origin), m_Direction(direction.get_normalized())
    {
    }

    const Vector2& get_origin() const { return m_Origin; }
    void set_origin(const Vector2& value) { m_Origin = value; }
    const Vector2& get_direction() const { return m_Direction; }
    // Normalises as in Ray, so GetPoint measures in units here too.
    void set_direction(const Vector2& value) { m_Direction = value.get_normalized(); }
    Vector2 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
};
} // namespace OrvaneEngine
