#pragma once
// AudioReverbFilter: the kit's reverb on one object's sound. A preset (0 to 26) overwrites the
// room parameters at every update; the user setting (27 and above) keeps the stored values.
#include "Runtime/Audio/AudioFilter.h"

class AudioReverbFilter : public AudioFilter
{
    ORVANE_DECLARE_OBJECT(AudioReverbFilter, AudioFilter, 164, "AudioReverbFilter")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AudioReverbFilter(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void Update() override;
    void AddToManager() override { Super::AddToManager(); }

    void SetReverbPreset(int preset);
    // Loads the preset's values into the fields (nothing for the user setting).
    void ChangeProperties();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float m_DryLevel;
    float m_Room;
    float m_RoomHF;
    float m_RoomRolloff; // kept and stored, never sent
    float m_DecayTime;
    float m_DecayHFRatio;
    float m_ReflectionsLevel;
    float m_ReflectionsDelay;
    float m_ReverbLevel;
    float m_ReverbDelay;
    float m_Diffusion;
    float m_Density;
    float m_HFReference;
    float m_RoomLF;
    float m_LFReference;
    int m_ReverbPreset;
};

void RegisterClass_AudioReverbFilter();
