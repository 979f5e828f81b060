// Audio clips over the software kit: how the stored description chooses the way the kit holds
// the sound, opening from a streamed resource, the unload rules, and the format table.
#include "Runtime/Audio/Tests/AudioSceneFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

using namespace AudioTesting;

class AudioClipTest : public AudioSceneTest
{
};

TEST_F(AudioClipTest, TheDescriptionChoosesHowTheKitHoldsTheSound)
{
    StartAudio();
    struct Case
    {
        float length;
        int channels;
        int loadType;
        int compression;
        bool tracker;
        bool background;
        FMOD_MODE expected;
        unsigned int flags;
    };
    constexpr FMOD_MODE kBase = FMOD_LOOP_NORMAL | FMOD_3D | FMOD_SOFTWARE;
    const Case cases[] = {
        // Short stereo clips set to stream are held compressed; many channels keep streaming.
        {0.3f, 2, 2, SampleClip::kVorbis, false, false, kBase | FMOD_CREATECOMPRESSEDSAMPLE, 0},
        {0.3f, 6, 2, SampleClip::kVorbis, false, false, kBase | FMOD_CREATESTREAM, 2},
        // Multichannel compressed audio kept in memory is streamed instead.
        {5.0f, 6, 1, SampleClip::kVorbis, false, false, kBase | FMOD_CREATESTREAM, 2},
        {5.0f, 6, 1, SampleClip::kPCM, false, false, kBase | FMOD_CREATECOMPRESSEDSAMPLE, 0},
        {5.0f, 2, 0, SampleClip::kPCM, false, false, kBase | FMOD_CREATESAMPLE, 0},
        {5.0f, 2, 0, SampleClip::kPCM, false, true, kBase | FMOD_CREATESAMPLE | FMOD_NONBLOCKING, 0},
        // Formats 4, 5 and 8 take the hardware path.
        {5.0f, 2, 0, 4, false, false, FMOD_LOOP_NORMAL | FMOD_3D | FMOD_HARDWARE | FMOD_CREATESAMPLE, 0},
        // Trackers open blocking with exact timing; kept compressed they count as streamed.
        {5.0f, 2, 1, SampleClip::kPCM, true, false, kBase | FMOD_ACCURATETIME | FMOD_CREATECOMPRESSEDSAMPLE, 2},
    };
    for (const Case& c : cases)
    {
        AudioClip& clip = MakeDescribedClip();
        clip.m_Length = c.length;
        clip.m_Channels = c.channels;
        clip.m_LoadType = c.loadType;
        clip.m_CompressionFormat = c.compression;
        clip.m_IsTrackerFormat = c.tracker;
        clip.m_LoadInBackground = c.background;
        EXPECT_EQ(clip.CalculateFMODMode(), c.expected) << c.length << " s, " << c.channels << " channels";
        EXPECT_EQ(clip.CalculateFlags(), c.flags) << c.length << " s, " << c.channels << " channels";
    }
    EXPECT_EQ(kBase, 0x52u);
}

TEST_F(AudioClipTest, ABackgroundTrackerClipLogsAndOpensBlocking)
{
    StartAudio();
    AudioClip& clip = MakeDescribedClip();
    clip.m_IsTrackerFormat = true;
    clip.m_LoadInBackground = true;
    CapturedLog log;
    EXPECT_EQ(clip.CalculateFMODMode() & FMOD_NONBLOCKING, 0u);
    EXPECT_TRUE(log.Contains("At present background loading of tracked music files is not supported"));
}

TEST_F(AudioClipTest, APreloadedClipOpensItsResourceAndPlays)
{
    StartAudio();
    AudioClip& clip = MakeClip(4800, [](unsigned int) { return 0.5f; });
    EXPECT_EQ(clip.GetLoadState(), SoundHandleAPI::kLoaded);
    EXPECT_EQ(clip.GetSampleCount(), 4800u);
    SoundChannel channel = clip.AllocateChannel(false, 0);
    ASSERT_FALSE(channel.IsNull());
    const std::vector<float> out = Mix(256);
    EXPECT_NEAR(out[200], 0.5f * std::cos(3.14159265f / 4.0f), 1e-3);
}

TEST_F(AudioClipTest, UnloadAudioDataUnloadsOnlyClipsLoadedOnRequest)
{
    StartAudio();
    AudioClip& preloaded = MakeClip(480, [](unsigned int) { return 0.1f; });
    {
        CapturedLog log;
        EXPECT_FALSE(preloaded.UnloadAudioData());
        EXPECT_TRUE(
            log.Contains("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData()."));
    }
    AudioClip& onRequest = MakeClip(480, [](unsigned int) { return 0.1f; });
    onRequest.m_PreloadAudioData = false;
    onRequest.Cleanup();
    {
        CapturedLog log;
        EXPECT_FALSE(onRequest.UnloadAudioData());
        EXPECT_EQ(log.Text(), "");
    }
    EXPECT_EQ(onRequest.GetLoadState(), SoundHandleAPI::kNone);
    EXPECT_TRUE(onRequest.LoadAudioData());
    EXPECT_FALSE(onRequest.LoadAudioData());
    EXPECT_EQ(onRequest.GetLoadState(), SoundHandleAPI::kLoaded);
    EXPECT_TRUE(onRequest.UnloadAudioData());
    EXPECT_EQ(onRequest.GetLoadState(), SoundHandleAPI::kNone);
}

TEST_F(AudioClipTest, WithAudioDisabledTheQueriesAnswerFromTheDescription)
{
    AudioSettings settings;
    settings.disableAudio = true;
    StartAudio(settings);
    AudioClip& clip = MakeDescribedClip();
    clip.m_Length = 2.5f;
    clip.m_Frequency = 44100;
    clip.m_Channels = 2;
    EXPECT_EQ(clip.GetSampleCount(), 110250u);
    EXPECT_EQ(clip.GetChannelCount(), 2);
    EXPECT_EQ(clip.GetLoadState(), 0);
    EXPECT_TRUE(clip.LoadAudioData());
    EXPECT_TRUE(clip.UnloadAudioData());
    EXPECT_TRUE(clip.AllocateChannel(false, 0).IsNull());
}

TEST_F(AudioClipTest, StoredLengthsThatCannotCountSamplesCountNone)
{
    StartAudio();
    AudioClip& clip = MakeDescribedClip();
    const float lengths[] = {-1.0f, std::nanf(""), 1e30f};
    for (float length : lengths)
    {
        clip.m_Length = length;
        clip.m_Frequency = 44100;
        EXPECT_EQ(clip.GetSampleCount(), 0u) << length;
    }
}

TEST(AudioClipFormatTest, ExtensionsMapToTypesAndOggIsNotSupported)
{
    struct Case
    {
        const char* extension;
        FMOD_SOUND_TYPE type;
        bool supported;
    };
    const Case cases[] = {
        {"wav", FMOD_SOUND_TYPE_WAV, true},        {"mp3", FMOD_SOUND_TYPE_MPEG, true},
        {"MP2", FMOD_SOUND_TYPE_MPEG, true},       {"ogg", FMOD_SOUND_TYPE_OGGVORBIS, false},
        {"OGG", FMOD_SOUND_TYPE_OGGVORBIS, false}, {"xm", FMOD_SOUND_TYPE_XM, true},
        {"it", FMOD_SOUND_TYPE_IT, true},          {"s3m", FMOD_SOUND_TYPE_S3M, true},
        {"mod", FMOD_SOUND_TYPE_MOD, true},        {"flac", FMOD_SOUND_TYPE_UNKNOWN, false},
        {"", FMOD_SOUND_TYPE_UNKNOWN, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AudioClip::GetFormatFromExtension(c.extension), c.type) << c.extension;
        EXPECT_EQ(AudioClip::IsFormatSupportedByPlatform(c.extension), c.supported) << c.extension;
    }
}
