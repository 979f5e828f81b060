#pragma once
// RaycastHit2D: one hit of a ray, line or shape cast into the 2D world.
#include "Runtime/Math/Vector2.h"

class Collider2D;

struct RaycastHit2D
{
    // Shape casts: where the cast shape was at the impact; rays: the same as point.
    Vector2f centroid{0.0f, 0.0f};
    Vector2f point{0.0f, 0.0f};
    // Unit length, from the hit collider towards the caster; (0, 0) for a zero-length ray
    // starting inside a collider.
    Vector2f normal{0.0f, 0.0f};
    float distance = 0.0f;
    // Share of the cast length travelled; for casts of infinite distance, the distance along
    // the unit direction.
    float fraction = 0.0f;
    Collider2D* collider = nullptr;
};
