#pragma once
// How much of a matched target's position (per axis) and rotation the animator blends in. Scripts
// hand the animator exactly this layout, so its size and offsets are pinned.
#include "Runtime/Math/Vector3.h"

#include <cstddef>

// Per-axis position weights, then the rotation weight.
struct MatchTargetWeightMask
{
    Vector3f m_PositionXYZWeight = Vector3f(1.0f, 1.0f, 1.0f);
    float m_RotationWeight = 0.0f;
};
static_assert(sizeof(MatchTargetWeightMask) == 16 && offsetof(MatchTargetWeightMask, m_PositionXYZWeight) == 0 &&
                  offsetof(MatchTargetWeightMask, m_RotationWeight) == 12,
              "three position weights and a rotation weight, in the script value type's order");
