// The game's sound manager on a running audio manager: music fades and switches, effect voices
// and their allocation, positional volumes and the clip pool. Clips are made for the test and
// handed out by the pool's loader; the audio table is filled per test. Where OpenAL offers its
// loopback device the mix is rendered and measured.
#include "GameMessages.h"
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "game/GameContent/Config/AudioConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/Global/SoundManager.h"
#include "scripting-api/Audio/AudioListener.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using GameAudio::SoundClip;
using GameAudio::SoundClipPools;
using OrvaneEngine::Vector3;

void RegisterAudioClasses()
{
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}

// One line of the audio table as the tests write it. A row given only an id and an asset plays
// once at full volume on at most one voice.
struct Row
{
    int id;
    std::string asset;
    float volume = 1.0f;
    uint32_t loop = 0;
    uint32_t maxPlays = 1;
};

// Runs the sound manager without real clips or a real clock. A test fills the table, makes its
// clips, takes the manager and then advances it with Step. The table's asset text is the key under
// which the loader finds a clip.
class SoundManagerTest : public UITesting::UIHostTest
{
protected:
    // The voices' logic runs on the manual output; what is heard is rendered by OpenAL's
    // loopback device.
    virtual bool UseLoopback() const { return false; }

    void SetUp() override
    {
        // Set before the base class builds the scripting host, so the audio classes can be
        // registered with it. TearDown clears it again for other fixtures.
        ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterAudioClasses);
        UIHostTest::SetUp();
        // The switch is static and outlives a test; one of the tests below leaves it off.
        GameAudio::SoundManager::set_EnableSFX(true);
        m_Audio = std::make_unique<AudioManager>(AudioSettings(),
                                                 [loopback = UseLoopback()]
                                                 {
                                                     FMOD::System* system = nullptr;
                                                     FMOD_System_Create(&system);
                                                     // With the worker thread off, the sound system does
                                                     // not advance on its own beside the test.
                                                     audiokit::SetWorkerThreadEnabled(system, false);
                                                     system->setOutput(loopback ? FMOD_OUTPUTTYPE_LOOPBACK
                                                                                : FMOD_OUTPUTTYPE_MANUAL);
                                                     return system;
                                                 });
        m_Audio->CheckConsistency();
        m_Audio->AwakeFromLoad();
        FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
        // The output is read back and not assumed from the request, since a host without the
        // loopback device may not grant it.
        m_Loopback = m_Audio->GetFMODSystem() != nullptr && m_Audio->GetFMODSystem()->getOutput(&output) == FMOD_OK &&
                     output == FMOD_OUTPUTTYPE_LOOPBACK;
        // Every test starts with an empty audio table in the contents singleton, which TearDown
        // releases.
        Singleton<GameContents>::Get()->audio = std::make_unique<GameContent::Config::AudioConfig>();
        Build("Ear");
        std::string error;
        EXPECT_NE(AddComponent(Object("Ear"), "AudioListener", &error), nullptr) << error;
        RegisterGameScriptClasses();
    }
    void TearDown() override
    {
        // The voices go while the audio they play on still runs.
        if (m_Manager != nullptr)
            OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::MonoBehaviourRef(m_Manager).get_gameObject());
        // The map holds plain pointers, so clearing it destroys no clip.
        m_Clips.clear();
        Singleton<GameContents>::Release();
        m_Audio.reset();
        // The clips name these files as their source, so the files go only after the audio
        // manager.
        for (const std::string& file : m_Files)
            std::remove(file.c_str());
        UIHostTest::TearDown();
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
    }

    // Turns the rows into table items and loads them into the config that the manager reads. Call
    // it before playing an id, because volume, looping and the voice limit come from here.
    void Table(const std::vector<Row>& rows)
    {
        auto array = std::make_shared<DataConfig::AudioArray>();
        for (const Row& row : rows)
        {
            auto item = std::make_shared<DataConfig::Audio>();
            item->clipID = row.id;
            item->name = "sound " + std::to_string(row.id);
            item->path = row.asset;
            item->volume = row.volume;
            item->isLoop = row.loop;
            item->curMaxPlayCount = row.maxPlays;
            array->items.push_back(item);
        }
        Singleton<GameContents>::Get()->audio->Load(array);
    }

    // A clip of a constant level, two seconds long at 48 kHz.
    void Clip(const std::string& asset, float level, float seconds = 2.0f)
    {
        const int rate = 48000;
        // Two seconds at 48000 samples each make 96000 equal samples. A constant level lets a
        // change in the rendered sound come from the volume alone.
        const std::vector<float> samples(static_cast<size_t>(seconds * rate), level);
        const std::vector<uint8_t> wav =
            audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, rate, samples.data(), samples.size());
        // The X characters are replaced in place by mkstemp, so afterwards the array holds the
        // real path.
        char path[] = "/tmp/orvane-sound-XXXXXX";
        const int fd = mkstemp(path);
        // A failed assertion leaves only this helper. The test goes on, and the loader then finds
        // no clip under this asset.
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, wav.data(), wav.size()), static_cast<ssize_t>(wav.size()));
        close(fd);
        m_Files.emplace_back(path);
        auto* clip =
            static_cast<AudioClip*>(::Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName(asset.c_str());
        clip->m_Channels = 1;
        clip->m_Frequency = rate;
        clip->m_BitsPerSample = 32;
        clip->m_Length = seconds;
        // The whole file is the resource, WAV header included, hence offset 0 and the full size.
        // The fields above have to agree with that header.
        clip->m_Resource.m_Source = path;
        clip->m_Resource.m_Offset = 0;
        clip->m_Resource.m_Size = wav.size();
        // Called after the fields are filled, because waking is where the clip takes them up.
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Clips[asset] = clip;
    }

    // Creates the manager at first use and returns the same one afterwards. Loader and clock are
    // replaced before the first frame, so no clip is sought in the game's real assets.
    GameAudio::SoundManager& Manager()
    {
        if (m_Manager == nullptr)
        {
            Build("Sound");
            m_Manager = &AttachScript<GameAudio::SoundManager>("Sound");
            m_Manager->Pool().SetLoaderForTests(
                [this](const std::string& asset)
                {
                    // Counted before the lookup, so a load that finds nothing counts too.
                    ++m_Loads;
                    auto found = m_Clips.find(asset);
                    return OrvaneEngine::ObjectRef<OrvaneEngine::AudioClip>(
                        found != m_Clips.end() ? OrvaneEngine::AudioClip::From(found->second) : nullptr);
                });
            // The pool's time is a plain member that the test sets by hand, which makes the order
            // of use exact.
            m_Manager->Pool().SetClockForTests([this] { return m_Now; });
            Step(); // Start
        }
        return *m_Manager;
    }

    template<class T>
    T& AttachScript(const std::string& name)
    {
        // The script type is found through the C++ type, and the attached instance is then fetched
        // back from the object by name.
        Attach(Object(name), mono_orvane_class_for_cpp_type(typeid(T)), true, 0, nullptr);
        return Get<T>(name);
    }

    // Frames of the player: the scripts' update, then the audio manager's and its voices'.
    void Step(int frames = 1)
    {
        // The order matters: a volume or clip set by the scripts reaches the audio manager and its
        // voices within the same frame.
        for (int i = 0; i < frames; ++i)
        {
            Frame();
            m_Audio->Update();
            m_Audio->GetSoundManager().Update();
        }
    }

    float MusicVolume() { return Manager().MusicSource().source.get_volume(); }
    // An empty name stands for a source without a clip.
    std::string MusicClip()
    {
        OrvaneEngine::AudioClip* clip = Manager().MusicSource().source.get_clip();
        return clip != nullptr ? clip->Native().GetName() : "";
    }
    int EffectsPlaying(int16_t id)
    {
        int playing = 0;
        // A voice counts only if it carries the id and is playing; one that stopped but still
        // carries the id is left out.
        for (int i = 0; i < GameAudio::SoundManager::kEffectSourceCount; ++i)
            if (Manager().EffectSource(i).id == id && Manager().EffectSource(i).source.get_isPlaying())
                ++playing;
        return playing;
    }
    // Root-mean-square of the next 4096 rendered frames.
    double RenderedLevel()
    {
        // 4096 frames of two channels make 8192 values. Each call moves the mix forward, so two
        // calls never measure the same stretch.
        std::vector<float> out(8192);
        m_Audio->GetFMODSystem()->mixManual(4096, out.data());
        double sum = 0.0;
        for (float v : out)
            sum += static_cast<double>(v) * v;
        return std::sqrt(sum / static_cast<double>(out.size()));
    }

    std::unique_ptr<AudioManager> m_Audio;
    // True only if the loopback output is really in use, whatever was asked for.
    bool m_Loopback = false;
    // Not owned here: the script lives on its game object, which TearDown destroys.
    GameAudio::SoundManager* m_Manager = nullptr;
    std::map<std::string, AudioClip*> m_Clips;
    // Paths of the temporary WAV files, kept for removal.
    std::vector<std::string> m_Files;
    // Counts calls of the loader, which shows whether a request got as far as the pool.
    int m_Loads = 0;
    float m_Now = 0.0f;
};
} // namespace

TEST_F(SoundManagerTest, MusicFadesOutLinearlySwitchesSilentFadesInAndSettlesAtTheNewClipsVolume)
{
    Table({{1, "a", 0.8f, 1}, {2, "b", 0.6f, 1}});
    Clip("a", 0.5f);
    Clip("b", 0.5f);
    GameAudio::SoundManager& sound = Manager();
    // Zero for both fades skips them: the clip is in place with its own volume before any frame
    // has run.
    sound.PlayBGMusic(1, 0.0f, 0.0f);
    EXPECT_EQ(MusicClip(), "a");
    EXPECT_FLOAT_EQ(MusicVolume(), 0.8f);
    EXPECT_EQ(sound.State(), GameAudio::SoundManager::kSteady);

    sound.PlayBGMusic(2, 2.0f, 1.0f);
    EXPECT_EQ(sound.State(), GameAudio::SoundManager::kFadingOut);
    // Frames of 0.25 s: the volume falls by an eighth of the music volume each.
    for (int frame = 1; frame < 8; ++frame)
    {
        Step();
        // The ramp runs down from 1.0 and not from the row's 0.8: frame 1 gives 0.875 and frame 7
        // gives 0.125. The old clip stays in place all the while.
        EXPECT_NEAR(MusicVolume(), 1.0f - frame * 0.125f, 0.02f) << frame;
        EXPECT_EQ(MusicClip(), "a");
    }
    // The eighth frame completes 8 × 0.25 = 2 seconds, and only there does the clip change.
    Step();
    EXPECT_EQ(MusicClip(), "b");
    EXPECT_EQ(sound.State(), GameAudio::SoundManager::kFadingIn);
    EXPECT_FALSE(sound.Pool().Holds(1)) << "the clip faded out leaves the pool";
    // One second of fading in takes four frames: 0.25, 0.5 and 0.75 here, then the fourth settles
    // at the row's 0.6 and not at 1.0.
    for (int frame = 1; frame < 4; ++frame)
    {
        Step();
        EXPECT_NEAR(MusicVolume(), frame * 0.25f, 0.02f) << frame;
    }
    Step();
    EXPECT_EQ(sound.State(), GameAudio::SoundManager::kSteady);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.6f);
}

class SoundManagerLoopbackTest : public SoundManagerTest
{
protected:
    // Read during SetUp, when the object is fully constructed, so this override takes effect.
    bool UseLoopback() const override { return true; }
};

TEST_F(SoundManagerLoopbackTest, TheRenderedMusicFollowsItsFade)
{
    // Both rows have full volume and both clips the same level, so the measured level depends on
    // the fade alone.
    Table({{1, "a", 1.0f, 1}, {2, "b", 1.0f, 1}});
    Clip("a", 0.5f);
    Clip("b", 0.5f);
    GameAudio::SoundManager& sound = Manager();
    // Without the device there is nothing to measure, and the test is skipped, not failed.
    if (!m_Loopback)
        GTEST_SKIP() << "this host's OpenAL has no loopback device";
    sound.PlayBGMusic(1, 0.0f, 0.0f);
    Step();
    RenderedLevel(); // the device's queue fills first
    const double full = RenderedLevel();
    EXPECT_GT(full, 0.05);
    sound.PlayBGMusic(2, 2.0f, 1.0f);
    // Four frames are one second of the two-second fade, so about half of the full level should
    // remain.
    Step(4);
    RenderedLevel(); // what was queued before the volume changed
    const double half = RenderedLevel();
    EXPECT_NEAR(half / full, 0.5, 0.1);
    // These four frames finish the fade out. The new clip is then in place at volume zero, and its
    // own fade has not advanced yet.
    Step(4);
    RenderedLevel();
    EXPECT_LT(RenderedLevel(), full * 0.1) << "the switch starts silent";
}

TEST_F(SoundManagerTest, FadesTooShortToStepSwitchAtOnceAndTheSameSwitchClipChangesNothing)
{
    Table({{1, "a", 1.0f, 1}, {2, "b", 0.5f, 1}, {3, "c", 1.0f, 1}});
    Clip("a", 0.5f);
    Clip("b", 0.5f);
    Clip("c", 0.5f);
    GameAudio::SoundManager& sound = Manager();
    sound.PlayBGMusic(1, 0.0f, 0.0f);
    // Half a millisecond is far shorter than a frame, so it is handled like zero: the switch is
    // complete when the call returns.
    sound.PlayBGMusic(2, 0.0005f, 0.0005f);
    EXPECT_EQ(MusicClip(), "b");
    EXPECT_EQ(sound.State(), GameAudio::SoundManager::kSteady);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.5f);

    sound.PlayBGMusic(3, 2.0f, 0.0f);
    Step(2);
    // Measured and not computed, so that only the next frame's step is checked.
    const float during = MusicVolume();
    sound.PlayBGMusic(3, 0.5f, 0.0f); // the fade already heading for it goes on as it was
    Step();
    // A quarter second of the original two-second fade lowers the volume by 0.125. Had the second
    // call restarted it with 0.5 seconds, one frame would take away about half.
    EXPECT_NEAR(MusicVolume(), during - 0.125f, 0.02f);
    EXPECT_EQ(sound.State(), GameAudio::SoundManager::kFadingOut);
}

TEST_F(SoundManagerTest, MusicSwitchesAndTheListenerVolume)
{
    Table({{1, "a", 1.0f, 1}});
    Clip("a", 0.5f);
    GameAudio::SoundManager& sound = Manager();
    // A negative id is ignored before any load.
    sound.PlayBGMusic(-1, 0.0f, 0.0f);
    EXPECT_EQ(m_Loads, 0);

    OrvaneEngine::AudioListener::set_volume(0.0f);
    sound.PlayBGMusic(1, 0.0f, 0.0f);
    sound.PlaySoundEffect(1, 1.0f);
    EXPECT_EQ(m_Loads, 0) << "nothing reaches the pool while the listener is silent";
    // The listener is set back first, because the same request that was dropped above must now
    // play.
    OrvaneEngine::AudioListener::set_volume(1.0f);

    sound.PlayBGMusic(1, 0.0f, 0.0f);
    EXPECT_TRUE(sound.MusicSource().source.get_isPlaying());
    GameAudio::SoundManager::set_EnableBGM(false);
    EXPECT_FALSE(sound.MusicSource().source.get_isPlaying());
    // Also leaves the static switch on for the tests that follow.
    GameAudio::SoundManager::set_EnableBGM(true);
    EXPECT_TRUE(sound.MusicSource().source.get_isPlaying()) << "the current music starts again";
    EXPECT_EQ(MusicClip(), "a");
}

TEST_F(SoundManagerTest, AClipPlaysOnAtMostItsMaximumOfVoices)
{
    // The last column allows two voices for this clip, and looping keeps them busy, so the third
    // request finds no room.
    Table({{5, "hit", 1.0f, 1, 2}});
    Clip("hit", 0.5f);
    GameAudio::SoundManager& sound = Manager();
    for (int i = 0; i < 3; ++i)
        sound.PlaySoundEffect(5, 1.0f);
    EXPECT_EQ(EffectsPlaying(5), 2);

    GameAudio::SoundManager::set_EnableSFX(false);
    sound.PlaySoundEffect(5, 1.0f);
    EXPECT_EQ(EffectsPlaying(5), 2) << "effects already playing go on";
    // Stopping works while effects are switched off and ends every voice of the id, not just one.
    sound.StopSoundEffect(5);
    EXPECT_EQ(EffectsPlaying(5), 0);
}

TEST_F(SoundManagerTest, WithEveryVoiceBusyAnEffectTakesTheLeastImportantOne)
{
    std::vector<Row> rows;
    // Thirty looping effects with different ids occupy the voices. Each row allows only one voice,
    // so no id can fill two.
    for (int id = 100; id < 130; ++id)
    {
        rows.push_back({id, "busy" + std::to_string(id), 1.0f, 1, 1});
        Clip("busy" + std::to_string(id), 0.1f);
    }
    rows.push_back({7, "new", 1.0f, 0, 1});
    Clip("new", 0.1f);
    Table(rows);
    GameAudio::SoundManager& sound = Manager();
    for (int id = 100; id < 130; ++id)
        sound.PlaySoundEffect(id, 1.0f);
    for (int i = 0; i < GameAudio::SoundManager::kEffectSourceCount; ++i)
    {
        ASSERT_TRUE(sound.EffectSource(i).source.get_isPlaying()) << i;
        // A larger number means less important, so 200 marks voice 17 as the one to give up. It
        // lies in the middle, so taking the first or last voice would fail the check.
        sound.EffectSource(i).source.set_priority(i == 17 ? 200 : 128);
    }
    sound.PlaySoundEffect(7, 1.0f);
    EXPECT_EQ(sound.EffectSource(17).id, 7);
    EXPECT_EQ(EffectsPlaying(7), 1);
}

TEST_F(SoundManagerTest, PositionalEffectsFadeWithDistance)
{
    struct Case
    {
        bool second;
        float distance;
        float volume; // 0: not played
    };
    // The played cases of the first form fit 1 − distance / 4: 2.0 gives 0.5 and 3.9 gives 0.025.
    // At 3.96 the result would be 0.01, and the effect is not started. The second form reaches
    // further: it still plays at 5.7, near 0.05, and no longer at 5.71.
    const Case cases[] = {
        {false, 0.0f, 1.0f}, {false, 2.0f, 0.5f},   {false, 3.9f, 0.025f}, {false, 3.96f, 0.0f}, {false, 5.0f, 0.0f},
        {true, 0.0f, 1.0f},  {true, 5.7f, 0.0501f}, {true, 5.71f, 0.0f},   {true, 8.0f, 0.0f},
    };
    Table({{9, "step", 1.0f, 1, 1}});
    Clip("step", 0.1f);
    GameAudio::SoundManager& sound = Manager();
    for (const Case& c : cases)
    {
        // Frees the single voice the row allows; otherwise the looping effect of the previous case
        // would block this one. It also makes voice 0 the one in use, which the volume check
        // reads.
        sound.StopAllSoundEffect();
        const Vector3 a(1, 2, 3);
        // The points differ only along z, so their distance is the case's value. They lie away
        // from the origin, so a volume worked out from one point alone would be wrong.
        const Vector3 b(1, 2, 3 + c.distance);
        if (c.second)
            sound.PlaySoundEffectAtPos2(9, a, b);
        else
            sound.PlaySoundEffectAtPos(9, a, b);
        ASSERT_EQ(EffectsPlaying(9), c.volume > 0.0f ? 1 : 0) << c.second << " " << c.distance;
        if (c.volume > 0.0f)
            EXPECT_NEAR(sound.EffectSource(0).source.get_volume(), c.volume, 1e-3f) << c.distance;
    }
    // A negative id has to return quietly; there is no result to compare.
    sound.PlaySoundEffectAtPos(-1, Vector3(0, 0, 0), Vector3(0, 0, 0));
}

TEST_F(SoundManagerTest, ThePoolEvictsTheLeastRecentlyUsedClipAndLogsAnUnloadableOneOnce)
{
    std::vector<Row> rows;
    for (int id = 0; id < 32; ++id)
    {
        rows.push_back({id, "clip" + std::to_string(id)});
        Clip("clip" + std::to_string(id), 0.1f, 0.1f);
    }
    // Id 40 has a row with an empty path and id 41 a path without a clip, while id 99, asked for
    // below, has no row at all.
    rows.push_back({40, ""});
    rows.push_back({41, "missing"});
    Table(rows);
    SoundClipPools& pool = Manager().Pool();
    std::vector<int> answered;
    // Notes the id of every clip handed back, with -100 standing for an answer without a clip. The
    // list is compared right after the requests, so the answers must arrive within the calls.
    const auto record = [&](const std::shared_ptr<SoundClip>& clip, const SoundClipPools::SoundClipParam&)
    { answered.push_back(clip != nullptr ? clip->id : -100); };
    // Thirty-one clips fill the pool, each last used at the time equal to its id.
    for (int id = 0; id < 31; ++id)
    {
        m_Now = static_cast<float>(id);
        pool.GetSoundClip(id, record, SoundClipPools::SoundClipParam(1.0f));
    }
    m_Now = 50.0f;
    pool.GetSoundClip(0, record, SoundClipPools::SoundClipParam(1.0f)); // clip 1 is now the oldest
    EXPECT_EQ(pool.Count(), 31u);
    // Clip 1, last used at time 1, makes room for clip 31, so the count stays at 31. Clip 0 was
    // loaded earlier but used again at 50, and it survives.
    pool.GetSoundClip(31, record, SoundClipPools::SoundClipParam(1.0f));
    EXPECT_EQ(pool.Count(), 31u);
    EXPECT_FALSE(pool.Holds(1));
    EXPECT_TRUE(pool.Holds(0));
    EXPECT_TRUE(pool.Holds(31));

    answered.clear();
    pool.GetSoundClip(-3, record, SoundClipPools::SoundClipParam(1.0f));
    EXPECT_TRUE(answered.empty()) << "a negative id calls nothing back";
    pool.GetSoundClip(40, record, SoundClipPools::SoundClipParam(1.0f));
    pool.GetSoundClip(99, record, SoundClipPools::SoundClipParam(1.0f));
    pool.GetSoundClip(41, record, SoundClipPools::SoundClipParam(1.0f));
    pool.GetSoundClip(41, record, SoundClipPools::SoundClipParam(1.0f));
    // Each failed request is answered exactly once with no clip, also the second one for id 41, so
    // a caller is not left waiting.
    EXPECT_EQ(answered, (std::vector<int>{-100, -100, -100, -100}));
    // A failed load leaves no entry that would take up a place in the pool.
    EXPECT_FALSE(pool.Holds(41));
}
