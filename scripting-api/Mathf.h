#pragma once
// Mathf: the scripts' single-precision math functions. The trigonometric, power, logarithm
// and rounding functions work in double precision and round once; the rest is float
// arithmetic in the order the scripts expect, so results are the same bit for bit everywhere.
#include <cstdint>
#include <span>

namespace System
{
struct Random;
}

namespace OrvaneEngine
{
struct Vector2;

// The statics Mathf's epsilon is chosen from. Flush-to-zero is taken as set, so the epsilon
// is the smallest normal float.
struct MathfInternal
{
    static constexpr float FloatMinNormal = 1.17549435e-38f;
    static constexpr float FloatMinDenormal = 1.401298e-45f;
    static constexpr bool IsFlushToZeroEnabled = true;
};

struct Mathf
{
    static constexpr float PI = 3.14159274f;
    static constexpr float Infinity = __builtin_huge_valf();
    static constexpr float NegativeInfinity = -__builtin_huge_valf();
    static constexpr float Deg2Rad = 0.017453292f;
    static constexpr float Rad2Deg = 57.29578f;
    static constexpr float Epsilon =
        MathfInternal::IsFlushToZeroEnabled ? MathfInternal::FloatMinNormal : MathfInternal::FloatMinDenormal;

    static float Sin(float f);
    static float Cos(float f);
    static float Tan(float f);
    static float Asin(float f);
    static float Acos(float f);
    static float Atan(float f);
    static float Atan2(float y, float x);
    static float Sqrt(float f);
    static float Exp(float f);
    static float Log10(float f);
    static float Log(float f);
    static float Log(float f, float p);
    static float Pow(float f, float p);

    static float Abs(float f) { return f < 0.0f ? -f : f; }
    // The smallest int raises System.OverflowException.
    static int Abs(int value);
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int Min(int a, int b) { return a < b ? a : b; }
    static int Max(int a, int b) { return a > b ? a : b; }
    // An empty array gives 0; the script form's null array is the caller's null check.
    static float Min(std::span<const float> values);
    static float Max(std::span<const float> values);
    static int Min(std::span<const int> values);
    static int Max(std::span<const int> values);

    static float Ceil(float f);
    static float Floor(float f);
    static float Round(float f);
    static int CeilToInt(float f);
    static int FloorToInt(float f);
    static int RoundToInt(float f);
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static float Clamp(float value, float min, float max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static int Clamp(int value, int min, int max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float LerpAngle(float a, float b, float t);
    static float InverseLerp(float a, float b, float value);
    static float MoveTowards(float current, float target, float maxDelta);
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    static float SmoothStep(float from, float to, float t);
    static float Gamma(float value, float absMax, float gamma);
    static bool Approximately(float a, float b);

    // The shorter forms read Time.deltaTime at the call; the shortest has no speed limit.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                                 float deltaTime);

    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    static float DeltaAngle(float current, float target);

    static int ClosestPowerOfTwo(int value);
    static int NextPowerOfTwo(int value);
    static bool IsPowerOfTwo(int value);
    // Eight bytes of the generator read as a little-endian unsigned value, top bit cleared.
    static int64_t RandomToLong(System::Random& random);
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);
    static float PerlinNoise(float x, float y);
    static uint16_t FloatToHalf(float value);
    static float HalfToFloat(uint16_t value);

    // False (result unwritten) for parallel lines, or for segments that do not meet.
    static bool LineIntersection(const Vector2& p1, const Vector2& p2, const Vector2& p3, const Vector2& p4,
                                 Vector2& result);
    static bool LineSegmentIntersection(const Vector2& p1, const Vector2& p2, const Vector2& p3, const Vector2& p4,
                                        Vector2& result);

    // The internal calls "OrvaneEngine.Mathf::<member>".
    static void Register();
};
} // namespace OrvaneEngine
