// Particle records handed in by scripts carry any bits: NaN, infinities, zero and negative
// lifetimes. Adding, overwriting and reading them back must keep every stream aligned, and no
// particle may come out of ten steps of ageing with a NaN age (it would never die).
// Input: one byte of optional streams, one byte of particles already present, then 112-byte
// records.
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ParticleRecordsFuzz
{
void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// What the simulation step does to ages: advance, then kill by moving the last particle in.
void Age(ParticleSystemParticles& ps, float dt)
{
    for (size_t i = 0; i < ps.array_size(); ++i)
        ps.agePercent[i] += dt * ps.invStartLifetime[i] * 100.0f;
    size_t count = ps.array_size();
    for (size_t i = 0; i < count;)
    {
        Check(!std::isnan(ps.agePercent[i]));
        if (ps.agePercent[i] > 100.0f)
        {
            ps.element_assign(i, count - 1);
            --count;
        }
        else
            ++i;
    }
    ps.array_resize(count);
    Check(ps.CheckConsistency());
}
} // namespace ParticleRecordsFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace ParticleRecordsFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ParticleRecordsFuzz;
    if (size < 2)
        return 0;
    const uint8_t streams = data[0];
    const size_t existing = data[1] % 70;
    std::vector<ParticleSystemParticle> records((size - 2) / sizeof(ParticleSystemParticle));
    if (records.size() > 256)
        records.resize(256);
    if (!records.empty())
        std::memcpy(records.data(), data + 2, records.size() * sizeof(ParticleSystemParticle));

    ParticleSystemParticles ps;
    if (streams & 1)
        ps.SetUsesInitialVelocity();
    if (streams & 2)
        ps.SetUses3DRotation();
    if (streams & 4)
        ps.SetUsesRotationalSpeed();
    if (streams & 8)
        ps.SetUsesAxisOfRotation();
    ps.SetUsesEmitAccumulator((streams >> 4) & 3);
    ps.array_resize(existing);
    for (size_t i = 0; i < existing; ++i)
    {
        ps.position[i] = Vector3f();
        ps.agePercent[i] = 0.0f;
        ps.invStartLifetime[i] = 1.0f;
    }
    ps.AddParticles(records.data(), records.size(), Vector3f(1.0f, 2.0f, 3.0f));
    Check(ps.array_size() == existing + records.size());
    Check(ps.CheckConsistency());
    for (int step = 0; step < 5; ++step)
        Age(ps, 0.02f);

    // The scripts' overwrite needs the axis and both accumulators.
    ParticleSystemParticles copy;
    copy.SetUsesAxisOfRotation();
    copy.SetUsesEmitAccumulator(2);
    if (streams & 0x40)
        copy.SetUses3DRotation();
    if (streams & 0x80)
        copy.SetUsesRotationalSpeed();
    copy.array_resize(records.size());
    copy.CopyFromArrayAOS(records.data(), records.size());
    std::vector<ParticleSystemParticle> back(copy.array_size());
    copy.CopyToArrayAOS(back.data(), back.size());
    for (int step = 0; step < 5; ++step)
        Age(copy, 0.02f);
    std::vector<ParticleSystemParticle> survivors(ps.array_size());
    ps.CopyToArrayAOS(survivors.data(), survivors.size());
    return 0;
}
