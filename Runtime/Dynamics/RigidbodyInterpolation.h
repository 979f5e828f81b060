#pragma once
// A body's interpolation record: the pose it had at the start of the last fixed step, so that
// frames between steps can show it moving smoothly. It is disabled from creation, and again
// after every direct pose change, until the next fixed step.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstddef>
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

// A body's pose as the interpolation reads and writes it (28 bytes, no padding).
struct InterpolationPose
{
    Vector3f position;
    Quaternionf rotation;
};

// The rotation f (0..1) of the way from `from` to `to`, as Slerp gives it: the shorter arc, and
// for rotations less than about 36 degrees apart (dot at least 0.95) the renormalised blend. On
// the arc itself the arc cosine and the two sines are polynomials: no calls into the maths
// library, and the same operations in every vector lane. Within 5e-7 of Slerp in each component
// of unit rotations.
Quaternionf InterpolatedRotation(const Quaternionf& from, const Quaternionf& to, float f);
// For each of count bodies: position current * f + previous * (1 - f) and rotation
// InterpolatedRotation(previous, current, f), bit for bit the one-body forms, several bodies a
// step. out must not overlap the inputs.
void InterpolatePoses(const InterpolationPose* previous, const InterpolationPose* current, float f,
                      InterpolationPose* out, size_t count);
// Whether the pass takes eight bodies a step in 256-bit registers (the processor has them and
// tests have not switched them off); the bits are the same either way. AllowWideInterpolation
// returns the previous setting; for tests of the four-lane path.
bool WideInterpolation();
bool AllowWideInterpolation(bool allowed);
