#pragma once
// AudioChorusFilter: three delayed copies of the sound, swept by one oscillator, over the dry
// sound.
#include "Runtime/Audio/AudioFilter.h"

class AudioChorusFilter : public AudioFilter
{
    ORVANE_DECLARE_OBJECT(AudioChorusFilter, AudioFilter, 166, "AudioChorusFilter")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AudioChorusFilter(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Update() override;
    void AddToManager() override { Super::AddToManager(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float m_DryMix;
    float m_WetMix1;
    float m_WetMix2;
    float m_WetMix3;
    float m_Delay; // ms
    float m_Rate;  // Hz
    float m_Depth;
};

void RegisterClass_AudioChorusFilter();
