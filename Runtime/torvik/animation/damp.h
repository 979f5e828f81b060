#pragma once
// A value that follows its target with a damping time, for damped parameters.
namespace torvik
{
namespace dynamics
{
struct ScalDamp
{
    float m_DampTime = 0.0f; // seconds; 0 or less jumps to the target
    float m_Value = 0.0f;

    // Moves the value toward target for one step of deltaTime (its size counts, not its sign).
    void Evaluate(float target, float deltaTime);
};
} // namespace dynamics
} // namespace torvik
