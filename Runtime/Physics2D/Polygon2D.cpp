/*
 * Fills and replaces the list of paths that PolygonCollider2D later cuts into convex shapes.
 * Points are stored as given, with no check of their order, spacing or crossings; only the regular
 * polygon generator tests its input for finite values.
 */
#include "Runtime/Physics2D/Polygon2D.h"

#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

Polygon2D::Polygon2D()
{
    Reset();
}

void Polygon2D::Reset()
{
    m_Paths.clear();
    m_Paths.resize(1);
    m_Paths[0] = {Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)};
}

void Polygon2D::SetPoints(const Vector2f* points, size_t count)
{
    m_Paths.resize(1);
    m_Paths[0].assign(points, points + count);
}

void Polygon2D::SetPathCount(size_t count)
{
    m_Paths.resize(count);
}

void Polygon2D::SetPath(size_t index, const Path& points)
{
    // Only index 0 can create its path; for others SetPathCount must have made room first.
    if (index == 0 && m_Paths.empty())
        m_Paths.resize(1);
    if (index >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    // Assigning a path from its own storage would read elements while they are being replaced.
    if (&m_Paths[index] == &points)
        return;
    m_Paths[index].assign(points.begin(), points.end());
}

void Polygon2D::GenerateFrom(Sprite* sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance,
                             bool holeDetection)
{
    // Cleared before the null test, so a null sprite leaves no paths.
    m_Paths.clear();
    if (!sprite)
        return;
    sprite->GenerateOutline(detail, alphaTolerance, holeDetection, m_Paths, 0);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
            point += offset;
}

bool Polygon2D::GenerateNSidedPolygon(int sides, const Vector2f& scale, const Vector2f& offset)
{
    if (sides > kMaxRegularPolygonSides || !std::isfinite(scale.x) || !std::isfinite(scale.y) ||
        !std::isfinite(offset.x) || !std::isfinite(offset.y))
    {
        WarningString(Format("A regular polygon of %d sides with a scale or offset that is not finite, or more than %d "
                             "sides, was refused.",
                             sides, kMaxRegularPolygonSides)
                          .c_str());
        return false;
    }
    m_Paths.resize(1);
    Path& path = m_Paths[0];
    path.clear();
    // Zero or negative sides count as success and leave one empty path.
    if (sides <= 0)
        return true;
    path.reserve(static_cast<size_t>(sides));
    const float step = 6.2831855f / static_cast<float>(sides);
    float angle = 0.0f;
    for (int k = 0; k < sides; ++k)
    {
        // Sine drives x and cosine y: four sides at scale 1 give about (0, 1), (1, 0), (0, -1),
        // (-1, 0) around offset.
        path.push_back(Vector2f(offset.x + scale.x * std::sin(angle), offset.y + scale.y * std::cos(angle)));
        angle += step;
    }
    return true;
}
