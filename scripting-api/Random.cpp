/*
 * Turns draws from the shared scripting generator into numbers, points, rotations and colours.
 * Every draw advances that one generator, so the number and order of draws in a method decide what
 * later calls return for a given seed. Vector and rotation getters go through functions that write
 * into a reference, and these are what Register binds. The ColorHSV forms fill in defaults and end
 * in the eight-argument one.
 */
#include "scripting-api/Random.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Utilities/Rand.h"
#include "Runtime/Utilities/ScriptingRand.h"

#include <cmath>

namespace OrvaneEngine
{
namespace
{
constexpr float kRandomTwoPi = 6.2831855f;

inline float DrawUnitFloat()
{
    return GetScriptingRand().GetFloat();
}
} // namespace

int Random::get_seed()
{
    return static_cast<int>(GetScriptingRand().GetSeed());
}

void Random::set_seed(int value)
{
    // The conversion keeps the bits, so negative seeds are valid: -1 is passed as 4294967295, and
    // get_seed casts back the same way.
    GetScriptingRand().SetSeed(static_cast<uint32_t>(value));
}

float Random::get_value()
{
    return DrawUnitFloat();
}

float Random::Range(float min, float max)
{
    const float u = DrawUnitFloat();
    // The weight u belongs to min, so a low draw lands near max: u = 0.25 over 0..10 gives 7.5.
    return u * min + (1.0f - u) * max;
}

int Random::Range(int min, int max)
{
    return RandomRangeInt(min, max);
}

int Random::RandomRangeInt(int min, int max)
{
    // Spans and sums wrap in 32 bits, as the generator's words do.
    const uint32_t lo = static_cast<uint32_t>(min);
    const uint32_t hi = static_cast<uint32_t>(max);
    // The span is taken in unsigned arithmetic, because a signed max - min could overflow. For
    // -2..3 the span is 5, and a draw of 7 leaves 2, giving 0.
    if (min < max)
        return static_cast<int>(lo + GetScriptingRand().Get() % (hi - lo));
    // Counts down from min, so min can occur and max cannot: from 3 to -2, a draw of 7 gives 3 - 2
    // = 1.
    if (min > max)
        return static_cast<int>(lo - GetScriptingRand().Get() % (lo - hi));
    return min;
}

Vector3 Random::get_insideUnitSphere()
{
    Vector3 value;
    INTERNAL_get_insideUnitSphere(value);
    return value;
}

Vector3 Random::get_onUnitSphere()
{
    Vector3 value;
    INTERNAL_get_onUnitSphere(value);
    return value;
}

Vector2 Random::get_insideUnitCircle()
{
    Vector2 value;
    GetRandomUnitCircle(value);
    return value;
}

Quaternion Random::get_rotation()
{
    Quaternion value;
    INTERNAL_get_rotation(value);
    return value;
}

Quaternion Random::get_rotationUniform()
{
    Quaternion value;
    INTERNAL_get_rotationUniform(value);
    return value;
}

Color Random::ColorHSV()
{
    return ColorHSV(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f);
}

Color Random::ColorHSV(float hueMin, float hueMax)
{
    return ColorHSV(hueMin, hueMax, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f);
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax)
{
    return ColorHSV(hueMin, hueMax, saturationMin, saturationMax, 0.0f, 1.0f, 1.0f, 1.0f);
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax)
{
    return ColorHSV(hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax, 1.0f, 1.0f);
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax)
{
    // Separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated in any order.
    const float h = Mathf::Lerp(hueMin, hueMax, get_value());
    const float s = Mathf::Lerp(saturationMin, saturationMax, get_value());
    const float v = Mathf::Lerp(valueMin, valueMax, get_value());
    Color result = Color::HSVToRGB(h, s, v, true);
    // HSVToRGB is given no alpha, so it is set on the result afterwards.
    result.a = Mathf::Lerp(alphaMin, alphaMax, get_value());
    return result;
}

void Random::INTERNAL_get_onUnitSphere(Vector3& value)
{
    // Equal slices of z cover equal areas of a sphere, so a uniform z and a uniform angle give an
    // even spread over the surface. r is the radius of the circle at that height: z = 0.6 gives
    // 0.8.
    const float z = 1.0f - 2.0f * DrawUnitFloat();
    const float phi = kRandomTwoPi * (1.0f - DrawUnitFloat());
    const float r = std::sqrt(1.0f - z * z);
    value = Vector3(r * std::cos(phi), r * std::sin(phi), z);
}

void Random::INTERNAL_get_insideUnitSphere(Vector3& value)
{
    const float z = 1.0f - 2.0f * DrawUnitFloat();
    const float phi = kRandomTwoPi * (1.0f - DrawUnitFloat());
    // The volume within radius s grows with its cube, so the cube root keeps points from crowding
    // at the centre: a draw of 0.125 gives 0.5.
    const float s = std::pow(DrawUnitFloat(), 0.33333334f);
    const float r = std::sqrt(1.0f - z * z);
    value = Vector3(s * r * std::cos(phi), s * r * std::sin(phi), s * z);
}

void Random::GetRandomUnitCircle(Vector2& value)
{
    const float phi = kRandomTwoPi * (1.0f - DrawUnitFloat());
    // The area grows with the square of the radius, hence a square root here: 1 - 0.75 = 0.25
    // gives 0.5.
    const float rho = std::pow(1.0f - DrawUnitFloat(), 0.5f);
    value = Vector2(rho * std::cos(phi), rho * std::sin(phi));
}

void Random::INTERNAL_get_rotation(Quaternion& value)
{
    const float x = 1.0f - 2.0f * DrawUnitFloat();
    const float y = 1.0f - 2.0f * DrawUnitFloat();
    const float z = 1.0f - 2.0f * DrawUnitFloat();
    const float w = 1.0f - 2.0f * DrawUnitFloat();
    // The four components form a point in a cube, and scaling it to unit length favours directions
    // towards the corners, which is why the spread is uneven.
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    Quaternion q = Quaternion::get_identity();
    // A draw too close to the centre has no usable direction and yields the identity.
    if (!(length < Vector3::kEpsilon))
        q = Quaternion(x / length, y / length, z / length, w / length);
    // Negating all four components keeps the rotation and makes w non-negative.
    if (q.w < 0.0f)
        q = Quaternion(-q.x, -q.y, -q.z, -q.w);
    value = q;
}

void Random::INTERNAL_get_rotationUniform(Quaternion& value)
{
    const float r = 1.0f - DrawUnitFloat();
    const float theta1 = kRandomTwoPi * (1.0f - DrawUnitFloat());
    const float theta2 = kRandomTwoPi * (1.0f - DrawUnitFloat());
    // The squares of r1 and r2 add up to (1 - r) + r = 1, so the quaternion has unit length
    // without a normalising step.
    const float r1 = std::sqrt(1.0f - r);
    const float r2 = std::sqrt(r);
    Quaternion q(r1 * std::sin(theta1), r1 * std::cos(theta1), r2 * std::sin(theta2), r2 * std::cos(theta2));
    if (q.w < 0.0f)
        q = Quaternion(-q.x, -q.y, -q.z, -q.w);
    value = q;
}

void Random::Register()
{
    // Range is overloaded, so the cast selects the float form; integer ranges are bound through
    // RandomRangeInt.
    InternalCallBinder<void>("OrvaneEngine.Random")
        .Static<&get_seed>("get_seed")
        .Static<&set_seed>("set_seed")
        .Static<&get_value>("get_value")
        .Static<static_cast<float (*)(float, float)>(&Range)>("Range")
        .Static<&RandomRangeInt>("RandomRangeInt")
        .Static<&INTERNAL_get_insideUnitSphere>("INTERNAL_get_insideUnitSphere")
        .Static<&GetRandomUnitCircle>("GetRandomUnitCircle")
        .Static<&INTERNAL_get_onUnitSphere>("INTERNAL_get_onUnitSphere")
        .Static<&INTERNAL_get_rotation>("INTERNAL_get_rotation")
        .Static<&INTERNAL_get_rotationUniform>("INTERNAL_get_rotationUniform");
}
} // namespace OrvaneEngine
