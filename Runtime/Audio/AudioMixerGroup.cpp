/*
 * Registers and serializes mixer groups, and turns a list of GUIDs into group pointers by walking
 * the tree of children. The ID compared in that walk is the one Transfer read or AwakeFromLoad
 * made.
 */
#include "Runtime/Audio/AudioMixerGroup.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioMixer.h"

#include <algorithm>

ORVANE_IMPLEMENT_OBJECT(AudioMixerGroup, false)

void RegisterClass_AudioMixerGroup()
{
    RegisterInitializeClassCallback(AudioMixerGroup::kClassID, &AudioMixerGroup::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

AudioMixerGroup::AudioMixerGroup(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Children(label)
{
}

AudioMixerGroup::~AudioMixerGroup() = default;

void AudioMixerGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Other load modes keep the ID they have, because the mixer constant knows the group by it.
    if ((mode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        m_GroupID.Init();
}

// Results are appended, so what groups already holds stays.
void AudioMixerGroup::GetGroupInGUIDListRecursive(const std::vector<OrvaneGUID>& guids,
                                                  std::vector<AudioMixerGroup*>& groups)
{
    // One list serves the whole walk, so a group listed under two parents is reported only at its
    // first visit.
    std::vector<AudioMixerGroup*> entered;
    struct Walk
    {
        static void Run(AudioMixerGroup* group, const std::vector<OrvaneGUID>& guids,
                        std::vector<AudioMixerGroup*>& groups, std::vector<AudioMixerGroup*>& entered)
        {
            if (std::find(entered.begin(), entered.end(), group) != entered.end())
                return;
            entered.push_back(group);
            // The loop goes on after a match: with guids A, B, A, group A is appended twice.
            for (const OrvaneGUID& guid : guids)
                if (guid == group->m_GroupID)
                    groups.push_back(group);
            // References that resolve to null are skipped.
            for (PPtr<AudioMixerGroup>& child : group->m_Children)
                if (AudioMixerGroup* resolved = child)
                    Run(resolved, guids, groups, entered);
        }
    };
    Walk::Run(this, guids, groups, entered);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioMixerGroup)
