#pragma once
// Polygon2D: the outline store of the polygon 2D collider, a list of closed paths of 2D
// points (the last point joins the first). Starts as the unit square; can be set point by
// point, filled with a regular polygon, or generated from a sprite's alpha outline.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <vector>

class Sprite;

class Polygon2D
{
public:
    using Path = dynamic_array<Vector2f>;

    Polygon2D();
    static const char* GetTypeString() { return "Polygon2D"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Paths, "m_Paths");
    }

    // One path: (-1, -1), (-1, 1), (1, 1), (1, -1).
    void Reset();
    // No paths at all.
    void Clear() { m_Paths.clear(); }
    // One path of the count points given.
    void SetPoints(const Vector2f* points, size_t count);
    // New paths are empty; surplus ones are dropped.
    void SetPathCount(size_t count);
    // Replaces path index by a copy of points. Index 0 on an empty list creates the path; any
    // other index outside the list logs an error and changes nothing.
    void SetPath(size_t index, const Path& points);
    // The sprite's outline (detail, alpha tolerance, hole detection), moved by offset.
    void GenerateFrom(Sprite* sprite, const Vector2f& offset, float detail, uint8_t alphaTolerance, bool holeDetection);
    // Past this many sides a regular polygon is refused: its points would be unbounded work.
    static constexpr int kMaxRegularPolygonSides = 10000;
    // One path of sides points, the first straight above offset, clockwise when y grows upward.
    // More than kMaxRegularPolygonSides sides, or a scale or offset that is not finite, is
    // refused with a log line and leaves the paths as they were (false).
    bool GenerateNSidedPolygon(int sides, const Vector2f& scale, const Vector2f& offset);

    size_t GetPathCount() const { return m_Paths.size(); }
    const Path& GetPath(size_t index) const { return m_Paths[index]; }

private:
    std::vector<Path> m_Paths;
};
