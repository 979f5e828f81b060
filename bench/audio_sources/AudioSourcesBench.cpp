// 32 looping mono 3D sources around a moving listener, 1024 stereo frames at 48 kHz per block:
// through the engine (the audio manager's update of every source, the kit's rolloff callbacks,
// the software kit's mix on manual output) and through OpenAL Soft's loopback device with the
// same sources placed as AL sources; a memcpy of the sources' block of samples is the floor.
// The update and the mix are also timed apart. Then 512 sources' four distance curves per frame
// beside raw AnimationCurve::Evaluate.
#include "Platform/Audio/AudioDecoders.h"
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Platform/Audio/Testing/ManualSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kSources = 32;
constexpr unsigned int kBlock = 1024;
constexpr unsigned int kClipFrames = 48000;
const float kPi = 3.14159265358979f;

std::vector<float> Tone(int index)
{
    std::vector<float> samples(kClipFrames);
    for (unsigned int f = 0; f < kClipFrames; ++f)
        samples[f] = 0.2f * std::sin(2.0f * kPi * (200.0f + 37.0f * index) * f / kRate);
    return samples;
}

Vector3f Place(int index)
{
    const float angle = 2.0f * kPi * index / kSources;
    const float radius = 1.0f + 0.5f * index;
    return Vector3f(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
}

// ---- The engine ----

void RegisterAudio()
{
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}

struct EngineScene
{
    EngineScene()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(&RegisterAudio);
        manager = new AudioManager(AudioSettings(), &audiokit::CreateManualSystem);
        manager->AwakeFromLoad();
        ear = CreateGameObject("ear", "Transform", "AudioListener", nullptr).QueryComponentTransform();
        for (int i = 0; i < kSources; ++i)
        {
            const std::vector<float> tone = Tone(i);
            const std::vector<uint8_t> wav =
                audiokit::WriteWav(FMOD_SOUND_FORMAT_PCMFLOAT, 1, kRate, tone.data(), tone.size());
            char path[] = "/tmp/orvane-bench-source-XXXXXX";
            const int fd = mkstemp(path);
            if (fd < 0 || write(fd, wav.data(), wav.size()) != static_cast<ssize_t>(wav.size()))
                std::abort();
            close(fd);
            auto* clip =
                static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            clip->m_Channels = 1;
            clip->m_Frequency = kRate;
            clip->m_Length = 1.0f;
            clip->m_Resource.m_Source = path;
            clip->m_Resource.m_Size = wav.size();
            clip->AwakeFromLoad(kDefaultAwakeFromLoad);
            unlink(path);
            Orvane::GameObject& go = CreateGameObject("source", "Transform", "AudioSource", nullptr);
            go.GetComponentTransform().SetPosition(Place(i));
            auto* source = go.QueryComponent<AudioSource>();
            source->SetAudioClip(clip);
            source->SetSpatialBlendMix(1.0f);
            source->SetLoop(true);
            source->Play();
        }
        manager->Update();
        out.resize(kBlock * 2);
    }
    AudioManager* manager = nullptr;
    Transform* ear = nullptr;
    std::vector<float> out;
};

EngineScene& Engine()
{
    static EngineScene scene;
    return scene;
}

void BM_EngineSources(benchmark::State& state)
{
    EngineScene& scene = Engine();
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 0.01f;
        scene.ear->SetPosition(Vector3f(std::sin(t), 0.0f, std::cos(t)));
        scene.manager->Update();
        scene.manager->GetFMODSystem()->mixManual(kBlock, scene.out.data());
        benchmark::DoNotOptimize(scene.out.data());
    }
}
BENCHMARK(BM_EngineSources)->Unit(benchmark::kMicrosecond);

// The two halves of a block apart: the manager's update of the sources, and the kit's mix.
void BM_EngineSourcesUpdate(benchmark::State& state)
{
    EngineScene& scene = Engine();
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 0.01f;
        scene.ear->SetPosition(Vector3f(std::sin(t), 0.0f, std::cos(t)));
        scene.manager->Update();
    }
}
BENCHMARK(BM_EngineSourcesUpdate)->Unit(benchmark::kMicrosecond);

void BM_EngineSourcesMix(benchmark::State& state)
{
    EngineScene& scene = Engine();
    for (auto _ : state)
    {
        scene.manager->GetFMODSystem()->mixManual(kBlock, scene.out.data());
        benchmark::DoNotOptimize(scene.out.data());
    }
}
BENCHMARK(BM_EngineSourcesMix)->Unit(benchmark::kMicrosecond);

// ---- OpenAL Soft ----

struct OpenAlScene
{
    OpenAlScene()
    {
        auto open =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        device = open != nullptr ? open(nullptr) : nullptr;
        if (device == nullptr || render == nullptr)
            return;
        const ALCint attributes[] = {
            ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, kRate, 0};
        context = alcCreateContext(device, attributes);
        alcMakeContextCurrent(context);
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        buffers.resize(kSources);
        sources.resize(kSources);
        alGenBuffers(kSources, buffers.data());
        alGenSources(kSources, sources.data());
        for (int i = 0; i < kSources; ++i)
        {
            const std::vector<float> tone = Tone(i);
            alBufferData(buffers[i], AL_FORMAT_MONO_FLOAT32, tone.data(), static_cast<ALsizei>(tone.size() * 4), kRate);
            alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffers[i]));
            alSourcei(sources[i], AL_LOOPING, AL_TRUE);
            const Vector3f p = Place(i);
            alSource3f(sources[i], AL_POSITION, p.x, p.y, p.z);
            alSourcef(sources[i], AL_REFERENCE_DISTANCE, 1.0f);
            alSourcef(sources[i], AL_MAX_DISTANCE, 500.0f);
            alSourcePlay(sources[i]);
        }
        out.resize(kBlock * 2);
    }
    ~OpenAlScene()
    {
        if (context == nullptr)
            return;
        alDeleteSources(kSources, sources.data());
        alDeleteBuffers(kSources, buffers.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    std::vector<ALuint> buffers, sources;
    std::vector<float> out;
};

void BM_OpenAlSources(benchmark::State& state)
{
    OpenAlScene scene;
    if (scene.context == nullptr)
    {
        state.SkipWithError("OpenAL has no loopback device here");
        return;
    }
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 0.01f;
        alListener3f(AL_POSITION, std::sin(t), 0.0f, std::cos(t));
        scene.render(scene.device, scene.out.data(), kBlock);
        benchmark::DoNotOptimize(scene.out.data());
    }
}
BENCHMARK(BM_OpenAlSources)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFloor(benchmark::State& state)
{
    std::vector<float> in(static_cast<size_t>(kSources) * kBlock, 0.25f);
    std::vector<float> out(in.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), in.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MemcpyFloor)->Unit(benchmark::kMicrosecond);

// ---- Curves ----

constexpr int kCurveSources = 512;

AnimationCurve FourKeys(float start, float end)
{
    AnimationCurve curve;
    curve.AddKey(AnimationCurve::Keyframe(0.0f, start));
    curve.AddKey(AnimationCurve::Keyframe(0.3f, 0.6f * start + 0.4f * end));
    curve.AddKey(AnimationCurve::Keyframe(0.7f, 0.2f * start + 0.8f * end));
    curve.AddKey(AnimationCurve::Keyframe(1.0f, end));
    return curve;
}

void BM_SourceCurves(benchmark::State& state)
{
    EngineScene& scene = Engine();
    (void)scene;
    std::vector<AudioSource*> sources;
    for (int i = 0; i < kCurveSources; ++i)
    {
        auto* source =
            static_cast<AudioSource*>(Object::Produce(AudioSource::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        source->Reset();
        source->SetRolloffMode(AudioSource::kRolloffCustom);
        source->SetCustomRolloffCurve(FourKeys(1.0f, 0.0f));
        source->SetCustomSpatialBlendCurve(FourKeys(0.0f, 1.0f));
        source->SetCustomSpreadCurve(FourKeys(0.0f, 0.5f));
        source->SetCustomReverbZoneMixCurve(FourKeys(1.0f, 0.2f));
        sources.push_back(source);
    }
    float sum = 0.0f;
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 0.37f;
        for (int i = 0; i < kCurveSources; ++i)
        {
            AudioSource& source = *sources[i];
            const float distance = std::fmod(t + 0.9f * i, 500.0f);
            sum += source.EvaluateAttenuationCurve(distance);
            sum += source.EvaluateCurve(source.GetCustomSpatialBlendCurve(), distance);
            sum += source.EvaluateCurve(source.GetCustomSpreadCurve(), distance);
            sum += source.EvaluateCurve(source.GetCustomReverbZoneMixCurve(), distance);
        }
        benchmark::DoNotOptimize(sum);
    }
    for (AudioSource* source : sources)
        delete_object_internal(source);
}
BENCHMARK(BM_SourceCurves)->Unit(benchmark::kMicrosecond);

void BM_RawCurves(benchmark::State& state)
{
    std::vector<AnimationCurve> curves;
    for (int i = 0; i < kCurveSources; ++i)
    {
        curves.push_back(FourKeys(1.0f, 0.0f));
        curves.push_back(FourKeys(0.0f, 1.0f));
        curves.push_back(FourKeys(0.0f, 0.5f));
        curves.push_back(FourKeys(1.0f, 0.2f));
    }
    float sum = 0.0f;
    float t = 0.0f;
    for (auto _ : state)
    {
        t += 0.37f;
        for (int i = 0; i < kCurveSources; ++i)
        {
            const float time = std::fmod(t + 0.9f * i, 500.0f) / 500.0f;
            for (int c = 0; c < 4; ++c)
                sum += curves[static_cast<size_t>(i) * 4 + c].Evaluate(time);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RawCurves)->Unit(benchmark::kMicrosecond);
} // namespace
