/*
 * Treats each interface orientation as a rotation and works both ways, from orientation numbers to
 * transforms and from a transform's angle back to a number. A turn between two orientations is the
 * inverse of the first rotation followed by the second, and the view geometry builds on the same
 * transforms. Nothing here keeps state.
 */
#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr float kPi = 3.14159265358979323846f;
} // namespace

int ConvertToIosScreenOrientation(int orientation)
{
    return orientation < 5 ? orientation : 1;
}

int ConvertToOrvaneScreenOrientation(int orientation)
{
    return orientation < 5 ? orientation : 1;
}

CGAffineTransform TransformForOrientation(int orientation)
{
    switch (orientation)
    {
    case 2:
        return CGAffineTransformMakeRotation(kPi);
    case 3:
        return CGAffineTransformMakeRotation(kPi / 2);
    case 4:
        return CGAffineTransformMakeRotation(-kPi / 2);
    default:
        return CGAffineTransformIdentity;
    }
}

CGAffineTransform TransformBetweenOrientations(int from, int to)
{
    return CGAffineTransformConcat(CGAffineTransformInvert(TransformForOrientation(from)), TransformForOrientation(to));
}

int OrientationAfterTransform(int orientation, const CGAffineTransform& transform)
{
    // Rounding to whole degrees absorbs float error, so the quarter turns compare exactly. Turning
    // 1 by 90 gives kQuarter[0] = 3, and turning 3 by 90 gives 2.
    const int angle = static_cast<int>(::roundf(::atan2f(transform.b, transform.a) * 57.29577951308232f));
    if (angle == 0)
        return orientation;
    if (orientation >= 1 && orientation <= 4)
    {
        static const int kQuarter[4] = {3, 4, 2, 1};
        static const int kMinusQuarter[4] = {4, 3, 1, 2};
        static const int kHalf[4] = {2, 1, 4, 3};
        if (angle == 90)
            return kQuarter[orientation - 1];
        if (angle == -90)
            return kMinusQuarter[orientation - 1];
        // atan2f can give a half turn either sign, depending on the sign of a tiny b.
        if (angle == 180 || angle == -180)
            return kHalf[orientation - 1];
    }
    std::printf("rotation unhandled: %d\n", angle);
    return orientation;
}

OrientedView OrientViewGeometry(const CGAffineTransform& current, CGSize size, int controllerOrientation,
                                int orientation, bool ios8OrNewer)
{
    const CGAffineTransform t = ios8OrNewer ? TransformBetweenOrientations(controllerOrientation, orientation)
                                            : TransformForOrientation(orientation);
    // The turn still to be made from the current transform. A quarter turn swaps the sides, so 320
    // by 568 becomes 568 by 320.
    const CGAffineTransform r = CGAffineTransformConcat(CGAffineTransformInvert(current), t);
    const float w = size.width, h = size.height;
    return {t, {std::fabs(w * r.a + h * r.c), std::fabs(w * r.b + h * r.d)}};
}
