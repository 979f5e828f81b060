#pragma once
// Force over lifetime: three curves of the particle's age integrated into its velocity, with
// an optional fresh random blend every frame.
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
class MinMaxAABB;

class ForceModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(ForceModule)
    ForceModule() : ParticleSystemModule(false), m_Random(0) {}

    MinMaxCurve& GetXCurve() { return m_X; }
    MinMaxCurve& GetYCurve() { return m_Y; }
    MinMaxCurve& GetZCurve() { return m_Z; }
    bool GetInWorldSpace() const { return m_InWorldSpace; }
    void SetInWorldSpace(bool value) { m_InWorldSpace = value; }
    bool GetRandomizePerFrame() const { return m_RandomizePerFrame; }
    void SetRandomizePerFrame(bool value) { m_RandomizePerFrame = value; }
    // Not stored: starts from seed 0 at construction and is never reseeded by playback.
    const Rand& GetRandom() const { return m_Random; }

    // velocity += force x dt over [fromIndex, toIndex); advances the per-frame generator by
    // three draws per particle when "randomizePerFrame" is set.
    void Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex, float dt);
    // Closed form: the double integral into the position, the single one into the velocity.
    void UpdateProcedural(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st,
                          ParticleSystemParticles& ps) const;
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& matrix, float maxLifeTime) const;

private:
    MinMaxCurve m_X;
    MinMaxCurve m_Y;
    MinMaxCurve m_Z;
    bool m_InWorldSpace = false;
    bool m_RandomizePerFrame = false;
    Rand m_Random;
};

template<class TransferFunction>
void ForceModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_X, "x");
    transfer.Transfer(m_Y, "y");
    transfer.Transfer(m_Z, "z");
    transfer.Transfer(m_InWorldSpace, "inWorldSpace");
    transfer.Transfer(m_RandomizePerFrame, "randomizePerFrame");
    transfer.Align();
}
