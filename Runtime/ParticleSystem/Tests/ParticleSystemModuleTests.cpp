/*
 * Pins down the small helpers that particle modules share: the global seed counter, the
 * inverse-lerp scale and offset, the matrices between module space and simulation space, the
 * seeded random value, the read of a particle's position and velocity, and the enabled flag.
 * Expected values are worked out by hand and compared exactly. Random values are checked twice,
 * against a new Rand and against ReferenceRandom01, which repeats the arithmetic without calling
 * Rand. The seed counter outlives a single test, so its test resets it before reading.
 */
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Utilities/Rand.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ParticleSystemModuleTests
{
namespace
{
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Compares bits, so 0.0f and -0.0f differ; this works because the helpers are expected to hand
    // back a plain copy of an input matrix.
    return std::memcmp(&a, &b, sizeof(Matrix4x4f)) == 0;
}

// The value the per-particle generator must give, computed from its definition alone.
float ReferenceRandom01(uint32_t seed)
{
    const uint32_t x = seed;
    // The four state words form a chain: each is the previous one times a constant plus 1, modulo
    // 2^32.
    const uint32_t y = x * 1812433253u + 1u;
    const uint32_t z = y * 1812433253u + 1u;
    const uint32_t w = z * 1812433253u + 1u;
    // One xorshift step on that state. y and z affect the result only through w. The low 23 bits
    // divided by 8388607 give 0 to 1 with both ends included.
    const uint32_t s = x ^ (x << 11);
    return float((w ^ (w >> 19) ^ s ^ (s >> 8)) & 0x7FFFFFu) * (1.0f / 8388607.0f);
}
} // namespace

TEST(ParticleModuleHelpers, GlobalSeedsCountUpFrom4919)
{
    // The counter is stepped before it is returned, so the first seed after a reset is 4920.
    ResetGlobalRandomSeedForTests();
    EXPECT_EQ(GetGlobalRandomSeed(), 4920u);
    EXPECT_EQ(GetGlobalRandomSeed(), 4921u);
    ResetGlobalRandomSeedForTests();
    EXPECT_EQ(GetGlobalRandomSeed(), 4920u);
}

TEST(ParticleModuleHelpers, InverseLerpRanges)
{
    // The result maps range.x to 0 and range.y to 1 as value * scale + offset. For (2, 6) the
    // scale is 1 / 4 = 0.25 and the offset is -2 * 0.25 = -0.5, so 4 maps to 0.5. Ranges that
    // cannot be inverted give 0 for both.
    struct Case
    {
        Vector2f range;
        float scale, offset;
    } cases[] = {
        {Vector2f(2, 6), 0.25f, -0.5f},         {Vector2f(0, 1), 1.0f, 0.0f},
        {Vector2f(-4, 4), 0.125f, 0.5f},        {Vector2f(3, 3), 0.0f, 0.0f}, // zero width from a script
        {Vector2f(1e-40f, 2e-40f), 0.0f, 0.0f},                               // too narrow to invert
    };
    for (const Case& c : cases)
    {
        const Vector2f r = CalculateInverseLerpOffsetScale(c.range);
        EXPECT_EQ(r.x, c.scale) << c.range.x << ", " << c.range.y;
        EXPECT_EQ(r.y, c.offset) << c.range.x << ", " << c.range.y;
    }
}

TEST(ParticleModuleHelpers, TransformationMatricesForTheFourSpaceCombinations)
{
    Matrix4x4f localToWorld;
    localToWorld.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0.7071068f, 0.7071068f), Vector3f(2, 2, 2));
    Matrix4x4f worldToLocal = localToWorld;
    ASSERT_TRUE(worldToLocal.Invert_Full());
    // The matrix leads from module space to simulation space: a world-space module in a local
    // simulation needs worldToLocal. When both spaces agree the result is false, yet the matrices
    // must still be set to identity.
    struct Case
    {
        bool simulationInWorld, moduleInWorld, converts;
        const Matrix4x4f* matrix;
        const Matrix4x4f* inverse;
    } cases[] = {
        {false, false, false, &Matrix4x4f::identity, &Matrix4x4f::identity},
        {true, true, false, &Matrix4x4f::identity, &Matrix4x4f::identity},
        {false, true, true, &worldToLocal, &localToWorld},
        {true, false, true, &localToWorld, &worldToLocal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.simulationInWorld) + std::to_string(c.moduleInWorld));
        Matrix4x4f m, inverse;
        m.SetScale(Vector3f(9, 9, 9)); // overwritten in every case
        EXPECT_EQ(GetTransformationMatrix(m, c.simulationInWorld, c.moduleInWorld, localToWorld, worldToLocal),
                  c.converts);
        EXPECT_TRUE(SameMatrix(m, *c.matrix));
        m.SetScale(Vector3f(9, 9, 9));
        inverse.SetScale(Vector3f(9, 9, 9));
        EXPECT_EQ(
            GetTransformationMatrices(m, inverse, c.simulationInWorld, c.moduleInWorld, localToWorld, worldToLocal),
            c.converts);
        EXPECT_TRUE(SameMatrix(m, *c.matrix));
        EXPECT_TRUE(SameMatrix(inverse, *c.inverse));
    }
}

TEST(ParticleModuleHelpers, SeededRandomIsTheFirstDrawOfAFreshGenerator)
{
    Rand zero(0);
    EXPECT_EQ(zero.x, 0u);
    EXPECT_EQ(zero.y, 1u);
    EXPECT_EQ(zero.z, 0x6C078966u);
    EXPECT_EQ(zero.w, 0x714ACB3Fu);

    Rand sequence(12345);
    for (int i = 0; i < 1000; ++i)
    {
        const uint32_t seed = sequence.Get();
        const uint32_t offset = sequence.Get();
        // Seed and offset are added as unsigned values, so the sum may wrap.
        Rand fresh(seed + offset);
        const float expected = fresh.GetFloat();
        EXPECT_EQ(Random01(seed, offset), expected);
        EXPECT_EQ(Random01(seed, offset), ReferenceRandom01(seed + offset));
        EXPECT_GE(expected, 0.0f);
        EXPECT_LE(expected, 1.0f);
    }
    // Wrap-around of the offset, and the start-speed offset of the core.
    EXPECT_EQ(Random01(0xFFFFFFFFu, 2u), ReferenceRandom01(1u));
    EXPECT_EQ(Random01(7u, kParticleSystemStartSpeedSeedOffset), ReferenceRandom01(7u + 0x96aa4de3u));
}

TEST(ParticleModuleHelpers, PositionAndVelocityGoToWorldOnlyForLocalSimulation)
{
    ParticleSystemParticles ps;
    ps.array_resize(2);
    ps.position[1] = Vector3f(1, 0, 0);
    ps.velocity[1] = Vector3f(0, 1, 0);
    ps.animatedVelocity[1] = Vector3f(0, 0, 2);
    Matrix4x4f localToWorld;
    localToWorld.SetTRS(Vector3f(10, 20, 30), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    Vector3f position, velocity;
    CalculatePositionAndVelocity(position, velocity, true, localToWorld, ps, 1);
    EXPECT_EQ(position, Vector3f(1, 0, 0));
    EXPECT_EQ(velocity, Vector3f(0, 1, 2));
    // The velocity is the sum (0, 1, 0) + (0, 0, 2), then scaled by 2; the position becomes 1 * 2
    // + 10 = 12 in x.
    CalculatePositionAndVelocity(position, velocity, false, localToWorld, ps, 1);
    EXPECT_EQ(position, Vector3f(12, 20, 30));
    EXPECT_EQ(velocity, Vector3f(0, 2, 4)); // no translation
}

TEST(ParticleModuleHelpers, ModulesStartWithTheirEnabledFlag)
{
    ParticleSystemModule on(true), off(false);
    EXPECT_TRUE(on.GetEnabled());
    EXPECT_FALSE(off.GetEnabled());
    off.SetEnabled(true);
    EXPECT_TRUE(off.GetEnabled());
}
} // namespace ParticleSystemModuleTests
