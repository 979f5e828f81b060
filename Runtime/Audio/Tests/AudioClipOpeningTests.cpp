// Clips opened other ways than on the main thread from their resource: a movie's sound read from
// the clip's queue by the kit, and a pre-loaded clip opened on the loading thread and handed to
// the sound manager on the main thread. And the other end: a playing source whose destructor
// runs on the batch-delete thread.
#include "Runtime/Audio/Tests/AudioSceneFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

using namespace AudioTesting;

// Named: the test programs merge sources, and other files have helpers of these names.
namespace AudioClipOpeningTesting
{
class AudioClipOpeningTest : public AudioSceneTest
{
protected:
    // A clip described as the loader reads it, over the same resource as a made one, not awake.
    AudioClip& LoadedDescription(const AudioClip& made)
    {
        AudioClip& clip = MakeDescribedClip();
        clip.m_Channels = made.m_Channels;
        clip.m_Frequency = made.m_Frequency;
        clip.m_BitsPerSample = made.m_BitsPerSample;
        clip.m_Length = made.m_Length;
        clip.m_Resource = made.m_Resource;
        return clip;
    }
};

TEST_F(AudioClipOpeningTest, AMovieClipStreamsMono16BitAudioFromItsQueue)
{
    StartAudio();
    AudioClip& clip = MakeDescribedClip();
    int movie = 0;
    ASSERT_TRUE(clip.InitStream(nullptr, &movie, false, false, FMOD_SOUND_TYPE_UNKNOWN));
    EXPECT_EQ(clip.GetMovie(), &movie);
    EXPECT_TRUE(clip.ReadyToPlay());
    SoundHandle::Instance* instance = clip.m_Sound.GetInstance();
    ASSERT_NE(instance, nullptr);
    FMOD::Sound* sound = instance->GetFMODSound();
    ASSERT_NE(sound, nullptr);
    FMOD_SOUND_TYPE type = FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0, bits = 0;
    ASSERT_EQ(sound->getFormat(&type, &format, &channels, &bits), FMOD_OK);
    EXPECT_EQ(format, FMOD_SOUND_FORMAT_PCM16);
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(clip.GetFrequency(), 22050);
    EXPECT_EQ((instance->GetMode() & FMOD_CREATESTREAM) != 0, true);
    // A movie's length is not known.
    EXPECT_EQ(clip.GetSampleCount(), 0u);
    EXPECT_EQ(clip.GetLengthSec(), 0.0f);

    // The kit's reader takes whole requests only, from the front of the queue; an empty ask of
    // an empty queue is served.
    int16_t read[4] = {7, 7, 7, 7};
    EXPECT_EQ(AudioClip::moviepcmread(sound, read, 0), FMOD_OK);
    const int16_t queued[3] = {100, -200, 300};
    clip.QueueAudioData(queued, sizeof(queued));
    EXPECT_EQ(AudioClip::moviepcmread(sound, read, sizeof(read)), FMOD_ERR_NOTREADY);
    EXPECT_EQ(read[0], 7);
    EXPECT_EQ(clip.GetLegacyData()->m_AudioQueue.size(), sizeof(queued));
    EXPECT_EQ(AudioClip::moviepcmread(sound, read, 2 * sizeof(int16_t)), FMOD_OK);
    EXPECT_EQ(read[0], 100);
    EXPECT_EQ(read[1], -200);
    EXPECT_EQ(clip.GetLegacyData()->m_AudioQueue.size(), sizeof(int16_t));
}

TEST_F(AudioClipOpeningTest, AMovieClipsSourceKeepsItsPitchBetweenStillAndThreeTimes)
{
    StartAudio();
    AudioClip& clip = MakeDescribedClip();
    int movie = 0;
    ASSERT_TRUE(clip.InitStream(nullptr, &movie, false, false, FMOD_SOUND_TYPE_UNKNOWN));
    AudioSource& source = AddSource("screen", Vector3f(0, 0, 0), &clip);
    const float pitches[][2] = {{-1.0f, 0.0f}, {0.5f, 0.5f}, {5.0f, 3.0f}};
    for (const auto& pitch : pitches)
    {
        source.SetPitch(pitch[0]);
        EXPECT_EQ(source.GetPitch(), pitch[1]) << pitch[0];
    }
    // A clip of samples may play backwards.
    AudioClip& samples = MakeClip(480, Dc(0.5f));
    source.SetAudioClip(&samples);
    source.SetPitch(-1.0f);
    EXPECT_EQ(source.GetPitch(), -1.0f);
}

TEST_F(AudioClipOpeningTest, APreloadedClipOpensOnTheLoadingThreadAndIsHandedOverOnTheMain)
{
    StartAudio();
    const AudioClip& made = MakeClip(4800, Dc(0.5f));
    AudioClip& clip = LoadedDescription(made);
    std::thread loader([&clip] { clip.AwakeFromLoadThreaded(); });
    loader.join();
    ASSERT_NE(clip.GetThreadedSoundInstance(), nullptr);
    EXPECT_TRUE(clip.m_Sound.IsNull()) << "the sound manager gets the sound on the main thread only";

    clip.AwakeFromLoad(static_cast<AwakeFromLoadMode>(kDidLoadFromDisk | kDidLoadThreaded));
    EXPECT_EQ(clip.GetThreadedSoundInstance(), nullptr);
    ASSERT_FALSE(clip.m_Sound.IsNull());
    Frame();
    EXPECT_EQ(clip.GetLoadState(), SoundHandleAPI::kLoaded);
    SoundChannel channel = clip.AllocateChannel(false, 0);
    ASSERT_FALSE(channel.IsNull());
    const std::vector<float> out = Mix(256);
    EXPECT_NEAR(out[200], 0.5f * 0.70710678f, 1e-3);
}

TEST_F(AudioClipOpeningTest, TheLoadingThreadOpensOnlyWhatThePlayerWouldOpen)
{
    StartAudio();
    const AudioClip& made = MakeClip(480, Dc(0.5f));
    struct Case
    {
        const char* what;
        bool preload;
        bool hasSource;
    };
    const Case cases[] = {
        {"a clip loaded on request", false, true},
        {"a clip without data", true, false},
    };
    for (const Case& c : cases)
    {
        AudioClip& clip = LoadedDescription(made);
        clip.m_PreloadAudioData = c.preload;
        if (!c.hasSource)
            clip.m_Resource = StreamedResource();
        clip.AwakeFromLoadThreaded();
        EXPECT_EQ(clip.GetThreadedSoundInstance(), nullptr) << c.what;
        clip.AwakeFromLoad(static_cast<AwakeFromLoadMode>(kDidLoadFromDisk | kDidLoadThreaded));
        EXPECT_TRUE(clip.m_Sound.IsNull()) << c.what;
    }

    // A sound opened on the loading thread for a clip that is never awakened is not leaked: the
    // sanitizer's leak check sees it freed with the clip.
    AudioClip& orphan = LoadedDescription(made);
    orphan.AwakeFromLoadThreaded();
    EXPECT_NE(orphan.GetThreadedSoundInstance(), nullptr);
    DestroySingleObject(&orphan);
}
TEST_F(AudioClipOpeningTest, APlayingSourceDestroyedOffTheMainThreadLetGoOfItsChannelsOnTheMain)
{
    StartAudio();
    AudioClip& clip = MakeClip(4800, Dc(0.5f));
    AudioSource& source = AddSource("source", Vector3f(0, 0, 0), &clip);
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(clip);
    Frame();
    SoundChannel main = source.GetChannel();
    ASSERT_NE(main.GetInstance(), nullptr);
    ASSERT_EQ(main->GetOwner(), &source);

    // As the batch delete does it: the main thread's half, then the destructor on its thread.
    Orvane::GameObject& go = source.GetGameObject();
    go.RemoveComponentAtIndex(go.GetComponentIndex(&source));
    delete_object_internal_step1(&source);
    EXPECT_EQ(main->GetOwner(), nullptr);
    EXPECT_TRUE(m_Manager->GetAudioSources().empty());
    std::thread batch([&source] { delete_object_internal_step2(&source); });
    batch.join();
    Frame();
}
} // namespace AudioClipOpeningTesting
