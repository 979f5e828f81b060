/*
 * Runs an audio mixer on two structures from its own allocator: the constant, which describes
 * groups, snapshots and exposed parameters, and the memory, the running state made from it on the
 * kit's system. The constant is loaded by Transfer, handed in through SetConstant or built when
 * missing; EnsureValidRuntime makes the memory on first use. Since the memory depends on the
 * constant, it is destroyed first wherever the constant goes. Update advances the memory with the
 * frame time, while snapshot, parameter, mute and routing calls change it in between. Routing
 * between mixers and sources is refreshed through the audio manager.
 */
#include "Runtime/Audio/AudioMixer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioMixerSnapshot.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace audio
{
namespace mixer
{
MixerHeapAllocator::~MixerHeapAllocator()
{
    for (void* block : m_Blocks)
        std::free(block);
}

void* MixerHeapAllocator::Allocate(uint32_t size, uint32_t alignment)
{
    // Records hold 64-bit offsets: never less than 16-byte alignment.
    const size_t align = alignment > 16 ? alignment : 16;
    // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes at alignment 8
    // become 32 at 16. A size of 0 still asks for one unit, so null means only that the allocation
    // failed.
    const size_t rounded = (static_cast<size_t>(size) + align - 1) / align * align;
    void* block = std::aligned_alloc(align, rounded == 0 ? align : rounded);
    if (block != nullptr)
        m_Blocks.insert(block);
    return block;
}

void MixerHeapAllocator::Deallocate(void* pointer)
{
    // Erasing from the set first limits the free to blocks handed out here and not yet returned;
    // other pointers are ignored.
    if (pointer != nullptr && m_Blocks.erase(pointer) != 0)
        std::free(pointer);
}
} // namespace mixer
} // namespace audio

ORVANE_IMPLEMENT_OBJECT(AudioMixer, false)

void RegisterClass_AudioMixer()
{
    RegisterInitializeClassCallback(AudioMixer::kClassID, &AudioMixer::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- Life cycle ----

AudioMixer::AudioMixer(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Allocator(new audio::mixer::MixerHeapAllocator()), m_Snapshots(label)
{
}

AudioMixer::~AudioMixer()
{
    // After MainThreadCleanup this finds the constant and memory already null. The manager may be
    // gone by now, hence the pointer test.
    Cleanup();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioMixer(this);
}

void AudioMixer::Reset()
{
    Super::Reset();
    m_SuspendThreshold = -80.0f;
    m_EnableSuspend = true;
}

void AudioMixer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_StartSnapshot.IsNull() && !m_Snapshots.empty())
        m_StartSnapshot = m_Snapshots[0];
    // A threshold that is not a number would reach the idle detection as one.
    if (!std::isfinite(m_SuspendThreshold))
    {
        WarningString(Format("AudioMixer %s: the suspend threshold is not finite; -80 dB is used", GetName()).c_str());
        m_SuspendThreshold = -80.0f;
    }
}

void AudioMixer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioMixer(this);
}

void AudioMixer::MainThreadCleanup()
{
    Cleanup();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioMixer(this);
    Super::MainThreadCleanup();
}

// Destroying the memory needs the constant and the system it was made with, so this has to run
// before the constant is destroyed or replaced. The next use builds the memory again.
void AudioMixer::CleanupMemory()
{
    if (m_Memory == nullptr)
        return;
    if (m_Constant != nullptr && m_MemorySystem != nullptr)
        audio::mixer::DestroyAudioMixerMemory(m_Memory, *m_Constant, *m_MemorySystem, *m_Allocator);
    m_Memory = nullptr;
    m_MemorySystem = nullptr;
}

void AudioMixer::Cleanup()
{
    // Cleaning the dependent mixers can lead back here when the stored routing forms a loop; the
    // flag ends that recursion.
    if (m_InCleanup)
        return;
    m_InCleanup = true;
    CleanupMemory();
    audio::mixer::DestroyAudioMixerConstant(m_Constant, *m_Allocator);
    m_Constant = nullptr;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->CleanupDependentMixers(this);
    m_InCleanup = false;
}

// Takes ownership: the constant is later destroyed with m_Allocator, so it has to come from there.
// It must not be the one already held, which is destroyed before the new pointer is stored.
void AudioMixer::SetConstant(audio::mixer::AudioMixerConstant* constant)
{
    CleanupMemory();
    audio::mixer::DestroyAudioMixerConstant(m_Constant, *m_Allocator);
    m_Constant = constant;
}

// ---- Runtime ----

bool AudioMixer::AudioEnabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->IsAudioDisabled();
}

// Returns at once when the runtime exists and otherwise builds it step by step. A failed step
// leaves m_Memory null, so the next call tries again and reuses a constant that was already built.
bool AudioMixer::EnsureValidRuntime()
{
    if (!AudioEnabled())
        return false;
    if (m_Memory != nullptr)
        return true;
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    if (system == nullptr)
        return false;
    if (m_Constant == nullptr)
    {
        m_Constant = BuildMixerConstant();
        if (m_Constant == nullptr)
            return false;
    }
    m_Memory = audio::mixer::CreateAudioMixerMemory(*m_Constant, *system, *m_Allocator, GetInitialSnapshotIndex(),
                                                    m_EnableSuspend);
    if (m_Memory == nullptr)
        return false;
    // The memory and its system have to be set before the calls below: UpdateMuteSolo and
    // UpdateBypass ask for the runtime themselves and would otherwise start building it again
    // without end.
    m_MemorySystem = system;
    OnRuntimeChanged();
    UpdateMuteSolo();
    UpdateBypass();
    return true;
}

// Callers test AudioEnabled first, so disabled audio logs nothing and the error is kept for a
// runtime that could not be built.
bool AudioMixer::RuntimeOrError()
{
    if (EnsureValidRuntime())
        return true;
    ErrorString("Mixer is not initialized");
    return false;
}

AudioMixer* AudioMixer::OutputMixer() const
{
    AudioMixerGroup* output = m_OutputGroup;
    return output != nullptr ? static_cast<AudioMixer*>(output->GetAudioMixer()) : nullptr;
}

float AudioMixer::SuspendLevel(float thresholdDecibels)
{
    // 10^(t/10) as 2^(t/10 * log2(10)), with a quadratic for the fraction of the exponent.
    // The exponent is held inside the float range: a stored threshold of any size stays a level.
    const float y = std::clamp(thresholdDecibels * 0.1f * 3.322996f, -127.0f, 127.0f);
    // For -80 dB, y is about -26.584, so i is -27 and f about 0.416; the quadratic gives about
    // 1.339, and times 2^-27 that is about 1e-8. The two coefficients add up to 1, so the curve
    // reaches 2 at f = 1 and joins the next power without a step.
    const float i = std::floor(y);
    const float f = y - i;
    return (1.0f + 0.6822701f * f + 0.3177299f * f * f) * std::ldexp(1.0f, static_cast<int>(i));
}

void AudioMixer::Update(float deltaTime)
{
    if (!AudioEnabled() || !RuntimeOrError())
        return;
    // A frame time that is not a number would stall every transition for good.
    if (!std::isfinite(deltaTime) || deltaTime < 0.0f)
        deltaTime = 0.0f;
    const float level = m_EnableSuspend ? SuspendLevel(m_SuspendThreshold) : 0.0f;
    audio::mixer::UpdateAudioMixerMemory(*m_Constant, *m_Memory, deltaTime, *m_MemorySystem, level);
}

// Wakes this mixer and then each mixer its output leads through: with A routed into B and B into
// C, all three. Each runtime is built if needed; one that cannot be built ends the walk, and the
// mixers after it are not touched.
void AudioMixer::ResumeProcessing()
{
    // The chain cannot be longer than the mixers that exist; a stored cycle ends the walk.
    std::vector<AudioMixer*> seen;
    for (AudioMixer* mixer = this; mixer != nullptr; mixer = mixer->OutputMixer())
    {
        if (std::find(seen.begin(), seen.end(), mixer) != seen.end())
            return;
        seen.push_back(mixer);
        if (!AudioEnabled())
            return;
        if (!mixer->RuntimeOrError())
            return;
        audio::mixer::SetSuspended(*mixer->m_Memory, false);
    }
}

// ---- Snapshots ----

int AudioMixer::GetSnapshotIndex(const AudioMixerSnapshot& snapshot)
{
    // Snapshots are matched by name, and the result is usable as an index in each case: an unknown
    // name logs an error and gives 0, a missing constant gives 0 quietly.
    if (m_Constant == nullptr)
        return 0;
    const int index = audio::mixer::GetSnapshotIndex(*m_Constant, snapshot.GetName());
    if (index >= 0)
        return index;
    ErrorString(Format("Snapshot name does not exist: %s", snapshot.GetName()).c_str());
    return 0;
}

int AudioMixer::GetInitialSnapshotIndex()
{
    AudioMixerSnapshot* start = m_StartSnapshot;
    return start != nullptr ? GetSnapshotIndex(*start) : 0;
}

// The first snapshot with exactly this name wins. References that do not resolve are skipped, and
// no match gives a null reference; name itself must not be null.
PPtr<AudioMixerSnapshot> AudioMixer::FindSnapshotFromName(const char* name) const
{
    for (const PPtr<AudioMixerSnapshot>& entry : m_Snapshots)
        if (AudioMixerSnapshot* snapshot = entry)
            if (std::strcmp(snapshot->GetName(), name) == 0)
                return entry;
    return PPtr<AudioMixerSnapshot>();
}

void AudioMixer::TransitionToSnapshot(const PPtr<AudioMixerSnapshot>& snapshot, float time)
{
    if (!AudioEnabled() || !RuntimeOrError() || !AllowSnapshotTransitionsFromAPI())
        return;
    AudioMixerSnapshot* target = snapshot;
    if (target == nullptr)
        return;
    audio::mixer::TransitionToSnapshot(*m_Memory, GetSnapshotIndex(*target), std::isfinite(time) ? time : 0.0f);
    UpdateCurrentSnapshot(snapshot);
}

// Unlike TransitionToSnapshot, this does not ask AllowSnapshotTransitionsFromAPI, and the
// transition time is fixed at 0.
void AudioMixer::SetCurrentSnapshot(const PPtr<AudioMixerSnapshot>& snapshot)
{
    if (!AudioEnabled() || !RuntimeOrError())
        return;
    AudioMixerSnapshot* target = snapshot;
    if (target == nullptr)
        return;
    audio::mixer::TransitionToSnapshot(*m_Memory, GetSnapshotIndex(*target), 0.0f);
    UpdateCurrentSnapshot(snapshot);
}

void AudioMixer::SetWeightedMix(dynamic_array<PPtr<AudioMixerSnapshot>>& snapshots, const float* weights, float time)
{
    if (!AudioEnabled() || !RuntimeOrError() || !AllowSnapshotTransitionsFromAPI())
        return;
    // All names are resolved before the mix is touched, so one unknown name drops the whole call
    // and leaves the mix as it was. weights has to hold a value for each snapshot.
    std::vector<int> indices(snapshots.size());
    for (size_t i = 0; i < snapshots.size(); ++i)
    {
        AudioMixerSnapshot* snapshot = snapshots[i];
        const char* name = snapshot != nullptr ? snapshot->GetName() : "";
        indices[i] = audio::mixer::GetSnapshotIndex(*m_Constant, name);
        if (indices[i] < 0)
        {
            ErrorString(Format("Snapshot name does not exist: %s", name).c_str());
            return;
        }
    }
    audio::mixer::SetWeightedMix(*m_Constant, *m_Memory, indices.data(), weights, static_cast<int>(indices.size()),
                                 std::isfinite(time) ? time : 0.0f);
}

void AudioMixer::OnEnterPlayModePreStart()
{
    // Exposed values are cleared even with audio disabled, but no runtime is built just to clear
    // it. Doing this before the transition starts play from the start snapshot without values set
    // earlier.
    if (m_Memory != nullptr)
        audio::mixer::ClearExposedParameterValues(*m_Constant, *m_Memory);
    if (!AudioEnabled())
        return;
    if (!RuntimeOrError())
        return;
    AudioMixerSnapshot* start = m_StartSnapshot;
    audio::mixer::TransitionToSnapshot(*m_Memory, start != nullptr ? GetSnapshotIndex(*start) : 0, 0.0f);
    UpdateCurrentSnapshot(m_StartSnapshot);
}

void AudioMixer::OnExitPlayMode()
{
    if (m_Memory != nullptr)
        audio::mixer::ClearExposedParameterValues(*m_Constant, *m_Memory);
}

// ---- Exposed parameters ----

namespace
{
void WarnUnknownExposed(const char* name, int mixerID)
{
    DebugStringToFile(Format("Exposed name does not exist: %s", name).c_str(), 0, "", __LINE__, kLogModeScriptWarning,
                      mixerID);
}
} // namespace

bool AudioMixer::SetFloat(const char* name, float value)
{
    if (!AudioEnabled() || !RuntimeOrError() || !AllowSnapshotTransitionsFromAPI() || name == nullptr)
        return false;
    const int index = audio::mixer::GetExposedPropertyIndex(*m_Constant, name);
    if (index < 0)
    {
        WarnUnknownExposed(name, GetInstanceID());
        return false;
    }
    audio::mixer::SetExposedProperty(*m_Memory, index, value);
    return true;
}

bool AudioMixer::ClearFloat(const char* name)
{
    // Clearing is not held back by AllowSnapshotTransitionsFromAPI, as SetFloat is.
    if (!AudioEnabled() || !RuntimeOrError() || name == nullptr)
        return false;
    const int index = audio::mixer::GetExposedPropertyIndex(*m_Constant, name);
    if (index < 0)
    {
        WarnUnknownExposed(name, GetInstanceID());
        return false;
    }
    audio::mixer::ClearExposedProperty(*m_Memory, index);
    return true;
}

// On false, value is left unwritten. Negative infinity is the mark for unset: the script's own
// entry is tested first, then the value read back, so the mark is not handed out as a number.
bool AudioMixer::GetFloat(const char* name, float* value)
{
    if (value == nullptr || name == nullptr || !AudioEnabled() || !RuntimeOrError())
        return false;
    const int index = audio::mixer::GetExposedPropertyIndex(*m_Constant, name);
    if (index < 0)
    {
        WarnUnknownExposed(name, GetInstanceID());
        return false;
    }
    // A parameter no script has set (or one cleared) has no value of its own to report.
    if (m_Memory->exposedValues[index] == -std::numeric_limits<float>::infinity())
        return false;
    const float current = audio::mixer::GetExposedPropertyValue(*m_Memory, index);
    if (current == -std::numeric_limits<float>::infinity())
        return false;
    *value = current;
    return true;
}

// ---- Mute, solo and bypass ----

void AudioMixer::UpdateMuteSolo()
{
    if (!AudioEnabled() || !RuntimeOrError())
        return;
    // One solo anywhere switches the rule for the whole mixer: mute flags are then ignored and
    // solo flags alone count. Either flag also covers the groups below, which is why each group
    // looks up through its parents until it finds one.
    const audio::mixer::AudioMixerConstant& c = *m_Constant;
    bool anySolo = false;
    for (uint32_t g = 0; g < c.groupCount; ++g)
        anySolo = anySolo || c.groups[g].solo;
    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        // The walk up never takes more steps than there are groups.
        bool flagged = false;
        int32_t at = static_cast<int32_t>(g);
        for (uint32_t steps = 0; at >= 0 && static_cast<uint32_t>(at) < c.groupCount && steps <= c.groupCount; ++steps)
        {
            const audio::mixer::GroupConstant& group = c.groups[at];
            if (anySolo ? group.solo : group.mute)
            {
                flagged = true;
                break;
            }
            at = group.parentConstantIndex;
        }
        // Take groups 1 and 3 under group 0, and group 2 under 1. Mute on 1 mutes 1 and 2. Solo on
        // 1 flags the same two, but now they are the ones left unmuted, and 0 and 3 are muted.
        const bool muted = anySolo ? !flagged : flagged;
        audio::mixer::SetResultingMuteState(c, *m_Memory, static_cast<int>(g), muted);
    }
    // Muted groups hand out the mute group: everything routed into them looks again.
    ReassignAllChannelGroups();
}

void AudioMixer::UpdateBypass()
{
    if (!AudioEnabled() || !RuntimeOrError())
        return;
    audio::mixer::UpdateBypass(*m_Constant, *m_Memory);
}

// ---- Routing ----

FMOD::ChannelGroup* AudioMixer::GetFMODChannelGroup(const OrvaneGUID& groupID)
{
    // Builds the runtime on demand, so a mixer that outputs into this one can be routed before
    // this one's first Update.
    if (!AudioEnabled() || !RuntimeOrError())
        return nullptr;
    return audio::mixer::FindChannelGroup(*m_Constant, *m_Memory, groupID);
}

void AudioMixer::SetupGroups()
{
    if (!AudioEnabled() || !RuntimeOrError())
        return;
    // No output group leads quietly to the manager's group with effects and volume. A set output
    // group that yields no channel group, or that belongs to this mixer itself, leads there too,
    // but with an error.
    FMOD::ChannelGroup* target = nullptr;
    if (AudioMixerGroup* output = m_OutputGroup)
    {
        AudioMixer* mixer = output->GetAudioMixer();
        if (mixer != nullptr && mixer != this)
            target = mixer->GetFMODChannelGroup(output->GetGroupID());
        if (target == nullptr)
            ErrorString(
                Format("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", GetName())
                    .c_str());
    }
    if (target == nullptr)
        target = GetAudioManager().GetChannelGroup_FX_UseVolume();
    audio::mixer::AssignOutputGroup(*m_Constant, *m_Memory, target);
}

void AudioMixer::ReassignAllChannelGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    manager->OnMixerChanged();
}

// Tells whether routing mixer into group would close a loop, by following outputs from group. If B
// already outputs into A, trying A into B visits B, then A, and returns true. A null group, or a
// chain that ends, returns false, so clearing an output passes.
bool AudioMixer::CheckForCyclicReferences(AudioMixer* mixer, AudioMixerGroup* group)
{
    // Each step follows one mixer's output; more steps than loaded mixers means a loop that does
    // not pass through mixer, which is a cycle of its own.
    for (int steps = 0; mixer != nullptr && group != nullptr; ++steps)
    {
        AudioMixer* owner = group->GetAudioMixer();
        if (owner == mixer || steps > 1024)
            return true;
        if (owner == nullptr)
            return false;
        group = owner->m_OutputGroup;
    }
    return false;
}

void AudioMixer::SetOutputAudioMixerGroup(const PPtr<AudioMixerGroup>& group)
{
    if (!AudioEnabled() || group.GetInstanceID() == m_OutputGroup.GetInstanceID())
        return;
    // Tested before the new group is stored, so a refused change keeps the old output and routing.
    if (CheckForCyclicReferences(this, group))
    {
        ErrorString(Format("Cannot set Output Mixer for AudioMixer: %s, creates curcular routing.", GetName()).c_str());
        return;
    }
    m_OutputGroup = group;
    SetupGroups();
}

void AudioMixer::FindGroupsWithPartialPath(const char* path, dynamic_array<PPtr<AudioMixerGroup>>& groups)
{
    // Cleared before the first early return, so a failed search gives an empty list and not the
    // caller's old entries.
    groups.clear();
    if (path == nullptr || !AudioEnabled() || !RuntimeOrError())
        return;
    std::vector<OrvaneGUID> guids;
    // The constant knows groups only by GUID, so matching takes two steps: paths to GUIDs here,
    // then GUIDs to group objects from the master group down.
    audio::mixer::GetGroupGUIDsContainingSubString(*m_Constant, path, guids);
    AudioMixerGroup* master = m_MasterGroup;
    if (master == nullptr)
        return;
    std::vector<AudioMixerGroup*> found;
    master->GetGroupInGUIDListRecursive(guids, found);
    for (AudioMixerGroup* group : found)
        groups.push_back(PPtr<AudioMixerGroup>(group));
}

// ---- Stored form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void AudioMixer::Transfer(TransferFunction& transfer)
{
    // Reading and writing share this body, so the order of these calls is the stored order;
    // changing it changes the format for both.
    Super::Transfer(transfer);
    transfer.Transfer(m_OutputGroup, "m_OutputGroup");
    transfer.Transfer(m_MasterGroup, "m_MasterGroup");
    transfer.Transfer(m_Snapshots, "m_Snapshots");
    transfer.Transfer(m_StartSnapshot, "m_StartSnapshot");
    transfer.Transfer(m_SuspendThreshold, "m_SuspendThreshold");
    transfer.Transfer(m_EnableSuspend, "m_EnableSuspend");
    transfer.Align();
    // The constant holds no references.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        using namespace audio::mixer;
        // The constant's transfer gets the mixer's allocator as user data, so its blocks belong to
        // the allocator that later frees them. The outer value is put back at the end for the
        // caller.
        void* outerUserData = transfer.GetUserData();
        transfer.SetUserData(m_Allocator.get());
        if constexpr (TransferFunction::IsReading())
        {
            // The memory was built from the constant being replaced.
            CleanupMemory();
            DestroyAudioMixerConstant(m_Constant, *m_Allocator);
            m_Constant = CreateAudioMixerConstant(*m_Allocator);
            if (m_Constant != nullptr)
            {
                transfer.Transfer(*m_Constant, "m_MixerConstant");
                // A loaded constant that fails the check is dropped, and with m_Constant null
                // EnsureValidRuntime builds one instead of running on bad indices.
                if (!CheckAudioMixerConstant(m_Constant))
                {
                    DestroyAudioMixerConstant(m_Constant, *m_Allocator);
                    m_Constant = nullptr;
                }
            }
        }
        else
        {
            // Without a constant an empty one is transferred, so the field keeps its place in the
            // data. Only real writing tries to build one first; other passes that do not read
            // leave the mixer unchanged.
            AudioMixerConstant empty{};
            if (m_Constant == nullptr && TransferFunction::IsWriting())
            {
                m_Constant = BuildMixerConstant();
                if (m_Constant == nullptr)
                    ErrorString(
                        Format("Unable to generate valid runtime data for serialization of AudioMixer: %s.", GetName())
                            .c_str());
            }
            transfer.Transfer(m_Constant != nullptr ? *m_Constant : empty, "m_MixerConstant");
        }
        transfer.Align();
        transfer.SetUserData(outerUserData);
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioMixer)
