/*
 * Generates and measures float signals, and plays them through an audio system whose output comes
 * back as a buffer. A test can make a tone with Sine, load it through Kit, play it, pull blocks
 * with Mix and check them with MeasureFrequency or Rms. Sample c of frame f sits at f * channels +
 * c throughout, so the channel count passed along must match the data.
 */
#pragma once
// Test fixtures of the audio kit: generated signals, encoded with our WAV writer and the real
// Vorbis and MP3 encoders, and a software kit on manual output.
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace audiotest
{
inline std::vector<float> Sine(float frequency, int rate, size_t frames, int channels = 1, float amplitude = 0.5f)
{
    std::vector<float> out(frames * channels);
    // At 48000 frames per second 500 Hz repeats every 96 frames, so frame 24 holds the peak. All
    // channels get the same samples.
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out[f * channels + c] = amplitude * std::sin(2.0 * 3.14159265358979 * frequency * f / rate);
    return out;
}

// Upward zero crossings per second of one channel of interleaved frames.
inline double MeasureFrequency(const std::vector<float>& frames, int channels, int channel, int rate, size_t skip = 0)
{
    int crossings = 0;
    size_t count = frames.size() / channels;
    // Each frame is compared with the one before, hence skip + 1. A tone starting at zero lacks
    // its first crossing: 500 Hz over one second reads 499. There must be more than skip frames.
    for (size_t f = skip + 1; f < count; ++f)
        if (frames[(f - 1) * channels + channel] < 0.0f && frames[f * channels + channel] >= 0.0f)
            ++crossings;
    return crossings * static_cast<double>(rate) / static_cast<double>(count - skip);
}

// Root mean square of one channel from frame skip on; needs more than skip frames. A sine of
// amplitude 0.5 over whole cycles gives about 0.354.
inline double Rms(const std::vector<float>& frames, int channels, int channel, size_t skip = 0)
{
    double sum = 0;
    size_t count = frames.size() / channels;
    for (size_t f = skip; f < count; ++f)
        sum += static_cast<double>(frames[f * channels + channel]) * frames[f * channels + channel];
    return std::sqrt(sum / static_cast<double>(count - skip));
}

std::vector<uint8_t> EncodeOgg(const std::vector<float>& frames, int channels, int rate);
std::vector<uint8_t> EncodeMp3(const std::vector<float>& frames, int channels, int rate);

inline FMOD_CREATESOUNDEXINFO MemoryInfo(const std::vector<uint8_t>& bytes)
{
    FMOD_CREATESOUNDEXINFO info;
    std::memset(&info, 0, sizeof(info));
    info.cbsize = sizeof(info);
    // createSound gets a bare pointer for memory sounds, so the size has to travel here.
    info.length = static_cast<unsigned int>(bytes.size());
    return info;
}

// A software kit on manual output (or another output), its worker run by the test.
struct Kit
{
    explicit Kit(FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_MANUAL, int maxChannels = 256, int speakers = 2)
    {
        FMOD_System_Create(&system);
        audiokit::SetWorkerThreadEnabled(system, false);
        // Output and format must be set before init, as FMOD does not accept them afterwards.
        system->setOutput(output);
        system->setSoftwareFormat(48000, speakers);
        // Kept, not checked: a test that depends on init succeeding has to look at it.
        initResult = system->init(maxChannels, 0, nullptr);
    }
    ~Kit() { system->release(); }

    FMOD::Sound* FromBytes(const std::vector<uint8_t>& bytes, FMOD_MODE mode = FMOD_DEFAULT,
                           FMOD_RESULT* result = nullptr)
    {
        FMOD_CREATESOUNDEXINFO info = MemoryInfo(bytes);
        FMOD::Sound* sound = nullptr;
        FMOD_RESULT r =
            system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | FMOD_OPENMEMORY, &info, &sound);
        if (result != nullptr)
            *result = r;
        return sound;
    }
    // Wraps the samples in a float WAV held in memory; use FromBytes when the result code matters.
    FMOD::Sound* FromFloats(const std::vector<float>& frames, int channels, int rate, FMOD_MODE mode = FMOD_DEFAULT)
    {
        return FromBytes(
            audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, channels, rate, frames.data(), frames.size() / channels),
            mode);
    }
    std::vector<float> Mix(unsigned int frames, int speakers = 2)
    {
        // speakers must equal the constructor's value. With 2, Mix(1024) returns 2048 floats, and
        // index 2047 is the last frame's right sample.
        std::vector<float> out(static_cast<size_t>(frames) * speakers);
        system->mixManual(frames, out.data());
        return out;
    }

    FMOD::System* system = nullptr;
    FMOD_RESULT initResult = FMOD_OK;
};
} // namespace audiotest
