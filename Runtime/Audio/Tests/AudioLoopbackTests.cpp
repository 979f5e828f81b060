// The audio manager end to end through OpenAL's loopback device: what the kit mixes through the
// master group and its master DSP is what the device renders into memory.
#include "Runtime/Audio/Tests/AudioManagerFixture.h"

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
