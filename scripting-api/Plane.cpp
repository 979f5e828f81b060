/*
 * Tests points and rays against the plane through dot products with its normal.
 */
#include "scripting-api/Plane.h"

#include "scripting-api/Ray.h"

namespace OrvaneEngine
{
bool Plane::SameSide(const Vector3& inPt0, const Vector3& inPt1) const
{
    const float d0 = GetDistanceToPoint(inPt0);
    const float d1 = GetDistanceToPoint(inPt1);
    return (d0 > 0.0f && d1 > 0.0f) || (d0 <= 0.0f && d1 <= 0.0f);
}

bool Plane::Raycast(const Ray& ray, float& enter) const
{
    const float a = Vector3::Dot(ray.get_direction(), m_Normal);
    const float num = -Vector3::Dot(ray.get_origin(), m_Normal) - m_Distance;
    if (Mathf::Approximately(a, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    // With normal (0,1,0), distance 0, origin (0,5,0) and direction (0,-1,0), a is -1, num is -5
    // and enter is 5.
    enter = num / a;
    return enter > 0.0f;
}
} // namespace OrvaneEngine
