#include "Runtime/Dynamics/Vehicles.h"

#include "Runtime/Dynamics/WheelCollider.h"

#include <cmath>

float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip)
{
    if (slip < curve.m_ExtremumSlip)
    {
        const float t = slip / curve.m_ExtremumSlip;
        return curve.m_ExtremumValue * (t + t * t - t * t * t);
    }
    if (slip < curve.m_AsymptoteSlip)
    {
        const float t = (slip - curve.m_ExtremumSlip) / (curve.m_AsymptoteSlip - curve.m_ExtremumSlip);
        return curve.m_ExtremumValue +
               (curve.m_AsymptoteValue - curve.m_ExtremumValue) * (3.0f * t * t - 2.0f * t * t * t);
    }
    return curve.m_AsymptoteValue;
}

namespace VehiclesDetail
{
// One curve's share of the combined grip; a curve without an extremum value has none.
float GripShare(float value, float extremum)
{
    if (extremum == 0.0f)
        return 0.0f;
    const float share = value / extremum;
    return share * share;
}
} // namespace VehiclesDetail

void VehicleComputeTireForce(const void* shaderData, float, float longSlip, float latSlip, float, float,
                             float wheelRadius, float, float, float, float tireLoad, float, float, float& wheelTorque,
                             float& tireLongForceMag, float& tireLatForceMag, float& tireAlignMoment)
{
    const auto& curves = *static_cast<const WheelFrictionCurves*>(shaderData);
    const float signL = longSlip >= 0.0f ? 1.0f : -1.0f;
    const float signT = latSlip >= 0.0f ? 1.0f : -1.0f;
    const float valueL = EvaluateWheelFrictionCurve(curves.forward, std::fabs(longSlip));
    const float valueT = EvaluateWheelFrictionCurve(curves.sideways, std::fabs(latSlip));
    float forceL = signL * valueL * tireLoad;
    float forceT = -signT * valueT * tireLoad;
    const float n = VehiclesDetail::GripShare(valueL, curves.forward.m_ExtremumValue) +
                    VehiclesDetail::GripShare(valueT, curves.sideways.m_ExtremumValue);
    if (n > 1.0f)
    {
        const float scale = 1.0f / std::sqrt(n);
        forceL *= scale;
        forceT *= scale;
    }
    tireLongForceMag = forceL * curves.forward.m_Stiffness;
    tireLatForceMag = forceT * curves.sideways.m_Stiffness;
    wheelTorque = -tireLongForceMag * wheelRadius;
    tireAlignMoment = 0.0f;
}
