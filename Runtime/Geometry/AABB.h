#pragma once
// Axis-aligned boxes in two forms: AABB (centre and half-size, what renderers and scripts
// store) and MinMaxAABB (corners, what accumulating bounds point by point wants).
// The two corner orders differ on purpose: AABB numbers its corners by bits (bit 0 x,
// bit 1 y, bit 2 z; clear = minus side), MinMaxAABB walks each z face around its edge.
#include "Runtime/Math/Vector3.h"

class MinMaxAABB;

class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    // Six floats, centre then extent; arrays of boxes are block-copied.
    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(AABB)

    constexpr AABB() : m_Center(0.0f, 0.0f, 0.0f), m_Extent(0.0f, 0.0f, 0.0f) {}
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box);

    static const AABB zero;

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }

    // Corner i = centre +/- extent, bit 0 of i choosing x, bit 1 y, bit 2 z (clear = minus).
    void CalculateVertices(Vector3f outVertices[8]) const;
    // Faces included.
    bool IsInside(const Vector3f& p) const;

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }
};

inline constexpr AABB AABB::zero{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};

class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // Starts empty (min +infinity, max -infinity) so that the first Encapsulate sets both.
    constexpr MinMaxAABB()
        : m_Min(Vector3f::infinityVec), m_Max(-Vector3f::infinity, -Vector3f::infinity, -Vector3f::infinity)
    {
    }
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init()
    {
        m_Min = Vector3f::infinityVec;
        m_Max = -Vector3f::infinityVec;
    }
    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Min + m_Max) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    // False while nothing was encapsulated (or min and max are crossed on an axis).
    bool IsValid() const { return m_Min.x <= m_Max.x && m_Min.y <= m_Max.y && m_Min.z <= m_Max.z; }

    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }
    void Encapsulate(const MinMaxAABB& box)
    {
        m_Min = Min(m_Min, box.m_Min);
        m_Max = Max(m_Max, box.m_Max);
    }

    // (min.x, min.y, min.z), (max.x, min.y, min.z), (max.x, max.y, min.z), (min.x, max.y, min.z),
    // then the same four with max.z.
    void CalculateVertices(Vector3f outVertices[8]) const;
};

inline AABB::AABB(const MinMaxAABB& box) : m_Center(box.GetCenter()), m_Extent(box.GetExtent()) {}

// Squared distance from p to the box, 0 inside or on it.
float CalculateSqrDistance(const Vector3f& p, const AABB& box);
// The point of the box nearest to p (p itself when p is inside) and its squared distance.
void CalculateClosestPoint(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSqrDistance);

template<class TransferFunction>
inline void AABB::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Center);
    TRANSFER(m_Extent);
}
