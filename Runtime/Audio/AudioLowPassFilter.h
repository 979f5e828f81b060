#pragma once
// AudioLowPassFilter: removes what lies above a cutoff frequency. The cutoff comes from a curve
// of the distance to the listener (time 0 to 1 over the source's maximum distance, value 0 for
// 22000 Hz to 1 for 10 Hz), which the source or listener evaluates; Update writes only the
// resonance.
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Math/AnimationCurve.h"

class AudioLowPassFilter : public AudioFilter
{
    ORVANE_DECLARE_OBJECT(AudioLowPassFilter, AudioFilter, 169, "AudioLowPassFilter")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr float kDefaultCurveLevel = 0.77272725f;

    AudioLowPassFilter(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Update() override;
    void AddToManager() override { Super::AddToManager(); }
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // From the first key's level: 22000 Hz at 0 (or below), 10 Hz at 1 (or above).
    float GetCutoffFrequency() const;
    // To the DSP only.
    void SetCutoffFrequencyInternal(float frequency);
    // The script setter: the curve becomes one key at the level of that frequency.
    void SetCutoffFrequency(float frequency);
    AnimationCurve& GetCustomLowpassLevelCurve() { return m_LowpassLevelCustomCurve; }
    // A copy the caller owns.
    AnimationCurve* GetCustomLowpassLevelCurveCopy() const;
    // Copies the curve with its key times scaled so that the last key lies at time 1.
    void SetCustomLowpassLevelCurve(const AnimationCurve& curve);
    bool NeedsCurveRescale() const { return m_NeedsCurveRescale; }

    float GetLowpassResonanceQ() const { return m_LowpassResonanceQ; }
    void SetLowpassResonanceQ(float q)
    {
        m_LowpassResonanceQ = q;
        CheckConsistency();
        Update();
    }

    // The maximum distance of the audio source on a game object, or 0 when it has none. Set by
    // the audio source's module; until then no source is found.
    using SourceMaxDistanceFunction = float (*)(Orvane::GameObject& gameObject);
    static void SetSourceMaxDistanceFunction(SourceMaxDistanceFunction function);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ScaleKeyTimes(float factor);

    float m_LowpassResonanceQ;
    AnimationCurve m_LowpassLevelCustomCurve;
    bool m_NeedsCurveRescale = false;
};

void RegisterClass_AudioLowPassFilter();
