// The mixer runtime over the software kit on manual output: parameter movement (transitions,
// interpolation, exposed values, weights), the validation of constants, the graph it builds
// (effect order, wet and dry paths, bypass, routing, suspension) and ducking through the
// loopback device.
#include "Platform/Audio/Tests/AudioFixtures.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/mixer/Testing/MixerConstantBuilder.h"
#include "Runtime/Audio/mixer/audiomixerruntime.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

using namespace audio::mixer;
using audiotest::Kit;

namespace
{
// One DC level per output channel of a centred mono play of value 0.5.
const float kDC = 0.5f * std::cos(3.14159265358979f * 0.25f);

// Owns everything one test needs: the allocator, the kit, the constant and the runtime memory
// built from both. Creation can be refused, which leaves memory null, so most tests assert on it
// before they go on.
struct Mixer
{
    explicit Mixer(const MixerDesign& design, FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_MANUAL,
                   bool suspendWhenIdle = false, int start = 0)
        : kit(output)
    {
        constant = BuildMixerConstant(design, allocator);
        memory = CreateAudioMixerMemory(*constant, *kit.system, allocator, start, suspendWhenIdle);
    }
    ~Mixer()
    {
        // The runtime memory goes first because its destruction still takes the constant and the
        // kit's system as arguments.
        DestroyAudioMixerMemory(memory, *constant, *kit.system, allocator);
        DestroyAudioMixerConstant(constant, allocator);
    }
    void Update(float dt, float idleThreshold = 1e-6f)
    {
        UpdateAudioMixerMemory(*constant, *memory, dt, *kit.system, idleThreshold);
    }
    // Routes the mixer's output to the kit's master group. Until this is called the mixer's master
    // sits under its mute group and a mix gives silence.
    void AssignToMaster()
    {
        FMOD::ChannelGroup* master = nullptr;
        kit.system->getMasterChannelGroup(&master);
        AssignOutputGroup(*constant, *memory, master);
    }
    // A looping play of the constant 0.5 in group g.
    FMOD::Channel* PlayDC(uint32_t g)
    {
        // The sound is made on first use and shared by later plays. Its 4800 frames at 48000 Hz
        // last a tenth of a second, so it must loop to cover longer mixes.
        if (dc == nullptr)
            dc = kit.FromFloats(std::vector<float>(4800, 0.5f), 1, 48000, FMOD_LOOP_NORMAL);
        FMOD::Channel* channel = nullptr;
        // Started paused, so that the channel is already in group g when its first sample is
        // mixed. Otherwise a kit with its own mixer thread could play a little of it in the
        // default group.
        kit.system->playSound(FMOD_CHANNEL_FREE, dc, true, &channel);
        channel->setChannelGroup(memory->groupChannelGroups[g]);
        channel->setPaused(false);
        return channel;
    }
    float Value(uint32_t p) const { return memory->currentValues[p]; }

    MixerHeapAllocator allocator;
    Kit kit;
    AudioMixerConstant* constant = nullptr;
    AudioMixerMemory* memory = nullptr;
    FMOD::Sound* dc = nullptr;
};

// Parameter 0 is the master's volume in decibels, so values needs at least one entry. Later
// entries move with the snapshots but drive nothing unless a test points an effect at them.
MixerDesign OneGroup(std::vector<float> values)
{
    MixerDesign design;
    design.groups = {{"Master", -1, 0}};
    design.snapshots = {{"Default", std::move(values)}};
    return design;
}

// Returns -1 for a missing connection, a mix the tests never expect, so the comparison fails
// instead of a null pointer being used.
float MixOf(FMOD::DSPConnection* connection)
{
    float mix = -1.0f;
    if (connection != nullptr)
        connection->getMix(&mix);
    return mix;
}

bool Bypassed(FMOD::DSP* dsp)
{
    bool bypass = false;
    dsp->getBypass(&bypass);
    return bypass;
}

bool Active(FMOD::DSP* dsp)
{
    bool active = false;
    dsp->getActive(&active);
    return active;
}
} // namespace

// The columns sample the progress at 0, just above 0, at half and at 1. The tiny step separates
// curves that leave the start slowly from the square root, which has already moved by 8 ×
// 0.0000316 = 0.00025, well over the tolerance.
TEST(AudioMixerRuntime, InterpolationTypesAtTheEdgesAndHalfway)
{
    struct Row
    {
        uint32_t type;
        float at0, atTiny, atHalf, at1;
    };
    const float s = 2.0f, e = 10.0f;
    // Between 2 and 10 at half progress, the squared type 2 gives 2 + 8 × 0.25 = 4 and the square
    // root type 3 about 7.66. Type 4 has jumped to the end by then, type 5 holds the start until
    // progress 1, and the unknown type 6 gives 0.
    const Row rows[] = {
        {0, 2.0f, 2.0f, 6.0f, 10.0f},  {1, 2.0f, 2.0f, 6.0f, 10.0f},
        {2, 2.0f, 2.0f, 4.0f, 10.0f},  {3, 2.0f, 2.0f + 8.0f * std::sqrt(1e-9f), 2.0f + 8.0f * std::sqrt(0.5f), 10.0f},
        {4, 2.0f, 2.0f, 10.0f, 10.0f}, {5, 2.0f, 2.0f, 2.0f, 10.0f},
        {6, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.type);
        EXPECT_NEAR(Interpolate(row.type, s, e, 0.0f), row.at0, 1e-6f);
        EXPECT_NEAR(Interpolate(row.type, s, e, 1e-9f), row.atTiny, 1e-6f);
        EXPECT_NEAR(Interpolate(row.type, s, e, 0.5f), row.atHalf, 1e-6f);
        EXPECT_NEAR(Interpolate(row.type, s, e, 1.0f), row.at1, 1e-6f);
    }
    // Equal ends give the end whatever the type; progress is clamped.
    EXPECT_EQ(Interpolate(6, 3.0f, 3.0f, 0.5f), 3.0f);
    // A progress of 2 counts as 1. Unclamped, the linear type would overshoot to 18.
    EXPECT_EQ(Interpolate(0, s, e, 2.0f), e);
}

// At -80 dB and below the gain is exactly 0, not merely small, and NaN counts as silence too. The
// loop compares a ratio instead of a difference, so the 1% tolerance means as much at -79 dB,
// where the gain is about 0.0001, as it does at 0 dB.
TEST(AudioMixerRuntime, DecibelsToGainFollowsTenToTheTwentieth)
{
    EXPECT_EQ(DecibelsToGain(-80.0f), 0.0f);
    EXPECT_EQ(DecibelsToGain(-200.0f), 0.0f);
    EXPECT_EQ(DecibelsToGain(0.0f), 1.0f);
    EXPECT_EQ(DecibelsToGain(NAN), 0.0f);
    EXPECT_TRUE(std::isfinite(DecibelsToGain(1e30f)));
    for (float dB = -79.0f; dB <= 24.0f; dB += 0.7f)
        EXPECT_NEAR(DecibelsToGain(dB) / std::pow(10.0f, dB / 20.0f), 1.0f, 0.01f) << dB;
}

TEST(AudioMixerRuntime, TransitionsMoveWithTheTimeStepsAndTheirTypes)
{
    MixerDesign design = OneGroup({0.0f, 10.0f, 20.0f});
    // After the values come the transition types and the parameters they belong to: parameter 1
    // gets type 1 and parameter 2 gets type 2, while parameter 0 stays linear.
    design.snapshots.push_back({"Loud", {-20.0f, 30.0f, 40.0f}, {1, 2}, {1, 2}});
    Mixer mixer(design);
    ASSERT_NE(mixer.memory, nullptr);
    // A new mixer starts at rest on its start snapshot, with the transition complete and the
    // values already in place.
    EXPECT_EQ(mixer.memory->transitionProgress, 1.0f);
    EXPECT_EQ(mixer.Value(1), 10.0f);

    ASSERT_EQ(GetSnapshotIndex(*mixer.constant, "Loud"), 1);
    EXPECT_EQ(GetSnapshotIndex(*mixer.constant, "loud"), -1);
    TransitionToSnapshot(*mixer.memory, 1, 2.0f);
    // Four steps of 0.5 s through a transition of 2 s add a quarter of progress each.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int step = 0; step < 4; ++step)
    {
        mixer.Update(0.5f);
        EXPECT_FLOAT_EQ(mixer.memory->transitionProgress, expected[step]);
        // At half progress the values run from the first snapshot to "Loud": 0 to -20 gives -10,
        // 10 to 30 gives 20, and the squared 20 to 40 gives 20 + 20 × 0.25 = 25.
        if (step == 1)
        {
            EXPECT_FLOAT_EQ(mixer.Value(0), -10.0f); // linear: halfway
            EXPECT_FLOAT_EQ(mixer.Value(1), 20.0f);  // smooth: halfway too
            EXPECT_FLOAT_EQ(mixer.Value(2), 25.0f);  // squared: a quarter of the way
        }
    }
    EXPECT_EQ(mixer.Value(2), 40.0f);
    // Duration 0 completes in the next update, from wherever the values are.
    TransitionToSnapshot(*mixer.memory, 0, 0.0f);
    // A time step of 0 is enough to finish, so completion must not depend on time having passed.
    mixer.Update(0.0f);
    EXPECT_EQ(mixer.Value(0), 0.0f);
    EXPECT_EQ(mixer.Value(2), 20.0f);
    // The group's volume moved its fader's target: 0 dB is a gain of 1.
    EXPECT_EQ(mixer.memory->groupFaderData[0].targetGain.load(), 1.0f);
}

TEST(AudioMixerRuntime, ExposedValuesOverrideSnapshotsUntilCleared)
{
    MixerDesign design = OneGroup({-3.0f, 1.0f});
    design.snapshots.push_back({"Other", {-90.0f, 2.0f}});
    design.exposed = {{"MasterVolume", 0}};
    Mixer mixer(design);
    const int index = GetExposedPropertyIndex(*mixer.constant, "MasterVolume");
    ASSERT_EQ(index, 0);
    EXPECT_EQ(GetExposedPropertyIndex(*mixer.constant, "Nothing"), -1);
    SetExposedProperty(*mixer.memory, index, -6.0f);
    TransitionToSnapshot(*mixer.memory, 1, 1.0f);
    // Three updates of 0.4 s make 1.2 s, past the end of the 1 s transition, so the override is
    // seen to hold both during the move and after it.
    for (int i = 0; i < 3; ++i)
    {
        mixer.Update(0.4f);
        EXPECT_EQ(GetExposedPropertyValue(*mixer.memory, index), -6.0f);
    }
    EXPECT_EQ(mixer.memory->groupFaderData[0].targetGain.load(), DecibelsToGain(-6.0f));
    // Clearing does not restore the value by itself. The next update does, and it takes the value
    // of the snapshot reached meanwhile, -90, not the -3 that was there when the override was set.
    ClearExposedProperty(*mixer.memory, index);
    mixer.Update(0.0f);
    EXPECT_EQ(GetExposedPropertyValue(*mixer.memory, index), -90.0f);
    // -80 dB and below is silence.
    EXPECT_EQ(mixer.memory->groupFaderData[0].targetGain.load(), 0.0f);
    // Values that are not finite are refused with a warning.
    {
        CapturedLog log;
        SetExposedProperty(*mixer.memory, index, NAN);
        SetExposedProperty(*mixer.memory, index, INFINITY);
        mixer.Update(0.0f);
        EXPECT_EQ(GetExposedPropertyValue(*mixer.memory, index), -90.0f);
        // Both refused values are logged, one warning for NaN and one for infinity, and the
        // parameter keeps its snapshot value.
        EXPECT_EQ(log.Count("not finite"), 2u);
    }
    SetExposedProperty(*mixer.memory, index, 0.5f);
    // Clears the overrides in one call. The 0.5 set just before is gone by the next update, which
    // falls back to the snapshot's -90.
    ClearExposedParameterValues(*mixer.constant, *mixer.memory);
    mixer.Update(0.0f);
    EXPECT_EQ(GetExposedPropertyValue(*mixer.memory, index), -90.0f);
}

TEST(AudioMixerRuntime, WeightsBlendSnapshotsAndNegativeWeightsCountAsZero)
{
    MixerDesign design = OneGroup({0.1f, -7.3f});
    design.snapshots.push_back({"B", {5.0f, 9.0f}});
    design.snapshots.push_back({"C", {-1.0f, 3.0f}});
    Mixer mixer(design);
    // Moves to "B" first, so the values of the first snapshot seen later can only have come from
    // the weighted mix.
    TransitionToSnapshot(*mixer.memory, 1, 0.0f);
    mixer.Update(0.0f);
    const int indices[] = {0, 1, 2};
    // The negative weight counts as 0, which leaves a sum of 2, all of it on the first snapshot.
    // Its share is therefore 1, and the targets must equal its values exactly, without rounding.
    const float weights[] = {2.0f, 0.0f, -1.0f};
    SetWeightedMix(*mixer.constant, *mixer.memory, indices, weights, 3, 0.0f);
    EXPECT_EQ(mixer.memory->weightedMixTargetValues[0], 0.1f);
    EXPECT_EQ(mixer.memory->weightedMixTargetValues[1], -7.3f);
    mixer.Update(0.0f);
    EXPECT_FLOAT_EQ(mixer.Value(0), 0.1f);
    EXPECT_FLOAT_EQ(mixer.Value(1), -7.3f);
    const float even[] = {1.0f, 1.0f, 0.0f};
    SetWeightedMix(*mixer.constant, *mixer.memory, indices, even, 3, 1.0f);
    mixer.Update(0.5f);
    // Equal weights on -7.3 and 9 give a target of 0.85. Half of the 1 s has passed, so the value
    // is halfway there, at -3.225.
    EXPECT_FLOAT_EQ(mixer.Value(1), -7.3f + 0.5f * (0.85f + 7.3f));
    // With no positive weight there is nothing to divide by, and the targets become 0 instead of
    // NaN or the previous values.
    const float none[] = {0.0f, -2.0f, 0.0f};
    SetWeightedMix(*mixer.constant, *mixer.memory, indices, none, 3, 0.0f);
    mixer.Update(0.0f);
    EXPECT_EQ(mixer.Value(0), 0.0f);
    // A transition ends a weighted mix, even one to the current snapshot.
    TransitionToSnapshot(*mixer.memory, 1, 0.0f);
    // The flag falls in the call itself, before an update has run.
    EXPECT_FALSE(mixer.memory->weightedMixActive);
}

TEST(AudioMixerRuntime, EveryFaultOfAConstantIsRefusedWithItsMessage)
{
    // A design that uses each feature the rows break: three groups, three effects, four
    // parameters, one plug-in name, a transition and an exposed parameter. Each row starts from a
    // fresh copy and alters it, so the message can be traced to that row.
    const auto valid = []
    {
        MixerDesign design;
        design.groups = {{"Master", -1, 0, 1}, {"A", 0, 2}, {"B", 1}};
        MixerDesign::Effect receive;
        receive.type = kEffectReceive;
        receive.group = 2;
        MixerDesign::Effect send;
        send.type = kEffectSend;
        send.group = 1;
        send.sendTarget = 0;
        send.wet = 3;
        send.previous = 0;
        MixerDesign::Effect plugin;
        plugin.type = 1000;
        plugin.group = 0;
        plugin.parameters = {0, 1};
        design.effects = {receive, send, plugin};
        design.sideChainBuffers = 1;
        design.plugins = {"Plugin"};
        design.snapshots = {{"S", {0, 1, 0, 0}, {1}, {2}}, {"T", {0, 1, 2, 3}}};
        design.exposed = {{"X", 3}};
        return design;
    };
    struct Row
    {
        const char* fault;
        std::function<void(MixerDesign&)> design;
        // Runs after the build, for faults that a design cannot express, such as a missing array
        // or a buffer size that does not fit its names.
        std::function<void(AudioMixerConstant&)> constant;
    };
    const auto none = [](AudioMixerConstant&) {};
    const auto same = [](MixerDesign&) {};
    // Bad indices are often the first one past the end: 4 for the four parameters, 3 for the three
    // groups or effects. A zero written at position 1 of the group names splits "Master" into "M"
    // and "ster", which makes four names for three groups. A plug-in buffer of 3 bytes ends before
    // the zero that closes "Plugin".
    const Row rows[] = {
        {"no groups", [](MixerDesign& s) { s.groups.clear(); }, none},
        {"no snapshots", [](MixerDesign& s) { s.snapshots.clear(); }, none},
        {"group 0 has a parent index out of range", [](MixerDesign& s) { s.groups[0].parent = 1; }, none},
        {"group 2 has a parent index out of range", [](MixerDesign& s) { s.groups[2].parent = 3; }, none},
        {"group 1 is in a parent cycle", [](MixerDesign& s) { s.groups[1].parent = 2; }, none},
        // Group 1's chain runs through group 2, whose own parent lies past the groups.
        {"group 2 has a parent index out of range",
         [](MixerDesign& s)
         {
             // Following group 1 upwards reaches the bad parent of group 2. The walk must report
             // that index, not use it to read a group, and the message names group 2, not group 1.
             s.groups[1].parent = 2;
             s.groups[2].parent = 7;
         },
         none},
        {"group 1 has a parameter index out of range", [](MixerDesign& s) { s.groups[1].pitch = 4; }, none},
        {"snapshot 1 has another value count", [](MixerDesign& s) { s.snapshots[1].values.pop_back(); }, none},
        {"snapshot 1 has a value that is not finite", [](MixerDesign& s) { s.snapshots[1].values[2] = NAN; }, none},
        {"snapshot 0 has a transition index out of range", [](MixerDesign& s) { s.snapshots[0].indices = {4}; }, none},
        {"snapshot 0 has transition indices of another count", same,
         [](AudioMixerConstant& c) { c.snapshots[0].transitionIndices.Set(nullptr); }},
        {"effect 2 has type 0", [](MixerDesign& s) { s.effects[2].type = 0; }, none},
        {"effect 1 has a group index out of range", [](MixerDesign& s) { s.effects[1].group = 3; }, none},
        {"effect 1 has a send target out of range", [](MixerDesign& s) { s.effects[1].sendTarget = 3; }, none},
        {"effect 1 has a previous effect out of range", [](MixerDesign& s) { s.effects[1].previous = 5; }, none},
        {"effect 1 has a wet level index out of range", [](MixerDesign& s) { s.effects[1].wet = 4; }, none},
        {"effect 2 has a parameter index out of range", [](MixerDesign& s) { s.effects[2].parameters[1] = 9; }, none},
        {"effect 2 has no plugin name", [](MixerDesign& s) { s.effects[2].type = 1001; }, none},
        {"side-chain buffer count", [](MixerDesign& s) { s.sideChainBuffers = 0; }, none},
        {"side-chain buffer count", [](MixerDesign& s) { s.sideChainBuffers = 4; }, none},
        {"group name buffer", same, [](AudioMixerConstant& c) { --c.groupNameBufferSize; }},
        {"group name buffer", same, [](AudioMixerConstant& c) { c.groupNameBuffer[1] = '\0'; }},
        {"snapshot name buffer", same, [](AudioMixerConstant& c) { c.snapshotNameBufferSize = 0; }},
        {"plugin name buffer", same, [](AudioMixerConstant& c) { c.pluginEffectNameBufferSize = 3; }},
        {"exposed parameter 0 has an index out of range", [](MixerDesign& s) { s.exposed[0].parameter = 4; }, none},
        {"group GUIDs missing", same, [](AudioMixerConstant& c) { c.groupGUIDs.Set(nullptr); }},
        {"effect GUIDs missing", same, [](AudioMixerConstant& c) { c.effectGUIDs.Set(nullptr); }},
        {"snapshot GUIDs missing", same, [](AudioMixerConstant& c) { c.snapshotGUIDs.Set(nullptr); }},
        {"exposed parameter indices", same, [](AudioMixerConstant& c) { c.exposedParameterIndices.Set(nullptr); }},
    };
    {
        // The unaltered design has to pass, or the refusals below might come from a fault in the
        // base rather than from the rows.
        MixerHeapAllocator allocator;
        AudioMixerConstant* constant = BuildMixerConstant(valid(), allocator);
        EXPECT_EQ(ValidateAudioMixerConstant(*constant), "");
    }
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.fault);
        MixerDesign design = valid();
        row.design(design);
        MixerHeapAllocator allocator;
        AudioMixerConstant* constant = BuildMixerConstant(design, allocator);
        row.constant(*constant);
        // A new kit for each row, so the group count below starts at zero and cannot include
        // groups left from an earlier row.
        Kit kit;
        CapturedLog log;
        EXPECT_EQ(CreateAudioMixerMemory(*constant, *kit.system, allocator, 0, false), nullptr);
        EXPECT_TRUE(log.Contains(std::string("AudioMixer: invalid mixer constant (") + row.fault)) << log.Text();
        // Nothing was made: no group joined the kit's master.
        FMOD::ChannelGroup* master = nullptr;
        kit.system->getMasterChannelGroup(&master);
        // Starts at -1, so a count that was not written would fail the check for 0.
        int groups = -1;
        master->getNumGroups(&groups);
        EXPECT_EQ(groups, 0);
    }
}

TEST(AudioMixerRuntime, EffectsRunInOrderWithTheFaderLastAndTheMixerIsSilentUntilRouted)
{
    MixerDesign design = OneGroup({0.0f});
    MixerDesign::Effect first, second;
    first.type = -1;
    second.type = 1;
    design.effects = {first, second};
    Mixer mixer(design);
    ASSERT_NE(mixer.memory, nullptr);
    // Walks from the output back towards the source: the meter unit is the head, its input is the
    // second effect, and that one's input is the first. The signal therefore passes the effects in
    // the order of the design.
    FMOD::DSP* head = nullptr;
    mixer.memory->groupChannelGroups[0]->getDSPHead(&head);
    EXPECT_EQ(head, mixer.memory->groupMeterUnits[0]);
    FMOD::DSP* input = nullptr;
    head->getInput(0, &input, nullptr);
    EXPECT_EQ(input, mixer.memory->effects[1].dsp);
    mixer.memory->effects[1].dsp->getInput(0, &input, nullptr);
    EXPECT_EQ(input, mixer.memory->effects[0].dsp);
    char name[32];
    mixer.memory->groupChannelGroups[0]->getName(name, sizeof(name));
    EXPECT_STREQ(name, "Master");
    FMOD::ChannelGroup* parent = nullptr;
    mixer.memory->groupChannelGroups[0]->getParentGroup(&parent);
    // The tree hangs under the mute group until it is routed, which is why the play below is
    // silent at first.
    EXPECT_EQ(parent, mixer.memory->muteGroup);

    mixer.PlayDC(0);
    mixer.Update(0.0f);
    EXPECT_EQ(mixer.kit.Mix(1024)[100], 0.0f);
    mixer.AssignToMaster();
    EXPECT_FLOAT_EQ(mixer.kit.Mix(1024)[100], kDC);
    // A suspended master (its head inactive) silences the tree.
    SetSuspended(*mixer.memory, true);
    EXPECT_EQ(mixer.kit.Mix(1024)[100], 0.0f);
    SetSuspended(*mixer.memory, false);
    EXPECT_FLOAT_EQ(mixer.kit.Mix(1024)[100], kDC);
}

TEST(AudioMixerRuntime, AnEffectAtAQuarterWetMixesAQuarterOfItsOutputWithThreeQuartersOfItsInput)
{
    // The embedded fader applies the group volume (half) where it sits; its wet level is a quarter.
    MixerDesign design = OneGroup({20.0f * std::log10(0.5f), 20.0f * std::log10(0.25f)});
    MixerDesign::Effect fader;
    fader.type = kEffectEmbeddedFader;
    fader.wet = 1;
    design.effects = {fader};
    Mixer mixer(design);
    ASSERT_NE(mixer.memory, nullptr);
    EXPECT_NE(mixer.memory->groupMeterUnits[0], nullptr); // metering stays on the master
    mixer.AssignToMaster();
    mixer.PlayDC(0);
    mixer.kit.Mix(1024); // the fader ramps from a gain of 1 to its target in the first block
    // The expected levels come from DecibelsToGain instead of the plain 0.5 and 0.25, because that
    // function is only held to within 1% of the exact power.
    const float gain = DecibelsToGain(design.snapshots[0].values[0]);
    const float wet = DecibelsToGain(design.snapshots[0].values[1]);
    const std::vector<float> out = mixer.kit.Mix(1024);
    // With a gain of about 0.5 and a wet level of about 0.25, the result is 0.25 × 0.5 + 0.75 =
    // 0.875 of the input.
    EXPECT_NEAR(out[0], kDC * (wet * gain + (1.0f - wet)), 1e-6f);
    // Sample 2047 is the last of 1024 interleaved stereo frames. The same level at both ends shows
    // that no ramp is still running.
    EXPECT_NEAR(out[2047], kDC * (wet * gain + (1.0f - wet)), 1e-6f);
    EXPECT_FLOAT_EQ(MixOf(mixer.memory->effects[0].wetConnection), wet);
    EXPECT_FLOAT_EQ(MixOf(mixer.memory->effects[0].dryConnection), 1.0f - wet);
}

// The wet levels are about 0.501 and 0.251. The first dry gain is 1 - 0.501 = 0.499, while the
// second is (1 - 0.251) × 0.501 = 0.375, because its dry path carries what the first effect puts
// out at its wet level.
TEST(AudioMixerRuntime, TheDryGainOfAChainedEffectIsThePreviousWetLevel)
{
    MixerDesign design = OneGroup({-6.0f, -12.0f});
    MixerDesign::Effect first, second;
    first.type = -1;
    first.wet = 0;
    second.type = -1;
    second.wet = 1;
    second.previous = 0;
    design.effects = {first, second};
    Mixer mixer(design);
    ASSERT_NE(mixer.memory, nullptr);
    const float w1 = DecibelsToGain(-6.0f);
    const float w2 = DecibelsToGain(-12.0f);
    EXPECT_FLOAT_EQ(MixOf(mixer.memory->effects[0].dryConnection), 1.0f - w1);
    EXPECT_FLOAT_EQ(MixOf(mixer.memory->effects[1].dryConnection), (1.0f - w2) * w1);
    EXPECT_FLOAT_EQ(MixOf(mixer.memory->effects[1].wetConnection), w2);
}

TEST(AudioMixerRuntime, BypassFollowsWetLevelsFlagsAndTypes)
{
    MixerDesign design;
    // The last true is bypassEffects; the two flags before it are mute and solo.
    design.groups = {{"Master", -1, 0}, {"Quiet", 0, kNoIndex, kNoIndex, false, false, true}};
    // Parameter 0 is at -80 dB and parameter 1 at 0 dB. The marked effect and the one in "Quiet"
    // use parameter 1, so a low level cannot be what bypasses them. The fader uses parameter 0 and
    // still runs.
    design.snapshots = {{"S", {-80.0f, 0.0f}}};
    MixerDesign::Effect receive, send, marked, inQuiet, fader, plain;
    receive.type = kEffectReceive;
    send.type = kEffectSend;
    send.sendTarget = 0;
    send.wet = 0;
    marked.type = 1;
    marked.bypass = true;
    marked.wet = 1;
    inQuiet.type = 1;
    inQuiet.group = 1;
    inQuiet.wet = 1;
    fader.type = kEffectEmbeddedFader;
    fader.wet = 0;
    plain.type = 1;
    plain.wet = 1;
    design.effects = {receive, send, marked, inQuiet, fader, plain};
    design.sideChainBuffers = 1;
    design.exposed = {{"Send", 0}};
    Mixer mixer(design);
    ASSERT_NE(mixer.memory, nullptr);
    const EffectMemory* e = mixer.memory->effects;
    EXPECT_TRUE(Bypassed(e[1].dsp));  // a send at -80 dB
    EXPECT_TRUE(Bypassed(e[2].dsp));  // marked bypass
    EXPECT_TRUE(Bypassed(e[3].dsp));  // its group bypasses its effects
    EXPECT_FALSE(Bypassed(e[4].dsp)); // a built-in fader never
    EXPECT_FALSE(Bypassed(e[5].dsp));
    EXPECT_FALSE(Bypassed(e[0].dsp));
    EXPECT_FALSE(Bypassed(mixer.memory->groupMeterUnits[0]));
    // A send brought back to a level runs again.
    SetExposedProperty(*mixer.memory, 0, -3.0f);
    mixer.Update(0.0f);
    EXPECT_FALSE(Bypassed(e[1].dsp));
    // Working the bypass out afresh must keep the marked effect off, although the exposed value
    // has changed the send.
    UpdateBypass(*mixer.constant, *mixer.memory);
    EXPECT_TRUE(Bypassed(e[2].dsp));
}

TEST(AudioMixerRuntime, SidechainsCarryOneBlockAndNeverAccumulate)
{
    // "A" sends its play (silenced by its own fader after the send) into the receive of "B".
    MixerDesign design;
    // "B" has no play of its own and the fader of "A" is at -80 dB, so whatever reaches the output
    // came through the send.
    design.groups = {{"Master", -1}, {"B", 0}, {"A", 0, 0}};
    design.snapshots = {{"S", {-80.0f, 20.0f * std::log10(0.5f)}}};
    MixerDesign::Effect receive, send;
    receive.type = kEffectReceive;
    receive.group = 1;
    send.type = kEffectSend;
    send.group = 2;
    send.sendTarget = 0;
    send.wet = 1;
    design.effects = {receive, send};
    design.sideChainBuffers = 1;
    Mixer mixer(design);
    ASSERT_NE(mixer.memory, nullptr);
    mixer.AssignToMaster();
    mixer.PlayDC(2);
    const float level = DecibelsToGain(design.snapshots[0].values[1]);
    mixer.kit.Mix(1024);
    mixer.kit.Mix(1024); // the send's level ramps up from rest over the first block
    // Steady input must give the same level in each block, about 0.5 × kDC. If the side-chain
    // buffer were not renewed, the level would grow from block to block.
    for (int block = 0; block < 3; ++block)
    {
        const std::vector<float> out = mixer.kit.Mix(1024);
        EXPECT_FLOAT_EQ(out[0], level * kDC) << block;
        EXPECT_FLOAT_EQ(out[2047], level * kDC) << block;
    }
}

TEST(AudioMixerRuntime, TheMixerSuspendsOnceWhenIdleAndThePlayResumesIt)
{
    // The last argument turns on suspension when idle, which the other manual-output tests leave
    // off.
    Mixer mixer(OneGroup({0.0f}), FMOD_OUTPUTTYPE_MANUAL, true);
    ASSERT_NE(mixer.memory, nullptr);
    mixer.AssignToMaster();
    FMOD::DSP* head = nullptr;
    mixer.memory->groupChannelGroups[0]->getDSPHead(&head);
    EXPECT_FALSE(Active(head)); // nothing played at creation
    FMOD::Channel* channel = mixer.PlayDC(0);
    // The resume comes from the play itself, since no block has been mixed yet that could have
    // raised a level.
    mixer.Update(0.02f);
    EXPECT_TRUE(Active(head));
    for (int i = 0; i < 4; ++i)
    {
        mixer.kit.Mix(1024);
        mixer.Update(0.02f);
    }
    // While sound passes, the countdown is kept at its full 48000 samples, one second at 48000 Hz.
    EXPECT_EQ(mixer.memory->groupFaderData[0].idleCountdown.load(), 48000);
    channel->stop();
    // Under a second of silence keeps it running.
    for (int i = 0; i < 20; ++i)
    {
        mixer.kit.Mix(1024);
        mixer.Update(0.02f);
    }
    // Twenty blocks of 1024 are 20480 samples of silence, short of the 48000. The forty blocks
    // that follow bring the total to 61440.
    EXPECT_TRUE(Active(head));
    for (int i = 0; i < 40; ++i)
        mixer.kit.Mix(1024);
    // Mixing only runs the countdown down. The suspension itself takes effect in this update,
    // which leaves the countdown at -1.
    mixer.Update(0.02f);
    EXPECT_FALSE(Active(head));
    EXPECT_EQ(mixer.memory->groupFaderData[0].idleCountdown.load(), -1);
    mixer.PlayDC(0);
    mixer.Update(0.02f);
    EXPECT_TRUE(Active(head));
}

TEST(AudioMixerRuntime, GroupsAreFoundByGUIDPathAndMuteState)
{
    MixerDesign design;
    design.groups = {{"Master", -1}, {"Music", 0}, {"Voice", 0}, {"Dialog", 2}};
    design.snapshots = {{"S", {}}};
    Mixer mixer(design);
    ASSERT_NE(mixer.memory, nullptr);
    std::vector<OrvaneGUID> found;
    // The search runs over whole paths that begin at the master, so this matches all four groups.
    GetGroupGUIDsContainingSubString(*mixer.constant, "/Master", found);
    ASSERT_EQ(found.size(), 4u);
    for (uint32_t g = 0; g < 4; ++g)
        EXPECT_EQ(found[g], MixerDesign::GroupGUID(g));
    GetGroupGUIDsContainingSubString(*mixer.constant, "Voice", found);
    // "Dialog" is found as well because its path runs through "Voice". The count is 2 and not 6,
    // so the call replaces what the vector held.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1], MixerDesign::GroupGUID(3));
    // Nothing matches, because "Voice" stands between the two names in the path of "Dialog".
    GetGroupGUIDsContainingSubString(*mixer.constant, "Master/Dialog", found);
    EXPECT_TRUE(found.empty());

    EXPECT_EQ(FindGroupIndex(*mixer.constant, MixerDesign::GroupGUID(2)), 2);
    EXPECT_EQ(FindGroupIndex(*mixer.constant, OrvaneGUID(1, 2, 3, 4)), -1);
    EXPECT_EQ(FindChannelGroup(*mixer.constant, *mixer.memory, MixerDesign::GroupGUID(1)),
              mixer.memory->groupChannelGroups[1]);
    // A muted group is looked up as the mute group, so a sound routed by GUID goes silent. An
    // unknown GUID gives null instead, which keeps the two cases apart.
    SetResultingMuteState(*mixer.constant, *mixer.memory, 1, true);
    EXPECT_EQ(FindChannelGroup(*mixer.constant, *mixer.memory, MixerDesign::GroupGUID(1)), mixer.memory->muteGroup);
    EXPECT_EQ(FindChannelGroup(*mixer.constant, *mixer.memory, OrvaneGUID(1, 2, 3, 4)), nullptr);
}

TEST(AudioMixerRuntime, MusicIsDuckedWhileAVoiceSendsToItThroughTheLoopbackDevice)
{
    // Threshold -40 dB, ratio 10, knee 10 dB, instant detector: a voice of kDC sits far above
    // the knee, so the gain is 10^((1/10 - 1) × 0.5); without it the music passes at a gain of 1.
    Mixer mixer(DuckingMixer(-40.0f, 10.0f, 10.0f), FMOD_OUTPUTTYPE_LOOPBACK);
    ASSERT_EQ(mixer.kit.initResult, FMOD_OK);
    ASSERT_NE(mixer.memory, nullptr);
    mixer.AssignToMaster();
    FMOD::Sound* music = mixer.kit.FromFloats(std::vector<float>(4800, 0.25f), 1, 48000, FMOD_LOOP_NORMAL);
    FMOD::Channel* musicChannel = nullptr;
    mixer.kit.system->playSound(FMOD_CHANNEL_FREE, music, true, &musicChannel);
    musicChannel->setChannelGroup(mixer.memory->groupChannelGroups[1]);
    musicChannel->setPaused(false);
    const float musicLevel = 0.25f * std::cos(3.14159265358979f * 0.25f);
    // Mixes 4096 frames before measuring, so that the start of the play and its ramps are over.
    mixer.kit.Mix(4096);
    EXPECT_NEAR(mixer.kit.Mix(1024)[10], musicLevel, 1e-4f);

    FMOD::Channel* voice = mixer.PlayDC(2);
    mixer.kit.Mix(4096);
    // The gain is 10^-0.45, about 0.355, which takes the music from about 0.177 down to 0.063.
    const float ducked = musicLevel * std::pow(10.0f, (0.1f - 1.0f) * 0.5f);
    const std::vector<float> out = mixer.kit.Mix(2048);
    EXPECT_NEAR(out[10], ducked, 1e-4f);
    // Index 4000 is frame 2000 of the 2048 stereo frames. The same value early and late shows that
    // the ducking is steady.
    EXPECT_NEAR(out[4000], ducked, 1e-4f);

    voice->stop();
    mixer.kit.Mix(4096);
    // Once the voice has stopped, the music must return to its full level.
    EXPECT_NEAR(mixer.kit.Mix(1024)[10], musicLevel, 1e-4f);
}

TEST(AudioMixerRuntime, ThreadedMixerRunsBesideTheMainThreadsUpdates)
{
    MixerDesign design = DuckingMixer();
    // The second snapshot starts as a copy and changes two values, so the transitions move just
    // the music volume and the send level.
    design.snapshots.push_back(design.snapshots[0]);
    design.snapshots[1].name = "Quiet";
    design.snapshots[1].values[kMusicVolume] = -20.0f;
    design.snapshots[1].values[kSendLevel] = -6.0f;
    // This output mixes on a thread of its own, so the units run while the main thread changes
    // their targets.
    Mixer mixer(design, FMOD_OUTPUTTYPE_NOSOUND, true);
    ASSERT_EQ(mixer.kit.initResult, FMOD_OK);
    ASSERT_NE(mixer.memory, nullptr);
    mixer.AssignToMaster();
    mixer.PlayDC(1);
    mixer.PlayDC(2);
    // Updates with transitions while the mixer thread runs the units, until it has mixed a
    // good number of blocks (bounded by a deadline, never by the count of updates).
    unsigned int hi = 0, lo = 0;
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    int updates = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        // Each transition would take 0.05 s, but the next one replaces it after a step of 0.01 s.
        // The values are therefore kept in motion, a fifth of the way at a time, and do not
        // settle.
        TransitionToSnapshot(*mixer.memory, updates % 2, 0.05f);
        mixer.Update(0.01f);
        mixer.kit.system->update();
        ++updates;
        mixer.kit.system->getDSPClock(&hi, &lo);
        // The low word of the clock is enough, as 20480 samples are far below its range of 32
        // bits.
        if (lo >= 1024u * 20)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Fails when the loop ended at the deadline instead of by reaching the sample count.
    EXPECT_GE(lo, 1024u * 20);
    float meters[2] = {0, 0};
    EXPECT_EQ(mixer.memory->effects[0].dsp->getFloatBuffer("", meters, 2), FMOD_OK);
    // A peak above 0 shows that sound passed the master's fader and that the units did not merely
    // run on silence.
    EXPECT_GT(mixer.memory->groupFaderData[0].maxLevelPeak.load(), 0.0f);
}

TEST(AudioMixerRuntime, DestroyingAConstantFreesEveryBlockAndNoConstantIsRefused)
{
    MixerHeapAllocator allocator;
    AudioMixerConstant* constant = BuildMixerConstant(OneGroup({0.0f}), allocator);
    EXPECT_TRUE(CheckAudioMixerConstant(constant));
    CapturedLog log;
    EXPECT_FALSE(CheckAudioMixerConstant(nullptr));
    EXPECT_TRUE(log.Contains("AudioMixer: invalid mixer constant (no constant)"));
    DestroyAudioMixerConstant(constant, allocator);
    // No live block may remain, so the nested arrays and name buffers must be freed along with the
    // constant itself.
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}
