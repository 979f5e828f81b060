#pragma once
// External forces: the scene's wind zones push the particles, scaled by a multiplier. The zones
// are read once a frame on the main thread; the steps of the job only read that snapshot.
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class ExternalForcesModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(ExternalForcesModule)
    ExternalForcesModule() : ParticleSystemModule(false) {}

    // May be negative: the particles then move against the wind.
    float GetMultiplier() const { return m_Multiplier; }
    void SetMultiplier(float value) { m_Multiplier = value; }

    // Main thread, before the system's job: one record per active zone, in the manager's order,
    // with the strength pulsed at the time since the scene finished loading. Taking the whole
    // snapshot here keeps the job away from the zone list and the transforms, which scripts
    // change on the main thread.
    void Allocate(const ParticleSystemReadOnlyState& ro, ParticleSystemState& st) const;
    // velocity += push of every directional zone, and of every spherical zone touching the
    // system's bounds, over [fromIndex, toIndex).
    void Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex, float dt) const;
    static void FreeCache(ParticleSystemState& st);

    // The pulsed strength of a zone of main strength windMain at time seconds.
    static float PulsedStrength(float windMain, float pulseMagnitude, float pulseFrequency, float time);

private:
    float m_Multiplier = 1.0f;
};

template<class TransferFunction>
void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Multiplier, "multiplier");
}
