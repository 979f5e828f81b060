#pragma once
// External forces: wind zones push the particles, scaled by a multiplier. Stored settings only
// for now.
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class ExternalForcesModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(ExternalForcesModule)
    ExternalForcesModule() : ParticleSystemModule(false) {}

    // May be negative: the particles then move against the wind.
    float GetMultiplier() const { return m_Multiplier; }
    void SetMultiplier(float value) { m_Multiplier = value; }

private:
    float m_Multiplier = 1.0f;
};

template<class TransferFunction>
void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Multiplier, "multiplier");
}
