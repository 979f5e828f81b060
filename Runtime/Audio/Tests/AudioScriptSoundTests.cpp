// Audio made and heard by scripts: a clip whose samples a script's PCM reader callback makes and
// whose position its set-position callback hears, and script filters on a listener's game object
// hung into the effect branch every play passes through.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace AudioTesting;

// Named: the test programs merge sources, and other files have helpers of these names.
namespace AudioScriptSoundTesting
{
// The script side of a generated clip: sample n of the sound is n / 10000, counted over calls.
struct PcmProbe : OrvaneEngine::Object
{
    void InvokePCMReaderCallback_Internal(MonoArray* data)
    {
        s_Reads.push_back(data->length);
        if (s_Throw)
            throw System::InvalidOperationException("no samples today");
        float* samples = reinterpret_cast<float*>(data->data.get());
        for (uintptr_t i = 0; i < data->length; ++i)
            samples[i] = static_cast<float>(s_Next++) / 10000.0f;
    }
    void InvokePCMSetPositionCallback_Internal(int position) { s_Positions.push_back(position); }
    static inline std::vector<uintptr_t> s_Reads;
    static inline std::vector<int> s_Positions;
    static inline unsigned int s_Next = 0;
    static inline bool s_Throw = false;
};

// Doubles what passes.
struct DoublingFilter : OrvaneEngine::MonoBehaviour
{
    void OnAudioFilterRead(MonoArray* data, int)
    {
        float* samples = reinterpret_cast<float*>(data->data.get());
        for (uintptr_t i = 0; i < data->length; ++i)
            samples[i] *= 2.0f;
    }
};

// Makes a tone of its own: adds 0.5 to every sample it is handed.
struct ToneFilter : OrvaneEngine::MonoBehaviour
{
    void OnAudioFilterRead(MonoArray* data, int)
    {
        float* samples = reinterpret_cast<float*>(data->data.get());
        for (uintptr_t i = 0; i < data->length; ++i)
            samples[i] += 0.5f;
    }
};

void RegisterAudioClasses()
{
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}

class AudioScriptSoundTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        PcmProbe::s_Reads.clear();
        PcmProbe::s_Positions.clear();
        PcmProbe::s_Next = 0;
        PcmProbe::s_Throw = false;
        ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterAudioClasses);
        BehaviourScriptTest::SetUp();
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
        m_PcmProbe =
            ManagedClassBuilder(m_TestImage, "Tests", "PcmProbe")
                .Parent(ClassNamed("OrvaneEngine", "Object"))
                .CppType<PcmProbe>()
                .Method<&PcmProbe::InvokePCMReaderCallback_Internal>("InvokePCMReaderCallback_Internal")
                .Method<&PcmProbe::InvokePCMSetPositionCallback_Internal>("InvokePCMSetPositionCallback_Internal");
        m_Filter = ManagedClassBuilder(m_TestImage, "Tests", "DoublingFilter")
                       .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                       .CppType<DoublingFilter>()
                       .Method<&DoublingFilter::OnAudioFilterRead>("OnAudioFilterRead");
        m_Tone = ManagedClassBuilder(m_TestImage, "Tests", "ToneFilter")
                     .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                     .CppType<ToneFilter>()
                     .Method<&ToneFilter::OnAudioFilterRead>("OnAudioFilterRead");
        m_Manager = std::make_unique<AudioManager>(AudioSettings(), m_Device.Factory());
        m_Manager->AwakeFromLoad();
        InitializeAudioModule();
    }
    void TearDown() override
    {
        CleanupAudioModule();
        if (m_Sound != nullptr)
            m_Sound->release();
        m_Manager.reset();
        BehaviourScriptTest::TearDown();
    }
    FMOD::System* Kit() const { return m_Manager->GetFMODSystem(); }

    // A clip with a PcmProbe as its script object, its sound made by the probe.
    AudioClip& MakeGeneratedClip(unsigned int frames, bool stream)
    {
        auto* clip = ObjectTransferTesting::Produce<AudioClip>();
        clip->SetCachedScriptingObject(mono_object_new(mono_domain_get(), m_PcmProbe));
        EXPECT_TRUE(clip->CreateUserSound("generated", frames, 1, 48000, stream));
        return *clip;
    }
    AudioSource& AddSource(Orvane::GameObject& go)
    {
        std::string error;
        auto* source = static_cast<AudioSource*>(AddComponent(go, "AudioSource", &error));
        EXPECT_NE(source, nullptr) << error;
        return *source;
    }
    static AudioCustomFilter* FilterOf(FMOD::DSP* dsp)
    {
        void* userData = nullptr;
        EXPECT_EQ(dsp->getUserData(&userData), FMOD_OK);
        return static_cast<AudioCustomFilter*>(userData);
    }
    AudioListener& AddListener(Orvane::GameObject& go)
    {
        std::string error;
        auto* listener = static_cast<AudioListener*>(AddComponent(go, "AudioListener", &error));
        EXPECT_NE(listener, nullptr) << error;
        return *listener;
    }
    // A constant 0.25 played into the volume branch below the effect branch.
    float MixConstant()
    {
        if (m_Sound == nullptr)
        {
            m_Sound = MakeFloatSound(
                Kit(), 1, 48000, [](unsigned int) { return 0.25f; }, true);
            FMOD::Channel* channel = nullptr;
            Kit()->playSound(FMOD_CHANNEL_FREE, m_Sound, false, &channel);
            channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
        }
        return MixFrames(Kit(), 16)[0];
    }
    FMOD::DSP* EffectHead() const
    {
        FMOD::DSP* head = nullptr;
        EXPECT_EQ(m_Manager->GetChannelGroup_FX_IgnoreVolume()->getDSPHead(&head), FMOD_OK);
        return head;
    }

    ManualDevice m_Device;
    std::unique_ptr<AudioManager> m_Manager;
    MonoClass* m_PcmProbe = nullptr;
    MonoClass* m_Filter = nullptr;
    MonoClass* m_Tone = nullptr;
    FMOD::Sound* m_Sound = nullptr;
};

TEST_F(AudioScriptSoundTest, AGeneratedClipHoldsTheScriptsSamplesInOrderAcrossArrayFills)
{
    // More frames than the script array holds: the script fills it twice, in sound order.
    const unsigned int frames = AudioScriptBufferManager::kPCMReadArrayLength + 700;
    AudioClip& clip = MakeGeneratedClip(frames, false);
    EXPECT_TRUE(clip.ReadyToPlay());
    EXPECT_EQ(clip.GetChannelCount(), 1);
    EXPECT_EQ(clip.GetFrequency(), 48000);
    EXPECT_EQ(PcmProbe::s_Reads, (std::vector<uintptr_t>{AudioScriptBufferManager::kPCMReadArrayLength, 700u}));
    std::vector<float> samples(frames);
    ASSERT_TRUE(clip.GetData(samples.data(), frames, 0));
    for (unsigned int i : {0u, 1u, 4095u, 4096u, frames - 1})
        EXPECT_FLOAT_EQ(samples[i], static_cast<float>(i) / 10000.0f) << "sample " << i;

    // Played, the mix carries them (a mono play, centred).
    SoundChannel channel = clip.AllocateChannel(false, 0);
    ASSERT_FALSE(channel.IsNull());
    const std::vector<float> out = MixFrames(Kit(), 64);
    EXPECT_NEAR(out[2 * 40], 40.0f / 10000.0f * 0.70710678f, 1e-5);
}

TEST_F(AudioScriptSoundTest, TheKitsCallbacksReachTheScriptAndAThrowingScriptIsLogged)
{
    AudioClip& clip = MakeGeneratedClip(480, false);
    FMOD::Sound* sound = clip.m_Sound->GetFMODSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(AudioClip::ScriptPCMSetPositionCallback(sound, 0, 1234, FMOD_TIMEUNIT_PCM), FMOD_OK);
    EXPECT_EQ(PcmProbe::s_Positions, (std::vector<int>{1234}));

    // A throwing script leaves the kit's buffer as it was and the call still succeeds.
    PcmProbe::s_Throw = true;
    std::vector<float> buffer(32, -7.0f);
    CapturedLog log;
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(sound, buffer.data(), 32 * sizeof(float)), FMOD_OK);
    EXPECT_EQ(buffer[0], -7.0f);
    EXPECT_EQ(buffer[31], -7.0f);
    ASSERT_FALSE(ScriptingTesting::ScriptExceptions().empty());
    EXPECT_EQ(ScriptingTesting::ScriptExceptions().back().context, clip.GetInstanceID());

    // A sound that is no clip's is refused as the kit expects.
    FMOD::Sound* stranger = MakeFloatSound(
        Kit(), 1, 16, [](unsigned int) { return 0.0f; }, false);
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(stranger, buffer.data(), 16), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(AudioClip::ScriptPCMSetPositionCallback(stranger, 0, 0, FMOD_TIMEUNIT_PCM), FMOD_ERR_FILE_COULDNOTSEEK);
    EXPECT_EQ(AudioClip::moviepcmread(stranger, buffer.data(), 16), FMOD_ERR_FILE_NOTFOUND);
    stranger->release();
}

TEST_F(AudioScriptSoundTest, AListenersScriptFilterProcessesEverythingHeard)
{
    const float plain = MixConstant();
    Orvane::GameObject& go = MakeObject("ear");
    MonoBehaviour& behaviour = Attach(go, m_Filter);
    AudioListener& listener = AddListener(go);
    FMOD::DSP* dsp = behaviour.GetDSP();
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(EffectHead(), dsp);
    void* userData = nullptr;
    ASSERT_EQ(dsp->getUserData(&userData), FMOD_OK);
    EXPECT_EQ(static_cast<AudioCustomFilter*>(userData)->m_Listener, &listener);
    EXPECT_NEAR(MixConstant(), 2.0f * plain, 1e-6);

    // A disabled behaviour's filter passes the sound unchanged.
    behaviour.SetEnabled(false);
    EXPECT_NEAR(MixConstant(), plain, 1e-6);
}

TEST_F(AudioScriptSoundTest, AFilterAddedToTheListenersObjectJoinsAtOnce)
{
    const float plain = MixConstant();
    Orvane::GameObject& go = MakeObject("ear");
    AddListener(go);
    // A script added to the object is announced as every added component is.
    MonoBehaviour& behaviour = Attach(go, m_Filter);
    EXPECT_EQ(behaviour.GetDSP(), nullptr);
    MessageData data;
    data.SetObject(&behaviour, kClassComponent);
    go.SendMessageAny(kDidAddComponent, data);
    ASSERT_NE(behaviour.GetDSP(), nullptr);
    EXPECT_EQ(EffectHead(), behaviour.GetDSP());
    EXPECT_NEAR(MixConstant(), 2.0f * plain, 1e-6);
}

TEST_F(AudioScriptSoundTest, AFilterASourcePlaysStaysWithItAndTheListenerSaysSo)
{
    Orvane::GameObject& go = MakeObject("both");
    MonoBehaviour& behaviour = Attach(go, m_Filter);
    FMOD::DSP* dsp = behaviour.GetOrCreateDSP();
    ASSERT_NE(dsp, nullptr);
    void* userData = nullptr;
    ASSERT_EQ(dsp->getUserData(&userData), FMOD_OK);
    auto* filter = static_cast<AudioCustomFilter*>(userData);
    std::string error;
    auto* source = static_cast<AudioSource*>(AddComponent(go, "AudioSource", &error));
    ASSERT_NE(source, nullptr) << error;
    // Without a clip the source plays the filter itself.
    source->Play();
    ASSERT_EQ(filter->m_PlayingSource, source);
    CapturedLog log;
    AddListener(go);
    EXPECT_TRUE(log.Contains("GameObject has both an AudioSource and an AudioListener attached."));
    EXPECT_EQ(filter->m_Listener, nullptr);
    EXPECT_NE(EffectHead(), dsp);
}

TEST_F(AudioScriptSoundTest, ASourceWithoutAClipPlaysItsScriptFilterUntilStopped)
{
    Orvane::GameObject& go = MakeObject("tone");
    MonoBehaviour& behaviour = Attach(go, m_Tone);
    AudioSource& source = AddSource(go);
    EXPECT_FLOAT_EQ(MixFrames(Kit(), 1024)[0], 0.0f);

    source.Play();
    m_Manager->Update();
    ASSERT_NE(behaviour.GetDSP(), nullptr);
    EXPECT_EQ(FilterOf(behaviour.GetDSP())->m_PlayingSource, &source);
    EXPECT_TRUE(source.IsPlaying());
    // The filter's output, made from silence, is what the source plays: 0.5 on both sides.
    const std::vector<float> playing = MixFrames(Kit(), 1024);
    EXPECT_NEAR(playing[0], 0.5f, 1e-5);
    EXPECT_NEAR(playing[2 * 1023 + 1], 0.5f, 1e-5);

    source.Stop(true);
    m_Manager->Update();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(FilterOf(behaviour.GetDSP())->m_PlayingSource, nullptr);
    EXPECT_FLOAT_EQ(MixFrames(Kit(), 1024)[0], 0.0f);

    // Played again, it sounds again.
    source.Play();
    m_Manager->Update();
    EXPECT_NEAR(MixFrames(Kit(), 1024)[0], 0.5f, 1e-5);
}

TEST_F(AudioScriptSoundTest, AScriptFilterTheListenerHoldsIsNotPlayedByTheSource)
{
    Orvane::GameObject& go = MakeObject("both");
    Attach(go, m_Tone);
    AddListener(go);
    AudioSource& source = AddSource(go);
    CapturedLog log;
    source.Play();
    m_Manager->Update();
    EXPECT_TRUE(log.Contains("GameObject has both an AudioSource and an AudioListener attached.")) << log.Text();
    EXPECT_FALSE(source.IsPlaying());
}
} // namespace AudioScriptSoundTesting
