#pragma once
// One contact pair as the collision messages carry it: recorded while the step's results are
// fetched, delivered to both sides after the poses are written back, freed at the end of the
// same step.
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Collider;
class Rigidbody;

struct ContactPoint
{
    Collider* collider[2] = {nullptr, nullptr};
    Vector3f point;
    Vector3f normal; // from the second collider towards the first
};

struct Collision
{
    uint32_t status = 0; // the pair's events: 4 touch found, 8 touch persists, 16 touch lost
    bool flipped = false; // set while the record is delivered to the second side
    Rigidbody* rigidbodies[2] = {nullptr, nullptr};
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f impulse;
    Vector3f relativeVelocity; // the first actor's velocity minus the second's
    std::vector<ContactPoint> contacts;
};
