/*
 * Builds an AudioMixerConstant from a MixerDesign: BuildMixerConstant walks the groups, effects,
 * snapshots, plugin names and exposed parameters and copies them into blocks of the caller's
 * allocator, with FillArray for the plain arrays and NameBuffer for the packed names. References
 * inside a design are indices into its own vectors or into the snapshots' value lists. Nothing
 * here checks them, so a faulty design gives a faulty constant, which the validation tests depend
 * on. GUIDs are computed from indices, so a test can name a group without searching. DuckingMixer
 * is a ready design whose value order is fixed by DuckingMixerParameter.
 */
#pragma once
// Test tool: a mixer constant described as plain vectors and built into allocator memory the
// way a read would leave it, so tests, fuzzing and benchmarks can make mixers without assets.
#include "Runtime/Audio/mixer/audiomixerruntime.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>
#include <string>
#include <vector>

namespace audio
{
namespace mixer
{
struct MixerDesign
{
    struct Group
    {
        std::string name;
        int parent = 0; // -1 for the master group
        // An index into the snapshots' values, not a level: a volume of 2 means that values[2] of
        // the current snapshot holds the decibels. kNoIndex leaves the group without such a
        // parameter.
        uint32_t volume = kNoIndex;
        uint32_t pitch = kNoIndex;
        bool mute = false;
        bool solo = false;
        bool bypassEffects = false;
    };
    struct Effect
    {
        // Type 0 is refused by validation. Plug-in types count from 1000: 1000 takes the first
        // entry of plugins, so 1001 needs a second one.
        int type = 1;
        uint32_t group = 0;
        // Index of the receiving effect in effects, not of a group, so reordering the effects
        // means renumbering the sends.
        uint32_t sendTarget = kNoIndex;
        uint32_t wet = kNoIndex;
        // Index of the effect chained before this one, whose wet level then scales this effect's
        // dry gain.
        uint32_t previous = kNoIndex;
        bool bypass = false;
        std::vector<uint32_t> parameters;
    };
    struct Snapshot
    {
        std::string name;
        std::vector<float> values{};
        // Pairs with indices: types[i] is the transition type of parameter indices[i]. With types
        // {1, 2} and indices {1, 2}, parameter 0 is unlisted and moves linearly.
        std::vector<uint32_t> types{};
        std::vector<uint32_t> indices{};
    };
    struct Exposed
    {
        std::string name;
        uint32_t parameter;
    };
    std::vector<Group> groups;
    std::vector<Effect> effects;
    std::vector<Snapshot> snapshots;
    // Not derived from the effects, so a design with sends has to set it to suit its receivers.
    uint32_t sideChainBuffers = 0;
    std::vector<std::string> plugins;
    std::vector<Exposed> exposed;

    // Group 2 gets 0x6002 as its first word. Effects start at 0x7000 and snapshots at 0x8000,
    // which keeps the three kinds apart for fewer than 0x1000 items each.
    static OrvaneGUID GroupGUID(uint32_t g) { return OrvaneGUID(0x6000 + g, 1, 2, 3); }
};

// Copies the bytes of values into one block aligned to 16, so T must survive a plain memory copy.
// The element count is not stored with the data: the caller has to set the matching count field.
// Empty input allocates nothing and leaves a null pointer.
template<class T>
void FillArray(OffsetPtr<T>& data, const std::vector<T>& values, torvik::memory::Allocator& allocator)
{
    if (values.empty())
    {
        data.Set(nullptr);
        return;
    }
    T* memory = static_cast<T*>(allocator.Allocate(static_cast<uint32_t>(values.size() * sizeof(T)), 16));
    std::memcpy(static_cast<void*>(memory), values.data(), values.size() * sizeof(T));
    data.Set(memory);
}

// Packs the names in order, each closed by a zero: "Master" and "Music" take 7 + 6 = 13 bytes. The
// position of a name is its only link to its group, snapshot or plug-in.
inline std::vector<char> NameBuffer(const std::vector<std::string>& names)
{
    std::vector<char> buffer;
    for (const std::string& name : names)
    {
        buffer.insert(buffer.end(), name.begin(), name.end());
        buffer.push_back('\0');
    }
    return buffer;
}

// The terminating zero is not hashed, and case counts: "Loud" and "loud" give different hashes.
inline uint32_t NameHash(const std::string& name)
{
    return ComputeCRC32(name.data(), name.size());
}

// The result belongs to the caller, who frees it with DestroyAudioMixerConstant and the same
// allocator.
inline AudioMixerConstant* BuildMixerConstant(const MixerDesign& design, torvik::memory::Allocator& allocator)
{
    AudioMixerConstant* c = CreateAudioMixerConstant(allocator);
    std::vector<GroupConstant> groups;
    std::vector<OrvaneGUID> groupGUIDs;
    std::vector<std::string> groupNames;
    for (size_t g = 0; g < design.groups.size(); ++g)
    {
        const MixerDesign::Group& in = design.groups[g];
        groups.push_back({in.parent, in.volume, in.pitch, in.mute, in.solo, in.bypassEffects});
        groupGUIDs.push_back(MixerDesign::GroupGUID(static_cast<uint32_t>(g)));
        groupNames.push_back(in.name);
    }
    c->groupCount = static_cast<uint32_t>(groups.size());
    FillArray(c->groups, groups, allocator);
    FillArray(c->groupGUIDs, groupGUIDs, allocator);

    c->effectCount = static_cast<uint32_t>(design.effects.size());
    if (c->effectCount > 0)
    {
        EffectConstant* effects = static_cast<EffectConstant*>(
            allocator.Allocate(static_cast<uint32_t>(c->effectCount * sizeof(EffectConstant)), 16));
        // Clears the block before the fields are set, so a field that the design does not cover
        // reads as zero rather than as leftover memory.
        std::memset(static_cast<void*>(effects), 0, c->effectCount * sizeof(EffectConstant));
        c->effects.Set(effects);
        std::vector<OrvaneGUID> guids;
        for (uint32_t e = 0; e < c->effectCount; ++e)
        {
            const MixerDesign::Effect& in = design.effects[e];
            // Effects are filled in place in their final block, unlike the groups, because each
            // one owns a nested parameter array through an OffsetPtr member.
            EffectConstant& out = effects[e];
            out.type = in.type;
            out.groupConstantIndex = in.group;
            out.sendTargetEffectIndex = in.sendTarget;
            out.wetMixLevelIndex = in.wet;
            out.prevEffectIndex = in.previous;
            out.bypass = in.bypass;
            out.parameterIndicesCount = static_cast<uint32_t>(in.parameters.size());
            FillArray(out.parameterIndices, in.parameters, allocator);
            guids.push_back(OrvaneGUID(0x7000 + e, 1, 2, 3));
        }
        FillArray(c->effectGUIDs, guids, allocator);
    }
    c->numSideChainBuffers = design.sideChainBuffers;

    c->snapshotCount = static_cast<uint32_t>(design.snapshots.size());
    std::vector<std::string> snapshotNames;
    if (c->snapshotCount > 0)
    {
        SnapshotConstant* snapshots = static_cast<SnapshotConstant*>(
            allocator.Allocate(static_cast<uint32_t>(c->snapshotCount * sizeof(SnapshotConstant)), 16));
        std::memset(static_cast<void*>(snapshots), 0, c->snapshotCount * sizeof(SnapshotConstant));
        c->snapshots.Set(snapshots);
        std::vector<OrvaneGUID> guids;
        for (uint32_t s = 0; s < c->snapshotCount; ++s)
        {
            const MixerDesign::Snapshot& in = design.snapshots[s];
            SnapshotConstant& out = snapshots[s];
            out.nameHash = NameHash(in.name);
            out.valueCount = static_cast<uint32_t>(in.values.size());
            FillArray(out.values, in.values, allocator);
            // The count comes from types alone. The two lists must have equal lengths, or the
            // count would not fit the indices array.
            out.transitionCount = static_cast<uint32_t>(in.types.size());
            FillArray(out.transitionTypes, in.types, allocator);
            FillArray(out.transitionIndices, in.indices, allocator);
            guids.push_back(OrvaneGUID(0x8000 + s, 1, 2, 3));
            snapshotNames.push_back(in.name);
        }
        FillArray(c->snapshotGUIDs, guids, allocator);
    }
    const std::vector<char> groupBuffer = NameBuffer(groupNames);
    c->groupNameBufferSize = static_cast<uint32_t>(groupBuffer.size());
    FillArray(c->groupNameBuffer, groupBuffer, allocator);
    const std::vector<char> snapshotBuffer = NameBuffer(snapshotNames);
    c->snapshotNameBufferSize = static_cast<uint32_t>(snapshotBuffer.size());
    FillArray(c->snapshotNameBuffer, snapshotBuffer, allocator);
    const std::vector<char> pluginBuffer = NameBuffer(design.plugins);
    c->pluginEffectNameBufferSize = static_cast<uint32_t>(pluginBuffer.size());
    FillArray(c->pluginEffectNameBuffer, pluginBuffer, allocator);
    std::vector<uint32_t> names, indices;
    for (const MixerDesign::Exposed& x : design.exposed)
    {
        names.push_back(NameHash(x.name));
        indices.push_back(x.parameter);
    }
    c->numExposedParameters = static_cast<uint32_t>(names.size());
    FillArray(c->exposedParameterNames, names, allocator);
    FillArray(c->exposedParameterIndices, indices, allocator);
    return c;
}

// Parameter layout of DuckingMixer: the parameters the effects and groups point at.
enum DuckingMixerParameter : uint32_t
{
    // The order must match the value list of the snapshot in DuckingMixer, where these serve as
    // positions.
    kMasterVolume,
    kMusicVolume,
    kVoiceVolume,
    kSendLevel,
    kDuckThresholdValue,
    kDuckRatioValue,
    kDuckAttackValue,
    kDuckReleaseValue,
    kDuckMakeupValue,
    kDuckKneeValue,
    kDuckMixValue,
    kDuckingMixerParameterCount
};

// Master with "Music" (ducked) and "Voice" (sending to the duck) below it. The voice group's
// own output is silenced by its fader (-80 dB) after the send, so the output is the music alone.
inline MixerDesign DuckingMixer(float thresholdDb = -40.0f, float ratio = 10.0f, float kneeDb = 10.0f)
{
    MixerDesign design;
    design.groups = {{"Master", -1, kMasterVolume}, {"Music", 0, kMusicVolume}, {"Voice", 0, kVoiceVolume}};
    MixerDesign::Effect duck;
    duck.type = kEffectDuckVolume;
    duck.group = 1;
    duck.parameters = {kDuckThresholdValue, kDuckRatioValue, kDuckAttackValue, kDuckReleaseValue,
                       kDuckMakeupValue,    kDuckKneeValue,  kDuckMixValue};
    MixerDesign::Effect send;
    send.type = kEffectSend;
    send.group = 2;
    // Effect 0 is the duck, as it comes first in the effects list below.
    send.sendTarget = 0;
    send.wet = kSendLevel;
    design.effects = {duck, send};
    design.sideChainBuffers = 1;
    // Eleven values in enum order: the voice fader is at -80 and the send at 0 dB, and attack,
    // release and makeup are 0.
    design.snapshots = {{"Snapshot", {0.0f, 0.0f, -80.0f, 0.0f, thresholdDb, ratio, 0.0f, 0.0f, 0.0f, kneeDb, 1.0f}}};
    return design;
}
} // namespace mixer
} // namespace audio
