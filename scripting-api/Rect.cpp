/*
 * Tests, converts and prints rectangles given by a corner and a size that may be negative. The
 * plain tests expect ordered edges; the allowInverse forms also handle reversed ones, Contains by
 * switching the comparison on each axis and Overlaps by reordering copies.
 */
#include "scripting-api/Rect.h"

#include "scripting-api/OrvaneString.h"
#include "scripting-api/ScriptFloat.h"
#include "scripting-api/Vector3.h"

namespace OrvaneEngine
{
namespace
{
bool RectAxisContains(float p, float minEdge, float maxEdge, float size, bool allowInverse)
{
    // With a negative size minEdge is the larger one, and it remains the included edge: for edges
    // 10 and 6, 10 is inside and 6 is not.
    if (allowInverse && size < 0.0f)
        return p <= minEdge && p > maxEdge;
    return p >= minEdge && p < maxEdge;
}

Rect OrderRectEdges(Rect r)
{
    if (r.get_xMin() > r.get_xMax())
    {
        // Saved first, because set_xMin replaces the value that set_xMax needs. r is a copy, so
        // the caller's rectangle keeps its edges.
        const float oldXMin = r.get_xMin();
        r.set_xMin(r.get_xMax());
        r.set_xMax(oldXMin);
    }
    if (r.get_yMin() > r.get_yMax())
    {
        const float oldYMin = r.get_yMin();
        r.set_yMin(r.get_yMax());
        r.set_yMax(oldYMin);
    }
    return r;
}
} // namespace

bool Rect::Contains(const Vector2& point) const
{
    // Lower edges count and upper ones do not, so a point on the border shared by two adjacent
    // rectangles lies in just one. Reversed edges contain nothing.
    return point.x >= get_xMin() && point.x < get_xMax() && point.y >= get_yMin() && point.y < get_yMax();
}

bool Rect::Contains(const Vector3& point) const
{
    // z is ignored.
    return Contains(Vector2(point.x, point.y));
}

bool Rect::Contains(const Vector3& point, bool allowInverse) const
{
    if (!allowInverse)
        return Contains(point);
    return RectAxisContains(point.x, get_xMin(), get_xMax(), m_Width, true) &&
           RectAxisContains(point.y, get_yMin(), get_yMax(), m_Height, true);
}

bool Rect::Overlaps(const Rect& other) const
{
    // Strict comparisons: rectangles that merely touch do not overlap.
    return other.get_xMax() > get_xMin() && other.get_xMin() < get_xMax() && other.get_yMax() > get_yMin() &&
           other.get_yMin() < get_yMax();
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const
{
    if (!allowInverse)
        return Overlaps(other);
    return OrderRectEdges(*this).Overlaps(OrderRectEdges(other));
}

Vector2 Rect::NormalizedToPoint(const Rect& rectangle, const Vector2& normalizedRectCoordinates)
{
    return Vector2(Mathf::Lerp(rectangle.get_x(), rectangle.get_xMax(), normalizedRectCoordinates.x),
                   Mathf::Lerp(rectangle.get_y(), rectangle.get_yMax(), normalizedRectCoordinates.y));
}

Vector2 Rect::PointToNormalized(const Rect& rectangle, const Vector2& point)
{
    // Goes the opposite way to NormalizedToPoint: the middle of the rectangle maps to (0.5, 0.5).
    return Vector2(Mathf::InverseLerp(rectangle.get_x(), rectangle.get_xMax(), point.x),
                   Mathf::InverseLerp(rectangle.get_y(), rectangle.get_yMax(), point.y));
}

std::string Rect::ToString() const
{
    return OrvaneString::Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", m_XMin, m_YMin, m_Width, m_Height);
}

std::string Rect::ToString(std::string_view format) const
{
    std::string parts[4];
    const float values[4] = {m_XMin, m_YMin, m_Width, m_Height};
    // The caller's format applies to each number separately, and the finished texts are then
    // placed in the pattern.
    for (int i = 0; i < 4; ++i)
        AppendFormattedValue(parts[i], FormatArgument(values[i]), format);
    return OrvaneString::Format("(x:{0}, y:{1}, width:{2}, height:{3})", parts[0], parts[1], parts[2], parts[3]);
}

int Rect::GetHashCode() const
{
    // The width, not m_YMin, takes the left shift; changing the pairing changes the hash values.
    return FloatHashBits(m_XMin) ^ HashShiftLeft(FloatHashBits(m_Width), 2) ^ (FloatHashBits(m_YMin) >> 2) ^
           (FloatHashBits(m_Height) >> 1);
}

bool Rect::Equals(const Rect& other) const
{
    return ScriptFloatEquals(m_XMin, other.m_XMin) && ScriptFloatEquals(m_YMin, other.m_YMin) &&
           ScriptFloatEquals(m_Width, other.m_Width) && ScriptFloatEquals(m_Height, other.m_Height);
}
} // namespace OrvaneEngine
