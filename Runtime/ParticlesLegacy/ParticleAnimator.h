#pragma once
// ParticleAnimator: ages, moves and colours the particles of the legacy emitter on the same
// game object, and destroys the game object once its particles are spent when asked to. The
// emitter calls it once per frame; it has no update of its own.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticlesLegacy/Particle.h"

class Rand;

class ParticleAnimator : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(ParticleAnimator, Orvane::Component, 12, "ParticleAnimator")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kColorKeys = 5
    };
    ParticleAnimator(MemLabelIdentifier label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The frame: destroys the game object when the array is empty and spent; otherwise ages
    // and moves the particles (unless frozen) and raises info.grownMaxSize by the growth.
    void UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);
    bool WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const;
    // Ageing, colour, forces, damping, rotation and growth; dead particles are replaced by
    // the last one. Recomputes info.bounds from the positions.
    void UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime) const;

    void GetColorAnimation(ColorRGBAf* out) const;
    void SetColorAnimation(const ColorRGBAf* in);
    // The script property: exactly five colours, else the script exception.
    void SetColorAnimationFromScript(const ColorRGBAf* in, int count);

    bool GetDoesAnimateColor() const { return m_DoesAnimateColor; }
    void SetDoesAnimateColor(bool v) { m_DoesAnimateColor = v; }
    Vector3f GetWorldRotationAxis() const { return m_WorldRotationAxis; }
    void SetWorldRotationAxis(const Vector3f& v);
    Vector3f GetLocalRotationAxis() const { return m_LocalRotationAxis; }
    void SetLocalRotationAxis(const Vector3f& v);
    float GetSizeGrow() const { return m_SizeGrow; }
    void SetSizeGrow(float v);
    Vector3f GetRndForce() const { return m_RndForce; }
    void SetRndForce(const Vector3f& v);
    Vector3f GetForce() const { return m_Force; }
    void SetForce(const Vector3f& v);
    float GetDamping() const { return m_Damping; }
    void SetDamping(float v);
    bool GetStopSimulation() const { return m_StopSimulation; }
    void SetStopSimulation(bool v) { m_StopSimulation = v; }
    bool GetAutodestruct() const { return m_AutodestructState != 0; }
    void SetAutodestruct(bool v);
    int GetAutodestructState() const { return m_AutodestructState; }

    static Rand& GetAnimatorRand();

    // The packed 8-bit lerp of two colours with weight w in [0, 255].
    static ColorRGBA32 LerpPacked(ColorRGBA32 c0, ColorRGBA32 c1, uint32_t w);

private:
    bool m_DoesAnimateColor = true;
    ColorRGBA32 m_ColorAnimation[kColorKeys];
    Vector3f m_WorldRotationAxis = Vector3f::zero;
    Vector3f m_LocalRotationAxis = Vector3f::zero;
    float m_SizeGrow = 0.0f;
    Vector3f m_RndForce = Vector3f::zero;
    Vector3f m_Force = Vector3f::zero;
    float m_Damping = 1.0f;
    bool m_StopSimulation = false;
    int m_AutodestructState = 0; // 0 off, 1 armed, 2 armed and particles have existed
};

void RegisterClass_ParticleAnimator();
