#pragma once
// Size over lifetime and size by speed: a curve of the particle's age or speed multiplying its
// size. They run when the geometry is drawn and write only the caller's size array.
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

class SizeModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(SizeModule)
    SizeModule() : ParticleSystemModule(false) {}

    MinMaxCurve& GetCurve() { return m_Curve; }

    // sizes[i] *= the curve at the particle's age, never below 0.
    void Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex, size_t toIndex) const;
    // The same for one script record, its age from its remaining and start lifetimes.
    void UpdateSingle(const ParticleSystemParticle& particle, float& size) const;

private:
    MinMaxCurve m_Curve;
};

template<class TransferFunction>
void SizeModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Curve, "curve");
}

// Size by speed: the curve is evaluated at the particle's speed mapped from "range" onto [0, 1].
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(SizeBySpeedModule)
    SizeBySpeedModule() : ParticleSystemModule(false), m_Range(0.0f, 1.0f) {}

    // Keeps the range at least 0.001 wide with y as the anchor; non-finite ends take (0, 1).
    void CheckConsistency()
    {
        m_Range.y = FiniteOr(m_Range.y, 1.0f);
        m_Range.x = std::min(FiniteOr(m_Range.x, 0.0f), m_Range.y - 0.001f);
        KeepRangeOpen(m_Range.x, m_Range.y);
    }

    MinMaxCurve& GetCurve() { return m_Curve; }
    Vector2f& GetRange() { return m_Range; }

    void Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex, size_t toIndex) const;
    void UpdateSingle(const ParticleSystemParticle& particle, float& size) const;

private:
    MinMaxCurve m_Curve;
    Vector2f m_Range;
};

template<class TransferFunction>
void SizeBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Curve, "curve");
    transfer.Transfer(m_Range, "range");
}
