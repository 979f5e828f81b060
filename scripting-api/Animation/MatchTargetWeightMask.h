#pragma once
// How much of a matched target's position (per axis) and rotation the animator blends in.
#include "scripting-api/Vector3.h"

namespace OrvaneEngine
{
struct MatchTargetWeightMask
{
    Vector3 m_PositionXYZWeight;
    float m_RotationWeight = 0.0f;

    MatchTargetWeightMask() = default;
    MatchTargetWeightMask(const Vector3& positionXYZWeight, float rotationWeight)
        : m_PositionXYZWeight(positionXYZWeight), m_RotationWeight(rotationWeight)
    {
    }

    Vector3 get_positionXYZWeight() const { return m_PositionXYZWeight; }
    void set_positionXYZWeight(const Vector3& value) { m_PositionXYZWeight = value; }
    float get_rotationWeight() const { return m_RotationWeight; }
    void set_rotationWeight(float value) { m_RotationWeight = value; }
};
static_assert(sizeof(MatchTargetWeightMask) == 16, "three position weights and a rotation weight");
} // namespace OrvaneEngine
