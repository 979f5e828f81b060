/*
 * Computes the scripts' scalar math, from thin wrappers over the C++ library to interpolation,
 * angle and damping functions built on one another. Repeat is the base of the angle functions: it
 * wraps a difference into one turn, and DeltaAngle then picks the shorter way round.
 * MoveTowardsAngle and SmoothDampAngle use that to shift the target next to the current angle and
 * then run the plain version. SmoothDamp keeps its state in the caller's currentVelocity, so the
 * same variable has to be passed at each step. Register exposes a small group of these functions
 * to scripts as internal calls.
 */
#include "scripting-api/Mathf.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/FloatToHalfConverter.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "scripting-api/ScriptFloat.h"
#include "scripting-api/Time.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/VectorAlgorithms.h"

#include <climits>
#include <cmath>

namespace OrvaneEngine
{
namespace
{
// The runtime's functions never return −0 where a zero result is rounded from them.
inline float PositiveZeroOf(double value)
{
    // −0.0 == 0.0 is true, so both zeros take the first branch and come out as +0; NaN compares
    // false and passes through.
    return value == 0.0 ? 0.0f : static_cast<float>(value);
}

// Rounds to nearest with ties going to the even neighbour: 2.5 has floor 2, which is even, and
// stays 2, while 3.5 has floor 3 and becomes 4. For −2.5 the floor is −3, fmod gives −1, and the
// result is −2. With an infinity d is NaN, both tests fail and the infinity is returned.
inline double FloorHalfEvenRound(double x)
{
    const double f = std::floor(x);
    const double d = x - f;
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0))
        return f + 1.0;
    return f;
}

// Unlike std::ceil, this gives +0 for inputs between −1 and 0: −0.5 has floor −1, and −1 + 1 is
// +0.
inline double CeilByFloor(double x)
{
    const double f = std::floor(x);
    return f != x ? f + 1.0 : f;
}
} // namespace

float Mathf::Sin(float f)
{
    return static_cast<float>(std::sin(static_cast<double>(f)));
}
float Mathf::Cos(float f)
{
    return static_cast<float>(std::cos(static_cast<double>(f)));
}
float Mathf::Tan(float f)
{
    return static_cast<float>(std::tan(static_cast<double>(f)));
}
float Mathf::Asin(float f)
{
    return static_cast<float>(std::asin(static_cast<double>(f)));
}
float Mathf::Acos(float f)
{
    return static_cast<float>(std::acos(static_cast<double>(f)));
}
float Mathf::Atan(float f)
{
    return static_cast<float>(std::atan(static_cast<double>(f)));
}
float Mathf::Atan2(float y, float x)
{
    // std::atan2 would return a diagonal angle such as π/4 for two infinities; scripts get NaN.
    if (std::isinf(y) && std::isinf(x))
        return NAN;
    return PositiveZeroOf(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
float Mathf::Sqrt(float f)
{
    return static_cast<float>(std::sqrt(static_cast<double>(f)));
}
float Mathf::Exp(float f)
{
    return static_cast<float>(std::exp(static_cast<double>(f)));
}
float Mathf::Log10(float f)
{
    return static_cast<float>(std::log10(static_cast<double>(f)));
}
float Mathf::Log(float f)
{
    return static_cast<float>(std::log(static_cast<double>(f)));
}
// Changes base by dividing natural logarithms. Log(1, 0.5) divides 0 by a negative number, which
// gives −0, so the result goes through PositiveZeroOf.
float Mathf::Log(float f, float p)
{
    return PositiveZeroOf(std::log(static_cast<double>(f)) / std::log(static_cast<double>(p)));
}
float Mathf::Pow(float f, float p)
{
    // std::pow returns 1 for a base of 1 or an exponent of 0 even when the other argument is NaN,
    // so NaN is caught first.
    if (std::isnan(f) || std::isnan(p))
        return NAN;
    // Another case where std::pow returns 1: a base of 1 or −1 with an infinite exponent.
    if ((f == 1.0f || f == -1.0f) && std::isinf(p))
        return NAN;
    return PositiveZeroOf(std::pow(static_cast<double>(f), static_cast<double>(p)));
}

int Mathf::Abs(int value)
{
    // −INT_MIN does not fit in an int, so negating it below would overflow.
    if (value == INT_MIN)
        throw System::OverflowException("Value is too small.");
    return value < 0 ? -value : value;
}

namespace
{
// Shared scan behind the array forms of Min and Max. The comparisons are strict, so ties keep the
// earlier element. A NaN in first place stays the result, while a later NaN is skipped, because
// comparisons with NaN are false.
template<class T>
T MathfExtreme(std::span<const T> values, bool wantMin)
{
    if (values.empty())
        return 0;
    T result = values[0];
    for (size_t i = 1; i < values.size(); ++i)
    {
        if (wantMin ? values[i] < result : values[i] > result)
            result = values[i];
    }
    return result;
}
} // namespace

float Mathf::Min(std::span<const float> values)
{
    return MathfExtreme(values, true);
}
float Mathf::Max(std::span<const float> values)
{
    return MathfExtreme(values, false);
}
int Mathf::Min(std::span<const int> values)
{
    return MathfExtreme(values, true);
}
int Mathf::Max(std::span<const int> values)
{
    return MathfExtreme(values, false);
}

float Mathf::Ceil(float f)
{
    return static_cast<float>(CeilByFloor(f));
}
float Mathf::Floor(float f)
{
    return static_cast<float>(std::floor(static_cast<double>(f)));
}
float Mathf::Round(float f)
{
    return static_cast<float>(FloorHalfEvenRound(f));
}
int Mathf::CeilToInt(float f)
{
    // A plain cast of an out-of-range double to int is undefined in C++, so the three ToInt
    // functions go through SaturatingToInt.
    return SaturatingToInt(CeilByFloor(f));
}
int Mathf::FloorToInt(float f)
{
    return SaturatingToInt(std::floor(static_cast<double>(f)));
}
int Mathf::RoundToInt(float f)
{
    return SaturatingToInt(FloorHalfEvenRound(f));
}

// Goes the shorter way round: from 350 to 10 the difference −340 wraps to 20, so t = 0.5 gives
// 360. The result is not wrapped back into one turn.
float Mathf::LerpAngle(float a, float b, float t)
{
    float d = Repeat(b - a, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    return a + d * Clamp01(t);
}
// Also works with a above b: for a = 20, b = 10 and value 15, −5 / −10 is 0.5. Equal ends return 0
// before the division by zero.
float Mathf::InverseLerp(float a, float b, float value)
{
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}
float Mathf::MoveTowards(float current, float target, float maxDelta)
{
    // Returning target itself ends the motion exactly and prevents overshoot: with maxDelta 3, 8
    // goes straight to 10. A negative maxDelta fails this test and moves away from the target.
    if (Abs(target - current) <= maxDelta)
        return target;
    return current + Sign(target - current) * maxDelta;
}
// From 350 towards 10 the target becomes 370, so a step of 5 gives 355 and the motion ends at 370,
// not 10.
float Mathf::MoveTowardsAngle(float current, float target, float maxDelta)
{
    return MoveTowards(current, current + DeltaAngle(current, target), maxDelta);
}
float Mathf::SmoothStep(float from, float to, float t)
{
    t = Clamp01(t);
    // The cubic 3t² − 2t³ is flat at both ends; t = 0.25 gives 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
// Applies the curve to the magnitude and restores the sign, so Pow does not see a negative base:
// −0.5 with absMax 1 and gamma 2 gives −0.25. Magnitudes above absMax are returned unchanged.
float Mathf::Gamma(float value, float absMax, float gamma)
{
    const bool negative = value < 0.0f;
    const float a = Abs(value);
    if (a > absMax)
        return negative ? -a : a;
    const float r = Pow(a / absMax, gamma) * absMax;
    return negative ? -r : r;
}
bool Mathf::Approximately(float a, float b)
{
    // The tolerance is a millionth of the larger magnitude, with a floor of Epsilon * 8. Without
    // the floor, two zeros would fail the strict comparison 0 < 0.
    return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, Time::get_deltaTime());
}
float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, Time::get_deltaTime());
}
float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    // The lower limit keeps omega finite, and keeps an infinite maxSpeed from being multiplied by
    // zero below.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float e = SmoothDampFactor(omega * deltaTime);
    float change = current - target;
    // target is replaced below by the speed-limited one, so the real goal is kept for the
    // overshoot test.
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    // Caps the distance the spring sees. With current 0, goal 100, maxSpeed 10 and smoothTime 0.5,
    // change goes from −100 to −5 and target becomes 5.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    // temp needs the old velocity, so it is computed before currentVelocity is overwritten; the
    // position below uses it too.
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // When moving up this is true once output passes above goal; otherwise it is true when output
    // is at or below goal.
    if ((goal - current > 0.0f) == (output > goal))
    {
        output = goal;
        currentVelocity = (output - goal) / deltaTime;
    }
    return output;
}
float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime)
{
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, Infinity, Time::get_deltaTime());
}
float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed)
{
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, maxSpeed, Time::get_deltaTime());
}
float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                             float deltaTime)
{
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::Repeat(float t, float length)
{
    // Floor, unlike truncation, brings negative input into the range: −30 with length 360 gives
    // 330. length must not be zero.
    return t - Floor(t / length) * length;
}
float Mathf::PingPong(float t, float length)
{
    // Folds a double-length cycle: for t = 7 and length 5, t stays 7 and the result is 5 − 2 = 3.
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}
float Mathf::DeltaAngle(float current, float target)
{
    float d = Repeat(target - current, 360.0f);
    // 350 to 10 gives 20, and 10 to 350 gives 340, then −20. Exactly half a turn stays +180.
    if (d > 180.0f)
        d -= 360.0f;
    return d;
}

namespace
{
// Copies the highest set bit into all lower bits, then adds one: 5 becomes 4, then 7, then 8.
// Subtracting first lets a power of two map to itself. Zero wraps to all ones and back to 0.
inline uint32_t NextPowerOfTwoBits(uint32_t v)
{
    v -= 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    return v + 1u;
}
} // namespace

int Mathf::NextPowerOfTwo(int value)
{
    return static_cast<int>(NextPowerOfTwoBits(static_cast<uint32_t>(value)));
}
int Mathf::ClosestPowerOfTwo(int value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const uint32_t n = NextPowerOfTwoBits(v);
    const uint32_t p = n >> 1;
    // Ties go up: 5 is 1 from 4 and 3 from 8, giving 4, while 6 is 2 from both and gives 8.
    return static_cast<int>(v - p < n - v ? p : n);
}
int64_t Mathf::RandomToLong(System::Random& random)
{
    uint8_t bytes[8];
    random.NextBytes(bytes, sizeof(bytes));
    uint64_t value = 0;
    // Starting at the last byte leaves bytes[0] lowest whatever the machine's byte order.
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return static_cast<int64_t>(value & ~(uint64_t(1) << 63));
}
bool Mathf::IsPowerOfTwo(int value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    // A power of two shares no bits with the number below it: 8 & 7 is 0, but 6 & 5 is 4. Zero
    // passes as well.
    return ((v - 1u) & v) == 0u;
}
float Mathf::GammaToLinearSpace(float value)
{
    // The leading :: selects the engine's global function; without it the name would find this
    // method and recurse. The other same-named forwards below need it too.
    return ::GammaToLinearSpace(value);
}
float Mathf::LinearToGammaSpace(float value)
{
    return ::LinearToGammaSpace(value);
}
float Mathf::PerlinNoise(float x, float y)
{
    return NoiseInUnitRange(x, y);
}
uint16_t Mathf::FloatToHalf(float value)
{
    return ::FloatToHalf(value);
}
float Mathf::HalfToFloat(uint16_t value)
{
    return ::HalfToFloat(value);
}

// Treats both pairs as endless lines, so t is not limited. For (0,0)-(2,2) and (0,2)-(2,0), den is
// −8, t is −4 / −8 = 0.5 and the result is (1,1).
bool Mathf::LineIntersection(const Vector2& p1, const Vector2& p2, const Vector2& p3, const Vector2& p4,
                             Vector2& result)
{
    const Vector2 b = p2 - p1;
    const Vector2 d = p4 - p3;
    const float den = b.x * d.y - b.y * d.x;
    if (den == 0.0f)
        return false;
    const Vector2 c = p3 - p1;
    const float t = (c.x * d.y - c.y * d.x) / den;
    result = p1 + t * b;
    return true;
}
bool Mathf::LineSegmentIntersection(const Vector2& p1, const Vector2& p2, const Vector2& p3, const Vector2& p4,
                                    Vector2& result)
{
    const Vector2 b = p2 - p1;
    const Vector2 d = p4 - p3;
    const float den = b.x * d.y - b.y * d.x;
    if (den == 0.0f)
        return false;
    const Vector2 c = p3 - p1;
    const float t = (c.x * d.y - c.y * d.x) / den;
    // t is the position along p1-p2 and u the position along p3-p4; both must lie in 0 to 1, ends
    // included. Parallel segments have already returned false, even if they overlap.
    if (t < 0.0f || t > 1.0f)
        return false;
    const float u = (c.x * b.y - c.y * b.x) / den;
    if (u < 0.0f || u > 1.0f)
        return false;
    result = p1 + t * b;
    return true;
}

void Mathf::Register()
{
    InternalCallBinder<void>("OrvaneEngine.Mathf")
        .Static<&ClosestPowerOfTwo>("ClosestPowerOfTwo")
        .Static<&NextPowerOfTwo>("NextPowerOfTwo")
        .Static<&IsPowerOfTwo>("IsPowerOfTwo")
        .Static<&GammaToLinearSpace>("GammaToLinearSpace")
        .Static<&LinearToGammaSpace>("LinearToGammaSpace")
        .Static<&PerlinNoise>("PerlinNoise")
        .Static<&FloatToHalf>("FloatToHalf")
        .Static<&HalfToFloat>("HalfToFloat");
}
} // namespace OrvaneEngine
