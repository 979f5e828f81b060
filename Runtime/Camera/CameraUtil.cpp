#include "Runtime/Camera/CameraUtil.h"

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>

namespace
{
// Rounds down: truncation towards zero, moved below the integer first when negative.
int FloorOfHalfUp(float value)
{
    return static_cast<int>(value < 0.0f ? value - 0.99999994f : value);
}

// A far edge truncated as unsigned: negative edges become 0.
int FarEdge(float value)
{
    return value > 0.0f ? static_cast<int>(static_cast<unsigned>(value)) : 0;
}

void SetNormalisedClipPlane(Plane& plane, float x, float y, float z, float d)
{
    const float invLength = 1.0f / std::sqrt(x * x + y * y + z * z);
    plane.normal = Vector3f(x * invLength, y * invLength, z * invLength);
    plane.distance = d * invLength;
}
} // namespace

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6])
{
    const Vector4f r0 = matrix.GetRow(0);
    const Vector4f r1 = matrix.GetRow(1);
    const Vector4f r2 = matrix.GetRow(2);
    const Vector4f r3 = matrix.GetRow(3);
    const Vector4f rows[6][2] = {{r3, r0}, {r3, -r0}, {r3, r1}, {r3, -r1}, {r3, r2}, {r3, -r2}};
    for (int i = 0; i < 6; ++i)
    {
        const Vector4f sum = rows[i][0] + rows[i][1];
        SetNormalisedClipPlane(planes[i], sum.x, sum.y, sum.z, sum.w);
    }
}

RectInt RectfToRectInt(const Rectf& rect)
{
    RectInt result;
    result.x = FloorOfHalfUp(rect.x + 0.5f);
    result.y = FloorOfHalfUp(rect.y + 0.5f);
    result.width = FarEdge(rect.x + rect.width + 0.5f) - result.x;
    result.height = FarEdge(rect.y + rect.height + 0.5f) - result.y;
    return result;
}

void ApplyViewportOffsetIfNeeded(const GfxDevice&, RectInt&) {}
