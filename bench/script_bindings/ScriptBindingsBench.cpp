// Bulk particle access from scripts: GetParticles and SetParticles of 100,000 particles through
// the internal calls a script reaches, against a memcpy of the same 11.2 MB (the floor of any
// copy), and AnimationCurve.Evaluate through its internal call against the native curve. A
// script's PCM reader called as the audio kit calls it for one mixer period (1,024 frames at
// 48 kHz), against the period itself.
#include "Platform/Audio/AudioKit.h"
#include "Platform/Audio/SoftwareKit.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Audio/AudioClip.h"
#include "scripting-api/Particles/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace
{
// Builds one process-wide world holding a particle system, a curve and a script-fed audio stream,
// and times script entry points into it against native or plain memory work. The world's
// constructor resolves the internal calls and fills the data, so the timed loops reuse ready
// pointers and buffers. The script rows first ask the world whether its setup worked and skip with
// an error if it did not. Since the world is shared, the sample position of the sine reader
// carries on from one run to the next.
constexpr int kBenchParticles = 100000;
constexpr unsigned int kPeriodFrames = 1024;
// 1024 / 48000 s is about 21.33 ms.
constexpr double kPeriodSeconds = kPeriodFrames / 48000.0;

// Handed to InitializeObjectModel as a callback, so the particle and audio classes are registered
// as part of that call, before the constructor creates a GameObject with a ParticleSystem.
void RegisterBenchClasses()
{
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}

// A script's reader: a 1 kHz sine into the kit's buffer, counted.
struct SineReader
{
    // Fills the whole array, whatever length the caller chose. The index next runs on across
    // calls, so the sine continues without a jump at a buffer's edge; at 48 kHz a 1 kHz cycle
    // takes 48 samples, with the peak of 0.5 at sample 12.
    void Read(MonoArray* data)
    {
        ++reads;
        float* samples = reinterpret_cast<float*>(data->data.get());
        for (uintptr_t i = 0; i < data->length; ++i, ++next)
            samples[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * next / 48000.0));
    }
    uint64_t next = 0;
    int reads = 0;
};

// Owns everything the rows touch. The constructor works in order: object model, time manager,
// managed runtime, scripting manager and classes, then the particle system, the curve and the
// audio stream. Later steps use what earlier ones registered, so moving one needs care. The
// address of sine is bound into the stream's reader, so the object must stay where it was built.
struct ScriptBindingsWorld
{
    ScriptBindingsWorld()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(&RegisterBenchClasses);
        auto* time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->SetFixedDeltaTime(0.02f);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        RegisterManagedEngineAssembly();
        // The thread has to be attached to the runtime before it creates managed objects such as
        // the particle array and the curve below.
        mono_thread_attach(mono_domain_get());
        auto* manager = ORVANE_NEW(ScriptingManager, kMemManager)(kMemManager, kCreateObjectDefault);
        Object::CalculateCachedClassID(manager);
        Object::AllocateAndAssignInstanceID(manager);
        SetManagerPtrInContext(ManagerContext::kScriptingManager, manager);
        FillCommonScriptingClasses(manager->GetCommonClasses());
        // Before the class table is built, so that native clips get wrappers of the clip class.
        OrvaneEngine::AudioClip::Register();
        manager->RebuildClassIDToScriptingClass();
        FillCoreScriptingClasses();
        OrvaneEngine::ParticleSystem::Register();
        OrvaneEngine::AnimationCurve::Register();

        Orvane::GameObject& go = CreateGameObject("bench", "Transform", "ParticleSystem", nullptr);
        system = go.QueryComponent<::ParticleSystem>();
        system->AwakeFromLoad(kDefaultAwakeFromLoad);
        system->Stop();
        // The limit is raised to the full count before the particles are set, because Works()
        // accepts only a system that holds exactly kBenchParticles.
        system->SetMaxNumParticles(kBenchParticles);
        system->GetShapeModule().SetEnabled(false);
        wrapper = static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(system));
        // This one array is the source for SetParticles and the destination for GetParticles, so
        // neither timed loop has to allocate an array.
        particles = OrvaneEngine::Particle::NewArray(kBenchParticles);
        OrvaneEngine::Particle* elements = OrvaneEngine::ParticleElements(particles.Get());
        for (int i = 0; i < kBenchParticles; ++i)
        {
            // The x position repeats every 100 particles: particle 250 lies at x = 50.
            elements[i].set_position(OrvaneEngine::Vector3(static_cast<float>(i % 100), 0.0f, 0.0f));
            elements[i].set_axisOfRotation(OrvaneEngine::Vector3(0, 1, 0));
            elements[i].set_startSize(1.0f);
            elements[i].set_lifetime(5.0f);
            elements[i].set_startLifetime(5.0f);
            elements[i].set_randomSeed(static_cast<uint32_t>(i));
        }
        // Internal calls are found by their full managed name, and the template argument gives the
        // signature they are called with. It has to agree with the function bound under that name.
        // Works() checks the three pointers for null before a row uses them.
        getParticles =
            LookupInternalCall<int(OrvaneEngine::Object*, MonoArray*)>("OrvaneEngine.ParticleSystem::GetParticles");
        setParticles = LookupInternalCall<void(OrvaneEngine::Object*, MonoArray*, int)>(
            "OrvaneEngine.ParticleSystem::SetParticles");
        // Puts the particles into the system once, so that GetParticles has a full set to return
        // even if its row runs first. The count is passed as -1, as in the timed row, and Works()
        // confirms that the whole array was taken.
        setParticles(wrapper, particles.Get(), -1);

        curve = Scripting::New<OrvaneEngine::AnimationCurve>(std::vector<OrvaneEngine::Keyframe>{
            {0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.8f, 1.0f, -0.5f}, {1.0f, 0.2f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.0f, 0.0f}});
        evaluate =
            LookupInternalCall<float(OrvaneEngine::AnimationCurve*, float)>("OrvaneEngine.AnimationCurve::Evaluate");
        // The native row evaluates the curve taken from the script object, so both rows work on
        // the same four keys.
        native = curve->NativeCurve();

        // The audio kit on its manual output (the loopback of a device), a streamed clip whose
        // samples the script's reader makes, and the kit's sound of it playing.
        audio = new AudioManager(::AudioSettings(),
                                 []
                                 {
                                     FMOD::System* kit = nullptr;
                                     FMOD_System_Create(&kit);
                                     // The lambda configures the kit completely, with its worker
                                     // thread off, manual output and a stereo device, before
                                     // AudioManager receives it.
                                     audiokit::SetWorkerThreadEnabled(kit, false);
                                     kit->setOutput(FMOD_OUTPUTTYPE_MANUAL);
                                     audiokit::SetManualDevice(kit, {"Bench output"}, FMOD_SPEAKERMODE_STEREO);
                                     return kit;
                                 });
        audio->AwakeFromLoad();
        InitializeAudioModule();
        // One second of mono audio, 48,000 samples at 48 kHz, marked as streamed so that samples
        // come from the reader bound to sine.
        stream =
            OrvaneEngine::AudioClip::Create(std::string("pcm"), 48000, 1, 48000, true,
                                            OrvaneEngine::AudioClip::PCMReaderCallback::Bind<&SineReader::Read>(&sine));
        if (stream)
        {
            // A missing stream, voice or channel leaves kitSound null. ReaderWorks() tests for
            // that, so a failed audio setup skips only the PCM row and leaves the particle and
            // curve rows running.
            voice = stream->Native().AllocateChannel(false, 0);
            if (voice && voice->GetFMODChannel() != nullptr)
                voice->GetFMODChannel()->getCurrentSound(&kitSound);
        }
        // The clip is mono, so a frame is one float: 1,024 floats, or 4,096 bytes, the length
        // passed to the callback.
        period.assign(kPeriodFrames, 0.0f);
    }

    // Makes one real callback and checks both ends of it: the count shows that the reader ran, and
    // a nonzero sample shows that its data came back into period. From a start at phase zero,
    // sample 11 is 0.5 * sin(82.5 degrees), about 0.496. The call also advances the sine by the
    // samples read.
    bool ReaderWorks()
    {
        if (kitSound == nullptr)
            return false;
        const int before = sine.reads;
        ::AudioClip::ScriptPCMReadCallback(kitSound, period.data(), kPeriodFrames * sizeof(float));
        return sine.reads > before && period[11] != 0.0f;
    }

    bool Works() const
    {
        return system != nullptr && getParticles != nullptr && setParticles != nullptr && evaluate != nullptr &&
               system->GetParticleCount() == kBenchParticles;
    }

    ::ParticleSystem* system = nullptr;
    OrvaneEngine::Object* wrapper = nullptr;
    ScriptRef<MonoArray> particles;
    int (*getParticles)(OrvaneEngine::Object*, MonoArray*) = nullptr;
    void (*setParticles)(OrvaneEngine::Object*, MonoArray*, int) = nullptr;
    ScriptRef<OrvaneEngine::AnimationCurve> curve;
    float (*evaluate)(OrvaneEngine::AnimationCurve*, float) = nullptr;
    ::AnimationCurve native;
    // Kept to the end of the process with the world, as the kit's sound refers to it.
    AudioManager* audio = nullptr;
    SineReader sine;
    ScriptRef<OrvaneEngine::AudioClip> stream;
    SoundChannel voice;
    FMOD::Sound* kitSound = nullptr;
    std::vector<float> period;
};

// Built on the first call, which the rows make before their timed loops, and kept for later runs
// and rows.
ScriptBindingsWorld& World()
{
    static ScriptBindingsWorld world;
    return world;
}

void GetParticles_ScriptBinding(benchmark::State& state)
{
    ScriptBindingsWorld& w = World();
    if (!w.Works())
        return state.SkipWithError("the particle system did not take the particles");
    for (auto _ : state)
        benchmark::DoNotOptimize(w.getParticles(w.wrapper, w.particles.Get()));
    // Counts the bytes of a full particle array per iteration, as the memcpy row does, so the
    // throughputs can be compared.
    state.SetBytesProcessed(state.iterations() * kBenchParticles *
                            static_cast<int64_t>(sizeof(OrvaneEngine::Particle)));
}
BENCHMARK(GetParticles_ScriptBinding)->Unit(benchmark::kMicrosecond);

void SetParticles_ScriptBinding(benchmark::State& state)
{
    ScriptBindingsWorld& w = World();
    if (!w.Works())
        return state.SkipWithError("the particle system did not take the particles");
    for (auto _ : state)
        w.setParticles(w.wrapper, w.particles.Get(), -1);
    state.SetBytesProcessed(state.iterations() * kBenchParticles *
                            static_cast<int64_t>(sizeof(OrvaneEngine::Particle)));
}
BENCHMARK(SetParticles_ScriptBinding)->Unit(benchmark::kMicrosecond);

void Particles_MemcpyBaseline(benchmark::State& state)
{
    std::vector<unsigned char> from(kBenchParticles * sizeof(OrvaneEngine::Particle), 1);
    std::vector<unsigned char> to(from.size());
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size());
        // Makes the compiler treat the copied bytes as observed, so it cannot drop the memcpy as a
        // dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()));
}
BENCHMARK(Particles_MemcpyBaseline)->Unit(benchmark::kMicrosecond);

void CurveEvaluate_ScriptBinding(benchmark::State& state)
{
    ScriptBindingsWorld& w = World();
    if (!w.Works())
        return state.SkipWithError("the curve binding is missing");
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(w.evaluate(w.curve.Get(), t));
        // Steps through the curve's whole range, 0 to 2 s, in about 2,000 evaluations and starts
        // over, so every segment between the keys is visited. The native row uses the same steps.
        t = t < 2.0f ? t + 0.001f : 0.0f;
    }
}
BENCHMARK(CurveEvaluate_ScriptBinding);

void CurveEvaluate_NativeBaseline(benchmark::State& state)
{
    ScriptBindingsWorld& w = World();
    // Reads native, a plain member, and makes no internal call, so it has no need of the Works()
    // check.
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(w.native.Evaluate(t));
        t = t < 2.0f ? t + 0.001f : 0.0f;
    }
}
BENCHMARK(CurveEvaluate_NativeBaseline);

// The kit's read of one period from a script-fed stream: attaching to the script runtime, the
// audio module's lock, the reader's call with the module's array, and the copy out of it.
void PcmReader_ScriptCallbackPerPeriod(benchmark::State& state)
{
    ScriptBindingsWorld& w = World();
    if (!w.ReaderWorks())
        return state.SkipWithError("the stream's reader was not reached");
    for (auto _ : state)
    {
        ::AudioClip::ScriptPCMReadCallback(w.kitSound, w.period.data(), kPeriodFrames * sizeof(float));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PcmReader_ScriptCallbackPerPeriod)->Unit(benchmark::kMicrosecond);

// The period itself: the time the mixer has for it, 1,024 frames at 48 kHz.
void PcmReader_PeriodBaseline(benchmark::State& state)
{
    // Does no work: it reports the fixed period as the time of each iteration, so the callback's
    // cost can be read as a share of it.
    for (auto _ : state)
        state.SetIterationTime(kPeriodSeconds);
}
// UseManualTime makes the reported value count in place of the clock. The fixed iteration count
// spares the library its search for a suitable one.
BENCHMARK(PcmReader_PeriodBaseline)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);
} // namespace
