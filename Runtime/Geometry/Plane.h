#pragma once
// A plane as a normal and a distance: the signed distance of p is Dot(normal, p) + distance,
// positive on the side the normal points to. 16 bytes, the layout the script-facing plane
// shares, so arrays of planes are passed across by reference. The normal is kept as given:
// the tests that take planes read it unnormalised, and a caller that needs metric distances
// passes a unit normal.
#include "Runtime/Math/Vector3.h"

class Plane
{
public:
    Vector3f normal;
    float distance;

    constexpr Plane() : normal(0.0f, 0.0f, 0.0f), distance(0.0f) {}
    constexpr Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}
    constexpr Plane(float nx, float ny, float nz, float inDistance) : normal(nx, ny, nz), distance(inDistance) {}

    const Vector3f& GetNormal() const { return normal; }
    float GetDistance() const { return distance; }
    void SetNormalAndDistance(const Vector3f& inNormal, float inDistance)
    {
        normal = inNormal;
        distance = inDistance;
    }

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

static_assert(sizeof(Plane) == 16, "Plane is a normal followed by a distance");
