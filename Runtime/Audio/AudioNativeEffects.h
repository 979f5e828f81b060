#pragma once
// Native audio effects: the definition record an effect is written against (the engine's own
// mixer units use it too), the per-instance state its callbacks receive, and the engine's
// wrapper that turns a definition into kit DSP units. The list of registered plug-in effects
// is empty until plug-ins can be loaded.
#include "Platform/Audio/AudioKit.h"

#include <cstdint>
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

// Sizes plug-ins announce in their records.
enum : uint32_t
{
    kAudioEffectDefinitionSize = 100,
    kAudioEffectParameterDefinitionSize = 56,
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

class AudioEffectInternalDefinition;

// What an effect's callbacks receive. The first part is what plug-ins see; the engine keeps the
// callbacks of the definition the instance was made from and its kit unit after it.
struct OrvaneAudioEffectState
{
    uint32_t structSize;
    uint32_t sampleRate; // output rate
    uint64_t currentTick;
    uint64_t previousTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    uint32_t dspBufferSize;
    uint32_t hostApiVersion;

    OrvaneAudioEffectDefinition definition;
    FMOD::DSP* dsp;
};

class AudioEffectInternalDefinition
{
public:
    // Copies the record and its parameter definitions: the definition need not outlive this.
    explicit AudioEffectInternalDefinition(const OrvaneAudioEffectDefinition& definition);

    // A kit unit running the definition's callbacks with a fresh state (effect data and side
    // chain from the arguments); null when the kit refuses it or the create callback fails.
    // Units are independent of this object once made.
    FMOD::DSP* CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer,
                         void** spatializerDataOut = nullptr) const;

    const OrvaneAudioEffectDefinition& GetDefinition() const { return m_Definition; }
    const char* GetName() const { return m_Definition.name; }
    bool IsSideChainTarget() const { return (m_Definition.flags & kAudioEffectDefinitionFlags_IsSideChainTarget) != 0; }

    bool m_Failed = false;
    bool m_Present = true;
    int dspType = 0;

private:
    OrvaneAudioEffectDefinition m_Definition;
    std::vector<AudioEffectParameterDefinition> m_Parameters;
};

// A definition record of the announced sizes with a name and a process callback, nothing else.
OrvaneAudioEffectDefinition MakeEffectDefinition(const char* name, OrvaneAudioEffect_ProcessCallback process);

// The registered plug-in effect definitions; none until plug-ins are loaded.
AudioEffectInternalDefinition** GetAudioEffectDefinitions(int* count);
