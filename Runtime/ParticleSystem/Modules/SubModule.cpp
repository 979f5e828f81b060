#include "Runtime/ParticleSystem/Modules/SubModule.h"

#include "Runtime/ParticleSystem/ParticleSystem.h"

int SubModule::GetPtrsOfType(int type, ParticleSystem** out) const
{
    if (type < kParticleSystemSubTypeBirth || type > kParticleSystemSubTypeDeath)
        return 0;
    int count = 0;
    for (int slot = 2 * type; slot < 2 * type + 2; ++slot)
        if (ParticleSystem* system = m_SubEmitters[slot])
        {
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
    for (int i = 0; i < kParticleSystemSubEmitterSlots; ++i)
        out[i] = nullptr;
    int count = 0;
    for (int type = kParticleSystemSubTypeBirth; type <= kParticleSystemSubTypeDeath; ++type)
        count += GetPtrsOfType(type, out + count);
    return count;
}
