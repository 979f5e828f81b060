#pragma once
// Plane: a normal and a distance (the layout of the engine's Plane); p lies on it when
// Dot(normal, p) + distance is 0, and the normal points to the positive side. The property
// setters store what they are given; the constructors normalise the direction.
#include "scripting-api/Vector3.h"

namespace OrvaneEngine
{
struct Ray;

struct Plane
{
    Vector3 m_Normal;
    float m_Distance = 0.0f;

    constexpr Plane() = default;
    // The distance comes from the direction as given, not from the normalised normal: with a
    // direction that is not of unit length the plane misses the point.
    Plane(const Vector3& inNormal, const Vector3& inPoint) { SetNormalAndPosition(inNormal, inPoint); }
    Plane(const Vector3& inNormal, float d) : m_Normal(Vector3::Normalize(inNormal)), m_Distance(d) {}
    Plane(const Vector3& a, const Vector3& b, const Vector3& c) { Set3Points(a, b, c); }

    const Vector3& get_normal() const { return m_Normal; }
    void set_normal(const Vector3& value) { m_Normal = value; }
    float get_distance() const { return m_Distance; }
    void set_distance(float value) { m_Distance = value; }

    void SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint)
    {
        m_Normal = Vector3::Normalize(inNormal);
        m_Distance = -Vector3::Dot(inNormal, inPoint);
    }
    void Set3Points(const Vector3& a, const Vector3& b, const Vector3& c)
    {
        m_Normal = Vector3::Normalize(Vector3::Cross(b - a, c - a));
        m_Distance = -Vector3::Dot(m_Normal, a);
    }
    float GetDistanceToPoint(const Vector3& inPt) const { return Vector3::Dot(m_Normal, inPt) + m_Distance; }
    bool GetSide(const Vector3& inPt) const { return GetDistanceToPoint(inPt) > 0.0f; }
    // A point on the plane counts as the negative side; NaN gives false.
    bool SameSide(const Vector3& inPt0, const Vector3& inPt1) const;
    // rayDistance is written also when negative; 0 with false for a ray along the plane.
    bool Raycast(const Ray& ray, float& enter) const;
};
} // namespace OrvaneEngine
