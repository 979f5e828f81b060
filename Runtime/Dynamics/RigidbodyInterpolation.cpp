#include "Runtime/Dynamics/RigidbodyInterpolation.h"

#include <algorithm>
#include <cmath>

float InterpolationFraction(double frameTime, double lastFixedStepTime, float fixedDeltaTime)
{
    const float t = static_cast<float>(frameTime - lastFixedStepTime);
    const float f = t / fixedDeltaTime;
    if (!(f > 0.0f))
        return 0.0f;
    return std::min(f, 1.0f);
}

Quaternionf ExtrapolatedRotation(const Vector3f& angularVelocity, float t, const Quaternionf& rotation)
{
    const float w = Magnitude(angularVelocity);
    if (!(w > Vector3f::epsilon))
        return rotation;
    const float halfAngle = t * w * 0.5f;
    const float s = std::sin(halfAngle) / w;
    Quaternionf q(angularVelocity.x * s, angularVelocity.y * s, angularVelocity.z * s, std::cos(halfAngle));
    const float length = Magnitude(q);
    if (length < 0.00001f)
        return rotation;
    q = q * (1.0f / length);
    return q * rotation;
}
