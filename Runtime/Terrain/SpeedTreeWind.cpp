/*
 * Moves a wind's direction and strength toward the last requested ones and turns them into the
 * shader table. A request starts timed transitions at the time of the last step; each enabled step
 * blends along them, samples the curves at the resulting strength and rewrites the table. The step
 * also leaves ten time increments, which are added to the times each drawn tree keeps for itself,
 * so one wind can serve many trees. The transfer functions at the end store the settings under
 * flat field names, while the run-time state is not stored.
 */
#include "Runtime/Terrain/SpeedTreeWind.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// ---- Curves ----

// One curve index and fraction serve every curve of a step.
struct WindCurveSample
{
    // Stays within 0 to 8, so that index + 1 is a valid point of a ten-point curve.
    int index;
    float fraction;

    // The ends are folded into the interval once, so that the 37 samples of a step are plain
    // blends: strength 1 (or more) is all of point 9, 0 (or less) all of point 0.
    explicit WindCurveSample(float strength)
    {
        // Ten points span nine intervals. Strength 0.5 gives x = 4.5, so index 4 and fraction 0.5:
        // the mean of points 4 and 5.
        const float x = 9.0f * strength;
        // Written as a negated comparison so that a NaN also lands on point 0 instead of reaching
        // the integer cast.
        if (!(x > 0.0f))
        {
            index = 0;
            fraction = 0.0f;
        }
        else if (x >= 9.0f)
        {
            // The top end is interval 8 with fraction 1, not interval 9 with fraction 0, which
            // would read an eleventh point.
            index = 8;
            fraction = 1.0f;
        }
        else
        {
            index = static_cast<int>(x);
            fraction = x - static_cast<float>(index);
        }
    }
    float operator()(const float* curve) const
    {
        return curve[index] * (1.0f - fraction) + curve[index + 1] * fraction;
    }
};

// Takes a double, so that the caller's time difference is narrowed only after it is scaled. With
// the constants as first arguments, a NaN comes out as 0.
float WindClamp01(double value)
{
    return static_cast<float>(std::min(1.0, std::max(0.0, value)));
}

Vector3f WindNormalizedOrZero(const Vector3f& v)
{
    // One division and three products: a step normalises three vectors.
    const float length = Magnitude(v);
    // A zero vector has no direction and stays zero, which avoids a division by zero, for example
    // for the mean of two opposite directions.
    return length > 0.0f ? v * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Read only while start and end differ: equal times are a complete transition.
double TransitionRate(double start, double end)
{
    return end == start ? 0.0 : 1.0 / (end - start);
}

bool WindDiffers(const Vector3f& a, const Vector3f& b)
{
    // Exact comparison without a tolerance: the smallest change of one component counts as a
    // difference.
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

void SetTableVector(float* table, int vector, float x, float y, float z, float w)
{
    float* v = table + vector * 4;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = w;
}

// ---- Serialized names ----

// A curve's ten fields are its name with "_0" ... "_9"; the names live as long as the program,
// since type trees keep the pointers they are given.
enum WindCurveName
{
    // The order must match the list of base names in WindFieldNameTable, which is indexed by these
    // values.
    kCurveGlobalDistance,
    kCurveGlobalDirectionAdherence,
    kCurveDistance,
    kCurveDirectionAdherence,
    kCurveWhip,
    kCurveRippleDistance,
    kCurveTumbleFlip,
    kCurveTumbleTwist,
    kCurveTumbleDirectionAdherence,
    kCurveTwitchThrow,
    kCurveFrondRippleDistance,
    kWindCurveNameCount
};

// Filled once by the constructor and only read afterwards, so the pointers that c_str() hands out
// stay valid.
struct WindFieldNameTable
{
    std::string curve[kWindCurveNameCount][10];
    std::string oscillation[10][10];

    WindFieldNameTable()
    {
        static const char* const bases[kWindCurveNameCount] = {"m_afGlobalDistance",
                                                               "m_afGlobalDirectionAdherence",
                                                               "m_afDistance",
                                                               "m_afDirectionAdherence",
                                                               "m_afWhip",
                                                               "m_afRippleDistance",
                                                               "m_afTumbleFlip",
                                                               "m_afTumbleTwist",
                                                               "m_afTumbleDirectionAdherence",
                                                               "m_afTwitchThrow",
                                                               "m_afFrondRippleDistance"};
        for (int c = 0; c < kWindCurveNameCount; ++c)
            for (int k = 0; k < 10; ++k)
                curve[c][k] = std::string(bases[c]) + "_" + std::to_string(k);
        // Component 3, point 7 becomes "Oscillation3_7".
        for (int c = 0; c < 10; ++c)
            for (int k = 0; k < 10; ++k)
                oscillation[c][k] = "Oscillation" + std::to_string(c) + "_" + std::to_string(k);
    }
};

const WindFieldNameTable& WindFieldNames()
{
    // Built at the first call; the language guards the initialisation if two threads arrive
    // together.
    static const WindFieldNameTable table;
    return table;
}

template<class TransferFunction>
void TransferWindCurve(TransferFunction& transfer, float* curve, WindCurveName name)
{
    const WindFieldNameTable& names = WindFieldNames();
    for (int k = 0; k < 10; ++k)
        transfer.Transfer(curve[k], names.curve[name][k].c_str());
}

// Indexed by SpeedTreeWind::Option, so both lists must keep the same order. The names are also the
// serialised field names: renaming one cuts the link to data stored under the old name.
const char* const kWindOptionNames[SpeedTreeWind::kOptionCount] = {
    "GLOBAL_WIND",
    "GLOBAL_PRESERVE_SHAPE",
    "BRANCH_SIMPLE_1",
    "BRANCH_DIRECTIONAL_1",
    "BRANCH_DIRECTIONAL_FROND_1",
    "BRANCH_TURBULENCE_1",
    "BRANCH_WHIP_1",
    "BRANCH_OSC_COMPLEX_1",
    "BRANCH_SIMPLE_2",
    "BRANCH_DIRECTIONAL_2",
    "BRANCH_DIRECTIONAL_FROND_2",
    "BRANCH_TURBULENCE_2",
    "BRANCH_WHIP_2",
    "BRANCH_OSC_COMPLEX_2",
    "LEAF_RIPPLE_VERTEX_NORMAL_1",
    "LEAF_RIPPLE_COMPUTED_1",
    "LEAF_TUMBLE_1",
    "LEAF_TWITCH_1",
    "LEAF_OCCLUSION_1",
    "LEAF_RIPPLE_VERTEX_NORMAL_2",
    "LEAF_RIPPLE_COMPUTED_2",
    "LEAF_TUMBLE_2",
    "LEAF_TWITCH_2",
    "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED",
    "FROND_RIPPLE_TWO_SIDED",
    "FROND_RIPPLE_ADJUST_LIGHTING",
    "ROLLING",
};
} // namespace

// ---- Steps ----

void SpeedTreeWind::ResetShaderTable()
{
    // The windless table is not all zero: it keeps a unit direction along x with strength 0, and 1
    // in the slots where a step puts the inverse global height, its exponent, the leeward scalars
    // and the frond lighting scalar.
    std::memset(m_afShaderTable, 0, sizeof(m_afShaderTable));
    SetTableVector(m_afShaderTable, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    SetTableVector(m_afShaderTable, 1, 0.0f, 0.0f, 1.0f, 1.0f);
    m_afShaderTable[8 * 4 + 2] = 1.0f;
    m_afShaderTable[11 * 4 + 2] = 1.0f;
    m_afShaderTable[14 * 4 + 3] = 1.0f;
}

void SpeedTreeWind::Advance(bool enabled, double time)
{
    // A last time of -1 marks a wind that has never stepped. Its first step spans no time, so the
    // oscillations do not jump by the whole clock.
    const double dt = m_dLastTime == -1.0 ? 0.0 : time - m_dLastTime;
    m_dLastTime = time;
    if (!enabled)
    {
        // Direction, strength and time increments keep their last values; only the table changes.
        ResetShaderTable();
        return;
    }

    // Direction: from the start through the half-way direction to the target, on the mean of
    // a linear and a smooth-step ramp.
    const float u = m_dDirectionEndTime == m_dDirectionStartTime
                        ? 1.0f
                        : WindClamp01((time - m_dDirectionStartTime) * m_dDirectionRate);
    // For u = 0.25 the linear half gives 0.125 and the smooth half 0.078, so b is about 0.203, and
    // the direction is about 0.59 of the start plus 0.41 of the middle.
    const float b = 0.5f * u + 0.5f * u * u * (3.0f - 2.0f * u);
    Vector3f d;
    if (b < 0.5f)
        d = m_vStartDirection * (1.0f - 2.0f * b) + m_vMiddleDirection * (2.0f * b);
    else
    {
        // At b = 0.5 this is 0 and the blend is exactly the middle direction, where the first half
        // ends, so the two halves meet without a jump.
        const float e = 2.0f * b - 1.0f;
        d = m_vMiddleDirection * (1.0f - e) + m_vTargetDirection * e;
    }
    // A blend of two different unit vectors is shorter than one, so it is brought back to unit
    // length.
    const Vector3f direction = WindNormalizedOrZero(d);
    m_vDirection = direction;

    // Strength. Equal start and end times (a response of 0) count as complete, as the direction
    // does, so no 0 / 0 is formed.
    const float s = m_dStrengthEndTime == m_dStrengthStartTime
                        ? 1.0f
                        : WindClamp01((time - m_dStrengthStartTime) * m_dStrengthRate);
    // Smooth step: s = 0.25 gives h = 0.156. At s = 1, h is exactly 1 and the strength lands on
    // its target, which the exact test in InTransition needs.
    const float h = s * s * (3.0f - 2.0f * s);
    m_fStrength = m_fStartStrength * (1.0f - h) + m_fTargetStrength * h;

    // Only the sampled value is clamped. A strength of 2.5 is kept in m_fStrength, but reads the
    // curves and fills the table as 1.
    const float w = std::min(1.0f, std::max(0.0f, m_fStrength));
    const WindCurveSample at(w);
    const SParams& p = m_sParams;
    float oscillation[kOscillationComponents];
    // Two loops: the samples go to a local first, so the stores need no overlap checks.
    for (int c = 0; c < kOscillationComponents; ++c)
        oscillation[c] = at(p.m_afOscillation[c]);
    // The curves act as rates: a step of 0.02 at a sampled value of 5 adds 0.1 to that component's
    // time.
    for (int c = 0; c < kOscillationComponents; ++c)
        m_afTimeIncrements[c] = static_cast<float>(dt * static_cast<double>(oscillation[c]));

    const SBranchWindLevel& l1 = p.m_sBranch[0];
    const SBranchWindLevel& l2 = p.m_sBranch[1];
    const SWindGroup& g1 = p.m_sLeaf[0];
    const SWindGroup& g2 = p.m_sLeaf[1];
    const float epsilon = 1.1920929e-7f;
    // Inverse to the oscillation rate: a sharpness of 20 at a rate of 4 gives 50. A rate near zero
    // gives 0 instead of a huge quotient.
    auto sharpness = [epsilon](const SWindGroup& group, float o)
    { return o < epsilon ? 0.0f : 10.0f * group.m_fTwitchSharpness / o; };

    float* t = m_afShaderTable;
    // The x left at 0 here is a time slot, as are the zeros at the oscillation places of later
    // vectors; FillWindProperties puts the tree's own times there. A height of 50 is stored as
    // 0.02, and a height of 0 as 1, to avoid the division.
    SetTableVector(t, 1, 0.0f, at(p.m_afGlobalDistance), p.m_fGlobalHeight == 0.0f ? 1.0f : 1.0f / p.m_fGlobalHeight,
                   p.m_fGlobalHeightExponent);
    SetTableVector(t, 2, 0.0f, at(l1.m_afDistance), 0.0f, at(l2.m_afDistance));
    SetTableVector(t, 3, l1.m_fTwitch, l1.m_fTwitchFreqScale, l2.m_fTwitch, l2.m_fTwitchFreqScale);
    SetTableVector(t, 4, at(l1.m_afWhip), at(l2.m_afWhip), 0.0f, 0.0f);
    const float adherence1 = at(l1.m_afDirectionAdherence);
    const float adherence2 = at(l2.m_afDirectionAdherence);
    // The directional option scales the adherence by the branch length; both levels use the level
    // 1 length.
    SetTableVector(t, 6, at(p.m_afGlobalDirectionAdherence),
                   m_abOptions[BRANCH_DIRECTIONAL_1] ? adherence1 * m_fMaxBranchLevel1Length : adherence1,
                   m_abOptions[BRANCH_DIRECTIONAL_2] ? adherence2 * m_fMaxBranchLevel1Length : adherence2, 0.0f);
    SetTableVector(t, 7, l1.m_fTurbulence, l2.m_fTurbulence, 0.0f, 0.0f);
    SetTableVector(t, 8, 0.0f, at(g1.m_afRippleDistance), g1.m_fLeewardScalar, 0.0f);
    SetTableVector(t, 9, 0.0f, at(g1.m_afTumbleFlip), at(g1.m_afTumbleTwist), at(g1.m_afTumbleDirectionAdherence));
    // Component 5 is also the one whose time goes into this vector's z; for the second group,
    // component 8 and vector 13 pair up the same way.
    SetTableVector(t, 10, at(g1.m_afTwitchThrow), sharpness(g1, oscillation[5]), 0.0f, 0.0f);
    SetTableVector(t, 11, 0.0f, at(g2.m_afRippleDistance), g2.m_fLeewardScalar, 0.0f);
    SetTableVector(t, 12, 0.0f, at(g2.m_afTumbleFlip), at(g2.m_afTumbleTwist), at(g2.m_afTumbleDirectionAdherence));
    SetTableVector(t, 13, at(g2.m_afTwitchThrow), sharpness(g2, oscillation[8]), 0.0f, 0.0f);
    SetTableVector(t, 14, 0.0f, at(p.m_afFrondRippleDistance), p.m_fFrondRippleTile, p.m_fFrondRippleLightingScalar);

    // Branch anchor: the anchor point pushed down the wind by the longest branch. Its two
    // normalisations wait on the direction's; written last, they overlap the next step's start.
    const Vector3f v =
        WindNormalizedOrZero(Vector3f(direction.x, direction.y + p.m_fAnchorOffset, direction.z));
    const Vector3f anchor = Vector3f(m_afBranchWindAnchor[0], m_afBranchWindAnchor[1], m_afBranchWindAnchor[2]) +
                            v * (m_fMaxBranchLevel1Length * p.m_fAnchorDistanceScale);
    // Stored as a unit direction with the length in w, so their product gives the anchor back. An
    // anchor at the origin becomes four zeros.
    const float anchorLength = Magnitude(anchor);
    const Vector3f anchorDirection = anchorLength > 0.0f ? anchor * (1.0f / anchorLength) : Vector3f(0.0f, 0.0f, 0.0f);
    SetTableVector(t, 0, direction.x, direction.y, direction.z, w);
    SetTableVector(t, 5, anchorDirection.x, anchorDirection.y, anchorDirection.z, anchorLength);
}

// Starts a new transition only for the part that changed, so repeating the same request every
// frame leaves a running one alone. Transitions start at the time of the last step, so the request
// has to come before the step that should show it.
void SpeedTreeWind::SetDirectionAndStrength(const Vector4f& v)
{
    const Vector3f direction(v.x, v.y, v.z);
    if (WindDiffers(direction, m_vTargetDirection))
    {
        const double r = m_sParams.m_fDirectionResponse;
        // 1 for no turn, 0 for a reversal: a reversal takes the whole response time.
        const double a = (static_cast<double>(Dot(m_vDirection, direction)) + 1.0) / 2.0;
        m_vTargetDirection = direction;
        m_dDirectionStartTime = m_dLastTime;
        // With a response of 2.5, a reversal takes 2.5, a quarter turn (a = 0.5) 1.875, and a very
        // small turn about 1.25. This relies on unit directions, which keep a between 0 and 1.
        m_dDirectionEndTime = m_dLastTime + r * (1.0 - a) + 0.5 * r * a;
        m_dDirectionRate = TransitionRate(m_dDirectionStartTime, m_dDirectionEndTime);
        // Starts from the direction reached so far, not from the old target, so a request during a
        // transition causes no jump.
        m_vStartDirection = m_vDirection;
        m_vMiddleDirection = WindNormalizedOrZero((m_vDirection + direction) / 2.0f);
    }
    if (v.w != m_fTargetStrength)
    {
        const double r = m_sParams.m_fStrengthResponse;
        const double d = std::fabs(static_cast<double>(v.w) - static_cast<double>(m_fStrength));
        m_dStrengthStartTime = m_dLastTime;
        // With a response of 5, a change of 0.4 takes 2 + 1.5 = 3.5. The time is at least half the
        // response and grows beyond it for changes larger than 1.
        m_dStrengthEndTime = m_dLastTime + r * d + 0.5 * r * (1.0 - d);
        m_dStrengthRate = TransitionRate(m_dStrengthStartTime, m_dStrengthEndTime);
        m_fStartStrength = m_fStrength;
        m_fTargetStrength = v.w;
    }
}

// Compares what the last step reached with what was last requested, so a new request counts as a
// transition before any step has run.
bool SpeedTreeWind::InTransition() const
{
    return WindDiffers(m_vDirection, m_vTargetDirection) || m_fStrength != m_fTargetStrength;
}

// Copies the settings only. Direction, strength, times and shader table stay as they are, so the
// table reflects the new settings after the next enabled step.
void SpeedTreeWind::CopySettingsFrom(const SpeedTreeWind& other)
{
    m_sParams = other.m_sParams;
    std::memcpy(m_afBranchWindAnchor, other.m_afBranchWindAnchor, sizeof(m_afBranchWindAnchor));
    m_fMaxBranchLevel1Length = other.m_fMaxBranchLevel1Length;
    std::memcpy(m_abOptions, other.m_abOptions, sizeof(m_abOptions));
}

// Adds to the caller's times instead of setting them, so it must run once per tree and step; a
// second call would make that tree's oscillations run at double speed.
void SpeedTreeWind::ComputeOscillationTimes(float times[kOscillationComponents]) const
{
    for (int c = 0; c < kOscillationComponents; ++c)
        times[c] += m_afTimeIncrements[c];
}

// ---- Serialised form ----

template<class TransferFunction>
void SpeedTreeWind::SBranchWindLevel::Transfer(TransferFunction& transfer)
{
    TransferWindCurve(transfer, m_afDistance, kCurveDistance);
    TransferWindCurve(transfer, m_afDirectionAdherence, kCurveDirectionAdherence);
    TransferWindCurve(transfer, m_afWhip, kCurveWhip);
    TRANSFER(m_fTurbulence);
    TRANSFER(m_fTwitch);
    TRANSFER(m_fTwitchFreqScale);
}

template<class TransferFunction>
void SpeedTreeWind::SWindGroup::Transfer(TransferFunction& transfer)
{
    TransferWindCurve(transfer, m_afRippleDistance, kCurveRippleDistance);
    TransferWindCurve(transfer, m_afTumbleFlip, kCurveTumbleFlip);
    TransferWindCurve(transfer, m_afTumbleTwist, kCurveTumbleTwist);
    TransferWindCurve(transfer, m_afTumbleDirectionAdherence, kCurveTumbleDirectionAdherence);
    TransferWindCurve(transfer, m_afTwitchThrow, kCurveTwitchThrow);
    TRANSFER(m_fTwitchSharpness);
    TRANSFER(m_fRollMaxScale);
    TRANSFER(m_fRollMinScale);
    TRANSFER(m_fRollSpeed);
    TRANSFER(m_fRollSeparation);
    TRANSFER(m_fLeewardScalar);
}

// The names and their order here form the stored layout. Fields that no step reads are transferred
// too, so that they survive loading and saving.
template<class TransferFunction>
void SpeedTreeWind::SParams::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_fStrengthResponse);
    TRANSFER(m_fDirectionResponse);
    TRANSFER(m_fAnchorOffset);
    TRANSFER(m_fAnchorDistanceScale);
    const WindFieldNameTable& names = WindFieldNames();
    for (int c = 0; c < kOscillationComponents; ++c)
        for (int k = 0; k < kCurvePoints; ++k)
            transfer.Transfer(m_afOscillation[c][k], names.oscillation[c][k].c_str());
    TRANSFER(m_fGlobalHeight);
    TRANSFER(m_fGlobalHeightExponent);
    TransferWindCurve(transfer, m_afGlobalDistance, kCurveGlobalDistance);
    TransferWindCurve(transfer, m_afGlobalDirectionAdherence, kCurveGlobalDirectionAdherence);
    // Array elements count from 0, the stored names from 1.
    transfer.Transfer(m_sBranch[0], "BranchLevel1");
    transfer.Transfer(m_sBranch[1], "BranchLevel2");
    transfer.Transfer(m_sLeaf[0], "LeafGroup1");
    transfer.Transfer(m_sLeaf[1], "LeafGroup2");
    TransferWindCurve(transfer, m_afFrondRippleDistance, kCurveFrondRippleDistance);
    TRANSFER(m_fFrondRippleTile);
    TRANSFER(m_fFrondRippleLightingScalar);
    TRANSFER(m_fRollingNoiseSize);
    TRANSFER(m_fRollingNoiseTwist);
    TRANSFER(m_fRollingNoiseTurbulence);
    TRANSFER(m_fRollingNoisePeriod);
    TRANSFER(m_fRollingNoiseSpeed);
    TRANSFER(m_fRollingBranchFieldMin);
    TRANSFER(m_fRollingBranchLightingAdjust);
    TRANSFER(m_fRollingBranchVerticalOffset);
    TRANSFER(m_fRollingLeafRippleMin);
    TRANSFER(m_fRollingLeafTumbleMin);
    TRANSFER(m_fGustFrequency);
    TRANSFER(m_fGustStrengthMin);
    TRANSFER(m_fGustStrengthMax);
    TRANSFER(m_fGustDurationMin);
    TRANSFER(m_fGustDurationMax);
    TRANSFER(m_fGustRiseScalar);
    TRANSFER(m_fGustFallScalar);
}

template<class TransferFunction>
void SpeedTreeWind::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_sParams);
    transfer.Transfer(m_afBranchWindAnchor[0], "BranchWindAnchor0");
    transfer.Transfer(m_afBranchWindAnchor[1], "BranchWindAnchor1");
    transfer.Transfer(m_afBranchWindAnchor[2], "BranchWindAnchor2");
    TRANSFER(m_fMaxBranchLevel1Length);
    // Each option is stored as a bool of its own under its name.
    for (int i = 0; i < kOptionCount; ++i)
        transfer.Transfer(m_abOptions[i], kWindOptionNames[i]);
}

INSTANTIATE_TEMPLATE_TRANSFER(SpeedTreeWind)
