/*
 * Holds the parts of Vector4 that need the full Vector2 and Vector3 types, the shared templates or
 * the script float helpers. Indexing and text formatting treat the four components as a run of
 * floats starting at x, so they depend on the field order in the header. Other operations work on
 * the named components.
 */
#include "scripting-api/Vector4.h"

#include "scripting-api/ScriptFloat.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/VectorAlgorithms.h"

namespace OrvaneEngine
{
Vector4::Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
Vector4::Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}

Vector4::operator Vector3() const
{
    // w is simply dropped; x, y and z are not divided by it.
    return Vector3(x, y, z);
}

Vector4::operator Vector2() const
{
    return Vector2(x, y);
}

float Vector4::get_Item(int index) const
{
    // The cast folds both range checks into one: -1 becomes 4294967295, which is also above 3.
    if (static_cast<unsigned>(index) > 3u)
        ThrowScriptIndexOutOfRange("Invalid Vector4 index!");
    return (&x)[index];
}

void Vector4::set_Item(int index, float value)
{
    if (static_cast<unsigned>(index) > 3u)
        ThrowScriptIndexOutOfRange("Invalid Vector4 index!");
    (&x)[index] = value;
}

Vector4 Vector4::Normalize(const Vector4& v)
{
    const float m = v.get_magnitude();
    // A NaN length fails this test as well and ends in the zero vector.
    if (m > kEpsilon)
        return v / m;
    return Vector4();
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta)
{
    return VectorMoveTowards(current, target, maxDistanceDelta);
}

Vector4 Vector4::Project(const Vector4& a, const Vector4& b)
{
    // b may have any length: (2, 0, 0, 4) on (0, 0, 0, 2) gives (0, 0, 0, 16) / 4 = (0, 0, 0, 4).
    return b * Dot(a, b) / Dot(b, b);
}

float Vector4::Distance(const Vector4& a, const Vector4& b)
{
    return (a - b).get_magnitude();
}

Vector4 Vector4::Min(const Vector4& a, const Vector4& b)
{
    return Vector4(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w));
}

Vector4 Vector4::Max(const Vector4& a, const Vector4& b)
{
    return Vector4(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w));
}

std::string Vector4::ToString() const
{
    return FormatFloatTuple(&x, 4, {}, false);
}

std::string Vector4::ToString(std::string_view format) const
{
    return FormatFloatTuple(&x, 4, format, true);
}

int Vector4::GetHashCode() const
{
    // Each component gets a different shift, so exchanging two values normally changes the hash.
    return FloatHashBits(x) ^ HashShiftLeft(FloatHashBits(y), 2) ^ (FloatHashBits(z) >> 2) ^ (FloatHashBits(w) >> 1);
}

bool Vector4::Equals(const Vector4& other) const
{
    return ScriptFloatEquals(x, other.x) && ScriptFloatEquals(y, other.y) && ScriptFloatEquals(z, other.z) &&
           ScriptFloatEquals(w, other.w);
}
} // namespace OrvaneEngine
