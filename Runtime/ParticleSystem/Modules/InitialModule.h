#pragma once
// The start values of a system's particles, gravity and the particle limit; always enabled.
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"

struct ParticleSystemReadOnlyState;
struct ParticleSystemState;
struct ParticleSystemEmitReplay;
struct ParticleSystemEmitParams;
struct ParticleSystemParticle;

class InitialModule : public ParticleSystemModule
{
public:
    DECLARE_SERIALIZE_NO_PPTR(InitialModule)
    InitialModule();

    // Fills every particle from `fromIndex` to the buffer's end; t is the emission time within
    // the cycle. Velocity gets the emission direction only: the caller applies the start speed.
    void Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
               ParticleSystemParticles& ps, const Matrix4x4f& matrix, size_t fromIndex, float t);
    // Fills the fields of script-emitted records that the caller did not set, each group over all
    // records in turn; curves are taken at time 0, not at the system time.
    void StartExternal(const ParticleSystemParticles& ps, const Matrix4x4f& matrix,
                       const ParticleSystemEmitParams& params, ParticleSystemParticle* records, size_t count);
    // Appends the particles of one replay record that are still alive.
    void GenerateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                            ParticleSystemParticles& ps, const ParticleSystemEmitReplay& emit);
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt,
                bool clearRotationalSpeed) const;
    Vector3f GetGravity(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state) const;
    // The velocity gravity adds over dt; false when it is too small to be added at all.
    bool GravityStep(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, float dt,
                     Vector3f& step) const;

    void CheckConsistency();
    void ResetSeed(const ParticleSystemReadOnlyState& roState);
    void AwakeFromLoad(const ParticleSystemReadOnlyState& roState) { ResetSeed(roState); }

    MinMaxCurve& GetLifeTimeCurve() { return m_Lifetime; }
    const MinMaxCurve& GetLifeTimeCurve() const { return m_Lifetime; }
    MinMaxCurve& GetSpeedCurve() { return m_Speed; }
    const MinMaxCurve& GetSpeedCurve() const { return m_Speed; }
    MinMaxGradient& GetColor() { return m_Color; }
    MinMaxCurve& GetSizeCurve() { return m_Size; }
    const MinMaxCurve& GetSizeCurve() const { return m_Size; }
    MinMaxCurve& GetRotationCurve(int axis) { return m_Rotation[axis]; }
    float GetRandomizeRotationDirection() const { return m_RandomizeRotationDirection; }
    void SetRandomizeRotationDirection(float value) { m_RandomizeRotationDirection = value; }
    float GetGravityModifier() const { return m_GravityModifier; }
    void SetGravityModifier(float value) { m_GravityModifier = value; }
    float GetInheritVelocity() const { return m_InheritVelocity; }
    int GetMaxNumParticles() const { return m_MaxNumParticles; }
    void SetMaxNumParticles(int value) { m_MaxNumParticles = value; }
    bool GetRotation3D() const { return m_Rotation3D; }
    void SetRotation3D(bool value) { m_Rotation3D = value; }
    const Rand& GetRandom() const { return m_Random; }

    // Start values that no draw changes (constant curves, one colour, rotation about z only).
    bool StartValuesAreConstant(const ParticleSystemParticles& ps) const;
    // Start for such values over [fromIndex, toIndex), also taking two draws a particle from
    // another module's generator into `draws` (particle by particle, in its order): the two
    // generators' chains are independent and run side by side in one loop.
    void StartConstantWithDraws(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                ParticleSystemParticles& ps, const Matrix4x4f& matrix, size_t fromIndex,
                                size_t toIndex, float t, Rand& other, float (*draws)[2]);

private:
    template<bool kOtherDraws>
    void StartConstant(const ParticleSystemState& state, ParticleSystemParticles& ps, const Vector3f& origin,
                       const Vector3f& direction, size_t fromIndex, size_t toIndex, float tn, Rand* other,
                       float (*draws)[2]);

    MinMaxCurve m_Lifetime;
    MinMaxCurve m_Speed;
    MinMaxGradient m_Color;
    MinMaxCurve m_Size;
    MinMaxCurve m_Rotation[3]; // about x, y, z
    float m_RandomizeRotationDirection;
    float m_GravityModifier;
    float m_InheritVelocity;
    int m_MaxNumParticles;
    bool m_Rotation3D;
    Rand m_Random;
};

// The missing-physics warning is logged once per process; tests start over.
void ResetParticleGravityWarningForTests();

template<class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    m_Enabled = true;
    transfer.SetVersion(2);
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Lifetime, "startLifetime");
    transfer.Transfer(m_Speed, "startSpeed");
    transfer.Transfer(m_Color, "startColor");
    transfer.Transfer(m_Size, "startSize");
    transfer.Transfer(m_Rotation[0], "startRotationX");
    transfer.Transfer(m_Rotation[1], "startRotationY");
    transfer.Transfer(m_Rotation[2], "startRotation");
    transfer.Transfer(m_RandomizeRotationDirection, "randomizeRotationDirection");
    transfer.Transfer(m_GravityModifier, "gravityModifier");
    transfer.Transfer(m_MaxNumParticles, "maxNumParticles");
    transfer.Transfer(m_Rotation3D, "rotation3D");
    transfer.Align();
    if (transfer.IsOldVersion(1))
        transfer.Transfer(m_InheritVelocity, "inheritVelocity");
}
