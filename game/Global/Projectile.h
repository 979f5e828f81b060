// A transform flown along a parabola that peaks at a given height above its start and lands
// on the target, one step per frame in a coroutine.
#pragma once

#include "scripting-api/Vector3.h"

class Projectile
{
public:
    using Vector3 = OrvaneEngine::Vector3;

    // The vertical acceleration and the start velocity of the flight from position to target
    // at the horizontal speed; a target above the peak height is flown straight (no gravity).
    static void CalculateJumpSpeed(const Vector3& position, const Vector3& target, float speed, float height,
                                   float& gravity, Vector3& velocity);
};
