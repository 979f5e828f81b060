/*
 * Keeps four echo parameters and copies them to the kit's echo DSP. The constructor picks the DSP
 * type and the defaults, CheckConsistency brings stored values into range, and Update writes them
 * out once the base class has made a DSP. Until then the members alone hold the state.
 */
#include "Runtime/Audio/AudioEchoFilter.h"

#include "Platform/Audio/AudioKit.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"

ORVANE_IMPLEMENT_OBJECT(AudioEchoFilter, false)

void RegisterClass_AudioEchoFilter()
{
    RegisterInitializeClassCallback(AudioEchoFilter::kClassID, &AudioEchoFilter::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

AudioEchoFilter::AudioEchoFilter(MemLabelIdentifier label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = FMOD_DSP_TYPE_ECHO;
    AudioEchoFilter::Reset();
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // The delay is unsigned, so both ends are compared as unsigned values: 7 becomes 10 and 6000
    // becomes 5000.
    m_Delay = m_Delay < 10u ? 10u : (m_Delay > 5000u ? 5000u : m_Delay);
    m_DecayRatio = ClampAudioValue(m_DecayRatio, 0.0f, 1.0f, 0.5f);
    m_WetMix = ClampAudioValue(m_WetMix, 0.0f, 1.0f, 1.0f);
    m_DryMix = ClampAudioValue(m_DryMix, 0.0f, 1.0f, 1.0f);
}

void AudioEchoFilter::Update()
{
    if (m_DSP == nullptr)
        return;
    // Parameter 2, the kit's channel count, is left to the kit.
    SetParameter(0, static_cast<float>(m_Delay));
    SetParameter(1, m_DecayRatio);
    // The kit's echo has the dry mix at index 3 and the wet mix at 4, the reverse of the member
    // order.
    SetParameter(4, m_WetMix);
    SetParameter(3, m_DryMix);
}

template<class TransferFunction>
void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)
