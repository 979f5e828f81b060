// A particle system's frame through its own calls against what the same work costs written
// plainly: 100,000 particles stepped under gravity (the step alone, and the whole frame with its
// bounds) against an Eigen array loop (and a memcpy of the streams the step touches, the memory
// limit); 10,000 particles emitted from a cone per step against a plain structure-of-arrays fill with the same draws;
// and BeginUpdateAll with SyncJobs for 200 small systems against scheduling and completing 200 empty jobs.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemIntegrate.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Utilities/Rand.h"

#include <Eigen/Core>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr int kStepParticles = 100000;
constexpr int kEmitParticles = 10000;
constexpr int kSmallSystems = 200;
constexpr float kDt = 0.02f;

struct ParticleWorld
{
    ParticleWorld()
    {
        InitializeObjectModel(
            []
            {
                RegisterClass_ParticleSystem();
                RegisterClass_ParticleSystemRenderer();
            });
        time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->SetFixedDeltaTime(kDt);
        time->ResetTime(true);
        time->SetTimeScale(1.0f);
        time->SetCaptureFramerate(50);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        CreateJobSystem(2);
    }
    TimeManager* time = nullptr;
    QualitySettings* quality = nullptr;
};

ParticleWorld& World()
{
    static ParticleWorld s_World;
    return s_World;
}

// A stopped system on its own game object, then playing with the given settings.
ParticleSystem& NewSystem(float rate, float lifetime, float gravity, int maxParticles)
{
    World();
    Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
    ps.Pause();
    ps.Stop();
    ps.SetRandomSeed(3);
    ps.SetEmissionRate(rate);
    ps.SetStartLifeTime(lifetime);
    ps.SetGravityModifier(gravity);
    ps.SetMaxNumParticles(maxParticles);
    // Looping, so a long run keeps emitting past the cycle's end.
    ps.SetLoop(true);
    ps.GetState().playing = true;
    ps.GetState().needRestart = false;
    ps.GetState().stopEmitting = false;
    return ps;
}

// ---- 100,000 particles stepped under gravity ----

// A playing system of 100,000 young particles under gravity, no emission.
ParticleSystem& FallingSystem()
{
    ParticleSystem& ps = NewSystem(0.0f, 1e5f, 1.0f, kStepParticles);
    ps.GetEmissionModule().SetEnabled(false);
    ParticleSystemParticles& p = ps.GetParticles();
    p.array_resize(kStepParticles);
    Rand rand(1);
    for (int i = 0; i < kStepParticles; ++i)
    {
        p.position[i] = Vector3f{rand.GetFloat(), rand.GetFloat(), rand.GetFloat()};
        p.velocity[i] = Vector3f{rand.GetFloat(), 5.0f, rand.GetFloat()};
        p.animatedVelocity[i] = Vector3f(0, 0, 0);
        p.agePercent[i] = 0.0f;
        p.invStartLifetime[i] = 1e-5f;
        p.size[i] = 1.0f;
    }
    return ps;
}

// The step itself: the modules before the integration, the integration and the ones after it.
// One frame first sets the system's matrices, which its gravity is taken through.
void BM_StepSystem(benchmark::State& state)
{
    ParticleSystem& ps = FallingSystem();
    ParticleSystemParticles& p = ps.GetParticles();
    ParticleSystem::Update(ps, kDt, false, false, 0);
    for (auto _ : state)
    {
        UpdateModulesIncremental(ps, p, 0, kDt);
        benchmark::DoNotOptimize(p.position.data());
    }
    state.SetItemsProcessed(state.iterations() * kStepParticles);
    DestroyObjectHighLevel(&ps.GetGameObject());
}
BENCHMARK(BM_StepSystem)->Unit(benchmark::kMicrosecond);

// The whole frame of the same system, as a reported row: the step above plus the frame's
// matrices, time stepping and the bounds over every particle's position.
void BM_StepSystemFrame(benchmark::State& state)
{
    ParticleSystem& ps = FallingSystem();
    ParticleSystemParticles& p = ps.GetParticles();
    for (auto _ : state)
    {
        ParticleSystem::Update(ps, kDt, false, false, 0);
        benchmark::DoNotOptimize(p.position.data());
    }
    state.SetItemsProcessed(state.iterations() * kStepParticles);
    DestroyObjectHighLevel(&ps.GetGameObject());
}
BENCHMARK(BM_StepSystemFrame)->Unit(benchmark::kMicrosecond);

// The same step written as array expressions: gravity into velocity, age, position.
void BM_StepEigenBaseline(benchmark::State& state)
{
    Eigen::ArrayXf px = Eigen::ArrayXf::Random(kStepParticles), py = px, pz = px;
    Eigen::ArrayXf vx = Eigen::ArrayXf::Random(kStepParticles), vy = Eigen::ArrayXf::Constant(kStepParticles, 5.0f),
                   vz = vx;
    Eigen::ArrayXf ax = Eigen::ArrayXf::Zero(kStepParticles), ay = ax, az = ax;
    Eigen::ArrayXf age = Eigen::ArrayXf::Zero(kStepParticles);
    const Eigen::ArrayXf inv = Eigen::ArrayXf::Constant(kStepParticles, 1e-5f);
    const float g = -9.81f * kDt;
    for (auto _ : state)
    {
        vy += g;
        age += (kDt * 100.0f) * inv;
        benchmark::DoNotOptimize((age > 100.0f).any());
        px += kDt * (vx + ax);
        py += kDt * (vy + ay);
        pz += kDt * (vz + az);
        benchmark::DoNotOptimize(px.data());
    }
    state.SetItemsProcessed(state.iterations() * kStepParticles);
}
BENCHMARK(BM_StepEigenBaseline)->Unit(benchmark::kMicrosecond);

// The limit: copying the streams the step reads and writes once (position, velocity, animated
// velocity, age, inverse lifetime: 44 bytes a particle).
void BM_StepMemcpyLimit(benchmark::State& state)
{
    const size_t bytes = size_t(kStepParticles) * 44;
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_StepMemcpyLimit)->Unit(benchmark::kMicrosecond);

// ---- 10,000 particles emitted from a cone per step ----

void BM_EmitCone(benchmark::State& state)
{
    // 10,000 in a step of 0.02 s.
    ParticleSystem& ps = NewSystem(float(kEmitParticles) / kDt, 100.0f, 0.0f, kEmitParticles);
    for (auto _ : state)
    {
        ps.GetParticles().array_resize(0);
        ParticleSystem::Update(ps, kDt, false, false, 0);
        benchmark::DoNotOptimize(ps.GetParticles().position.data());
    }
    state.SetItemsProcessed(state.iterations() * kEmitParticles);
    DestroyObjectHighLevel(&ps.GetGameObject());
}
BENCHMARK(BM_EmitCone)->Unit(benchmark::kMicrosecond);

// The same draws into plain arrays: colour, size, lifetime and rotation words and a seed, then a
// point on the cone's base disc and its direction.
void BM_EmitConeBaseline(benchmark::State& state)
{
    std::vector<Vector3f> position(kEmitParticles), velocity(kEmitParticles);
    std::vector<float> size(kEmitParticles), life(kEmitParticles), rotation(kEmitParticles);
    std::vector<uint32_t> seed(kEmitParticles), color(kEmitParticles);
    Rand rand(3);
    const float angle = 25.0f / 360.0f * 6.2831853f, radius = 1.0f;
    const float s = std::sin(angle), c = std::cos(angle);
    for (auto _ : state)
    {
        for (int i = 0; i < kEmitParticles; ++i)
        {
            color[i] = rand.Get();
            size[i] = 1.0f + 0.0f * float(rand.Get() & 0x7FFFFFu);
            life[i] = 1.0f / (100.0f + 0.0f * float(rand.Get() & 0x7FFFFFu));
            rotation[i] = float(rand.Get() & 0x7FFFFFu) * 1.1920930376e-07f;
            seed[i] = rand.Get();
            const float phi = 6.2831853f * rand.GetFloat();
            const float r = radius * std::sqrt(rand.GetFloat());
            const Vector3f onDisc(std::cos(phi) * r, std::sin(phi) * r, 0.0f);
            position[i] = onDisc;
            const Vector3f dir(std::cos(phi) * s * r, std::sin(phi) * s * r, c);
            velocity[i] = 5.0f * dir;
        }
        benchmark::DoNotOptimize(position.data());
        benchmark::DoNotOptimize(velocity.data());
    }
    state.SetItemsProcessed(state.iterations() * kEmitParticles);
}
BENCHMARK(BM_EmitConeBaseline)->Unit(benchmark::kMicrosecond);

// ---- the frame of 200 small systems ----

// BeginUpdateAll and SyncJobs, as far as the frame's jobs run: the clock's advance and
// EndUpdateAll, which the next frame needs, are left out of the time. Both rows time their
// iterations themselves, with the same clock.
void BM_FrameSmallSystems(benchmark::State& state)
{
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < kSmallSystems; ++i)
    {
        ParticleSystem& ps = NewSystem(10.0f, 1.0f, 0.0f, 100);
        ps.Play();
        systems.push_back(&ps);
    }
    for (auto _ : state)
    {
        World().time->Update();
        const auto begin = std::chrono::steady_clock::now();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::SyncJobs();
        const auto end = std::chrono::steady_clock::now();
        ParticleSystem::EndUpdateAll();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    state.SetItemsProcessed(state.iterations() * kSmallSystems);
    for (ParticleSystem* ps : systems)
        DestroyObjectHighLevel(&ps->GetGameObject());
}
BENCHMARK(BM_FrameSmallSystems)->UseManualTime()->Unit(benchmark::kMicrosecond);

void EmptyJob(void*) {}

void BM_FrameEmptyJobsBaseline(benchmark::State& state)
{
    World();
    std::vector<Job> jobs(kSmallSystems, Job{&EmptyJob, nullptr});
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        JobFence fence;
        ScheduleDifferentJobsConcurrent(fence, jobs.data(), kSmallSystems);
        CompleteFenceInternal(fence);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    state.SetItemsProcessed(state.iterations() * kSmallSystems);
}
BENCHMARK(BM_FrameEmptyJobsBaseline)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace
