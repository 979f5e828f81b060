/*
 * Closes dt / (damp time + dt) of the gap per step: half of it when both are equal.
 */
#include "Runtime/torvik/animation/damp.h"

#include <cmath>

namespace torvik
{
namespace dynamics
{
void ScalDamp::Evaluate(float target, float deltaTime)
{
    if (m_DampTime > 0.0f)
    {
        const float dt = std::fabs(deltaTime);
        m_Value = m_Value + (target - m_Value) * dt / (m_DampTime + dt);
    }
    else
        m_Value = target;
}
} // namespace dynamics
} // namespace torvik
