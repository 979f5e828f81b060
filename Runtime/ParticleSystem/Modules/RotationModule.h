#pragma once
// Rotation over lifetime and rotation by speed: angular velocity from curves of the particle's
// age or speed, about z or about each axis.
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

class RotationModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(RotationModule)
    RotationModule() : ParticleSystemModule(false) {}

    MinMaxCurve& GetXCurve() { return m_X; }
    MinMaxCurve& GetYCurve() { return m_Y; }
    // The z axis, and the only curve used without separate axes.
    MinMaxCurve& GetCurve() { return m_Curve; }
    bool GetSeparateAxes() const { return m_SeparateAxes; }
    void SetSeparateAxes(bool value) { m_SeparateAxes = value; }

    // Adds the angular velocity to the rotational speeds of [fromIndex, toIndex), signed as
    // the start rotation is.
    void Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st, ParticleSystemParticles& ps,
                float randomizeRotationDirection, size_t fromIndex, size_t toIndex) const;
    // Closed form for every particle: the integrated rotation so far into the rotation.
    void UpdateProcedural(const ParticleSystemState& st, ParticleSystemParticles& ps,
                          float randomizeRotationDirection) const;

private:
    MinMaxCurve m_X;
    MinMaxCurve m_Y;
    MinMaxCurve m_Curve;
    bool m_SeparateAxes = false;
};

template<class TransferFunction>
void RotationModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_X, "x");
    transfer.Transfer(m_Y, "y");
    transfer.Transfer(m_Curve, "curve");
    transfer.Transfer(m_SeparateAxes, "separateAxes");
    transfer.Align();
}

// Rotation by speed: the same curves evaluated at the particle's speed mapped from "range".
class RotationBySpeedModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(RotationBySpeedModule)
    RotationBySpeedModule() : ParticleSystemModule(false), m_Range(0.0f, 1.0f) {}

    // Moves y (never x) so the range stays at least 0.001 wide; non-finite ends take (0, 1).
    void CheckConsistency()
    {
        m_Range.x = FiniteOr(m_Range.x, 0.0f);
        m_Range.y = FiniteOr(m_Range.y, 1.0f);
        if (m_Range.x + 0.001f >= m_Range.y)
            m_Range.y = m_Range.x + 0.001f;
        KeepRangeOpen(m_Range.x, m_Range.y);
    }

    MinMaxCurve& GetXCurve() { return m_X; }
    MinMaxCurve& GetYCurve() { return m_Y; }
    MinMaxCurve& GetCurve() { return m_Curve; }
    bool GetSeparateAxes() const { return m_SeparateAxes; }
    void SetSeparateAxes(bool value) { m_SeparateAxes = value; }
    Vector2f& GetRange() { return m_Range; }

    void Update(const ParticleSystemReadOnlyState& ro, const ParticleSystemState& st, ParticleSystemParticles& ps,
                float randomizeRotationDirection, size_t fromIndex, size_t toIndex) const;

private:
    MinMaxCurve m_X;
    MinMaxCurve m_Y;
    MinMaxCurve m_Curve;
    bool m_SeparateAxes = false;
    Vector2f m_Range;
};

template<class TransferFunction>
void RotationBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_X, "x");
    transfer.Transfer(m_Y, "y");
    transfer.Transfer(m_Curve, "curve");
    transfer.Transfer(m_SeparateAxes, "separateAxes");
    transfer.Align();
    transfer.Transfer(m_Range, "range");
}
