/*
 * Converts colour channels between gamma and linear encoding with two pairs of scalar functions,
 * one on the sRGB curve and one built from straight pieces. The ColorRGBAf overloads run a scalar
 * function on red, green and blue and pass alpha through. Each scalar function tests its ranges in
 * ascending order, so a later branch relies on the earlier ones having failed.
 */
#include "Runtime/Math/ColorSpaceConversion.h"

#include "Runtime/Math/Color.h"

#include <cmath>

float GammaToLinearSpace(float value)
{
    // Negative values also take this branch and stay negative, whereas LinearToGammaSpace returns
    // 0 for them.
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    // Above 1, and NaN.
    return std::pow(value, 2.2f);
}

float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return value * 12.92f;
    // 0.41666669f is one unit in the last place above the float nearest to 1/2.4.
    if (value < 1.0f)
        return 1.055f * std::pow(value, 0.41666669f) - 0.055f;
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 0.45454547f);
}

ColorRGBAf GammaToLinearSpace(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

ColorRGBAf LinearToGammaSpace(const ColorRGBAf& color)
{
    return ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
}

namespace
{
// Each piece starts where the one before ends: 0.25 gives 0.0625, 0.375 gives 0.125 and 0.75 gives
// 0.5 from either side. LinearToGammaXenon undoes it: 0.5 becomes 0.25 here and 0.5 again there.
float GammaToLinearXenon(float c)
{
    if (c < 0.0f)
        return 0.0f;
    if (c < 0.25f)
        return c * 0.25f;
    if (c < 0.375f)
        return (c - 0.25f) * 0.5f + 0.0625f;
    if (c < 0.75f)
        return (c - 0.375f) + 0.125f;
    if (c < 1.0f)
        return (c - 0.75f) * 2.0f + 0.5f;
    if (c == 1.0f)
        return 1.0f;
    // NaN fails every comparison above and reaches pow, which returns NaN.
    return std::pow(c, 2.2f);
}

float LinearToGammaXenon(float c)
{
    if (c < 0.0f)
        return 0.0f;
    if (c < 0.0625f)
        return c * 4.0f;
    if (c < 0.125f)
        return (c - 0.0625f) * 2.0f + 0.25f;
    if (c < 0.5f)
        return (c - 0.125f) + 0.375f;
    if (c < 1.0f)
        return (c - 0.5f) * 0.5f + 0.75f;
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 0.45454547f);
}
} // namespace

ColorRGBAf GammaToLinearSpaceXenon(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearXenon(color.r), GammaToLinearXenon(color.g), GammaToLinearXenon(color.b), color.a);
}

ColorRGBAf LinearToGammaSpaceXenon(const ColorRGBAf& color)
{
    return ColorRGBAf(LinearToGammaXenon(color.r), LinearToGammaXenon(color.g), LinearToGammaXenon(color.b), color.a);
}
