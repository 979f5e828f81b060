#pragma once
// AudioEchoFilter: the sound repeated after a delay, each repeat quieter by the decay ratio.
#include "Runtime/Audio/AudioFilter.h"

class AudioEchoFilter : public AudioFilter
{
    ORVANE_DECLARE_OBJECT(AudioEchoFilter, AudioFilter, 168, "AudioEchoFilter")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AudioEchoFilter(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Update() override;
    void AddToManager() override { Super::AddToManager(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    unsigned int m_Delay; // ms
    float m_DecayRatio;
    float m_WetMix;
    float m_DryMix;
};

void RegisterClass_AudioEchoFilter();
