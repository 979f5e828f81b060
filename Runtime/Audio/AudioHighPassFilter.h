/*
 * Declares a filter component that adds a cutoff and a resonance to AudioFilter, both stored as
 * plain floats; they reach the DSP through Update, and its creation and bypass are left to the
 * base class.
 */
#pragma once
// AudioHighPassFilter: removes what lies below the cutoff frequency.
#include "Runtime/Audio/AudioFilter.h"

class AudioHighPassFilter : public AudioFilter
{
    ORVANE_DECLARE_OBJECT(AudioHighPassFilter, AudioFilter, 165, "AudioHighPassFilter")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AudioHighPassFilter(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Update() override;
    void AddToManager() override { Super::AddToManager(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float m_CutoffFrequency;
    float m_HighpassResonanceQ;
};

void RegisterClass_AudioHighPassFilter();
