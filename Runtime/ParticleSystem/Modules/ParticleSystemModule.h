#pragma once
// The base of every particle module, and the small helpers the modules share: per-particle
// random values, the global seed counter, space conversions and inverse-lerp ranges.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Rand.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

struct ParticleSystemParticle;
struct ParticleSystemParticles;

// A module is called only while enabled (the initial module always). Its stored form begins
// with "enabled"; each module's own fields follow.
class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabled) : m_Enabled(enabled) {}
    virtual ~ParticleSystemModule() = default;

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "enabled");
        transfer.Align();
    }

protected:
    bool m_Enabled;
};

// A stored float that is not finite takes its default before any clamp sees it.
inline float FiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// A range whose ends are too large for a 0.001 step to part them still ends up with lo < hi,
// both finite: lo takes the float just below hi (hi the one just above, at the lowest float).
inline void KeepRangeOpen(float& lo, float& hi)
{
    if (lo < hi)
        return;
    if (hi > std::numeric_limits<float>::lowest())
        lo = std::nextafter(hi, std::numeric_limits<float>::lowest());
    else
        hi = std::nextafter(lo, std::numeric_limits<float>::max());
}

// ---- per-particle random values ----------------------------------------------------

// Seed offsets of the properties the system itself draws; each module has its own.
constexpr uint32_t kParticleSystemStartSpeedSeedOffset = 0x96aa4de3u;
constexpr uint32_t kParticleSystemInheritVelocitySeedOffset = 0x33e627u;

// The first value in [0, 1] of a generator seeded with the seed: the same particle always
// gets the same value for a property, and properties with different offsets independent ones.
inline float Random01(uint32_t seed)
{
    Rand rand(seed);
    return rand.GetFloat();
}

// The offset is added with wrap-around.
inline float Random01(uint32_t randomSeed, uint32_t seedOffset)
{
    return Random01(randomSeed + seedOffset);
}

// ---- global seed counter -----------------------------------------------------------

// Main thread only: the next value of the process-wide counter (first call 4920).
uint32_t GetGlobalRandomSeed();
void ResetGlobalRandomSeedForTests();

// ---- shared helpers ----------------------------------------------------------------

// (scale, offset) with value * scale + offset mapping [range.x, range.y] onto [0, 1]. A range
// too narrow to invert (width 0, possible only from scripts) gives (0, 0): every value maps to
// 0 instead of carrying an infinity into the by-speed loops.
Vector2f CalculateInverseLerpOffsetScale(const Vector2f& range);

// Whether a module's values, given in its own space, must be converted into the simulation's
// space, and the matrix that does it (identity when not).
bool GetTransformationMatrix(Matrix4x4f& matrix, bool simulationInWorld, bool moduleInWorld,
                             const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal);
// The same with the inverse conversion (identity and identity when none is needed).
bool GetTransformationMatrices(Matrix4x4f& matrix, Matrix4x4f& inverse, bool simulationInWorld, bool moduleInWorld,
                               const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal);

// A particle's world position and velocity (velocity plus animated velocity); a system that
// simulates locally converts them by its local-to-world matrix (the velocity by its rotation).
void CalculatePositionAndVelocity(Vector3f& position, Vector3f& velocity, bool simulationInWorld,
                                  const Matrix4x4f& localToWorld, const ParticleSystemParticles& ps, size_t index);
