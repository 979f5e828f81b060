#pragma once
// A body's interpolation record: the pose it had at the start of the last fixed step, so that
// frames between steps can show it moving smoothly. It is disabled from creation, and again
// after every direct pose change, until the next fixed step.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class Rigidbody;

struct RigidbodyInterpolationInfo
{
    explicit RigidbodyInterpolationInfo(Rigidbody* owner) : node(this), body(owner) {}

    ListNode<RigidbodyInterpolationInfo> node;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf::identity;
    Rigidbody* body;
    int32_t disabled = 1;
};

// The fraction of the fixed step between its last step and now, in 0..1. The difference of
// the two times is taken in double first: converted one by one they lose milliseconds once the
// game has run for a day.
float InterpolationFraction(double frameTime, double lastFixedStepTime, float fixedDeltaTime);
// The rotation a body turning at angularVelocity (radians per second) reaches after t seconds.
Quaternionf ExtrapolatedRotation(const Vector3f& angularVelocity, float t, const Quaternionf& rotation);
