// The mixer's fader-and-meter and ducking units over 1024-frame stereo blocks, each beside a plain
// loop doing the same arithmetic on plain floats (and a memcpy of the block as the floor); and
// one second of 32 voices through a mixer of 8 groups of 4 with faders, beside the kit's flat
// mix of the same voices.
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/mixer/Testing/MixerConstantBuilder.h"
#include "Runtime/Audio/mixer/audiomixerduckdsp.h"
#include "Runtime/Audio/mixer/audiomixermeteringdsp.h"
#include "Runtime/Audio/mixer/audiomixerruntime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace audio::mixer;

namespace
{
constexpr unsigned int kBlock = 1024;
constexpr int kChannels = 2;
const float kPi = 3.14159265358979f;

std::vector<float> Signal(unsigned int frames, float frequency)
{
    std::vector<float> out(static_cast<size_t>(frames) * kChannels);
    for (unsigned int f = 0; f < frames; ++f)
        for (int c = 0; c < kChannels; ++c)
            out[f * kChannels + c] = 0.4f * std::sin(2.0f * kPi * frequency * (f + 13 * c) / 48000.0f);
    return out;
}

// ---- Fader and meter ----

void BM_FaderAndMeterUnit(benchmark::State& state)
{
    ChannelGroupData data;
    data.Zero();
    SetupChannelGroupData(data, 48000);
    data.flags.store(ChannelGroupData::kApplyGain | ChannelGroupData::kMeter);
    data.currentGain.store(0.5f);
    data.targetGain.store(0.5f);
    OrvaneAudioEffectState effect{};
    effect.sampleRate = 48000;
    effect.effectData = &data;
    std::vector<float> in = Signal(kBlock, 440.0f);
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        AudioMixerFaderProcessCallback(&effect, in.data(), out.data(), kBlock, kChannels, kChannels);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FaderAndMeterUnit);

struct PlainMeter
{
    float level = 0, levelPeak = 0, ms = 0, msPeak = 0;
    int levelHold = 0, msHold = 0;
};

inline void PlainPeak(float value, float& peak, int& hold, int holdLength, float decay)
{
    if (value > peak)
    {
        peak = value;
        hold = holdLength;
    }
    else if (hold <= 0)
        peak = peak * decay + 1e-16f;
    else
        --hold;
}

void BM_FaderAndMeterPlainLoop(benchmark::State& state)
{
    ChannelGroupData setup;
    setup.Zero();
    SetupChannelGroupData(setup, 48000);
    const float coefficient = setup.meanSquareCoefficient.load();
    const float release = setup.levelReleaseFactor.load();
    const float decay = setup.peakDecayFactor.load();
    const int hold = setup.peakHoldLength.load();
    PlainMeter meters[kChannels];
    float summary[4] = {};
    float current = 0.5f;
    const float target = 0.5f;
    std::vector<float> in = Signal(kBlock, 440.0f);
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        const float step = (target - current) / kBlock;
        for (unsigned int f = 0; f < kBlock; ++f)
        {
            const float gain = current + f * step;
            for (int c = 0; c < kChannels; ++c)
                out[f * kChannels + c] = in[f * kChannels + c] * gain;
        }
        current = target;
        for (unsigned int f = 0; f < kBlock; ++f)
        {
            float maxLevel = 0, maxLevelPeak = 0, maxMs = 0, maxMsPeak = 0;
            for (int c = 0; c < kChannels; ++c)
            {
                PlainMeter& m = meters[c];
                const float x = out[f * kChannels + c];
                m.ms += (x * x - m.ms) * coefficient + 1e-16f;
                PlainPeak(m.ms, m.msPeak, m.msHold, hold, decay);
                const float a = std::fabs(x);
                m.level = a >= m.level ? a : m.level * release + 1e-16f;
                PlainPeak(m.level, m.levelPeak, m.levelHold, hold, decay);
                maxLevel = std::max(maxLevel, m.level);
                maxLevelPeak = std::max(maxLevelPeak, m.levelPeak);
                maxMs = std::max(maxMs, m.ms);
                maxMsPeak = std::max(maxMsPeak, m.msPeak);
            }
            summary[0] = maxLevel;
            summary[1] = maxLevelPeak;
            summary[2] = maxMs;
            summary[3] = maxMsPeak;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(summary);
    }
}
BENCHMARK(BM_FaderAndMeterPlainLoop);

void BM_BlockMemcpy(benchmark::State& state)
{
    std::vector<float> in = Signal(kBlock, 440.0f);
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), in.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlockMemcpy);

// ---- Ducking ----

void BM_DuckingUnit(benchmark::State& state)
{
    OrvaneAudioEffectState effect{};
    effect.sampleRate = 48000;
    std::vector<float> side = Signal(kBlock, 220.0f);
    effect.sideChainBuffer = side.data();
    AudioMixerDuckingCreateCallback(&effect);
    AudioMixerDuckingSetParameterCallback(&effect, kDuckThreshold, -30.0f);
    AudioMixerDuckingSetParameterCallback(&effect, kDuckSidechainMix, 0.7f);
    std::vector<float> in = Signal(kBlock, 440.0f);
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        AudioMixerDuckingProcessCallback(&effect, in.data(), out.data(), kBlock, kChannels, kChannels);
        benchmark::DoNotOptimize(out.data());
    }
    AudioMixerDuckingDestroyCallback(&effect);
}
BENCHMARK(BM_DuckingUnit);

void BM_DuckingPlainLoop(benchmark::State& state)
{
    const float threshold = -30.0f, ratio = 2.0f, attackTime = 0.1f, releaseTime = 0.3f, makeup = 0.0f, knee = 10.0f,
                mix = 0.7f;
    std::vector<float> side = Signal(kBlock, 220.0f);
    std::vector<float> in = Signal(kBlock, 440.0f);
    std::vector<float> out(in.size());
    float envelope = 0.0f, gain = 0.0f;
    for (auto _ : state)
    {
        const float r = 48000.0f;
        const float attack = 1.0f - std::pow(0.01f, 1.0f / (attackTime * r * kChannels));
        const float rel = 1.0f - std::pow(0.01f, 1.0f / (releaseTime * r * kChannels));
        const float M = std::pow(10.0f, makeup * 0.05f);
        const float T = std::pow(10.0f, -0.1f * threshold);
        const float K = std::pow(10.0f, -0.1f * knee);
        const float D = knee > 0.0f ? knee : 1.0f;
        const float above = M * std::pow(10.0f, (1.0f / ratio - 1.0f) * 0.5f);
        for (size_t i = 0; i < in.size(); ++i)
        {
            const float x = in[i];
            const float d = x + (side[i] - x) * mix;
            const float p = d * d + 1e-11f;
            envelope += (p - envelope) * (p > envelope ? attack : rel) + 1e-16f;
            const float L = envelope * T;
            if (L < K)
                gain = M;
            else if (L >= 1.0f / K)
                gain = above;
            else
            {
                const float y = 10.0f * std::log10(L) + knee;
                gain = M * std::pow(10.0f, (1.0f / ratio - 1.0f) * 0.0125f * y * y / D);
            }
            out[i] = x * gain;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(gain);
    }
}
BENCHMARK(BM_DuckingPlainLoop);

// ---- Groups of voices ----

constexpr int kVoices = 32;
constexpr int kGroups = 8;
constexpr unsigned int kSecond = 48000;

FMOD::System* OpenKit()
{
    FMOD::System* system = nullptr;
    FMOD_System_Create(&system);
    audiokit::SetWorkerThreadEnabled(system, false);
    system->setOutput(FMOD_OUTPUTTYPE_MANUAL);
    system->init(256, 0, nullptr);
    return system;
}

std::vector<FMOD::Channel*> PlayVoices(FMOD::System* system)
{
    std::vector<FMOD::Channel*> channels;
    for (int v = 0; v < kVoices; ++v)
    {
        std::vector<float> samples(44100);
        for (size_t f = 0; f < samples.size(); ++f)
            samples[f] = 0.2f * std::sin(2.0f * kPi * (200.0f + 37.0f * v) * f / 44100.0f);
        std::vector<uint8_t> wav = audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, 44100, samples.data(), 44100);
        FMOD_CREATESOUNDEXINFO info;
        std::memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(wav.size());
        FMOD::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD_OPENMEMORY | FMOD_LOOP_NORMAL, &info,
                            &sound);
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        channel->setMode(FMOD_LOOP_NORMAL);
        channel->setFrequency(44100.0f * (0.8f + 0.013f * v));
        channel->setPan(-1.0f + 2.0f * v / (kVoices - 1));
        channel->setVolume(0.5f);
        channels.push_back(channel);
    }
    return channels;
}

void BM_KitFlat32Voices(benchmark::State& state)
{
    FMOD::System* system = OpenKit();
    for (FMOD::Channel* channel : PlayVoices(system))
        channel->setPaused(false);
    std::vector<float> out(kSecond * 2);
    for (auto _ : state)
    {
        system->mixManual(kSecond, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    system->release();
}
BENCHMARK(BM_KitFlat32Voices)->Unit(benchmark::kMillisecond);

void BM_Mixer8GroupsOf4Voices(benchmark::State& state)
{
    FMOD::System* system = OpenKit();
    MixerDesign design;
    design.groups.push_back({"Master", -1, 0});
    std::vector<float> values = {0.0f};
    for (int g = 1; g <= kGroups; ++g)
    {
        design.groups.push_back({"Group" + std::to_string(g), 0, static_cast<uint32_t>(g)});
        values.push_back(-1.0f * g);
    }
    design.snapshots = {{"Default", values}};
    MixerHeapAllocator allocator;
    AudioMixerConstant* constant = BuildMixerConstant(design, allocator);
    AudioMixerMemory* memory = CreateAudioMixerMemory(*constant, *system, allocator, 0, false);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    AssignOutputGroup(*constant, *memory, master);
    std::vector<FMOD::Channel*> channels = PlayVoices(system);
    for (int v = 0; v < kVoices; ++v)
    {
        channels[v]->setChannelGroup(memory->groupChannelGroups[1 + v % kGroups]);
        channels[v]->setPaused(false);
    }
    UpdateAudioMixerMemory(*constant, *memory, 0.0f, *system, 1e-6f);
    std::vector<float> out(kSecond * 2);
    for (auto _ : state)
    {
        UpdateAudioMixerMemory(*constant, *memory, 0.016f, *system, 1e-6f);
        system->mixManual(kSecond, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    DestroyAudioMixerMemory(memory, *constant, *system, allocator);
    DestroyAudioMixerConstant(constant, allocator);
    system->release();
}
BENCHMARK(BM_Mixer8GroupsOf4Voices)->Unit(benchmark::kMillisecond);
} // namespace
