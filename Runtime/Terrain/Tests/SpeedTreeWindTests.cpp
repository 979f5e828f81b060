/*
 * Steps a wind simulation through chosen times and requests and checks its 60-float shader table,
 * its transition times and the saved form of the asset that holds it. FillCurves gives the curves
 * recognisable values, StepToStrength brings a wind to one strength, and Slot reads the table as
 * 15 vectors of four floats. A double-precision model repeats the whole calculation and is stepped
 * beside the real wind, with the request made before the advance in both. The asset tests share
 * one wind manager, so their fixture destroys it around each case. The last test is disabled by
 * default and writes seed inputs for a fuzz target to disk.
 */
#include "Runtime/Terrain/SpeedTreeWind.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace SpeedTreeWindTests
{
namespace
{
// Point k of every curve is distinct and rises with k, so the sampled point shows.
void FillCurves(SpeedTreeWind& wind)
{
    SpeedTreeWind::SParams& p = wind.m_sParams;
    for (int k = 0; k < 10; ++k)
    {
        // The squares run 1, 4, 9 up to 100. Their gaps grow (3, 5, 7 and so on), so interpolating
        // in the wrong segment gives a wrong value, which a straight line would hide.
        const float v = float((k + 1) * (k + 1));
        // Curve c is scaled by c + 1, so an increment also tells which curve it came from: at
        // point 0, curve 3 gives 4 and curve 9 gives 10.
        for (int c = 0; c < 10; ++c)
            p.m_afOscillation[c][k] = v * float(c + 1);
        p.m_afGlobalDistance[k] = v;
        p.m_afGlobalDirectionAdherence[k] = v + 0.5f;
        // The added l separates the two levels or groups: at point 0 the whip is 4 for level 1 and
        // 5 for level 2.
        for (int l = 0; l < 2; ++l)
        {
            p.m_sBranch[l].m_afDistance[k] = v * 2.0f + float(l);
            p.m_sBranch[l].m_afDirectionAdherence[k] = v * 3.0f + float(l);
            p.m_sBranch[l].m_afWhip[k] = v * 4.0f + float(l);
            p.m_sLeaf[l].m_afRippleDistance[k] = v * 5.0f + float(l);
            p.m_sLeaf[l].m_afTumbleFlip[k] = v * 6.0f + float(l);
            p.m_sLeaf[l].m_afTumbleTwist[k] = v * 7.0f + float(l);
            p.m_sLeaf[l].m_afTumbleDirectionAdherence[k] = v * 8.0f + float(l);
            p.m_sLeaf[l].m_afTwitchThrow[k] = v * 9.0f + float(l);
        }
        p.m_afFrondRippleDistance[k] = v * 10.0f;
    }
}

// Component runs 0 to 3 and vector 0 to 14, with no range check. Slot(wind, 4, 1) reads float 17
// of the table.
float Slot(const SpeedTreeWind& wind, int vector, int component)
{
    return wind.GetShaderTable()[vector * 4 + component];
}

// A wind moved to strength w at time 1 (a strength response of 0 jumps at the next step).
void StepToStrength(SpeedTreeWind& wind, float w)
{
    // The order matters. The first Advance records time 0, from which the request is timed; with a
    // response of 0 the transition also ends at 0, so the step at time 1 lands on w. That step has
    // a dt of exactly 1, which lets a caller read the increments as plain curve values.
    wind.m_sParams.m_fStrengthResponse = 0.0f;
    wind.Advance(true, 0.0);
    wind.SetDirectionAndStrength(Vector4f(1.0f, 0.0f, 0.0f, w));
    wind.Advance(true, 1.0);
}

TEST(SpeedTreeWind, CurvesAreSampledAtTheClampedStrength)
{
    struct Case
    {
        float request;
        float expectedGlobalDistance; // point k holds (k + 1)^2
        float expectedW;
    };
    // A strength of 0.5 falls at 9 * 0.5 = 4.5, halfway between point 4 (25) and point 5 (36),
    // which gives 30.5.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},
        {1.0f, 100.0f, 1.0f},
        {0.5f, (25.0f + 36.0f) / 2.0f, 0.5f},
        {1.5f, 100.0f, 1.0f}, // reached by the strength, clamped where used
    };
    for (const Case& c : cases)
    {
        SpeedTreeWind wind;
        FillCurves(wind);
        StepToStrength(wind, c.request);
        // The stored strength keeps a request above 1 as it is. The clamp shows in the table's W
        // and in the curve index, so 1.5 reads point 9 and not past the end of the curve.
        EXPECT_FLOAT_EQ(wind.m_fStrength, c.request) << c.request;
        EXPECT_FLOAT_EQ(Slot(wind, 0, 3), c.expectedW) << c.request;
        EXPECT_FLOAT_EQ(Slot(wind, 1, 1), c.expectedGlobalDistance) << c.request;
        // Every curve shares the index: the whip of level 2 is 4v + 1.
        EXPECT_FLOAT_EQ(Slot(wind, 4, 1), 4.0f * c.expectedGlobalDistance + 1.0f) << c.request;
        // The increments of the step from 0 to 1 are the oscillation curves themselves.
        EXPECT_FLOAT_EQ(wind.m_afTimeIncrements[3], 4.0f * c.expectedGlobalDistance) << c.request;
        // This slot is a quotient with the sample of oscillation curve 5 as its divisor. The
        // filled curve starts at 6, so the divisor cannot be 0 here.
        EXPECT_FALSE(std::isnan(Slot(wind, 10, 1)));
    }
}

TEST(SpeedTreeWind, FirstStepHasNoTimeAndDisabledStepsOnlyRecordTime)
{
    SpeedTreeWind wind;
    FillCurves(wind);
    // The first step has no earlier time to measure from, so its dt counts as 0 although the clock
    // already reads 5.
    wind.Advance(true, 5.0);
    for (float increment : wind.m_afTimeIncrements)
        EXPECT_EQ(increment, 0.0f);
    // The strength is still 0, so point 0 is sampled: 0.5 * 1 for curve 0 and 0.5 * 10 for curve
    // 9.
    wind.Advance(true, 5.5);
    EXPECT_FLOAT_EQ(wind.m_afTimeIncrements[0], 0.5f);
    EXPECT_FLOAT_EQ(wind.m_afTimeIncrements[9], 5.0f);

    wind.SetDirectionAndStrength(Vector4f(0.0f, 0.0f, 1.0f, 0.4f));
    wind.Advance(true, 6.0);
    // The state is copied partway through both transitions: 0.5 into a turn of 1.875 and 0.5 into
    // a strength change of 3.5. A disabled step that moved either one would therefore show.
    const Vector3f direction = wind.m_vDirection;
    const float strength = wind.m_fStrength;
    float increments[10];
    std::memcpy(increments, wind.m_afTimeIncrements, sizeof(increments));

    // Time 20 lies past the end of both transitions, so applying them here would change the
    // direction and the strength.
    wind.Advance(false, 20.0);
    EXPECT_EQ(wind.m_vDirection, direction);
    EXPECT_EQ(wind.m_fStrength, strength);
    EXPECT_EQ(std::memcmp(increments, wind.m_afTimeIncrements, sizeof(increments)), 0);
    // The table that a disabled step leaves is zero but for six ones: the direction's x, the
    // inverse global height, the height exponent, the leeward scalars of both leaf groups and the
    // frond lighting scalar.
    float reset[60] = {};
    reset[0] = 1.0f;
    reset[4 + 2] = 1.0f;
    reset[4 + 3] = 1.0f;
    reset[8 * 4 + 2] = 1.0f;
    reset[11 * 4 + 2] = 1.0f;
    reset[14 * 4 + 3] = 1.0f;
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(wind.GetShaderTable()[i], reset[i]) << i;

    // dt of the next enabled step runs from the disabled one.
    wind.Advance(true, 20.25);
    // The strength has reached 0.4 by now, so x = 3.6 and the sample is 16 * 0.4 + 25 * 0.6 =
    // 21.4. Over 0.25 that makes 5.35; a dt counted from the last enabled step at 6 would be 14.25
    // and give far more.
    const float w = std::min(1.0f, wind.m_fStrength);
    const float x = 9.0f * w;
    const int i = int(x);
    const float f = x - float(i);
    const float osc0 = float((i + 1) * (i + 1)) * (1.0f - f) + float((i + 2) * (i + 2)) * f;
    EXPECT_NEAR(wind.m_afTimeIncrements[0], 0.25f * osc0, 1e-4f);
}

TEST(SpeedTreeWind, OppositeDirectionPassesThroughZero)
{
    SpeedTreeWind wind; // direction response 2.5
    wind.Advance(true, 0.0);
    wind.SetDirectionAndStrength(Vector4f(-1.0f, 0.0f, 0.0f, 0.0f));
    // Start and target cancel out, so there is no middle direction to normalise. The result must
    // be a zero vector and not NaN.
    EXPECT_EQ(wind.m_vMiddleDirection, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_DOUBLE_EQ(wind.m_dDirectionEndTime, 2.5); // a reversal takes the whole response
    // Here u = 0.4 and b = 0.376, so the blend of the start and the zero middle is a shortened (1,
    // 0, 0). Normalising restores its full length, and the reversal shows no partial turn.
    wind.Advance(true, 1.0);
    EXPECT_EQ(wind.m_vDirection, Vector3f(1.0f, 0.0f, 0.0f));
    wind.Advance(true, 1.25); // u = 0.5: b = 0.5 exactly
    EXPECT_EQ(wind.m_vDirection, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(wind.InTransition());
    // Now u = 0.6 and b = 0.624, past the middle, so what remains is a short vector towards the
    // target, again normalised to length 1.
    wind.Advance(true, 1.5);
    EXPECT_EQ(wind.m_vDirection, Vector3f(-1.0f, 0.0f, 0.0f));
    // The direction ended at 2.5. The requested strength of 0 equals the current target, so no
    // strength transition is left to keep InTransition true.
    wind.Advance(true, 3.0);
    EXPECT_FALSE(wind.InTransition());
}

TEST(SpeedTreeWind, TransitionTimesAndResponses)
{
    // A turn of 90 degrees: a = 0.5, end = R (0.5) + R/2 (0.5) = 0.75 R.
    SpeedTreeWind turn;
    turn.Advance(true, 10.0);
    turn.SetDirectionAndStrength(Vector4f(0.0f, 0.0f, 1.0f, 0.25f));
    EXPECT_DOUBLE_EQ(turn.m_dDirectionStartTime, 10.0);
    EXPECT_DOUBLE_EQ(turn.m_dDirectionEndTime, 10.0 + 0.75 * 2.5);
    // The full response counts for the part of the range crossed and half of it for the rest: 1.25
    // + 1.875 = 3.125. Even a tiny change thus takes about half the response.
    EXPECT_DOUBLE_EQ(turn.m_dStrengthEndTime, 10.0 + 5.0 * 0.25 + 2.5 * 0.75);
    // Repeating the targets starts nothing.
    turn.Advance(true, 10.5);
    // Requests are compared with the targets and not with the present values, which are still on
    // their way at 10.5. Otherwise a caller repeating its request would restart the transition
    // again and again.
    turn.SetDirectionAndStrength(Vector4f(0.0f, 0.0f, 1.0f, 0.25f));
    EXPECT_DOUBLE_EQ(turn.m_dDirectionStartTime, 10.0);
    EXPECT_DOUBLE_EQ(turn.m_dStrengthStartTime, 10.0);

    // A direction response of 0 jumps at the next step.
    SpeedTreeWind jump;
    // With no response the start and end times coincide, so even a step 0.01 later finds the turn
    // finished.
    jump.m_sParams.m_fDirectionResponse = 0.0f;
    jump.Advance(true, 0.0);
    jump.SetDirectionAndStrength(Vector4f(0.0f, 1.0f, 0.0f, 0.0f));
    jump.Advance(true, 0.01);
    EXPECT_EQ(jump.m_vDirection, Vector3f(0.0f, 1.0f, 0.0f));

    // Requests before the first step are measured from -1.
    SpeedTreeWind fresh;
    // The last time is -1 until a step has run. A change from 0 to 1 crosses the whole range, so
    // it takes the full response of 5 and ends at 4.
    fresh.SetDirectionAndStrength(Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_DOUBLE_EQ(fresh.m_dStrengthStartTime, -1.0);
    EXPECT_DOUBLE_EQ(fresh.m_dStrengthEndTime, -1.0 + 5.0);
}

TEST(SpeedTreeWind, BranchAdherenceAndAnchor)
{
    SpeedTreeWind wind;
    FillCurves(wind);
    // With this option on, the level 1 adherence is multiplied by the branch length: 3 * 0 = 0 now
    // and 3 * 2 = 6 further down. Level 2 has its option off and keeps the plain curve value, 3 *
    // 1 + 1 = 4.
    wind.m_abOptions[SpeedTreeWind::BRANCH_DIRECTIONAL_1] = true;
    wind.Advance(true, 0.0);           // W = 0: point 0, L1 adherence 3
    EXPECT_EQ(Slot(wind, 6, 1), 0.0f); // times a length of 0
    EXPECT_FLOAT_EQ(Slot(wind, 6, 2), 4.0f);
    EXPECT_EQ(Slot(wind, 5, 3), 0.0f); // no anchor, no length

    // The strength stays 0, so the curves still give point 0 and what changes in the slots comes
    // from these settings.
    wind.m_fMaxBranchLevel1Length = 2.0f;
    wind.m_afBranchWindAnchor[1] = 3.0f;
    wind.m_sParams.m_fAnchorOffset = 1.0f;
    wind.m_sParams.m_fGlobalHeight = 0.0f;
    wind.Advance(true, 1.0);
    EXPECT_FLOAT_EQ(Slot(wind, 6, 1), 6.0f);
    // v = normalise(1, 1, 0); A = (0, 3, 0) + v * 2.
    const float s = std::sqrt(0.5f);
    // The direction (1, 0, 0) is raised by the anchor offset of 1 before it is normalised. A comes
    // to about (1.414, 4.414, 0) with a length near 4.635; vector 5 holds its unit direction in
    // xyz and the length in w.
    const Vector3f a(2.0f * s, 3.0f + 2.0f * s, 0.0f);
    const float length = Magnitude(a);
    EXPECT_NEAR(Slot(wind, 5, 0), a.x / length, 1e-6f);
    EXPECT_NEAR(Slot(wind, 5, 1), a.y / length, 1e-6f);
    EXPECT_NEAR(Slot(wind, 5, 3), length, 1e-5f);
    // The slot holds the inverse of the height, and a height of 0 yields 1 where a plain division
    // would be infinite.
    EXPECT_EQ(Slot(wind, 1, 2), 1.0f); // a global height of 0
}

// ---- The table over 20 steps against a plain reference ----

struct Reference
{
    // The starting values mirror a new wind: direction (1, 0, 0), strength 0 and a last time of
    // -1. ReferenceRequest and ReferenceAdvance share this state.
    double strength = 0, startStrength = 0, targetStrength = 0, sStart = 0, sEnd = 0;
    double dir[3] = {1, 0, 0}, start[3] = {1, 0, 0}, middle[3] = {1, 0, 0}, target[3] = {1, 0, 0};
    double dStart = 0, dEnd = 0, last = -1;
    double table[60] = {};
};

// Linear interpolation between ten points, for w from 0 to 1. At w = 0.75, x is 6.75, three
// quarters of the way from point 6 to point 7. At w = 1 the early return avoids reading a point
// 10.
double Sample(const float* curve, double w)
{
    const double x = 9.0 * w;
    const int i = int(x);
    if (i >= 9)
        return curve[9];
    return curve[i] + (curve[i + 1] - curve[i]) * (x - i);
}

// A zero vector stays zero, as the middle of a full reversal must.
void Normalise(double* v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] = l > 0 ? v[i] / l : 0;
}

// Direction and strength are compared and restarted independently, so changing one leaves the
// other's transition running. Both are timed from r.last, which is why this must run before the
// ReferenceAdvance of the same step.
void ReferenceRequest(Reference& r, const SpeedTreeWind& settings, const double v[4])
{
    if (v[0] != r.target[0] || v[1] != r.target[1] || v[2] != r.target[2])
    {
        const double R = settings.m_sParams.m_fDirectionResponse;
        // This is 1 for an unchanged direction, 0.5 for a right angle and 0 for a reversal.
        const double a = (r.dir[0] * v[0] + r.dir[1] * v[1] + r.dir[2] * v[2] + 1) / 2;
        r.dStart = r.last;
        r.dEnd = r.last + R * (1 - a) + 0.5 * R * a;
        for (int i = 0; i < 3; ++i)
        {
            r.target[i] = v[i];
            // The turn starts from the present direction, even in the middle of an older turn, so
            // the direction does not jump back.
            r.start[i] = r.dir[i];
            r.middle[i] = (r.dir[i] + v[i]) / 2;
        }
        Normalise(r.middle);
    }
    if (v[3] != r.targetStrength)
    {
        const double R = settings.m_sParams.m_fStrengthResponse;
        // The test asks for strengths up to 1.2, so d can pass 1. The formula still holds: with R
        // = 5 and d = 1.2 it gives 6 - 0.5 = 5.5.
        const double d = std::fabs(v[3] - r.strength);
        r.sStart = r.last;
        r.sEnd = r.last + R * d + 0.5 * R * (1 - d);
        r.startStrength = r.strength;
        r.targetStrength = v[3];
    }
}

void ReferenceAdvance(Reference& r, const SpeedTreeWind& settings, double time)
{
    r.last = time;
    // Before the first request both times are 0, and the quotient is infinite and clamps to 1,
    // which selects the targets. That needs a time above 0, since 0 / 0 would be NaN; the test
    // starts at 3.
    const double u = std::clamp((time - r.dStart) / (r.dEnd - r.dStart), 0.0, 1.0);
    // The ease is the average of a straight line and a smoothstep. The half of b below 0.5 leads
    // from start to middle and the rest from middle to target.
    const double b = 0.5 * u + 0.5 * u * u * (3 - 2 * u);
    for (int i = 0; i < 3; ++i)
        r.dir[i] = b < 0.5 ? r.start[i] * (1 - 2 * b) + r.middle[i] * 2 * b
                           : r.middle[i] * (2 - 2 * b) + r.target[i] * (2 * b - 1);
    Normalise(r.dir);
    const double s = std::clamp((time - r.sStart) / (r.sEnd - r.sStart), 0.0, 1.0);
    const double h = s * s * (3 - 2 * s);
    r.strength = r.startStrength * (1 - h) + r.targetStrength * h;
    const double w = std::clamp(r.strength, 0.0, 1.0);
    const SpeedTreeWind::SParams& p = settings.m_sParams;
    const auto& l1 = p.m_sBranch[0];
    const auto& l2 = p.m_sBranch[1];
    const auto& g1 = p.m_sLeaf[0];
    const auto& g2 = p.m_sLeaf[1];
    double* t = r.table;
    // Slots without an assignment below, such as 4, 8 and 10, are thereby expected to be exactly
    // unused zeros.
    std::fill(t, t + 60, 0.0);
    t[0] = r.dir[0], t[1] = r.dir[1], t[2] = r.dir[2], t[3] = w;
    t[5] = Sample(p.m_afGlobalDistance, w), t[6] = 1.0 / p.m_fGlobalHeight, t[7] = p.m_fGlobalHeightExponent;
    t[9] = Sample(l1.m_afDistance, w), t[11] = Sample(l2.m_afDistance, w);
    t[12] = l1.m_fTwitch, t[13] = l1.m_fTwitchFreqScale, t[14] = l2.m_fTwitch, t[15] = l2.m_fTwitchFreqScale;
    t[16] = Sample(l1.m_afWhip, w), t[17] = Sample(l2.m_afWhip, w);
    double v[3] = {r.dir[0], r.dir[1] + p.m_fAnchorOffset, r.dir[2]};
    Normalise(v);
    double a[3];
    for (int i = 0; i < 3; ++i)
        a[i] = settings.m_afBranchWindAnchor[i] + v[i] * settings.m_fMaxBranchLevel1Length * p.m_fAnchorDistanceScale;
    const double al = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    t[20] = a[0] / al, t[21] = a[1] / al, t[22] = a[2] / al, t[23] = al;
    t[24] = Sample(p.m_afGlobalDirectionAdherence, w), t[25] = Sample(l1.m_afDirectionAdherence, w);
    t[26] = Sample(l2.m_afDirectionAdherence, w);
    t[28] = l1.m_fTurbulence, t[29] = l2.m_fTurbulence;
    t[33] = Sample(g1.m_afRippleDistance, w), t[34] = g1.m_fLeewardScalar;
    t[37] = Sample(g1.m_afTumbleFlip, w), t[38] = Sample(g1.m_afTumbleTwist, w);
    t[39] = Sample(g1.m_afTumbleDirectionAdherence, w);
    // The twitch sharpness is divided by the sampled oscillation speed, from curve 5 for the first
    // leaf group and curve 8 for the second, so the curves must not be 0 there.
    t[40] = Sample(g1.m_afTwitchThrow, w), t[41] = 10.0 * g1.m_fTwitchSharpness / Sample(p.m_afOscillation[5], w);
    t[45] = Sample(g2.m_afRippleDistance, w), t[46] = g2.m_fLeewardScalar;
    t[49] = Sample(g2.m_afTumbleFlip, w), t[50] = Sample(g2.m_afTumbleTwist, w);
    t[51] = Sample(g2.m_afTumbleDirectionAdherence, w);
    t[52] = Sample(g2.m_afTwitchThrow, w), t[53] = 10.0 * g2.m_fTwitchSharpness / Sample(p.m_afOscillation[8], w);
    t[57] = Sample(p.m_afFrondRippleDistance, w), t[58] = p.m_fFrondRippleTile, t[59] = p.m_fFrondRippleLightingScalar;
}

TEST(SpeedTreeWind, ShaderTableMatchesAPlainReferenceOverTwentySteps)
{
    std::mt19937 random(204);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    SpeedTreeWind wind;
    FillCurves(wind);
    // The anchor is about 2.06 long and the arm added to it at most 1.5 * 0.75 = 1.125, so A
    // cannot shrink to 0, and the reference may divide by its length unchecked.
    wind.m_afBranchWindAnchor[0] = 0.5f;
    wind.m_afBranchWindAnchor[1] = 2.0f;
    wind.m_fMaxBranchLevel1Length = 1.5f;
    wind.m_sParams.m_fAnchorOffset = 0.25f;
    wind.m_sParams.m_fAnchorDistanceScale = 0.75f;
    Reference reference;
    double time = 3.0;
    for (int step = 0; step < 20; ++step)
    {
        // Requests come at steps 1, 5, 9, 13 and 17, at most 2 time units apart. A strength change
        // takes at least 2.5, so later requests interrupt one that is still under way.
        if (step % 4 == 1)
        {
            double v[4] = {unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5, 0};
            Normalise(v);
            v[3] = double(unit(random)) * 1.2;
            const Vector4f request(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                                   static_cast<float>(v[3]));
            // The reference gets the request after rounding to float, so both sides compare and
            // blend identical numbers.
            const double asFloat[4] = {request.x, request.y, request.z, request.w};
            wind.SetDirectionAndStrength(request);
            ReferenceRequest(reference, wind, asFloat);
        }
        time += 0.2 + 0.3 * unit(random);
        wind.Advance(true, time);
        ReferenceAdvance(reference, wind, time);
        for (int i = 0; i < 60; ++i)
        {
            const double expected = reference.table[i];
            // The tolerance is absolute up to 1 and relative above it, since some curve values
            // reach 1000.
            EXPECT_NEAR(wind.GetShaderTable()[i], expected, 1e-4 * std::max(1.0, std::fabs(expected)))
                << "step " << step << " slot " << i;
        }
    }
}

// ---- The asset ----

using ObjectModelTesting::ObjectModelTest;

// The manager is destroyed before the test, so nothing registered earlier is counted, and again
// before the base fixture tears down the object model.
class SpeedTreeWindAssetTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        DestroySpeedTreeWindManager();
    }
    void TearDown() override
    {
        DestroySpeedTreeWindManager();
        ObjectModelTest::TearDown();
    }
};

TEST_F(SpeedTreeWindAssetTest, RoundTripsAllWays)
{
    SpeedTreeWindAsset& asset = *ObjectTransferTesting::Produce<SpeedTreeWindAsset>();
    SpeedTreeWind& wind = asset.GetWind();
    FillCurves(wind);
    // These members are not set by FillCurves, so the round trip also covers scalars, the anchor
    // and the options.
    wind.m_sParams.m_fGustFallScalar = 7.5f;
    wind.m_sParams.m_sLeaf[1].m_fLeewardScalar = 0.125f;
    wind.m_afBranchWindAnchor[2] = -3.0f;
    wind.m_fMaxBranchLevel1Length = 4.0f;
    wind.m_abOptions[SpeedTreeWind::ROLLING] = true;
    wind.m_abOptions[SpeedTreeWind::BRANCH_DIRECTIONAL_2] = true;
    // The run-time state is not saved.
    wind.m_fStrength = 0.5f;

    // The total is 4 + 1348 + 28 = 1380 bytes. Adding or dropping a saved member changes it, and
    // the strength set above must not add to it.
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(asset);
    // The name's length field (empty name), 337 floats, 28 flag bytes.
    EXPECT_EQ(bytes.size(), 4u + 337u * 4u + 28u);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(asset, tree);
    // Curve points are nodes of their own, numbered from 0: Oscillation3_7 is point 7 of curve 3.
    const TypeTreeIterator oscillation = ObjectTransferTesting::FindNode(tree.Root(), "Oscillation3_7");
    ASSERT_FALSE(oscillation.IsNull());
    EXPECT_FALSE(ObjectTransferTesting::FindNode(tree.Root(), "LeafGroup2").IsNull());
    EXPECT_FALSE(ObjectTransferTesting::FindNode(tree.Root(), "m_afTumbleDirectionAdherence_9").IsNull());
    EXPECT_FALSE(ObjectTransferTesting::FindNode(tree.Root(), "FROND_RIPPLE_ADJUST_LIGHTING").IsNull());

    ObjectTransferTesting::ExpectRoundTripsAllWays<SpeedTreeWindAsset>(
        asset, [] { return ObjectTransferTesting::Produce<SpeedTreeWindAsset>(); },
        [&](SpeedTreeWindAsset& read)
        {
            const SpeedTreeWind& r = read.GetWind();
            EXPECT_EQ(std::memcmp(&r.m_sParams, &wind.m_sParams, sizeof(r.m_sParams)), 0);
            EXPECT_EQ(r.m_sParams.m_afOscillation[3][7], wind.m_sParams.m_afOscillation[3][7]);
            EXPECT_EQ(r.m_afBranchWindAnchor[2], -3.0f);
            EXPECT_EQ(r.m_fMaxBranchLevel1Length, 4.0f);
            EXPECT_EQ(std::memcmp(r.m_abOptions, wind.m_abOptions, sizeof(r.m_abOptions)), 0);
            // The source had 0.5 here, so a 0 proves that the strength was not carried over.
            EXPECT_EQ(r.m_fStrength, 0.0f);
        });
}

TEST_F(SpeedTreeWindAssetTest, RegistersOnAwakeAndLeavesOnCleanup)
{
    SpeedTreeWindAsset& asset = *ObjectTransferTesting::Produce<SpeedTreeWindAsset>();
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    // The manager's clock is moved off 0 first, so the time recorded at registration can be told
    // from a default.
    manager.Update(2.0f);
    asset.AwakeFromLoad(kDefaultAwakeFromLoad);
    asset.AwakeFromLoad(kDefaultAwakeFromLoad); // once only
    ASSERT_EQ(manager.GetGlobalWinds().size(), 1u);
    // The manager holds a pointer into the asset and no copy, so the asset has to leave the list
    // before it is destroyed.
    EXPECT_EQ(manager.GetGlobalWinds()[0].wind, &asset.GetWind());
    EXPECT_DOUBLE_EQ(asset.GetWind().m_dLastTime, 2.0); // registration records the time
    // Slot 7 is one of the ones in the table of a disabled step, so the table is filled before the
    // manager updates again.
    EXPECT_EQ(asset.GetWind().GetShaderTable()[4 + 3], 1.0f);
    DestroySingleObject(&asset);
    EXPECT_TRUE(manager.GetGlobalWinds().empty());
}

// Seeds of the wind asset's fuzz target: ORVANE_FUZZ_CORPUS=fuzz/corpus and run this test alone.
TEST_F(SpeedTreeWindAssetTest, DISABLED_WriteWindAssetFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    // The first byte of a seed is the selector, and the object's bytes follow. fopen creates no
    // directories, so wind_asset must already exist. A failed ASSERT leaves just this lambda, and
    // the loop goes on to the next seed.
    auto writeSeed = [corpus](const std::string& name, uint8_t selector, const dynamic_array<uint8_t>& bytes)
    {
        const std::string path = std::string(corpus) + "/wind_asset/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(&selector, 1, 1, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    struct Variant
    {
        const char* name;
        // A plain function pointer suffices because the lambdas below capture nothing.
        void (*edit)(SpeedTreeWind&);
    };
    const Variant variants[] = {
        {"defaults", [](SpeedTreeWind&) {}},
        {"curves", [](SpeedTreeWind& w) { FillCurves(w); }},
        {"curves-nan",
         [](SpeedTreeWind& w)
         {
             FillCurves(w);
             w.m_sParams.m_afOscillation[5][3] = std::nanf("");
             w.m_sParams.m_afGlobalDistance[9] = std::nanf("");
         }},
        {"curves-huge",
         [](SpeedTreeWind& w)
         {
             // 3e38 is finite but close to the largest float, about 3.4e38, so doubling it already
             // overflows to infinity.
             for (auto& curve : w.m_sParams.m_afOscillation)
                 for (float& point : curve)
                     point = 3e38f;
             w.m_sParams.m_sLeaf[0].m_fTwitchSharpness = INFINITY;
         }},
        {"responses-zero",
         [](SpeedTreeWind& w)
         {
             w.m_sParams.m_fStrengthResponse = 0.0f;
             w.m_sParams.m_fDirectionResponse = 0.0f;
         }},
        {"responses-infinite",
         [](SpeedTreeWind& w)
         {
             w.m_sParams.m_fStrengthResponse = INFINITY;
             w.m_sParams.m_fDirectionResponse = -INFINITY;
         }},
        {"responses-nan",
         [](SpeedTreeWind& w)
         {
             w.m_sParams.m_fStrengthResponse = std::nanf("");
             w.m_sParams.m_fDirectionResponse = std::nanf("");
         }},
        {"anchor-extreme",
         [](SpeedTreeWind& w)
         {
             w.m_afBranchWindAnchor[0] = 3e38f;
             w.m_afBranchWindAnchor[1] = -3e38f;
             w.m_fMaxBranchLevel1Length = std::nanf("");
             w.m_sParams.m_fAnchorDistanceScale = INFINITY;
             w.m_sParams.m_fGlobalHeight = 0.0f;
             w.m_abOptions[SpeedTreeWind::BRANCH_DIRECTIONAL_1] = true;
             w.m_abOptions[SpeedTreeWind::BRANCH_DIRECTIONAL_2] = true;
         }},
    };
    for (const Variant& variant : variants)
    {
        SpeedTreeWindAsset& asset = *ObjectTransferTesting::Produce<SpeedTreeWindAsset>();
        variant.edit(asset.GetWind());
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(asset);
        const std::string name = variant.name;
        writeSeed(name + "-streamed", 0, bytes);
        writeSeed(name + "-swapped", 1, ObjectTransferTesting::SwappedBytes(asset, bytes));
        writeSeed(name + "-checked", 2, bytes);
        if (name == "curves")
        {
            dynamic_array<uint8_t> half;
            // Half of the bytes end the data in the middle of the object, so reading runs out
            // before the last member.
            half.assign(bytes.begin(), bytes.begin() + bytes.size() / 2);
            writeSeed("truncated-streamed", 0, half);
            writeSeed("truncated-checked", 2, half);
            dynamic_array<uint8_t> named = bytes;
            // The first four bytes are the name's length. Read as little-endian they now say
            // 0x7FFFFFFF, or 2147483647, the largest positive 32-bit integer.
            named[0] = 0xFF; // a name length far past the data
            named[1] = 0xFF;
            named[2] = 0xFF;
            named[3] = 0x7F;
            writeSeed("name-length-huge", 0, named);
        }
        DestroySingleObject(&asset);
    }
}
} // namespace
} // namespace SpeedTreeWindTests
