// The ellipsoid and mesh emitters: their fixed draws per particle, the shell and volume
// distributions, the spread along the frame's travel, tangent velocity, and the mesh modes
// (systematic vertices, triangle lists and strips, unusable meshes).
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleFixture.h"
#include "Runtime/Utilities/Rand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace LegacyEmitterShapesTests
{
namespace
{
// Spawns particles from ellipsoid and mesh emitters and checks their positions, velocities and
// number of random draws. The helpers build meshes whose x coordinate identifies the vertex, so a
// particle's x tells where it was spawned. The base fixture sends the scene-loaded message before
// each test, which puts the generators back to their seeds, so the statistical tests see the same
// samples on each run.
class LegacyShapesTest : public LegacyParticleFixture::LegacyParticleTest
{
protected:
    // A null mesh is allowed here and stands for an emitter whose mesh is missing. The mesh is
    // assigned straight to the field, so a test can swap it later on the same emitter.
    static MeshParticleEmitter& NewMeshEmitter(Mesh* mesh)
    {
        Orvane::GameObject& go = CreateGameObject("mesh", "Transform", "MeshParticleEmitter", nullptr);
        MeshParticleEmitter& e = *go.QueryComponent<MeshParticleEmitter>();
        e.m_Mesh = mesh;
        return e;
    }
    // Vertices at x = 0, 1, 2, ... on the x axis, normals +y, with the given indices.
    static Mesh& LineMesh(int vertexCount, const std::vector<uint16_t>& indices, GfxPrimitiveType topology)
    {
        auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> p, n;
        for (int i = 0; i < vertexCount; ++i)
        {
            // With y at half the square of the index, no three different vertices lie on one line,
            // so a triangle of three different vertices has an area. Vertex 3, for example, is at
            // (3, 4.5, 0).
            p.emplace_back(static_cast<float>(i), static_cast<float>(i * i) * 0.5f, 0.0f);
            n.emplace_back(0.0f, 1.0f, 0.0f);
        }
        mesh.SetVertices(p.data(), static_cast<uint32_t>(vertexCount));
        mesh.SetNormals(n.data(), static_cast<uint32_t>(vertexCount));
        mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, topology);
        mesh.RecalculateBounds();
        // The mesh is woken only after its vertices, normals, indices and bounds are in place.
        mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return mesh;
    }
    // How many draws the generator made since its seed.
    static int DrawsSince(uint32_t seed, const Rand& now)
    {
        // A second generator starts from the same seed and is stepped until all four state words
        // match. The comparison comes before the step, so an untouched generator gives 0. A
        // generator 1000 or more draws ahead gives -1, which equals no expected count.
        Rand replay(seed);
        for (int draws = 0; draws < 1000; ++draws)
        {
            if (replay.x == now.x && replay.y == now.y && replay.z == now.z && replay.w == now.w)
                return draws;
            replay.Get();
        }
        return -1;
    }
};

// Kolmogorov-Smirnov distance of the samples from the uniform distribution on [0, 1].
float UniformDistance(std::vector<float> samples)
{
    // Sorting turns the index into the empirical distribution, and each sample is compared with
    // the step just above and just below it. For 0.2 and 0.6 the differences are 0.3 and 0.2, then
    // 0.4 and 0.1, so the distance is 0.4. The vector is taken by value because it is reordered.
    std::sort(samples.begin(), samples.end());
    const float n = static_cast<float>(samples.size());
    float d = 0.0f;
    for (size_t i = 0; i < samples.size(); ++i)
        d = std::max({d, static_cast<float>(i + 1) / n - samples[i], samples[i] - static_cast<float>(i) / n});
    return d;
}
} // namespace

TEST_F(LegacyShapesTest, EllipsoidParticlesTakeElevenDrawsOrTwelveWithRotation)
{
    for (const bool rotation : {false, true})
    {
        // Both cases must start from the seed, or the draws of the first would be counted in the
        // second.
        LegacyParticleFixture::SimulateSceneLoaded();
        EllipsoidParticleEmitter& e = NewPointEmitter();
        e.SetRndRotation(rotation);
        e.EmitFromScript(3);
        // The first 3 is the seed and the other one the particle count: 33 draws without rotation,
        // 36 with it. A changed count shifts the random values of all later particles.
        EXPECT_EQ(DrawsSince(3, EllipsoidParticleEmitter::GetEllipsoidRand()), 3 * (rotation ? 12 : 11));
        DestroyObjectHighLevel(&e.GetGameObject());
    }
}

TEST_F(LegacyShapesTest, ShellAtRangeOneAndUniformVolumeAtZero)
{
    EllipsoidParticleEmitter& e = NewPointEmitter();
    e.m_Ellipsoid = Vector3f(1.0f, 2.0f, 3.0f);
    e.m_MinEmitterRange = 1.0f;
    e.EmitFromScript(200);
    for (const Particle& p : e.GetParticles())
    {
        // Dividing by the radii maps the ellipsoid onto the unit sphere: (0, 2, 0) becomes (0, 1,
        // 0), of length 1.
        const Vector3f q(p.position.x, p.position.y / 2.0f, p.position.z / 3.0f);
        ASSERT_NEAR(Magnitude(q), 1.0f, 1e-4f);
    }
    e.ClearParticles();
    e.m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    e.m_MinEmitterRange = 0.0f;
    e.EmitFromScript(4000);
    // Uniform in the ball: the cubed radius is uniform on [0, 1]; so is (z + 1) / 2.
    std::vector<float> cubed, height;
    for (const Particle& p : e.GetParticles())
    {
        const float r = Magnitude(p.position);
        cubed.push_back(r * r * r);
        // A particle exactly at the centre has no direction, so it gets the middle height instead
        // of a division by zero.
        height.push_back(r > 0.0f ? (p.position.z / r + 1.0f) * 0.5f : 0.5f);
    }
    // About 0.0258. The 4000 must stay equal to the number of particles emitted above.
    const float critical = 1.63f / std::sqrt(4000.0f); // 1 %
    EXPECT_LT(UniformDistance(cubed), critical);
    EXPECT_LT(UniformDistance(height), critical);
}

TEST_F(LegacyShapesTest, AStillEmitterSpreadsNewParticlesAlongTheirVelocity)
{
    m_Time->ResetTime(true);
    m_Time->SetCaptureFramerate(10);
    m_Time->Update();
    m_Time->Update();
    EllipsoidParticleEmitter& e = NewPointEmitter();
    e.SetWorldVelocity(Vector3f(0.0f, 0.0f, 10.0f));
    e.SetMinEmission(500.0f);
    e.SetMaxEmission(500.0f);
    // 500 particles per second over a step of 0.1 s make 50, and at 10 units per second a particle
    // travels at most 1 unit in that step.
    e.UpdateParticleSystem(m_Time->GetDeltaTime());
    ASSERT_EQ(e.GetParticleCount(), 50);
    float lo = 1e9f, hi = -1e9f;
    for (const Particle& p : e.GetParticles())
    {
        lo = std::min(lo, p.position.z);
        hi = std::max(hi, p.position.z);
        EXPECT_EQ(p.velocity, Vector3f(0.0f, 0.0f, 10.0f));
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f + 1e-5f);
    // Together with the upper check this rules out particles bunched at one end of the path.
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
}

TEST_F(LegacyShapesTest, TangentVelocityFollowsTheOffsetAndVanishesWithoutOne)
{
    EllipsoidParticleEmitter& e = NewPointEmitter();
    e.SetTangentVelocity(Vector3f(5.0f, 6.0f, 7.0f));
    // The ellipsoid is a single point, so the offsets are zero and give the tangent velocity no
    // direction to follow.
    e.EmitFromScript(5);
    for (const Particle& p : e.GetParticles())
        EXPECT_EQ(p.velocity, Vector3f::zero);
    e.ClearParticles();
    e.m_Ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    e.m_MinEmitterRange = 1.0f;
    e.SetTangentVelocity(Vector3f(0.0f, 0.0f, 7.0f));
    e.EmitFromScript(20);
    // Only the radial part: 7 along the offset itself.
    for (const Particle& p : e.GetParticles())
    {
        // The emitter stands at the origin and nothing has moved yet, so the position is still the
        // spawn offset.
        const Vector3f radial = p.position / Magnitude(p.position) * 7.0f;
        EXPECT_LT(Magnitude(p.velocity - radial), 1e-3f);
    }
}

TEST_F(LegacyShapesTest, SystematicEmissionWalksTheVerticesAndWinsOverTriangles)
{
    // The indices form a valid triangle, so both modes could run and the result shows which one
    // wins.
    Mesh& mesh = LineMesh(3, {0, 1, 2}, kPrimitiveTriangles);
    MeshParticleEmitter& e = NewMeshEmitter(&mesh);
    e.m_Systematic = true;
    e.m_InterpolateTriangles = true;
    e.EmitFromScript(2);
    e.EmitFromScript(3);
    ASSERT_EQ(e.GetParticleCount(), 5);
    // The first call takes vertices 0 and 1, the second goes on with 2 and wraps to 0 and 1. The
    // cursor lives across calls and is left at 2.
    const float expected[5] = {0, 1, 2, 0, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(e.GetParticles()[static_cast<size_t>(i)].position.x, expected[i]) << i;
    EXPECT_EQ(e.GetNextVertexIndex(), 2);
}

TEST_F(LegacyShapesTest, TriangleListsPickEveryTriangleEquallyOften)
{
    // Four triangles along the x axis, each within its own unit of x.
    Mesh& mesh = LineMesh(8, {0, 1, 0, 2, 3, 2, 4, 5, 4, 6, 7, 6}, kPrimitiveTriangles);
    MeshParticleEmitter& e = NewMeshEmitter(&mesh);
    // The triangles repeat a vertex, as in (0, 1, 0), and are still picked: lists do not skip such
    // triangles the way strips do.
    e.m_InterpolateTriangles = true;
    e.EmitFromScript(16000);
    // Triangle k covers x from 2k to 2k + 1, so halving and truncating gives k: x = 4.6 gives 2.
    // The clamp keeps a rounding error at either end inside the array.
    int counts[4] = {};
    for (const Particle& p : e.GetParticles())
        ++counts[std::clamp(static_cast<int>(p.position.x / 2.0f), 0, 3)];
    // 16000 picks over four triangles give 4000 expected for each. A count of 4100 would add 100²
    // / 4000 = 2.5 to the sum.
    float chi2 = 0.0f;
    for (const int c : counts)
        chi2 += (static_cast<float>(c) - 4000.0f) * (static_cast<float>(c) - 4000.0f) / 4000.0f;
    EXPECT_LT(chi2, 11.34f) << "chi-squared, 3 degrees of freedom, 1 %: " << counts[0] << " " << counts[1] << " "
                            << counts[2] << " " << counts[3];
}

TEST_F(LegacyShapesTest, StripsSkipDegenerateTrianglesAndUnusableMeshesSpawnAtTheOrigin)
{
    // Of the strip's triangles (i = 2..7) only i = 6 (vertices 1, 2, 3) is not degenerate: picks
    // before it walk forward to it, the pick after it reaches the end and draws again. Every
    // particle lands on it (x in [1, 3]).
    Mesh& strip = LineMesh(4, {1, 1, 1, 1, 1, 2, 3, 3}, kPrimitiveTriangleStrip);
    MeshParticleEmitter& e = NewMeshEmitter(&strip);
    e.m_InterpolateTriangles = true;
    e.EmitFromScript(300);
    for (const Particle& p : e.GetParticles())
    {
        ASSERT_GE(p.position.x, 1.0f - 1e-4f);
        ASSERT_LE(p.position.x, 3.0f + 1e-4f);
    }
    // All-degenerate strips, strips of two and missing meshes have no spawn point but the origin.
    Mesh& flat = LineMesh(3, {0, 0, 1, 1, 1}, kPrimitiveTriangleStrip);
    Mesh& two = LineMesh(3, {0, 1}, kPrimitiveTriangleStrip);
    // The first strip has only triples with a repeated index: (0, 0, 1), (0, 1, 1) and (1, 1, 1).
    // The second is too short for a single triple.
    for (Mesh* mesh : {&flat, &two, static_cast<Mesh*>(nullptr)})
    {
        e.ClearParticles();
        e.m_Mesh = mesh;
        // Moving the emitter shows that the fallback is the emitter's own origin and not that of
        // the world.
        e.GetGameObject().QueryComponentTransform()->SetPosition(Vector3f(0, 0, 5));
        e.EmitFromScript(4);
        ASSERT_EQ(e.GetParticleCount(), 4);
        for (const Particle& p : e.GetParticles())
            EXPECT_EQ(p.position, Vector3f(0, 0, 5));
    }
}

TEST_F(LegacyShapesTest, NormalSpeedPointsAlongTheTransformedNormal)
{
    Mesh& mesh = LineMesh(2, {0, 1, 1}, kPrimitiveTriangles);
    MeshParticleEmitter& e = NewMeshEmitter(&mesh);
    Transform& t = *e.GetGameObject().QueryComponentTransform();
    // The scale doubles the position of vertex 1, from (1, 0.5, 0) to (2, 1, 0), but must not
    // change the normal speed, which stays 3 and does not become 6.
    t.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    e.m_Systematic = true;
    e.m_MinNormalVelocity = 3.0f;
    e.m_MaxNormalVelocity = 3.0f;
    e.EmitFromScript(2);
    // The second particle is used because vertex 0 lies at the origin and would look the same
    // under any scale.
    const Particle& second = e.GetParticles()[1];
    EXPECT_EQ(second.position, Vector3f(2.0f, 1.0f, 0.0f)) << "the vertex under the scale";
    EXPECT_NEAR(second.velocity.y, 3.0f, 1e-5f);
}
} // namespace LegacyEmitterShapesTests
