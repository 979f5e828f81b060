// Mixer assets come from asset files: the whole stored mixer (its references, threshold, flag
// and compiled constant) is read streamed, byte-swapped or through the checked read, checked,
// loaded beside a manager on manual output, and run: its runtime built, mute, solo and bypass
// applied, snapshots moved, groups searched, a block mixed (every sample finite) and the mixer
// written back. A refused constant is fine; a crash, a hang or a read past an array is not.
// Groups and snapshots are read, walked and written back the same way.
// Input: one byte (bits 0-1 the read; bits 2-3 the class: 0 the mixer, 1 a group, 2 a snapshot),
// then the object's stored form.
#include "FuzzAudio.h"
#include "FuzzObjectReads.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioMixerSnapshot.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace AudioMixerFuzz
{
AudioManager* s_Manager = nullptr;
using FuzzAudio::Require;
} // namespace AudioMixerFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AudioMixerFuzz;
    static const bool initialized = []
    {
        s_Manager = FuzzAudio::StartManualAudio();
        return true;
    }();
    (void)initialized;
    if (size < 1 || s_Manager->GetFMODSystem() == nullptr)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int kind = (data[0] >> 2) & 3;
    if (kind == 1 || kind == 2)
    {
        Object* object = Object::Produce(kind == 1 ? AudioMixerGroup::kClassID : AudioMixerSnapshot::kClassID, 0,
                                         kMemAudio, kCreateObjectDefault);
        FuzzObjectReads::Read(*object, bytes, data[0] & 3, false);
        object->CheckConsistency();
        object->AwakeFromLoad(kDefaultAwakeFromLoad);
        if (kind == 1)
        {
            auto* group = static_cast<AudioMixerGroup*>(object);
            std::vector<AudioMixerGroup*> found;
            group->GetGroupInGUIDListRecursive({group->GetGroupID()}, found);
            Require(!found.empty() && found[0] == group);
        }
        FuzzObjectReads::WriteBack(*object);
        delete_object_internal(object);
        return 0;
    }
    auto* mixer = static_cast<AudioMixer*>(Object::Produce(AudioMixer::kClassID, 0, kMemAudio, kCreateObjectDefault));
    FuzzObjectReads::Read(*mixer, bytes, data[0] & 3, false);
    mixer->CheckConsistency();
    Require(std::isfinite(mixer->GetSuspendThreshold()));
    mixer->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (mixer->EnsureValidRuntime())
    {
        const audio::mixer::AudioMixerConstant& constant = *mixer->GetConstant();
        mixer->UpdateMuteSolo();
        mixer->UpdateBypass();
        mixer->SetupGroups();
        // Snapshots by the names the constant could hold; unknown ones only log.
        auto* snapshot = static_cast<AudioMixerSnapshot*>(
            Object::Produce(AudioMixerSnapshot::kClassID, 0, kMemAudio, kCreateObjectDefault));
        snapshot->SetName("Snapshot");
        mixer->TransitionToSnapshot(PPtr<AudioMixerSnapshot>(snapshot), 0.05f);
        dynamic_array<PPtr<AudioMixerSnapshot>> mix(kMemTempAlloc);
        mix.push_back(PPtr<AudioMixerSnapshot>(snapshot));
        const float weight = 1.0f;
        mixer->SetWeightedMix(mix, &weight, 0.02f);
        float value = 0.0f;
        mixer->SetFloat("Volume", 0.5f);
        mixer->GetFloat("Volume", &value);
        for (uint32_t g = 0; g < constant.groupCount && g < 8; ++g)
            mixer->GetFMODChannelGroup(constant.groupGUIDs[g]);
        static std::vector<float> out(512 * 8);
        for (int i = 0; i < 3; ++i)
        {
            mixer->Update(0.02f);
            s_Manager->GetFMODSystem()->mixManual(256, out.data());
            for (size_t s = 0; s < 256 * 2; ++s)
                Require(std::isfinite(out[s]));
        }
        dynamic_array<PPtr<AudioMixerGroup>> groups(kMemTempAlloc);
        mixer->FindGroupsWithPartialPath("/", groups);
        delete_object_internal(snapshot);
    }
    FuzzObjectReads::WriteBack(*mixer);
    mixer->MainThreadCleanup();
    delete_object_internal(mixer);
    return 0;
}
