#pragma once
// The wheel collider's friction curves. The component itself (its vehicle slot, suspension and
// torques) stands here once it exists; the tire function already reads these curves.
#include "Runtime/Serialize/SerializeUtility.h"

// A tire's grip against slip: rising to the extremum, then settling to the asymptote; the force
// is the curve's value times the stiffness.
struct WheelFrictionCurve
{
    DECLARE_SERIALIZE_NO_PPTR(WheelFrictionCurve)
    float m_ExtremumSlip = 0.0f;
    float m_ExtremumValue = 0.0f;
    float m_AsymptoteSlip = 0.0f;
    float m_AsymptoteValue = 0.0f;
    float m_Stiffness = 0.0f;
};

// The forward curve followed by the sideways curve: the tire function reads both as its shader
// data.
struct WheelFrictionCurves
{
    WheelFrictionCurve forward;
    WheelFrictionCurve sideways;
};

template<class TransferFunction>
void WheelFrictionCurve::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ExtremumSlip);
    TRANSFER(m_ExtremumValue);
    TRANSFER(m_AsymptoteSlip);
    TRANSFER(m_AsymptoteValue);
    TRANSFER(m_Stiffness);
}
