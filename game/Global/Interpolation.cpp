/*
 * Mixes two values by a weight in double precision and rounds to float at the end. Each LerpS
 * family differs from the others only in the curve that turns t into the weight, and the vector
 * overloads apply one weight to every component. The two four-point curves evaluate a cubic per
 * component instead, and InterpolateTowards returns a step rather than a new value. No state is
 * kept, so calls may come in any order.
 */
#include "game/Global/Interpolation.h"

#include <algorithm>
#include <cmath>

namespace
{
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;

float Blend(float from, float to, double s)
{
    // This form gives from at s = 0 and to at s = 1; an s outside that range extrapolates, so 10
    // and 20 at 1.5 give 25.
    return static_cast<float>(from * (1 - s) + to * s);
}

Vector2 Blend(const Vector2& from, const Vector2& to, double s)
{
    return Vector2(Blend(from.x, to.x, s), Blend(from.y, to.y, s));
}

Vector3 Blend(const Vector3& from, const Vector3& to, double s)
{
    return Vector3(Blend(from.x, to.x, s), Blend(from.y, to.y, s), Blend(from.z, to.z, s));
}

double Smooth(double t)
{
    // The slope is zero at both ends; t = 0.25 gives 0.1875 - 0.03125 = 0.15625.
    return 3 * t * t - 2 * t * t * t;
}

double Smooth2(double t)
{
    // The slope is 1 at t = 0 and 0 at t = 1, so only the arrival is softened; t = 0.5 gives
    // 0.625.
    return t + t * t - t * t * t;
}

double Smooth3(double t)
{
    // Equals 1 - Smooth2(t), so LerpS3(from, to, t) follows LerpS2(to, from, t).
    return 1 - t - t * t + t * t * t;
}

// One component of a cubic in t, formed in double precision.
float Polynomial(double a0, double a1, double a2, double a3, double t)
{
    return static_cast<float>(a0 * t * t * t + a1 * t * t + a2 * t + a3);
}
} // namespace

float Interpolation::Lerp(float from, float to, float t)
{
    return Blend(from, to, t);
}

Vector3 Interpolation::Lerp(const Vector3& from, const Vector3& to, float t)
{
    return Blend(from, to, t);
}

float Interpolation::LerpS(float from, float to, float t)
{
    return Blend(from, to, Smooth(t));
}

Vector2 Interpolation::LerpS(const Vector2& from, const Vector2& to, float t)
{
    return Blend(from, to, Smooth(t));
}

Vector3 Interpolation::LerpS(const Vector3& from, const Vector3& to, float t)
{
    return Blend(from, to, Smooth(t));
}

float Interpolation::LerpS2(float from, float to, float t)
{
    return Blend(from, to, Smooth2(t));
}

Vector2 Interpolation::LerpS2(const Vector2& from, const Vector2& to, float t)
{
    return Blend(from, to, Smooth2(t));
}

Vector3 Interpolation::LerpS2(const Vector3& from, const Vector3& to, float t)
{
    return Blend(from, to, Smooth2(t));
}

float Interpolation::LerpS3(float from, float to, float t)
{
    return Blend(from, to, Smooth3(t));
}

Vector2 Interpolation::LerpS3(const Vector2& from, const Vector2& to, float t)
{
    return Blend(from, to, Smooth3(t));
}

Vector3 Interpolation::LerpS3(const Vector3& from, const Vector3& to, float t)
{
    return Blend(from, to, Smooth3(t));
}

float Interpolation::LerpExpN(float from, float to, float t, float n)
{
    // The power is formed through the logarithm, which needs a positive t; at t = 0 a positive n
    // still works, because exp of minus infinity is 0 and the result is from.
    return Blend(from, to, std::exp(n * std::log(static_cast<double>(t))));
}

float Interpolation::EaseInOutCubic(float t, float b, float c, float d)
{
    double v = t / (d / 2.0);
    // v runs from 0 to 2 over the duration. The second half shifts it to -1..0, so t = d gives c /
    // 2 * 2 + b = b + c.
    if (v < 1)
        return static_cast<float>(c / 2.0 * v * v * v + b);
    v -= 2;
    return static_cast<float>(c / 2.0 * (v * v * v + 2) + b);
}

Vector3 Interpolation::Cubic(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t)
{
    auto component = [t](double q0, double q1, double q2, double q3)
    {
        // The curve passes through p1 at t = 0 and p2 at t = 1, with slopes p2 - p0 and p3 - p1,
        // twice those of CatmullRom.
        const double a0 = q3 - q2 - q0 + q1;
        const double a1 = q0 - q1 - a0;
        const double a2 = q2 - q0;
        return Polynomial(a0, a1, a2, q1, t);
    };
    return Vector3(component(p0.x, p1.x, p2.x, p3.x), component(p0.y, p1.y, p2.y, p3.y),
                   component(p0.z, p1.z, p2.z, p3.z));
}

Vector3 Interpolation::CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t)
{
    const double t1 = t, t2 = t1 * t1, t3 = t2 * t1;
    // The four weights add up to 1 for any t; at t = 0.5 they are -0.0625, 0.5625, 0.5625 and
    // -0.0625.
    const double w0 = -0.5 * t3 + t2 - 0.5 * t1;
    const double w1 = 1.5 * t3 - 2.5 * t2 + 1;
    const double w2 = -1.5 * t3 + 2 * t2 + 0.5 * t1;
    const double w3 = 0.5 * t3 - 0.5 * t2;
    auto component = [&](double q0, double q1, double q2, double q3)
    { return static_cast<float>(q0 * w0 + q1 * w1 + q2 * w2 + q3 * w3); };
    return Vector3(component(p0.x, p1.x, p2.x, p3.x), component(p0.y, p1.y, p2.y, p3.y),
                   component(p0.z, p1.z, p2.z, p3.z));
}

float Interpolation::InterpolateTowards(float current, float target, float speed, float deltaTime)
{
    // The step follows the difference's sign, so it always moves toward the target.
    const float difference = target - current;
    const float step = speed * deltaTime;
    // Limiting by the remaining difference prevents overshoot: with a step of 0.5, going from 2
    // toward 10 returns 0.5, toward 2.25 only 0.25.
    return difference >= 0 ? std::min(difference, step) : std::max(difference, -step);
}
