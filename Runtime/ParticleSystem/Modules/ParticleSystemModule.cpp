/*
 * Holds the process-wide seed counter and the stateless helpers that map ranges and move values
 * between local and world space. The matrix helpers choose a conversion from two space flags and
 * report whether one is needed, so a caller can skip multiplying by identity. Only the counter
 * keeps state between calls.
 */
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

#include <cmath>

namespace
{
constexpr uint32_t kGlobalRandomSeedStart = 4919; // 0x1337
uint32_t s_GlobalRandomSeed = kGlobalRandomSeedStart;
} // namespace

uint32_t GetGlobalRandomSeed()
{
    return ++s_GlobalRandomSeed;
}

void ResetGlobalRandomSeedForTests()
{
    s_GlobalRandomSeed = kGlobalRandomSeedStart;
}

Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range)
{
    const float scale = 1.0f / (range.y - range.x);
    // Range (2, 6) gives scale 0.25 and offset -0.5, so 4 maps to 0.5. Equal ends divide by zero,
    // and the infinity stops here.
    if (!std::isfinite(scale))
        return Vector2f(0.0f, 0.0f);
    return Vector2f(scale, -range.x * scale);
}

bool GetTransformationMatrix(Matrix4x4f& matrix, bool simulationInWorld, bool moduleInWorld,
                             const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    if (simulationInWorld == moduleInWorld)
    {
        matrix.SetIdentity();
        return false;
    }
    // The spaces differ here, so a world simulation means a local module, whose values need
    // local-to-world.
    matrix = simulationInWorld ? localToWorld : worldToLocal;
    return true;
}

bool GetTransformationMatrices(Matrix4x4f& matrix, Matrix4x4f& inverse, bool simulationInWorld, bool moduleInWorld,
                               const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    if (simulationInWorld == moduleInWorld)
    {
        matrix.SetIdentity();
        inverse.SetIdentity();
        return false;
    }
    matrix = simulationInWorld ? localToWorld : worldToLocal;
    inverse = simulationInWorld ? worldToLocal : localToWorld;
    return true;
}

void CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, bool simulationInWorld,
                                  const Matrix4x4f& localToWorld, const ParticleSystemParticles& ps, size_t index)
{
    position = ps.position[index];
    const Vector3f& v = ps.velocity[index];
    const Vector3f& a = ps.animatedVelocity[index];
    // The sum comes before the conversion, so both velocities must be in simulation space.
    velocity = Vector3f(v.x + a.x, v.y + a.y, v.z + a.z);
    if (!simulationInWorld)
    {
        position = localToWorld.MultiplyPoint3(position);
        velocity = localToWorld.MultiplyVector3(velocity);
    }
}
