// The audio manager over the software kit's manual output: start-up from the settings, the
// channel-group tree, the DSP clock under pause, scheduled starts, reconfiguration and device
// changes.
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
using AudioTesting::ManualDevice;
using AudioTesting::OutputChannels;

// Runs a real AudioManager on a software kit whose device is described by the test: its drivers,
// speaker mode and output. On manual output time passes only as far as a test mixes, so clock
// values and the frame where a sound begins can be compared exactly. Requests such as a scheduled
// start or a device change are followed by Update and then, where sound matters, by a mix. The
// settings tests need no kit at all, and the last test lets the mixer run on its own thread
// instead.
std::vector<float> Mix(AudioManager& manager, unsigned int frames)
{
    return AudioTesting::MixFrames(manager.GetFMODSystem(), frames);
}

// The buffer is zeroed first, so a group that gives no name compares as an empty string.
std::string NameOf(FMOD::ChannelGroup* group)
{
    char name[64] = {};
    group->getName(name, sizeof(name));
    return name;
}

// Returns null when the kit reports no parent.
FMOD::ChannelGroup* ParentOf(FMOD::ChannelGroup* group)
{
    FMOD::ChannelGroup* parent = nullptr;
    group->getParentGroup(&parent);
    return parent;
}

class AudioManagerKitTest : public ::testing::Test
{
protected:
    // Consistency is checked before the awake so that the kit starts from values in range.
    // Assigning to m_Manager builds the new manager before the old one is destroyed, so tests that
    // start twice reset it first and never have two alive.
    AudioManager& Start(const AudioSettings& settings = AudioSettings())
    {
        m_Manager = std::make_unique<AudioManager>(settings, m_Device.Factory());
        m_Manager->CheckConsistency();
        m_Manager->AwakeFromLoad();
        return *m_Manager;
    }

    // A channel of a constant 0.5; it sounds at the next mix unless its start is delayed.
    SoundChannel MakeConstantChannel(unsigned int frames)
    {
        FMOD_CREATESOUNDEXINFO info;
        std::memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.numchannels = 1;
        // Equals the rate the manual device runs at by default, so one clip frame fills one output
        // frame and start positions need no conversion.
        info.defaultfrequency = 48000;
        info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
        info.length = frames;
        EXPECT_EQ(m_Manager->GetSoundManager().CreateSoundInternal(nullptr, FMOD_OPENUSER, &info, m_Handle, 0, &m_Clip),
                  FMOD_OK);
        std::vector<float> data(frames, 0.5f);
        // The sound is created without data, so the samples are filled in here before a channel is
        // made from it.
        m_Handle->SetData(data.data(), frames, 0);
        return m_Handle.CreateChannel(false);
    }

    // The first output frame of the block that is not silent, or -1.
    static long FirstSoundingFrame(const std::vector<float>& block, int channels)
    {
        // The block is interleaved, so the sample index is divided by the channel count: in
        // stereo, samples 7600 and 7601 both belong to frame 3800.
        for (size_t i = 0; i < block.size(); ++i)
            if (block[i] != 0.0f)
                return static_cast<long>(i / channels);
        return -1;
    }

    // The handle gives up its sound while the manager and its kit still exist; the other way
    // round, the release would come after the kit is gone.
    ~AudioManagerKitTest() override
    {
        m_Handle.Release();
        m_Manager.reset();
    }

    // Declared before the manager because the factory keeps a pointer to this device; members are
    // destroyed in reverse order, so the device outlives the manager.
    ManualDevice m_Device;
    std::unique_ptr<AudioManager> m_Manager;
    SampleClip m_Clip;
    SoundHandle m_Handle;
};

TEST_F(AudioManagerKitTest, DisabledAudioStartsNothingAndKeepsTheClockAtZero)
{
    AudioSettings settings;
    settings.disableAudio = true;
    AudioManager& manager = Start(settings);
    // The factory counts the systems it makes, so 0 shows that no kit was created at all, not
    // merely that none was kept.
    EXPECT_EQ(m_Device.made, 0);
    EXPECT_EQ(manager.GetFMODSystem(), nullptr);
    EXPECT_EQ(manager.GetDSPTime(), 0.0);
    EXPECT_EQ(manager.GetRealDSPTime(), 0u);
    EXPECT_EQ(manager.GetConfiguration().sampleRate, 0);
    // Even a complete, valid configuration is refused while audio is disabled, and the Update that
    // follows does not start the kit either.
    EXPECT_FALSE(manager.SetConfiguration(AudioConfigurationScripting{2, 1024, 48000, 32, 512}));
    manager.Update();
    EXPECT_EQ(m_Device.made, 0);
}

TEST_F(AudioManagerKitTest, ADeviceWithoutDriversStillStartsTheKitOnNoSound)
{
    // Has to happen before Start, because the factory hands the driver list to the system when it
    // creates it.
    m_Device.drivers.clear();
    AudioManager& manager = Start();
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    // Starts from a value other than the expected one, so a getOutput call that wrote nothing
    // would fail the check.
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_MANUAL;
    manager.GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND);
    // No sound is still a full start: the group tree exists and audio does not count as disabled.
    EXPECT_NE(manager.GetChannelGroup_FX_UseVolume(), nullptr);
    EXPECT_FALSE(manager.IsAudioDisabled());
}

TEST_F(AudioManagerKitTest, BuildsTheFourGroupsUnderTheMasterWithTheMasterDSPCountingTheMix)
{
    AudioManager& manager = Start();
    FMOD::ChannelGroup* master = manager.GetChannelGroup_FMODMaster();
    ASSERT_NE(master, nullptr);
    struct Expected
    {
        FMOD::ChannelGroup* group;
        const char* name;
        FMOD::ChannelGroup* parent;
    };
    // Each use-volume group sits under its ignore-volume partner, and both partners sit under the
    // master. A volume set on a use-volume group therefore leaves its parent alone.
    const Expected tree[] = {
        {manager.GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", master},
        {manager.GetChannelGroup_FX_UseVolume(), "FX_UseVol", manager.GetChannelGroup_FX_IgnoreVolume()},
        {manager.GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", master},
        {manager.GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", manager.GetChannelGroup_NoFX_IgnoreVolume()},
    };
    for (const Expected& e : tree)
    {
        ASSERT_NE(e.group, nullptr) << e.name;
        EXPECT_EQ(NameOf(e.group), e.name);
        EXPECT_EQ(ParentOf(e.group), e.parent) << e.name;
    }
    FMOD::DSP* head = nullptr;
    master->getDSPHead(&head);
    // As the head of the master group, this unit sees the whole mix, which is what lets it serve
    // as the clock.
    EXPECT_EQ(head, manager.GetMasterDSP());

    // The tick counter is a global that does not belong to one manager, so the test compares a
    // difference instead of expecting it to start at 0.
    const uint64_t before = g_AudioMasterDSPInternal.dspTick.load();
    Mix(manager, 1024);
    Mix(manager, 1024);
    EXPECT_EQ(g_AudioMasterDSPInternal.dspTick.load() - before, 2048u);

    // The master volume reaches only the two use-volume groups.
    manager.SetVolume(0.25f);
    float volume = 0.0f;
    manager.GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.25f);
    manager.GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.25f);
    manager.GetChannelGroup_FX_IgnoreVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 1.0f);
    EXPECT_FLOAT_EQ(manager.GetVolume(), 0.25f);
}

TEST_F(AudioManagerKitTest, TheSpeakerModeIsLoweredToTheDevicesExceptMatrixStereo)
{
    struct Case
    {
        int configured;
        FMOD_SPEAKERMODE device;
        int active;
        int channels;
    };
    // The device can lower a mode but does not raise it: 5.1 becomes stereo on a stereo device,
    // yet stays at 6 channels on 7.1, and mono stays mono on stereo. Matrix stereo is kept on a
    // stereo device, with the same 2 output channels.
    const Case cases[] = {
        {FMOD_SPEAKERMODE_5POINT1, FMOD_SPEAKERMODE_STEREO, FMOD_SPEAKERMODE_STEREO, 2},
        {FMOD_SPEAKERMODE_STEREO_MATRIX, FMOD_SPEAKERMODE_STEREO, FMOD_SPEAKERMODE_STEREO_MATRIX, 2},
        {FMOD_SPEAKERMODE_5POINT1, FMOD_SPEAKERMODE_7POINT1, FMOD_SPEAKERMODE_5POINT1, 6},
        {FMOD_SPEAKERMODE_MONO, FMOD_SPEAKERMODE_STEREO, FMOD_SPEAKERMODE_MONO, 1},
    };
    for (const Case& c : cases)
    {
        m_Device.speakerMode = c.device;
        AudioSettings settings;
        settings.defaultSpeakerMode = c.configured;
        AudioManager& manager = Start(settings);
        EXPECT_EQ(manager.GetConfiguration().speakerMode, c.active) << c.configured << " on " << c.device;
        EXPECT_EQ(OutputChannels(manager.GetFMODSystem()), c.channels) << c.configured << " on " << c.device;
        // Ends this kit before the next case changes the device and starts another.
        m_Manager.reset();
    }
}

TEST_F(AudioManagerKitTest, ARateTheOutputRefusesFallsBackToTheDeviceRateWithoutAnError)
{
    struct Case
    {
        int configured;
        int running;
    };
    // A rate of 0 asks for the device's own, 48000 here. 44100 is accepted as it is, while 4000 is
    // refused by the output and also ends at 48000.
    const Case cases[] = {{0, 48000}, {44100, 44100}, {4000, 48000}};
    for (const Case& c : cases)
    {
        // Created before Start, so it catches messages from the start-up, and anew for each case,
        // so an earlier case cannot add to it.
        CapturedLog log;
        AudioSettings settings;
        settings.sampleRate = c.configured;
        AudioManager& manager = Start(settings);
        EXPECT_EQ(manager.GetConfiguration().sampleRate, c.running) << c.configured;
        EXPECT_FALSE(log.Contains("FMOD failed")) << log.Text();
        m_Manager.reset();
    }
}

TEST_F(AudioManagerKitTest, AConfiguredBufferLengthKeepsTheKitsBufferCount)
{
    unsigned int defaultLength = 0;
    int defaultCount = 0;
    AudioManager& first = Start();
    // Takes the kit's own values from a start with default settings, for comparison with the
    // configured start below.
    first.GetFMODSystem()->getDSPBufferSize(&defaultLength, &defaultCount);
    m_Manager.reset();

    AudioSettings settings;
    settings.dspBufferSize = 512;
    AudioManager& manager = Start(settings);
    unsigned int length = 0;
    int count = 0;
    manager.GetFMODSystem()->getDSPBufferSize(&length, &count);
    EXPECT_EQ(length, 512u);
    EXPECT_EQ(count, defaultCount);
    // Makes sure 512 really differs from the default; otherwise the length check above would pass
    // with the setting ignored.
    EXPECT_NE(defaultLength, 512u);
    EXPECT_EQ(manager.GetConfiguration().dspBufferSize, 512);
}

TEST_F(AudioManagerKitTest, APauseFreezesDSPTimeAndItContinuesFromThereAfterwards)
{
    AudioManager& manager = Start();
    // 48000 frames at 48000 Hz are exactly one second of DSP time.
    Mix(manager, 48000);
    EXPECT_DOUBLE_EQ(manager.GetDSPTime(), 1.0);
    manager.SetApplicationPause(true);
    Mix(manager, 48000);
    EXPECT_DOUBLE_EQ(manager.GetDSPTime(), 1.0);
    Mix(manager, 48000);
    EXPECT_DOUBLE_EQ(manager.GetDSPTime(), 1.0);
    // The real clock keeps counting through the pause: one block before it and two during it. DSP
    // time leaves out the 96000 paused ticks.
    EXPECT_EQ(manager.GetRealDSPTime(), 3u * 48000u);
    manager.SetApplicationPause(false);
    EXPECT_DOUBLE_EQ(manager.GetDSPTime(), 1.0);
    Mix(manager, 24000);
    // 168000 ticks have been mixed by now; less the 96000 paused ones, 72000 remain, which is 1.5
    // seconds.
    EXPECT_DOUBLE_EQ(manager.GetDSPTime(), 1.5);

    // Either pause source freezes it; the listener pause spares sources that ignore it.
    manager.SetListenerPause(true);
    // The argument says whether the source ignores the listener pause. The application pause is
    // already off here, so only the listener pause decides the answer.
    EXPECT_TRUE(manager.ShouldSourcePause(false));
    EXPECT_FALSE(manager.ShouldSourcePause(true));
    Mix(manager, 4800);
    EXPECT_DOUBLE_EQ(manager.GetDSPTime(), 1.5);
    manager.SetListenerPause(false);
    EXPECT_FALSE(manager.ShouldSourcePause(false));
}

TEST_F(AudioManagerKitTest, AStartAtDSPTimeLandsOnItsSampleAfterAPause)
{
    AudioManager& manager = Start();
    Mix(manager, 1000);
    manager.SetApplicationPause(true);
    Mix(manager, 2000); // 2000 ticks that are not DSP time
    manager.SetApplicationPause(false);

    SoundChannel channel = MakeConstantChannel(48000);
    ASSERT_FALSE(channel.IsNull());
    // DSP time 0.1 s is tick 2000 + 4800.
    manager.ScheduleChannel(channel.GetInstance(), 0.1);
    // The scheduled start is worked out in Update, so Update has to run between the request and
    // the mix.
    manager.Update();
    const std::vector<float> block = Mix(manager, 8192); // ticks 3000 .. 11191
    // The start lies at tick 6800 and the block begins at tick 3000, the 1000 and 2000 frames
    // mixed so far, so the sound begins at frame 3800. Forgetting the paused ticks would place it
    // at 1800.
    EXPECT_EQ(FirstSoundingFrame(block, 2), 2000 + 4800 - 3000);
}

TEST_F(AudioManagerKitTest, ANegativeTimeStartsThatLongAfterTheClockReadInTheUpdate)
{
    AudioManager& manager = Start();
    // An odd amount of mixing, so that a start counted from tick 0 would land on a different frame
    // than one counted from the current clock.
    Mix(manager, 777);
    SoundChannel channel = MakeConstantChannel(48000);
    manager.ScheduleChannel(channel.GetInstance(), -0.5);
    manager.Update();
    const std::vector<float> block = Mix(manager, 30000);
    // Half a second is 24000 frames. Update read the clock at tick 777, where this block also
    // begins, so the offset within the block is the full 24000.
    EXPECT_EQ(FirstSoundingFrame(block, 2), 24000);
}

TEST_F(AudioManagerKitTest, ATimeThatIsNotFiniteStartsAtOnceWithAWarning)
{
    AudioManager& manager = Start();
    Mix(manager, 500);
    SoundChannel channel = MakeConstantChannel(48000);
    CapturedLog log;
    manager.ScheduleChannel(channel.GetInstance(), std::numeric_limits<double>::quiet_NaN());
    // The warning comes from the request itself, before any Update has run.
    EXPECT_EQ(log.Count("not finite"), 1u);
    manager.Update();
    EXPECT_EQ(FirstSoundingFrame(Mix(manager, 1024), 2), 0);
}

TEST(AudioManagerSettingsTest, CheckConsistencyKeepsEverySettingInItsRange)
{
    struct Case
    {
        const char* what;
        void (*set)(AudioSettings&);
        bool (*holds)(const AudioSettings&);
    };
    // Each row pushes one setting out of range and states where it must end. Virtual voices stay
    // within 1 to 4095, real voices within 1 to 255 and the speaker mode within 1 to 7. A negative
    // rate becomes 0, which the start takes as the device's own rate, while a rate that is too
    // high stops at 96000.
    const Case cases[] = {
        {"virtual 5000", [](AudioSettings& s) { s.virtualVoiceCount = 5000; },
         [](const AudioSettings& s) { return s.virtualVoiceCount == 4095; }},
        {"virtual 0", [](AudioSettings& s) { s.virtualVoiceCount = 0; },
         [](const AudioSettings& s) { return s.virtualVoiceCount == 1; }},
        {"rate -1", [](AudioSettings& s) { s.sampleRate = -1; },
         [](const AudioSettings& s) { return s.sampleRate == 0; }},
        {"rate 200000", [](AudioSettings& s) { s.sampleRate = 200000; },
         [](const AudioSettings& s) { return s.sampleRate == 96000; }},
        {"real 0", [](AudioSettings& s) { s.realVoiceCount = 0; },
         [](const AudioSettings& s) { return s.realVoiceCount == 1; }},
        {"real 300", [](AudioSettings& s) { s.realVoiceCount = 300; },
         [](const AudioSettings& s) { return s.realVoiceCount == 255; }},
        {"speaker 0", [](AudioSettings& s) { s.defaultSpeakerMode = 0; },
         [](const AudioSettings& s) { return s.defaultSpeakerMode == 1; }},
        {"speaker 9", [](AudioSettings& s) { s.defaultSpeakerMode = 9; },
         [](const AudioSettings& s) { return s.defaultSpeakerMode == 7; }},
        {"buffer 10000", [](AudioSettings& s) { s.dspBufferSize = 10000; },
         [](const AudioSettings& s) { return s.dspBufferSize == 8192; }},
        {"volume -1", [](AudioSettings& s) { s.volume = -1.0f; },
         [](const AudioSettings& s) { return s.volume == 0.0f; }},
        {"rolloff 20", [](AudioSettings& s) { s.rolloffScale = 20.0f; },
         [](const AudioSettings& s) { return s.rolloffScale == 10.0f; }},
        {"doppler -3", [](AudioSettings& s) { s.dopplerFactor = -3.0f; },
         [](const AudioSettings& s) { return s.dopplerFactor == 0.0f; }},
    };
    for (const Case& c : cases)
    {
        // A new manager for every row keeps one row's change out of the next. It gets no factory
        // because it is never awakened, so no kit is needed.
        AudioManager manager(AudioSettings(), nullptr);
        c.set(manager.GetSettings());
        manager.CheckConsistency();
        EXPECT_TRUE(c.holds(manager.GetSettings())) << c.what;
    }
}

TEST(AudioManagerSettingsTest, SettingsThatAreNotFiniteBecomeTheirDefaultsWithOneWarning)
{
    AudioManager manager(AudioSettings(), nullptr);
    // A reference into the manager, so the checks below see what CheckConsistency changed.
    AudioSettings& s = manager.GetSettings();
    s.volume = std::numeric_limits<float>::quiet_NaN();
    s.rolloffScale = std::numeric_limits<float>::infinity();
    s.dopplerFactor = -std::numeric_limits<float>::infinity();
    CapturedLog log;
    manager.CheckConsistency();
    EXPECT_EQ(s.volume, 1.0f);
    // Infinity goes to the default of 1, not to the upper limit of 10 that a finite 20 is cut to.
    // A range check alone would not do this, and NaN compares false with both ends.
    EXPECT_EQ(s.rolloffScale, 1.0f);
    EXPECT_EQ(s.dopplerFactor, 1.0f);
    // Three settings are wrong, but one pass over them gives one warning.
    EXPECT_EQ(log.Count("not finite"), 1u);
}

TEST_F(AudioManagerKitTest, SetConfigurationRestartsTheKitWithTheNewSettings)
{
    AudioManager& manager = Start();
    int calls = 0;
    manager.SetConfigurationChangedCallback(
        [&](bool deviceWasChanged)
        {
            // The flag tells a change asked for through SetConfiguration from one caused by the
            // device list.
            EXPECT_FALSE(deviceWasChanged);
            ++calls;
        });
    // Begins with the running configuration, so only the two fields set below differ from it.
    AudioConfigurationScripting config = manager.GetConfiguration();
    config.sampleRate = 44100;
    config.numVirtualVoices = 5000;
    EXPECT_TRUE(manager.SetConfiguration(config));
    // The callback has already run when SetConfiguration returns; no Update is needed.
    EXPECT_EQ(calls, 1);
    const AudioConfigurationScripting now = manager.GetConfiguration();
    EXPECT_EQ(now.sampleRate, 44100);
    EXPECT_EQ(now.numVirtualVoices, 4095);
    // The corrected count is written back to the settings, so they agree with what the kit runs
    // with.
    EXPECT_EQ(manager.GetSettings().virtualVoiceCount, 4095);
    // The tree is rebuilt on the new kit start.
    ASSERT_NE(manager.GetChannelGroup_FX_UseVolume(), nullptr);
    // The groups are asked for again here, since pointers taken before the restart belong to the
    // old tree.
    EXPECT_EQ(ParentOf(manager.GetChannelGroup_FX_UseVolume()), manager.GetChannelGroup_FX_IgnoreVolume());
}

TEST_F(AudioManagerKitTest, ASetConfigurationFromTheCallbackNestsOnceAndTheSecondNestingIsRefused)
{
    AudioManager& manager = Start();
    int calls = 0;
    manager.SetConfigurationChangedCallback(
        [&](bool)
        {
            ++calls;
            // Calls back into the manager on every notification, which would never end without a
            // limit on the depth.
            manager.SetConfiguration(manager.GetConfiguration());
        });
    CapturedLog log;
    manager.SetConfiguration(manager.GetConfiguration());
    // The outer call notifies once and the call nested in that callback notifies a second time.
    // The third call, made from the second callback, is refused with the logged message, so the
    // count stops at 2.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(log.Count("It appears that OnAudioConfigurationChanged is being called recursively"), 1u);
    // The depth is back at zero: a later change calls again.
    calls = 0;
    // This callback no longer nests, so the single call expected below shows that the earlier
    // refusal was not permanent.
    manager.SetConfigurationChangedCallback([&](bool) { ++calls; });
    manager.SetConfiguration(manager.GetConfiguration());
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioManagerKitTest, ADeviceChangeSelectsDriverZeroAndTellsTheScriptOnce)
{
    m_Device.drivers = {"Speakers", "Headphones"};
    AudioManager& manager = Start();
    FMOD_GUID headphones = {};
    ASSERT_EQ(manager.GetFMODSystem()->getDriverInfo(1, nullptr, 0, &headphones), FMOD_OK);
    // Moves away from driver 0 first; otherwise the later return to 0 would prove nothing.
    ASSERT_TRUE(manager.SetActiveOutputDriver(&headphones));
    int driver = -1;
    manager.GetFMODSystem()->getDriver(&driver);
    EXPECT_EQ(driver, 1);
    FMOD_GUID unknown = {};
    unknown.Data1 = 0x12345678;
    // A GUID that belongs to no listed driver is reported as a failure.
    EXPECT_FALSE(manager.SetActiveOutputDriver(&unknown));

    std::vector<bool> calls;
    manager.SetConfigurationChangedCallback([&](bool deviceWasChanged) { calls.push_back(deviceWasChanged); });
    audiokit::RaiseDeviceListChanged(manager.GetFMODSystem());
    // The callback is counted after this Update, which handles the raised change and puts the
    // output back on driver 0 even though driver 1 had been chosen.
    manager.Update();
    manager.GetFMODSystem()->getDriver(&driver);
    EXPECT_EQ(driver, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0]);
    manager.Update();
    // The change is used up by the first Update; a second one without a new event must stay quiet.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AudioManagerKitTest, TheModulesSlotsPauseTheClockAndPickTheOutputDriver)
{
    m_Device.drivers = {"Speakers", "Headphones"};
    AudioSettings settings;
    settings.disableAudio = true;
    // The module's awake starts the manager once its settings allow.
    m_Manager = std::make_unique<AudioManager>(settings, m_Device.Factory());
    // The module has to be initialised before GetIAudio is used. The calls below then go through
    // that interface, while the checks look at the manager directly.
    InitializeAudioModule();
    GetIAudio()->AudioManagerAwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(m_Manager->GetFMODSystem(), nullptr);
    m_Manager->GetSettings().disableAudio = false;
    // The same call as before, now with audio enabled: an awake that was held back by the settings
    // can be repeated later and starts the kit.
    GetIAudio()->AudioManagerAwakeFromLoad(kDefaultAwakeFromLoad);
    AudioManager& manager = *m_Manager;
    ASSERT_NE(manager.GetFMODSystem(), nullptr);

    Mix(manager, 4800);
    GetIAudio()->SetApplicationPause(true);
    Mix(manager, 4800);
    // Of the 9600 frames mixed, only the 4800 before the pause count, which is 0.1 seconds at
    // 48000 Hz.
    EXPECT_DOUBLE_EQ(manager.GetDSPTime(), 0.1);
    GetIAudio()->SetApplicationPause(false);
    GetIAudio()->SetListenerPause(true);
    EXPECT_TRUE(manager.GetListenerPause());
    GetIAudio()->SetListenerPause(false);

    // This slot takes the driver's index in the list, whereas the manager's own method takes a
    // GUID.
    GetIAudio()->SetActiveOutputDriver(1);
    int driver = -1;
    manager.GetFMODSystem()->getDriver(&driver);
    EXPECT_EQ(driver, 1);
    GetIAudio()->SetActiveOutputDriver(7); // not in the list: the driver stays
    manager.GetFMODSystem()->getDriver(&driver);
    EXPECT_EQ(driver, 1);
    CleanupAudioModule();
}

TEST_F(AudioManagerKitTest, DriverGUIDsAreStableDigestsOfTheirNames)
{
    m_Device.drivers = {"Speakers", "Headphones"};
    AudioManager& manager = Start();
    FMOD_GUID a = {}, b = {};
    char name[64];
    manager.GetFMODSystem()->getDriverInfo(0, name, sizeof(name), &a);
    EXPECT_STREQ(name, "Speakers");
    manager.GetFMODSystem()->getDriverInfo(1, name, sizeof(name), &b);
    // Compares the raw bytes, since the GUID is a plain struct: two different names must give two
    // different values.
    EXPECT_NE(std::memcmp(&a, &b, sizeof(a)), 0);
    // The same name in another place of the list keeps its GUID.
    m_Manager.reset();
    m_Device.drivers = {"Headphones", "Speakers"};
    AudioManager& again = Start();
    FMOD_GUID c = {};
    again.GetFMODSystem()->getDriverInfo(1, nullptr, 0, &c);
    // Speakers has moved from index 0 to index 1 and still matches the copy taken from the first
    // kit, so a GUID can identify a driver across restarts where an index cannot.
    EXPECT_EQ(std::memcmp(&a, &c, sizeof(a)), 0);
}
} // namespace

namespace
{
// On no sound the kit's own mixer thread runs the master unit while the main thread reads the
// clock, pauses and changes volume (this test is in the thread-sanitizer pass).
TEST(AudioManagerThreadedTest, TheMasterUnitCountsOnTheMixerThreadBesideTheMainThread)
{
    // Declared before the manager, whose factory points to it. The empty driver list is what puts
    // the kit on no sound.
    ManualDevice device;
    device.drivers.clear();
    AudioManager manager(AudioSettings(), device.Factory());
    manager.AwakeFromLoad();
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    const uint64_t start = g_AudioMasterDSPInternal.dspTick.load();
    bool advanced = false;
    // Bounded: the mixer paces itself in real time, a block every ~21 ms.
    for (int i = 0; i < 2000 && !advanced; ++i)
    {
        manager.Update();
        manager.SetVolume(i % 2 == 0 ? 0.5f : 1.0f);
        // Pausing on every third turn does not hold the loop up, because the tick counter runs on
        // during a pause; only DSP time stands still.
        manager.SetApplicationPause(i % 3 == 0);
        (void)manager.GetDSPTime();
        // At 48000 Hz a block of about 21 ms is 1024 frames, so 2048 ticks mean roughly two
        // blocks, or about 43 ms of running.
        advanced = g_AudioMasterDSPInternal.dspTick.load() - start >= 2048;
        std::this_thread::yield();
        // Waits only while there is still something to wait for. With 2000 turns of 5 ms, the loop
        // gives up after about ten seconds or somewhat more.
        if (!advanced)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(advanced);
    EXPECT_EQ(g_AudioMasterDSPInternal.flags.load() & 1u, 1u);
}
} // namespace
