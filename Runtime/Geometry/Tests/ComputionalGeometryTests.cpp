/*
 * Checks TriangleArea3D against triangles whose areas can be worked out by hand, including both
 * windings and degenerate input, for which the area must be 0.
 */
#include "Runtime/Geometry/ComputionalGeometry.h"

#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

namespace
{
TEST(ComputionalGeometryTest, TriangleArea3D)
{
    struct Case
    {
        const char* name;
        Vector3f a, b, c;
        float area;
    };
    // The tilted triangle has perpendicular edges (0, 2, 0) and (0, 0, 3), so its area is 2 * 3 /
    // 2 = 3.
    const Case cases[] = {
        {"right triangle 3-4-5", Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(0, 4, 0), 6.0f},
        {"same, other winding", Vector3f(0, 0, 0), Vector3f(0, 4, 0), Vector3f(3, 0, 0), 6.0f},
        {"tilted in space", Vector3f(1, 1, 1), Vector3f(1, 3, 1), Vector3f(1, 1, 4), 3.0f},
        {"collinear", Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2), 0.0f},
        {"two equal points", Vector3f(1, 2, 3), Vector3f(1, 2, 3), Vector3f(5, 5, 5), 0.0f},
        {"all equal", Vector3f(1, 2, 3), Vector3f(1, 2, 3), Vector3f(1, 2, 3), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TriangleArea3D(c.a, c.b, c.c), c.area) << c.name;
}
} // namespace
