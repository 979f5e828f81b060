// A particle system's main settings and core modules read from outside bytes (current and old
// layouts, streamed and checked reads) must load clamped and then emit, place and age particles
// without a NaN age surviving, a count past the particle limit or work without bound.
// Input: one selector byte (0 streamed, 1 checked against today's layout, 2 checked against the
// old layout; 3 streamed and 4 checked for the modules stored after emission), then the bytes.
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemStoredForms.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
using particle_stored_forms::CoreSettings;
using particle_stored_forms::Version1Settings;

void ParticleSystemFuzzCheck(bool ok)
{
    if (!ok)
        __builtin_trap();
}

template<class Layout, class Settings>
void ReadParticleSystemChecked(const dynamic_array<uint8_t>& bytes, Settings& settings)
{
    Layout layout;
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &layout, int(sizeof(layout)));
    proxy.Transfer(layout, "Base");
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0);
    cache.InitRead(cacher, 0, bytes.size());
    reader.TransferWithTypeString(settings, "Base", "ParticleSystem");
    cache.End();
}

template<class Settings>
void ReadParticleSystemStreamed(const dynamic_array<uint8_t>& bytes, Settings& settings)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    reader.Transfer(settings, "Base");
    cache.End();
}

// What the later modules' consistency rules promise whatever was stored.
void CheckModuleSettings(particle_stored_forms::ModuleSettings& m)
{
    const UVModule& uv = m.uv;
    ParticleSystemFuzzCheck(uv.GetTilesX() >= 1 && uv.GetTilesY() >= 1);
    ParticleSystemFuzzCheck(uv.GetRowIndex() >= 0 && uv.GetRowIndex() < uv.GetTilesY());
    ParticleSystemFuzzCheck(uv.GetAnimationType() == 0 || uv.GetAnimationType() == 1);
    ParticleSystemFuzzCheck(std::isfinite(uv.GetCycles()) && uv.GetCycles() >= 1.0f);
    ParticleSystemFuzzCheck(uv.GetCycles() == std::trunc(uv.GetCycles()));
    const float frame = m.uv.GetFrameOverTime().GetScalar();
    ParticleSystemFuzzCheck(frame >= 0.0f && frame <= 1.0f);
    ParticleSystemFuzzCheck(m.clampVelocity.GetDampen() >= 0.0f && m.clampVelocity.GetDampen() <= 1.0f);
    for (MinMaxCurve* limit : {&m.clampVelocity.GetXCurve(), &m.clampVelocity.GetYCurve(), &m.clampVelocity.GetZCurve(),
                               &m.clampVelocity.GetMagnitude()})
        ParticleSystemFuzzCheck(limit->GetScalar() >= 0.0f);
    for (const Vector2f* range : {&m.sizeBySpeed.GetRange(), &m.colorBySpeed.GetRange(), &m.rotationBySpeed.GetRange()})
        ParticleSystemFuzzCheck(std::isfinite(range->x) && std::isfinite(range->y) && range->x < range->y);
}

// Thirty frames of emission, placement, gravity and ageing, as the step drives the modules.
void SimulateCoreModules(CoreSettings& s)
{
    ParticleSystemState state;
    s.initial.ResetSeed(s.state);
    s.shape.ResetSeed(s.state);
    s.emission.ResetSeed(s.state);
    ParticleSystemParticles ps;
    const size_t limit = size_t(std::min(s.initial.GetMaxNumParticles(), 50000));
    const Matrix4x4f matrix;
    float t = 0.0f;
    for (int frame = 0; frame < 30; ++frame)
    {
        const float dt = 1.0f / 30.0f;
        const float t1 = std::fmod(t + dt, s.state.lengthInSec);
        size_t amount = 0, continuous = 0;
        EmissionModule::Emit(state.emissionState, amount, continuous, s.emission.GetRandom(),
                             s.emission.GetEmissionData(), Vector3f(0, 1, 0), t, t1, dt, s.state.lengthInSec);
        ParticleSystemFuzzCheck(continuous <= amount);
        const size_t from = ps.array_size();
        const size_t count = std::min(from + amount, limit);
        if (count > from)
        {
            ps.array_resize(count);
            s.initial.Start(s.state, state, ps, matrix, from, t1);
            s.shape.Start(s.state, state, ps, matrix, from, t1, true);
        }
        s.initial.Update(s.state, state, ps, 0, ps.array_size(), dt, false);
        size_t alive = ps.array_size();
        for (size_t i = 0; i < alive;)
        {
            ps.agePercent[i] += dt * ps.invStartLifetime[i] * 100.0f;
            ParticleSystemFuzzCheck(!std::isnan(ps.agePercent[i]));
            if (ps.agePercent[i] > 100.0f)
                ps.element_assign(i, --alive);
            else
                ++i;
        }
        ps.array_resize(alive);
        ParticleSystemFuzzCheck(ps.array_size() <= limit);
        t = t1;
    }
    MinMaxAABB bounds;
    s.shape.CalculateProceduralBounds(bounds, state.emitterScale, Vector2f(0.0f, 5.0f));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    if (data[0] % 5 >= 3)
    {
        particle_stored_forms::ModuleSettings modules;
        if (data[0] % 5 == 3)
            ReadParticleSystemStreamed(bytes, modules);
        else
            ReadParticleSystemChecked<particle_stored_forms::ModuleSettings>(bytes, modules);
        CheckModuleSettings(modules);
        return 0;
    }
    CoreSettings settings;
    if (data[0] % 5 == 0)
        ReadParticleSystemStreamed(bytes, settings);
    else if (data[0] % 5 == 1)
        ReadParticleSystemChecked<CoreSettings>(bytes, settings);
    else
        ReadParticleSystemChecked<Version1Settings>(bytes, settings);
    ParticleSystemFuzzCheck(settings.state.lengthInSec >= 0.1f && settings.state.lengthInSec <= 100000.0f);
    ParticleSystemFuzzCheck(settings.state.speed >= 0.0f);
    SimulateCoreModules(settings);
    return 0;
}
