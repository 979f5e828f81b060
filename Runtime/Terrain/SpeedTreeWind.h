#pragma once
// SpeedTreeWind: the wind description of one tree model (a record of curves over the wind
// strength) and the run-time state of one wind: its direction and strength, their transitions
// toward the last requested ones, and the oscillation increments of the last step. Each step
// turns the state into the 15 four-float vectors the tree shaders read.
//
// A curve is ten points; point k stands for strength k / 9.
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>

// Accumulated oscillation times of one drawn tree, advanced once a frame by the wind manager.
struct SpeedTreeWindTimes
{
    float m_LastUpdateTime = 0.0f;
    float m_Times[10] = {};

    void Reset() { *this = SpeedTreeWindTimes(); }
};

class SpeedTreeWind
{
public:
    enum
    {
        kCurvePoints = 10,
        kOscillationComponents = 10,
        kShaderVectors = 15,
        kShaderTableFloats = kShaderVectors * 4,
        kOptionCount = 28,
    };

    enum Option
    {
        GLOBAL_WIND,
        GLOBAL_PRESERVE_SHAPE,
        BRANCH_SIMPLE_1,
        BRANCH_DIRECTIONAL_1,
        BRANCH_DIRECTIONAL_FROND_1,
        BRANCH_TURBULENCE_1,
        BRANCH_WHIP_1,
        BRANCH_OSC_COMPLEX_1,
        BRANCH_SIMPLE_2,
        BRANCH_DIRECTIONAL_2,
        BRANCH_DIRECTIONAL_FROND_2,
        BRANCH_TURBULENCE_2,
        BRANCH_WHIP_2,
        BRANCH_OSC_COMPLEX_2,
        LEAF_RIPPLE_VERTEX_NORMAL_1,
        LEAF_RIPPLE_COMPUTED_1,
        LEAF_TUMBLE_1,
        LEAF_TWITCH_1,
        LEAF_OCCLUSION_1,
        LEAF_RIPPLE_VERTEX_NORMAL_2,
        LEAF_RIPPLE_COMPUTED_2,
        LEAF_TUMBLE_2,
        LEAF_TWITCH_2,
        LEAF_OCCLUSION_2,
        FROND_RIPPLE_ONE_SIDED,
        FROND_RIPPLE_TWO_SIDED,
        FROND_RIPPLE_ADJUST_LIGHTING,
        ROLLING,
    };

    struct SBranchWindLevel
    {
        DECLARE_SERIALIZE_NO_PPTR(SBranchWindLevel)
        float m_afDistance[kCurvePoints] = {};
        float m_afDirectionAdherence[kCurvePoints] = {};
        float m_afWhip[kCurvePoints] = {};
        float m_fTurbulence = 0.3f;
        float m_fTwitch = 0.75f;
        float m_fTwitchFreqScale = 0.3f;
    };

    struct SWindGroup
    {
        DECLARE_SERIALIZE_NO_PPTR(SWindGroup)
        float m_afRippleDistance[kCurvePoints] = {};
        float m_afTumbleFlip[kCurvePoints] = {};
        float m_afTumbleTwist[kCurvePoints] = {};
        float m_afTumbleDirectionAdherence[kCurvePoints] = {};
        float m_afTwitchThrow[kCurvePoints] = {};
        float m_fTwitchSharpness = 20.0f;
        float m_fRollMaxScale = 1.0f;
        float m_fRollMinScale = 1.0f;
        float m_fRollSpeed = 0.3f;
        float m_fRollSeparation = 0.005f;
        float m_fLeewardScalar = 1.0f;
    };

    // Fields marked "stored only" are kept with the settings; no step reads them.
    struct SParams
    {
        DECLARE_SERIALIZE_NO_PPTR(SParams)
        float m_fStrengthResponse = 5.0f;
        float m_fDirectionResponse = 2.5f;
        float m_fAnchorOffset = 0.0f;
        float m_fAnchorDistanceScale = 1.0f;
        // Component-major: m_afOscillation[c][k] is point k of component c.
        float m_afOscillation[kOscillationComponents][kCurvePoints] = {};
        float m_fGlobalHeight = 50.0f;
        float m_fGlobalHeightExponent = 2.0f;
        float m_afGlobalDistance[kCurvePoints] = {};
        float m_afGlobalDirectionAdherence[kCurvePoints] = {};
        SBranchWindLevel m_sBranch[2];
        SWindGroup m_sLeaf[2];
        float m_afFrondRippleDistance[kCurvePoints] = {};
        float m_fFrondRippleTile = 10.0f;
        float m_fFrondRippleLightingScalar = 1.0f;
        float m_fRollingNoiseSize = 0.005f;
        float m_fRollingNoiseTwist = 9.0f;
        float m_fRollingNoiseTurbulence = 32.0f;
        float m_fRollingNoisePeriod = 0.4f;
        float m_fRollingNoiseSpeed = 0.05f;
        float m_fRollingBranchFieldMin = 0.5f;
        float m_fRollingBranchLightingAdjust = 0.5f;
        float m_fRollingBranchVerticalOffset = -0.5f;
        float m_fRollingLeafRippleMin = 0.5f;
        float m_fRollingLeafTumbleMin = 0.5f;
        float m_fGustFrequency = 0.0f;
        float m_fGustStrengthMin = 0.5f;
        float m_fGustStrengthMax = 1.0f;
        float m_fGustDurationMin = 1.0f;
        float m_fGustDurationMax = 4.0f;
        float m_fGustRiseScalar = 1.0f;
        float m_fGustFallScalar = 1.0f;
    };

    SpeedTreeWind() = default;

    // One step to time (the manager's clock). Disabled, it records the time and resets the
    // shader table only.
    void Advance(bool enabled, double time);
    // For a wind nobody drew: its next step must not span the idle time.
    void AdvanceWithoutUpdate(double time) { m_dLastTime = time; }
    // xyz a direction, w a strength (kept as given, clamped where used).
    void SetDirectionAndStrength(const Vector4f& v);
    bool InTransition() const;
    const float* GetShaderTable() const { return m_afShaderTable; }
    void CopySettingsFrom(const SpeedTreeWind& other);
    void ComputeOscillationTimes(float times[kOscillationComponents]) const;

    DECLARE_SERIALIZE_NO_PPTR(SpeedTreeWind)

    // ---- Settings ----
    SParams m_sParams;
    float m_afBranchWindAnchor[3] = {};
    float m_fMaxBranchLevel1Length = 0.0f;
    bool m_abOptions[kOptionCount] = {};

    // ---- Run-time state ----
    float m_fStrength = 0.0f;
    Vector3f m_vDirection = Vector3f(1.0f, 0.0f, 0.0f);
    double m_dLastTime = -1.0;
    float m_fTargetStrength = 0.0f;
    double m_dStrengthStartTime = 0.0;
    double m_dStrengthEndTime = 0.0;
    float m_fStartStrength = 0.0f;
    Vector3f m_vTargetDirection = Vector3f(1.0f, 0.0f, 0.0f);
    Vector3f m_vMiddleDirection = Vector3f(1.0f, 0.0f, 0.0f);
    double m_dDirectionStartTime = 0.0;
    double m_dDirectionEndTime = 0.0;
    Vector3f m_vStartDirection = Vector3f(1.0f, 0.0f, 0.0f);
    // 1 / (end − start) of each transition, kept when it starts so that a step multiplies rather
    // than divides at the head of its longest chain (unused while start and end are equal).
    double m_dDirectionRate = 0.0;
    double m_dStrengthRate = 0.0;
    float m_afTimeIncrements[kOscillationComponents] = {};
    float m_afShaderTable[kShaderTableFloats] = {};

private:
    void ResetShaderTable();
};

static_assert(sizeof(SpeedTreeWind::SBranchWindLevel) == 33 * sizeof(float));
static_assert(sizeof(SpeedTreeWind::SWindGroup) == 56 * sizeof(float));
static_assert(sizeof(SpeedTreeWind::SParams) == 333 * sizeof(float));
