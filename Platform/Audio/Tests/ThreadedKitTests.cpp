// The kit with its own threads: loads on the worker, streams refilled there, the mixer thread
// paced as a device would be. The main thread keeps calling while both run (the sanitizer run
// of threads covers this).
#include "Platform/Audio/Tests/AudioFixtures.h"
#include "Runtime/Testing/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace audiotest;

namespace
{
// Calls update until the condition holds or the deadline passes; true when it held.
bool UpdateUntil(FMOD::System* system, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        system->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ThreadedKitTest, LoadsStreamsAndTheMixerRunBesideTheCaller)
{
    FMOD::System* system = nullptr;
    FMOD_System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    ASSERT_EQ(system->init(64, 0, nullptr), FMOD_OK);
    system->set3DRolloffCallback([](FMOD::Channel*, float distance) { return 1.0f / (1.0f + distance); });

    char path[] = "/tmp/orvane-audio-threads-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::vector<float> tone = Sine(300, 48000, 24000);
    const std::vector<uint8_t> wav = audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, 48000, tone.data(), tone.size());
    ASSERT_EQ(write(fd, wav.data(), wav.size()), static_cast<ssize_t>(wav.size()));
    close(fd);

    std::vector<FMOD::Sound*> sounds(6, nullptr);
    for (size_t i = 0; i < sounds.size(); ++i)
        ASSERT_EQ(system->createSound(path, FMOD_NONBLOCKING | (i % 2 ? FMOD_CREATESTREAM : FMOD_DEFAULT), nullptr, &sounds[i]),
                  FMOD_OK);
    ASSERT_TRUE(UpdateUntil(system,
                            [&]
                            {
                                for (FMOD::Sound* sound : sounds)
                                {
                                    FMOD_OPENSTATE state = FMOD_OPENSTATE_LOADING;
                                    sound->getOpenState(&state, nullptr, nullptr, nullptr);
                                    if (state != FMOD_OPENSTATE_READY)
                                        return false;
                                }
                                return true;
                            }));

    std::vector<FMOD::Channel*> channels;
    for (FMOD::Sound* sound : sounds)
    {
        FMOD::Channel* channel = nullptr;
        FMOD_RESULT result = FMOD_ERR_NOTREADY;
        ASSERT_TRUE(UpdateUntil(system,
                                [&]
                                {
                                    result = system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
                                    return result != FMOD_ERR_NOTREADY;
                                }));
        ASSERT_EQ(result, FMOD_OK);
        channel->setMode(FMOD_LOOP_NORMAL | FMOD_3D);
        channel->setPaused(false);
        channels.push_back(channel);
    }
    unsigned int hi = 0, lo = 0;
    float pan = -1.0f;
    ASSERT_TRUE(UpdateUntil(system,
                            [&]
                            {
                                for (FMOD::Channel* channel : channels)
                                {
                                    channel->setPan(pan);
                                    // The rolloff callback answers here while the mixer reads.
                                    const FMOD_VECTOR at = {pan, 0.0f, 2.0f};
                                    channel->set3DAttributes(&at, nullptr);
                                    unsigned int position = 0;
                                    channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
                                }
                                pan = pan > 0.9f ? -1.0f : pan + 0.1f;
                                system->getDSPClock(&hi, &lo);
                                return lo >= 48000u; // a second of output: the looping streams refilled many times
                            }));
    for (FMOD::Channel* channel : channels)
    {
        bool playing = false;
        channel->isPlaying(&playing);
        EXPECT_TRUE(playing);
        channel->stop();
    }
    system->update();
    for (FMOD::Sound* sound : sounds)
        EXPECT_EQ(sound->release(), FMOD_OK);
    EXPECT_EQ(system->release(), FMOD_OK);
    unlink(path);
}
} // namespace
