#pragma once
// A group of a mixer asset: its place in the mixer's group tree (its children) and the GUID that
// the mixer constant knows it by.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/OrvaneGUID.h"

#include <vector>

class AudioMixer;

class AudioMixerGroup : public NamedObject
{
    ORVANE_DECLARE_OBJECT(AudioMixerGroup, NamedObject, 273, "AudioMixerGroup")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AudioMixerGroup(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioMixerGroup() override;

    // Created or instantiated at run time: a fresh group ID.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Appends this group once per entry of guids equal to its ID, then its children's, depth
    // first in child order. A child reached again (a cycle in the stored tree) is not entered.
    void GetGroupInGUIDListRecursive(const std::vector<OrvaneGUID>& guids, std::vector<AudioMixerGroup*>& groups);

    const OrvaneGUID& GetGroupID() const { return m_GroupID; }
    void SetGroupID(const OrvaneGUID& id) { m_GroupID = id; }
    dynamic_array<PPtr<AudioMixerGroup>>& GetChildren() { return m_Children; }
    PPtr<AudioMixer> GetAudioMixer() const { return m_AudioMixer; }
    void SetAudioMixer(PPtr<AudioMixer> mixer) { m_AudioMixer = mixer; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    dynamic_array<PPtr<AudioMixerGroup>> m_Children;
    PPtr<AudioMixer> m_AudioMixer;
    OrvaneGUID m_GroupID;
};
void RegisterClass_AudioMixerGroup();
