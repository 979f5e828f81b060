/*
 * Looks up the systems spawned at a particle's birth, collision or death, and drives the birth
 * ones each step. The lookups all go through GetPtrsOfType, which packs live references together.
 * Update instead walks the birth data held in the frame's state, pairing entry k with the particle
 * buffer's accumulator array k.
 */
#include "Runtime/ParticleSystem/Modules/SubModule.h"

#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemSubEmitters.h"

#include <algorithm>

#include "Runtime/ParticleSystem/ParticleSystem.h"

int SubModule::GetPtrsOfType(int type, ParticleSystem** out) const
{
    // Keeps the slot index inside the array: the highest type, 2, reads slots 4 and 5.
    if (type < kParticleSystemSubTypeBirth || type > kParticleSystemSubTypeDeath)
        return 0;
    int count = 0;
    for (int slot = 2 * type; slot < 2 * type + 2; ++slot)
        if (ParticleSystem* system = m_SubEmitters[slot])
        {
            // Indexed by count, not slot: if only the second slot is live, it lands in out[0]. A
            // null array just counts.
            if (out != nullptr)
                out[count] = system;
            ++count;
        }
    return count;
}

int SubModule::GetSubEmitterTypeCount(int type) const
{
    return GetPtrsOfType(type, nullptr);
}

int SubModule::GetSubEmitterPtrsBirth(ParticleSystem** out) const
{
    return GetPtrsOfType(kParticleSystemSubTypeBirth, out);
}

int SubModule::GetSubEmitterPtrsCollision(ParticleSystem** out) const
{
    return GetPtrsOfType(kParticleSystemSubTypeCollision, out);
}

int SubModule::GetSubEmitterPtrsDeath(ParticleSystem** out) const
{
    return GetPtrsOfType(kParticleSystemSubTypeDeath, out);
}

int SubModule::GetSubEmitterPtrs(ParticleSystem** out) const
{
    // The array needs room for all six entries, since the packed writes below may leave a tail
    // that must read as null.
    for (int i = 0; i < kParticleSystemSubEmitterSlots; ++i)
        out[i] = nullptr;
    int count = 0;
    for (int type = kParticleSystemSubTypeBirth; type <= kParticleSystemSubTypeDeath; ++type)
        count += GetPtrsOfType(type, out + count);
    return count;
}

void SubModule::Update(const ParticleSystemReadOnlyState& ro, ParticleSystemState& st, ParticleSystemParticles& ps,
                       size_t first, size_t end, float dt) const
{
    if (st.subEmitters == nullptr)
        return;
    std::vector<ParticleSystemSubEmitterData>& births = st.subEmitters->data[kParticleSystemSubTypeBirth];
    // The accumulators were sized at the frame's start; a buffer without them records nothing.
    const size_t count = std::min(births.size(), size_t(std::max(ps.numEmitAccumulators, 0)));
    // The negative guard on the accumulator count matters because -1 converted to size_t would be
    // huge.
    for (size_t k = 0; k < count; ++k)
    {
        ParticleSystemSubEmitterData& data = births[k];
        dynamic_array<float>& accumulators = ps.emitAccumulator[k];
        for (size_t i = first; i < end && i < accumulators.size(); ++i)
        {
            // Age in seconds: 25 percent of a 4 second life is 0.25 / 0.25 = 1.
            const float age = (ps.agePercent[i] * 0.01f) / ps.invStartLifetime[i];
            const float t = age - data.startDelay;
            // With a delay of 0.5 and a length of 5, ages from 0.5 up to but not including 5.5
            // emit.
            if (t < 0.0f || t >= data.lengthInSec)
                continue;
            ParticleSystemEmissionState emission;
            emission.m_ToEmitAccumulator = accumulators[i];
            RecordEmit(emission, data, ro, st, ps, kParticleSystemSubTypeBirth, int(k), i, t, dt, data.lengthInSec);
            // Stored back per particle and child, so the next step continues from what RecordEmit
            // left.
            accumulators[i] = emission.m_ToEmitAccumulator;
        }
    }
}
