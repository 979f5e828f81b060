/*
 * Keeps a resonance and a cutoff curve for the kit's low-pass DSP. Curve values are levels from 0
 * to 1 that map linearly and downwards onto 22000 to 10 Hz. Update writes the resonance, while
 * whoever evaluates the curve writes the cutoff through SetCutoffFrequencyInternal. Changes to the
 * keys end with the curve's cache being invalidated, and curves loaded from older data are
 * rescaled in AwakeFromLoad.
 */
#include "Runtime/Audio/AudioLowPassFilter.h"

#include "Platform/Audio/AudioKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"

#include <algorithm>

ORVANE_IMPLEMENT_OBJECT(AudioLowPassFilter, false)

void RegisterClass_AudioLowPassFilter()
{
    RegisterInitializeClassCallback(AudioLowPassFilter::kClassID, &AudioLowPassFilter::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

namespace
{
constexpr float kMaxCutoff = 22000.0f;
constexpr float kCutoffSpan = 21990.0f; // down to 10 Hz
constexpr int kClampWrap = 2;
// Shared by all filters and null until a function is set; AwakeFromLoad then leaves the rescaling
// pending.
AudioLowPassFilter::SourceMaxDistanceFunction s_SourceMaxDistance = nullptr;
} // namespace

void AudioLowPassFilter::SetSourceMaxDistanceFunction(SourceMaxDistanceFunction function)
{
    s_SourceMaxDistance = function;
}

AudioLowPassFilter::AudioLowPassFilter(MemLabelIdentifier label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = FMOD_DSP_TYPE_LOWPASS;
    AudioLowPassFilter::Reset();
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_LowpassResonanceQ = 1.0f;
    m_NeedsCurveRescale = false;
    m_LowpassLevelCustomCurve = AnimationCurve();
    m_LowpassLevelCustomCurve.SetPreInfinity(kClampWrap);
    m_LowpassLevelCustomCurve.SetPostInfinity(kClampWrap);
    // The fresh curve has no keys; this adds the single default one.
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_LowpassResonanceQ = ClampAudioValue(m_LowpassResonanceQ, 1.0f, 10.0f, 1.0f);
    m_LowpassLevelCustomCurve.StripInvalidKeys();
    // Stripping can remove the last key, and the curve must keep at least one for its evaluators.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        m_LowpassLevelCustomCurve.AddKey(AnimationCurve::Keyframe(0.0f, kDefaultCurveLevel));
    m_LowpassLevelCustomCurve.InvalidateCache();
}

void AudioLowPassFilter::Update()
{
    // The cutoff is the evaluator's to write.
    if (m_DSP != nullptr)
        SetParameter(1, m_LowpassResonanceQ);
}

float AudioLowPassFilter::GetCutoffFrequency() const
{
    // The default level gives 22000 - 21990 * 0.77272725, about 5007.7 Hz.
    if (m_LowpassLevelCustomCurve.GetKeyCount() == 0)
        return kMaxCutoff - kCutoffSpan * kDefaultCurveLevel;
    const float level = m_LowpassLevelCustomCurve.GetKey(0).value;
    // Written as a negated comparison so that a level that is not a number also lands here.
    if (!(level >= 0.0f))
        return kMaxCutoff;
    return kMaxCutoff - kCutoffSpan * std::min(level, 1.0f);
}

void AudioLowPassFilter::SetCutoffFrequencyInternal(float frequency)
{
    if (m_DSP != nullptr)
        SetParameter(0, ClampAudioValue(frequency, 10.0f, kMaxCutoff, kMaxCutoff));
}

void AudioLowPassFilter::SetCutoffFrequency(float frequency)
{
    // The inverse of GetCutoffFrequency: 11005 Hz gives 10995 / 21990 = 0.5. Frequencies outside
    // 10 to 22000 Hz end at level 1 or 0.
    const float level = ClampAudioValue((kMaxCutoff - frequency) / kCutoffSpan, 0.0f, 1.0f, kDefaultCurveLevel);
    AnimationCurve::Keyframe key(0.0f, level);
    m_LowpassLevelCustomCurve.Assign(&key, &key + 1);
    m_LowpassLevelCustomCurve.StripInvalidKeys();
    m_LowpassLevelCustomCurve.InvalidateCache();
}

AnimationCurve* AudioLowPassFilter::GetCustomLowpassLevelCurveCopy() const
{
    return ORVANE_NEW(AnimationCurve, kMemAudio)(m_LowpassLevelCustomCurve);
}

void AudioLowPassFilter::ScaleKeyTimes(float factor)
{
    // Key times change in place, so the cache built from the old times has to be dropped below.
    for (AnimationCurve::Keyframe& key : m_LowpassLevelCustomCurve.GetKeys())
        key.time *= factor;
    m_LowpassLevelCustomCurve.StripInvalidKeys();
    m_LowpassLevelCustomCurve.InvalidateCache();
}

void AudioLowPassFilter::SetCustomLowpassLevelCurve(const AnimationCurve& curve)
{
    if (curve == m_LowpassLevelCustomCurve)
        return;
    m_LowpassLevelCustomCurve = curve;
    const int count = m_LowpassLevelCustomCurve.GetKeyCount();
    // The last key's time is the curve's length: keys at 0, 50 and 200 are scaled by 1/200 to 0,
    // 0.25 and 1.
    const float end = count > 0 ? m_LowpassLevelCustomCurve.GetKey(count - 1).time : 0.0f;
    // A curve ending at time 0 (or not at a finite time) has nothing to stretch.
    if (end > 0.0f && std::isfinite(end))
        ScaleKeyTimes(1.0f / end);
    CheckConsistency();
}

void AudioLowPassFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_NeedsCurveRescale || s_SourceMaxDistance == nullptr || GetGameObjectPtr() == nullptr)
        return;
    // The flag is cleared only after a usable distance. A game object without a source gives 0 and
    // stays pending for the next awake.
    const float maxDistance = s_SourceMaxDistance(*GetGameObjectPtr());
    if (maxDistance > 0.0f && std::isfinite(maxDistance))
    {
        ScaleKeyTimes(1.0f / maxDistance);
        m_NeedsCurveRescale = false;
    }
}

template<class TransferFunction>
void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Version 3 marks curves whose times are already relative to the maximum distance.
    transfer.SetVersion(3);
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(m_LowpassLevelCustomCurve, "lowpassLevelCustomCurve");
    // Older data keeps its curve in distance units: it is rescaled once the source is known.
    if constexpr (TransferFunction::IsReading())
        if (transfer.IsVersionSmallerOrEqual(2))
            m_NeedsCurveRescale = true;
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)
