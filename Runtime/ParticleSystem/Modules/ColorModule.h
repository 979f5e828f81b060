#pragma once
// Colour over lifetime and colour by speed: a gradient of the particle's age or speed tinting
// its colour. They run when the geometry is drawn and write only the caller's colour array.
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"

class ColorModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(ColorModule)
    ColorModule() : ParticleSystemModule(false) {}

    MinMaxGradient& GetGradient() { return m_Gradient; }

    // colors[i] tinted by the gradient at the particle's age.
    void Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const;
    // The same for one script record, its age from its remaining and start lifetimes.
    void UpdateSingle(const ParticleSystemParticle& particle, ColorRGBA32& color) const;

private:
    MinMaxGradient m_Gradient;
};

template<class TransferFunction>
void ColorModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Gradient, "gradient");
}

// Colour by speed: the gradient is evaluated at the particle's speed mapped from "range".
class ColorBySpeedModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(ColorBySpeedModule)
    ColorBySpeedModule() : ParticleSystemModule(false), m_Range(0.0f, 1.0f) {}

    // Keeps x at least 0.001 below y (y is never moved); non-finite ends take (0, 1).
    void CheckConsistency()
    {
        m_Range.y = FiniteOr(m_Range.y, 1.0f);
        m_Range.x = std::min(FiniteOr(m_Range.x, 0.0f), m_Range.y - 0.001f);
        KeepRangeOpen(m_Range.x, m_Range.y);
    }

    MinMaxGradient& GetGradient() { return m_Gradient; }
    Vector2f& GetRange() { return m_Range; }

    void Update(const ParticleSystemParticles& ps, ColorRGBA32* colors, size_t fromIndex, size_t toIndex) const;
    void UpdateSingle(const ParticleSystemParticle& particle, ColorRGBA32& color) const;

private:
    MinMaxGradient m_Gradient;
    Vector2f m_Range;
};

template<class TransferFunction>
void ColorBySpeedModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Gradient, "gradient");
    transfer.Transfer(m_Range, "range");
}
