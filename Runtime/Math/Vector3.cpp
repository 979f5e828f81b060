#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix3x3.h"

#include <cmath>

namespace
{
const float kSmall = 0.00001f;

Vector3f RotateAbout(const Vector3f& v, const Vector3f& axis, float angle)
{
    Matrix3x3f m;
    m.SetAxisAngle(axis, angle);
    return m.MultiplyVector3(v);
}
} // namespace

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    if (std::fabs(n.z) > 0.70710677f)
    {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalize(Vector3f* u, Vector3f* v)
{
    float uLength = Magnitude(*u);
    if (uLength > kSmall)
        *u /= uLength;
    else
        *u = Vector3f(1.0f, 0.0f, 0.0f);

    *v -= *u * Dot(*u, *v);
    float vLength = Magnitude(*v);
    if (vLength >= kSmall)
        *v /= vLength;
    else
        *v = OrthoNormalVectorFast(*u);
}

void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w)
{
    float uLength = Magnitude(*u);
    if (uLength > kSmall)
        *u /= uLength;
    else
        *u = Vector3f(1.0f, 0.0f, 0.0f);

    *v -= *u * Dot(*u, *v);
    float vLength = Magnitude(*v);
    if (vLength > kSmall)
        *v /= vLength;
    else
        *v = OrthoNormalVectorFast(*u);

    // Both projections use the incoming w.
    float uw = Dot(*u, *w);
    float vw = Dot(*v, *w);
    *w -= *u * uw + *v * vw;
    float wLength = Magnitude(*w);
    if (wLength > kSmall)
        *w /= wLength;
    else
        *w = Cross(*u, *v);
}

Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta)
{
    Vector3f d = target - current;
    float sqrLength = SqrMagnitude(d);
    if (sqrLength <= maxDelta * maxDelta)
        return target;
    float length = std::sqrt(sqrLength);
    if (length > kSmall)
        return current + d / length * maxDelta;
    return current;
}

Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta)
{
    float lc = Magnitude(current);
    float lt = Magnitude(target);
    if (lc <= kSmall || lt <= kSmall)
        return MoveTowards(current, target, maxMagnitudeDelta);

    Vector3f c = current / lc;
    Vector3f t = target / lt;
    float d = Dot(c, t);
    if (d > 0.99999f)
        return MoveTowards(current, target, maxMagnitudeDelta);

    Vector3f axis;
    float angle;
    if (d < -0.99999f)
    {
        // Opposite: any perpendicular axis will do.
        axis = OrthoNormalVectorFast(c);
        angle = maxRadiansDelta;
    }
    else
    {
        axis = Normalize(Cross(c, t));
        angle = std::fmin(std::acos(d), maxRadiansDelta);
    }
    Vector3f r = RotateAbout(c, axis, angle);
    float length;
    if (lt > lc)
        length = lc + std::fmin(lt - lc, maxMagnitudeDelta);
    else
        length = lc - std::fmin(lc - lt, maxMagnitudeDelta);
    return r * length;
}

Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    float la = Magnitude(a);
    float lb = Magnitude(b);
    if (la < kSmall || lb < kSmall)
        return a * (1.0f - t) + b * t;

    float cosom = Dot(a, b) / (la * lb);
    if (cosom > 0.99999f)
        return a * (1.0f - t) + b * t;

    float length = (1.0f - t) * la + t * lb;
    Vector3f an = a / la;
    Vector3f axis;
    float angle;
    if (cosom < -0.99999f)
    {
        axis = OrthoNormalVectorFast(an);
        angle = kPI * t;
    }
    else
    {
        axis = Normalize(Cross(a, b));
        angle = std::acos(cosom) * t;
    }
    return RotateAbout(an, axis, angle) * length;
}

Vector3f NormalizeRobust(const Vector3f& v, float& invLength)
{
    float c[3];
    float mag[3];
    for (int i = 0; i < 3; ++i)
    {
        // Written so that NaN counts as 0 too.
        mag[i] = std::fabs(v[i]);
        if (!(mag[i] > kSmall))
            mag[i] = 0.0f;
        c[i] = mag[i] == 0.0f ? 0.0f : v[i];
    }
    // Largest magnitude; strict comparisons keep the earlier axis on ties.
    int k = 0;
    if (mag[1] > mag[k])
        k = 1;
    if (mag[2] > mag[k])
        k = 2;
    if (mag[k] == 0.0f)
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }
    float m = mag[k];
    int i1 = (k + 1) % 3;
    int i2 = (k + 2) % 3;
    float d1 = c[i1] / m;
    float d2 = c[i2] / m;
    double sum = 1.0 + double(d1) * double(d1) + double(d2) * double(d2);
    float a = static_cast<float>(1.0 / std::sqrt(sum));
    Vector3f result;
    result[k] = c[k] < 0.0f ? -a : a;
    result[i1] = d1 * a;
    result[i2] = d2 * a;
    invLength = a / m;
    return result;
}
