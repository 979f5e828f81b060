/*
 * Stores a rectangle as a corner plus a size and derives the far edges, the centre and the corner
 * pairs from those four floats on demand, so there is no second copy to keep in step. The setters
 * fall into two groups: those for x, y, position and center move the rectangle and keep its size,
 * while those for the min and max edges resize it. Nothing is clamped or reordered on the way in,
 * so a setter can turn a size negative.
 */
#pragma once
// Rect: a 2D rectangle as its minimum corner and its size (which may be negative: an inverted
// rectangle). Moving one edge keeps the opposite one; the tests can take an inverted
// rectangle as its normalised form on request.
#include "scripting-api/Vector2.h"

#include <string>
#include <string_view>

namespace OrvaneEngine
{
struct Vector3;

struct Rect
{
    float m_XMin = 0.0f;
    float m_YMin = 0.0f;
    float m_Width = 0.0f;
    float m_Height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float width, float height) : m_XMin(x), m_YMin(y), m_Width(width), m_Height(height)
    {
    }
    constexpr Rect(const Vector2& position, const Vector2& size)
        : m_XMin(position.x), m_YMin(position.y), m_Width(size.x), m_Height(size.y)
    {
    }
    // Swapped bounds are kept as given: (2, 3, 10, 7) gives a size of 8 by 4, while (10, 3, 2, 7)
    // gives a width of -8.
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
    {
        return Rect(xmin, ymin, xmax - xmin, ymax - ymin);
    }
    void Set(float x, float y, float width, float height) { *this = Rect(x, y, width, height); }

    float get_x() const { return m_XMin; }
    // Moves the rectangle; set_xMin writes the same field but also changes the width to hold the
    // right edge.
    void set_x(float value) { m_XMin = value; }
    float get_y() const { return m_YMin; }
    void set_y(float value) { m_YMin = value; }
    float get_width() const { return m_Width; }
    void set_width(float value) { m_Width = value; }
    float get_height() const { return m_Height; }
    void set_height(float value) { m_Height = value; }
    Vector2 get_position() const { return Vector2(m_XMin, m_YMin); }
    void set_position(const Vector2& value)
    {
        m_XMin = value.x;
        m_YMin = value.y;
    }
    Vector2 get_size() const { return Vector2(m_Width, m_Height); }
    void set_size(const Vector2& value)
    {
        m_Width = value.x;
        m_Height = value.y;
    }
    Vector2 get_center() const { return Vector2(m_XMin + m_Width / 2.0f, m_YMin + m_Height / 2.0f); }
    // Relies on the current size, so set the size first when changing both. A 10 by 4 rectangle
    // centred on (0, 0) gets the corner (-5, -2).
    void set_center(const Vector2& value)
    {
        m_XMin = value.x - m_Width / 2.0f;
        m_YMin = value.y - m_Height / 2.0f;
    }
    Vector2 get_min() const { return Vector2(get_xMin(), get_yMin()); }
    void set_min(const Vector2& value)
    {
        set_xMin(value.x);
        set_yMin(value.y);
    }
    Vector2 get_max() const { return Vector2(get_xMax(), get_yMax()); }
    void set_max(const Vector2& value)
    {
        m_Width = value.x - m_XMin;
        m_Height = value.y - m_YMin;
    }
    float get_xMin() const { return m_XMin; }
    void set_xMin(float value)
    {
        // Read before m_XMin changes, because get_xMax is computed from it. With x 2 and width 8
        // the right edge is 10: moving the left edge to 5 leaves width 5, moving it to 12 leaves
        // -2.
        const float oldXMax = get_xMax();
        m_XMin = value;
        m_Width = oldXMax - m_XMin;
    }
    float get_yMin() const { return m_YMin; }
    void set_yMin(float value)
    {
        const float oldYMax = get_yMax();
        m_YMin = value;
        m_Height = oldYMax - m_YMin;
    }
    float get_xMax() const { return m_Width + m_XMin; }
    void set_xMax(float value) { m_Width = value - m_XMin; }
    float get_yMax() const { return m_Height + m_YMin; }
    void set_yMax(float value) { m_Height = value - m_YMin; }
    float get_left() const { return m_XMin; }
    // Top is the smaller y of an upright rectangle and bottom the larger, as in coordinates where
    // y grows downwards.
    float get_top() const { return m_YMin; }
    float get_right() const { return m_XMin + m_Width; }
    float get_bottom() const { return m_YMin + m_Height; }

    // Minimum edges inside, maximum edges outside.
    bool Contains(const Vector2& point) const;
    bool Contains(const Vector3& point) const;
    bool Contains(const Vector3& point, bool allowInverse) const;
    // Strict: rectangles that only touch do not overlap.
    bool Overlaps(const Rect& other) const;
    bool Overlaps(const Rect& other, bool allowInverse) const;
    static Vector2 NormalizedToPoint(const Rect& rectangle, const Vector2& normalizedRectCoordinates);
    static Vector2 PointToNormalized(const Rect& rectangle, const Vector2& point);

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
    int GetHashCode() const;
    bool Equals(const Rect& other) const;
};

// Exact float comparison of the stored fields, not of the area covered: (0, 0, 10, 10) and (10,
// 10, -10, -10) differ, and a NaN field makes a rectangle unequal to itself.
inline bool operator==(const Rect& lhs, const Rect& rhs)
{
    return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width &&
           lhs.m_Height == rhs.m_Height;
}
inline bool operator!=(const Rect& lhs, const Rect& rhs)
{
    return !(lhs == rhs);
}
} // namespace OrvaneEngine
