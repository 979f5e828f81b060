#include "scripting-api/Vector2.h"

#include "scripting-api/ScriptFloat.h"
#include "scripting-api/Time.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/VectorAlgorithms.h"

namespace OrvaneEngine
{
Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

Vector2::operator Vector3() const
{
    return Vector3(x, y, 0.0f);
}

float Vector2::get_Item(int index) const
{
    if (index == 0)
        return x;
    if (index == 1)
        return y;
    ThrowScriptIndexOutOfRange("Invalid Vector2 index!");
}

void Vector2::set_Item(int index, float value)
{
    if (index == 0)
        x = value;
    else if (index == 1)
        y = value;
    else
        ThrowScriptIndexOutOfRange("Invalid Vector2 index!");
}

Vector2 Vector2::get_normalized() const
{
    const float m = get_magnitude();
    if (m > kEpsilon)
        return *this / m;
    return Vector2();
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta)
{
    return VectorMoveTowards(current, target, maxDistanceDelta);
}

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, Time::get_deltaTime());
}

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, Time::get_deltaTime());
}

Vector2 Vector2::SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime)
{
    return VectorSmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector2 Vector2::Reflect(const Vector2& direction, const Vector2& normal)
{
    return -2.0f * Dot(normal, direction) * normal + direction;
}

float Vector2::Angle(const Vector2& from, const Vector2& to)
{
    return Mathf::Acos(Mathf::Clamp(Dot(from.get_normalized(), to.get_normalized()), -1.0f, 1.0f)) * 57.29578f;
}

float Vector2::Distance(const Vector2& a, const Vector2& b)
{
    return (a - b).get_magnitude();
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength)
{
    return VectorClampMagnitude(v, maxLength);
}

std::string Vector2::ToString() const
{
    return FormatFloatTuple(&x, 2, {}, false);
}

std::string Vector2::ToString(std::string_view format) const
{
    return FormatFloatTuple(&x, 2, format, true);
}

int Vector2::GetHashCode() const
{
    return FloatHashBits(x) ^ HashShiftLeft(FloatHashBits(y), 2);
}

bool Vector2::Equals(const Vector2& other) const
{
    return ScriptFloatEquals(x, other.x) && ScriptFloatEquals(y, other.y);
}
} // namespace OrvaneEngine
