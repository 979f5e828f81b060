#pragma once
// AudioReverbZone: a spherical 3D reverb at its game object's position, full inside the minimum
// distance and fading out towards the maximum. It uses one of the fixed presets or, with the
// user preset, its own values; the kit blends every active zone by the listener's position.
#include "Platform/Audio/AudioKit.h"
#include "Runtime/GameCode/Behaviour.h"

class AudioReverbZone : public Behaviour
{
    ORVANE_DECLARE_OBJECT(AudioReverbZone, Behaviour, 167, "AudioReverbZone")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AudioReverbZone(MemLabelIdentifier label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    int GetReverbPreset() const { return m_ReverbPreset; }
    // Loads the new preset's values into the fields; the kit hears them at the next push.
    void SetReverbPreset(int preset);
    // The preset's row, or for the user preset row 0 with the zone's own values.
    FMOD_REVERB_PROPERTIES GetReverbProperty(int preset) const;
    void ChangeProperties();
    void VerifyValues();
    void SetFMODValues();
    // Creates (once) and activates the kit's reverb, then pushes the values.
    void Init();
    // Releases the kit's reverb (the kit is going away).
    void Cleanup();
    FMOD::Reverb* GetReverb() const { return m_FMODReverb; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    float m_MinDistance;
    float m_MaxDistance;
    int m_ReverbPreset;
    int m_Room;
    int m_RoomHF;
    float m_DecayTime;
    float m_DecayHFRatio;
    int m_Reflections;
    float m_ReflectionsDelay;
    int m_Reverb;
    float m_ReverbDelay;
    float m_HFReference;
    float m_RoomRolloffFactor;
    float m_Diffusion;
    float m_Density;
    float m_LFReference;
    int m_RoomLF;

private:
    void Set3DAttributes();

    FMOD::Reverb* m_FMODReverb = nullptr;
};

void RegisterClass_AudioReverbZone();
