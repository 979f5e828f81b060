#pragma once
// The mixer constant (the compiled description of one mixer: groups, effects, snapshots and
// exposed parameters) and the runtime that turns it into kit channel groups and effect units and
// moves its parameters every frame. Everything here runs on the main thread; the effect units
// run on the kit's mixer thread and read the values shared through ChannelGroupData and the
// effect records.
#include "Platform/Audio/AudioKit.h"
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/Utilities/OrvaneGUID.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class AudioEffectInternalDefinition;

namespace audio
{
namespace mixer
{
enum : uint32_t
{
    kNoIndex = 0xFFFFFFFFu
};

// Effect types of the constant: the mixer's own units are negative, kit units 1..999, plug-ins
// from 1000 (named in the plugin name buffer from that number on).
enum EffectType : int
{
    kEffectDuckVolume = -5,
    kEffectReceive = -4,
    kEffectSend = -3,
    kEffectEmbeddedFader = -2,
    kEffectFirstPlugin = 1000,
};

struct GroupConstant
{
    int32_t parentConstantIndex;
    uint32_t volumeIndex;
    uint32_t pitchIndex;
    bool mute;
    bool solo;
    bool bypassEffects;

    static const char* GetTypeString() { return "GroupConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct EffectConstant
{
    int32_t type;
    uint32_t groupConstantIndex;
    uint32_t sendTargetEffectIndex;
    uint32_t wetMixLevelIndex;
    uint32_t prevEffectIndex;
    bool bypass;
    uint32_t parameterIndicesCount;
    OffsetPtr<uint32_t> parameterIndices;

    static const char* GetTypeString() { return "EffectConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SnapshotConstant
{
    uint32_t nameHash;
    uint32_t valueCount;
    OffsetPtr<float> values;
    uint32_t transitionCount;
    OffsetPtr<uint32_t> transitionTypes;
    OffsetPtr<uint32_t> transitionIndices;

    static const char* GetTypeString() { return "SnapshotConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AudioMixerConstant
{
    uint32_t groupCount;
    OffsetPtr<GroupConstant> groups;
    OffsetPtr<OrvaneGUID> groupGUIDs;

    uint32_t effectCount;
    OffsetPtr<EffectConstant> effects;
    OffsetPtr<OrvaneGUID> effectGUIDs;

    uint32_t numSideChainBuffers;

    uint32_t snapshotCount;
    OffsetPtr<SnapshotConstant> snapshots;
    OffsetPtr<OrvaneGUID> snapshotGUIDs;

    uint32_t groupNameBufferSize;
    OffsetPtr<char> groupNameBuffer;
    uint32_t snapshotNameBufferSize;
    OffsetPtr<char> snapshotNameBuffer;
    uint32_t pluginEffectNameBufferSize;
    OffsetPtr<char> pluginEffectNameBuffer;

    uint32_t numExposedParameters;
    OffsetPtr<uint32_t> exposedParameterNames;
    OffsetPtr<uint32_t> exposedParameterIndices;

    static const char* GetTypeString() { return "AudioMixerConstant"; }
    // Readers take the allocator for the arrays from the transfer's user data.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A zeroed constant from the allocator (null without memory).
AudioMixerConstant* CreateAudioMixerConstant(torvik::memory::Allocator& allocator);
// Frees every array and the constant (null allowed).
void DestroyAudioMixerConstant(AudioMixerConstant* constant, torvik::memory::Allocator& allocator);

// The first fault of a constant, or the empty string when every index, count and name buffer is
// usable by the runtime.
std::string ValidateAudioMixerConstant(const AudioMixerConstant& constant);
// Validates and logs "AudioMixer: invalid mixer constant (%s)" with the fault; true when valid.
bool CheckAudioMixerConstant(const AudioMixerConstant* constant);

// Shared with the fader and meter unit on the mixer thread: every field a relaxed atomic.
struct ChannelGroupData
{
    enum : int
    {
        kApplyGain = 1 << 0,
        kMeter = 1 << 1,
        kDetectIdle = 1 << 2,
    };
    struct ChannelMeter
    {
        std::atomic<float> level;
        std::atomic<float> levelPeak;
        std::atomic<float> meanSquare;
        std::atomic<float> meanSquarePeak;
        std::atomic<int> levelHold;
        std::atomic<int> meanSquareHold;
    };

    std::atomic<float> targetGain;
    std::atomic<float> currentGain;
    std::atomic<float> meanSquareCoefficient;
    std::atomic<float> levelReleaseFactor;
    std::atomic<float> peakDecayFactor;
    std::atomic<float> idleEnvelope;
    std::atomic<int> peakHoldLength;
    std::atomic<int> flags;
    std::atomic<int> idleCountdown;
    ChannelMeter meters[8];
    std::atomic<float> maxLevel;
    std::atomic<float> maxLevelPeak;
    std::atomic<float> maxMeanSquare;
    std::atomic<float> maxMeanSquarePeak;

    void Zero();
    float Get(const std::atomic<float>& v) const { return v.load(std::memory_order_relaxed); }
    static void Set(std::atomic<float>& v, float value) { v.store(value, std::memory_order_relaxed); }
    int Flags() const { return flags.load(std::memory_order_relaxed); }
    void SetFlag(int flag, bool on)
    {
        const int now = Flags();
        flags.store(on ? (now | flag) : (now & ~flag), std::memory_order_relaxed);
    }
};

void SetupChannelGroupData(ChannelGroupData& data, int sampleRate);

// Per effect: written by the update, read by the units on the mixer thread.
struct EffectMemory
{
    FMOD::DSP* dsp;
    FMOD::DSPConnection* wetConnection;
    FMOD::DSPConnection* dryConnection;
    std::atomic<float> wetLevel;
    std::atomic<float> sendLevel;
    float* sideChainBuffer; // what a receiving unit reads
    float* sideChainWrite;  // where sends to it add
};

struct AudioMixerMemory
{
    FMOD::ChannelGroup** groupChannelGroups;
    FMOD::DSP** groupMeterUnits;
    ChannelGroupData* embeddedFaderData;
    ChannelGroupData* groupFaderData;
    EffectMemory* effects;
    uint32_t parameterCount;
    float* transitionStartValues;
    float* currentValues;
    float* previousValues;
    uint8_t* changedFlags;
    float* exposedValues;
    float transitionProgress;
    float transitionDuration;
    float* weightedMixTargetValues;
    bool weightedMixActive;
    int currentSnapshotIndex;
    uint8_t* resultingMuteStates;
    FMOD::ChannelGroup* muteGroup;
    // Two halves: sends add into the first during a block; at the start of the next the kit
    // copies it to the second, which the receiving units read, and clears it.
    float* sideChainBlock;
    uint32_t sideChainBlockFloats;
    const AudioMixerConstant* constant;
    int outputSampleRate; // the kit's, for the idle countdown of SetSuspended
};

// Decibels to linear gain: 0 at or below -80 dB, otherwise a fast approximation of 10^(dB/20).
float DecibelsToGain(float dB);
// Interpolation of a parameter from s to e at progress t (types 0..5; others give 0).
float Interpolate(uint32_t type, float s, float e, float t);

// Null, and nothing built, when the constant is refused (the mixer stays silent).
AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System& system,
                                         torvik::memory::Allocator& allocator, int startSnapshotIndex,
                                         bool suspendWhenIdle);
void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, float deltaTime,
                            FMOD::System& system, float idleThreshold);
void DestroyAudioMixerMemory(AudioMixerMemory* memory, const AudioMixerConstant& constant, FMOD::System& system,
                             torvik::memory::Allocator& allocator);

void TransitionToSnapshot(AudioMixerMemory& memory, int snapshotIndex, float duration);
void SetWeightedMix(const AudioMixerConstant& constant, AudioMixerMemory& memory, const int* snapshotIndices,
                    const float* weights, int count, float duration);
int GetSnapshotIndex(const AudioMixerConstant& constant, const char* name);
int GetExposedPropertyIndex(const AudioMixerConstant& constant, const char* name);
void SetExposedProperty(AudioMixerMemory& memory, int index, float value);
void ClearExposedProperty(AudioMixerMemory& memory, int index);
float GetExposedPropertyValue(const AudioMixerMemory& memory, int index);
void ClearExposedParameterValues(const AudioMixerConstant& constant, AudioMixerMemory& memory);
int FindGroupIndex(const AudioMixerConstant& constant, const OrvaneGUID& guid);
FMOD::ChannelGroup* FindChannelGroup(const AudioMixerConstant& constant, const AudioMixerMemory& memory,
                                     const OrvaneGUID& guid);
void GetGroupGUIDsContainingSubString(const AudioMixerConstant& constant, const char* text,
                                      std::vector<OrvaneGUID>& guids);
void AssignOutputGroup(const AudioMixerConstant& constant, AudioMixerMemory& memory, FMOD::ChannelGroup* output);
void SetResultingMuteState(const AudioMixerConstant& constant, AudioMixerMemory& memory, int groupIndex, bool mute);
void UpdateBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory);
void SetSuspended(AudioMixerMemory& memory, bool suspend);
bool IsAnyChannelPlaying(FMOD::ChannelGroup* group);
const AudioEffectInternalDefinition* FindAudioEffectDefinition(const AudioMixerConstant& constant, int effectIndex);
// Entry (type - 1000) of the plugin name buffer; "" when there is none.
const char* GetEffectName(const AudioMixerConstant& constant, int effectType);
} // namespace mixer
} // namespace audio
