// Writes the seed inputs of the legacy particle fuzz target with the engine's own writer (run by
// hand with --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder).
#include "Runtime/AssetBundles/Tests/ObjectTransferHelpers.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace LegacyParticleFuzzSeeds
{
namespace
{
// Writes input files made of a selector byte, the mesh bytes and then four serialized components,
// each behind a length byte. Effect builds a game object with these components, and the test
// changes them between calls of WriteSeed. Each call stores the components as they are at that
// moment, so the order of setters and writes decides what a seed contains. One object can
// therefore serve several seeds, and changes made for an earlier one stay in force until they are
// overwritten.
struct Seed
{
    uint8_t selector = 0;
    std::vector<uint8_t> mesh{4, 0, 3, 0, 1, 2}; // four vertices, one triangle
};

void WriteSeed(const char* name, const Seed& seed, Orvane::GameObject& go)
{
    const std::string path = std::string(std::getenv("ORVANE_FUZZ_CORPUS")) + "/legacy_particles/" + name;
    // An existing seed of the same name is overwritten. The legacy_particles folder must already
    // exist, since opening a file does not create it.
    FILE* file = std::fopen(path.c_str(), "wb");
    // A failed assertion here leaves only this function; the calling test goes on to its next
    // seed.
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(&seed.selector, 1, 1, file);
    std::fwrite(seed.mesh.data(), 1, seed.mesh.size(), file);
    // The order of the components is part of the file layout. The emitter is looked up by its base
    // class, so one line serves both the ellipsoid and the mesh variant.
    Object* parts[4] = {go.QueryComponent<ParticleEmitter>(), go.QueryComponent<ParticleAnimator>(),
                        go.QueryComponent<WorldParticleCollider>(), go.QueryComponent<ParticleRenderer>()};
    for (Object* part : parts)
    {
        const dynamic_array<uint8_t> written = BundleTesting::WriteObject(*part);
        std::vector<uint8_t> bytes(written.begin(), written.end());
        // Rounds up to whole groups of four bytes and fills with zeros: 45 bytes become 48, stored
        // as a length of 12.
        bytes.resize((bytes.size() + 3) / 4 * 4);
        // The length byte can count at most 255 groups, or 1020 bytes; a larger value would be cut
        // off by the cast below.
        ASSERT_LE(bytes.size(), 255u * 4);
        const uint8_t length = static_cast<uint8_t>(bytes.size() / 4);
        std::fwrite(&length, 1, 1, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    }
    std::fclose(file);
}

class LegacyParticleSeedWriter : public LegacyParticleFixture::LegacyParticleTest
{
protected:
    LegacyParticleSeedWriter() : LegacyParticleTest(&LegacyParticleFixture::RegisterLegacyParticleClasses) {}
    // The flag chooses the emitter class; the other components are the same in both variants. The
    // name list has to end with a null pointer.
    static Orvane::GameObject& Effect(bool mesh)
    {
        Orvane::GameObject& go =
            CreateGameObject("fx", "Transform", mesh ? "MeshParticleEmitter" : "EllipsoidParticleEmitter",
                             "ParticleAnimator", "WorldParticleCollider", "ParticleRenderer", nullptr);
        auto& animator = *go.QueryComponent<ParticleAnimator>();
        animator.SetForce(Vector3f(0, -9.8f, 0));
        animator.SetAutodestruct(true);
        go.QueryComponent<WorldParticleCollider>()->m_SendCollisionMessage = true;
        return go;
    }
};
} // namespace

TEST_F(LegacyParticleSeedWriter, DISABLED_Write)
{
    // Checked before the first write, because WriteSeed builds a string from this variable and a
    // null pointer there is undefined behaviour.
    ASSERT_NE(std::getenv("ORVANE_FUZZ_CORPUS"), nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        Orvane::GameObject& go = Effect(false);
        go.QueryComponent<ParticleRenderer>()->SetUVAnimationXTile(2);
        go.QueryComponent<ParticleRenderer>()->SetUVAnimationYTile(2);
        // These four seeds hold the same mesh and component bytes and differ only in the selector.
        WriteSeed("ellipsoid-streamed", Seed{0}, go);
        WriteSeed("ellipsoid-checked", Seed{2 | (2 << 5)}, go);
        WriteSeed("ellipsoid-version-1-checked", Seed{2 | 4 | (3 << 5)}, go);
        WriteSeed("ellipsoid-swapped", Seed{1}, go);
    }
    {
        Orvane::GameObject& go = Effect(false);
        auto& emitter = *go.QueryComponent<ParticleEmitter>();
        // The values go straight into the settings because a setter such as SetMaxEmission refuses
        // a NaN.
        emitter.GetSettings().minEnergy = nan;
        emitter.GetSettings().maxEnergy = 1e30f;
        emitter.GetSettings().minEmission = 1e30f;
        emitter.GetSettings().maxEmission = nan;
        WriteSeed("energies-rates-nan-huge", Seed{2 | (1 << 5)}, go);
        // Replaces the NaN values as well, so the second seed holds only huge finite rates and
        // energies.
        emitter.GetSettings().minEmission = emitter.GetSettings().maxEmission = 1e30f;
        emitter.GetSettings().minEnergy = emitter.GetSettings().maxEnergy = 1e30f;
        WriteSeed("rates-huge-streamed", Seed{0 | (4 << 5)}, go);
    }
    {
        Orvane::GameObject& go = Effect(false);
        auto& renderer = *go.QueryComponent<ParticleRenderer>();
        renderer.SetUVAnimationXTile(70000);
        renderer.SetUVAnimationYTile(70000);
        // 70000 × 70000 is 4.9 billion, more than a 32-bit count can hold.
        WriteSeed("tiles-70000-squared", Seed{0}, go);
        renderer.SetUVAnimationXTile(1);
        renderer.SetUVAnimationYTile(1);
        renderer.SetRenderMode(kParticleVerticalBillboard);
        WriteSeed("one-tile-vertical-checked", Seed{2 | (5 << 5)}, go);
    }
    {
        Orvane::GameObject& go = Effect(true);
        auto& emitter = *go.QueryComponent<MeshParticleEmitter>();
        emitter.m_InterpolateTriangles = true;
        WriteSeed("mesh-triangles", Seed{8}, go);
        WriteSeed("mesh-strip-of-two", Seed{8 | 2, {4, 1, 2, 0, 1}}, go);
        WriteSeed("mesh-strip-all-degenerate", Seed{8, {4, 1, 6, 0, 0, 1, 1, 2, 2}}, go);
        // The third byte equals the number of indices after it, here 8, so both must change
        // together. Of the strip's triples only (1, 2, 3) has no repeated index.
        WriteSeed("mesh-strip-one-triangle", Seed{8, {4, 1, 8, 1, 1, 1, 1, 1, 2, 3, 3}}, go);
        WriteSeed("mesh-missing", Seed{8 | 16}, go);
        // Triangle interpolation is still on, so this seed has both modes set.
        emitter.m_Systematic = true;
        WriteSeed("mesh-systematic", Seed{8 | 2}, go);
    }
}
} // namespace LegacyParticleFuzzSeeds
