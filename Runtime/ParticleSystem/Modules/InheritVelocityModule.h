#pragma once
// Lets the particles of a moving emitter carry part of its velocity, either the velocity at
// each particle's birth or the emitter's present velocity, scaled by a curve over the age.
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
class MinMaxAABB;

enum ParticleSystemInheritVelocityMode
{
    kInheritVelocityInitial = 0,
    kInheritVelocityCurrent = 1,
};

class InheritVelocityModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(InheritVelocityModule)
    InheritVelocityModule();

    // Old systems kept one constant inherit value in the initial module; a positive one turns
    // this module on with that constant so such systems move as they did.
    void TakeLegacyInheritVelocity(float value);

    // Any int is kept: unknown modes are stored unchanged.
    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    MinMaxCurve& GetCurve() { return m_Curve; }
    const MinMaxCurve& GetCurve() const { return m_Curve; }

    // World-space systems only: the emitter's present velocity, or the particle's velocity at
    // birth, scaled by the curve, into the animated velocity of [fromIndex, toIndex).
    void Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex) const;

private:
    int m_Mode;
    MinMaxCurve m_Curve;
};

template<class TransferFunction>
void InheritVelocityModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Curve, "m_Curve");
}
