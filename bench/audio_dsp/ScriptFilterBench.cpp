// A script filter's 1024-frame stereo block: the block copied into the shared script array, the
// script's OnAudioFilterRead called on the mixing thread's attachment, and the array copied back,
// beside the two plain copies that are its floor. The script itself does nothing, so the row is
// the engine's own cost per block. The rig is the one the script filter tests use.
#include "Platform/Audio/Testing/ManualSystem.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr unsigned int kFrames = 1024;
constexpr int kChannels = 2;

struct NullFilterScript : OrvaneEngine::MonoBehaviour
{
    static inline uint64_t s_Calls = 0;
    void OnAudioFilterRead(MonoArray* data, int channels)
    {
        ++s_Calls;
        benchmark::DoNotOptimize(data->length);
        benchmark::DoNotOptimize(channels);
    }
};

class ScriptFilterRig : public BehaviourScriptTesting::BehaviourScriptTest
{
public:
    void TestBody() override {}
    bool Start()
    {
        SetUp();
        MonoClass* klass = ManagedClassBuilder(m_TestImage, "Bench", "NullFilterScript")
                               .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                               .CppType<NullFilterScript>()
                               .Method<&NullFilterScript::OnAudioFilterRead>("OnAudioFilterRead");
        m_Audio = std::make_unique<AudioManager>(AudioSettings(), &audiokit::CreateManualSystem);
        m_Audio->AwakeFromLoad();
        InitializeAudioModule();
        m_Filter = std::make_unique<AudioCustomFilter>(&Attach(MakeObject("filter"), klass));
        FMOD::DSP* dsp = m_Filter->GetOrCreateDSP();
        if (dsp == nullptr)
            return false;
        GetIAudio()->SetBypassOnDSP(dsp, false);
        m_State.instance = dsp;
        return true;
    }
    void Stop()
    {
        m_Filter.reset();
        CleanupAudioModule();
        m_Audio.reset();
        TearDown();
    }
    void Block(const float* in, float* out)
    {
        AudioCustomFilter::readCallback(&m_State, const_cast<float*>(in), out, kFrames, kChannels, kChannels);
    }

private:
    std::unique_ptr<AudioManager> m_Audio;
    std::unique_ptr<AudioCustomFilter> m_Filter;
    FMOD_DSP_STATE m_State{};
};

void BM_ScriptFilterBlock(benchmark::State& state)
{
    ScriptFilterRig rig;
    if (!rig.Start())
    {
        state.SkipWithError("the script filter could not be made");
        rig.Stop();
        return;
    }
    std::vector<float> in(kFrames * kChannels, 0.25f), out(kFrames * kChannels);
    NullFilterScript::s_Calls = 0;
    for (auto _ : state)
    {
        rig.Block(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    rig.Stop();
    // Every block must have reached the script, or the row measures only the copies.
    if (NullFilterScript::s_Calls != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("a block did not reach the script");
}
BENCHMARK(BM_ScriptFilterBlock);

// The floor: the block into the array and back out of it.
void BM_ScriptFilterTwoCopies(benchmark::State& state)
{
    std::vector<float> in(kFrames * kChannels, 0.25f), array(kFrames * kChannels), out(kFrames * kChannels);
    for (auto _ : state)
    {
        std::memcpy(array.data(), in.data(), sizeof(float) * in.size());
        benchmark::ClobberMemory();
        std::memcpy(out.data(), array.data(), sizeof(float) * in.size());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ScriptFilterTwoCopies);
} // namespace
