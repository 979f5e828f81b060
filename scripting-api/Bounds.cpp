/*
 * Holds the box queries that need engine geometry or formatting. The public queries, apart from
 * Intersects, pass to the static INTERNAL_CALL functions, which convert to the native types and
 * are also the entry points registered for managed code.
 */
#include "scripting-api/Bounds.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Geometry/Intersection.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/OrvaneString.h"
#include "scripting-api/ScriptFloat.h"

namespace OrvaneEngine
{
// Two boxes overlap only if their intervals meet on all three axes. With extents of 1 and centres
// at x = 0 and x = 2, max.x = 1 meets otherMin.x = 1 and counts. Negative extents swap min and max
// and break the test.
bool Bounds::Intersects(const Bounds& bounds) const
{
    const Vector3 min = get_min();
    const Vector3 max = get_max();
    const Vector3 otherMin = bounds.get_min();
    const Vector3 otherMax = bounds.get_max();
    return min.x <= otherMax.x && max.x >= otherMin.x && min.y <= otherMax.y && max.y >= otherMin.y &&
           min.z <= otherMax.z && max.z >= otherMin.z;
}

bool Bounds::Contains(const Vector3& point) const
{
    return INTERNAL_CALL_Internal_Contains(*this, point);
}

float Bounds::SqrDistance(const Vector3& point) const
{
    return INTERNAL_CALL_Internal_SqrDistance(*this, point);
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const
{
    Vector3 value;
    INTERNAL_CALL_Internal_GetClosestPoint(*this, point, value);
    return value;
}

bool Bounds::IntersectRay(const Ray& ray) const
{
    // Needed only to satisfy the call; it is left unset on a miss and is not read.
    float distance;
    return INTERNAL_CALL_Internal_IntersectRay(ray, *this, distance);
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const
{
    return INTERNAL_CALL_Internal_IntersectRay(ray, *this, distance);
}

std::string Bounds::ToString() const
{
    // Prints half-sizes: a box built with size 2 shows extents of 1.
    return OrvaneString::Format("Center: {0}, Extents: {1}", m_Center, m_Extents);
}

std::string Bounds::ToString(std::string_view format) const
{
    return OrvaneString::Format("Center: {0}, Extents: {1}", m_Center.ToString(format), m_Extents.ToString(format));
}

int Bounds::GetHashCode() const
{
    // The shift keeps equal centre and extents hashes from cancelling to 0 in the exclusive or.
    return m_Center.GetHashCode() ^ HashShiftLeft(m_Extents.GetHashCode(), 2);
}

bool Bounds::Equals(const Bounds& other) const
{
    return m_Center.Equals(other.m_Center) && m_Extents.Equals(other.m_Extents);
}

bool Bounds::INTERNAL_CALL_Internal_Contains(const Bounds& m, const Vector3& point)
{
    return ToNative(m).IsInside(ToNative(point));
}

float Bounds::INTERNAL_CALL_Internal_SqrDistance(const Bounds& m, const Vector3& point)
{
    return CalculateSqrDistance(ToNative(point), ToNative(m));
}

bool Bounds::INTERNAL_CALL_Internal_IntersectRay(const Ray& ray, const Bounds& bounds, float& distance)
{
    return IntersectRayAABB(ToNative(ray), ToNative(bounds), distance);
}

// The point goes through native types and back, and sqrDistance tells whether it moved at all. A
// zero distance replaces the computed result with the caller's point.
void Bounds::INTERNAL_CALL_Internal_GetClosestPoint(const Bounds& bounds, const Vector3& point, Vector3& value)
{
    float sqrDistance = 0.0f;
    Vector3f closest = ToNative(value);
    CalculateClosestPoint(ToNative(point), ToNative(bounds), closest, sqrDistance);
    value = ToScript(closest);
    // Inside or on the box the point itself, bit for bit.
    if (sqrDistance == 0.0f)
        value = point;
}

void Bounds::Register()
{
    // These names must match the managed declarations exactly.
    InternalCallBinder<void>("OrvaneEngine.Bounds")
        .Static<&INTERNAL_CALL_Internal_Contains>("INTERNAL_CALL_Internal_Contains")
        .Static<&INTERNAL_CALL_Internal_SqrDistance>("INTERNAL_CALL_Internal_SqrDistance")
        .Static<&INTERNAL_CALL_Internal_IntersectRay>("INTERNAL_CALL_Internal_IntersectRay")
        .Static<&INTERNAL_CALL_Internal_GetClosestPoint>("INTERNAL_CALL_Internal_GetClosestPoint");
}
} // namespace OrvaneEngine
