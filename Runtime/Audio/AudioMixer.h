#pragma once
// The mixer asset: a tree of groups with effects, snapshots (stored parameter sets) and exposed
// parameters, compiled into one mixer constant. At run time it builds the mixer memory (kit
// channel groups and effect units) from the constant when first needed, routes its master group
// into another mixer's group or the audio manager's groups, and applies mute, solo, bypass,
// snapshot transitions and automatic suspension.
#include "Runtime/Audio/mixer/audiomixerruntime.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <memory>
#include <unordered_set>

class AudioMixerGroup;
class AudioMixerSnapshot;

namespace audio
{
namespace mixer
{
// Plain heap blocks for mixer constants and memories; whatever is still held goes with it.
class MixerHeapAllocator final : public torvik::memory::Allocator
{
public:
    MixerHeapAllocator() = default;
    MixerHeapAllocator(const MixerHeapAllocator&) = delete;
    MixerHeapAllocator& operator=(const MixerHeapAllocator&) = delete;
    ~MixerHeapAllocator();
    void* Allocate(uint32_t size, uint32_t alignment) override;
    void Deallocate(void* pointer) override;
    size_t LiveBlocks() const { return m_Blocks.size(); }

private:
    std::unordered_set<void*> m_Blocks;
};
} // namespace mixer
} // namespace audio

class AudioMixer : public NamedObject
{
    ORVANE_DECLARE_OBJECT(AudioMixer, NamedObject, 240, "AudioMixer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    AudioMixer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioMixer() override;

    // ---- Overridable steps ----
    virtual void UpdateCurrentSnapshot(const PPtr<AudioMixerSnapshot>&) {}
    virtual bool SetFloat(const char* name, float value);
    virtual bool ClearFloat(const char* name);
    virtual bool AllowSnapshotTransitionsFromAPI() const { return true; }
    virtual void OnEditingInPlayModeChanged() {}
    virtual int GetInitialSnapshotIndex();
    virtual void OnRuntimeChanged() {}
    virtual void OnEnterPlayModePreStart();
    virtual void OnExitPlayMode();
    // No constant can be compiled at run time: only a loaded one is used.
    virtual audio::mixer::AudioMixerConstant* BuildMixerConstant() { return nullptr; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;

    // ---- Runtime ----
    // Builds the mixer memory from the constant when there is none; false without audio or
    // without a usable constant.
    bool EnsureValidRuntime();
    // Attaches the master group to the output group, or to the manager's "FX_UseVol".
    void SetupGroups();
    // The group's channel group, the shared mute group while it is muted; null when unknown.
    FMOD::ChannelGroup* GetFMODChannelGroup(const OrvaneGUID& groupID);
    // Wakes this mixer and every mixer its output chain leads to.
    void ResumeProcessing();
    bool GetFloat(const char* name, float* value);
    void Update(float deltaTime);
    void TransitionToSnapshot(const PPtr<AudioMixerSnapshot>& snapshot, float time);
    void SetCurrentSnapshot(const PPtr<AudioMixerSnapshot>& snapshot);
    int GetSnapshotIndex(const AudioMixerSnapshot& snapshot);
    void SetWeightedMix(dynamic_array<PPtr<AudioMixerSnapshot>>& snapshots, const float* weights, float time);
    void UpdateMuteSolo();
    void UpdateBypass();
    // Every source and then every mixer of the manager routes itself again.
    static void ReassignAllChannelGroups();
    void FindGroupsWithPartialPath(const char* path, dynamic_array<PPtr<AudioMixerGroup>>& groups);
    PPtr<AudioMixerSnapshot> FindSnapshotFromName(const char* name) const;
    // True when routing mixer into group would lead back to mixer.
    static bool CheckForCyclicReferences(AudioMixer* mixer, AudioMixerGroup* group);
    void SetOutputAudioMixerGroup(const PPtr<AudioMixerGroup>& group);
    // Destroys the memory and the constant, and cleans up every mixer that outputs into this one.
    void Cleanup();
    // Destroys only the memory (the kit is closing); it is built again when next needed.
    void CleanupMemory();

    // The power ratio of a threshold in decibels as the idle detection compares it.
    static float SuspendLevel(float thresholdDecibels);

    // ---- Fields ----
    PPtr<AudioMixerGroup> GetOutputAudioMixerGroup() const { return m_OutputGroup; }
    PPtr<AudioMixerGroup> GetMasterGroup() const { return m_MasterGroup; }
    void SetMasterGroup(const PPtr<AudioMixerGroup>& group) { m_MasterGroup = group; }
    dynamic_array<PPtr<AudioMixerSnapshot>>& GetSnapshots() { return m_Snapshots; }
    PPtr<AudioMixerSnapshot> GetStartSnapshot() const { return m_StartSnapshot; }
    void SetStartSnapshot(const PPtr<AudioMixerSnapshot>& snapshot) { m_StartSnapshot = snapshot; }
    float GetSuspendThreshold() const { return m_SuspendThreshold; }
    void SetSuspendThreshold(float decibels) { m_SuspendThreshold = decibels; }
    bool GetEnableSuspend() const { return m_EnableSuspend; }
    void SetEnableSuspend(bool enable) { m_EnableSuspend = enable; }

    // Null when none was read or the one read was refused.
    const audio::mixer::AudioMixerConstant* GetConstant() const { return m_Constant; }
    audio::mixer::AudioMixerConstant* GetMutableConstant() { return m_Constant; }
    // Takes a constant made from GetAllocator (tests and tools); the runtime is rebuilt from it.
    void SetConstant(audio::mixer::AudioMixerConstant* constant);
    audio::mixer::AudioMixerMemory* GetMemory() const { return m_Memory; }
    audio::mixer::MixerHeapAllocator& GetAllocator() { return *m_Allocator; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Audio is present and enabled (every operation checks it first).
    static bool AudioEnabled();
    // EnsureValidRuntime, logging "Mixer is not initialized" when it fails.
    bool RuntimeOrError();
    // The mixer that owns the output group, or null.
    AudioMixer* OutputMixer() const;

    std::unique_ptr<audio::mixer::MixerHeapAllocator> m_Allocator;
    PPtr<AudioMixerGroup> m_OutputGroup;
    PPtr<AudioMixerGroup> m_MasterGroup;
    dynamic_array<PPtr<AudioMixerSnapshot>> m_Snapshots;
    PPtr<AudioMixerSnapshot> m_StartSnapshot;
    float m_SuspendThreshold = -80.0f;
    bool m_EnableSuspend = true;
    audio::mixer::AudioMixerConstant* m_Constant = nullptr;
    audio::mixer::AudioMixerMemory* m_Memory = nullptr;
    // The system the memory was built on: it is released on that system, even after a restart.
    FMOD::System* m_MemorySystem = nullptr;
    // Cleanup reaches dependent mixers; a stored routing loop must not bring it back here.
    bool m_InCleanup = false;
};
void RegisterClass_AudioMixer();
