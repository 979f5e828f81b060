// The kit's DSP graph on manual output: chains in groups, connections and their mix, bypass and
// inactive units, group moves, pitch and audibility, and the buffers the kit clears per block.
#include "Platform/Audio/Tests/AudioFixtures.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace
{
// Test units: each keeps how often it ran; "add" adds a constant, "scale" multiplies.
struct UnitData
{
    float add = 0.0f;
    float scale = 1.0f;
    int runs = 0;
    float parameter = 0.0f;
};

FMOD_RESULT ReadUnit(FMOD_DSP_STATE* state, float* in, float* out, unsigned int length, int, int outChannels)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    UnitData& data = *static_cast<UnitData*>(user);
    ++data.runs;
    for (size_t i = 0; i < static_cast<size_t>(length) * outChannels; ++i)
        out[i] = in[i] * data.scale + data.add;
    return FMOD_OK;
}

FMOD_RESULT SetUnitParameter(FMOD_DSP_STATE* state, int, float value)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    static_cast<UnitData*>(user)->parameter = value;
    return FMOD_OK;
}

FMOD::DSP* MakeUnit(FMOD::System* system, UnitData& data)
{
    FMOD_DSP_DESCRIPTION description{};
    std::snprintf(description.name, sizeof(description.name), "test unit");
    description.numparameters = 1;
    description.read = &ReadUnit;
    description.setparameter = &SetUnitParameter;
    description.userdata = &data;
    FMOD::DSP* dsp = nullptr;
    EXPECT_EQ(system->createDSP(&description, &dsp), FMOD_OK);
    return dsp;
}

FMOD::ChannelGroup* Master(Kit& kit)
{
    FMOD::ChannelGroup* master = nullptr;
    kit.system->getMasterChannelGroup(&master);
    return master;
}

FMOD::ChannelGroup* MakeGroup(Kit& kit, const char* name)
{
    FMOD::ChannelGroup* group = nullptr;
    EXPECT_EQ(kit.system->createChannelGroup(name, &group), FMOD_OK);
    return group;
}
} // namespace

TEST(DSPGraphTest, UnitsRunInTheOrderTheyWereAddedAndTheHeadIsTheLast)
{
    Kit kit;
    FMOD::ChannelGroup* group = MakeGroup(kit, "effects");
    UnitData addOne{1.0f, 1.0f};
    UnitData triple{0.0f, 3.0f};
    FMOD::DSP* first = MakeUnit(kit.system, addOne);
    FMOD::DSP* second = MakeUnit(kit.system, triple);
    FMOD::DSP* head = nullptr;
    group->getDSPHead(&head);
    FMOD::DSP* mixUnit = head;
    ASSERT_EQ(group->addDSP(first, nullptr), FMOD_OK);
    ASSERT_EQ(group->addDSP(second, nullptr), FMOD_OK);
    group->getDSPHead(&head);
    EXPECT_EQ(head, second);
    FMOD::DSP* input = nullptr;
    second->getInput(0, &input, nullptr);
    EXPECT_EQ(input, first);
    first->getInput(0, &input, nullptr);
    EXPECT_EQ(input, mixUnit);

    // (0 + 1) × 3 in that order; 0 × 3 + 1 the other way round.
    const std::vector<float> out = kit.Mix(1024);
    EXPECT_FLOAT_EQ(out[0], 3.0f);
    EXPECT_FLOAT_EQ(out[2047], 3.0f);
    EXPECT_EQ(addOne.runs, 1);

    // A unit in a chain is refused by another chain; released, it is spliced out.
    FMOD::ChannelGroup* other = MakeGroup(kit, "other");
    EXPECT_EQ(other->addDSP(first, nullptr), FMOD_ERR_INVALID_PARAM);
    ASSERT_EQ(first->release(), FMOD_OK);
    EXPECT_FLOAT_EQ(kit.Mix(1024)[0], 0.0f);
    ASSERT_EQ(second->release(), FMOD_OK);
    UnitData addTwo{2.0f, 1.0f};
    ASSERT_EQ(group->addDSP(MakeUnit(kit.system, addTwo), nullptr), FMOD_OK);
    EXPECT_FLOAT_EQ(kit.Mix(1024)[0], 2.0f);
}

TEST(DSPGraphTest, AUnitFeedingTwoOutputsRunsOncePerBlockAndMixesScaleEachPath)
{
    Kit kit;
    FMOD::ChannelGroup* group = MakeGroup(kit, "wet and dry");
    UnitData source{1.0f, 1.0f};
    UnitData doubler{0.0f, 2.0f};
    UnitData sink{0.0f, 1.0f};
    FMOD::DSP* in = MakeUnit(kit.system, source);
    FMOD::DSP* effect = MakeUnit(kit.system, doubler);
    FMOD::DSP* out = MakeUnit(kit.system, sink);
    group->addDSP(in, nullptr);
    group->addDSP(effect, nullptr);
    group->addDSP(out, nullptr);
    FMOD::DSPConnection* wet = nullptr;
    FMOD::DSPConnection* dry = nullptr;
    ASSERT_EQ(effect->getInput(0, nullptr, &wet), FMOD_OK);
    ASSERT_EQ(out->addInput(in, &dry), FMOD_OK);
    wet->setMix(0.25f);
    dry->setMix(0.75f);
    // The output sees 0.25 of the effect's output plus 0.75 of its input.
    const std::vector<float> mixed = kit.Mix(2048);
    EXPECT_FLOAT_EQ(mixed[0], 0.25f * 2.0f + 0.75f * 1.0f);
    EXPECT_FLOAT_EQ(mixed[4095], 1.25f);
    EXPECT_EQ(source.runs, 2);
    EXPECT_EQ(doubler.runs, 2);
    // A connection that would close a cycle is refused.
    EXPECT_EQ(in->addInput(out, nullptr), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(in->addInput(in, nullptr), FMOD_ERR_INVALID_PARAM);
}

TEST(DSPGraphTest, BypassPassesTheInputAndAnInactiveUnitSilencesWithoutRunningItsInputs)
{
    Kit kit;
    FMOD::ChannelGroup* group = MakeGroup(kit, "g");
    UnitData source{0.5f, 1.0f};
    UnitData scaler{0.0f, 4.0f};
    FMOD::DSP* in = MakeUnit(kit.system, source);
    FMOD::DSP* effect = MakeUnit(kit.system, scaler);
    group->addDSP(in, nullptr);
    group->addDSP(effect, nullptr);
    EXPECT_FLOAT_EQ(kit.Mix(1024)[0], 2.0f);
    effect->setBypass(true);
    EXPECT_FLOAT_EQ(kit.Mix(1024)[0], 0.5f);
    EXPECT_EQ(scaler.runs, 1);
    effect->setBypass(false);
    effect->setActive(false);
    const int sourceRuns = source.runs;
    const std::vector<float> silent = kit.Mix(1024);
    EXPECT_EQ(silent[0], 0.0f);
    EXPECT_EQ(source.runs, sourceRuns);
    bool active = true;
    effect->getActive(&active);
    EXPECT_FALSE(active);

    // An inactive master head silences everything.
    effect->setActive(true);
    FMOD::DSP* masterHead = nullptr;
    Master(kit)->getDSPHead(&masterHead);
    masterHead->setActive(false);
    EXPECT_EQ(kit.Mix(1024)[0], 0.0f);
    masterHead->setActive(true);
    EXPECT_FLOAT_EQ(kit.Mix(1024)[0], 2.0f);
}

TEST(DSPGraphTest, AddingAGroupToTheParentItHasKeepsItFedOnce)
{
    Kit kit;
    FMOD::ChannelGroup* master = Master(kit);
    FMOD::ChannelGroup* child = MakeGroup(kit, "child");
    UnitData source{1.0f, 1.0f};
    child->addDSP(MakeUnit(kit.system, source), nullptr);
    // A new group already sits under the master: adding it there again changes nothing.
    ASSERT_EQ(master->addGroup(child), FMOD_OK);
    ASSERT_EQ(master->addGroup(child), FMOD_OK);
    int count = -1;
    master->getNumGroups(&count);
    EXPECT_EQ(count, 1);
    EXPECT_FLOAT_EQ(kit.Mix(1024)[0], 1.0f);
}

TEST(DSPGraphTest, ReAddingAGroupMovesItAndItsChainWithIt)
{
    Kit kit;
    FMOD::ChannelGroup* a = MakeGroup(kit, "a");
    FMOD::ChannelGroup* b = MakeGroup(kit, "b");
    FMOD::ChannelGroup* child = MakeGroup(kit, "child");
    UnitData source{1.0f, 1.0f};
    child->addDSP(MakeUnit(kit.system, source), nullptr);
    ASSERT_EQ(a->addGroup(child), FMOD_OK);
    ASSERT_EQ(b->addGroup(child), FMOD_OK);
    int count = -1;
    a->getNumGroups(&count);
    EXPECT_EQ(count, 0);
    b->getNumGroups(&count);
    EXPECT_EQ(count, 1);
    FMOD::ChannelGroup* found = nullptr;
    b->getGroup(0, &found);
    EXPECT_EQ(found, child);
    char name[16];
    found->getName(name, sizeof(name));
    EXPECT_STREQ(name, "child");
    // Muting the old parent no longer silences it; muting the new one does.
    a->setMute(true);
    UnitData doubler{0.0f, 2.0f};
    b->addDSP(MakeUnit(kit.system, doubler), nullptr);
    EXPECT_FLOAT_EQ(kit.Mix(1024)[0], 2.0f);
    b->setMute(true);
    EXPECT_EQ(kit.Mix(1024)[0], 0.0f);
    b->setMute(false);
    EXPECT_EQ(child->addGroup(b), FMOD_ERR_INVALID_PARAM);
    // Released, a group's children go to the master group.
    ASSERT_EQ(b->release(), FMOD_OK);
    EXPECT_FLOAT_EQ(kit.Mix(1024)[0], 1.0f);
}

TEST(DSPGraphTest, PitchScalesTheFrequencyOfEveryChannelBelowAndAudibilityOnlyOrdersStealing)
{
    Kit kit(FMOD_OUTPUTTYPE_MANUAL, 2);
    FMOD::ChannelGroup* outer = MakeGroup(kit, "outer");
    FMOD::ChannelGroup* inner = MakeGroup(kit, "inner");
    outer->addGroup(inner);
    FMOD::Sound* tone = kit.FromFloats(Sine(500, 48000, 48000), 1, 48000, FMOD_LOOP_NORMAL);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, tone, true, &channel), FMOD_OK);
    channel->setChannelGroup(inner);
    channel->setPaused(false);
    outer->setPitch(2.0f);
    inner->setPitch(1.5f);
    EXPECT_NEAR(MeasureFrequency(kit.Mix(48000), 2, 0, 48000), 1500.0, 15.0);
    int playing = 0;
    inner->getNumChannels(&playing);
    EXPECT_EQ(playing, 1);

    // The audibility factor leaves the signal as it is.
    inner->setPitch(1.0f);
    outer->setPitch(1.0f);
    const double before = Rms(kit.Mix(4800), 2, 0);
    inner->setAudibilityFactor(0.1f);
    EXPECT_NEAR(Rms(kit.Mix(4800), 2, 0), before, 1e-3);

    // Two plays of equal priority fill the kit: the less audible one is stolen, though it
    // started later.
    channel->setChannelGroup(outer);
    channel->setPriority(200);
    FMOD::Channel* quiet = nullptr;
    tone->setDefaults(48000, 1.0f, 0.0f, 200);
    kit.system->playSound(FMOD_CHANNEL_FREE, tone, false, &quiet);
    quiet->setChannelGroup(inner);
    FMOD::Channel* urgent = nullptr;
    tone->setDefaults(48000, 1.0f, 0.0f, 10);
    ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, tone, false, &urgent), FMOD_OK);
    bool quietPlaying = true;
    bool firstPlaying = false;
    quiet->isPlaying(&quietPlaying);
    channel->isPlaying(&firstPlaying);
    EXPECT_FALSE(quietPlaying);
    EXPECT_TRUE(firstPlaying);
}

TEST(DSPGraphTest, ClearedBuffersAreZeroedBeforeEveryBlockAndParametersReachTheUnit)
{
    Kit kit;
    std::vector<float> shared(8, 3.0f);
    std::vector<float> kept(8, 0.0f);
    ASSERT_EQ(kit.system->addClearedBuffer(shared.data(), 8, kept.data()), FMOD_OK);
    kit.Mix(16);
    EXPECT_EQ(shared[7], 0.0f);
    EXPECT_EQ(kept[7], 3.0f);
    shared[7] = 2.0f;
    kit.Mix(16);
    EXPECT_EQ(kept[7], 2.0f);
    EXPECT_EQ(kept[6], 0.0f);
    shared[0] = 1.0f;
    kit.system->removeClearedBuffer(shared.data());
    kit.Mix(16);
    EXPECT_EQ(shared[0], 1.0f);

    UnitData data;
    FMOD::DSP* unit = MakeUnit(kit.system, data);
    EXPECT_EQ(unit->setParameter(0, 0.75f), FMOD_OK);
    EXPECT_EQ(data.parameter, 0.75f);
    EXPECT_EQ(unit->setParameter(1, 1.0f), FMOD_ERR_INVALID_PARAM);
    FMOD::DSP* mix = nullptr;
    EXPECT_EQ(kit.system->createDSPByType(FMOD_DSP_TYPE_MIXER, &mix), FMOD_OK);
    FMOD::DSP* other = nullptr;
    EXPECT_EQ(kit.system->createDSPByType(static_cast<FMOD_DSP_TYPE>(2), &other), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(other, nullptr);
}

TEST(DSPGraphTest, APlayedUnitSoundsOnSilenceOnlyWhilePlayingAndEndsWithItsRelease)
{
    Kit kit;
    UnitData generator{0.5f, 1.0f};
    FMOD::DSP* unit = MakeUnit(kit.system, generator);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(kit.system->playDSP(FMOD_CHANNEL_FREE, unit, true, &channel), FMOD_OK);
    ASSERT_NE(channel, nullptr);
    FMOD::Sound* other = kit.FromFloats(Sine(440.0f, 48000, 64), 1, 48000);
    FMOD::Sound* sound = other;
    EXPECT_EQ(channel->getCurrentSound(&sound), FMOD_OK);
    EXPECT_EQ(sound, nullptr);
    float frequency = 0.0f;
    channel->getFrequency(&frequency);
    EXPECT_FLOAT_EQ(frequency, 48000.0f);

    // Paused, the unit does not run at all.
    EXPECT_FLOAT_EQ(kit.Mix(1024)[0], 0.0f);
    EXPECT_EQ(generator.runs, 0);

    // Playing, its output (made from silence) is the play's signal at the play's volume; a
    // start delay leaves the frames before it silent.
    unsigned int hi = 0;
    unsigned int lo = 0;
    kit.system->getDSPClock(&hi, &lo);
    const uint64_t start = ((static_cast<uint64_t>(hi) << 32) | lo) + 512;
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned int>(start >> 32),
                      static_cast<unsigned int>(start));
    channel->setVolume(0.5f);
    channel->setPaused(false);
    std::vector<float> out = kit.Mix(1024);
    EXPECT_EQ(generator.runs, 1);
    EXPECT_FLOAT_EQ(out[2 * 511], 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 512], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 1023 + 1], 0.25f);

    // A played unit has no position; seeking it is harmless.
    unsigned int position = 7;
    EXPECT_EQ(channel->setPosition(100, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(channel->getPosition(&position, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(position, 0u);

    // Releasing the unit ends its play.
    ASSERT_EQ(unit->release(), FMOD_OK);
    bool playing = true;
    EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
    EXPECT_FALSE(playing);
    EXPECT_FLOAT_EQ(kit.Mix(1024)[0], 0.0f);
}

TEST(DSPGraphTest, PlayingAUnitIsRefusedForAGroupsMixAndWhenNoChannelCanBeTaken)
{
    Kit kit(FMOD_OUTPUTTYPE_MANUAL, 1);
    FMOD::DSP* mixUnit = nullptr;
    Master(kit)->getDSPHead(&mixUnit);
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(kit.system->playDSP(FMOD_CHANNEL_FREE, mixUnit, false, &channel), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(channel, nullptr);
    UnitData first{0.25f, 1.0f};
    UnitData second{0.5f, 1.0f};
    FMOD::DSP* a = MakeUnit(kit.system, first);
    FMOD::DSP* b = MakeUnit(kit.system, second);
    EXPECT_EQ(kit.system->playDSP(FMOD_CHANNEL_FREE, a, false, &channel), FMOD_OK);
    // The one channel is taken by a play that matters as much.
    FMOD::Channel* refused = nullptr;
    EXPECT_EQ(kit.system->playDSP(FMOD_CHANNEL_FREE, b, false, &refused), FMOD_ERR_CHANNEL_ALLOC);
    EXPECT_EQ(refused, nullptr);
    EXPECT_FLOAT_EQ(kit.Mix(1024)[0], 0.25f);
    EXPECT_EQ(second.runs, 0);
}

// A play among many idle groups reaches the output sample for sample, an effect in an idle
// group still runs on silence, and a group's kept wave data holds the newest frames after the
// ring wrapped inside a block.
TEST(DSPGraphTest, IdleGroupsAddNothingEffectsRunOnSilenceAndWaveDataKeepsTheNewestFrames)
{
    Kit kit;
    std::vector<FMOD::ChannelGroup*> idle;
    for (int i = 0; i < 8; ++i)
        idle.push_back(MakeGroup(kit, "idle"));
    FMOD::ChannelGroup* played = MakeGroup(kit, "played");
    // A ramp at the output's rate: every frame a different value, so a frame kept out of
    // place or twice shows.
    std::vector<float> ramp(48000);
    for (size_t f = 0; f < ramp.size(); ++f)
        ramp[f] = static_cast<float>(f) / 65536.0f;
    FMOD::Sound* sound = kit.FromFloats(ramp, 1, 48000, FMOD_LOOP_NORMAL);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel), FMOD_OK);
    channel->setChannelGroup(played);
    channel->setPan(-1.0f);
    channel->setPaused(false);
    std::vector<float> wave(4);
    ASSERT_EQ(played->getWaveData(wave.data(), 4, 0), FMOD_OK); // keeping starts here

    // 17 blocks of 1,000 frames: the 16,384-frame ring wraps inside the 17th.
    std::vector<float> left;
    for (int block = 0; block < 17; ++block)
    {
        const std::vector<float> out = kit.Mix(1000);
        for (size_t f = 0; f < 1000; ++f)
        {
            ASSERT_EQ(out[2 * f], ramp[static_cast<size_t>(block) * 1000 + f]) << "frame " << block * 1000 + f;
            ASSERT_EQ(out[2 * f + 1], 0.0f);
            left.push_back(out[2 * f]);
        }
    }
    std::vector<float> kept(16384);
    ASSERT_EQ(played->getWaveData(kept.data(), 16384, 0), FMOD_OK);
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], left[left.size() - kept.size() + i]) << "kept " << i;

    // An effect in an idle group sounds on silence and is mixed in.
    UnitData generator{0.25f, 1.0f};
    idle[3]->addDSP(MakeUnit(kit.system, generator), nullptr);
    channel->stop();
    const std::vector<float> tail = kit.Mix(1000);
    EXPECT_EQ(generator.runs, 1);
    EXPECT_FLOAT_EQ(tail[0], 0.25f);
    EXPECT_FLOAT_EQ(tail[1999], 0.25f);
}

// A group's kept wave data is its whole mix as heard: its own plays and those of its child
// groups, with its own effects applied. Checked on the master and on a group between the
// master and a child, each time with plays in both the group and its child.
TEST(DSPGraphTest, AGroupsWaveDataIsItsWholeMixAsHeard)
{
    for (const bool onMaster : {true, false})
    {
        Kit kit;
        FMOD::ChannelGroup* group = onMaster ? Master(kit) : MakeGroup(kit, "music");
        FMOD::ChannelGroup* child = MakeGroup(kit, "drums");
        if (!onMaster)
        {
            ASSERT_EQ(group->addGroup(child), FMOD_OK);
        }
        std::vector<float> ramp(4096);
        for (size_t f = 0; f < ramp.size(); ++f)
            ramp[f] = static_cast<float>(f + 1) / 8192.0f;
        const std::vector<float> level(4096, 0.125f);
        struct Play
        {
            const std::vector<float>& samples;
            FMOD::ChannelGroup* into;
        };
        for (const Play play : {Play{ramp, child}, Play{level, group}})
        {
            FMOD::Channel* channel = nullptr;
            ASSERT_EQ(kit.system->playSound(FMOD_CHANNEL_FREE, kit.FromFloats(play.samples, 1, 48000, FMOD_LOOP_NORMAL),
                                            true, &channel),
                      FMOD_OK);
            channel->setChannelGroup(play.into);
            channel->setPan(-1.0f);
            channel->setPaused(false);
        }
        UnitData halve{0.0f, 0.5f};
        group->addDSP(MakeUnit(kit.system, halve), nullptr);
        std::vector<float> wave(4);
        ASSERT_EQ(group->getWaveData(wave.data(), 4, 0), FMOD_OK); // keeping starts here

        const std::vector<float> out = kit.Mix(1024);
        std::vector<float> kept(1024);
        ASSERT_EQ(group->getWaveData(kept.data(), 1024, 0), FMOD_OK);
        EXPECT_FLOAT_EQ(out[0], (ramp[0] + level[0]) * 0.5f) << "the group's effect ran on both plays";
        for (size_t f = 0; f < kept.size(); ++f)
            ASSERT_EQ(kept[f], out[2 * f]) << (onMaster ? "master" : "music") << " frame " << f;
    }
}
