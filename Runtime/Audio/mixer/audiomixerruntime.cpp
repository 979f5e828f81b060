/*
 * Builds, updates and tears down the running form of an audio mixer: a tree of FMOD channel groups
 * with DSP units, made from a constant that describes groups, effects and snapshots. Validation
 * comes first and lets the later code use the constant's indices unchecked. Each update blends
 * snapshot values into one parameter array, lays script values over it and passes on the entries
 * that changed. Gains, meters and wet levels reach the audio callbacks through relaxed atomics,
 * and sends reach their targets through side-chain buffers cut from one block. The last part
 * serializes the constant.
 */
#include "Runtime/Audio/mixer/audiomixerruntime.h"

#include "Runtime/Audio/AudioMeasurement.h"
#include "Runtime/Audio/AudioNativeEffects.h"
#include "Runtime/Audio/mixer/audiomixerduckdsp.h"
#include "Runtime/Audio/mixer/audiomixermeteringdsp.h"
#include "Runtime/Audio/mixer/audiomixerreceivedsp.h"
#include "Runtime/Audio/mixer/audiomixersenddsp.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

// Kit failures inside the mixer go to the console and the operation goes on.
#define MIXER_FMOD_CALL(call) ::audio::mixer::ReportKitResult((call), __FILE__, __LINE__)

namespace audio
{
namespace mixer
{
namespace
{
// Marks an exposed value as unset and a previous value as not yet sent. SetExposedProperty refuses
// values that are not finite, so a script value cannot be mistaken for it.
constexpr float kNotSet = -std::numeric_limits<float>::infinity();

// Hands the result back unchanged, so a wrapped call can still be tested in a condition.
FMOD_RESULT ReportKitResult(FMOD_RESULT result, const char* file, int line)
{
    if (result != FMOD_OK)
        printf_console("FMOD error in %s line %d: code=%s (%d)\n", file, line, FMOD_ErrorString(result),
                       static_cast<int>(result));
    return result;
}

// Gives zeroed, constructed items on a 16-byte boundary, or null when the allocator fails, when
// the byte size does not fit 32 bits, or when count is 0. Callers must therefore look at the count
// before they take null for a failure.
template<class T>
T* AllocateArray(torvik::memory::Allocator& allocator, size_t count)
{
    // Dividing the limit avoids an overflow in the product. For 4-byte floats the largest accepted
    // count is 1073741823.
    if (count == 0 || count > UINT32_MAX / sizeof(T))
        return nullptr;
    void* memory = allocator.Allocate(static_cast<uint32_t>(count * sizeof(T)), 16);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, count * sizeof(T));
    T* items = static_cast<T*>(memory);
    for (size_t i = 0; i < count; ++i)
        new (items + i) T();
    return items;
}

// The count must be the one used for the allocation, since it is not stored with the array. Null
// is accepted, which lets a half-built mixer go through the normal teardown.
template<class T>
void FreeArray(torvik::memory::Allocator& allocator, T* items, size_t count)
{
    if (items == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
        items[i].~T();
    allocator.Deallocate(items);
}

// Entry index of a buffer of NUL-ended names, or null when there is none.
const char* NameAt(const char* buffer, uint32_t size, uint32_t index)
{
    // Steps over index terminators. In the five bytes "A", NUL, "BC", NUL, index 1 stops at
    // position 2 and gives "BC"; index 2 stops at position 5, the size, and gives null. The result
    // points into the buffer and lives as long as it does.
    uint32_t at = 0;
    for (uint32_t n = 0; n < index; ++n)
    {
        while (at < size && buffer[at] != '\0')
            ++at;
        // The text ran out before the terminator, so there is no further entry.
        if (at >= size)
            return nullptr;
        ++at;
    }
    if (buffer == nullptr || at >= size)
        return nullptr;
    return buffer + at;
}

// Counts terminators, so text after the last NUL goes unnoticed here. The name check in the
// validation looks at the last byte as well for that reason.
uint32_t CountNames(const char* buffer, uint32_t size)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < size; ++i)
        count += buffer[i] == '\0' ? 1 : 0;
    return count;
}

// A null array is acceptable as long as its count is 0.
bool HasArray(const void* data, uint32_t count)
{
    return count == 0 || data != nullptr;
}

// Optional indices use kNoIndex for "none"; other values must lie inside the array.
bool IndexOrNone(uint32_t index, uint32_t count)
{
    return index == kNoIndex || index < count;
}

// The format must take exactly one unsigned number. Longer text is cut to 127 characters.
std::string Fault(const char* format, uint32_t index)
{
    char text[128];
    std::snprintf(text, sizeof(text), format, index);
    return text;
}

// The memory behind effectData and sideChain stays with the caller and must outlive the unit,
// whose callbacks work on it. DestroyAudioMixerMemory releases the units before it frees the
// arrays.
FMOD::DSP* CreateUnit(FMOD::System& system, const OrvaneAudioEffectDefinition& definition, void* effectData,
                      float* sideChain)
{
    AudioEffectInternalDefinition internal(definition);
    return internal.CreateDSP(&system, effectData, sideChain);
}

// Gives null both for an absent unit and for one without user data, so callers need a single test.
OrvaneAudioEffectState* EffectStateOf(FMOD::DSP* dsp)
{
    void* userData = nullptr;
    if (dsp == nullptr || dsp->getUserData(&userData) != FMOD_OK)
        return nullptr;
    return static_cast<OrvaneAudioEffectState*>(userData);
}

// For plugins the answer comes from the definition registered at run time, not from the constant.
// The number of takers can therefore differ from what the constant was built for, and
// CreateAudioMixerMemory checks the buffer count again as it hands the buffers out.
bool IsSideChainTaker(const EffectConstant& effect, const AudioMixerConstant& constant, int index)
{
    if (effect.type == kEffectDuckVolume || effect.type == kEffectReceive)
        return true;
    if (effect.type >= kEffectFirstPlugin)
    {
        const AudioEffectInternalDefinition* definition = FindAudioEffectDefinition(constant, index);
        return definition != nullptr && definition->IsSideChainTarget();
    }
    return false;
}

// Works out a unit's bypass state anew from its wet level, its group and its own switch. The
// update calls it when a wet level changed, UpdateBypass calls it for all effects.
void ApplyBypassRule(const AudioMixerConstant& constant, const AudioMixerMemory& memory, uint32_t e)
{
    const EffectConstant& effect = constant.effects[e];
    const EffectMemory& record = memory.effects[e];
    if (record.dsp == nullptr)
        return;
    const float wet = record.wetLevel.load(std::memory_order_relaxed);
    bool bypass;
    // Kit and plugin effects obey three switches, and one of them is enough to bypass. A send
    // obeys its level alone, and the remaining types are left as they are.
    if (effect.type >= 0)
        bypass = wet == 0.0f || constant.groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
    else if (effect.type == kEffectSend)
        // A send carries nothing at level 0; any other level must run it again.
        bypass = wet == 0.0f;
    else
        return;
    // The present state is read first, so the kit is told only about a real change.
    bool current = false;
    record.dsp->getBypass(&current);
    if (current != bypass)
        MIXER_FMOD_CALL(record.dsp->setBypass(bypass));
}
} // namespace

// ---- The constant ----

AudioMixerConstant* CreateAudioMixerConstant(torvik::memory::Allocator& allocator)
{
    // The object must go back through DestroyAudioMixerConstant with the same allocator, since it
    // is constructed in raw memory.
    void* memory = allocator.Allocate(sizeof(AudioMixerConstant), 16);
    if (memory == nullptr)
        return nullptr;
    std::memset(memory, 0, sizeof(AudioMixerConstant));
    return new (memory) AudioMixerConstant();
}

// Frees each array by itself, so each must be its own allocation from this allocator. Null
// pointers are skipped, which allows a constant that was only partly filled.
void DestroyAudioMixerConstant(AudioMixerConstant* constant, torvik::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    const auto free = [&](auto& pointer)
    {
        if (!pointer.IsNull())
            allocator.Deallocate(pointer.Get());
    };
    // The inner arrays go first, because the pointers to them lie inside the effect and snapshot
    // arrays that are freed afterwards.
    for (uint32_t e = 0; constant->effects.Get() != nullptr && e < constant->effectCount; ++e)
        free(constant->effects[e].parameterIndices);
    for (uint32_t s = 0; constant->snapshots.Get() != nullptr && s < constant->snapshotCount; ++s)
    {
        free(constant->snapshots[s].values);
        free(constant->snapshots[s].transitionTypes);
        free(constant->snapshots[s].transitionIndices);
    }
    free(constant->groups);
    free(constant->groupGUIDs);
    free(constant->effects);
    free(constant->effectGUIDs);
    free(constant->snapshots);
    free(constant->snapshotGUIDs);
    free(constant->groupNameBuffer);
    free(constant->snapshotNameBuffer);
    free(constant->pluginEffectNameBuffer);
    free(constant->exposedParameterNames);
    free(constant->exposedParameterIndices);
    constant->~AudioMixerConstant();
    allocator.Deallocate(constant);
}

// Returns an empty string for a usable constant, otherwise a text for the first problem found. The
// order matters: array pointers and counts are checked before the loops that read through them,
// and parents are checked for range before the walks that follow them.
std::string ValidateAudioMixerConstant(const AudioMixerConstant& c)
{
    if (c.groupCount == 0 || c.groups.IsNull())
        return "no groups";
    // When the stored count differs from the number of groups, TransferSharedCount leaves this
    // pointer null, hence the wording of the message.
    if (c.groupGUIDs.IsNull())
        return "group GUIDs missing or of another count than the groups";
    if (c.snapshotCount == 0 || c.snapshots.IsNull())
        return "no snapshots";
    if (c.snapshotGUIDs.IsNull())
        return "snapshot GUIDs missing or of another count than the snapshots";
    if (!HasArray(c.effects.Get(), c.effectCount) || !HasArray(c.effectGUIDs.Get(), c.effectCount))
        return "effect GUIDs missing or of another count than the effects";
    if (!HasArray(c.exposedParameterNames.Get(), c.numExposedParameters) ||
        !HasArray(c.exposedParameterIndices.Get(), c.numExposedParameters))
        return "exposed parameter indices of another count than their names";

    // Snapshot 0 fixes the number of parameters for the whole mixer. The other snapshots must
    // match it, and the indices of groups, effects and exposed parameters are measured against it.
    const uint32_t parameters = c.snapshots[0].valueCount;
    for (uint32_t s = 0; s < c.snapshotCount; ++s)
    {
        const SnapshotConstant& snapshot = c.snapshots[s];
        if (snapshot.valueCount != parameters || !HasArray(snapshot.values.Get(), snapshot.valueCount))
            return Fault("snapshot %u has another value count than snapshot 0", s);
        // Besides reaching the units, a NaN would never equal its previous value, so the update
        // would send it again each time.
        for (uint32_t v = 0; v < snapshot.valueCount; ++v)
            if (!std::isfinite(snapshot.values[v]))
                return Fault("snapshot %u has a value that is not finite", s);
        if (!HasArray(snapshot.transitionTypes.Get(), snapshot.transitionCount) ||
            !HasArray(snapshot.transitionIndices.Get(), snapshot.transitionCount))
            return Fault("snapshot %u has transition indices of another count than its types", s);
        // The update writes into the current values at these indices without another check.
        for (uint32_t t = 0; t < snapshot.transitionCount; ++t)
            if (snapshot.transitionIndices[t] >= parameters)
                return Fault("snapshot %u has a transition index out of range", s);
    }

    for (uint32_t g = 0; g < c.groupCount; ++g)
    {
        const GroupConstant& group = c.groups[g];
        // Group 0 is the master and has parent -1; the others need a parent inside the array. A
        // group that names itself passes here and is caught as a cycle below.
        if (g == 0
                ? group.parentConstantIndex != -1
                : (group.parentConstantIndex < 0 || static_cast<uint32_t>(group.parentConstantIndex) >= c.groupCount))
            return Fault("group %u has a parent index out of range", g);
        if (!IndexOrNone(group.volumeIndex, parameters) || !IndexOrNone(group.pitchIndex, parameters))
            return Fault("group %u has a parameter index out of range", g);
    }
    // Every parent chain ends at the master group. The walks follow only parents checked above,
    // and each group is walked once: a walk stops at a group already known to reach the master,
    // so a long chain costs its length, not its length squared.
    enum : uint8_t
    {
        kUnknown,
        kOnThisWalk,
        kReachesMaster
    };
    // If group 2 lies under group 1 and group 1 under the master, the walk from 1 stops at group 0
    // and settles group 1. The walk from 2 then takes one step and stops at group 1.
    std::vector<uint8_t> reach(c.groupCount, kUnknown);
    reach[0] = kReachesMaster;
    const auto parentOf = [&](uint32_t g) { return static_cast<uint32_t>(c.groups[g].parentConstantIndex); };
    for (uint32_t g = 1; g < c.groupCount; ++g)
    {
        uint32_t at = g;
        while (reach[at] == kUnknown)
        {
            reach[at] = kOnThisWalk;
            at = parentOf(at);
        }
        // Earlier walks have turned their marks into kReachesMaster, so this mark belongs to the
        // present walk and the chain has come back to itself. With 1 under 2 and 2 under 1, the
        // walk from 1 marks both and meets 1 again.
        if (reach[at] == kOnThisWalk)
            return Fault("group %u is in a parent cycle", g);
        // Goes over the same chain a second time to settle its groups; it ends at the first one
        // already settled.
        for (at = g; reach[at] == kOnThisWalk; at = parentOf(at))
            reach[at] = kReachesMaster;
    }

    uint32_t sideChainTakers = 0;
    for (uint32_t e = 0; e < c.effectCount; ++e)
    {
        const EffectConstant& effect = c.effects[e];
        // Kit effects start at 1 and plugins at kEffectFirstPlugin, so 0 names no unit.
        if (effect.type == 0)
            return Fault("effect %u has type 0", e);
        if (effect.groupConstantIndex >= c.groupCount)
            return Fault("effect %u has a group index out of range", e);
        if (!IndexOrNone(effect.sendTargetEffectIndex, c.effectCount))
            return Fault("effect %u has a send target out of range", e);
        if (!IndexOrNone(effect.prevEffectIndex, c.effectCount))
            return Fault("effect %u has a previous effect out of range", e);
        if (!IndexOrNone(effect.wetMixLevelIndex, parameters))
            return Fault("effect %u has a wet level index out of range", e);
        if (!HasArray(effect.parameterIndices.Get(), effect.parameterIndicesCount))
            return Fault("effect %u has no parameter indices", e);
        for (uint32_t p = 0; p < effect.parameterIndicesCount; ++p)
            if (effect.parameterIndices[p] >= parameters)
                return Fault("effect %u has a parameter index out of range", e);
        // A plugin's type is also its place in the name buffer: kEffectFirstPlugin + 2 means the
        // third name.
        if (effect.type >= kEffectFirstPlugin &&
            NameAt(c.pluginEffectNameBuffer.Get(), c.pluginEffectNameBufferSize,
                   static_cast<uint32_t>(effect.type - kEffectFirstPlugin)) == nullptr)
            return Fault("effect %u has no plugin name", e);
        // Plugins that take a side chain are not counted here, so the constant may hold more
        // buffers than this sum, up to one per effect. With 2 such effects out of 5, a buffer
        // count from 2 to 5 passes.
        sideChainTakers += (effect.type == kEffectDuckVolume || effect.type == kEffectReceive) ? 1 : 0;
    }
    if (sideChainTakers > c.numSideChainBuffers || c.numSideChainBuffers > c.effectCount)
        return "side-chain buffer count does not match the effects";

    // The buffer must consist of exactly count ended names and nothing more. For two names, "A",
    // NUL, "B", NUL passes, while the same bytes without the last NUL fail. An empty name is a
    // lone NUL and counts as one.
    const auto exactNames = [](const char* buffer, uint32_t size, uint32_t count)
    {
        if (!HasArray(buffer, size))
            return false;
        if (count == 0)
            return size == 0;
        return size > 0 && buffer[size - 1] == '\0' && CountNames(buffer, size) == count;
    };
    if (!exactNames(c.groupNameBuffer.Get(), c.groupNameBufferSize, c.groupCount))
        return "group name buffer does not hold one name per group";
    if (!exactNames(c.snapshotNameBuffer.Get(), c.snapshotNameBufferSize, c.snapshotCount))
        return "snapshot name buffer does not hold one name per snapshot";
    // Only the ending is checked here; that each plugin effect has a name was checked in the
    // effect loop above.
    if (!HasArray(c.pluginEffectNameBuffer.Get(), c.pluginEffectNameBufferSize) ||
        (c.pluginEffectNameBufferSize > 0 && c.pluginEffectNameBuffer[c.pluginEffectNameBufferSize - 1] != '\0'))
        return "plugin name buffer is not NUL-ended";

    for (uint32_t x = 0; x < c.numExposedParameters; ++x)
        if (c.exposedParameterIndices[x] >= parameters)
            return Fault("exposed parameter %u has an index out of range", x);
    return std::string();
}

bool CheckAudioMixerConstant(const AudioMixerConstant* constant)
{
    // Accepts null as one more invalid case, so callers need no test of their own.
    const std::string fault = constant == nullptr ? std::string("no constant") : ValidateAudioMixerConstant(*constant);
    if (fault.empty())
        return true;
    char message[256];
    std::snprintf(message, sizeof(message), "AudioMixer: invalid mixer constant (%s)", fault.c_str());
    ErrorString(message);
    return false;
}

// ---- Shared data ----

void ChannelGroupData::Zero()
{
    // The flags are cleared as well, so the fader callback just passes sound through until they
    // are set again.
    for (std::atomic<float>* v :
         {&targetGain, &currentGain, &meanSquareCoefficient, &levelReleaseFactor, &peakDecayFactor, &idleEnvelope,
          &maxLevel, &maxLevelPeak, &maxMeanSquare, &maxMeanSquarePeak})
        Set(*v, 0.0f);
    peakHoldLength.store(0, std::memory_order_relaxed);
    flags.store(0, std::memory_order_relaxed);
    idleCountdown.store(0, std::memory_order_relaxed);
    for (ChannelMeter& meter : meters)
    {
        Set(meter.level, 0.0f);
        Set(meter.levelPeak, 0.0f);
        Set(meter.meanSquare, 0.0f);
        Set(meter.meanSquarePeak, 0.0f);
        meter.levelHold.store(0, std::memory_order_relaxed);
        meter.meanSquareHold.store(0, std::memory_order_relaxed);
    }
}

// Approximates 10^(dB / 20) by a power of two, without a library call for the power. -80 dB and
// below give exactly 0, which the bypass rule relies on when it compares a wet level with 0.
float DecibelsToGain(float dB)
{
    // The negated comparison sends a NaN here too.
    if (!(dB > -80.0f))
        return 0.0f;
    // Turns decibels into a power-of-two exponent: -6 dB becomes about -0.997, and 0 dB stays 0.
    float e = dB * 0.05f * 3.3229959f;
    // The float exponent holds 2^-127 to 2^127.
    if (e < -127.0f)
        e = -127.0f;
    if (e > 127.0f)
        e = 127.0f;
    // Rounding down keeps f from 0 up to 1 for negative exponents too: -0.997 splits into -1 and
    // 0.003.
    const float i = std::floor(e);
    const float f = e - i;
    // 2^i built straight into the float's exponent.
    const int exponent = static_cast<int>(i) + 127;
    // The exponent field starts at bit 23 and is offset by 127. For i = -1 it holds 126, and the
    // bits read as 0.5.
    uint32_t bits = static_cast<uint32_t>(exponent) << 23;
    float power;
    std::memcpy(&power, &bits, sizeof(power));
    // The polynomial approximates 2^f. It is 1 at f = 0 and 2 at f = 1, up to rounding, so
    // neighbouring powers join without a jump. For -6 dB it gives about 1.002, times 0.5 is 0.501.
    return (1.0f + 0.68227011f * f + 0.31772992f * f * f) * power;
}

// Turns times into per-frame values for the fader callback. The rate must be above 0, as the peak
// decay divides by it.
void SetupChannelGroupData(ChannelGroupData& data, int sampleRate)
{
    const float rate = static_cast<float>(sampleRate);
    // The second argument is a length in samples: at 48000 Hz, 14400 here and 81600 for the level
    // release below.
    ChannelGroupData::Set(data.meanSquareCoefficient, AudioMeasurement_GetTimeConstant(1.0f - 0.01f, 0.3f * rate));
    ChannelGroupData::Set(data.levelReleaseFactor, 1.0f - AudioMeasurement_GetTimeConstant(0.9f, 1.7f * rate));
    // The callback applies this factor once per frame, so a peak loses roughly 10 dB per second
    // after its hold.
    ChannelGroupData::Set(data.peakDecayFactor, DecibelsToGain(-10.0f / rate));
    // Two seconds in frames, because the callback counts the hold down by one per frame.
    data.peakHoldLength.store(2 * sampleRate, std::memory_order_relaxed);
}

// Going from 0 to 10 at t = 0.25, types 0 to 5 give 2.5, 1.5625, 0.625, 5, 10 and 0: linear, eased
// at both ends, slow start, fast start, jump at the start, jump at the end.
float Interpolate(uint32_t type, float s, float e, float t)
{
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // The end itself once reached (s + (e - s) need not round back to e).
    if (s == e || (t >= 1.0f && type <= 5))
        return e;
    switch (type)
    {
    case 0:
        return s + t * (e - s);
    case 1:
        return s + (3.0f * t * t - 2.0f * t * t * t) * (e - s);
    case 2:
        return s + t * t * (e - s);
    case 3:
        return s + std::sqrt(t) * (e - s);
    case 4:
        return t > 1e-9f ? e : s;
    case 5:
        return t < 1.0f ? s : e;
    default:
        // Reached for types above 5 when start and end differ.
        return 0.0f;
    }
}

// ---- Building ----

AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, FMOD::System& system,
                                         torvik::memory::Allocator& allocator, int startSnapshotIndex,
                                         bool suspendWhenIdle)
{
    // The constant is validated before anything is allocated, since the steps below follow its
    // indices without tests. Their order counts: units need the side-chain pointers and the
    // groups, the dry paths need finished chains, and the first update needs all of it.
    if (!CheckAudioMixerConstant(&constant))
        return nullptr;
    const uint32_t groups = constant.groupCount;
    const uint32_t effects = constant.effectCount;

    // 1, 2: the start snapshot and the arrays.
    int start = startSnapshotIndex;
    // An index past the end takes the last snapshot and a negative one the first: with 3
    // snapshots, 7 becomes 2 and -1 becomes 0.
    if (start >= static_cast<int>(constant.snapshotCount))
        start = static_cast<int>(constant.snapshotCount) - 1;
    if (start < 0)
        start = 0;
    // The record comes zeroed, so at each later point a null pointer tells the teardown what was
    // not built.
    AudioMixerMemory* memory = AllocateArray<AudioMixerMemory>(allocator, 1);
    if (memory == nullptr)
        return nullptr;
    // The constant is borrowed, not copied, and must outlive this memory: snapshot changes and
    // exposed parameters read it through this pointer.
    memory->constant = &constant;
    memory->groupChannelGroups = AllocateArray<FMOD::ChannelGroup*>(allocator, groups);
    memory->groupMeterUnits = AllocateArray<FMOD::DSP*>(allocator, groups);
    memory->embeddedFaderData = AllocateArray<ChannelGroupData>(allocator, groups);
    memory->groupFaderData = AllocateArray<ChannelGroupData>(allocator, groups);
    memory->effects = AllocateArray<EffectMemory>(allocator, effects);
    memory->resultingMuteStates = AllocateArray<uint8_t>(allocator, groups);
    const uint32_t parameters = constant.snapshots[0].valueCount;
    memory->parameterCount = parameters;
    memory->transitionStartValues = AllocateArray<float>(allocator, parameters);
    memory->currentValues = AllocateArray<float>(allocator, parameters);
    memory->previousValues = AllocateArray<float>(allocator, parameters);
    memory->changedFlags = AllocateArray<uint8_t>(allocator, parameters);
    memory->weightedMixTargetValues = AllocateArray<float>(allocator, parameters);
    memory->exposedValues = AllocateArray<float>(allocator, constant.numExposedParameters);
    // One test covers all the allocations above. Arrays that may have no items count as failed
    // only when items were asked for.
    if (memory->groupChannelGroups == nullptr || memory->groupMeterUnits == nullptr ||
        memory->embeddedFaderData == nullptr || memory->groupFaderData == nullptr ||
        (effects > 0 && memory->effects == nullptr) || memory->resultingMuteStates == nullptr ||
        (parameters > 0 && (memory->transitionStartValues == nullptr || memory->currentValues == nullptr ||
                            memory->previousValues == nullptr || memory->changedFlags == nullptr ||
                            memory->weightedMixTargetValues == nullptr)) ||
        (constant.numExposedParameters > 0 && memory->exposedValues == nullptr))
    {
        // No groups or units exist yet, and the teardown skips whatever is null, so it can clean
        // up this partial state.
        DestroyAudioMixerMemory(memory, constant, system, allocator);
        return nullptr;
    }

    // 3: the mute group and the kit's format.
    MIXER_FMOD_CALL(system.createChannelGroup("MuteGroup", &memory->muteGroup));
    // Silences whatever plays below it. FindChannelGroup hands this group out in place of a muted
    // one, and the master starts beneath it until AssignOutputGroup moves it.
    if (memory->muteGroup != nullptr)
        MIXER_FMOD_CALL(memory->muteGroup->setMute(true));
    int sampleRate = 48000;
    int channels = 8;
    // The defaults are set again on failure, because a query may have changed one of them to an
    // unusable value. Later steps divide by the rate and size the buffers by the channels.
    if (system.getSoftwareFormat(&sampleRate, nullptr, &channels) != FMOD_OK || sampleRate <= 0 || channels <= 0)
    {
        sampleRate = 48000;
        channels = 8;
    }
    memory->outputSampleRate = sampleRate;
    unsigned int bufferLength = 1024;
    MIXER_FMOD_CALL(system.getDSPBufferSize(&bufferLength, nullptr));

    // 4, 5: the channel groups and their tree.
    for (uint32_t g = 0; g < groups; ++g)
    {
        // A gain of 1 until a volume says otherwise: a group without a volume parameter passes its
        // sound, and the first block does not fade in from silence.
        for (ChannelGroupData* data : {&memory->groupFaderData[g], &memory->embeddedFaderData[g]})
        {
            ChannelGroupData::Set(data->targetGain, 1.0f);
            ChannelGroupData::Set(data->currentGain, 1.0f);
        }
        ChannelGroupData& fader = memory->groupFaderData[g];
        // Here the master alone gets a meter, so it needs the time constants now. Embedded faders
        // get theirs when their unit is made.
        if (g == 0)
        {
            SetupChannelGroupData(fader, sampleRate);
            fader.SetFlag(ChannelGroupData::kMeter, true);
        }
        // Assumes for now that the group's last unit applies the volume. An embedded fader takes
        // this flag away again in step 7, so that the gain is not applied twice.
        fader.SetFlag(ChannelGroupData::kApplyGain, true);
        const char* name = NameAt(constant.groupNameBuffer.Get(), constant.groupNameBufferSize, g);
        MIXER_FMOD_CALL(system.createChannelGroup(name, &memory->groupChannelGroups[g]));
    }
    // A separate pass, because a parent may stand after its child in the array and must exist
    // before the child is added to it.
    for (uint32_t g = 0; g < groups; ++g)
    {
        FMOD::ChannelGroup* parent =
            g == 0 ? memory->muteGroup : memory->groupChannelGroups[constant.groups[g].parentConstantIndex];
        if (parent != nullptr && memory->groupChannelGroups[g] != nullptr)
            MIXER_FMOD_CALL(parent->addGroup(memory->groupChannelGroups[g]));
    }

    // 6: the side chains, one buffer per taker in effect order.
    const uint32_t bufferFloats = bufferLength * static_cast<uint32_t>(channels);
    // The block has a half that sends write and a half that the takers read. With 1024 frames, 8
    // channels and 2 buffers, one buffer has 8192 floats, a half 16384 and the whole block 32768.
    const uint32_t half = bufferFloats * constant.numSideChainBuffers;
    memory->sideChainBlockFloats = 2 * half;
    memory->sideChainBlock = AllocateArray<float>(allocator, memory->sideChainBlockFloats);
    // The system keeps pointers into the block from here on, so the teardown must withdraw it
    // before freeing the memory.
    if (memory->sideChainBlock != nullptr)
        MIXER_FMOD_CALL(system.addClearedBuffer(memory->sideChainBlock, half, memory->sideChainBlock + half));
    uint32_t nextBuffer = 0;
    // Takers beyond the number of buffers keep null pointers. A Receive then passes its input
    // through, and a send aimed at such an effect gets no unit.
    for (uint32_t e = 0; e < effects; ++e)
        if (IsSideChainTaker(constant.effects[e], constant, static_cast<int>(e)) && memory->sideChainBlock != nullptr &&
            nextBuffer < constant.numSideChainBuffers)
        {
            // Both pointers use the same offset in their halves: the third buffer starts at 2 *
            // bufferFloats in each.
            memory->effects[e].sideChainWrite = memory->sideChainBlock + bufferFloats * nextBuffer;
            memory->effects[e].sideChainBuffer = memory->sideChainBlock + half + bufferFloats * nextBuffer;
            ++nextBuffer;
        }

    // 7: the effect units.
    for (uint32_t e = 0; e < effects; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        EffectMemory& record = memory->effects[e];
        const uint32_t g = effect.groupConstantIndex;
        FMOD::DSP* dsp = nullptr;
        bool builtIn = true;
        if (effect.type == kEffectDuckVolume)
            dsp = CreateUnit(system, MakeDuckingDefinition(), nullptr, record.sideChainBuffer);
        else if (effect.type == kEffectReceive)
            dsp = CreateUnit(system, MakeReceiveDefinition(), &record, record.sideChainBuffer);
        else if (effect.type == kEffectSend)
        {
            // Side chains were handed out to all effects before the first unit is made, so a send
            // may target an effect that comes later in the array. Without a target that has a
            // buffer, the send falls into the failure branch below.
            const uint32_t target = effect.sendTargetEffectIndex;
            if (target != kNoIndex && memory->effects[target].sideChainWrite != nullptr)
                dsp = CreateUnit(system, MakeSendDefinition(), &record, memory->effects[target].sideChainWrite);
        }
        else if (effect.type == kEffectEmbeddedFader)
        {
            // The volume is applied at this unit's place in the chain instead of at its end, hence
            // the flag moves from the group's last unit to this one.
            ChannelGroupData& embedded = memory->embeddedFaderData[g];
            SetupChannelGroupData(embedded, sampleRate);
            embedded.SetFlag(ChannelGroupData::kApplyGain, true);
            memory->groupFaderData[g].SetFlag(ChannelGroupData::kApplyGain, false);
            dsp = CreateUnit(system, MakeFaderDefinition("EmbeddedFader"), &embedded, nullptr);
        }
        else if (effect.type >= 1 && effect.type < kEffectFirstPlugin)
        {
            // Units made from the kit's or a plugin's definition are not bypassed while the chains
            // are built.
            builtIn = false;
            if (MIXER_FMOD_CALL(system.createDSPByType(static_cast<FMOD_DSP_TYPE>(effect.type), &dsp)) != FMOD_OK ||
                dsp == nullptr)
            {
                dsp = nullptr;
                ErrorString("Could not initialise internal audio effect");
            }
        }
        else if (effect.type >= kEffectFirstPlugin)
        {
            builtIn = false;
            // The definition is looked up by name and belongs to the registered list; null means
            // that no plugin of that name is loaded.
            const AudioEffectInternalDefinition* definition = FindAudioEffectDefinition(constant, static_cast<int>(e));
            if (definition != nullptr)
                dsp = definition->CreateDSP(&system, nullptr, record.sideChainBuffer);
            if (dsp == nullptr)
            {
                char message[512];
                std::snprintf(message, sizeof(message),
                              "Audio effect %s could not be found. Check that the project contains the correct native "
                              "audio plugin libraries and that the importer settings are set up correctly.",
                              GetEffectName(constant, effect.type));
                ErrorString(message);
            }
        }
        else
        {
            builtIn = false;
            if (MIXER_FMOD_CALL(system.createDSPByType(FMOD_DSP_TYPE_MIXER, &dsp)) != FMOD_OK)
                dsp = nullptr;
        }
        // Not fatal: the record keeps a null unit, which the later loops skip, and the rest of the
        // group's chain works on.
        if (dsp == nullptr)
        {
            char message[256];
            std::snprintf(message, sizeof(message),
                          "AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not "
                          "seem to support it.\n",
                          effect.type);
            ErrorString(message);
            continue;
        }
        // Keeps the mixer's own units from processing while the chains are unfinished. Step 11
        // lifts the bypass.
        if (builtIn)
            MIXER_FMOD_CALL(dsp->setBypass(true));
        record.dsp = dsp;
        if (memory->groupChannelGroups[g] != nullptr)
            MIXER_FMOD_CALL(memory->groupChannelGroups[g]->addDSP(dsp, nullptr));
    }

    // 8: the per-group fader and meter, last in each chain.
    for (uint32_t g = 0; g < groups; ++g)
    {
        ChannelGroupData& fader = memory->groupFaderData[g];
        // A group with an embedded fader needs no unit here unless it is metered. The master has
        // its meter flag and so gets one, which idle detection depends on as well.
        if ((fader.Flags() & (ChannelGroupData::kApplyGain | ChannelGroupData::kMeter)) == 0)
            continue;
        FMOD::DSP* dsp = CreateUnit(system, MakeFaderDefinition("VUFader"), &fader, nullptr);
        if (dsp == nullptr)
            continue;
        MIXER_FMOD_CALL(dsp->setBypass(true));
        memory->groupMeterUnits[g] = dsp;
        if (memory->groupChannelGroups[g] != nullptr)
            MIXER_FMOD_CALL(memory->groupChannelGroups[g]->addDSP(dsp, nullptr));
    }

    // 9: wet and dry paths around every effect with a wet level.
    for (uint32_t e = 0; e < effects; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        EffectMemory& record = memory->effects[e];
        record.wetConnection = nullptr;
        record.dryConnection = nullptr;
        // Effects without a wet level stay at 1, so the bypass rule does not take them for silent.
        record.wetLevel.store(record.dsp != nullptr ? 1.0f : 0.0f, std::memory_order_relaxed);
        // Types from kEffectDuckVolume to kEffectSend get no dry connection; Send and Receive
        // units were given the record itself as their effect data.
        if (record.dsp == nullptr || effect.wetMixLevelIndex == kNoIndex ||
            (effect.type >= kEffectDuckVolume && effect.type <= kEffectSend))
            continue;
        // The dry path joins the unit's input directly to its output, beside the unit. The
        // neighbours can be asked for only now that each chain is complete. If either is unknown,
        // no connection is kept and the update leaves the mix alone.
        FMOD::DSP* input = nullptr;
        FMOD::DSP* output = nullptr;
        if (MIXER_FMOD_CALL(record.dsp->getInput(0, &input, &record.wetConnection)) != FMOD_OK ||
            MIXER_FMOD_CALL(record.dsp->getOutput(0, &output, nullptr)) != FMOD_OK || input == nullptr ||
            output == nullptr)
        {
            record.wetConnection = nullptr;
            continue;
        }
        MIXER_FMOD_CALL(output->addInput(input, &record.dryConnection));
    }

    // 10: parameters, with the first snapshot's values as the start.
    for (uint32_t p = 0; p < parameters; ++p)
    {
        // Differs from any finite value, so the first update sends every parameter.
        memory->previousValues[p] = kNotSet;
        memory->transitionStartValues[p] = constant.snapshots[0].values[p];
    }
    for (uint32_t x = 0; x < constant.numExposedParameters; ++x)
        memory->exposedValues[x] = kNotSet;
    // With a duration of 0 the first update lands on the start snapshot at once instead of
    // blending from the values of snapshot 0.
    memory->transitionProgress = 1.0f;
    memory->transitionDuration = 0.0f;
    memory->weightedMixActive = false;
    memory->currentSnapshotIndex = start;

    // 11: everything runs from here on.
    for (uint32_t e = 0; e < effects; ++e)
        if (memory->effects[e].dsp != nullptr)
            MIXER_FMOD_CALL(memory->effects[e].dsp->setBypass(false));
    for (uint32_t g = 0; g < groups; ++g)
        if (memory->groupMeterUnits[g] != nullptr)
            MIXER_FMOD_CALL(memory->groupMeterUnits[g]->setBypass(false));

    // 12, 13.
    if (suspendWhenIdle)
        memory->groupFaderData[0].SetFlag(ChannelGroupData::kDetectIdle, true);
    // Brings gains, pitches and parameters to the units before the caller gets the mixer. The new
    // envelope of 0 lies below the high threshold and the countdown is 0, so a mixer with idle
    // detection and nothing playing starts out suspended.
    UpdateAudioMixerMemory(constant, *memory, 0.0f, system, 10000.0f);
    return memory;
}

void DestroyAudioMixerMemory(AudioMixerMemory* memory, const AudioMixerConstant& constant, FMOD::System& system,
                             torvik::memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // Must be the constant the memory was created from, because the array lengths are taken from
    // it.
    const uint32_t groups = constant.groupCount;
    const uint32_t effects = constant.effectCount;
    // Units go before groups, and both before the arrays: the callbacks use the fader data, effect
    // records and side chains that are freed further down.
    for (uint32_t e = 0; memory->effects != nullptr && e < effects; ++e)
        if (memory->effects[e].dsp != nullptr)
        {
            MIXER_FMOD_CALL(memory->effects[e].dsp->release());
            memory->effects[e].dsp = nullptr;
        }
    for (uint32_t g = 0; g < groups; ++g)
    {
        if (memory->groupMeterUnits != nullptr && memory->groupMeterUnits[g] != nullptr)
            MIXER_FMOD_CALL(memory->groupMeterUnits[g]->release());
        if (memory->groupChannelGroups != nullptr && memory->groupChannelGroups[g] != nullptr)
            MIXER_FMOD_CALL(memory->groupChannelGroups[g]->release());
    }
    if (memory->muteGroup != nullptr)
        MIXER_FMOD_CALL(memory->muteGroup->release());
    if (memory->sideChainBlock != nullptr)
        MIXER_FMOD_CALL(system.removeClearedBuffer(memory->sideChainBlock));
    // Placed between the releases and the frees, so that the memory the units point to still
    // exists while the kit handles what was released.
    MIXER_FMOD_CALL(system.update());
    const uint32_t parameters = memory->parameterCount;
    FreeArray(allocator, memory->groupChannelGroups, groups);
    FreeArray(allocator, memory->groupMeterUnits, groups);
    FreeArray(allocator, memory->embeddedFaderData, groups);
    FreeArray(allocator, memory->groupFaderData, groups);
    FreeArray(allocator, memory->effects, effects);
    FreeArray(allocator, memory->resultingMuteStates, groups);
    FreeArray(allocator, memory->transitionStartValues, parameters);
    FreeArray(allocator, memory->currentValues, parameters);
    FreeArray(allocator, memory->previousValues, parameters);
    FreeArray(allocator, memory->changedFlags, parameters);
    FreeArray(allocator, memory->weightedMixTargetValues, parameters);
    FreeArray(allocator, memory->exposedValues, constant.numExposedParameters);
    FreeArray(allocator, memory->sideChainBlock, memory->sideChainBlockFloats);
    // The record goes last, since the pointers and counts used above are its own fields.
    FreeArray(allocator, memory, 1);
}

// ---- The per-frame update ----

void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, float deltaTime,
                            FMOD::System& system, float idleThreshold)
{
    // Runs one frame as a fixed sequence: progress, blended values, script values, change flags,
    // then groups and effects. Each stage reads what the one before it left in the memory's
    // arrays.
    const uint32_t parameters = memory.parameterCount;
    // 1: progress.
    if (memory.transitionDuration <= 0.0f)
        memory.transitionProgress = 1.0f;
    else
        memory.transitionProgress += deltaTime / memory.transitionDuration;
    // Caps the progress, and the negation ends the transition on a NaN as well. With a duration of
    // 0.5 and a deltaTime of 0.125 the progress grows by 0.25, so the fourth update after a
    // snapshot change reaches 1.
    if (!(memory.transitionProgress < 1.0f))
        memory.transitionProgress = 1.0f;
    const float t = memory.transitionProgress;

    // 2, 3: values from the snapshot or the weighted mix.
    if (!memory.weightedMixActive)
    {
        const SnapshotConstant& snapshot = constant.snapshots[memory.currentSnapshotIndex];
        for (uint32_t p = 0; p < parameters; ++p)
            memory.currentValues[p] = Interpolate(0, memory.transitionStartValues[p], snapshot.values[p], t);
        // Parameters with a curve of their own replace the linear value just written. A weighted
        // mix has no such list and blends linearly throughout.
        for (uint32_t k = 0; k < snapshot.transitionCount; ++k)
        {
            const uint32_t p = snapshot.transitionIndices[k];
            memory.currentValues[p] =
                Interpolate(snapshot.transitionTypes[k], memory.transitionStartValues[p], snapshot.values[p], t);
        }
    }
    else
        for (uint32_t p = 0; p < parameters; ++p)
            memory.currentValues[p] =
                Interpolate(0, memory.transitionStartValues[p], memory.weightedMixTargetValues[p], t);

    // 4: values set by scripts win.
    for (uint32_t x = 0; x < constant.numExposedParameters; ++x)
        if (memory.exposedValues[x] != kNotSet)
            memory.currentValues[constant.exposedParameterIndices[x]] = memory.exposedValues[x];

    // 5, 6.
    for (uint32_t p = 0; p < parameters; ++p)
        memory.changedFlags[p] = memory.currentValues[p] != memory.previousValues[p] ? 1 : 0;
    // Tests for kNoIndex first, so that it is not used as an array index. The flags come from an
    // exact comparison: a finished transition yields the same end value each frame, and the calls
    // into the kit stop.
    const auto changed = [&](uint32_t index) { return index != kNoIndex && memory.changedFlags[index] != 0; };
    int sampleRate = 48000;
    if (system.getSoftwareFormat(&sampleRate, nullptr, nullptr) != FMOD_OK || sampleRate <= 0)
        sampleRate = 48000;
    memory.outputSampleRate = sampleRate;

    // 7: group volumes and pitches.
    for (uint32_t g = 0; g < constant.groupCount; ++g)
    {
        const GroupConstant& group = constant.groups[g];
        FMOD::ChannelGroup* channelGroup = memory.groupChannelGroups[g];
        if (changed(group.volumeIndex))
        {
            const float gain = DecibelsToGain(memory.currentValues[group.volumeIndex]);
            // The flags tell which of the two faders applies this group's volume. It only receives
            // a target; its callback ramps there during the next block, which avoids a click.
            for (ChannelGroupData* data : {&memory.embeddedFaderData[g], &memory.groupFaderData[g]})
                if ((data->Flags() & ChannelGroupData::kApplyGain) != 0)
                {
                    ChannelGroupData::Set(data->targetGain, gain);
                    if (channelGroup != nullptr)
                        MIXER_FMOD_CALL(channelGroup->setAudibilityFactor(gain));
                }
        }
        // The pitch goes to the kit as stored, without the decibel conversion that volumes get.
        if (changed(group.pitchIndex) && channelGroup != nullptr)
            MIXER_FMOD_CALL(channelGroup->setPitch(memory.currentValues[group.pitchIndex]));
    }

    // 8: wet levels, dry paths, bypass and effect parameters.
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        const EffectConstant& effect = constant.effects[e];
        EffectMemory& record = memory.effects[e];
        if (record.dsp == nullptr)
            continue;
        if (changed(effect.wetMixLevelIndex))
        {
            // Kept in the record even without a wet connection, since the bypass rule and other
            // effects' dry paths read it there.
            const float wet = DecibelsToGain(memory.currentValues[effect.wetMixLevelIndex]);
            record.wetLevel.store(wet, std::memory_order_relaxed);
            if (record.wetConnection != nullptr)
            {
                MIXER_FMOD_CALL(record.wetConnection->setMix(wet));
                if (record.dryConnection != nullptr)
                {
                    // The dry share is what the wet level leaves over, scaled by the previous
                    // effect's wet level if that effect has a dry path too. With wet at 0.25 and
                    // the previous effect at 0.5, the dry path gets 0.75 * 0.5 = 0.375.
                    float g = 1.0f;
                    if (effect.prevEffectIndex != kNoIndex &&
                        memory.effects[effect.prevEffectIndex].dryConnection != nullptr)
                        g = memory.effects[effect.prevEffectIndex].wetLevel.load(std::memory_order_relaxed);
                    MIXER_FMOD_CALL(record.dryConnection->setMix((1.0f - wet) * g));
                }
            }
            // A wet level that reached 0 stops the unit's work, and one that left 0 starts it
            // again.
            ApplyBypassRule(constant, memory, e);
        }
        // The position in this list is the unit's own parameter number; the entry says where its
        // value lies in the mixer's array.
        for (uint32_t p = 0; p < effect.parameterIndicesCount; ++p)
            if (changed(effect.parameterIndices[p]))
                MIXER_FMOD_CALL(
                    record.dsp->setParameter(static_cast<int>(p), memory.currentValues[effect.parameterIndices[p]]));
    }

    // 9.
    for (uint32_t p = 0; p < parameters; ++p)
        memory.previousValues[p] = memory.currentValues[p];

    // 10: suspension while nothing plays.
    if (IsAnyChannelPlaying(memory.groupChannelGroups[0]))
        SetSuspended(memory, false);
    else
    {
        // Two things must hold before the mixer stops: the smoothed power is below the threshold,
        // and the countdown, renewed during playback, has run out. The tail of an effect such as a
        // reverb can thus fade after the last channel has ended.
        ChannelGroupData& master = memory.groupFaderData[0];
        if ((master.Flags() & ChannelGroupData::kDetectIdle) != 0 && master.Get(master.idleEnvelope) < idleThreshold &&
            master.idleCountdown.load(std::memory_order_relaxed) == 0)
        {
            // No longer 0, so later idle updates do not suspend again until SetSuspended has set a
            // new countdown.
            master.idleCountdown.store(-1, std::memory_order_relaxed);
            SetSuspended(memory, true);
        }
    }
}

// ---- Snapshots and exposed parameters ----

void TransitionToSnapshot(AudioMixerMemory& memory, int snapshotIndex, float duration)
{
    // An unknown index is ignored, and a running transition goes on untouched.
    if (snapshotIndex < 0 || snapshotIndex >= static_cast<int>(memory.constant->snapshotCount))
        return;
    // Asking again for the snapshot already chosen does not restart its blend; only the duration
    // below changes.
    if (snapshotIndex != memory.currentSnapshotIndex || memory.weightedMixActive)
    {
        // Starts from the values as they are now, so a transition broken off halfway continues
        // without a jump.
        std::memcpy(memory.transitionStartValues, memory.currentValues, sizeof(float) * memory.parameterCount);
        memory.transitionProgress = 0.0f;
        memory.weightedMixActive = false;
        memory.currentSnapshotIndex = snapshotIndex;
    }
    memory.transitionDuration = duration;
}

void SetWeightedMix(const AudioMixerConstant& constant, AudioMixerMemory& memory, const int* snapshotIndices,
                    const float* weights, int count, float duration)
{
    // Negative weights count as 0. If nothing positive remains, the targets stay at 0 for all
    // parameters.
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += std::max(weights[i], 0.0f);
    for (uint32_t p = 0; p < memory.parameterCount; ++p)
        memory.weightedMixTargetValues[p] = 0.0f;
    if (sum > 0.0f)
        for (int i = 0; i < count; ++i)
        {
            const int s = snapshotIndices[i];
            // Weights need not add up to 1: 1 and 3 become 0.25 and 0.75. For a volume of -20 dB
            // in the first snapshot and 0 dB in the second, the target is -5 dB, because the mix
            // is made before the conversion to gain.
            const float w = std::max(weights[i], 0.0f) / sum;
            if (s < 0 || s >= static_cast<int>(constant.snapshotCount) || w == 0.0f)
                continue;
            for (uint32_t p = 0; p < memory.parameterCount; ++p)
                memory.weightedMixTargetValues[p] += w * constant.snapshots[s].values[p];
        }
    // Unlike TransitionToSnapshot, this restarts the blend on each call, even with the same
    // weights.
    std::memcpy(memory.transitionStartValues, memory.currentValues, sizeof(float) * memory.parameterCount);
    memory.transitionProgress = 0.0f;
    memory.weightedMixActive = true;
    memory.transitionDuration = duration;
}

int GetSnapshotIndex(const AudioMixerConstant& constant, const char* name)
{
    // Snapshots are found by the hash of their name, so the name must match exactly, including
    // case. The first match wins, and -1 means none.
    const uint32_t hash = ComputeCRC32(name, std::strlen(name));
    for (uint32_t s = 0; s < constant.snapshotCount; ++s)
        if (constant.snapshots[s].nameHash == hash)
            return static_cast<int>(s);
    return -1;
}

int GetExposedPropertyIndex(const AudioMixerConstant& constant, const char* name)
{
    // The constant holds only hashes of the exposed names, so the text itself cannot be compared.
    const uint32_t hash = ComputeCRC32(name, std::strlen(name));
    for (uint32_t x = 0; x < constant.numExposedParameters; ++x)
        if (constant.exposedParameterNames[x] == hash)
            return static_cast<int>(x);
    return -1;
}

void SetExposedProperty(AudioMixerMemory& memory, int index, float value)
{
    if (index < 0 || static_cast<uint32_t>(index) >= memory.constant->numExposedParameters)
        return;
    // A value that is not finite would reach the units as one; the old value stays.
    if (!std::isfinite(value))
    {
        WarningString("AudioMixer: an exposed parameter was given a value that is not finite; it is ignored");
        return;
    }
    // Only stored here. The next update lays it over the snapshot value, and it stays in force
    // through later transitions until it is cleared.
    memory.exposedValues[index] = value;
}

void ClearExposedProperty(AudioMixerMemory& memory, int index)
{
    // The next update shows the snapshot's value again, at once and without a blend.
    if (index >= 0 && static_cast<uint32_t>(index) < memory.constant->numExposedParameters)
        memory.exposedValues[index] = kNotSet;
}

float GetExposedPropertyValue(const AudioMixerMemory& memory, int index)
{
    if (index < 0 || static_cast<uint32_t>(index) >= memory.constant->numExposedParameters)
        return 0.0f;
    // Gives the value of the last update, so one that was just set shows up after the next update.
    return memory.currentValues[memory.constant->exposedParameterIndices[index]];
}

void ClearExposedParameterValues(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    for (uint32_t x = 0; x < constant.numExposedParameters; ++x)
        memory.exposedValues[x] = kNotSet;
}

// ---- Groups ----

int FindGroupIndex(const AudioMixerConstant& constant, const OrvaneGUID& guid)
{
    for (uint32_t g = 0; g < constant.groupCount; ++g)
        if (constant.groupGUIDs[g] == guid)
            return static_cast<int>(g);
    return -1;
}

FMOD::ChannelGroup* FindChannelGroup(const AudioMixerConstant& constant, const AudioMixerMemory& memory,
                                     const OrvaneGUID& guid)
{
    // For a muted group the answer is the mute group, so whoever plays into the result is silenced
    // without knowing of the mute. An unknown GUID gives null.
    const int g = FindGroupIndex(constant, guid);
    if (g < 0)
        return nullptr;
    return memory.resultingMuteStates[g] != 0 ? memory.muteGroup : memory.groupChannelGroups[g];
}

void GetGroupGUIDsContainingSubString(const AudioMixerConstant& constant, const char* text,
                                      std::vector<OrvaneGUID>& guids)
{
    guids.clear();
    if (constant.groupCount == 0)
        return;
    // Depth first from the master group, children in group order; a valid constant has no cycle,
    // and the walk never takes more steps than there are groups.
    struct Entry
    {
        // The index is kept with the full path, because a match may lie in the name of a parent.
        uint32_t group;
        std::string path;
    };
    std::vector<Entry> stack;
    const char* rootName = NameAt(constant.groupNameBuffer.Get(), constant.groupNameBufferSize, 0);
    stack.push_back({0, std::string("/") + (rootName != nullptr ? rootName : "")});
    uint32_t visited = 0;
    while (!stack.empty() && visited++ < constant.groupCount)
    {
        Entry entry = std::move(stack.back());
        stack.pop_back();
        // The search covers the whole path and respects case. For "Music" under "Master" the path
        // is "/Master/Music", so "Mus" finds that group and all groups beneath it, and an empty
        // text finds every group reached. The text must not be null.
        if (entry.path.find(text) != std::string::npos)
            guids.push_back(constant.groupGUIDs[entry.group]);
        // Pushed from the last child to the first, so that the first is popped next and the result
        // keeps group order. Index 0 is left out, as the master has no parent.
        for (uint32_t child = constant.groupCount; child-- > 1;)
            if (static_cast<uint32_t>(constant.groups[child].parentConstantIndex) == entry.group)
            {
                const char* name = NameAt(constant.groupNameBuffer.Get(), constant.groupNameBufferSize, child);
                stack.push_back({child, entry.path + "/" + (name != nullptr ? name : "")});
            }
    }
}

void AssignOutputGroup(const AudioMixerConstant&, AudioMixerMemory& memory, FMOD::ChannelGroup* output)
{
    // With a null output the master stays where it is, at first under the mute group.
    if (output != nullptr && memory.groupChannelGroups[0] != nullptr)
        MIXER_FMOD_CALL(output->addGroup(memory.groupChannelGroups[0]));
}

void SetResultingMuteState(const AudioMixerConstant& constant, AudioMixerMemory& memory, int groupIndex, bool mute)
{
    if (groupIndex < 0 || static_cast<uint32_t>(groupIndex) >= constant.groupCount)
        return;
    // Records the outcome for FindChannelGroup and tells the effects through a flag; no sound is
    // stopped here.
    memory.resultingMuteStates[groupIndex] = mute ? 1 : 0;
    for (uint32_t e = 0; e < constant.effectCount; ++e)
    {
        // Covers the effects of this group alone, so each child group needs a call of its own.
        // Negative types are passed over.
        const EffectConstant& effect = constant.effects[e];
        if (effect.groupConstantIndex != static_cast<uint32_t>(groupIndex) || effect.type < 0)
            continue;
        if (OrvaneAudioEffectState* state = EffectStateOf(memory.effects[e].dsp))
            state->flags = mute ? (state->flags | kAudioEffectStateFlags_IsMuted)
                                : (state->flags & ~kAudioEffectStateFlags_IsMuted);
    }
}

void UpdateBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    // Needed after a bypass switch in the constant changed, since the update applies the rule only
    // to effects whose wet level changed.
    for (uint32_t e = 0; e < constant.effectCount; ++e)
        ApplyBypassRule(constant, memory, e);
}

void SetSuspended(AudioMixerMemory& memory, bool suspend)
{
    // Works on the head unit of the master group, whose inputs carry the whole mixer: once it is
    // inactive, the tree below is no longer processed.
    FMOD::ChannelGroup* master = memory.groupChannelGroups[0];
    FMOD::DSP* head = nullptr;
    if (master == nullptr || master->getDSPHead(&head) != FMOD_OK || head == nullptr)
        return;
    bool active = false;
    MIXER_FMOD_CALL(head->getActive(&active));
    // While the mixer is awake, each call made during playback sets the countdown back to one
    // second of frames. The idle wait therefore starts when the last channel stops.
    if (active && !suspend)
        memory.groupFaderData[0].idleCountdown.store(memory.outputSampleRate, std::memory_order_relaxed);
    MIXER_FMOD_CALL(head->setActive(!suspend));
}

bool IsAnyChannelPlaying(FMOD::ChannelGroup* group)
{
    // The kit bounds the group depth; this walk is bounded the same way.
    struct Walk
    {
        static bool Run(FMOD::ChannelGroup* group, int depth)
        {
            // Ends the recursion at a null group or below depth 64, where the group given by the
            // caller has depth 0.
            if (group == nullptr || depth > 64)
                return false;
            // Starts at 0, so a failed query counts as a group without channels.
            int channels = 0;
            group->getNumChannels(&channels);
            for (int c = 0; c < channels; ++c)
            {
                FMOD::Channel* channel = nullptr;
                bool playing = false;
                if (group->getChannel(c, &channel) == FMOD_OK && channel != nullptr &&
                    channel->isPlaying(&playing) == FMOD_OK && playing)
                    return true;
            }
            // The group's own channels came first, so the search goes down only when none of them
            // plays; the first hit ends it.
            int groups = 0;
            group->getNumGroups(&groups);
            for (int g = 0; g < groups; ++g)
            {
                FMOD::ChannelGroup* child = nullptr;
                if (group->getGroup(g, &child) == FMOD_OK && Run(child, depth + 1))
                    return true;
            }
            return false;
        }
    };
    return Walk::Run(group, 0);
}

const AudioEffectInternalDefinition* FindAudioEffectDefinition(const AudioMixerConstant& constant, int effectIndex)
{
    if (effectIndex < 0 || static_cast<uint32_t>(effectIndex) >= constant.effectCount)
        return nullptr;
    // Matched by name, because a plugin's type is merely a position in this constant's name buffer
    // and says nothing about the order of the registered definitions.
    const char* name = GetEffectName(constant, constant.effects[effectIndex].type);
    int count = 0;
    AudioEffectInternalDefinition** definitions = GetAudioEffectDefinitions(&count);
    for (int i = 0; definitions != nullptr && i < count; ++i)
        if (definitions[i] != nullptr && std::strcmp(definitions[i]->GetName(), name) == 0)
            return definitions[i];
    return nullptr;
}

const char* GetEffectName(const AudioMixerConstant& constant, int effectType)
{
    // Gives an empty string instead of null for types without a name, so the result can go
    // straight into strcmp or a %s. A real name points into the constant's buffer and lives as
    // long as the constant.
    if (effectType < kEffectFirstPlugin)
        return "";
    const char* name = NameAt(constant.pluginEffectNameBuffer.Get(), constant.pluginEffectNameBufferSize,
                              static_cast<uint32_t>(effectType - kEffectFirstPlugin));
    return name != nullptr ? name : "";
}
} // namespace mixer
} // namespace audio

// ---- Transfer ----

#include "Runtime/Serialize/OffsetPtrArrayTransfer.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace audio
{
namespace mixer
{
namespace
{
// The second array of a pair that shares one count in memory. Stored, it has its own count; a
// read whose count differs keeps no array, which validation then refuses.
template<class T, class TransferFunction>
void TransferSharedCount(OffsetPtr<T>& data, const char* name, uint32_t count, TransferFunction& transfer)
{
    // A copy, so that reading cannot alter the count shared with the first array. If 4 groups were
    // read and 3 GUIDs are stored, the copy becomes 3, the group count stays 4 and the pointer is
    // set to null.
    uint32_t stored = count;
    TransferOffsetPtr(data, name, stored, transfer);
    if (TransferFunction::IsReading() && stored != count)
        data.Set(nullptr);
}
} // namespace

template<class TransferFunction>
void GroupConstant::Transfer(TransferFunction& transfer)
{
    // One function serves reading and writing, so the order of these lines is the stored layout,
    // and the names must stay as they are for readers that match by name.
    transfer.Transfer(parentConstantIndex, "parentConstantIndex");
    transfer.Transfer(volumeIndex, "volumeIndex");
    transfer.Transfer(pitchIndex, "pitchIndex");
    transfer.Transfer(mute, "mute");
    transfer.Transfer(solo, "solo");
    transfer.Transfer(bypassEffects, "bypassEffects");
    // The flags above may end off the boundary that the next field expects; the padding must be
    // the same for reading and writing.
    transfer.Align();
}

template<class TransferFunction>
void EffectConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(type, "type");
    transfer.Transfer(groupConstantIndex, "groupConstantIndex");
    transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
    transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
    transfer.Transfer(prevEffectIndex, "prevEffectIndex");
    transfer.Transfer(bypass, "bypass");
    transfer.Align();
    // Fills in both the array and its count, so the count has no line of its own.
    TransferOffsetPtr(parameterIndices, "parameterIndices", parameterIndicesCount, transfer);
}

template<class TransferFunction>
void SnapshotConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(nameHash, "nameHash");
    TransferOffsetPtr(values, "values", valueCount, transfer);
    TransferOffsetPtr(transitionTypes, "transitionTypes", transitionCount, transfer);
    // Must follow the types, because it is compared with the count that their transfer has just
    // set.
    TransferSharedCount(transitionIndices, "transitionIndices", transitionCount, transfer);
}

template<class TransferFunction>
void AudioMixerConstant::Transfer(TransferFunction& transfer)
{
    // In each pair the array that owns the count comes first, and the GUIDs or indices that share
    // it are checked against it afterwards.
    TransferOffsetPtr(groups, "groups", groupCount, transfer);
    TransferSharedCount(groupGUIDs, "groupGUIDs", groupCount, transfer);
    TransferOffsetPtr(effects, "effects", effectCount, transfer);
    TransferSharedCount(effectGUIDs, "effectGUIDs", effectCount, transfer);
    transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
    TransferOffsetPtr(snapshots, "snapshots", snapshotCount, transfer);
    TransferSharedCount(snapshotGUIDs, "snapshotGUIDs", snapshotCount, transfer);
    TransferOffsetPtr(groupNameBuffer, "groupNameBuffer", groupNameBufferSize, transfer);
    // The name buffers hold single bytes and can have any length, so each is followed by padding.
    transfer.Align();
    TransferOffsetPtr(snapshotNameBuffer, "snapshotNameBuffer", snapshotNameBufferSize, transfer);
    transfer.Align();
    TransferOffsetPtr(pluginEffectNameBuffer, "pluginEffectNameBuffer", pluginEffectNameBufferSize, transfer);
    transfer.Align();
    TransferOffsetPtr(exposedParameterNames, "exposedParameterNames", numExposedParameters, transfer);
    TransferSharedCount(exposedParameterIndices, "exposedParameterIndices", numExposedParameters, transfer);
}

// The Transfer templates are defined in this source file, so other files can link only against the
// versions instantiated here. A further transfer type needs its own line below.
#define INSTANTIATE_MIXER_CONSTANT_TRANSFER(Function)                                                                  \
    template void GroupConstant::Transfer(Function&);                                                                  \
    template void EffectConstant::Transfer(Function&);                                                                 \
    template void SnapshotConstant::Transfer(Function&);                                                               \
    template void AudioMixerConstant::Transfer(Function&);
INSTANTIATE_MIXER_CONSTANT_TRANSFER(ProxyTransfer)
INSTANTIATE_MIXER_CONSTANT_TRANSFER(SafeBinaryRead)
INSTANTIATE_MIXER_CONSTANT_TRANSFER(StreamedBinaryRead<false>)
INSTANTIATE_MIXER_CONSTANT_TRANSFER(StreamedBinaryRead<true>)
INSTANTIATE_MIXER_CONSTANT_TRANSFER(StreamedBinaryWrite<false>)
} // namespace mixer
} // namespace audio
