// The mixer asset at run time on the manual output: building its runtime, routing sources and
// other mixers into its groups, mute and solo, exposed parameters, snapshots, suspension, the
// manager's list of mixers and a kit restart.
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioMixerSnapshot.h"
#include "Runtime/Audio/Tests/AudioSceneFixture.h"
#include "Runtime/Audio/mixer/Testing/MixerConstantBuilder.h"
#include "Runtime/Audio/mixer/Testing/MixerObjects.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace AudioTesting;
using namespace audio::mixer;

namespace
{
// A centred mono play of 0.5 on each stereo side.
const float kMixerCentredHalf = 0.5f * std::sqrt(0.5f);

// Master (0) with "Music" (1) and "Voice" (2); "Lead" (3) under "Music". Parameters: the four
// group volumes, then a send level; two snapshots and one exposed parameter on the music volume.
MixerDesign MixerTreeDesign()
{
    // Each group row holds a name, a parent index (-1 for the root) and the index of its volume in
    // a snapshot's value row. "Tense" therefore puts Music (value 1) at -20 dB and Voice (value 2)
    // at -10 dB. The exposed parameter points at value 1 too, so a set float and the snapshots
    // compete for the same slot.
    MixerDesign design;
    design.groups = {{"Master", -1, 0}, {"Music", 0, 1}, {"Voice", 0, 2}, {"Lead", 1, 3}};
    design.snapshots = {{"Calm", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}}, {"Tense", {0.0f, -20.0f, -10.0f, 0.0f, -80.0f}}};
    design.exposed = {{"MusicVolume", 1}};
    return design;
}

// Stays false when the query fails, so a check for an active head can't pass by accident.
bool HeadActive(FMOD::DSP* dsp)
{
    bool active = false;
    dsp->getActive(&active);
    return active;
}

FMOD::ChannelGroup* MixerParentOf(FMOD::ChannelGroup* group)
{
    FMOD::ChannelGroup* parent = nullptr;
    group->getParentGroup(&parent);
    return parent;
}
} // namespace

class AudioMixerTest : public AudioSceneTest
{
protected:
    void TearDown() override
    {
        // The mixer objects go before the base teardown runs, while what the base fixture set up
        // still stands.
        m_Objects.DeleteAll();
        AudioSceneTest::TearDown();
    }
    template<class T>
    T& Produce(const char* name)
    {
        return m_Objects.Produce<T>(name);
    }
    // A loaded mixer: its constant, one group object per group (children linked as in the
    // design), one snapshot object per snapshot, and the manager's list.
    AudioMixer& MakeMixer(const char* name, const MixerDesign& design = MixerTreeDesign())
    {
        return m_Objects.MakeMixer(name, design);
    }
    AudioMixerGroup& Group(AudioMixer& mixer, size_t g) { return m_Objects.Group(mixer, g); }
    // Indexes the runtime memory without a null check, so the mixer's runtime must have been built
    // before this is called; g is the group's index in the design.
    FMOD::ChannelGroup* OwnGroup(AudioMixer& mixer, size_t g) { return mixer.GetMemory()->groupChannelGroups[g]; }
    // Muting shows as routing: looking up a muted group by its ID yields the mixer's shared mute
    // group instead of the group's own channel group. This tells where a source played directly
    // into the group would go, not how loud the group is.
    bool Muted(AudioMixer& mixer, size_t g)
    {
        return mixer.GetFMODChannelGroup(Group(mixer, g).GetGroupID()) == mixer.GetMemory()->muteGroup;
    }
    // The head DSP of the master group's channel group. Its active flag is what the suspension
    // tests read, since a suspended mixer has this unit switched off.
    FMOD::DSP* Head(AudioMixer& mixer)
    {
        FMOD::DSP* head = nullptr;
        OwnGroup(mixer, 0)->getDSPHead(&head);
        return head;
    }
    // Starts a looping constant signal in group g. The loop keeps the clip from running out
    // however much a test mixes, and the constant level means any sample can be compared with one
    // expected number. The output group is set before Play so that the voice starts out in the
    // mixer, and the frame lets the managers update once.
    AudioSource& PlayInto(AudioMixer& mixer, size_t g, float level = 0.5f)
    {
        AudioClip& clip = MakeClip(48000, Dc(level));
        AudioSource& source = AddSource("source", Vector3f(0, 0, 0), &clip);
        source.SetLoop(true);
        source.SetOutputAudioMixerGroup(&Group(mixer, g));
        source.Play();
        Frame();
        return source;
    }

    MixerObjects m_Objects;
};

TEST_F(AudioMixerTest, TheSuspendLevelIsThePowerRatioOfTheThreshold)
{
    struct Case
    {
        float decibels;
        float ratio;
    };
    // The ratio is 10^(dB/10), a power and not an amplitude: -10 dB gives 0.1 and -3 dB gives
    // 0.501187. The tolerance is 1% of the expected value because the cases span many magnitudes;
    // the added 1e-37 leaves room for the -2000 dB case, whose result is tiny but not zero.
    for (const Case& c :
         {Case{-80.0f, 1e-8f}, Case{0.0f, 1.0f}, Case{-10.0f, 0.1f}, Case{-3.0f, 0.501187f}, Case{-2000.0f, 0.0f}})
        EXPECT_NEAR(AudioMixer::SuspendLevel(c.decibels), c.ratio, c.ratio * 0.01f + 1e-37f) << c.decibels;
    // Outside the float range the exponent is held at 2^-127 or 2^127, never a wrapped shift.
    EXPECT_GT(AudioMixer::SuspendLevel(-2000.0f), 0.0f);
    // An exponent held at 127 gives about 1.7e38, which is finite in a float and still above the
    // 1e38 bound below.
    EXPECT_TRUE(std::isfinite(AudioMixer::SuspendLevel(1e30f)));
    EXPECT_GT(AudioMixer::SuspendLevel(1e30f), 1e38f);
}

TEST_F(AudioMixerTest, ASourceInAGroupIsHeardThroughTheMixerAtTheSnapshotsVolumes)
{
    StartAudio();
    AudioMixer& mixer = MakeMixer("Mix");
    AudioSource& source = PlayInto(mixer, 1);
    ASSERT_NE(mixer.GetMemory(), nullptr);
    EXPECT_EQ(MixerParentOf(OwnGroup(mixer, 0)), m_Manager->GetChannelGroup_FX_UseVolume());
    EXPECT_EQ(MixerParentOf(source.GetWetGroup()), OwnGroup(mixer, 1));
    // The first block is thrown away so that the reading comes from a settled signal. The output
    // is interleaved stereo: 1024 frames make 2048 values, and index 2000 is the left side of
    // frame 1000.
    Mix(1024);
    std::vector<float> out = Mix(1024);
    EXPECT_NEAR(out[2000], kMixerCentredHalf, 1e-3);

    // "Tense" takes the music group to -20 dB at once.
    mixer.SetCurrentSnapshot(mixer.FindSnapshotFromName("Tense"));
    // Choosing a snapshot only sets the target; the update carries the values to the groups, and a
    // zero time step is enough because there is no transition. -20 dB is an amplitude factor of
    // 10^(-20/20) = 0.1, so about 0.354 becomes 0.035.
    mixer.Update(0.0f);
    Mix(2048);
    out = Mix(1024);
    EXPECT_NEAR(out[2000], kMixerCentredHalf * 0.1f, 1e-3);
}

// Runs a table of mute and solo flags through the building of a runtime and compares the routing
// of all four groups. Flags are set in the design before the mixer is made, so this covers the
// state computed at build time; the next test covers a change made later.
TEST_F(AudioMixerTest, MutingAParentMutesItsSubtreeAndAnySoloMutesEverythingOutsideTheSoloedSubtrees)
{
    struct Case
    {
        const char* name;
        std::vector<int> mute, solo;
        std::vector<bool> muted; // per group: Master, Music, Voice, Lead
    };
    // With a solo present, the ancestors of the soloed group count as muted too: "solo lead"
    // leaves only Lead open, while Master and Music send their own direct sources to the mute
    // group. Any solo also overrides the mute flags, so Music flagged as both stays open together
    // with Lead.
    const Case cases[] = {
        {"nothing", {}, {}, {false, false, false, false}},
        {"mute music", {1}, {}, {false, true, false, true}},
        {"mute master", {0}, {}, {true, true, true, true}},
        {"solo lead", {}, {3}, {true, true, true, false}},
        {"solo music", {}, {1}, {true, false, true, false}},
        {"solo ignores mute", {1}, {1}, {true, false, true, false}},
        {"solo voice and lead", {}, {2, 3}, {true, true, false, false}},
    };
    StartAudio();
    for (const Case& c : cases)
    {
        MixerDesign design = MixerTreeDesign();
        for (int g : c.mute)
            design.groups[g].mute = true;
        for (int g : c.solo)
            design.groups[g].solo = true;
        AudioMixer& mixer = MakeMixer(c.name, design);
        // No source plays here to bring the runtime up, so it is built explicitly before Muted
        // reads its memory.
        ASSERT_TRUE(mixer.EnsureValidRuntime()) << c.name;
        for (size_t g = 0; g < 4; ++g)
            EXPECT_EQ(Muted(mixer, g), c.muted[g]) << c.name << " group " << g;
    }
}

// The source plays into Lead while the flag sits on Music, so both the silence and the return of
// the sound depend on the mute being inherited.
TEST_F(AudioMixerTest, ASourceInAMutedGroupIsSilencedByRoutingAndHeardAgainWhenUnmuted)
{
    StartAudio();
    MixerDesign design = MixerTreeDesign();
    design.groups[1].mute = true;
    AudioMixer& mixer = MakeMixer("Mix", design);
    AudioSource& source = PlayInto(mixer, 3);
    EXPECT_EQ(MixerParentOf(source.GetWetGroup()), mixer.GetMemory()->muteGroup);
    Mix(1024);
    std::vector<float> out = Mix(1024);
    EXPECT_NEAR(out[2000], 0.0f, 1e-6);

    // Changing the flag in the constant does nothing by itself. UpdateMuteSolo recomputes the
    // muted state and moves the wet group of the source that is already playing back under Lead,
    // without a new Play.
    mixer.GetMutableConstant()->groups[1].mute = false;
    mixer.UpdateMuteSolo();
    EXPECT_EQ(MixerParentOf(source.GetWetGroup()), OwnGroup(mixer, 3));
    Mix(1024);
    out = Mix(1024);
    EXPECT_NEAR(out[2000], kMixerCentredHalf, 1e-3);
}

TEST_F(AudioMixerTest, ExposedParametersAreSetClearedAndReadByName)
{
    StartAudio();
    AudioMixer& mixer = MakeMixer("Mix");
    // A marker value: the failed reads below must leave it untouched, which the comparison with
    // 123 checks after all of them.
    float value = 123.0f;
    {
        CapturedLog log;
        EXPECT_FALSE(mixer.SetFloat("Nope", 1.0f));
        EXPECT_FALSE(mixer.ClearFloat("Nope"));
        EXPECT_FALSE(mixer.GetFloat("Nope", &value));
        EXPECT_EQ(log.Count("Exposed name does not exist: Nope"), 3u) << log.Text();
    }
    // A known name without a set value also reads as false, though the snapshot gives the
    // parameter a value. GetFloat reports only what SetFloat has put there, and it accepts a null
    // result pointer in this case.
    EXPECT_FALSE(mixer.GetFloat("MusicVolume", &value)) << "never set";
    EXPECT_FALSE(mixer.GetFloat("MusicVolume", nullptr));
    EXPECT_EQ(value, 123.0f);

    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -6.0f));
    mixer.Update(0.0f);
    ASSERT_TRUE(mixer.GetFloat("MusicVolume", &value));
    EXPECT_EQ(value, -6.0f);
    EXPECT_EQ(mixer.GetMemory()->currentValues[1], -6.0f) << "the set value wins over the snapshot";

    EXPECT_TRUE(mixer.ClearFloat("MusicVolume"));
    // Once cleared, the slot goes back to the current snapshot, "Calm", whose music volume is 0
    // dB.
    mixer.Update(0.0f);
    EXPECT_FALSE(mixer.GetFloat("MusicVolume", &value));
    EXPECT_EQ(mixer.GetMemory()->currentValues[1], 0.0f);

    // Leaving play mode forgets every set value.
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -3.0f));
    mixer.OnExitPlayMode();
    EXPECT_FALSE(mixer.GetFloat("MusicVolume", &value));
}

TEST_F(AudioMixerTest, TransitionsReachTheSnapshotOverTheirTimeAndUnknownSnapshotsApplyNothing)
{
    StartAudio();
    AudioMixer& mixer = MakeMixer("Mix");
    // The blend is linear in decibels: one second into a two second transition from 0 to -20 dB
    // gives -10 dB, and the next second lands on the target.
    mixer.TransitionToSnapshot(mixer.FindSnapshotFromName("Tense"), 2.0f);
    mixer.Update(1.0f);
    EXPECT_FLOAT_EQ(mixer.GetMemory()->currentValues[1], -10.0f);
    mixer.Update(1.0f);
    EXPECT_FLOAT_EQ(mixer.GetMemory()->currentValues[1], -20.0f);
    EXPECT_TRUE(mixer.FindSnapshotFromName("tense").IsNull()) << "names compare exactly";

    // A snapshot the constant does not know: the weighted mix applies nothing at all.
    AudioMixerSnapshot& stranger = Produce<AudioMixerSnapshot>("Stranger");
    // The snapshots and weights are parallel arrays, so entry i of one belongs to entry i of the
    // other.
    dynamic_array<PPtr<AudioMixerSnapshot>> snapshots(kMemTempAlloc);
    snapshots.push_back(mixer.FindSnapshotFromName("Calm"));
    snapshots.push_back(PPtr<AudioMixerSnapshot>(&stranger));
    const float weights[] = {1.0f, 1.0f};
    {
        CapturedLog log;
        mixer.SetWeightedMix(snapshots, weights, 0.0f);
        EXPECT_TRUE(log.Contains("Snapshot name does not exist: Stranger")) << log.Text();
    }
    // One unknown entry cancels the whole request, even though "Calm" is valid. The next update
    // therefore leaves the music volume at -20 dB, where the transition ended.
    EXPECT_FALSE(mixer.GetMemory()->weightedMixActive);
    mixer.Update(0.0f);
    EXPECT_FLOAT_EQ(mixer.GetMemory()->currentValues[1], -20.0f);

    // Known snapshots blend by weight.
    snapshots[1] = mixer.FindSnapshotFromName("Tense");
    // The weights are normalized by their sum: (1 * 0 + 1 * -20) / 2 = -10 dB, not the -20 dB a
    // plain weighted sum would give.
    mixer.SetWeightedMix(snapshots, weights, 0.0f);
    mixer.Update(0.0f);
    EXPECT_FLOAT_EQ(mixer.GetMemory()->currentValues[1], -10.0f);

    // An unknown snapshot alone: the error and the first snapshot.
    CapturedLog log;
    EXPECT_EQ(mixer.GetSnapshotIndex(stranger), 0);
    EXPECT_TRUE(log.Contains("Snapshot name does not exist: Stranger"));
}

TEST_F(AudioMixerTest, TheStartSnapshotIsTheFirstWhenUnsetAndPlayModeStartsInIt)
{
    StartAudio();
    MixerDesign design = MixerTreeDesign();
    AudioMixer& mixer = MakeMixer("Mix", design);
    EXPECT_EQ(mixer.GetStartSnapshot(), mixer.FindSnapshotFromName("Calm"));
    mixer.SetStartSnapshot(mixer.FindSnapshotFromName("Tense"));
    EXPECT_EQ(mixer.GetInitialSnapshotIndex(), 1);
    // Entering play mode moves the mixer to its start snapshot, and the update then applies it.
    // The voice volume tells the two apart: 0 dB in "Calm", -10 dB in "Tense".
    mixer.OnEnterPlayModePreStart();
    mixer.Update(0.0f);
    EXPECT_FLOAT_EQ(mixer.GetMemory()->currentValues[2], -10.0f);
}

// Output routing between mixers has to stay free of cycles. A refused request logs an error and
// keeps the earlier output, whether that was another group or none.
TEST_F(AudioMixerTest, AMixerOutputsIntoAnotherMixersGroupAndCircularRoutingIsRefused)
{
    StartAudio();
    AudioMixer& first = MakeMixer("First");
    AudioMixer& second = MakeMixer("Second");
    first.SetOutputAudioMixerGroup(&Group(second, 2));
    ASSERT_TRUE(first.EnsureValidRuntime());
    EXPECT_EQ(MixerParentOf(OwnGroup(first, 0)), OwnGroup(second, 2));

    // The check works on mixers, not on single groups: First already feeds Second, so both the
    // master and a child group of First are refused as an output for Second.
    for (size_t g : {size_t(0), size_t(1)})
    {
        CapturedLog log;
        second.SetOutputAudioMixerGroup(&Group(first, g));
        EXPECT_TRUE(log.Contains("Cannot set Output Mixer for AudioMixer: Second, creates curcular routing."))
            << log.Text();
        EXPECT_TRUE(second.GetOutputAudioMixerGroup().IsNull()) << "the old output stays";
    }
    CapturedLog log;
    // The shortest cycle, a mixer feeding one of its own groups, is refused as well, and First
    // keeps its route into Second's Voice group.
    first.SetOutputAudioMixerGroup(&Group(first, 1));
    EXPECT_TRUE(log.Contains("Cannot set Output Mixer for AudioMixer: First"));
    EXPECT_EQ(first.GetOutputAudioMixerGroup(), PPtr<AudioMixerGroup>(&Group(second, 2)));
    EXPECT_EQ(MixerParentOf(OwnGroup(second, 0)), m_Manager->GetChannelGroup_FX_UseVolume());
}

TEST_F(AudioMixerTest, AnOutputGroupItsMixerDoesNotKnowRoutesToTheDeviceWithTheError)
{
    StartAudio();
    AudioMixer& first = MakeMixer("First");
    AudioMixer& second = MakeMixer("Second");
    AudioMixerGroup& stray = Produce<AudioMixerGroup>("Stray");
    // The group names Second as its mixer, but its ID is not in Second's constant, so the lookup
    // there finds no channel group to attach to.
    stray.SetGroupID(OrvaneGUID(9, 9, 9, 9));
    stray.SetAudioMixer(&second);
    CapturedLog log;
    first.SetOutputAudioMixerGroup(&stray);
    EXPECT_TRUE(log.Contains("Invalid AudioMixerGroup output for mixer: First, routing directly to device output."))
        << log.Text();
    // The fallback parent is the same one a mixer without any output gets, so First remains
    // audible.
    EXPECT_EQ(MixerParentOf(OwnGroup(first, 0)), m_Manager->GetChannelGroup_FX_UseVolume());
}

TEST_F(AudioMixerTest, PlayingIntoASuspendedMixerResumesTheWholeOutputChain)
{
    StartAudio();
    AudioMixer& inner = MakeMixer("Inner");
    AudioMixer& outer = MakeMixer("Outer");
    // Builds a chain of two: Inner's master feeds Outer's Music group. Sound from Inner must pass
    // through both master heads, so waking Inner alone would leave it silent.
    inner.SetOutputAudioMixerGroup(&Group(outer, 1));
    ASSERT_TRUE(outer.EnsureValidRuntime());
    // Nothing plays yet: both start suspended.
    EXPECT_FALSE(HeadActive(Head(inner)));
    EXPECT_FALSE(HeadActive(Head(outer)));
    // The play itself wakes the chain, before any update could see a channel playing.
    AudioClip& clip = MakeClip(48000, Dc(0.5f));
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), &clip);
    source.SetLoop(true);
    source.SetOutputAudioMixerGroup(&Group(inner, 2));
    source.Play();
    // Checked straight after Play, with no frame in between, so only the play call can have
    // resumed the heads.
    EXPECT_TRUE(HeadActive(Head(inner)));
    EXPECT_TRUE(HeadActive(Head(outer)));
    Frame();
    Mix(1024);
    std::vector<float> out = Mix(1024);
    EXPECT_NEAR(out[2000], kMixerCentredHalf, 1e-3);
}

TEST_F(AudioMixerTest, WithSuspendDisabledAnIdleMixerKeepsRunning)
{
    StartAudio();
    AudioMixer& mixer = Produce<AudioMixer>("Mix");
    // Suspension is turned off before the constant is set and the runtime built, which is why the
    // mixer is assembled by hand here instead of through MakeMixer.
    mixer.SetEnableSuspend(false);
    mixer.SetConstant(BuildMixerConstant(MixerTreeDesign(), mixer.GetAllocator()));
    mixer.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(mixer.EnsureValidRuntime());
    // Sixty rounds of 0.02 s give the mixer 1.2 s of update time with nothing playing, so an idle
    // mixer gets the chance to suspend.
    for (int i = 0; i < 60; ++i)
    {
        Mix(1024);
        mixer.Update(0.02f);
    }
    EXPECT_TRUE(HeadActive(Head(mixer)));
}

// An effect is bypassed by its own flag, by its group's bypassEffects, or, for a send, by a level
// at the -80 dB floor. The lambda's index is the position in design.effects: 0 receive, 1 plain
// lowpass, 2 flagged lowpass, 3 lowpass in the bypassed Voice group, 4 send.
TEST_F(AudioMixerTest, EffectBypassFollowsLevelsAndFlagsAndASendOnlyAtLevelZero)
{
    StartAudio();
    MixerDesign design = MixerTreeDesign();
    MixerDesign::Effect receive, lowpass, flagged, inBypassedGroup, send;
    receive.type = kEffectReceive;
    receive.group = 0;
    lowpass.type = FMOD_DSP_TYPE_LOWPASS;
    lowpass.group = 1;
    flagged.type = FMOD_DSP_TYPE_LOWPASS;
    flagged.group = 1;
    flagged.bypass = true;
    inBypassedGroup.type = FMOD_DSP_TYPE_LOWPASS;
    inBypassedGroup.group = 2;
    send.type = kEffectSend;
    send.group = 1;
    // The send's wet level is value 4 of the snapshot rows, so switching snapshots drives it from
    // 0 dB in "Calm" to -80 dB in "Tense".
    send.wet = 4;
    send.sendTarget = 0;
    design.groups[2].bypassEffects = true;
    design.sideChainBuffers = 1;
    design.effects = {receive, lowpass, flagged, inBypassedGroup, send};
    AudioMixer& mixer = MakeMixer("Mix", design);
    ASSERT_TRUE(mixer.EnsureValidRuntime());
    const auto bypassed = [&](int e)
    {
        bool bypass = false;
        FMOD::DSP* dsp = mixer.GetMemory()->effects[e].dsp;
        EXPECT_NE(dsp, nullptr) << e;
        // The expectation above records a failure but does not leave the lambda, so this check
        // keeps a missing unit from being dereferenced.
        if (dsp != nullptr)
            dsp->getBypass(&bypass);
        return bypass;
    };
    EXPECT_FALSE(bypassed(1));
    EXPECT_TRUE(bypassed(2));
    EXPECT_TRUE(bypassed(3));
    EXPECT_FALSE(bypassed(4)) << "a send at 0 dB runs";
    mixer.SetCurrentSnapshot(mixer.FindSnapshotFromName("Tense")); // the send level at -80 dB
    mixer.Update(0.0f);
    // Update changes the send level; UpdateBypass then derives the bypass flags from the current
    // values, so the order of the two calls matters.
    mixer.UpdateBypass();
    EXPECT_TRUE(bypassed(4));
    EXPECT_FALSE(bypassed(1));
    EXPECT_FALSE(bypassed(0)) << "a receive is never bypassed by this step";
}

TEST_F(AudioMixerTest, GroupsAreFoundByAPartOfTheirPath)
{
    StartAudio();
    AudioMixer& mixer = MakeMixer("Mix");
    dynamic_array<PPtr<AudioMixerGroup>> found(kMemTempAlloc);
    // The list starts with an unrelated group to show that a search replaces earlier contents
    // instead of adding to them.
    found.push_back(PPtr<AudioMixerGroup>(&Group(mixer, 2)));
    mixer.FindGroupsWithPartialPath("Music", found);
    // Lead matches because its path runs through Music: the search looks at the whole path from
    // the master, not just at the group's own name.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], PPtr<AudioMixerGroup>(&Group(mixer, 1)));
    EXPECT_EQ(found[1], PPtr<AudioMixerGroup>(&Group(mixer, 3)));
    mixer.FindGroupsWithPartialPath("/Master/Voice", found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], PPtr<AudioMixerGroup>(&Group(mixer, 2)));
    mixer.FindGroupsWithPartialPath("Drums", found);
    EXPECT_TRUE(found.empty());
}

TEST_F(AudioMixerTest, TheManagerListsLoadedMixersUpdatesThemAndCleansUpThoseThatOutputIntoOne)
{
    StartAudio();
    AudioMixer& first = MakeMixer("First");
    AudioMixer& second = MakeMixer("Second");
    AudioMixer& third = MakeMixer("Third");
    EXPECT_EQ(m_Manager->GetAudioMixers(), (std::vector<AudioMixer*>{&first, &second, &third}));
    // Adding a mixer that is already listed moves it to the end and makes no duplicate, so First
    // goes from the front to the back.
    m_Manager->AddAudioMixer(&first);
    EXPECT_EQ(m_Manager->GetAudioMixers(), (std::vector<AudioMixer*>{&second, &third, &first}));

    // The manager's update moves the mixers' parameters.
    first.SetCurrentSnapshot(first.FindSnapshotFromName("Tense"));
    Frame();
    EXPECT_FLOAT_EQ(first.GetMemory()->currentValues[1], -20.0f);

    second.SetOutputAudioMixerGroup(&Group(first, 1));
    // Drops the constant of each mixer that outputs into First: Second loses its own, while Third,
    // which is unrelated, and First itself keep theirs.
    m_Manager->CleanupDependentMixers(&first);
    EXPECT_EQ(second.GetConstant(), nullptr);
    EXPECT_NE(third.GetConstant(), nullptr);
    EXPECT_NE(first.GetConstant(), nullptr);

    third.MainThreadCleanup();
    // MainThreadCleanup takes Third off the list. Second is still there, since losing its constant
    // did not remove it.
    EXPECT_EQ(m_Manager->GetAudioMixers(), (std::vector<AudioMixer*>{&second, &first}));
}

TEST_F(AudioMixerTest, AKitRestartRebuildsTheMixerAndItsSourcesAreHeardThroughItAgain)
{
    StartAudio();
    AudioMixer& mixer = MakeMixer("Mix");
    AudioSource& source = PlayInto(mixer, 1);
    ASSERT_NE(mixer.GetMemory(), nullptr);
    // The restart replaces the kit's objects, so channel groups fetched earlier must not be
    // reused; the checks below fetch them again through the mixer and the source.
    m_Manager->ShutdownReinitializeAndReload();
    ASSERT_NE(Kit(), nullptr);
    EXPECT_EQ(m_Manager->GetAudioMixers(), std::vector<AudioMixer*>{&mixer});
    // The test starts the source again after the restart. Its output group is not set a second
    // time, so the routing checked below comes from the setting it kept.
    source.Play();
    Frame();
    ASSERT_NE(mixer.GetMemory(), nullptr);
    EXPECT_EQ(MixerParentOf(OwnGroup(mixer, 0)), m_Manager->GetChannelGroup_FX_UseVolume());
    EXPECT_EQ(MixerParentOf(source.GetWetGroup()), OwnGroup(mixer, 1));
    Mix(1024);
    std::vector<float> out = Mix(1024);
    EXPECT_NEAR(out[2000], kMixerCentredHalf, 1e-3);
}

TEST_F(AudioMixerTest, WithAudioDisabledEveryOperationDoesNothingAndSaysNothing)
{
    AudioSettings settings;
    settings.disableAudio = true;
    StartAudio(settings);
    AudioMixer& mixer = MakeMixer("Mix");
    // Capturing starts after the mixer is made, so the empty log covers just the operations below.
    // Silence is the rule when audio is disabled; a missing constant, as in the next test, is
    // reported.
    CapturedLog log;
    float value = 0.0f;
    EXPECT_FALSE(mixer.EnsureValidRuntime());
    EXPECT_FALSE(mixer.SetFloat("MusicVolume", 1.0f));
    EXPECT_FALSE(mixer.GetFloat("MusicVolume", &value));
    EXPECT_FALSE(mixer.ClearFloat("MusicVolume"));
    EXPECT_EQ(mixer.GetFMODChannelGroup(Group(mixer, 1).GetGroupID()), nullptr);
    mixer.Update(0.1f);
    mixer.TransitionToSnapshot(mixer.FindSnapshotFromName("Tense"), 1.0f);
    mixer.UpdateMuteSolo();
    mixer.ResumeProcessing();
    mixer.SetupGroups();
    EXPECT_EQ(mixer.GetMemory(), nullptr);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(AudioMixerTest, AMixerWithoutAConstantReportsThatItIsNotInitialized)
{
    StartAudio();
    AudioMixer& mixer = Produce<AudioMixer>("Empty");
    mixer.AwakeFromLoad(kDefaultAwakeFromLoad);
    CapturedLog log;
    float value = 0.0f;
    EXPECT_FALSE(mixer.GetFloat("MusicVolume", &value));
    mixer.Update(0.1f);
    // One message from GetFloat and one from Update.
    EXPECT_EQ(log.Count("Mixer is not initialized"), 2u) << log.Text();
}
