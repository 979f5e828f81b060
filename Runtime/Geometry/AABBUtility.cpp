/*
 * Carries boxes from one space to another and tests whether one box holds another. TransformAABB
 * and InverseTransformAABB move the centre as a point and rebuild the extent from the matrix,
 * without visiting corners. The TransformAABBSlow pair expands the box to eight corners,
 * transforms them and takes their bounds.
 */
#include "Runtime/Geometry/AABBUtility.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>

namespace
{
// Extent along world axis i of a box whose half-size e is carried by the columns of m.
template<class Matrix>
Vector3f RotateExtent(const Matrix& m, const Vector3f& e)
{
    // The absolute values add up the reach of the farthest corner on each axis and keep a
    // mirroring scale from giving a negative extent. Rotated 45 degrees about z, (1, 1, 1) becomes
    // about (1.414, 1.414, 1).
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(m.Get(i, 0) * e.x) + std::fabs(m.Get(i, 1) * e.y) + std::fabs(m.Get(i, 2) * e.z);
    return out;
}

// The result does not depend on corner order, so both box types can share this although they
// number their corners differently.
void BoundsOfTransformedCorners(const Vector3f corners[8], const Matrix4x4f& matrix, Vector3f& outMin, Vector3f& outMax)
{
    Vector3f min = Vector3f::infinityVec;
    Vector3f max = -Vector3f::infinityVec;
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f p = matrix.MultiplyPoint3(corners[i]);
        min = Min(min, p);
        max = Max(max, p);
    }
    outMin = min;
    outMax = max;
}
} // namespace

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    const Vector3f center = m.MultiplyPoint3(box.m_Center) + position;
    const Vector3f extent = RotateExtent(m, box.m_Extent);
    out.SetCenterAndExtent(center, extent);
}

void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    // Computed into locals first: out may be box itself.
    const Vector3f center = matrix.MultiplyPoint3(box.m_Center);
    // Reads only the upper 3x3, so translation moves the centre and leaves the extent alone.
    const Vector3f extent = RotateExtent(matrix, box.m_Extent);
    out.SetCenterAndExtent(center, extent);
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f m;
    // The conjugate is the inverse rotation only for a unit quaternion. Position comes off before
    // rotating, the reverse of the forward order.
    QuaternionToMatrix(Conjugate(rotation), m);
    const Vector3f center = m.MultiplyPoint3(box.m_Center - position);
    const Vector3f extent = RotateExtent(m, box.m_Extent);
    out.SetCenterAndExtent(center, extent);
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    Vector3f corners[8];
    box.CalculateVertices(corners);
    Vector3f min, max;
    BoundsOfTransformedCorners(corners, matrix, min, max);
    out.SetCenterAndExtent((min + max) * 0.5f, (max - min) * 0.5f);
}

void TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out)
{
    Vector3f corners[8];
    box.CalculateVertices(corners);
    // out may be box: its corners are already copied, and out is written after the last one is
    // transformed.
    BoundsOfTransformedCorners(corners, matrix, out.m_Min, out.m_Max);
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin();
    const Vector3f innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin();
    const Vector3f outerMax = outer.GetMax();
    for (int axis = 0; axis < 3; ++axis)
    {
        // Written as the positive test so that a NaN anywhere means "not contained".
        if (!(innerMin[axis] >= outerMin[axis] && innerMax[axis] <= outerMax[axis]))
            return false;
    }
    return true;
}
