/*
 * Holds a centre and a radius just as given: nothing checks or clamps the radius, and the default
 * is a sphere of radius 0 at the origin.
 */
#pragma once
// A sphere: centre and radius.
#include "Runtime/Math/Vector3.h"

class Sphere
{
public:
    Vector3f m_Center;
    float m_Radius;

    constexpr Sphere() : m_Center(0.0f, 0.0f, 0.0f), m_Radius(0.0f) {}
    constexpr Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    void Set(const Vector3f& center, float radius)
    {
        m_Center = center;
        m_Radius = radius;
    }
};
