/*
 * Converts rotations between quaternions and axis-angle, Euler angles and matrices, and
 * interpolates, measures and builds them from directions. The Euler code composes three
 * single-axis quaternions one way and reads the angles back from products of components the other
 * way. Both matrix types share one template for each direction of conversion. Building a rotation
 * from directions goes through a 3x3 matrix, then MatrixToQuaternion. Angles are in radians, and
 * the conversions from a quaternion expect unit length.
 */
#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    float half = angle * 0.5f;
    float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

// ---- Euler angles -----------------------------------------------------------------------

Quaternionf CreateQuaternionFromAxisQuaternions(const Quaternionf& q1, const Quaternionf& q2, const Quaternionf& q3,
                                                Quaternionf& out)
{
    // The rightmost factor applies first: q3, then q2, then q1. EulerToQuaternion therefore passes
    // its axes in reverse, so kOrderZXY becomes qY, qX, qZ.
    out = (q1 * q2) * q3;
    return out;
}

Quaternionf EulerToQuaternion(const Vector3f& euler, math::RotationOrder order)
{
    // A quaternion holds the sine and cosine of half the angle: a turn of π/2 about y alone gives
    // (0, 0.7071, 0, 0.7071) in each of the six orders.
    float hx = euler.x * 0.5f;
    float hy = euler.y * 0.5f;
    float hz = euler.z * 0.5f;
    Quaternionf qX(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
    Quaternionf qY(0.0f, std::sin(hy), 0.0f, std::cos(hy));
    Quaternionf qZ(0.0f, 0.0f, std::sin(hz), std::cos(hz));
    Quaternionf out;
    switch (order)
    {
    case math::kOrderXYZ:
        return CreateQuaternionFromAxisQuaternions(qZ, qY, qX, out);
    case math::kOrderXZY:
        return CreateQuaternionFromAxisQuaternions(qY, qZ, qX, out);
    case math::kOrderYZX:
        return CreateQuaternionFromAxisQuaternions(qX, qZ, qY, out);
    case math::kOrderYXZ:
        return CreateQuaternionFromAxisQuaternions(qZ, qX, qY, out);
    case math::kOrderZXY:
        return CreateQuaternionFromAxisQuaternions(qY, qX, qZ, out);
    case math::kOrderZYX:
        return CreateQuaternionFromAxisQuaternions(qX, qY, qZ, out);
    }
    // Not one of the six orders: the identity rather than garbage.
    return Quaternionf::identity;
}

namespace
{
// The middle angle: arcsine of v clamped to [-1, 1], in double, rounded to float.
inline float ClampedAsin(float v)
{
    // Rounding can carry the sine of a quarter turn slightly past 1, where asin would return NaN.
    // A NaN input fails both comparisons and stays NaN.
    double d = v;
    if (d > 1.0)
        d = 1.0;
    else if (d < -1.0)
        d = -1.0;
    return static_cast<float>(std::asin(d));
}

// Into about [-0.0001, 2π - 0.0001].
inline float WrapAngle(float a)
{
    // One turn is enough because asin and atan2 return values within [-π, π]: -π/2 becomes about
    // 4.712. The small tolerance keeps noise such as -0.00001 near zero instead of sending it to
    // almost 2π.
    if (a < -0.0001f)
        return a + 6.2831855f;
    if (a > 6.2830853f)
        return a - 6.2831855f;
    return a;
}
} // namespace

// Each case reads its angles from entries of the rotation matrix written as products of q's
// components. In a case, t is half the sine of the middle angle, up to sign, so |t| nears 0.5 as
// that angle nears ±90 degrees. There the first and last axes line up and only their combined turn
// is determined: the angle applied first is set to 0 and the one applied last takes the whole
// turn. The six cases differ only in axes and signs, so a change to one has to be matched against
// its order in EulerToQuaternion.
Vector3f QuaternionToEuler(const Quaternionf& q, math::RotationOrder order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float xy = x * y, xz = x * z, xw = x * w, yz = y * z, yw = y * w, zw = z * w;
    // Just under 0.5: the singular branch starts when the middle angle is within about 0.115
    // degrees of ±90, before both arguments of the ordinary atan2 calls shrink to rounding noise.
    const float kSingular = 0.49999899f;
    Vector3f e;
    switch (order)
    {
    case math::kOrderXYZ:
    {
        float t = xz - yw;
        e.y = ClampedAsin(2.0f * (yw - xz));
        if (std::fabs(t) < kSingular)
        {
            e.x = std::atan2(2.0f * (yz + xw), ww - xx - yy + zz);
            e.z = std::atan2(2.0f * (xy + zw), ww + xx - yy - zz);
        }
        else
        {
            // Example: a quarter turn about y followed by Z about z gives xz - yw = -0.5 and yz +
            // xw = 0, leaving atan2(sin Z / 4, cos Z / 4), which is Z.
            e.x = 0.0f;
            e.z = std::atan2((xz - yw) * (xw - yz) + (yz + xw) * (xz + yw),
                             (yz + xw) * (xw - yz) - (xz - yw) * (xz + yw));
        }
        break;
    }
    case math::kOrderXZY:
    {
        float t = xy + zw;
        e.z = ClampedAsin(2.0f * (xy + zw));
        if (std::fabs(t) < kSingular)
        {
            e.x = std::atan2(2.0f * (xw - yz), ww - xx + yy - zz);
            e.y = std::atan2(2.0f * (yw - xz), ww + xx - yy - zz);
        }
        else
        {
            e.x = 0.0f;
            e.y = std::atan2((xy + zw) * (yz + xw) + (xw - yz) * (xy - zw),
                             (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw));
        }
        break;
    }
    case math::kOrderYZX:
    {
        float t = xy - zw;
        e.z = ClampedAsin(2.0f * (zw - xy));
        if (std::fabs(t) < kSingular)
        {
            e.x = std::atan2(2.0f * (yz + xw), ww - xx + yy - zz);
            e.y = std::atan2(2.0f * (xz + yw), ww + xx - yy - zz);
        }
        else
        {
            e.y = 0.0f;
            e.x = std::atan2((xy - zw) * (yw - xz) + (xz + yw) * (xy + zw),
                             (xz + yw) * (yw - xz) - (xy - zw) * (xy + zw));
        }
        break;
    }
    case math::kOrderYXZ:
    {
        float t = yz + xw;
        e.x = ClampedAsin(2.0f * (yz + xw));
        if (std::fabs(t) < kSingular)
        {
            e.y = std::atan2(2.0f * (yw - xz), ww - xx - yy + zz);
            e.z = std::atan2(2.0f * (zw - xy), ww - xx + yy - zz);
        }
        else
        {
            e.y = 0.0f;
            e.z = std::atan2((yz + xw) * (xz + yw) + (yw - xz) * (yz - xw),
                             (yw - xz) * (xz + yw) - (yz + xw) * (yz - xw));
        }
        break;
    }
    case math::kOrderZXY:
    {
        float t = yz - xw;
        e.x = ClampedAsin(2.0f * (xw - yz));
        if (std::fabs(t) < kSingular)
        {
            e.y = std::atan2(2.0f * (xz + yw), ww - xx - yy + zz);
            e.z = std::atan2(2.0f * (xy + zw), ww - xx + yy - zz);
        }
        else
        {
            e.z = 0.0f;
            e.y = std::atan2((xy + zw) * (yz + xw) + (xw - yz) * (xy - zw),
                             (xw - yz) * (yz + xw) - (xy + zw) * (xy - zw));
        }
        break;
    }
    case math::kOrderZYX:
    {
        float t = xz + yw;
        e.y = ClampedAsin(2.0f * (xz + yw));
        if (std::fabs(t) < kSingular)
        {
            e.x = std::atan2(2.0f * (xw - yz), ww - xx - yy + zz);
            e.z = std::atan2(2.0f * (zw - xy), ww + xx - yy - zz);
        }
        else
        {
            e.z = 0.0f;
            e.x = std::atan2((xz + yw) * (xy + zw) + (zw - xy) * (xz - yw),
                             (zw - xy) * (xy + zw) - (xz + yw) * (xz - yw));
        }
        break;
    }
    default:
        // An order outside the six gives zero angles, matching the identity that EulerToQuaternion
        // returns for it.
        return Vector3f::zero;
    }
    return Vector3f(WrapAngle(e.x), WrapAngle(e.y), WrapAngle(e.z));
}

// ---- Matrices ---------------------------------------------------------------------------

namespace
{
// Writes only the upper 3x3 block, through Get(row, column), so one body serves both matrix types.
// q is not normalised here; another length would add scale or skew. For a quarter turn about z, zz
// and wz are both 1, so column 0 becomes (0, 1, 0): x turns to y.
template<class M>
void QuaternionToMatrixBlock(const Quaternionf& q, M& m)
{
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    m.Get(0, 0) = 1.0f - (yy + zz);
    m.Get(0, 1) = xy - wz;
    m.Get(0, 2) = xz + wy;
    m.Get(1, 0) = xy + wz;
    m.Get(1, 1) = 1.0f - (xx + zz);
    m.Get(1, 2) = yz - wx;
    m.Get(2, 0) = xz - wy;
    m.Get(2, 1) = yz + wx;
    m.Get(2, 2) = 1.0f - (xx + yy);
}

// Recovers one component from the diagonal and the other three from sums or differences of
// mirrored entries, divided by the first. The branch is chosen so that this first component is at
// least about 0.5 in size for a rotation matrix, which keeps the division accurate.
template<class M>
void MatrixToQuaternionBlock(const M& m, Quaternionf& q)
{
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation the trace is 4w² - 1, so a positive trace means |w| is above 0.5.
    if (trace > 0.0f)
    {
        float root = std::sqrt(trace + 1.0f);
        q.w = 0.5f * root;
        float f = 0.5f / root;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * f;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * f;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * f;
    }
    else
    {
        // Here w is small, so the largest diagonal entry selects the largest of x, y and z, and j
        // and k follow i cyclically. A half turn about y has diagonal (-1, 1, -1): i = 1, root =
        // 2, y = 1, and the rest are 0.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];
        float root = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float* v = &q.x;
        v[i] = 0.5f * root;
        float f = 0.5f / root;
        q.w = (m.Get(k, j) - m.Get(j, k)) * f;
        v[j] = (m.Get(j, i) + m.Get(i, j)) * f;
        v[k] = (m.Get(k, i) + m.Get(i, k)) * f;
    }
    // Removes the length error left by a matrix that is not exactly orthonormal.
    q = Normalize(q);
}
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    QuaternionToMatrixBlock(q, m);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    QuaternionToMatrixBlock(q, m);
    // The block leaves these entries alone, so they are set here to give a pure rotation, with no
    // translation, whatever m held before.
    m.Get(3, 0) = 0.0f;
    m.Get(3, 1) = 0.0f;
    m.Get(3, 2) = 0.0f;
    m.Get(0, 3) = 0.0f;
    m.Get(1, 3) = 0.0f;
    m.Get(2, 3) = 0.0f;
    m.Get(3, 3) = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    MatrixToQuaternionBlock(m, q);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q)
{
    MatrixToQuaternionBlock(m, q);
}

// ---- Interpolation and distances --------------------------------------------------------

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t)
{
    float d = Dot(q1, q2);
    Quaternionf target = q2;
    // The shorter arc: q and -q are the same rotation.
    if (d < 0.0f)
    {
        target = -q2;
        d = -d;
    }
    // d is at least 0 by now, and 0.95 corresponds to rotations about 36 degrees apart. With d = 0
    // and t = 0.5, both weights are sin(π/4) = 0.7071 and the divisor is 1.
    if (d < 0.95f)
    {
        float angle = std::acos(d);
        // sin θ for θ = acos d is sqrt((1 − d)(1 + d)): one call into libm fewer, and well
        // conditioned here since d < 0.95. One division, then multiplies.
        float invSinAngle = 1.0f / std::sqrt((1.0f - d) * (1.0f + d));
        return (q1 * std::sin((1.0f - t) * angle) + target * std::sin(t * angle)) * invSinAngle;
    }
    // Nearly equal: sin θ would be tiny, so blend linearly and renormalise.
    return Normalize(q1 + (target - q1) * t);
}

float AngularDistance(const Quaternionf& a, const Quaternionf& b)
{
    // The absolute value makes q and -q zero apart and limits the result to [0, π]. Rounding can
    // push the dot product of unit inputs past 1, where acos would give NaN, hence the clamp. A
    // dot product of 0.7071 gives π/2.
    float d = std::fabs(Dot(a, b));
    if (d > 1.0f)
        d = 1.0f;
    return 2.0f * std::acos(d);
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out)
{
    Matrix3x3f m;
    // On failure *out keeps its previous value, so callers have to check the result.
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    MatrixToQuaternion(m, *out);
    return true;
}

Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to)
{
    float fromLength = Magnitude(from);
    float toLength = Magnitude(to);
    // A vector this short has no usable direction, and dividing by its length could give
    // infinities or NaN. Past this check the lengths are divided out, so only the directions
    // matter.
    if (fromLength < Vector3f::epsilon || toLength < Vector3f::epsilon)
        return Quaternionf::identity;
    Matrix3x3f m;
    m.SetFromToRotation(from / fromLength, to / toLength);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}
