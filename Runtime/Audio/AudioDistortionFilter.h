/*
 * Declares a filter component that adds a single float to AudioFilter and overrides its hooks for
 * resetting, checking and updating; AddToManager only forwards, so the DSP is made and unbypassed
 * by the base.
 */
#pragma once
// AudioDistortionFilter: soft clipping of the sound by a level from 0 to 1.
#include "Runtime/Audio/AudioFilter.h"

class AudioDistortionFilter : public AudioFilter
{
    ORVANE_DECLARE_OBJECT(AudioDistortionFilter, AudioFilter, 170, "AudioDistortionFilter")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AudioDistortionFilter(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Update() override;
    void AddToManager() override { Super::AddToManager(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float m_DistortionLevel;
};

void RegisterClass_AudioDistortionFilter();
