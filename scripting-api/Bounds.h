/*
 * Stores a box as two vectors and converts to and from size, min and max through simple
 * arithmetic. Edits of the corners and both Encapsulate forms end in SetMinMax, which rebuilds
 * centre and extents together, while Expand and the size setter leave the centre alone. The
 * spatial queries are declared here and defined in Bounds.cpp.
 */
#pragma once
// Bounds: an axis-aligned box as centre and half-size (the layout of the engine's AABB); its
// size, min and max are derived on every read, and nothing keeps the extents non-negative.
#include "scripting-api/Vector3.h"

#include <string>
#include <string_view>

namespace OrvaneEngine
{
// A declaration is enough, since rays are only passed by reference here.
struct Ray;

struct Bounds
{
    Vector3 m_Center;
    Vector3 m_Extents;

    constexpr Bounds() = default;
    // Takes the full size, not the extents: a size of (2, 4, 6) is stored as (1, 2, 3).
    Bounds(const Vector3& center, const Vector3& size) : m_Center(center), m_Extents(size * 0.5f) {}

    // Returns a reference into the box, so it follows later changes; get_size, get_min and get_max
    // return values of their own.
    const Vector3& get_center() const { return m_Center; }
    void set_center(const Vector3& value) { m_Center = value; }
    const Vector3& get_extents() const { return m_Extents; }
    void set_extents(const Vector3& value) { m_Extents = value; }
    Vector3 get_size() const { return m_Extents * 2.0f; }
    void set_size(const Vector3& value) { m_Extents = value * 0.5f; }
    Vector3 get_min() const { return m_Center - m_Extents; }
    // Holds the opposite corner still, so both centre and size change. On an axis from 0 to 2, a
    // new min of 1 gives extent 0.5 and centre 1.5; a min of 4 gives extent -1 and centre 3.
    void set_min(const Vector3& value) { SetMinMax(value, get_max()); }
    Vector3 get_max() const { return m_Center + m_Extents; }
    void set_max(const Vector3& value) { SetMinMax(get_min(), value); }

    void SetMinMax(const Vector3& min, const Vector3& max)
    {
        // The extents come first because the centre is derived from them.
        m_Extents = (max - min) * 0.5f;
        m_Center = min + m_Extents;
    }
    void Encapsulate(const Vector3& point)
    {
        // The present box always counts: a box of size zero still contributes its centre, so start
        // from the first point when gathering a set.
        SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point));
    }
    void Encapsulate(const Bounds& bounds)
    {
        // Two opposite corners are enough for an axis-aligned box.
        Encapsulate(bounds.m_Center - bounds.m_Extents);
        Encapsulate(bounds.m_Center + bounds.m_Extents);
    }
    void Expand(float amount)
    {
        // The amount is added to the full size, half on either side: Expand(2) takes an extent of
        // 1 to 2. A negative amount shrinks the box and can push the extents below zero.
        amount *= 0.5f;
        m_Extents = m_Extents + Vector3(amount, amount, amount);
    }
    void Expand(const Vector3& amount) { m_Extents = m_Extents + amount * 0.5f; }

    // Touching boxes intersect; NaN makes it false.
    bool Intersects(const Bounds& bounds) const;
    bool Contains(const Vector3& point) const;
    float SqrDistance(const Vector3& point) const;
    Vector3 ClosestPoint(const Vector3& point) const;
    bool IntersectRay(const Ray& ray) const;
    // distance is the entry parameter (negative from inside), unwritten on a miss.
    bool IntersectRay(const Ray& ray, float& distance) const;

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
    int GetHashCode() const;
    bool Equals(const Bounds& other) const;

    // The static forms are the ones registered for managed code; the members above call them.
    static bool INTERNAL_CALL_Internal_Contains(const Bounds& m, const Vector3& point);
    static float INTERNAL_CALL_Internal_SqrDistance(const Bounds& m, const Vector3& point);
    static bool INTERNAL_CALL_Internal_IntersectRay(const Ray& ray, const Bounds& bounds, float& distance);
    static void INTERNAL_CALL_Internal_GetClosestPoint(const Bounds& bounds, const Vector3& point, Vector3& value);
    static void Register();
};

inline bool operator==(const Bounds& lhs, const Bounds& rhs)
{
    return lhs.m_Center == rhs.m_Center && lhs.m_Extents == rhs.m_Extents;
}
inline bool operator!=(const Bounds& lhs, const Bounds& rhs)
{
    return !(lhs == rhs);
}

// A plain centre and radius; nothing checks the radius, and the default of 0 describes a single
// point.
struct BoundingSphere
{
    Vector3 position;
    float radius = 0.0f;

    constexpr BoundingSphere() = default;
    constexpr BoundingSphere(const Vector3& pos, float rad) : position(pos), radius(rad) {}
};
} // namespace OrvaneEngine
