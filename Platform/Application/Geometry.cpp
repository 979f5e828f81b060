/*
 * Builds, chains and inverts affine transforms for row vectors: a point maps to x' = x*a + y*c +
 * tx and y' = x*b + y*d + ty.
 */
#include "Platform/Application/Geometry.h"

#include <cmath>

CGAffineTransform CGAffineTransformMakeRotation(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {c, s, -s, c, 0, 0};
}

CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    return {t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,           t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    const float det = t.a * t.d - t.b * t.c;
    if (det == 0.0f)
        return CGAffineTransformIdentity;
    const float a = t.d / det, b = -t.b / det, c = -t.c / det, d = t.a / det;
    // The translation goes back through the inverted linear part: a scale of 2 with tx 10 gives a
    // = 0.5 and tx = -5.
    return {a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d)};
}
