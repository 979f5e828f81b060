#pragma once
// How much of a matched target's position (per axis) and rotation the animator blends in: the
// engine's record with its script members. It has no field of its own, so the layout is the
// engine's and the animator takes it as it stands.
#include "Runtime/Animation/MatchTargetWeightMask.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Vector3.h"

#include <cstddef>

namespace OrvaneEngine
{
struct MatchTargetWeightMask : ::MatchTargetWeightMask
{
    // A script value type starts as zeros, unlike the engine's default (every axis weighted).
    MatchTargetWeightMask() : ::MatchTargetWeightMask{Vector3f(0.0f, 0.0f, 0.0f), 0.0f} {}
    MatchTargetWeightMask(const Vector3& positionXYZWeight, float rotationWeight)
        : ::MatchTargetWeightMask{ToNative(positionXYZWeight), rotationWeight}
    {
    }

    Vector3 get_positionXYZWeight() const { return ToScript(m_PositionXYZWeight); }
    void set_positionXYZWeight(const Vector3& value) { m_PositionXYZWeight = ToNative(value); }
    float get_rotationWeight() const { return m_RotationWeight; }
    void set_rotationWeight(float value) { m_RotationWeight = value; }
};
static_assert(sizeof(MatchTargetWeightMask) == sizeof(::MatchTargetWeightMask) &&
                  offsetof(MatchTargetWeightMask, m_PositionXYZWeight) == 0 &&
                  offsetof(MatchTargetWeightMask, m_RotationWeight) == 12,
              "the engine's record, three position weights and a rotation weight");
} // namespace OrvaneEngine
