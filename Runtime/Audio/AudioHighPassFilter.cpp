/*
 * Keeps a cutoff and a resonance and copies them to the kit's high-pass DSP. Values pass through
 * CheckConsistency for their ranges and through Update to the DSP, which the base class creates
 * and releases.
 */
#include "Runtime/Audio/AudioHighPassFilter.h"

#include "Platform/Audio/AudioKit.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"

ORVANE_IMPLEMENT_OBJECT(AudioHighPassFilter, false)

void RegisterClass_AudioHighPassFilter()
{
    RegisterInitializeClassCallback(AudioHighPassFilter::kClassID, &AudioHighPassFilter::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

AudioHighPassFilter::AudioHighPassFilter(MemLabelIdentifier label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = FMOD_DSP_TYPE_HIGHPASS;
    // The qualified call names this class's Reset outright; the members have no initializers, so
    // this is where they get their first values.
    AudioHighPassFilter::Reset();
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // 5 Hz becomes 10 and 30000 Hz becomes 22000, while a value that is not a number becomes 5000.
    m_CutoffFrequency = ClampAudioValue(m_CutoffFrequency, 10.0f, 22000.0f, 5000.0f);
    m_HighpassResonanceQ = ClampAudioValue(m_HighpassResonanceQ, 1.0f, 10.0f, 1.0f);
}

void AudioHighPassFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    SetParameter(0, m_CutoffFrequency);
    SetParameter(1, m_HighpassResonanceQ);
}

template<class TransferFunction>
void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)
