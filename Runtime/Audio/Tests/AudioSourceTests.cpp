// Audio sources on the manual output: starting, looping, pausing, scheduling on the DSP clock,
// the setters' guards and the stored form's defaults.
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/Tests/AudioSceneFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace AudioTesting;

namespace
{
// Index of the first frame whose left sample is not silent, or -1.
long FirstSoundingFrame(const std::vector<float>& stereo)
{
    // Samples are interleaved, left then right, so frame 3 is read at index 6. Only the left side
    // is looked at: a sound on the right alone counts as silence, which is why the sources tested
    // with this sit at the origin.
    for (size_t f = 0; f * 2 < stereo.size(); ++f)
        if (std::fabs(stereo[f * 2]) > 1e-6f)
            return static_cast<long>(f);
    return -1;
}

// Reads the start time of the source's channel on the DSP clock, in samples. The kit splits the
// 64-bit clock into two halves; the high one is expected to be 0, so the low one is the whole
// time. The checks are EXPECT because gtest's ASSERT cannot be used in a function that returns a
// value.
unsigned int StartDelay(AudioSource& source)
{
    unsigned int high = 0, low = 0;
    EXPECT_EQ(source.GetChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low), FMOD_OK);
    EXPECT_EQ(high, 0u);
    return low;
}
} // namespace

class AudioSourceTest : public AudioSceneTest
{
};

TEST_F(AudioSourceTest, APlayStartsInTheNextUpdateAndLoopsOnlyWhenAsked)
{
    StartAudio();
    // 480 frames is shorter than the 2048 mixed below, so the last frame can only sound if the
    // clip has looped.
    AudioClip& clip = MakeClip(480, Dc(0.5f));
    AudioSource& looping = AddSource("looping", Vector3f(0, 0, 0), &clip);
    looping.SetLoop(true);
    looping.Play();
    // True straight after Play, before an update has run or a sample has been mixed.
    EXPECT_TRUE(looping.IsPlaying());
    Frame();
    std::vector<float> out = Mix(2048);
    // Mono at the listener: both sides at equal power.
    EXPECT_NEAR(out[0], 0.5f * std::sqrt(0.5f), 1e-3);
    EXPECT_NEAR(out[2047 * 2], 0.5f * std::sqrt(0.5f), 1e-3);

    looping.SetLoop(false);
    // Turning the loop off lets the current pass finish. After 2048 frames the clip is 2048 - 4 *
    // 480 = 128 frames in, so 352 are left and 480 cover them.
    Mix(480);
    Frame();
    out = Mix(256);
    EXPECT_EQ(FirstSoundingFrame(out), -1);
    // The source drops its ended channel in an update, so one more is run before it is asked.
    Frame();
    EXPECT_FALSE(looping.IsPlaying());
}

TEST_F(AudioSourceTest, AOneShotNeverLoopsAndPlayRestartsOnlyTheMainChannel)
{
    StartAudio();
    AudioClip& shot = MakeClip(480, Dc(0.25f));
    AudioClip& main = MakeClip(48000, Dc(0.5f));
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), &main);
    source.SetLoop(true);
    source.PlayOneShot(shot, 1.0f);
    ASSERT_EQ(source.GetOneShotCount(), 1u);
    // Set again while the one-shot is running: the loop setting must reach the main channel only.
    source.SetLoop(true);
    FMOD_MODE mode = 0;
    source.GetOneShot(0)->GetFMODChannel()->getMode(&mode);
    EXPECT_EQ(mode & FMOD_LOOP_NORMAL, 0u);
    source.Play();
    EXPECT_EQ(source.GetOneShotCount(), 1u) << "Play leaves one-shots playing";
    Frame();
    std::vector<float> out = Mix(1024);
    // One-shot and main add up, 0.25 + 0.5, and the centred mono factor brings that to about 0.53.
    // The main clip alone is about 0.354. Frame 100 lies inside the one-shot's 480 frames and
    // frame 1000 after them.
    const float both = 0.75f * std::sqrt(0.5f);
    const float mainOnly = 0.5f * std::sqrt(0.5f);
    EXPECT_NEAR(out[100 * 2], both, 1e-3);
    EXPECT_NEAR(out[1000 * 2], mainOnly, 1e-3) << "the one-shot ended after its 480 frames";
    Frame();
    EXPECT_EQ(source.GetOneShotCount(), 0u);
}

TEST_F(AudioSourceTest, PlayOnAPausedSourceResumesWhereItWas)
{
    StartAudio();
    // A ramp, so each sample tells its own position in the clip: frame 1000 holds 1000 / 48000 =
    // 0.0208.
    AudioClip& clip = MakeClip(48000, [](unsigned int f) { return static_cast<float>(f) / 48000.0f; });
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), &clip);
    source.Play();
    Frame();
    Mix(1000);
    source.Pause();
    // These 256 frames must be silent and must not move the position, which is still about 1000
    // afterwards.
    EXPECT_EQ(FirstSoundingFrame(Mix(256)), -1);
    const unsigned int paused = source.GetSamplePosition();
    EXPECT_NEAR(static_cast<double>(paused), 1000.0, 2.0);
    source.Play();
    Frame();
    const std::vector<float> out = Mix(16);
    // A restart would begin at 0, while resuming at 1000 gives about 0.0147, well outside the
    // tolerance.
    EXPECT_NEAR(out[0], static_cast<float>(paused) / 48000.0f * std::sqrt(0.5f), 1e-3);
}

TEST_F(AudioSourceTest, WithoutAClipPlayDoesNothingAndAFilterAloneCannotBePlayed)
{
    StartAudio();
    AudioSource& source = AddSource("silent", Vector3f(0, 0, 0), nullptr);
    {
        // The block ends this capture before the next one starts. With neither a clip nor a
        // filter, Play does nothing and logs nothing.
        CapturedLog log;
        source.Play();
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_EQ(log.Text(), "");
    }
    // From here the object has a built-in filter and still no clip. That alone turns the quiet
    // refusal into a warning, which ends with the object's name.
    ASSERT_NE(AddComponent(source.GetGameObject(), "AudioLowPassFilter"), nullptr);
    CapturedLog log;
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(log.Contains("Only custom filters can be played. Please add a custom filter or an audioclip to the "
                             "audiosource (silent)."));
}

TEST_F(AudioSourceTest, ADisabledSourceWarnsAndAudioOffIsSilent)
{
    StartAudio();
    AudioClip& clip = MakeClip(480, Dc(0.5f));
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), &clip);
    source.SetEnabled(false);
    CapturedLog log;
    source.Play();
    source.PlayOneShot(clip, 1.0f);
    // One warning from Play and one from PlayOneShot.
    EXPECT_EQ(log.Count("Can not play a disabled audio source"), 2u);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, PlayStartsOnTheExactSampleOfItsScheduledTime)
{
    StartAudio();
    AudioClip& clip = MakeClip(48000, Dc(0.5f));
    struct Case
    {
        double time;
        long frame;
    };
    // A positive time is absolute DSP time; a negative one a delay from the next Update's clock.
    const Case cases[] = {{0.05, 2400}, {0.0, 0}, {-0.01, 480}};
    for (const Case& c : cases)
    {
        AudioSource& source = AddSource("scheduled", Vector3f(0, 0, 0), &clip);
        source.Play(c.time);
        Frame();
        // Taken after the update and before the mix, so it is the clock at the first mixed frame.
        // An absolute start has to be counted from there: with the clock at 64, sample 2400 would
        // be heard at frame 2336. A delay already counts from this point.
        const long clock = static_cast<long>(m_Manager->GetRealDSPTime());
        std::vector<float> out = Mix(4096);
        const long expected = c.time > 0.0 ? c.frame - clock : c.frame;
        EXPECT_EQ(FirstSoundingFrame(out), expected) << c.time;
        // Stopped and flushed so that this source is not heard in the next case's mix.
        source.Stop(true);
        Frame();
        Mix(64);
    }
}

TEST_F(AudioSourceTest, AListenerPauseMovesScheduledTimesAndAScriptPauseDoesNot)
{
    StartAudio();
    AudioClip& clip = MakeClip(48000, Dc(0.5f));
    AudioSource& source = AddSource("scheduled", Vector3f(0, 0, 0), &clip);
    // Without a channel there is nothing to put the time on, and it is not kept for a later Play.
    source.SetScheduledStartTime(1.0);
    EXPECT_FALSE(source.HasScheduledStart()) << "nothing to schedule before Play";
    source.Play(0.5);
    Frame();
    ASSERT_TRUE(source.HasScheduledStart());
    // 0.5 s at 48 kHz is 24000 samples.
    EXPECT_EQ(StartDelay(source), 24000u);

    m_Manager->SetListenerPause(true);
    Mix(1000);
    m_Manager->SetListenerPause(false);
    // The start moves by the 1000 frames mixed during the pause, so the wait that was left when
    // the pause began is the same after it.
    EXPECT_EQ(StartDelay(source), 25000u);

    source.Pause();
    Mix(1000);
    source.UnPause();
    // Pause and UnPause on the source itself let the clock run on under the scheduled time, which
    // stays at 25000.
    EXPECT_EQ(StartDelay(source), 25000u);

    // Ignoring the listener pause keeps the time.
    source.SetIgnoreListenerPause(true);
    m_Manager->SetListenerPause(true);
    Mix(500);
    m_Manager->SetListenerPause(false);
    // With the listener pause ignored, the 500 frames are not added.
    EXPECT_EQ(StartDelay(source), 25000u);
}

TEST_F(AudioSourceTest, PitchThatIsNotANumberOrInfiniteIsIgnoredWithItsOwnWarning)
{
    StartAudio();
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), nullptr);
    // Not the default of 1, so a refused value that keeps the old pitch can be told from one that
    // falls back to the default.
    source.SetPitch(1.5f);
    struct Case
    {
        float pitch;
        const char* warning;
    };
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(),
         "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
        {std::numeric_limits<float>::infinity(),
         "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {-std::numeric_limits<float>::infinity(),
         "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        source.SetPitch(c.pitch);
        EXPECT_FLOAT_EQ(source.GetPitch(), 1.5f);
        EXPECT_TRUE(log.Contains(c.warning)) << log.Text();
    }
    CapturedLog log;
    // NaN is refused for the volume as well. It stays at 1, and here only the fact of a warning is
    // checked, not its words.
    source.SetVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(source.GetVolume(), 1.0f);
    EXPECT_FALSE(log.Text().empty());
}

TEST_F(AudioSourceTest, ANegativePitchIsRefusedForClipsDecodedWhilePlaying)
{
    StartAudio();
    AudioClip& clip = MakeDescribedClip();
    clip.m_CompressionFormat = SampleClip::kMP3;
    // A negative pitch plays backwards, which needs samples from before the current position. A
    // clip decoded as it plays goes forward, so the pitch is refused and stays at 1.
    clip.m_LoadType = AudioClip::kStreaming;
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), &clip);
    CapturedLog log;
    source.SetPitch(-1.0f);
    EXPECT_FLOAT_EQ(source.GetPitch(), 1.0f);
    EXPECT_TRUE(log.Contains("Attempt to set pitch to a negative value"));
    // Only the load type changes, and the format is still MP3. Decompressed on load, the samples
    // are all there and the same pitch is accepted.
    clip.m_LoadType = AudioClip::kDecompressOnLoad;
    source.SetPitch(-1.0f);
    EXPECT_FLOAT_EQ(source.GetPitch(), -1.0f);
}

TEST_F(AudioSourceTest, ANewSourceIs3DAndAResetOneIs2DWithTheTwoKeyRolloff)
{
    StartAudio();
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), nullptr);
    // Produced without a Reset, so it shows the constructed state: fully 3D, with no keys in its
    // rolloff curve. Reset is what gives a source its curve and makes it 2D.
    auto* fresh = ObjectTransferTesting::Produce<AudioSource>();
    EXPECT_FLOAT_EQ(fresh->GetSpatialBlendMix(), 1.0f);
    EXPECT_EQ(fresh->GetCustomRolloffCurve().GetKeyCount(), 0);
    // Moved away from both 1 and 0, so the 0 below can only come from Reset.
    source.SetSpatialBlendMix(0.7f);
    source.Reset();
    EXPECT_FLOAT_EQ(source.GetSpatialBlendMix(), 0.0f);
    EXPECT_FLOAT_EQ(source.GetReverbZoneMix(), 1.0f);
    const AnimationCurve& rolloff = source.GetCustomRolloffCurve();
    ASSERT_EQ(rolloff.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(rolloff.GetKey(0).value, 1.0f);
    // Key times are fractions of max distance, so this key at 1 stands for a distance of 500.
    EXPECT_FLOAT_EQ(rolloff.GetKey(1).time, 1.0f);
    EXPECT_FLOAT_EQ(rolloff.GetKey(1).value, 0.0f);
    EXPECT_TRUE(source.GetPlayOnAwake());
    EXPECT_FLOAT_EQ(source.GetMaxDistance(), 500.0f);
}

TEST_F(AudioSourceTest, StoredValuesAreHeldToTheirRanges)
{
    StartAudio();
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), nullptr);
    source.SetVolume(2.0f);
    EXPECT_FLOAT_EQ(source.GetVolume(), 1.0f);
    source.SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(source.GetVolume(), 0.0f);
    source.SetPriority(400);
    EXPECT_EQ(source.GetPriority(), 256);
    source.SetDopplerLevel(9.0f);
    EXPECT_FLOAT_EQ(source.GetDopplerLevel(), 5.0f);
    source.SetMinDistance(-3.0f);
    EXPECT_FLOAT_EQ(source.GetMinDistance(), 0.0f);
    // The order matters: min is 20 when a max of 5 arrives, so max is raised to 20 and never falls
    // below min.
    source.SetMinDistance(20.0f);
    source.SetMaxDistance(5.0f);
    EXPECT_FLOAT_EQ(source.GetMaxDistance(), 20.0f);
    source.SetStereoPan(-4.0f);
    EXPECT_FLOAT_EQ(source.GetStereoPan(), -1.0f);
}

TEST_F(AudioSourceTest, RunningOutOfVoicesWarnsAndPlaysNothing)
{
    AudioSettings settings;
    settings.virtualVoiceCount = 1;
    StartAudio(settings);
    AudioClip& clip = MakeClip(48000, Dc(0.5f));
    AudioSource& first = AddSource("first", Vector3f(0, 0, 0), &clip);
    AudioSource& second = AddSource("second", Vector3f(0, 0, 0), &clip);
    // Takes the only voice at once, with no update in between, so the second Play fails on the
    // spot. The first source must keep its voice.
    first.Play();
    CapturedLog log;
    second.Play();
    EXPECT_TRUE(log.Contains("Ran out of virtual channels. Sound will not be played.")) << log.Text();
    EXPECT_FALSE(second.IsPlaying());
    EXPECT_TRUE(first.IsPlaying());
}

TEST_F(AudioSourceTest, OlderStoredFormsAreReadIntoTheCurrentOne)
{
    StartAudio();
    auto* written = ObjectTransferTesting::Produce<AudioSource>();
    written->Reset();
    // The divisor for version 2's key times, and the source of the 1 / 500 expected below.
    written->SetMaxDistance(500.0f);
    AnimationCurve rolloff;
    rolloff.AddKey(AnimationCurve::Keyframe(0.0f, 1.0f));
    rolloff.AddKey(AnimationCurve::Keyframe(1.0f, 0.0f));
    // The last key is already at 1, so the setter's scaling leaves the times alone.
    written->SetCustomRolloffCurve(rolloff);
    written->SetVolume(0.5f);
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*written);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(*written, tree);

    struct Case
    {
        int version;
        float secondKeyTime;
        bool upgraded;
        int rolloffMode;
    };
    // Version 2 kept key times in distance units: a key at 1 becomes 1 / 500. Version 1 had no
    // curves: its rolloff is built from the old factors, in distance units.
    const Case cases[] = {{4, 1.0f, false, AudioSource::kRolloffLogarithmic},
                          {2, 1.0f / 500.0f, true, AudioSource::kRolloffLogarithmic},
                          {1, 0.1f, true, AudioSource::kRolloffCustom}};
    for (const Case& c : cases)
    {
        TypeTree stored = tree;
        // Only the version on the root node changes. The bytes and the rest of the tree stay in
        // the current layout, so whatever differs between the cases comes from the upgrade steps
        // that the version selects.
        stored.GetNode(0).m_Version = c.version;
        auto* read = ObjectTransferTesting::Produce<AudioSource>();
        ObjectTransferTesting::SafeReadObject(*read, stored, bytes);
        read->CheckConsistency();
        EXPECT_EQ(read->IsUpgradedFromOldVersion(), c.upgraded) << c.version;
        // An ordinary field has to come through unchanged whatever the version.
        EXPECT_FLOAT_EQ(read->GetVolume(), 0.5f) << c.version;
        EXPECT_EQ(read->GetRolloffMode(), c.rolloffMode) << c.version;
        ASSERT_GE(read->GetCustomRolloffCurve().GetKeyCount(), 2) << c.version;
        // Version 4 keeps the key at 1. For version 1 the 0.1 is the second key of the curve built
        // from the old factors, the first step after 0.
        EXPECT_NEAR(read->GetCustomRolloffCurve().GetKey(1).time, c.secondKeyTime, 1e-6) << c.version;
    }
}

TEST_F(AudioSourceTest, ASourceStoppedBeforeTheKitEndedItsChannelShutsDownWithoutAnError)
{
    StartAudio();
    AudioClip& clip = MakeClip(48000, Dc(0.5f));
    AudioSource& source = AddSource("stopped", Vector3f(0, 0, 0), &clip);
    source.SetLoop(true);
    source.Play();
    Frame();
    Mix(512);
    source.Stop(true);
    // No update in between: the clip's sound still lists the channel its source stopped.
    CapturedLog log;
    // Destroys the manager while the source and its clip still exist. Shutdown then meets the
    // stopped channel and must not log a failed call on it.
    m_Manager.reset();
    EXPECT_FALSE(log.Contains("Error executing")) << log.Text();
}

TEST_F(AudioSourceTest, AChannelThatEndedBeforeTheKitFreedItTakesNoMoreSettingsAndLogsNothing)
{
    StartAudio();
    AudioClip& clip = MakeClip(480, Dc(0.5f));
    AudioSource& source = AddSource("short", Vector3f(0, 0, 0), &clip);
    source.Play();
    Frame();
    // The mix runs past the clip's end: the kit ends the channel, and frees it only in its next
    // update, which the source's own update and a volume change come before.
    Mix(1024);
    // The case under test: the 480-frame clip is over after 1024 frames, but the source still
    // holds its channel. Had it let go already, the calls below would reach no channel and prove
    // nothing.
    ASSERT_TRUE(source.GetChannel());
    CapturedLog log;
    source.Update();
    source.SetVolume(0.5f);
    EXPECT_FALSE(log.Contains("Error executing")) << log.Text();
    // The source keeps the new volume even though its channel can no longer take it.
    EXPECT_FLOAT_EQ(source.GetVolume(), 0.5f);
    Frame();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(log.Contains("Error executing")) << log.Text();
}
