// A transform flown along a parabola that peaks at a given height above its start and lands
// on the target, one step per frame in a coroutine.
#pragma once

#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"

class Projectile
{
public:
    using Vector3 = OrvaneEngine::Vector3;

    // The vertical acceleration and the start velocity of the flight from position to target
    // at the horizontal speed; a target above the peak height is flown straight (no gravity).
    static void CalculateJumpSpeed(const Vector3& position, const Vector3& target, float speed, float height,
                                   float& gravity, Vector3& velocity);
    // After the delay, flies the transform one step per frame until it no longer exists or
    // falls below world height 0; unless keepRotation, it looks along its velocity. Run it
    // with a behaviour's StartCoroutine.
    static System::Collections::EnumeratorRoutine StartMove(float delay, OrvaneEngine::TransformRef transform,
                                                            Vector3 target, float speed, float height,
                                                            bool keepRotation);
};
