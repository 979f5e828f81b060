// One voice of stereo noise mixed in 1024-frame blocks through each of the kit's built-in units
// (low-pass, high-pass, echo, reverb) on manual output, beside OpenAL Soft rendering one looping
// source through its EFX filter or effect into memory with its loopback device; the kit's and
// OpenAL's plain one-voice blocks are the floors. And the meters' time constant for four pairs
// beside std::pow, with its largest error over the meters' range.
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Runtime/Audio/AudioMeasurement.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Measures audio effects block by block, and separately the accuracy and speed of a time constant.
// KitVoice and OpenAlVoice each do all their setup in the constructor, looping the same seeded
// noise, so the timed loops only ask for the next block. The voice plays on from block to block,
// so effects keep their history between iterations. The time constant benchmarks share one table
// of inputs and measure their error against double-precision std::pow before timing starts.
constexpr unsigned int kBlock = 1024;
constexpr int kRate = 48000;

// Returns interleaved stereo, so 48000 frames give 96000 floats. The fixed seed gives both
// libraries identical input.
std::vector<float> Noise(size_t frames)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-0.4f, 0.4f);
    std::vector<float> out(frames * 2);
    for (float& v : out)
        v = value(random);
    return out;
}

// ---- The kit ----

struct KitVoice
{
    // Type 0 adds no unit and gives the plain one-voice row. Output and format are chosen before
    // init because they decide how the mixer is built, and playback starts last, once the unit is
    // in place.
    explicit KitVoice(int type)
    {
        FMOD_System_Create(&system);
        audiokit::SetWorkerThreadEnabled(system, false);
        system->setOutput(FMOD_OUTPUTTYPE_MANUAL);
        system->setSoftwareFormat(kRate, 2);
        system->init(32, 0, nullptr);
        const std::vector<float> noise = Noise(kRate);
        // The noise is wrapped as a WAV image in memory so that createSound can read its format
        // from the header. The count passed is in frames, half the number of floats.
        const std::vector<uint8_t> wav =
            audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 2, kRate, noise.data(), noise.size() / 2);
        FMOD_CREATESOUNDEXINFO info{};
        // FMOD uses cbsize to tell which layout of the structure it was given, and needs length
        // because a memory pointer does not carry its size.
        info.cbsize = sizeof(info);
        info.length = static_cast<unsigned int>(wav.size());
        system->createSound(reinterpret_cast<const char*>(wav.data()),
                            FMOD_OPENMEMORY | FMOD_CREATESAMPLE | FMOD_LOOP_NORMAL, &info, &sound);
        FMOD::ChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        if (type != 0)
        {
            system->createDSPByType(static_cast<FMOD_DSP_TYPE>(type), &dsp);
            // On the master group the unit processes the final mix, which here is the single
            // voice.
            master->addDSP(dsp, nullptr);
            // Parameters are addressed by index. For both filters index 0 is the cutoff in hertz.
            if (type == FMOD_DSP_TYPE_LOWPASS || type == FMOD_DSP_TYPE_HIGHPASS)
                dsp->setParameter(0, 2000.0f);
            // For the echo, index 0 is the delay in milliseconds: 250 ms is 12000 frames, or
            // nearly twelve blocks, so the first blocks carry no echo yet.
            if (type == FMOD_DSP_TYPE_ECHO)
                dsp->setParameter(0, 250.0f);
            if (type == FMOD_DSP_TYPE_SFXREVERB)
            {
                dsp->setParameter(1, -1000.0f); // room
                dsp->setParameter(3, 1.49f);    // decay
            }
        }
        FMOD::Channel* channel = nullptr;
        system->playSound(FMOD_CHANNEL_FREE, sound, false, &channel);
        out.resize(kBlock * 2);
    }
    ~KitVoice()
    {
        // The sound belongs to the system, so it goes first.
        sound->release();
        system->release();
    }
    FMOD::System* system = nullptr;
    FMOD::Sound* sound = nullptr;
    FMOD::DSP* dsp = nullptr;
    std::vector<float> out;
};

void BM_KitBlock(benchmark::State& state)
{
    KitVoice voice(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        voice.system->mixManual(kBlock, voice.out.data());
        benchmark::DoNotOptimize(voice.out.data());
    }
}
BENCHMARK(BM_KitBlock)
    ->ArgName("type")
    ->Arg(0)
    ->Arg(FMOD_DSP_TYPE_LOWPASS)
    ->Arg(FMOD_DSP_TYPE_HIGHPASS)
    ->Arg(FMOD_DSP_TYPE_ECHO)
    ->Arg(FMOD_DSP_TYPE_SFXREVERB);

// ---- OpenAL Soft's loopback device ----

enum OpenAlEffect
{
    // These values equal the matching FMOD_DSP_TYPE numbers, so a row here and its KitBlock
    // counterpart carry the same type argument.
    kOpenAlNone = 0,
    kOpenAlLowPass = 3,
    kOpenAlHighPass = 5,
    kOpenAlEcho = 6,
    kOpenAlReverb = 17,
};

// EFX functions are extensions and have to be looked up by name. The cast is unchecked, so F must
// be the pointer type that belongs to the name.
template<class F>
F Proc(const char* name)
{
    return reinterpret_cast<F>(alGetProcAddress(name));
}

struct OpenAlVoice
{
    explicit OpenAlVoice(int effect)
    {
        // Looked up with a null device, since this function is what creates the device.
        auto openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        device = openLoopback != nullptr ? openLoopback(nullptr) : nullptr;
        // Leaves context null, which is how the benchmark and the destructor recognise a voice
        // that was not set up.
        if (device == nullptr || render == nullptr)
            return;
        // A loopback device has no hardware to take a format from, so the context must state it.
        // Stereo float matches the buffer passed to render, and the final 0 ends the list of
        // pairs.
        const ALCint attributes[] = {
            ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, kRate, 0};
        context = alcCreateContext(device, attributes);
        // The al calls below act on the current context, so this must come before them.
        alcMakeContextCurrent(context);
        const std::vector<float> noise = Noise(kRate);
        alGenBuffers(1, &buffer);
        // The size is in bytes: 96000 floats make 384000. OpenAL copies the data, so the local
        // vector may go away afterwards.
        alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, noise.data(), static_cast<ALsizei>(noise.size() * 4), kRate);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        if (effect == kOpenAlLowPass || effect == kOpenAlHighPass)
        {
            // The type is set before the gain because it decides which parameters the filter has.
            // The source takes the filter's settings at the moment it is attached, so attaching
            // comes last.
            Proc<LPALGENFILTERS>("alGenFilters")(1, &filter);
            const bool low = effect == kOpenAlLowPass;
            Proc<LPALFILTERI>("alFilteri")(filter, AL_FILTER_TYPE, low ? AL_FILTER_LOWPASS : AL_FILTER_HIGHPASS);
            Proc<LPALFILTERF>("alFilterf")(filter, low ? AL_LOWPASS_GAINHF : AL_HIGHPASS_GAINLF, 0.3f);
            alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(filter));
        }
        else if (effect == kOpenAlEcho || effect == kOpenAlReverb)
        {
            Proc<LPALGENEFFECTS>("alGenEffects")(1, &effectId);
            Proc<LPALEFFECTI>("alEffecti")(effectId, AL_EFFECT_TYPE,
                                           effect == kOpenAlEcho ? AL_EFFECT_ECHO : AL_EFFECT_REVERB);
            // An effect is heard only through a slot. The slot takes over the effect's settings
            // when it is loaded, and the source then feeds it through send 0, unfiltered, beside
            // its normal dry output.
            Proc<LPALGENAUXILIARYEFFECTSLOTS>("alGenAuxiliaryEffectSlots")(1, &slot);
            Proc<LPALAUXILIARYEFFECTSLOTI>("alAuxiliaryEffectSloti")(slot, AL_EFFECTSLOT_EFFECT,
                                                                     static_cast<ALint>(effectId));
            alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slot), 0, AL_FILTER_NULL);
        }
        alSourcePlay(source);
        out.resize(kBlock * 2);
    }
    ~OpenAlVoice()
    {
        // Without a context no AL objects were made.
        if (context == nullptr)
            return;
        // Users go before what they use: the source before its buffer and slot, the slot before
        // its effect. OpenAL refuses to delete a buffer still attached to a source, and a device
        // cannot be closed while it has a context.
        alSourceStop(source);
        alDeleteSources(1, &source);
        alDeleteBuffers(1, &buffer);
        if (slot != 0)
            Proc<LPALDELETEAUXILIARYEFFECTSLOTS>("alDeleteAuxiliaryEffectSlots")(1, &slot);
        if (effectId != 0)
            Proc<LPALDELETEEFFECTS>("alDeleteEffects")(1, &effectId);
        if (filter != 0)
            Proc<LPALDELETEFILTERS>("alDeleteFilters")(1, &filter);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    // OpenAL never hands out 0 as the name of a generated object, so 0 marks one that was not
    // created.
    ALuint buffer = 0, source = 0, filter = 0, effectId = 0, slot = 0;
    std::vector<float> out;
};

void BM_OpenAlBlock(benchmark::State& state)
{
    OpenAlVoice voice(static_cast<int>(state.range(0)));
    if (voice.context == nullptr)
    {
        state.SkipWithError("OpenAL has no loopback device here");
        return;
    }
    for (auto _ : state)
    {
        // The count is in frames, so 1024 fills all 2048 floats of out.
        voice.render(voice.device, voice.out.data(), kBlock);
        benchmark::DoNotOptimize(voice.out.data());
    }
}
BENCHMARK(BM_OpenAlBlock)
    ->ArgName("type")
    ->Arg(kOpenAlNone)
    ->Arg(kOpenAlLowPass)
    ->Arg(kOpenAlHighPass)
    ->Arg(kOpenAlEcho)
    ->Arg(kOpenAlReverb);

// ---- The time constant ----

std::vector<float> Accuracies()
{
    // Runs from 0.5 to about 0.9985. Staying below 1 keeps the base of the power, 1 - accuracy,
    // above zero.
    std::vector<float> out(1024);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 0.5f + 0.499f * static_cast<float>(i) / out.size();
    return out;
}

std::vector<float> Lengths()
{
    // Runs from 10 to about 79932. It rises together with Accuracies, so the tests pair low
    // accuracy with short lengths and high with long ones.
    std::vector<float> out(1024);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 10.0f + 80000.0f * static_cast<float>(i) / out.size();
    return out;
}

void BM_TimeConstant4(benchmark::State& state)
{
    const std::vector<float> accuracy = Accuracies(), length = Lengths();
    std::vector<float> out(accuracy.size());
    double worst = 0.0;
    // Each call reads and writes four entries. The table size of 1024 divides by four, so the last
    // call starts at 1020 and stays inside.
    for (size_t i = 0; i < out.size(); i += 4)
        AudioMeasurement_GetTimeConstants4(&accuracy[i], &length[i], &out[i]);
    // The reference is 1 - (1 - accuracy)^(1 / length) in double. The first pair, 0.5 and 10,
    // gives about 0.067.
    for (size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, std::fabs(out[i] - (1.0 - std::pow(1.0 - accuracy[i], 1.0 / length[i]))));
    for (auto _ : state)
    {
        for (size_t i = 0; i < out.size(); i += 4)
            AudioMeasurement_GetTimeConstants4(&accuracy[i], &length[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["max_abs_error"] = worst;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_TimeConstant4);

void BM_TimeConstantStdPow(benchmark::State& state)
{
    const std::vector<float> accuracy = Accuracies(), length = Lengths();
    std::vector<float> out(accuracy.size());
    double worst = 0.0;
    // The same formula in float. For long lengths the power lies close to 1 and the subtraction
    // drops digits: the last pair gives about 0.00008, while floats just below 1 are about
    // 0.00000006 apart. The error counter therefore is not zero even for std::pow.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = 1.0f - std::pow(1.0f - accuracy[i], 1.0f / length[i]);
    for (size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, std::fabs(out[i] - (1.0 - std::pow(1.0 - accuracy[i], 1.0 / length[i]))));
    for (auto _ : state)
    {
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = 1.0f - std::pow(1.0f - accuracy[i], 1.0f / length[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["max_abs_error"] = worst;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_TimeConstantStdPow);
} // namespace
