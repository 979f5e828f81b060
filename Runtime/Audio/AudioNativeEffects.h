#pragma once
// Native audio effects: the definition record an effect is written against (the engine's own
// mixer units use it too), the per-instance state its callbacks receive, and the engine's
// wrapper that turns a definition into kit DSP units. The list of registered plug-in effects
// is empty until plug-ins can be loaded.
#include "Platform/Audio/AudioKit.h"

#include <cstdint>
#include <string>
#include <vector>

struct OrvaneAudioEffectState;

using OrvaneAudioEffect_CreateCallback = int (*)(OrvaneAudioEffectState* state);
using OrvaneAudioEffect_ReleaseCallback = int (*)(OrvaneAudioEffectState* state);
using OrvaneAudioEffect_ResetCallback = int (*)(OrvaneAudioEffectState* state);
using OrvaneAudioEffect_ProcessCallback = int (*)(OrvaneAudioEffectState* state, float* in, float* out,
                                                  unsigned int length, int inChannels, int outChannels);
using OrvaneAudioEffect_SetPositionCallback = int (*)(OrvaneAudioEffectState* state, unsigned int position);
using OrvaneAudioEffect_SetFloatParameterCallback = int (*)(OrvaneAudioEffectState* state, int index, float value);
using OrvaneAudioEffect_GetFloatParameterCallback = int (*)(OrvaneAudioEffectState* state, int index, float* value,
                                                            char* text);
using OrvaneAudioEffect_GetFloatBufferCallback = int (*)(OrvaneAudioEffectState* state, const char* name, float* buffer,
                                                         int count);

// Sizes plug-ins announce in their records: those of the records below on this host.
enum : uint32_t
{
    kAudioEffectDefinitionSize = 136,
    kAudioEffectParameterDefinitionSize = 64,
    kAudioEffectHostApiVersion = 0x10300,
};

enum : uint64_t
{
    kAudioEffectDefinitionFlags_IsSideChainTarget = 1u << 0,
    kAudioEffectDefinitionFlags_IsSpatializer = 1u << 1,
};

// Effect-state flags.
enum : uint32_t
{
    kAudioEffectStateFlags_IsPlaying = 1u << 0,
    kAudioEffectStateFlags_IsPaused = 1u << 1,
    kAudioEffectStateFlags_IsMuted = 1u << 2,
    kAudioEffectStateFlags_IsSideChainTarget = 1u << 3,
};

struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultValue;
    float displayScale;
    float displayExponent;
};

struct OrvaneAudioEffectDefinition
{
    uint32_t structSize;      // kAudioEffectDefinitionSize
    uint32_t paramStructSize; // kAudioEffectParameterDefinitionSize
    uint32_t apiVersion;
    uint32_t pluginVersion;
    uint32_t channels;
    uint32_t numParameters;
    uint64_t flags;
    char name[32];
    OrvaneAudioEffect_CreateCallback create;
    OrvaneAudioEffect_ReleaseCallback release;
    OrvaneAudioEffect_ResetCallback reset;
    OrvaneAudioEffect_ProcessCallback process;
    OrvaneAudioEffect_SetPositionCallback setPosition;
    AudioEffectParameterDefinition* paramDefs;
    OrvaneAudioEffect_SetFloatParameterCallback setFloatParameter;
    OrvaneAudioEffect_GetFloatParameterCallback getFloatParameter;
    OrvaneAudioEffect_GetFloatBufferCallback getFloatBuffer;
};
static_assert(sizeof(OrvaneAudioEffectDefinition) == kAudioEffectDefinitionSize);
static_assert(sizeof(AudioEffectParameterDefinition) == kAudioEffectParameterDefinitionSize);

struct AudioEffectInternalDescription;
class AudioEffectInternalDefinition;

// A spatializer's own distance attenuation: given the distance and the engine's attenuation, 0
// with *attenuationOut set replaces the engine's value.
using OrvaneAudioEffect_DistanceAttenuationCallback = int (*)(OrvaneAudioEffectState* state, float distanceIn,
                                                              float attenuationIn, float* attenuationOut);

// Filled by the audio source for spatializers; both matrices start as the identity.
struct OrvaneAudioSpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    OrvaneAudioEffect_DistanceAttenuationCallback distanceAttenuationCallback;
};

// What an effect's callbacks receive. The first part is what plug-ins see; the engine keeps the
// instance links, the description and its kit unit after it.
struct OrvaneAudioEffectState
{
    uint32_t structSize;
    uint32_t sampleRate;    // output rate, refreshed before every callback
    uint64_t currentTick;   // the host block's tick, refreshed before every callback
    uint64_t previousTick;  // currentTick of the previous block
    float* sideChainBuffer; // or null
    void* effectData;
    uint32_t flags;
    void* hostBlock; // the master DSP's host record
    OrvaneAudioSpatializerData* spatializerData;
    uint32_t dspBufferSize;
    uint32_t hostApiVersion;
    uint8_t reserved[28];

    OrvaneAudioEffectState* previous;
    OrvaneAudioEffectState* next;
    AudioEffectInternalDescription* description;
    FMOD::DSP* dsp;
};

// The kit description and a private copy of the plug-in's definition, shared by the definition
// and every instance made from it; the last reference frees it.
struct AudioEffectInternalDescription
{
    FMOD_DSP_DESCRIPTION kitDescription;
    OrvaneAudioEffectDefinition definition; // its paramDefs point into parameters
    std::vector<AudioEffectParameterDefinition> parameters;
    std::vector<std::string> parameterDescriptions;
    int referenceCount = 0;
};

// A counted reference to a description.
class AudioEffectInternalDescriptionPtr
{
public:
    AudioEffectInternalDescriptionPtr() = default;
    explicit AudioEffectInternalDescriptionPtr(AudioEffectInternalDescription* description) { Assign(description); }
    ~AudioEffectInternalDescriptionPtr() { Assign(nullptr); }
    AudioEffectInternalDescriptionPtr(const AudioEffectInternalDescriptionPtr&) = delete;
    AudioEffectInternalDescriptionPtr& operator=(const AudioEffectInternalDescriptionPtr&) = delete;
    void Assign(AudioEffectInternalDescription* description);
    AudioEffectInternalDescription* Get() const { return m_Description; }

private:
    AudioEffectInternalDescription* m_Description = nullptr;
};
// Takes and drops references held in raw pointers (the states'); the last drop frees.
void RetainAudioEffectDescription(AudioEffectInternalDescription* description);
void ReleaseAudioEffectDescription(AudioEffectInternalDescription* description);

class AudioEffectInternalDefinition
{
public:
    // Copies the record and its parameter definitions: the definition need not outlive this.
    // With trackInstances the instances made are released when the definition goes.
    explicit AudioEffectInternalDefinition(const OrvaneAudioEffectDefinition& definition, bool trackInstances = false);
    ~AudioEffectInternalDefinition();
    AudioEffectInternalDefinition(const AudioEffectInternalDefinition&) = delete;
    AudioEffectInternalDefinition& operator=(const AudioEffectInternalDefinition&) = delete;

    // A kit unit running the definition's callbacks with a fresh state (effect data and side
    // chain from the arguments); null when the kit refuses it or the create callback fails.
    FMOD::DSP* CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer,
                         OrvaneAudioSpatializerData** spatializerDataOut = nullptr) const;

    const OrvaneAudioEffectDefinition& GetDefinition() const { return m_Description.Get()->definition; }
    const char* GetName() const { return GetDefinition().name; }
    bool IsSideChainTarget() const
    {
        return (GetDefinition().flags & kAudioEffectDefinitionFlags_IsSideChainTarget) != 0;
    }
    bool IsSpatializer() const { return (GetDefinition().flags & kAudioEffectDefinitionFlags_IsSpatializer) != 0; }
    // Live tracked instances.
    int GetInstanceCount() const;
    // What the kit runs: the forwarding callbacks.
    const FMOD_DSP_DESCRIPTION& GetKitDescription() const { return m_Description.Get()->kitDescription; }

    bool m_Failed = false;
    bool m_Present = true;
    int dspType = 0;

private:
    AudioEffectInternalDescriptionPtr m_Description;
    OrvaneAudioEffectState* m_Instances = nullptr; // sentinel, when tracked
};

// A definition record of the announced sizes with a name and a process callback, nothing else.
OrvaneAudioEffectDefinition MakeEffectDefinition(const char* name, OrvaneAudioEffect_ProcessCallback process);

// Whether a plug-in's record can be read: its announced sizes are ours, its name ends within
// its field, and its parameter table is present for the count it gives (at most 256).
bool IsUsableEffectDefinition(const OrvaneAudioEffectDefinition& definition);

// The audio manager's list after refreshing it from the registered plug-ins: new effects are
// appended, those no plug-in offers any more are destroyed (the last takes their place).
AudioEffectInternalDefinition** GetAudioEffectDefinitions(int* count);
// Refreshes the list and appends its spatializers in list order.
void GetAudioSpatializerDefinitions(std::vector<AudioEffectInternalDefinition*>& out);
