// One second of 48 kHz stereo from 32 looping mono voices (linear resampling, gain, equal-power
// pan): through the software kit's manual output, through a plain float loop doing the same
// arithmetic per voice, and through OpenAL's loopback device.
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Mixes the same 32 voices by three routes and times one second of output from each. MakeVoices
// describes every voice by its samples, its step through them, its pan and its volume; OpenKit
// turns those into playing channels, while the plain loop uses them directly. The kit benchmarks
// differ in output type and block size, and all three carry playback positions over from one
// iteration to the next.
constexpr int kRate = 48000;
constexpr int kVoices = 32;
constexpr unsigned int kFrames = 48000;
constexpr unsigned int kSourceFrames = 44100;
const float kPi = 3.14159265358979f;

struct Voice
{
    std::vector<float> samples;
    // Source frames to advance per output frame; multiplied by kRate it becomes the channel
    // frequency in OpenKit.
    double step;
    float pan;
    float volume;
};

std::vector<Voice> MakeVoices()
{
    std::vector<Voice> voices(kVoices);
    for (int v = 0; v < kVoices; ++v)
    {
        voices[v].samples.resize(kSourceFrames);
        // Each tone has a whole number of hertz, from 200 to 1347, and the buffer is exactly one
        // second long, so it ends on a full cycle and loops without a click.
        for (unsigned int f = 0; f < kSourceFrames; ++f)
            voices[v].samples[f] = 0.2f * std::sin(2.0f * kPi * (200.0f + 37.0f * v) * f / 44100.0f);
        // Runs from 0.735 for voice 0 to about 1.105 for voice 31, so some voices are slowed and
        // others sped up.
        voices[v].step = 44100.0 * (0.8 + 0.013 * v) / kRate;
        // Spreads the voices evenly from -1 for the first to 1 for the last.
        voices[v].pan = -1.0f + 2.0f * v / (kVoices - 1);
        voices[v].volume = 0.5f;
    }
    return voices;
}

// Returns null if init fails, having already released the system; otherwise the caller must
// release it.
FMOD::System* OpenKit(FMOD_OUTPUTTYPE output, const std::vector<Voice>& voices)
{
    FMOD::System* system = nullptr;
    FMOD_System_Create(&system);
    audiokit::SetWorkerThreadEnabled(system, false);
    system->setOutput(output);
    if (system->init(256, 0, nullptr) != FMOD_OK)
    {
        system->release();
        return nullptr;
    }
    for (const Voice& voice : voices)
    {
        std::vector<uint8_t> wav =
            audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, 44100, voice.samples.data(), voice.samples.size());
        FMOD_CREATESOUNDEXINFO info;
        // Fields not set below must read as zero, which stands for no special request.
        std::memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(wav.size());
        FMOD::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD_OPENMEMORY | FMOD_LOOP_NORMAL, &info,
                            &sound);
        FMOD::Channel* channel = nullptr;
        // Started paused so that no sample is mixed before frequency, pan and volume are in place.
        system->playSound(FMOD_CHANNEL_FREE, sound, true, &channel);
        channel->setMode(FMOD_LOOP_NORMAL);
        // Voice 0 gives 0.735 * 48000 = 35280 Hz.
        channel->setFrequency(static_cast<float>(voice.step * kRate));
        channel->setPan(voice.pan);
        channel->setVolume(voice.volume);
        channel->setPaused(false);
    }
    return system;
}

void BM_KitManualOutput(benchmark::State& state)
{
    std::vector<Voice> voices = MakeVoices();
    FMOD::System* system = OpenKit(FMOD_OUTPUTTYPE_MANUAL, voices);
    std::vector<float> out(kFrames * 2);
    for (auto _ : state)
    {
        system->mixManual(kFrames, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    system->release();
}
BENCHMARK(BM_KitManualOutput)->Unit(benchmark::kMillisecond);

void BM_PlainFloatLoop(benchmark::State& state)
{
    std::vector<Voice> voices = MakeVoices();
    std::vector<double> positions(kVoices, 0.0);
    std::vector<float> out(kFrames * 2);
    for (auto _ : state)
    {
        // Voices are added into the buffer, so the last iteration's sum has to be cleared first.
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v)
        {
            const Voice& voice = voices[v];
            // Maps pan -1..1 to an angle of 0..pi/2. Hard left gives gains 0.5 and 0, the centre
            // about 0.354 each; the squares always sum to the volume squared, so loudness holds
            // across the pan.
            const float angle = (voice.pan + 1.0f) * kPi * 0.25f;
            const float left = std::cos(angle) * voice.volume;
            const float right = std::sin(angle) * voice.volume;
            double position = positions[v];
            const double length = static_cast<double>(kSourceFrames);
            const float* samples = voice.samples.data();
            for (unsigned int i = 0; i < kFrames; ++i)
            {
                // One subtraction is enough because a step is far shorter than the buffer.
                // Subtracting, not resetting to 0, keeps the fraction: 44100.3 becomes 0.3. It
                // also catches a position saved past the end by the previous iteration.
                if (position >= length)
                    position -= length;
                const unsigned int index = static_cast<unsigned int>(position);
                // The last frame blends into frame 0, so the loop point is interpolated like any
                // other.
                const unsigned int next = index + 1 < kSourceFrames ? index + 1 : 0;
                const float frac = static_cast<float>(position - index);
                // At position 10.25 this is three quarters of sample 10 and one quarter of sample
                // 11.
                const float s = samples[index] + (samples[next] - samples[index]) * frac;
                out[2 * i] += s * left;
                out[2 * i + 1] += s * right;
                position += voice.step;
            }
            positions[v] = position;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainFloatLoop)->Unit(benchmark::kMillisecond);

void BM_KitLoopbackOutput(benchmark::State& state)
{
    std::vector<Voice> voices = MakeVoices();
    FMOD::System* system = OpenKit(FMOD_OUTPUTTYPE_LOOPBACK, voices);
    if (system == nullptr)
    {
        state.SkipWithError("no loopback device");
        return;
    }
    // Holds a single block that each call overwrites. Covering 48000 frames takes 47 calls, or
    // 48128 frames.
    std::vector<float> out(1024 * 2);
    for (auto _ : state)
    {
        // The loopback source queues four blocks: pull a second in blocks.
        for (unsigned int done = 0; done < kFrames; done += 1024)
            system->mixManual(1024, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    system->release();
}
BENCHMARK(BM_KitLoopbackOutput)->Unit(benchmark::kMillisecond);
} // namespace
