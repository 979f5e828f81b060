#pragma once
// EllipsoidParticleEmitter: spawns legacy particles inside an ellipsoid shell around the
// emitter, spread along the emitter's path over the frame.
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
    ORVANE_DECLARE_OBJECT(EllipsoidParticleEmitter, ParticleEmitter, 15, "EllipsoidParticleEmitter")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    EllipsoidParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Eleven draws from the ellipsoid generator per particle, twelve with a random rotation.
    void SetupParticle(Particle& p, const Vector3f& velocityOffset, const Matrix3x3f& rotation, float deltaTime);

    static Rand& GetEllipsoidRand();

    Vector3f m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    float m_MinEmitterRange = 0.0f;

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& emitterRotation,
                        int firstIndex) override;
};

// The shared draws of both concrete emitters.
namespace LegacyEmitterRandom
{
// a·t + b·(1 − t) for one fresh t.
float Between(Rand& rand, float a, float b);
// Three draws: z, the angle and the cube-root radius.
Vector3f PointInUnitSphere(Rand& rand);
} // namespace LegacyEmitterRandom

void RegisterClass_EllipsoidParticleEmitter();
