/*
 * Registers and serializes snapshots and gives them their ID: Transfer carries the stored one, and
 * AwakeFromLoad replaces it for snapshots made at run time.
 */
#include "Runtime/Audio/AudioMixerSnapshot.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioMixer.h"

ORVANE_IMPLEMENT_OBJECT(AudioMixerSnapshot, false)

void RegisterClass_AudioMixerSnapshot()
{
    RegisterInitializeClassCallback(AudioMixerSnapshot::kClassID, &AudioMixerSnapshot::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void AudioMixerSnapshot::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Any other load mode must leave the ID alone, or it would stop matching the one in the mixer
    // constant.
    if ((mode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        m_SnapshotID.Init();
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void AudioMixerSnapshot::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_SnapshotID, "m_SnapshotID");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioMixerSnapshot)
