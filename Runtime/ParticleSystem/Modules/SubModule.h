#pragma once
// Names the particle systems spawned from this system's particles: two each for particles
// being born, colliding and dying. Birth sub-emitters are asked here each step; collisions
// and deaths ask where they happen.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ParticleSystem;
struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

enum ParticleSystemSubType
{
    kParticleSystemSubTypeBirth = 0,
    kParticleSystemSubTypeCollision = 1,
    kParticleSystemSubTypeDeath = 2,
};

constexpr int kParticleSystemSubEmitterSlots = 6;

class SubModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE(SubModule)
    SubModule() : ParticleSystemModule(false) {}

    // Slots of that type whose reference names a live system (0 to 2); 0 for an unknown type.
    int GetSubEmitterTypeCount(int type) const;
    // Write the live systems of one type, slot 0 first, from the array's start; the rest of the
    // array is left as it was. Return how many were written.
    int GetSubEmitterPtrsBirth(ParticleSystem** out) const;
    int GetSubEmitterPtrsCollision(ParticleSystem** out) const;
    int GetSubEmitterPtrsDeath(ParticleSystem** out) const;
    // Clears all six entries, then packs the live systems of every slot from the start.
    int GetSubEmitterPtrs(ParticleSystem** out) const;

    // Records the birth sub-emissions of [first, end) for one step of dt: each living particle
    // emits over the part of the step that falls inside the child's delayed cycle.
    void Update(const ParticleSystemReadOnlyState& ro, ParticleSystemState& st, ParticleSystemParticles& ps,
                size_t first, size_t end, float dt) const;

    // Slots in stored order: birth, birth 1, collision, collision 1, death, death 1.
    PPtr<ParticleSystem> GetSlot(int slot) const { return m_SubEmitters[slot]; }
    void SetSlot(int slot, PPtr<ParticleSystem> system) { m_SubEmitters[slot] = system; }

private:
    int GetPtrsOfType(int type, ParticleSystem** out) const;

    PPtr<ParticleSystem> m_SubEmitters[kParticleSystemSubEmitterSlots];
};

template<class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    static const char* const kNames[kParticleSystemSubEmitterSlots] = {"subEmitterBirth",     "subEmitterBirth1",
                                                                       "subEmitterCollision", "subEmitterCollision1",
                                                                       "subEmitterDeath",     "subEmitterDeath1"};
    for (int i = 0; i < kParticleSystemSubEmitterSlots; ++i)
        transfer.Transfer(m_SubEmitters[i], kNames[i]);
}
