#pragma once
// Velocity over lifetime: three curves of the particle's age added to its animated velocity,
// given in the system's space or in world space.
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
class MinMaxAABB;

class VelocityModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(VelocityModule)
    VelocityModule() : ParticleSystemModule(false) {}

    MinMaxCurve& GetXCurve() { return m_X; }
    MinMaxCurve& GetYCurve() { return m_Y; }
    MinMaxCurve& GetZCurve() { return m_Z; }
    bool GetInWorldSpace() const { return m_InWorldSpace; }
    void SetInWorldSpace(bool value) { m_InWorldSpace = value; }

    // Adds the curve velocity to the animated velocity of [fromIndex, toIndex).
    void Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex) const;
    // Closed form for every particle: the integral so far into the position, the present value
    // into the animated velocity.
    void UpdateProcedural(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st,
                          ParticleSystemParticles& ps) const;
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& matrix, float maxLifeTime) const;

private:
    MinMaxCurve m_X;
    MinMaxCurve m_Y;
    MinMaxCurve m_Z;
    bool m_InWorldSpace = false;
};

template<class TransferFunction>
void VelocityModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_X, "x");
    transfer.Transfer(m_Y, "y");
    transfer.Transfer(m_Z, "z");
    transfer.Transfer(m_InWorldSpace, "inWorldSpace");
    transfer.Align();
}
