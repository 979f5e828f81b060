/*
 * Keeps the seven settings of a chorus effect, limits them to their ranges and hands them to the
 * kit's DSP. The constructor chooses the DSP type and fills in defaults, Transfer moves the fields
 * to or from stored data, CheckConsistency clamps them, and Update sends them on. The defaults
 * stand both in Reset and as the last argument of each clamp, so the two places must change
 * together.
 */
#include "Runtime/Audio/AudioChorusFilter.h"

#include "Platform/Audio/AudioKit.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"

ORVANE_IMPLEMENT_OBJECT(AudioChorusFilter, false)

void RegisterClass_AudioChorusFilter()
{
    RegisterInitializeClassCallback(AudioChorusFilter::kClassID, &AudioChorusFilter::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

AudioChorusFilter::AudioChorusFilter(MemLabelIdentifier label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = FMOD_DSP_TYPE_CHORUS;
    AudioChorusFilter::Reset();
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = 0.5f;
    m_WetMix1 = 0.5f;
    m_WetMix2 = 0.5f;
    m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    m_DryMix = ClampAudioValue(m_DryMix, 0.0f, 1.0f, 0.5f);
    m_WetMix1 = ClampAudioValue(m_WetMix1, 0.0f, 1.0f, 0.5f);
    m_WetMix2 = ClampAudioValue(m_WetMix2, 0.0f, 1.0f, 0.5f);
    m_WetMix3 = ClampAudioValue(m_WetMix3, 0.0f, 1.0f, 0.5f);
    m_Delay = ClampAudioValue(m_Delay, 0.1f, 100.0f, 40.0f);
    m_Rate = ClampAudioValue(m_Rate, 0.0f, 20.0f, 0.8f);
    m_Depth = ClampAudioValue(m_Depth, 0.0f, 1.0f, 0.03f);
}

void AudioChorusFilter::Update()
{
    // Without a DSP the values just stay in the fields, for an Update made once there is one.
    if (m_DSP == nullptr)
        return;
    // The indices follow the kit's own parameter order for its chorus DSP; swapping two would send
    // a value to the wrong setting.
    SetParameter(0, m_DryMix);
    SetParameter(1, m_WetMix1);
    SetParameter(2, m_WetMix2);
    SetParameter(3, m_WetMix3);
    SetParameter(4, m_Delay);
    SetParameter(5, m_Rate);
    SetParameter(6, m_Depth);
}

template<class TransferFunction>
void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)
