#include "Runtime/Audio/AudioNativeEffects.h"

#include "Runtime/Audio/AudioMeasurement.h"

#include <cmath>
#include <cstdio>
#include <cstring>

float AudioMeasurement_GetTimeConstant(float accuracy, float sampleCount)
{
    if (!(sampleCount > 0.0f))
        return 1.0f;
    return 1.0f - std::pow(1.0f - accuracy, 1.0f / sampleCount);
}

namespace
{
constexpr uint32_t kEffectStateVisibleSize = 80;
constexpr uint32_t kHostApiVersion = 0x10300;

// The engine state is the unit's user data; a unit whose state is gone answers "invalid handle".
OrvaneAudioEffectState* StateOf(FMOD_DSP_STATE* kitState, FMOD_RESULT* result)
{
    void* userData = nullptr;
    *result = kitState->instance->getUserData(&userData);
    if (*result == FMOD_OK && userData == nullptr)
        *result = FMOD_ERR_INVALID_HANDLE;
    return static_cast<OrvaneAudioEffectState*>(userData);
}

FMOD_RESULT FromEffect(int result)
{
    return result == 0 ? FMOD_OK : FMOD_ERR_UNSUPPORTED;
}

FMOD_RESULT InternalCreate(FMOD_DSP_STATE* kitState)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    state->dsp = kitState->instance;
    kitState->plugindata = state;
    return state->definition.create != nullptr ? FromEffect(state->definition.create(state)) : FMOD_OK;
}

FMOD_RESULT InternalRelease(FMOD_DSP_STATE* kitState)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    kitState->instance->setUserData(nullptr);
    kitState->plugindata = nullptr;
    if (state->definition.release != nullptr)
        result = FromEffect(state->definition.release(state));
    delete state;
    return result;
}

FMOD_RESULT InternalRead(FMOD_DSP_STATE* kitState, float* in, float* out, unsigned int length, int inChannels,
                         int outChannels)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    state->previousTick = state->currentTick;
    state->currentTick += length;
    if (state->definition.process == nullptr)
    {
        std::memcpy(out, in, sizeof(float) * length * static_cast<size_t>(outChannels));
        return FMOD_OK;
    }
    return FromEffect(state->definition.process(state, in, out, length, inChannels, outChannels));
}

FMOD_RESULT InternalSetParameter(FMOD_DSP_STATE* kitState, int index, float value)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    return state->definition.setFloatParameter != nullptr
               ? FromEffect(state->definition.setFloatParameter(state, index, value))
               : FMOD_OK;
}

FMOD_RESULT InternalGetFloatBuffer(FMOD_DSP_STATE* kitState, const char* name, float* buffer, int count)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    return state->definition.getFloatBuffer != nullptr
               ? FromEffect(state->definition.getFloatBuffer(state, name, buffer, count))
               : FMOD_ERR_UNSUPPORTED;
}
} // namespace

AudioEffectInternalDefinition::AudioEffectInternalDefinition(const OrvaneAudioEffectDefinition& definition)
    : m_Definition(definition)
{
    m_Definition.name[sizeof(m_Definition.name) - 1] = '\0';
    if (definition.paramDefs != nullptr)
        m_Parameters.assign(definition.paramDefs, definition.paramDefs + definition.numParameters);
    else
        m_Definition.numParameters = 0;
    m_Definition.paramDefs = m_Parameters.empty() ? nullptr : m_Parameters.data();
}

FMOD::DSP* AudioEffectInternalDefinition::CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer,
                                                    void** spatializerDataOut) const
{
    if (spatializerDataOut != nullptr)
        *spatializerDataOut = nullptr;
    if (system == nullptr)
        return nullptr;
    if (dspType != 0)
    {
        FMOD::DSP* dsp = nullptr;
        return system->createDSPByType(static_cast<FMOD_DSP_TYPE>(dspType), &dsp) == FMOD_OK ? dsp : nullptr;
    }
    OrvaneAudioEffectState* state = new OrvaneAudioEffectState{};
    state->structSize = kEffectStateVisibleSize;
    int rate = 48000;
    system->getSoftwareFormat(&rate, nullptr, nullptr);
    unsigned int bufferLength = 1024;
    system->getDSPBufferSize(&bufferLength, nullptr);
    state->sampleRate = static_cast<uint32_t>(rate > 0 ? rate : 48000);
    state->dspBufferSize = bufferLength;
    state->hostApiVersion = kHostApiVersion;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    if (IsSideChainTarget())
        state->flags |= kAudioEffectStateFlags_IsSideChainTarget;
    state->definition = m_Definition;
    state->definition.paramDefs = nullptr;

    FMOD_DSP_DESCRIPTION description{};
    std::snprintf(description.name, sizeof(description.name), "%s", m_Definition.name);
    description.numparameters = static_cast<int>(m_Definition.numParameters);
    description.create = &InternalCreate;
    description.release = &InternalRelease;
    description.read = &InternalRead;
    description.setparameter = &InternalSetParameter;
    description.getfloatbuffer = &InternalGetFloatBuffer;
    description.userdata = state;
    FMOD::DSP* dsp = nullptr;
    if (system->createDSP(&description, &dsp) != FMOD_OK || dsp == nullptr)
    {
        // A unit that was never made runs no release callback; the state is ours to free.
        delete state;
        return nullptr;
    }
    return dsp;
}

OrvaneAudioEffectDefinition MakeEffectDefinition(const char* name, OrvaneAudioEffect_ProcessCallback process)
{
    OrvaneAudioEffectDefinition definition{};
    definition.structSize = kAudioEffectDefinitionSize;
    definition.paramStructSize = kAudioEffectParameterDefinitionSize;
    std::snprintf(definition.name, sizeof(definition.name), "%s", name);
    definition.process = process;
    return definition;
}

AudioEffectInternalDefinition** GetAudioEffectDefinitions(int* count)
{
    if (count != nullptr)
        *count = 0;
    return nullptr;
}
