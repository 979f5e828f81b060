// The audio manager end to end through OpenAL's loopback device: what the kit mixes through the
// master group and its master DSP is what the device renders into memory.
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/Audio/Tests/AudioSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace AudioTesting;

TEST(AudioLoopbackTest, AConstantHalfThroughTheMasterGroupIsRenderedAsHalf)
{
    AudioManager manager(AudioSettings(),
                         []
                         {
                             FMOD::System* system = nullptr;
                             FMOD_System_Create(&system);
                             audiokit::SetWorkerThreadEnabled(system, false);
                             system->setOutput(FMOD_OUTPUTTYPE_LOOPBACK);
                             return system;
                         });
    manager.AwakeFromLoad();
    FMOD::System* kit = manager.GetFMODSystem();
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    if (kit == nullptr || kit->getOutput(&output) != FMOD_OK || output != FMOD_OUTPUTTYPE_LOOPBACK)
        GTEST_SKIP() << "OpenAL has no loopback device here";

    FMOD::Sound* sound = MakeFloatSound(
        kit, 2, 48000, [](unsigned int) { return 0.5f; }, true);
    ASSERT_NE(sound, nullptr);
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(kit->playSound(FMOD_CHANNEL_FREE, sound, false, &channel), FMOD_OK);
    channel->setChannelGroup(manager.GetChannelGroup_FMODMaster());

    const uint64_t before = g_AudioMasterDSPInternal.dspTick.load();
    MixFrames(kit, 4096); // the device's queue fills first
    const std::vector<float> out = MixFrames(kit, 2048);
    EXPECT_GE(g_AudioMasterDSPInternal.dspTick.load() - before, 4096u); // through the master DSP
    for (size_t i = 0; i < out.size(); i += 97)
        ASSERT_NEAR(out[i], 0.5f, 1e-3f) << "at " << i;
    sound->release();
}

namespace
{
// Power of one frequency in one channel of interleaved stereo frames (Goertzel).
double ToneLevel(const std::vector<float>& stereo, int channel, double frequency, int rate)
{
    const size_t frames = stereo.size() / 2;
    const double coefficient = 2.0 * std::cos(2.0 * 3.14159265358979 * frequency / rate);
    double s1 = 0.0, s2 = 0.0;
    for (size_t f = 0; f < frames; ++f)
    {
        const double s0 = stereo[f * 2 + channel] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)) / static_cast<double>(frames);
}
} // namespace

class AudioSceneLoopbackTest : public AudioSceneTest
{
};

TEST_F(AudioSceneLoopbackTest, ASourceTwoMetresRightOfTheListenerIsHeardOnTheRightAtHalfItsLevel)
{
    if (!StartLoopbackAudio())
        GTEST_SKIP() << "OpenAL has no loopback device here";
    int rate = 0;
    Kit()->getSoftwareFormat(&rate, nullptr, nullptr);
    AddListener("ear", Vector3f(0, 0, 0));
    AudioClip& clip = MakeClip(
        48000, [](unsigned int f) { return 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * f / 48000.0f); }, 1, 48000);
    AudioSource& source = AddSource("tone", Vector3f(2, 0, 0), &clip);
    source.SetSpatialBlendMix(1.0f);
    source.SetRolloffMode(AudioSource::kRolloffLogarithmic);
    source.SetMinDistance(1.0f);
    source.SetLoop(true);
    source.Play();
    Frame();
    MixFrames(Kit(), 4096); // the device's queue fills first
    // A pull longer than the device's queue is rendered whole, not starved.
    const std::vector<float> out = MixFrames(Kit(), 8192);
    const double clipRms = 0.5 / std::sqrt(2.0);
    const double right = ChannelRms(out, 1), left = ChannelRms(out, 0);
    EXPECT_NEAR(right, 0.5 * clipRms, 0.1 * 0.5 * clipRms) << "left " << left << " rate " << rate;
    EXPECT_GT(right, 2.0 * left);
    // The tone is 440 Hz, not a neighbour.
    EXPECT_GT(ToneLevel(out, 1, 440.0, rate), 10.0 * ToneLevel(out, 1, 300.0, rate));
    EXPECT_GT(ToneLevel(out, 1, 440.0, rate), 10.0 * ToneLevel(out, 1, 600.0, rate));
}
