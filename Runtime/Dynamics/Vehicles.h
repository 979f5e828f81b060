#pragma once
// The vehicle simulation behind the wheel colliders. For now its tire model: the force function
// installed on every wheel, over the wheel collider's two friction curves.

struct WheelFrictionCurve;

// A friction curve's value at a slip magnitude: a cubic rise to (extremum slip, extremum value)
// with slope 0 there, a smooth step to the asymptote value, then flat.
float EvaluateWheelFrictionCurve(const WheelFrictionCurve& curve, float slip);

// The tire forces of one wheel. shaderData is the wheel's WheelFrictionCurves (forward, then
// sideways). The longitudinal force follows the longitudinal slip's sign, the lateral force
// opposes the lateral slip; their combined grip is normalised to at most the extremum values
// (a curve whose extremum value is 0 drops out of that normalisation, so forces stay finite); the
// wheel torque is the longitudinal force against the wheel's radius. The surface friction,
// camber, speed, loads other than the tire load and gravity do not change the forces.
void VehicleComputeTireForce(const void* shaderData, float tireFriction, float longSlip, float latSlip, float camber,
                             float wheelOmega, float wheelRadius, float recipWheelRadius, float restTireLoad,
                             float normalisedTireLoad, float tireLoad, float gravity, float recipGravity,
                             float& wheelTorque, float& tireLongForceMag, float& tireLatForceMag,
                             float& tireAlignMoment);
