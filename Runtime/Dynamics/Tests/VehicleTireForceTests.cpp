// The tire function over the wheel collider's friction curves: the curve's landmarks, the
// signs, the combined-grip normalisation and a curve without an extremum value, then 10,000
// random wheels against the curves' formulas evaluated directly.
#include "Runtime/Dynamics/Vehicles.h"
#include "Runtime/Dynamics/WheelCollider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace VehicleTireForceTests
{
// The aligning moment starts at 1 instead of 0, so the later check for exactly 0 passes only if
// the tire function really writes that output.
struct TireForces
{
    float torque = 0.0f, longitudinal = 0.0f, lateral = 0.0f, aligning = 1.0f;
};

// Calls the tire function with everything but the slips, the load and the radius held fixed.
// Radius and gravity each go in together with their reciprocal, so a change to one of a pair must
// change the other.
TireForces Evaluate(const WheelFrictionCurves& curves, float longSlip, float latSlip, float load, float radius = 0.5f)
{
    TireForces out;
    VehicleComputeTireForce(&curves, 1.0f, longSlip, latSlip, 0.0f, 3.0f, radius, 1.0f / radius, 1000.0f, 1.0f, load,
                            9.81f, 1.0f / 9.81f, out.torque, out.longitudinal, out.lateral, out.aligning);
    return out;
}

// The wheel collider's reset curves, stiffness 1.
WheelFrictionCurves DefaultCurves()
{
    WheelFrictionCurves curves;
    // The order is extremum slip, extremum value, asymptote slip, asymptote value, stiffness. This
    // curve peaks at 1 for slip 0.4 and levels out at 0.5 from slip 0.8 on.
    curves.forward = WheelFrictionCurve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    curves.sideways = WheelFrictionCurve{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    return curves;
}

TEST(VehicleTireForceTest, CurveLandmarksSignsAndNormalisation)
{
    const WheelFrictionCurves curves = DefaultCurves();
    struct Case
    {
        float longSlip, latSlip;
        float longitudinal, lateral;
    };
    // With both curves at their extremum the squared ratios add up to 1 + 1 = 2, so each force is
    // divided by √2: 100 becomes about 70.71.
    const float s = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},              // no slip, no force
        {0.4f, 0.0f, 100.0f, 0.0f},            // the forward extremum
        {-0.4f, 0.0f, -100.0f, 0.0f},          // its sign follows the slip
        {2.0f, 0.0f, 50.0f, 0.0f},             // past the asymptote slip
        {0.8f, 0.0f, 50.0f, 0.0f},             // at it
        {0.0f, 0.2f, 0.0f, -100.0f},           // the sideways force opposes the slip
        {0.0f, -3.0f, 0.0f, 75.0f},            // its asymptote
        {0.4f, 0.2f, 100.0f * s, -100.0f * s}, // both at their extremum: shared by 1/√2
    };
    for (const Case& c : cases)
    {
        const TireForces f = Evaluate(curves, c.longSlip, c.latSlip, 100.0f);
        EXPECT_NEAR(f.longitudinal, c.longitudinal, 1e-3f) << c.longSlip << " " << c.latSlip;
        EXPECT_NEAR(f.lateral, c.lateral, 1e-3f) << c.longSlip << " " << c.latSlip;
        // Exact equality holds because a float multiplied by the radius 0.5 loses no bits; another
        // radius would need a tolerance.
        EXPECT_EQ(f.torque, -f.longitudinal * 0.5f);
        EXPECT_EQ(f.aligning, 0.0f);
    }
    // The stiffness scales each force.
    WheelFrictionCurves stiff = curves;
    stiff.forward.m_Stiffness = 2.0f;
    EXPECT_NEAR(Evaluate(stiff, 0.4f, 0.0f, 100.0f).longitudinal, 200.0f, 1e-3f);
}

TEST(VehicleTireForceTest, ACurveWithoutAnExtremumValueStaysFinite)
{
    WheelFrictionCurves curves = DefaultCurves();
    // The normalisation divides a curve's value by its extremum value, so a zero here would give
    // 0/0 or x/0. The slips below touch each piece of the curve: zero, rising, extremum, falling
    // and flat.
    curves.forward.m_ExtremumValue = 0.0f;
    for (float slip : {0.0f, 0.1f, 0.4f, 0.6f, 5.0f})
    {
        const TireForces f = Evaluate(curves, slip, 0.2f, 100.0f);
        EXPECT_TRUE(std::isfinite(f.longitudinal) && std::isfinite(f.lateral) && std::isfinite(f.torque)) << slip;
        // The sideways curve alone decides the normalisation: at its extremum it is 1, no scaling.
        EXPECT_NEAR(f.lateral, -100.0f, 1e-3f) << slip;
    }
    // The rising piece is a multiple of the extremum value, so at slip 0.2, below the extremum
    // slip 0.4, the force is exactly 0.
    EXPECT_EQ(Evaluate(curves, 0.2f, 0.0f, 100.0f).longitudinal, 0.0f);
}

// Expects a non-negative slip; the caller passes the absolute value and applies the sign itself.
// On the default forward curve, slip 0.2 gives t = 0.5 and 0.5 + 0.25 - 0.125 = 0.625, and slip
// 0.6 gives 1 - 0.5 × 0.5 = 0.75.
double ReferenceCurve(const WheelFrictionCurve& c, double s)
{
    if (s < c.m_ExtremumSlip)
    {
        const double t = s / c.m_ExtremumSlip;
        return c.m_ExtremumValue * (t + t * t - t * t * t);
    }
    if (s < c.m_AsymptoteSlip)
    {
        const double t = (s - c.m_ExtremumSlip) / (double(c.m_AsymptoteSlip) - c.m_ExtremumSlip);
        return c.m_ExtremumValue + (double(c.m_AsymptoteValue) - c.m_ExtremumValue) * (3 * t * t - 2 * t * t * t);
    }
    return c.m_AsymptoteValue;
}

TEST(VehicleTireForceTest, RandomWheelsMatchTheFormulas)
{
    std::mt19937 random(181);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 10000; ++i)
    {
        WheelFrictionCurves curves;
        for (WheelFrictionCurve* c : {&curves.forward, &curves.sideways})
        {
            // The lower bounds keep each divisor in the reference above zero: both slip spans are
            // at least about 0.05 and the extremum value at least 0.1. The asymptote value may
            // exceed the extremum value.
            c->m_ExtremumSlip = 0.05f + unit(random);
            c->m_AsymptoteSlip = c->m_ExtremumSlip + 0.05f + unit(random);
            c->m_ExtremumValue = 0.1f + 2.0f * unit(random);
            c->m_AsymptoteValue = 2.0f * unit(random);
            c->m_Stiffness = 3.0f * unit(random);
        }
        const float longSlip = 4.0f * unit(random) - 2.0f;
        const float latSlip = 4.0f * unit(random) - 2.0f;
        const float load = 5000.0f * unit(random);
        const TireForces f = Evaluate(curves, longSlip, latSlip, load, 0.35f);

        const double sL = longSlip >= 0 ? 1 : -1, sT = latSlip >= 0 ? 1 : -1;
        const double vL = ReferenceCurve(curves.forward, std::fabs(double(longSlip)));
        const double vT = ReferenceCurve(curves.sideways, std::fabs(double(latSlip)));
        double fL = sL * vL * load, fT = -sT * vT * load;
        // Scaling only ever reduces the forces. Ratios of 0.5 and 0.5 give n = 0.5 and leave them
        // alone, while 1 and 1 give n = 2.
        const double n =
            std::pow(vL / curves.forward.m_ExtremumValue, 2) + std::pow(vT / curves.sideways.m_ExtremumValue, 2);
        if (n > 1)
        {
            fL /= std::sqrt(n);
            fT /= std::sqrt(n);
        }
        // Stiffness comes after the normalisation, so it scales the shared force and has no part
        // in n.
        fL *= curves.forward.m_Stiffness;
        fT *= curves.sideways.m_Stiffness;
        // About 3 force units: 1e-4 of roughly the largest stiffness, curve value and load
        // multiplied together, since the function works in floats and the reference in doubles.
        const double tolerance = 1e-4 * (1.0 + 3.0 * 2.0 * 5000.0);
        ASSERT_NEAR(f.longitudinal, fL, tolerance) << i;
        ASSERT_NEAR(f.lateral, fT, tolerance) << i;
        ASSERT_NEAR(f.torque, -fL * 0.35, tolerance) << i;
    }
}
} // namespace VehicleTireForceTests
