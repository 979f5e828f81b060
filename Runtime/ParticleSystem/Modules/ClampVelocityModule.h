#pragma once
// Limit velocity over lifetime: damps the speed above a limit given per axis or as a magnitude.
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

#include <algorithm>

struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
class MinMaxAABB;

class ClampVelocityModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(ClampVelocityModule)
    ClampVelocityModule() : ParticleSystemModule(false) {}

    // Dampen into [0, 1] (a NaN takes the default 1); limits below 0 or NaN become 0.
    void CheckConsistency()
    {
        m_Dampen = m_Dampen < 0.0f ? 0.0f : std::min(FiniteOr(m_Dampen, 1.0f), 1.0f);
        for (MinMaxCurve* curve : {&m_X, &m_Y, &m_Z, &m_Magnitude})
            curve->SetScalar(curve->GetScalar() > 0.0f ? curve->GetScalar() : 0.0f);
    }

    MinMaxCurve& GetXCurve() { return m_X; }
    MinMaxCurve& GetYCurve() { return m_Y; }
    MinMaxCurve& GetZCurve() { return m_Z; }
    MinMaxCurve& GetMagnitude() { return m_Magnitude; }
    bool GetInWorldSpace() const { return m_InWorldSpace; }
    void SetInWorldSpace(bool value) { m_InWorldSpace = value; }
    bool GetSeparateAxis() const { return m_SeparateAxis; }
    void SetSeparateAxis(bool value) { m_SeparateAxis = value; }
    float GetDampen() const { return m_Dampen; }
    void SetDampen(float value) { m_Dampen = value; }

    // Pulls the speed (per axis or as a length) of [fromIndex, toIndex) towards the limit.
    void Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex, float dt) const;

private:
    MinMaxCurve m_X;
    MinMaxCurve m_Y;
    MinMaxCurve m_Z;
    MinMaxCurve m_Magnitude;
    bool m_InWorldSpace = false;
    bool m_SeparateAxis = false;
    float m_Dampen = 1.0f;
};

template<class TransferFunction>
void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_X, "x");
    transfer.Transfer(m_Y, "y");
    transfer.Transfer(m_Z, "z");
    transfer.Transfer(m_Magnitude, "magnitude");
    // Stored in the other order than declared.
    transfer.Transfer(m_SeparateAxis, "separateAxis");
    transfer.Transfer(m_InWorldSpace, "inWorldSpace");
    transfer.Align();
    transfer.Transfer(m_Dampen, "dampen");
}
