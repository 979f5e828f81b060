#pragma once
// The point of a 2D segment nearest to a point.
#include "Runtime/Math/Vector2.h"

#include <algorithm>

// A segment shorter than the epsilon is not normalised: its start is the answer then.
inline Vector2f ProjectPointLine(const Vector2f& point, const Vector2f& lineStart, const Vector2f& lineEnd)
{
    Vector2f direction = lineEnd - lineStart;
    const float length = Magnitude(direction);
    if (length > Vector2f::epsilon)
        direction /= length;
    const float t = std::clamp(Dot(point - lineStart, direction), 0.0f, length);
    return lineStart + direction * t;
}
