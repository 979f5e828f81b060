/*
 * Fills newly emitted particles with a random start state inside an ellipsoid around the emitter.
 * SetupParticles walks the array from the first new index, has SetupParticle fill each particle,
 * then grows the emitter's bounds to its position. The draws come from one file-wide generator,
 * which a callback registered in InitializeClass reseeds after a scene load, so the order of the
 * draws decides what every later particle gets. The LegacyEmitterRandom helpers take the generator
 * as an argument, which lets the mesh emitter use them with its own.
 */
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Rand.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(EllipsoidParticleEmitter, false)

void RegisterClass_EllipsoidParticleEmitter()
{
    RegisterInitializeClassCallback(EllipsoidParticleEmitter::kClassID, &EllipsoidParticleEmitter::RegisterClass,
                                    &EllipsoidParticleEmitter::InitializeClass, nullptr,
                                    &EllipsoidParticleEmitter::CleanupClass);
}

namespace
{
constexpr uint32_t kEllipsoidSeed = 3;
Rand gEllipsoidEmitterRand(kEllipsoidSeed);

void ResetEllipsoidRand()
{
    gEllipsoidEmitterRand.SetSeed(kEllipsoidSeed);
}

// The direction with a guard: a vector no longer than 1e-5 has none.
Vector3f LegacyNormalizeGuarded(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > Vector3f::epsilon ? v / length : Vector3f::zero;
}
} // namespace

// The weight t belongs to a, so a draw of 0 returns b: with a = 2, b = 6 and t = 0.25 the result
// is 0.5 + 4.5 = 5.
float LegacyEmitterRandom::Between(Rand& rand, float a, float b)
{
    const float t = rand.GetFloat();
    return a * t + b * (1.0f - t);
}

Vector3f LegacyEmitterRandom::PointInUnitSphere(Rand& rand)
{
    // A uniform z with a uniform angle spreads directions evenly over the sphere's surface.
    const float z = 1.0f - 2.0f * rand.GetFloat();
    const float phi = (1.0f - rand.GetFloat()) * 2.0f * kPI;
    // The cube root keeps the density even through the volume: a draw of 0.125 gives radius 0.5,
    // and the inner half-radius ball holds one eighth of the volume.
    const float r = std::cbrt(rand.GetFloat());
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(ring * std::cos(phi), ring * std::sin(phi), z) * r;
}

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode)
    : ParticleEmitter(label, mode)
{
}

void EllipsoidParticleEmitter::InitializeClass()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The check keeps a repeated initialisation from registering the callback twice.
    if (!callbacks.afterSceneWasLoadedMessage.IsRegistered(&ResetEllipsoidRand))
        callbacks.afterSceneWasLoadedMessage.Register(&ResetEllipsoidRand);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().afterSceneWasLoadedMessage.Unregister(&ResetEllipsoidRand);
}

Rand& EllipsoidParticleEmitter::GetEllipsoidRand()
{
    return gEllipsoidEmitterRand;
}

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Aligns the stream after the base class's fields, so the position of this call is part of the
    // stored layout.
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid");
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
    // One bad component resets all three axes: (2, NaN, 5) becomes (1, 1, 1).
    if constexpr (TransferFunction::IsReading())
    {
        // Stored values that are not finite take their defaults.
        if (!std::isfinite(m_Ellipsoid.x) || !std::isfinite(m_Ellipsoid.y) || !std::isfinite(m_Ellipsoid.z))
            m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
        if (!std::isfinite(m_MinEmitterRange))
            m_MinEmitterRange = 0.0f;
    }
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

void EllipsoidParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset,
                                              const Matrix3x3f& emitterRotation, int firstIndex)
{
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the step is 0, and the velocity offset then adds nothing to the start
    // position.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (size_t i = static_cast<size_t>(firstIndex); i < particles.size(); ++i)
    {
        SetupParticle(particles[i], velocityOffset, emitterRotation, deltaTime);
        m_Info.bounds.Encapsulate(particles[i].position);
    }
}

void EllipsoidParticleEmitter::SetupParticle(Particle& p, const Vector3f& V, const Matrix3x3f& R, float dt)
{
    using LegacyEmitterRandom::Between;
    Rand& rand = gEllipsoidEmitterRand;
    const ParticleEmitterSettings& s = m_Settings;
    InitParticleEnergy(rand, p, dt);
    // The start point slides along the emitter's path by its own random fraction: for a move from
    // x = 0 to x = 10, a draw of 0.3 starts at 3. This keeps a fast emitter from leaving clumps.
    p.position = m_PreviousEmitterPosition;
    p.position += V * Between(rand, 0.0f, dt);
    p.position += (m_EmitterPosition - m_PreviousEmitterPosition) * rand.GetFloat();

    const float z = Between(rand, -1.0f, 1.0f);
    const float phi = Between(rand, 0.0f, 2.0f * kPI);
    // The range is applied before the cube root, so it is a share of volume: 0.125 keeps particles
    // outside half the radius, and 1 puts them on the surface.
    const float shell = std::cbrt(Between(rand, m_MinEmitterRange, 1.0f));
    const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
    // L stays unrotated because the tangent directions below are built from it and rotated
    // separately.
    const Vector3f L =
        Vector3f(ring * std::cos(phi) * m_Ellipsoid.x, ring * std::sin(phi) * m_Ellipsoid.y, z * m_Ellipsoid.z) * shell;
    p.position += R.MultiplyVector3(L);

    p.velocity = V + R.MultiplyVector3(Scale(LegacyEmitterRandom::PointInUnitSphere(rand), s.rndVelocity));
    p.rotation = s.rndRotation ? Between(rand, 0.0f, 2.0f * kPI) : 0.0f;
    // Degrees per second become radians per second: 90 / 360 * 2 * pi is about 1.571.
    p.angularVelocity =
        (s.angularVelocity + Between(rand, -s.rndAngularVelocity, s.rndAngularVelocity)) / 360.0f * 2.0f * kPI;

    // A is horizontal and perpendicular to L: (3, 0, 4) gives (0.8, 0, -0.6). On the y axis it is
    // zero and adds no velocity.
    const Vector3f A = LegacyNormalizeGuarded(Vector3f(L.z, 0.0f, -L.x));
    const Vector3f B = LegacyNormalizeGuarded(Vector3f(L.x, 0.0f, -L.y));
    // C points away from the centre, which on a stretched ellipsoid differs from the surface
    // normal.
    const Vector3f C = LegacyNormalizeGuarded(L);
    p.velocity += R.MultiplyVector3(A * s.tangentVelocity.x);
    p.velocity += R.MultiplyVector3(B * s.tangentVelocity.y);
    p.velocity += R.MultiplyVector3(C * s.tangentVelocity.z);

    p.color = ColorRGBA32(255, 255, 255, 255);
    p.size = Between(rand, s.minSize, s.maxSize);
}
