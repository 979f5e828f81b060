// The default content's sounds: the audio table from the configuration bundle and its clips from
// the audio bundle, whose clip data is streamed from a resource node of the bundle itself, found
// by the sound manager's pool and played on a running audio manager.
#include "Platform/Audio/SoftwareKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "game/Global/GameContents.h"
#include "game/Global/Singleton.h"
#include "game/Global/SoundManager.h"
#include "game/Global/Tests/ResManagerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ResManagerTesting
{
namespace
{
// Builds an audio manager of its own on top of the resource fixture, because a clip can only be
// heard through a live FMOD system. The test drives that system itself, first with its updates and
// then with one manual mix.
class GameAudioContentTest : public ResManagerTest
{
protected:
    void SetUp() override
    {
        ResManagerTest::SetUp();
        m_Audio = std::make_unique<AudioManager>(AudioSettings(),
                                                 []
                                                 {
                                                     FMOD::System* system = nullptr;
                                                     FMOD_System_Create(&system);
                                                     // With no worker thread and with manual output,
                                                     // mixing waits for the test's own mixManual call, so
                                                     // the result does not depend on timing or on a sound
                                                     // device.
                                                     audiokit::SetWorkerThreadEnabled(system, false);
                                                     system->setOutput(FMOD_OUTPUTTYPE_MANUAL);
                                                     return system;
                                                 });
        m_Audio->CheckConsistency();
        m_Audio->AwakeFromLoad();
    }
    void TearDown() override
    {
        // The singleton would outlive the test and carry its loaded tables into the next one. It
        // goes first, while the audio manager and the base fixture are still up.
        Singleton<GameContents>::Release();
        m_Audio.reset();
        ResManagerTest::TearDown();
    }
    std::unique_ptr<AudioManager> m_Audio;
};

TEST_F(GameAudioContentTest, TheDefaultReleasesSoundsLoadThroughTheTableAndSoundFromTheirBundle)
{
    std::string error;
    // The update has to come before LoadAllInfoes, which reads the tables of the installed
    // release. The pool in turn finds its clips by the ids in those tables.
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    Singleton<GameContents>::Get()->LoadAllInfoes();

    GameAudio::SoundClipPools pool;
    struct Expected
    {
        int id;
        const char* name;
        float length;
        bool loop;
        uint32_t maxPlays;
    };
    const Expected clips[] = {{1, "theme", 1.0f, true, 1}, {2, "click", 0.04f, false, 2}, {3, "chime", 0.3f, false, 2}};
    for (const Expected& expected : clips)
    {
        // Filled by the callback. The check right after the call also demands that the callback
        // has run by the time GetSoundClip returns.
        std::shared_ptr<GameAudio::SoundClip> found;
        pool.GetSoundClip(
            expected.id,
            [&](const std::shared_ptr<GameAudio::SoundClip>& clip, const GameAudio::SoundClipPools::SoundClipParam&)
            { found = clip; },
            GameAudio::SoundClipPools::SoundClipParam(1.0f));
        ASSERT_NE(found, nullptr) << expected.name;
        EXPECT_EQ(found->firstText, expected.name);
        EXPECT_EQ(found->loop, expected.loop);
        EXPECT_EQ(found->maxPlays, expected.maxPlays);
        ::AudioClip& native = found->get_Audioclip().GetWrapper()->Native();
        // The tolerance is absolute: the click of 0.04 s passes between 0.03 and 0.05 s.
        EXPECT_NEAR(native.GetLengthSec(), expected.length, 0.01f) << expected.name;

        // The clip's samples come out of the bundle: a channel of it is heard.
        SoundChannel channel = native.AllocateChannel(false, 0);
        ASSERT_TRUE(channel) << expected.name;
        m_Audio->Update();
        m_Audio->GetSoundManager().Update();
        // Room for 512 frames of two channels, 1024 floats, all starting at zero. A mix that
        // writes nothing leaves the peak at 0 and fails the check below.
        std::vector<float> out(2 * 512);
        m_Audio->GetFMODSystem()->mixManual(512, out.data());
        float peak = 0.0f;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.05f) << expected.name;
        // Without this the looping theme, which comes first, would still sound in the later mixes
        // and could lift the peak for a silent click or chime.
        channel->Stop();
    }
}
} // namespace
} // namespace ResManagerTesting
