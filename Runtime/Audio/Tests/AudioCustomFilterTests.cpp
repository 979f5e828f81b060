// Script filters: a behaviour with OnAudioFilterRead as a kit DSP, its blocks through the shared
// script array, bypass with the behaviour's state, exceptions, and no allocation per block.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace AudioTesting;

namespace
{
// Doubles every sample; records what it was handed.
struct FilterProbe : OrvaneEngine::MonoBehaviour
{
    void OnAudioFilterRead(MonoArray* data, int channels)
    {
        s_Lengths.push_back(data->length);
        s_Channels = channels;
        s_Array = data;
        float* samples = reinterpret_cast<float*>(data->data.get());
        for (uintptr_t i = 0; i < data->length; ++i)
            samples[i] *= 2.0f;
        if (s_Throw)
            throw System::InvalidOperationException("filter failed");
    }
    static inline std::vector<uintptr_t> s_Lengths;
    static inline int s_Channels = 0;
    static inline MonoArray* s_Array = nullptr;
    static inline bool s_Throw = false;
};

class AudioCustomFilterTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        FilterProbe::s_Lengths.clear();
        FilterProbe::s_Throw = false;
        m_FilterProbe = ManagedClassBuilder(m_TestImage, "Tests", "FilterProbe")
                            .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                            .CppType<FilterProbe>()
                            .Method<&FilterProbe::OnAudioFilterRead>("OnAudioFilterRead");
        m_Manager = std::make_unique<AudioManager>(AudioSettings(), m_Device.Factory());
        m_Manager->AwakeFromLoad();
        InitializeAudioModule();
    }
    void TearDown() override
    {
        CleanupAudioModule();
        if (m_Sound != nullptr && m_Manager->GetFMODSystem() != nullptr)
            m_Sound->release();
        m_Manager.reset();
        BehaviourScriptTest::TearDown();
    }
    FMOD::System* Kit() const { return m_Manager->GetFMODSystem(); }

    // A constant 0.25 playing in the effects group, whose chain holds the filter's DSP.
    void PlayConstant(FMOD::DSP* dsp)
    {
        m_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
        m_Sound = MakeFloatSound(
            Kit(), 1, 48000, [](unsigned int) { return 0.25f; }, true);
        FMOD::Channel* channel = nullptr;
        Kit()->playSound(FMOD_CHANNEL_FREE, m_Sound, false, &channel);
        channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
        m_Plain = MixFrames(Kit(), 16)[0];
    }

    ManualDevice m_Device;
    std::unique_ptr<AudioManager> m_Manager;
    MonoClass* m_FilterProbe = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    float m_Plain = 0.0f;
};
} // namespace

TEST_F(AudioCustomFilterTest, BlocksReachTheScriptInTheSameArrayAtTheirLengthAndComeBackChanged)
{
    MonoBehaviour& behaviour = Attach(MakeObject("filter"), m_FilterProbe);
    AudioCustomFilter* filter = GetIAudio()->CreateAudioCustomFilter(&behaviour);
    FMOD::DSP* dsp = GetIAudio()->GetOrCreateDSPFromCustomFilter(filter);
    ASSERT_NE(dsp, nullptr);
    bool bypass = false;
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass); // silent until a source or listener switches it on
    PlayConstant(dsp);
    ASSERT_GT(m_Plain, 0.0f);
    EXPECT_TRUE(FilterProbe::s_Lengths.empty());

    GetIAudio()->SetBypassOnDSP(dsp, false);
    const std::vector<float> full = MixFrames(Kit(), 1024);
    ASSERT_EQ(FilterProbe::s_Lengths, std::vector<uintptr_t>{2048});
    EXPECT_EQ(FilterProbe::s_Channels, 2);
    MonoArray* first = FilterProbe::s_Array;
    EXPECT_FLOAT_EQ(full[100], 2.0f * m_Plain);
    MixFrames(Kit(), 512);
    EXPECT_EQ(FilterProbe::s_Lengths.back(), 1024u);
    EXPECT_EQ(FilterProbe::s_Array, first);

    // No allocation in a block once the first ran.
    const uint64_t before = MemoryManager::GetThreadAllocationRequestCount();
    MixFrames(Kit(), 1024);
    EXPECT_EQ(MemoryManager::GetThreadAllocationRequestCount(), before);

    GetIAudio()->DeleteAudioCustomFilter(filter);
}

TEST_F(AudioCustomFilterTest, ADisabledBehavioursFilterIsBypassedAndItsScriptNotCalled)
{
    MonoBehaviour& behaviour = Attach(MakeObject("filter"), m_FilterProbe);
    AudioCustomFilter filter(&behaviour);
    PlayConstant(filter.GetOrCreateDSP());
    GetIAudio()->SetBypassOnDSP(filter.GetDSP(), false);
    MixFrames(Kit(), 1024);
    GetIAudio()->SetBypassOnDSP(filter.GetDSP(), true);
    const std::vector<float> out = MixFrames(Kit(), 1024);
    EXPECT_EQ(FilterProbe::s_Lengths.size(), 1u);
    EXPECT_FLOAT_EQ(out[100], m_Plain);
}

TEST_F(AudioCustomFilterTest, AScriptThatThrowsIsLoggedEveryBlockAndNoneOfItsBlocksIsCopiedBack)
{
    MonoBehaviour& behaviour = Attach(MakeObject("filter"), m_FilterProbe);
    AudioCustomFilter filter(&behaviour);
    PlayConstant(filter.GetOrCreateDSP());
    GetIAudio()->SetBypassOnDSP(filter.GetDSP(), false);
    FilterProbe::s_Throw = true;
    CapturedLog log;
    const std::vector<float> first = MixFrames(Kit(), 1024);
    const std::vector<float> second = MixFrames(Kit(), 1024);
    EXPECT_EQ(FilterProbe::s_Lengths.size(), 2u);
    EXPECT_EQ(log.Count("filter failed"), 2u);
    EXPECT_FLOAT_EQ(first[100], m_Plain);
    EXPECT_FLOAT_EQ(second[100], m_Plain);
}

TEST_F(AudioCustomFilterTest, TheArraysRefuseMoreElementsThanTheyHold)
{
    AudioScriptBufferManager& buffers = m_Manager->GetScriptBufferManager();
    const unsigned int capacity = buffers.GetDSPFilterArrayLength();
    ASSERT_GE(capacity, 8u * 1024u);
    EXPECT_NE(buffers.GetDSPFilterArray(capacity), nullptr);
    EXPECT_EQ(buffers.GetDSPFilterArray(capacity + 1), nullptr);
    EXPECT_NE(buffers.GetPCMReadArray(4096), nullptr);
    EXPECT_EQ(buffers.GetPCMReadArray(4097), nullptr);
}

TEST_F(AudioCustomFilterTest, WithAudioDisabledNoDSPIsMade)
{
    m_Manager.reset();
    AudioSettings settings;
    settings.disableAudio = true;
    m_Manager = std::make_unique<AudioManager>(settings, m_Device.Factory());
    m_Manager->AwakeFromLoad();
    MonoBehaviour& behaviour = Attach(MakeObject("filter"), m_FilterProbe);
    AudioCustomFilter filter(&behaviour);
    EXPECT_EQ(filter.GetOrCreateDSP(), nullptr);
}

namespace
{
// Counts its calls, made on the kit's mixer thread.
struct CountingFilterProbe : OrvaneEngine::MonoBehaviour
{
    void OnAudioFilterRead(MonoArray* data, int channels)
    {
        float* samples = reinterpret_cast<float*>(data->data.get());
        for (uintptr_t i = 0; i < data->length; ++i)
            samples[i] *= 0.5f;
        s_LastCount.store(static_cast<int>(data->length) / channels);
        s_Calls.fetch_add(1);
    }
    static inline std::atomic<int> s_Calls{0};
    static inline std::atomic<int> s_LastCount{0};
};

// True once calls reached at least count (false only when the hang guard ran out first).
bool WaitForCalls(int count)
{
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    while (CountingFilterProbe::s_Calls.load() < count)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
} // namespace

// The kit's own mixer thread (the no-sound output runs in real time) calls the script while the
// main thread switches the filter and the manager updates.
TEST_F(AudioCustomFilterTest, ThreadedScriptFilterRunsOnTheMixerThreadWhileTheMainThreadSwitchesIt)
{
    m_Manager.reset();
    m_Manager = std::make_unique<AudioManager>(AudioSettings(),
                                               []
                                               {
                                                   FMOD::System* system = nullptr;
                                                   FMOD_System_Create(&system);
                                                   audiokit::SetWorkerThreadEnabled(system, false);
                                                   system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
                                                   return system;
                                               });
    m_Manager->AwakeFromLoad();
    ASSERT_NE(Kit(), nullptr);
    MonoClass* probe = ManagedClassBuilder(m_TestImage, "Tests", "CountingFilterProbe")
                           .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                           .CppType<CountingFilterProbe>()
                           .Method<&CountingFilterProbe::OnAudioFilterRead>("OnAudioFilterRead");
    CountingFilterProbe::s_Calls.store(0);
    MonoBehaviour& behaviour = Attach(MakeObject("threaded"), probe);
    AudioCustomFilter* filter = GetIAudio()->CreateAudioCustomFilter(&behaviour);
    FMOD::DSP* dsp = GetIAudio()->GetOrCreateDSPFromCustomFilter(filter);
    ASSERT_NE(dsp, nullptr);
    m_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr);
    GetIAudio()->SetBypassOnDSP(dsp, false);
    ASSERT_TRUE(WaitForCalls(3));
    for (int i = 0; i < 20; ++i)
    {
        GetIAudio()->SetBypassOnDSP(dsp, i % 2 == 0);
        m_Manager->Update();
        (void)filter->IsInCallback();
    }
    GetIAudio()->SetBypassOnDSP(dsp, false);
    const int before = CountingFilterProbe::s_Calls.load();
    ASSERT_TRUE(WaitForCalls(before + 3));
    EXPECT_EQ(CountingFilterProbe::s_LastCount.load(), 1024);
    GetIAudio()->SetBypassOnDSP(dsp, true);
    GetIAudio()->DeleteAudioCustomFilter(filter);
}

TEST_F(AudioCustomFilterTest, AKitRestartRemakesEachFilterInTheBypassStateItHad)
{
    MonoBehaviour& onBehaviour = Attach(MakeObject("on"), m_FilterProbe);
    MonoBehaviour& offBehaviour = Attach(MakeObject("off"), m_FilterProbe);
    AudioCustomFilter on(&onBehaviour);
    AudioCustomFilter off(&offBehaviour);
    ASSERT_NE(on.GetOrCreateDSP(), nullptr);
    ASSERT_NE(off.GetOrCreateDSP(), nullptr);
    GetIAudio()->SetBypassOnDSP(on.GetDSP(), false);
    if (m_Sound != nullptr)
        m_Sound->release();
    m_Sound = nullptr;

    m_Manager->ShutdownReinitializeAndReload();
    ASSERT_NE(Kit(), nullptr);
    for (AudioCustomFilter* filter : {&on, &off})
    {
        const bool expected = filter == &off;
        ASSERT_NE(filter->GetDSP(), nullptr) << "made again on the new kit";
        bool bypass = !expected;
        EXPECT_EQ(filter->GetDSP()->getBypass(&bypass), FMOD_OK);
        EXPECT_EQ(bypass, expected);
    }
    // The one left on runs the script again once it is in a chain.
    PlayConstant(on.GetDSP());
    FilterProbe::s_Lengths.clear();
    const std::vector<float> out = MixFrames(Kit(), 1024);
    EXPECT_EQ(FilterProbe::s_Lengths, std::vector<uintptr_t>{2048});
    // The probe doubles a centred 0.25.
    EXPECT_FLOAT_EQ(out[100], 2.0f * 0.25f * std::sqrt(0.5f));
}

// A program may clean the audio module up before its behaviours go: a filter then must not stay
// live pointing at its destroyed behaviour, where the next kit restart would make its DSP again
// from it; and a behaviour that lives on makes a new filter through the next module.
TEST_F(AudioCustomFilterTest, TheModulesCleanUpTakesTheFiltersItMadeFromTheirBehaviours)
{
    Orvane::GameObject& doomedObject = MakeObject("doomed");
    MonoBehaviour& doomed = Attach(doomedObject, m_FilterProbe);
    MonoBehaviour& survivor = Attach(MakeObject("survivor"), m_FilterProbe);
    const size_t liveBefore = AudioCustomFilter::GetLiveFilters().size();
    ASSERT_NE(doomed.GetOrCreateDSP(), nullptr);
    ASSERT_NE(survivor.GetOrCreateDSP(), nullptr);
    EXPECT_EQ(AudioCustomFilter::GetLiveFilters().size(), liveBefore + 2);

    CleanupAudioModule();
    EXPECT_EQ(AudioCustomFilter::GetLiveFilters().size(), liveBefore);
    DestroyObjectHighLevel(&doomedObject);
    m_Manager->ShutdownReinitializeAndReload(); // remakes the DSP of every live filter
    ASSERT_NE(Kit(), nullptr);

    InitializeAudioModule();
    EXPECT_EQ(survivor.GetDSP(), nullptr) << "the filter went with the module that made it";
    FMOD::DSP* dsp = survivor.GetOrCreateDSP();
    ASSERT_NE(dsp, nullptr);
    void* userData = nullptr;
    ASSERT_EQ(dsp->getUserData(&userData), FMOD_OK);
    ASSERT_NE(userData, nullptr);
    EXPECT_EQ(static_cast<AudioCustomFilter*>(userData)->GetBehaviour(), &survivor);
    EXPECT_EQ(AudioCustomFilter::GetLiveFilters().size(), liveBefore + 1);
}
