// PCM data of sounds, written and read through the sound handle over the software kit, and
// plays of handles mixed through manual output.
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
// Each test builds its own kit system with an AudioManager over it and tears both down again. With
// manual output no samples are produced until a test calls mixManual, so results don't depend on a
// device or on timing.
class SoundDataTest : public ::testing::Test
{
protected:
    SoundDataTest()
    {
        FMOD_System_Create(&m_System);
        audiokit::SetWorkerThreadEnabled(m_System, false);
        m_System->setOutput(FMOD_OUTPUTTYPE_MANUAL);
        m_System->init(256, 0, nullptr);
        m_Manager = std::make_unique<AudioManager>(m_System);
        m_Clip.m_Name = "clip";
    }
    ~SoundDataTest() override
    {
        // The clip's sound goes first, then the manager, then the system the manager was given.
        // m_Clip is a member, so without this explicit release its handle would outlive the
        // manager that is reset in this body.
        m_Clip.m_Sound.Release();
        m_Manager.reset();
        m_System->release();
    }

    // An open-user sample of the format: eight frames, mono.
    SoundHandle MakeSound(FMOD_SOUND_FORMAT format, unsigned int frames = 8, int channels = 1)
    {
        FMOD_CREATESOUNDEXINFO info;
        // Zeroing first leaves every field not set below at zero.
        std::memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.numchannels = channels;
        info.defaultfrequency = 48000;
        info.format = format;
        // The length is given in frames whatever the format and channel count: 4800 with two PCM16
        // channels reads back as GetLengthPCM() == 4800.
        info.length = frames;
        SoundHandle handle;
        // gtest's ASSERT macros need a function returning void, so a failed creation is recorded
        // here and the handle is returned regardless.
        EXPECT_EQ(m_Manager->GetSoundManager().CreateSoundInternal(nullptr, FMOD_OPENUSER, &info, handle, 0, &m_Clip),
                  FMOD_OK);
        return handle;
    }

    FMOD::System* m_System = nullptr;
    std::unique_ptr<AudioManager> m_Manager;
    SampleClip m_Clip;
};

TEST_F(SoundDataTest, RoundTripsInEveryPcmFormatClippingAtFullScale)
{
    // 0.5 and 0.25 are exact in each format (0.5 * 128 = 64), so only the values at or beyond full
    // scale can change on the way.
    const float written[8] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -1.5f, 0.25f};
    struct Case
    {
        FMOD_SOUND_FORMAT format;
        // Integer steps per unit of amplitude; zero marks the float format, which must return even
        // 1.5 and -1.5 unchanged.
        float scale;
    };
    const Case cases[] = {
        {FMOD_SOUND_FORMAT_PCM8, 128.0f},
        {FMOD_SOUND_FORMAT_PCM16, 32768.0f},
        {FMOD_SOUND_FORMAT_PCM24, 8388608.0f},
        {FMOD_SOUND_FORMAT_PCMFLOAT, 0.0f},
    };
    for (const Case& test : cases)
    {
        SoundHandle handle = MakeSound(test.format);
        ASSERT_TRUE(handle->SetData(written, 8, 0));
        float read[8] = {};
        ASSERT_TRUE(handle->GetData(read, 8, 0));
        for (int i = 0; i < 8; ++i)
        {
            float expected = written[i];
            if (test.scale != 0.0f)
            {
                // Full scale holds at the largest positive integer rather than wrapping.
                const float top = (test.scale - 1.0f) / test.scale;
                // The range is lopsided: in PCM8 both 1.0 and 1.5 come back as 127/128 =
                // 0.9921875, while -1.0 and -1.5 both come back as exactly -1.
                expected = std::max(-1.0f, std::min(top, expected));
            }
            EXPECT_FLOAT_EQ(read[i], expected) << "format " << test.format << " sample " << i;
        }
    }
}

TEST_F(SoundDataTest, NonFiniteSamplesAreStoredAsSilenceWithAWarning)
{
    CapturedLog log;
    for (FMOD_SOUND_FORMAT format : {FMOD_SOUND_FORMAT_PCM16, FMOD_SOUND_FORMAT_PCMFLOAT})
    {
        SoundHandle handle = MakeSound(format, 4);
        const float written[4] = {NAN, INFINITY, -INFINITY, 0.5f};
        ASSERT_TRUE(handle->SetData(written, 4, 0));
        // Starting from 1 shows that the zeros below were really written by GetData.
        float read[4] = {1, 1, 1, 1};
        ASSERT_TRUE(handle->GetData(read, 4, 0));
        EXPECT_EQ(read[0], 0.0f);
        EXPECT_EQ(read[1], 0.0f);
        EXPECT_EQ(read[2], 0.0f);
        EXPECT_EQ(read[3], 0.5f);
    }
    // One warning for each SetData call, not for each sample: three bad samples in each of two
    // formats give a count of 2. The name in the text is the one the fixture gives m_Clip.
    EXPECT_EQ(log.Count("Non-finite samples written to the audioclip clip were stored as silence"), 2u);
}

TEST_F(SoundDataTest, TooMuchDataIsCutToTheLengthAndLogged)
{
    CapturedLog log;
    SoundHandle handle = MakeSound(FMOD_SOUND_FORMAT_PCM16);
    float ten[10] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, -0.9f};
    // Ten samples for eight frames: the call still succeeds, drops the last two and says so. The
    // read below is likewise shortened to eight and still returns true.
    EXPECT_TRUE(handle->SetData(ten, 10, 0));
    EXPECT_TRUE(log.Contains("Data too long to fit the audioclip: clip. 2 sample(s) discarded")) << log.Text();
    float read[10] = {};
    EXPECT_TRUE(handle->GetData(read, 10, 0));
    EXPECT_TRUE(log.Contains("Data longer than the AudioClip: clip. 8 sample(s) copied")) << log.Text();
    // 0.8 * 32768 is 26214.4, which PCM16 can't hold, hence the tolerance of one step.
    EXPECT_NEAR(read[7], 0.8f, 1.0f / 32768);
    EXPECT_EQ(read[8], 0.0f);
}

TEST_F(SoundDataTest, DataNearTheEndWrapsToTheStart)
{
    SoundHandle handle = MakeSound(FMOD_SOUND_FORMAT_PCMFLOAT, 8, 2);
    const float frames[8] = {1, 2, 3, 4, 5, 6, 7, 8}; // four stereo frames
    // Count and offset are in frames, not floats. Frames 6 and 7 take 1 to 4, then the write
    // continues at frame 0 with 5 to 8, leaving frames 2 to 5 silent.
    ASSERT_TRUE(handle->SetData(frames, 4, 6));
    float all[16] = {};
    ASSERT_TRUE(handle->GetData(all, 8, 0));
    const float expected[16] = {5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(all[i], expected[i]) << i;
    // An offset at the length is refused by the kit.
    CapturedLog log;
    EXPECT_FALSE(handle->SetData(frames, 1, 8));
    EXPECT_TRUE(log.Contains("Error executing sound->lock")) << log.Text();
}

TEST_F(SoundDataTest, HandleReadsComeFromTheKit)
{
    SoundHandle handle = MakeSound(FMOD_SOUND_FORMAT_PCM16, 4800, 2);
    EXPECT_EQ(handle->GetLengthPCM(), 4800u);
    // 4800 frames at 48000 per second last 0.1 s; the second channel doesn't lengthen the sound.
    EXPECT_FLOAT_EQ(handle->GetLengthMS(), 100.0f);
    EXPECT_EQ(handle->GetNumChannels(), 2);
    EXPECT_FLOAT_EQ(handle->GetFrequency(), 48000.0f);
}

TEST_F(SoundDataTest, ChannelOfAHandlePlaysItsDataAndEndsInTheKitUpdate)
{
    SoundHandle handle = MakeSound(FMOD_SOUND_FORMAT_PCMFLOAT, 100);
    std::vector<float> ones(100, 0.5f);
    handle->SetData(ones.data(), 100, 0);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_FALSE(channel.IsNull());
    channel->setPan(-1.0f);
    std::vector<float> out(2048);
    // The output is interleaved stereo. Panned fully left, the sound gives 0.5 at index 0 and
    // nothing at index 1; index 200 is the left sample of frame 100, the first one past the end.
    m_System->mixManual(1024, out.data());
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[200], 0.0f);
    // The sound has run out within the mix, yet the channel stays valid until the manager's
    // Update, where its end is handled.
    EXPECT_FALSE(channel.IsNull());
    m_Manager->Update();
    EXPECT_TRUE(channel.IsNull());
}
} // namespace

namespace
{
TEST(AudioManagerTest, OpensTheSoftwareKitOnADeviceOrRunsOnWithoutSound)
{
    CapturedLog log;
    AudioManager manager;
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    manager.GetFMODSystem()->getOutput(&output);
    // Machines with and without an audio device must both pass, so either output is accepted, but
    // the warning must appear exactly once without sound and not at all with it.
    ASSERT_TRUE(output == FMOD_OUTPUTTYPE_OPENAL || output == FMOD_OUTPUTTYPE_NOSOUND) << output;
    EXPECT_EQ(log.Count("Audio output unavailable, continuing without sound"),
              output == FMOD_OUTPUTTYPE_NOSOUND ? 1u : 0u);
    EXPECT_EQ(GetAudioManagerPtr(), &manager);
    manager.Update();
}
} // namespace
