#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"

InheritVelocityModule::InheritVelocityModule() : ParticleSystemModule(false), m_Mode(kInheritVelocityInitial) {}

void InheritVelocityModule::TakeLegacyInheritVelocity(float value)
{
    // Also false for NaN, which old data cannot have meant as a velocity share.
    if (!(value > 0.0f))
        return;
    m_Enabled = true;
    m_Curve.SetMinMaxState(kCurveStateConstant);
    m_Curve.SetScalar(value);
}
