#pragma once
// A snapshot of a mixer asset: the GUID the mixer constant knows it by.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/OrvaneGUID.h"

class AudioMixer;

class AudioMixerSnapshot : public NamedObject
{
    ORVANE_DECLARE_OBJECT(AudioMixerSnapshot, NamedObject, 272, "AudioMixerSnapshot")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AudioMixerSnapshot(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // Created or instantiated at run time: a fresh snapshot ID.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const OrvaneGUID& GetSnapshotID() const { return m_SnapshotID; }
    PPtr<AudioMixer> GetAudioMixer() const { return m_AudioMixer; }
    void SetAudioMixer(PPtr<AudioMixer> mixer) { m_AudioMixer = mixer; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    PPtr<AudioMixer> m_AudioMixer;
    OrvaneGUID m_SnapshotID;
};
void RegisterClass_AudioMixerSnapshot();
