/*
 * Lists box corners, tests points against a box and measures how far a point lies from one. The
 * point queries treat the box as three independent intervals, one per axis. Both distance
 * functions sum the same per-axis terms, and the second also builds the nearest point by clamping.
 * No state is kept between calls.
 */
#include "Runtime/Geometry/AABB.h"

void AABB::CalculateVertices(Vector3f outVertices[8]) const
{
    const Vector3f& c = m_Center;
    const Vector3f& e = m_Extent;
    outVertices[0].Set(c.x - e.x, c.y - e.y, c.z - e.z);
    outVertices[1].Set(c.x + e.x, c.y - e.y, c.z - e.z);
    outVertices[2].Set(c.x - e.x, c.y + e.y, c.z - e.z);
    outVertices[3].Set(c.x + e.x, c.y + e.y, c.z - e.z);
    outVertices[4].Set(c.x - e.x, c.y - e.y, c.z + e.z);
    outVertices[5].Set(c.x + e.x, c.y - e.y, c.z + e.z);
    outVertices[6].Set(c.x - e.x, c.y + e.y, c.z + e.z);
    outVertices[7].Set(c.x + e.x, c.y + e.y, c.z + e.z);
}

bool AABB::IsInside(const Vector3f& p) const
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Positive tests: a NaN coordinate is not inside.
        if (!(p[axis] >= m_Center[axis] - m_Extent[axis]))
            return false;
        if (!(p[axis] <= m_Center[axis] + m_Extent[axis]))
            return false;
    }
    return true;
}

void MinMaxAABB::CalculateVertices(Vector3f outVertices[8]) const
{
    outVertices[0].Set(m_Min.x, m_Min.y, m_Min.z);
    outVertices[1].Set(m_Max.x, m_Min.y, m_Min.z);
    outVertices[2].Set(m_Max.x, m_Max.y, m_Min.z);
    outVertices[3].Set(m_Min.x, m_Max.y, m_Min.z);
    outVertices[4].Set(m_Min.x, m_Min.y, m_Max.z);
    outVertices[5].Set(m_Max.x, m_Min.y, m_Max.z);
    outVertices[6].Set(m_Max.x, m_Max.y, m_Max.z);
    outVertices[7].Set(m_Min.x, m_Max.y, m_Max.z);
}

// Sums the squared overshoot past the nearer face; an axis within its interval adds nothing. With
// centre 0, extent 1 on each axis and p = (3, -2, 0.5), x adds 4, y adds 1 and z adds 0, giving 5.
float CalculateSqrDistance(const Vector3f& p, const AABB& box)
{
    const Vector3f d = p - box.m_Center;
    float sqrDistance = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float e = box.m_Extent[axis];
        if (d[axis] < -e)
        {
            const float delta = d[axis] + e;
            sqrDistance += delta * delta;
        }
        else if (d[axis] > e)
        {
            const float delta = d[axis] - e;
            sqrDistance += delta * delta;
        }
    }
    return sqrDistance;
}

void CalculateClosestPoint(const Vector3f& p, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    // Clamped axis by axis into the offset from the centre to the nearest point: with extent 1,
    // (3, -2, 0.5) becomes (1, -1, 0.5).
    Vector3f d = p - box.m_Center;
    float sqrDistance = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float e = box.m_Extent[axis];
        if (d[axis] < -e)
        {
            // Taken before d is clamped; afterwards the overshoot would come out as 0.
            const float delta = d[axis] + e;
            sqrDistance += delta * delta;
            d[axis] = -e;
        }
        else if (d[axis] > e)
        {
            const float delta = d[axis] - e;
            sqrDistance += delta * delta;
            d[axis] = e;
        }
    }
    outSqrDistance = sqrDistance;
    // Inside, p itself: centre + (p - centre) need not give p back exactly in floats.
    outPoint = sqrDistance == 0.0f ? p : box.m_Center + d;
}
