/*
 * Holds one distortion level for the kit's distortion DSP: Reset and CheckConsistency keep the
 * member valid, Transfer stores it, and Update pushes it to the DSP.
 */
#include "Runtime/Audio/AudioDistortionFilter.h"

#include "Platform/Audio/AudioKit.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"

ORVANE_IMPLEMENT_OBJECT(AudioDistortionFilter, false)

void RegisterClass_AudioDistortionFilter()
{
    RegisterInitializeClassCallback(AudioDistortionFilter::kClassID, &AudioDistortionFilter::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

AudioDistortionFilter::AudioDistortionFilter(MemLabelIdentifier label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = FMOD_DSP_TYPE_DISTORTION;
    // Qualified because virtual dispatch in a constructor stops at this class anyway.
    AudioDistortionFilter::Reset();
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The level runs from 0 to 1; the last argument repeats the default in Reset, so change both
    // together.
    m_DistortionLevel = ClampAudioValue(m_DistortionLevel, 0.0f, 1.0f, 0.5f);
}

void AudioDistortionFilter::Update()
{
    // Without a DSP the level just stays in the member until a later Update.
    if (m_DSP == nullptr)
        return;
    SetParameter(0, m_DistortionLevel);
}

template<class TransferFunction>
void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)
