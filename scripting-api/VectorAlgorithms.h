#pragma once
// The steps Vector2, Vector3 and Vector4 share word for word, over the vector type. Included
// by their sources only.
#include "scripting-api/Mathf.h"

namespace OrvaneEngine
{
// The damping factor of the critically damped spring after a step of omega·deltaTime.
inline float SmoothDampFactor(float step)
{
    return 1.0f / (1.0f + step + 0.48f * step * step + 0.235f * step * step * step);
}

template<class V>
V VectorMoveTowards(const V& current, const V& target, float maxDistanceDelta)
{
    const V d = target - current;
    const float m = d.get_magnitude();
    // A NaN length takes the step.
    if (m <= maxDistanceDelta || m == 0.0f)
        return target;
    return current + d / m * maxDistanceDelta;
}

template<class V>
V VectorClampMagnitude(const V& v, float maxLength)
{
    if (v.get_sqrMagnitude() > maxLength * maxLength)
        return v.get_normalized() * maxLength;
    return v;
}

template<class V>
V VectorSmoothDamp(const V& current, V target, V& currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
{
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float e = SmoothDampFactor(omega * deltaTime);
    V change = current - target;
    const V goal = target;
    change = VectorClampMagnitude(change, maxSpeed * smoothTime);
    target = current - change;
    const V temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * e;
    V output = target + (change + temp) * e;
    // Overshot the caller's target: snap to it (NaN counts as no overshoot).
    if (V::Dot(goal - current, output - goal) > 0.0f)
    {
        output = goal;
        currentVelocity = (output - goal) / deltaTime;
    }
    return output;
}
} // namespace OrvaneEngine
