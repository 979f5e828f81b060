/*
 * Turns effect definition records into kit DSP units and keeps the audio manager's list of plug-in
 * effects current. A definition holds a shared description with a private copy of the record and
 * the forwarding callbacks. CreateDSP allocates a state and passes it to the kit as user data,
 * from which the forwarders fetch it back to call the effect. A state holds a counted reference to
 * the description and, when tracked, sits in a ring that the definition's destructor walks to
 * release the units. The time-constant helpers at the top are independent of all this.
 */
#include "Runtime/Audio/AudioNativeEffects.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMeasurement.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// log2 of a positive normal float: the exponent, plus the mantissa's logarithm from an odd
// series in (m - 1) / (m + 1) with m kept within [sqrt(1/2), sqrt(2)). Branch-free, so that four
// lanes run as one vector.
inline float FastLog2(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    // Subtracting the bits of sqrt(1/2) puts mantissas above sqrt(2) into the next exponent.
    const uint32_t shifted = bits - 0x3F3504F3u;
    // The signed shift rounds down, so inputs below sqrt(1/2) get negative exponents. For 1.5 the
    // exponent is 1 and m becomes 0.75, giving 1 - 0.415 = 0.585; for 0.5 it is -1 with m = 1.
    const int exponent = static_cast<int>(shifted) >> 23;
    const uint32_t mantissaBits = bits - (static_cast<uint32_t>(exponent) << 23);
    float m;
    std::memcpy(&m, &mantissaBits, sizeof(m));
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float series = s * (2.0f + s2 * (2.0f / 3.0f + s2 * (2.0f / 5.0f + s2 * (2.0f / 7.0f))));
    // The series yields a natural logarithm; the factor 1/ln 2 converts it to base 2 before the
    // exponent is added.
    return static_cast<float>(exponent) + series * 1.44269504f;
}

// 2^y for y in [-126, 0]: the integer part into the exponent, the fraction in [-1/2, 1/2] from
// its series.
inline float FastExp2(float y)
{
    // Clamping keeps the biased exponent below at 1 or more, the smallest that still encodes a
    // normal float. Inputs under the limit return 0 at the end, whatever was computed here.
    const float clamped = y < -126.0f ? -126.0f : y;
    // The cast truncates towards zero, so for negative input subtracting one half first gives the
    // nearest integer: -2.7 becomes -3.2 and then -3, leaving a fraction of 0.3.
    const float whole = static_cast<float>(static_cast<int>(clamped - 0.5f));
    const float rounded = clamped - whole > 0.5f ? whole + 1.0f : whole;
    const float t = (clamped - rounded) * 0.69314718f;
    const float fraction =
        1.0f + t * (1.0f + t * (0.5f + t * (1.0f / 6.0f + t * (1.0f / 24.0f + t * (1.0f / 120.0f + t / 720.0f)))));
    const uint32_t bits = static_cast<uint32_t>(static_cast<int>(rounded) + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof(scale));
    return y < -126.0f ? 0.0f : fraction * scale;
}
} // namespace

// Computes 1 - (1 - accuracy)^(1 / sampleCount), the per-sample coefficient with which a one-pole
// smoother covers the share "accuracy" of a step in sampleCount samples. Accuracy 0.75 over 2
// samples gives 1 - 0.25^(1/2) = 0.5: half the gap remains after one sample, a quarter after two.
// A count of zero or less, or an accuracy of 1 or more, gives 1; otherwise an accuracy of 0 or
// less gives 0.
void AudioMeasurement_GetTimeConstants4(const float* accuracy, const float* sampleCount, float* out)
{
    // Four independent lanes: the special cases are selected after the arithmetic, so the
    // compiler keeps the lanes in one vector.
    for (int i = 0; i < 4; ++i)
    {
        const float remaining = 1.0f - accuracy[i];
        const bool counted = sampleCount[i] > 0.0f;
        // Bounded on both sides for the helpers: the smallest normal float keeps the logarithm's
        // input valid, and the cap of 1 keeps the logarithm at or below zero, as FastExp2
        // requires.
        const float safeRemaining =
            remaining > 1.17549435e-38f ? (remaining < 1.0f ? remaining : 1.0f) : 1.17549435e-38f;
        const float power = FastExp2(FastLog2(safeRemaining) / (counted ? sampleCount[i] : 1.0f));
        const float value = remaining < 1.0f ? 1.0f - power : 0.0f;
        out[i] = counted && remaining > 0.0f ? value : 1.0f;
    }
}

// Runs the four-lane version on copies of one input, so scalar and vector callers get the same
// approximation.
float AudioMeasurement_GetTimeConstant(float accuracy, float sampleCount)
{
    const float accuracies[4] = {accuracy, accuracy, accuracy, accuracy};
    const float counts[4] = {sampleCount, sampleCount, sampleCount, sampleCount};
    float out[4];
    AudioMeasurement_GetTimeConstants4(accuracies, counts, out);
    return out[0];
}

namespace
{
// Written to structSize in new states. It is less than the whole record, whose instance links,
// description and unit lie beyond this size.
constexpr uint32_t kEffectStateVisibleSize = 80;
// BuildDescription clamps to this limit, while IsUsableEffectDefinition refuses a plug-in record
// that exceeds it.
constexpr uint32_t kMaxEffectParameters = 256;

// Leaves the state linked to itself, so unlinking an untracked or already unlinked state changes
// nothing.
void Unlink(OrvaneAudioEffectState* state)
{
    state->previous->next = state->next;
    state->next->previous = state->previous;
    state->previous = state->next = state;
}

// Copies the host block's view into the state before each callback.
void Refresh(OrvaneAudioEffectState* state)
{
    const AudioMasterDSPInternal& host = g_AudioMasterDSPInternal;
    // The two low bits, playing and paused, come from the host; the others, such as the side-chain
    // flag set by CreateDSP, survive. State flags 1001 with host bits 10 become 1010 in binary.
    state->flags = (state->flags & ~3u) | (host.flags.load(std::memory_order_relaxed) & 3u);
    state->currentTick = host.dspTick.load(std::memory_order_relaxed);
    const uint32_t rate = host.sampleRate.load(std::memory_order_relaxed);
    // A zero rate means the host has none to offer yet, so the state keeps its last rate,
    // initially the one CreateDSP set.
    if (rate != 0)
        state->sampleRate = rate;
    state->dspBufferSize = host.dspBufferSize.load(std::memory_order_relaxed);
}

// The engine state is the unit's user data; a unit whose state is gone answers "invalid handle".
OrvaneAudioEffectState* StateOf(FMOD_DSP_STATE* kitState, FMOD_RESULT* result)
{
    void* userData = nullptr;
    *result = kitState->instance->getUserData(&userData);
    if (*result == FMOD_OK && userData == nullptr)
        *result = FMOD_ERR_INVALID_HANDLE;
    return *result == FMOD_OK ? static_cast<OrvaneAudioEffectState*>(userData) : nullptr;
}

// A plug-in's failure is the kit's "not supported".
FMOD_RESULT FromEffect(int result)
{
    return result == 0 ? FMOD_OK : FMOD_ERR_UNSUPPORTED;
}

const OrvaneAudioEffectDefinition& DefinitionOf(const OrvaneAudioEffectState* state)
{
    return state->description->definition;
}

// Runs inside the kit's createDSP call, with the state CreateDSP placed in the description. An
// effect without a create callback succeeds.
FMOD_RESULT InternalCreate(FMOD_DSP_STATE* kitState)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    Refresh(state);
    state->dsp = kitState->instance;
    // The spatializer data is allocated before the effect's create callback, so that callback can
    // already use it. Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix.
    if ((DefinitionOf(state).flags & kAudioEffectDefinitionFlags_IsSpatializer) != 0)
    {
        auto* data = new OrvaneAudioSpatializerData{};
        for (int i = 0; i < 4; ++i)
            data->listenerMatrix[i * 5] = data->sourceMatrix[i * 5] = 1.0f;
        state->spatializerData = data;
    }
    if (DefinitionOf(state).create != nullptr)
        result = FromEffect(DefinitionOf(state).create(state));
    kitState->plugindata = state;
    return result;
}

// Ends a state's life, from the release callback or on the paths where that callback did not run.
// Dropping the description may free it, so nothing may read the effect's definition through this
// state afterwards.
void FreeState(OrvaneAudioEffectState* state)
{
    delete state->spatializerData;
    Unlink(state);
    ReleaseAudioEffectDescription(state->description);
    delete state;
}

FMOD_RESULT InternalRelease(FMOD_DSP_STATE* kitState)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    // Cleared first, so a later callback on this unit finds no user data and answers "invalid
    // handle" instead of reaching freed memory.
    kitState->instance->setUserData(nullptr);
    kitState->plugindata = nullptr;
    // The effect's release callback needs the state and its definition alive, hence before
    // FreeState. Its failure is reported to the kit, but the state is freed all the same.
    if (DefinitionOf(state).release != nullptr)
        result = FromEffect(DefinitionOf(state).release(state));
    FreeState(state);
    return result;
}

FMOD_RESULT InternalReset(FMOD_DSP_STATE* kitState)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    Refresh(state);
    return DefinitionOf(state).reset != nullptr ? FromEffect(DefinitionOf(state).reset(state)) : FMOD_OK;
}

FMOD_RESULT InternalRead(FMOD_DSP_STATE* kitState, float* in, float* out, unsigned int length, int inChannels,
                         int outChannels)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    Refresh(state);
    bool clearAfter = false;
    const size_t sideChainCount = static_cast<size_t>(length) * static_cast<size_t>(inChannels);
    if (state->sideChainBuffer != nullptr && (state->flags & kAudioEffectStateFlags_IsSideChainTarget) != 0)
    {
        // Side-chain data belongs to the block right after the one that wrote it; anything
        // older is stale.
        if (state->currentTick - state->previousTick != length)
            std::memset(state->sideChainBuffer, 0, sizeof(float) * sideChainCount);
        else
            clearAfter = true;
    }
    if (DefinitionOf(state).process != nullptr)
        result = FromEffect(DefinitionOf(state).process(state, in, out, length, inChannels, outChannels));
    else
        std::memcpy(out, in, sizeof(float) * length * static_cast<size_t>(outChannels));
    // Updated after the process callback, so the effect can still compare both ticks during the
    // block.
    state->previousTick = state->currentTick;
    if (clearAfter)
        std::memset(state->sideChainBuffer, 0, sizeof(float) * sideChainCount);
    return result;
}

FMOD_RESULT InternalSetPosition(FMOD_DSP_STATE* kitState, unsigned int position)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    Refresh(state);
    return DefinitionOf(state).setPosition != nullptr ? FromEffect(DefinitionOf(state).setPosition(state, position))
                                                      : FMOD_OK;
}

FMOD_RESULT InternalSetParameter(FMOD_DSP_STATE* kitState, int index, float value)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    Refresh(state);
    return DefinitionOf(state).setFloatParameter != nullptr
               ? FromEffect(DefinitionOf(state).setFloatParameter(state, index, value))
               : FMOD_OK;
}

FMOD_RESULT InternalGetParameter(FMOD_DSP_STATE* kitState, int index, float* value, char* text)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    Refresh(state);
    return DefinitionOf(state).getFloatParameter != nullptr
               ? FromEffect(DefinitionOf(state).getFloatParameter(state, index, value, text))
               : FMOD_OK;
}

// Unlike the other forwarders it does not refresh the state, and a missing callback answers "not
// supported" rather than success, since nothing was written to the buffer.
FMOD_RESULT InternalGetFloatBuffer(FMOD_DSP_STATE* kitState, const char* name, float* buffer, int count)
{
    FMOD_RESULT result;
    OrvaneAudioEffectState* state = StateOf(kitState, &result);
    if (state == nullptr)
        return result;
    return DefinitionOf(state).getFloatBuffer != nullptr
               ? FromEffect(DefinitionOf(state).getFloatBuffer(state, name, buffer, count))
               : FMOD_ERR_UNSUPPORTED;
}

// Value-initialised, so unset pointers are null and can be deleted or tested as they are. The
// self-links make it a ring of one, which serves both as an empty list's sentinel and as an
// untracked state.
OrvaneAudioEffectState* NewState()
{
    auto* state = new OrvaneAudioEffectState{};
    state->previous = state->next = state;
    return state;
}

// Returns a description with a reference count of zero; the caller must take the first reference,
// as the definition's constructor does through Assign.
AudioEffectInternalDescription* BuildDescription(const OrvaneAudioEffectDefinition& definition)
{
    auto* description = new AudioEffectInternalDescription();
    description->definition = definition;
    // The name is cut to 31 characters if its field has no terminator, since it is later read as a
    // C string.
    description->definition.name[sizeof(description->definition.name) - 1] = '\0';
    const uint32_t count =
        definition.paramDefs != nullptr ? std::min(definition.numParameters, kMaxEffectParameters) : 0;
    description->definition.numParameters = count;
    description->parameters.assign(definition.paramDefs, definition.paramDefs + count);
    description->parameterDescriptions.reserve(count);
    for (AudioEffectParameterDefinition& parameter : description->parameters)
    {
        parameter.name[sizeof(parameter.name) - 1] = '\0';
        parameter.unit[sizeof(parameter.unit) - 1] = '\0';
        description->parameterDescriptions.emplace_back(parameter.description != nullptr ? parameter.description : "");
    }
    // The text pointers are taken in a second pass, once the string vector is complete. Neither
    // vector may grow afterwards: moving its elements would leave these pointers, or paramDefs
    // below, dangling.
    for (uint32_t i = 0; i < count; ++i)
        description->parameters[i].description = description->parameterDescriptions[i].c_str();
    description->definition.paramDefs = count != 0 ? description->parameters.data() : nullptr;

    // The kit gets the forwarders, not the effect's own callbacks, because the two differ in
    // signature and result codes. The user data stays null here and is filled per unit by
    // CreateDSP.
    FMOD_DSP_DESCRIPTION& kit = description->kitDescription;
    kit = FMOD_DSP_DESCRIPTION{};
    std::snprintf(kit.name, sizeof(kit.name), "%s", description->definition.name);
    kit.numparameters = static_cast<int>(count);
    kit.create = &InternalCreate;
    kit.release = &InternalRelease;
    kit.reset = &InternalReset;
    kit.read = &InternalRead;
    kit.setposition = &InternalSetPosition;
    kit.setparameter = &InternalSetParameter;
    kit.getparameter = &InternalGetParameter;
    kit.getfloatbuffer = &InternalGetFloatBuffer;
    return description;
}
} // namespace

void RetainAudioEffectDescription(AudioEffectInternalDescription* description)
{
    if (description != nullptr)
        ++description->referenceCount;
}

void ReleaseAudioEffectDescription(AudioEffectInternalDescription* description)
{
    if (description != nullptr && --description->referenceCount == 0)
        delete description;
}

void AudioEffectInternalDescriptionPtr::Assign(AudioEffectInternalDescription* description)
{
    // Retaining before releasing matters when the same description is assigned again: the other
    // order could drop its count to zero and free it.
    RetainAudioEffectDescription(description);
    ReleaseAudioEffectDescription(m_Description);
    m_Description = description;
}

AudioEffectInternalDefinition::AudioEffectInternalDefinition(const OrvaneAudioEffectDefinition& definition,
                                                             bool trackInstances)
{
    m_Description.Assign(BuildDescription(definition));
    if (trackInstances)
        m_Instances = NewState();
}

// Does nothing for untracked definitions: their units live on, and their states keep the
// description alive through their own references.
AudioEffectInternalDefinition::~AudioEffectInternalDefinition()
{
    if (m_Instances == nullptr)
        return;
    // Releasing a unit runs its release callback, which unlinks its state.
    while (m_Instances->next != m_Instances)
    {
        OrvaneAudioEffectState* state = m_Instances->next;
        // The first state is looked up afresh on each pass because this call normally frees it.
        // The check that follows compares addresses without reading the state.
        if (state->dsp != nullptr)
            state->dsp->release();
        // A unit the kit would not release leaves its state to us.
        if (m_Instances->next == state)
            FreeState(state);
    }
    delete m_Instances;
}

int AudioEffectInternalDefinition::GetInstanceCount() const
{
    int count = 0;
    if (m_Instances != nullptr)
        for (const OrvaneAudioEffectState* s = m_Instances->next; s != m_Instances; s = s->next)
            ++count;
    return count;
}

// Tracked or not, the state belongs to the unit once this succeeds and goes with its release
// callback. The pointer given through spatializerDataOut is borrowed and ends at the same moment;
// it is null for non-spatializers and on failure.
FMOD::DSP* AudioEffectInternalDefinition::CreateDSP(FMOD::System* system, void* effectData, float* sideChainBuffer,
                                                    OrvaneAudioSpatializerData** spatializerDataOut) const
{
    if (spatializerDataOut != nullptr)
        *spatializerDataOut = nullptr;
    if (system == nullptr)
        return nullptr;
    // A non-zero dspType selects one of the kit's built-in units. Such a unit has no engine state,
    // so the effect data and side chain are ignored and it is not counted as an instance.
    if (dspType != 0)
    {
        FMOD::DSP* dsp = nullptr;
        return system->createDSPByType(static_cast<FMOD_DSP_TYPE>(dspType), &dsp) == FMOD_OK ? dsp : nullptr;
    }
    AudioEffectInternalDescription* description = m_Description.Get();
    OrvaneAudioEffectState* state = NewState();
    state->structSize = kEffectStateVisibleSize;
    state->effectData = effectData;
    state->sideChainBuffer = sideChainBuffer;
    state->hostBlock = &g_AudioMasterDSPInternal;
    state->hostApiVersion = kAudioEffectHostApiVersion;
    // A starting value that lasts until Refresh sees a non-zero host rate.
    state->sampleRate = 48000;
    if (IsSideChainTarget())
        state->flags |= kAudioEffectStateFlags_IsSideChainTarget;
    state->description = description;
    RetainAudioEffectDescription(description);
    // Inserted just before the sentinel, so the ring runs from oldest to newest.
    if (m_Instances != nullptr)
    {
        state->previous = m_Instances->previous;
        state->next = m_Instances;
        m_Instances->previous->next = state;
        m_Instances->previous = state;
    }
    // The kit description is shared by all instances, so the state is lent to it for this one call
    // and removed after. Two overlapping calls on one definition would mix up their states.
    description->kitDescription.userdata = state;
    FMOD::DSP* dsp = nullptr;
    const FMOD_RESULT result = system->createDSP(&description->kitDescription, &dsp);
    description->kitDescription.userdata = nullptr;
    if (result != FMOD_OK || dsp == nullptr)
    {
        // A unit that was never made runs no release callback; the state is ours to free.
        FreeState(state);
        return nullptr;
    }
    // Read only now because InternalCreate allocates the data during createDSP.
    if (spatializerDataOut != nullptr)
        *spatializerDataOut = state->spatializerData;
    return dsp;
}

// The callbacks left null are treated as absent by the forwarders. A name longer than 31
// characters is truncated.
OrvaneAudioEffectDefinition MakeEffectDefinition(const char* name, OrvaneAudioEffect_ProcessCallback process)
{
    OrvaneAudioEffectDefinition definition{};
    definition.structSize = kAudioEffectDefinitionSize;
    definition.paramStructSize = kAudioEffectParameterDefinitionSize;
    std::snprintf(definition.name, sizeof(definition.name), "%s", name);
    definition.process = process;
    return definition;
}

bool IsUsableEffectDefinition(const OrvaneAudioEffectDefinition& definition)
{
    // Checked first, because the positions of the other fields can be relied on only if the record
    // has our layout.
    if (definition.structSize != kAudioEffectDefinitionSize)
        return false;
    if (std::memchr(definition.name, '\0', sizeof(definition.name)) == nullptr)
        return false;
    // With no parameters, the table pointer and the announced parameter size do not matter.
    if (definition.numParameters == 0)
        return true;
    return definition.paramStructSize == kAudioEffectParameterDefinitionSize && definition.paramDefs != nullptr &&
           definition.numParameters <= kMaxEffectParameters;
}

// Marks and sweeps by effect name. The result points into the manager's own vector and may change
// at the next call, which can add, destroy or reorder entries. Without a manager or with audio
// disabled, it returns null with a count of zero and leaves the list as it was.
AudioEffectInternalDefinition** GetAudioEffectDefinitions(int* count)
{
    if (count != nullptr)
        *count = 0;
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return nullptr;
    std::vector<AudioEffectInternalDefinition*>& list = manager->GetAudioEffectInternalDefinitions();
    // Room for 1024 entries up front keeps the array in place while the list grows to that size.
    if (list.capacity() < 1024)
        list.reserve(1024);
    // Kit built-ins start out as present because no plug-in offers them; the rest must be found
    // again below or be destroyed.
    for (AudioEffectInternalDefinition* definition : list)
        definition->m_Present = definition->dspType != 0;
    const int plugins = PluginsGetCount();
    for (int p = 0; p < plugins; ++p)
    {
        OrvaneAudioEffectDefinition** definitions = nullptr;
        const int n = GetAudioEffectDefinitions(static_cast<unsigned>(p), &definitions);
        for (int d = 0; d < n && definitions != nullptr; ++d)
        {
            const OrvaneAudioEffectDefinition* offered = definitions[d];
            if (offered == nullptr)
                continue;
            if (!IsUsableEffectDefinition(*offered))
            {
                WarningString("An audio plug-in offers an effect record this engine cannot read; it is skipped");
                continue;
            }
            // The name is the identity: a second effect with a known name only marks the existing
            // entry, whose first copy of the record stays in use. New entries track their
            // instances, so destroying one also releases its units.
            auto found = std::find_if(list.begin(), list.end(),
                                      [&](AudioEffectInternalDefinition* known)
                                      { return std::strcmp(known->GetName(), offered->name) == 0; });
            if (found != list.end())
                (*found)->m_Present = true;
            else
                list.push_back(new AudioEffectInternalDefinition(*offered, true));
        }
    }
    for (size_t i = 0; i < list.size();)
    {
        if (list[i]->m_Present)
        {
            ++i;
            continue;
        }
        delete list[i];
        // The index stays put because the moved entry has not been examined yet. Removing B from
        // A, B, C leaves A, C with the index still at 1, so C is tested next.
        list[i] = list.back();
        list.pop_back();
    }
    if (count != nullptr)
        *count = static_cast<int>(list.size());
    return list.empty() ? nullptr : list.data();
}

// Existing contents of the vector are kept. The pointers are borrowed from the manager's list, and
// a later refresh may destroy what they point to.
void GetAudioSpatializerDefinitions(std::vector<AudioEffectInternalDefinition*>& out)
{
    int count = 0;
    AudioEffectInternalDefinition** definitions = GetAudioEffectDefinitions(&count);
    for (int i = 0; i < count; ++i)
        if (definitions[i]->IsSpatializer())
            out.push_back(definitions[i]);
}
