// The cloth component over the kit: creation from its renderer's mesh, the settings and their
// messages, colliders in the root bone's space, normals, enabling and fading, and the frame
// exchange with the renderer's skinned stream.
#include "Platform/Physics3D/PxCloth.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Testing/ClothGrid.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace ClothTests
{
using Orvane::Cloth;

// One interleaved stream as the renderer hands it: position then normal, 32 bytes a vertex.
struct SkinnedStream
{
    static constexpr size_t kStride = 32;
    std::vector<uint8_t> bytes;
    explicit SkinnedStream(const Mesh& mesh) : bytes(mesh.GetVertexCount() * kStride)
    {
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.ExtractVertexArray(positions.data());
        for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
        {
            SetPosition(i, positions[i]);
            const Vector3f n(0.0f, 0.0f, 1.0f);
            std::memcpy(bytes.data() + i * kStride + 12, &n, 12);
        }
    }
    void SetPosition(uint32_t i, const Vector3f& p) { std::memcpy(bytes.data() + i * kStride, &p, 12); }
    Vector3f Position(uint32_t i) const
    {
        Vector3f p;
        std::memcpy(&p, bytes.data() + i * kStride, 12);
        return p;
    }
    Vector3f Normal(uint32_t i) const
    {
        Vector3f n;
        std::memcpy(&n, bytes.data() + i * kStride + 12, 12);
        return n;
    }
    void* Positions() { return bytes.data(); }
    void* Normals() { return bytes.data() + 12; }
};

class ClothTest : public PhysicsTesting::PhysicsTest
{
public:
    using PhysicsTest::callLog;

protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        ResetClothRandom();
    }

public:
    // A skinned n × n grid (spacing 0.1) and a cloth on it; the top row fixed unless told.
    Cloth& MakeCloth(int n = 4, bool fixTop = true, Mesh* mesh = nullptr)
    {
        Orvane::GameObject& go =
            CreateGameObjectWithHideFlags("flag", true, 0, "Transform", "SkinnedMeshRenderer", nullptr);
        renderer = go.QueryComponent<SkinnedMeshRenderer>();
        renderer->SetMesh(mesh != nullptr ? mesh : &ClothGridTesting::MakeClothGrid(n, 0.1f));
        auto& cloth = *static_cast<Cloth*>(AddComponent(go, "Cloth"));
        if (fixTop)
        {
            std::vector<ClothConstrainCoefficients> c = cloth.GetCoefficients();
            for (int column = 0; column < n; ++column)
                c[size_t(column)].maxDistance = 0.0f;
            EXPECT_TRUE(cloth.SetCoefficientsChecked(c));
            cloth.Create();
        }
        return cloth;
    }
    Transform& Root() { return renderer->GetTransform(); }
    static std::vector<physx::PxClothParticle> Particles(Cloth& cloth)
    {
        physx::PxClothParticleData* data = cloth.GetKitCloth()->lockParticleData();
        std::vector<physx::PxClothParticle> out(data->particles,
                                                data->particles + cloth.GetKitCloth()->getNbParticles());
        data->unlock();
        return out;
    }
    // One frame as the player loop runs the cloth: late update, skinning hand-over, the
    // clothing scene's step and the read-back.
    void ClothFrame(Cloth& cloth, SkinnedStream& stream, bool normals = true)
    {
        Advance(1.0 / 60.0);
        time->Update();
        cloth.LateUpdate();
        cloth.SetUpSkinnedBuffers(stream.Positions(), normals ? stream.Normals() : nullptr, nullptr,
                                  SkinnedStream::kStride);
        manager->SimulateClothingScene(*GetClothingSceneIfExists());
    }

    void Advance(double seconds)
    {
        now += seconds;
        clock.Set(now);
    }

    SkinnedMeshRenderer* renderer = nullptr;
    double now = 100.0;
};

// ---- Creation ----

TEST_F(ClothTest, CreationHandsTheKitScaledParticlesTheirWeightsTheTrianglesAndTheSettingsInOrder)
{
    Orvane::GameObject& go = CreateGameObjectWithHideFlags("flag", true, 0, "Transform", "SkinnedMeshRenderer", nullptr);
    renderer = go.QueryComponent<SkinnedMeshRenderer>();
    renderer->SetMesh(&ClothGridTesting::MakeClothGrid(3, 0.1f));
    Root().SetLocalScale(Vector3f(2.0f, 3.0f, 1.0f));
    Root().SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, 1.5707964f)));
    manager->SetGravity(Vector3f(0.0f, -10.0f, 0.0f));
    callLog->Clear();
    auto& cloth = *static_cast<Cloth*>(AddComponent(go, "Cloth"));
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(&cloth, renderer->GetCloth());
    EXPECT_EQ(&cloth, cloth.GetKitCloth()->userData);
    EXPECT_EQ(GetClothingSceneIfExists(), cloth.GetKitCloth()->getScene());
    const std::vector<physx::PxClothParticle> particles = Particles(cloth);
    ASSERT_EQ(9u, particles.size());
    // Welded vertex (0.2, -0.2, 0) at the root's scale (2, 3, 1); every coefficient free.
    bool found = false;
    for (const physx::PxClothParticle& p : particles)
    {
        EXPECT_EQ(1.0f, p.invWeight);
        found |= std::fabs(p.pos.x - 0.4f) < 1e-6f && std::fabs(p.pos.y + 0.6f) < 1e-6f;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(24u, cloth.GetTriangles().size()) << "8 triangles";
    EXPECT_EQ(9u, cloth.GetRemap().size());
    EXPECT_EQ(0u, cloth.GetKitCloth()->getFabric()->getNbTethers()) << "no fixed particle";

    // The configuration in its order after the fabric and the cloth were made.
    const std::vector<std::string> order = {
        "PxClothFabricCreate particles 9 triangles 8",
        "PxPhysics::createCloth particles 9 flags 0",
        "PxCloth::addCollisionCapsule",
        "PxCloth::setStretchConfig 3 0",
        "PxCloth::setStretchConfig 1 1",
        "PxCloth::setStretchConfig 2 1",
        "PxCloth::setTetherConfig 0 1",
        "PxCloth::setActorFlag 2 0",
        "PxCloth::setDampingCoefficient 0 0 0",
        "PxCloth::setInertiaScale 1",
        "PxCloth::setFrictionCoefficient 0.5",
        "PxCloth::setCollisionMassScale 0",
        "PxCloth::setClothFlag 2 1",
        "PxCloth::setVirtualParticles 8 1",
        "PxCloth::setSolverFrequency 120",
        "PxCloth::setSleepLinearVelocity 0.1",
    };
    int at = 0;
    for (const std::string& line : order)
    {
        if (line == "PxCloth::addCollisionCapsule")
        {
            EXPECT_EQ(0, callLog->Count(line)) << "no colliders";
            continue;
        }
        const int found = callLog->Find(line, at);
        EXPECT_GE(found, at) << line;
        at = std::max(at, found);
    }
    // The world's gravity in the root's frame: rotated by −90° about z, (0, −10, 0) becomes
    // (−10, 0, 0); the fabric split its edges by that direction.
    EXPECT_EQ(physx::PxClothFabricPhaseType::eVERTICAL, cloth.GetKitCloth()->getFabric()->getPhaseType(0));
    const physx::PxClothFabric::Phase& vertical = cloth.GetKitCloth()->getFabric()->getPhase(0);
    for (size_t c = 0; c < vertical.restLengths.size(); ++c)
    {
        const physx::PxVec3 a = particles[vertical.indices[2 * c]].pos, b = particles[vertical.indices[2 * c + 1]].pos;
        EXPECT_GT(std::fabs(a.x - b.x), 0.0f) << "an edge along local x is along the gravity";
    }
}

TEST_F(ClothTest, TheComponentsEdgeCases)
{
    struct Case
    {
        const char* name;
        std::function<void(ClothTest&)> run;
    };
    const Case cases[] = {
        {"all coefficients 0: the fixed-particles message and no cloth",
         [](ClothTest& t)
         {
             Cloth& cloth = t.MakeCloth(3, false);
             std::vector<ClothConstrainCoefficients> c(cloth.GetCoefficients().size(), {0.0f, 0.0f});
             cloth.SetCoefficientsChecked(c);
             CapturedLog log;
             cloth.Create();
             EXPECT_TRUE(log.Contains("All cloth particles are fixed so the Cloth component is not initialized"));
             EXPECT_EQ(nullptr, cloth.GetKitCloth());
             // One free coefficient is enough.
             c[4].maxDistance = 0.5f;
             cloth.SetCoefficientsChecked(c);
             cloth.Create();
             ASSERT_NE(nullptr, cloth.GetKitCloth());
             EXPECT_EQ(1u, cloth.GetKitCloth()->getFabric()->getNbTethers()) << "the free one to a fixed one";
         }},
        {"another mesh empties the coefficients",
         [](ClothTest& t)
         {
             Cloth& cloth = t.MakeCloth(3, true);
             EXPECT_EQ(0.0f, cloth.GetCoefficients()[0].maxDistance);
             t.renderer->SetMesh(&ClothGridTesting::MakeClothGrid(3, 0.2f));
             cloth.Create();
             ASSERT_EQ(9u, cloth.GetCoefficients().size());
             EXPECT_EQ(ClothConstrainCoefficients(), cloth.GetCoefficients()[0]);
         }},
        {"stretching stiffness 0",
         [](ClothTest& t)
         {
             Cloth& cloth = t.MakeCloth(3, false);
             CapturedLog log;
             cloth.SetStretchingStiffness(0.0f);
             EXPECT_TRUE(log.Contains("value must be greater than 0"));
             EXPECT_EQ(0.0f, cloth.GetStretchingStiffness());
             cloth.SetStretchingStiffness(2.0f);
             EXPECT_TRUE(log.Contains("value must be smaller than or equal to 1"));
             EXPECT_EQ(1.0f,
                       cloth.GetKitCloth()->getStretchConfig(physx::PxClothFabricPhaseType::eHORIZONTAL).stiffness);
         }},
        {"solver frequency 0 becomes 1",
         [](ClothTest& t)
         {
             Cloth& cloth = t.MakeCloth(3, false);
             CapturedLog log;
             cloth.SetSolverFrequency(0);
             EXPECT_TRUE(log.Contains("value must be greater than or equal to 1"));
             EXPECT_EQ(1u, cloth.GetSolverFrequency());
             EXPECT_EQ(1.0f, cloth.GetKitCloth()->getSolverFrequency());
         }},
        {"ranges of the other settings",
         [](ClothTest& t)
         {
             Cloth& cloth = t.MakeCloth(3, false);
             CapturedLog log;
             cloth.SetDamping(-1.0f);
             cloth.SetFriction(3.0f);
             cloth.SetCollisionMassScale(-2.0f);
             cloth.SetSleepThreshold(-1.0f);
             cloth.SetBendingStiffness(1.5f);
             EXPECT_EQ(0.0f, cloth.GetDamping());
             EXPECT_EQ(1.0f, cloth.GetFriction());
             EXPECT_EQ(0.0f, cloth.GetCollisionMassScale());
             EXPECT_EQ(0.0f, cloth.GetSleepThreshold());
             EXPECT_EQ(1.0f, cloth.GetBendingStiffness());
             EXPECT_EQ(3u, log.Count("value must be greater than or equal to 0"));
             EXPECT_EQ(2u, log.Count("value must be smaller than or equal to 1"));
         }},
        {"NaN and infinite script values are refused naming the cloth",
         [](ClothTest& t)
         {
             Cloth& cloth = t.MakeCloth(3, false);
             CapturedLog log;
             cloth.SetDamping(std::nanf(""));
             cloth.SetExternalAcceleration(Vector3f(INFINITY, 0.0f, 0.0f));
             cloth.SetWorldVelocityScale(std::nanf(""));
             std::vector<ClothConstrainCoefficients> c = cloth.GetCoefficients();
             c[2].maxDistance = std::nanf("");
             cloth.SetCoefficientsChecked(c);
             EXPECT_EQ(4u, log.Count("Cloth \"flag\": "));
             EXPECT_EQ(0.0f, cloth.GetDamping());
             EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), cloth.GetExternalAcceleration());
             EXPECT_EQ(0.5f, cloth.GetWorldVelocityScale());
             EXPECT_EQ(ClothConstrainCoefficients(), cloth.GetCoefficients()[2]);
         }},
        {"the coefficient setter wants the exact length",
         [](ClothTest& t)
         {
             Cloth& cloth = t.MakeCloth(3, false);
             CapturedLog log;
             EXPECT_FALSE(cloth.SetCoefficientsChecked(std::vector<ClothConstrainCoefficients>(8, {0.0f, 0.0f})));
             EXPECT_TRUE(log.Contains("Number of coefficients must match number of vertices!"));
             EXPECT_EQ(ClothConstrainCoefficients(), cloth.GetCoefficients()[0]);
             EXPECT_FALSE(cloth.SetSphereColliders(nullptr));
             EXPECT_FALSE(cloth.SetCapsuleColliders(nullptr));
             EXPECT_TRUE(log.Contains("sphereColliders array is null"));
             EXPECT_TRUE(log.Contains("capsuleColliders array is null"));
             cloth.SetSelfCollision(true);
             EXPECT_FALSE(cloth.GetSelfCollision());
         }},
        {"disable then enable restarts the fade and resets the particles",
         [](ClothTest& t)
         {
             Cloth& cloth = t.MakeCloth(3, true);
             SkinnedStream stream(*t.renderer->GetMesh());
             t.ClothFrame(cloth, stream);
             EXPECT_FALSE(cloth.GetResetParticles());
             cloth.SetEnabled(false);
             EXPECT_EQ(nullptr, cloth.GetKitCloth());
             EXPECT_EQ(nullptr, t.renderer->GetCloth());
             EXPECT_EQ(1, cloth.GetSuspendCount());
             cloth.SetEnabled(true);
             ASSERT_NE(nullptr, cloth.GetKitCloth());
             EXPECT_EQ(0.0f, cloth.GetFade());
             EXPECT_EQ(1.0f, cloth.GetTargetFade());
             EXPECT_FLOAT_EQ(0.1f, cloth.GetFadeTime());
             EXPECT_TRUE(cloth.GetResetParticles());
             EXPECT_EQ(0, cloth.GetSuspendCount());
         }},
        {"a sphere pair naming one sphere twice adds it once and no capsule",
         [](ClothTest& t)
         {
             Cloth& cloth = t.MakeCloth(3, false);
             Orvane::GameObject& ball = CreateGameObject("ball", "Transform", "SphereCollider", nullptr);
             PPtr<SphereCollider> sphere(ball.QueryComponent<SphereCollider>());
             const std::vector<Cloth::SpherePair> pairs = {{sphere, sphere}};
             t.callLog->Clear();
             cloth.SetSphereColliders(&pairs);
             EXPECT_EQ(1u, cloth.GetKitCloth()->getNbCollisionSpheres());
             EXPECT_EQ(0, t.callLog->Count("PxCloth::addCollisionCapsule"));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.run(*this);
    }
}

// Particle indices are 16-bit, so the limit is on the welded vertices. A script-built mesh
// stops at 65,535 vertices; a loaded one can carry more, made here by growing the vertex block
// by one zero-filled vertex at the origin, which welds onto the sheet's corner when the sheet
// starts there and is one vertex too many when it does not.
TEST_F(ClothTest, AMeshAbove65535WeldedVerticesIsRefusedAndOneAtTheLimitBuilds)
{
    struct Case
    {
        const char* name;
        Vector3f origin;
        bool builds;
        size_t particles;
    };
    const Case cases[] = {
        {"65,536 vertices welding to 65,535", Vector3f(0.0f, 0.0f, 0.0f), true, 65535},
        {"65,536 distinct vertices", Vector3f(1.0f, 1.0f, 0.0f), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = ClothGridTesting::MakeClothSheet(255, 257, 0.01f, c.origin);
        ASSERT_EQ(65535u, mesh.GetVertexCount());
        mesh.ResizeVertices(65536, mesh.GetAvailableChannels());
        ASSERT_EQ(65536u, mesh.GetVertexCount());
        CapturedLog log;
        Cloth& cloth = MakeCloth(255, false, &mesh);
        EXPECT_EQ(!c.builds, log.Contains("Cannot initialize Cloth: the mesh has too many vertices"));
        EXPECT_EQ(c.builds, cloth.GetKitCloth() != nullptr);
        EXPECT_EQ(c.particles, cloth.GetVertices().size());
        if (cloth.GetKitCloth() != nullptr)
        {
            EXPECT_EQ(c.particles, size_t(cloth.GetKitCloth()->getNbParticles()));
        }
    }
}

// A degenerate triangle takes the last one in its place, and that one is looked at again, so
// two in a row (the second at the end) both go; every kept triangle is a virtual particle with
// equal thirds.
TEST_F(ClothTest, DegenerateTrianglesTakeTheLastOnesPlaceAndEachKeptOneIsAVirtualParticle)
{
    Mesh& mesh = ClothGridTesting::MakeClothGrid(3, 0.1f);
    const uint32_t triangles[] = {0, 1, 3, 2, 2, 5, 1, 4, 3, 4, 4, 4};
    mesh.SetIndices(triangles, 12, 0, kPrimitiveTriangles);
    Cloth& cloth = MakeCloth(3, false, &mesh);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    const std::vector<uint16_t>& remap = cloth.GetRemap();
    ASSERT_EQ(9u, remap.size());
    const std::vector<uint16_t> expected = {remap[0], remap[1], remap[3], remap[1], remap[4], remap[3]};
    EXPECT_EQ(expected, cloth.GetTriangles());

    const physx::PxCloth& kit = *cloth.GetKitCloth();
    ASSERT_EQ(2u, kit.getNbVirtualParticles());
    const std::vector<physx::PxU32> indices = {remap[0], remap[1], remap[3], 0u, remap[1], remap[4], remap[3], 0u};
    EXPECT_EQ(indices, kit.getVirtualParticleIndices());
    ASSERT_EQ(1u, kit.getVirtualParticleWeights().size());
    const physx::PxVec3 weight = kit.getVirtualParticleWeights()[0];
    EXPECT_EQ(0.33333334f, weight.x);
    EXPECT_EQ(0.33333334f, weight.y);
    EXPECT_EQ(0.33333334f, weight.z);
}

TEST_F(ClothTest, SpheresAndCapsulesAreInTheRootBonesSpace)
{
    Cloth& cloth = MakeCloth(3, false);
    Root().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Root().SetRotation(EulerToQuaternion(Vector3f(0.0f, 1.5707964f, 0.0f)));
    Root().SetLocalScale(Vector3f(5.0f, 5.0f, 5.0f)); // the root's scale does not reach the spheres
    Orvane::GameObject& a = CreateGameObject("a", "Transform", "SphereCollider", nullptr);
    Orvane::GameObject& b = CreateGameObject("b", "Transform", "SphereCollider", nullptr);
    Orvane::GameObject& c = CreateGameObject("c", "Transform", "CapsuleCollider", nullptr);
    a.GetComponentTransform().SetPosition(Vector3f(1.0f, 2.0f, 5.0f));
    a.GetComponentTransform().SetLocalScale(Vector3f(1.0f, 3.0f, 2.0f));
    b.GetComponentTransform().SetPosition(Vector3f(2.0f, 2.0f, 3.0f));
    auto* capsule = c.QueryComponent<CapsuleCollider>();
    capsule->SetRadius(0.25f);
    capsule->SetHeight(2.5f);
    capsule->SetDirection(0); // along x: cylinder 2.5 − 2 · 0.25 long, from −1 to +1
    c.GetComponentTransform().SetPosition(Vector3f(1.0f, 4.0f, 3.0f));
    const std::vector<Cloth::SpherePair> pairs = {{PPtr<SphereCollider>(a.QueryComponent<SphereCollider>()),
                                                   PPtr<SphereCollider>(b.QueryComponent<SphereCollider>())}};
    const std::vector<PPtr<CapsuleCollider>> capsules = {PPtr<CapsuleCollider>(capsule)};
    cloth.SetSphereColliders(&pairs);
    cloth.SetCapsuleColliders(&capsules);
    const std::vector<Vector4f>& spheres = cloth.GetCollisionSpheres();
    ASSERT_EQ(4u, spheres.size());
    // The root turned +90° about y maps world (0, 0, 2) away from it to local (−2, 0, 0) and
    // world (1, 0, 0) to local (0, 0, 1).
    auto expectSphere = [](const Vector4f& s, const Vector3f& centre, float radius)
    {
        EXPECT_NEAR(centre.x, s.x, 1e-5f);
        EXPECT_NEAR(centre.y, s.y, 1e-5f);
        EXPECT_NEAR(centre.z, s.z, 1e-5f);
        EXPECT_NEAR(radius, s.w, 1e-5f);
    };
    expectSphere(spheres[0], Vector3f(-2.0f, 0.0f, 0.0f), 1.5f); // radius 0.5 by the largest scale 3
    expectSphere(spheres[1], Vector3f(0.0f, 0.0f, 1.0f), 0.5f);
    expectSphere(spheres[2], Vector3f(0.0f, 2.0f, 1.0f), 0.25f);
    expectSphere(spheres[3], Vector3f(0.0f, 2.0f, -1.0f), 0.25f);
    const std::vector<physx::PxU32>& kit = cloth.GetKitCloth()->getCollisionCapsules();
    EXPECT_EQ((std::vector<physx::PxU32>{0, 1, 2, 3}), kit)
        << "the pair's capsule, then the capsule collider's, each once after two set-ups";
}

// The normalisation, four at a time with the rest one by one, against the plain form bit for
// bit: zero and too-short sums give zero, the shortest kept length and large or negative sums
// their unit vector; every count from 0 to 9 puts each value in every lane and in the rest.
TEST(ClothNormals, NormalisingGivesThePlainFormsBitsInEveryLane)
{
    const std::vector<Vector3f> values = {
        Vector3f(0.0f, 0.0f, 0.0f),         Vector3f(3.0f, 4.0f, 12.0f),   Vector3f(-1e-6f, 2e-6f, 0.0f),
        Vector3f(0.00001f, 0.0f, 0.0f),     Vector3f(0.0f, 0.0000101f, 0.0f), Vector3f(-0.3f, 0.7f, -0.11f),
        Vector3f(1e18f, -3e17f, 2e18f),     Vector3f(0.0f, -5.0f, 0.0f),   Vector3f(1.0f / 3.0f, 2.0f / 7.0f, 0.1f)};
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    for (size_t count = 0; count <= values.size(); ++count)
        for (size_t shift = 0; shift < values.size(); ++shift)
        {
            std::vector<Vector3f> normals;
            for (size_t i = 0; i < count; ++i)
                normals.push_back(values[(i + shift) % values.size()]);
            const std::vector<Vector3f> sums = normals;
            Orvane::Cloth::NormalizeNormals(normals);
            for (size_t i = 0; i < count; ++i)
            {
                const float length = Magnitude(sums[i]);
                const Vector3f expected = length > 0.00001f ? sums[i] / length : Vector3f(0.0f, 0.0f, 0.0f);
                EXPECT_EQ(bits(normals[i].x), bits(expected.x)) << count << " " << shift << " " << i;
                EXPECT_EQ(bits(normals[i].y), bits(expected.y)) << count << " " << shift << " " << i;
                EXPECT_EQ(bits(normals[i].z), bits(expected.z)) << count << " " << shift << " " << i;
            }
        }
}

TEST_F(ClothTest, NormalsAreTheNormalisedSumOfTheTriangleNormals)
{
    Cloth& cloth = MakeCloth(4, false);
    SkinnedStream stream(*renderer->GetMesh());
    // Bend the sheet so the normals differ per vertex.
    for (uint32_t i = 0; i < 16; ++i)
    {
        Vector3f p = stream.Position(i);
        p.z = 0.3f * p.x * p.x - 0.2f * p.y;
        stream.SetPosition(i, p);
    }
    // The first hand-over puts the particles on the skinned pose; the read-back writes them
    // and their normals.
    cloth.SetUpSkinnedBuffers(stream.Positions(), stream.Normals(), nullptr, SkinnedStream::kStride);
    cloth.ReadBackSkinnedBuffers();
    // Brute force: for every vertex, the sum over the mesh's triangles that use it.
    std::vector<uint32_t> indices;
    renderer->GetMesh()->GetTriangles(indices);
    for (uint32_t v = 0; v < 16; ++v)
    {
        Vector3f sum(0.0f, 0.0f, 0.0f);
        for (size_t t = 0; t < indices.size(); t += 3)
            if (indices[t] == v || indices[t + 1] == v || indices[t + 2] == v)
                sum += Cross(stream.Position(indices[t + 1]) - stream.Position(indices[t]),
                             stream.Position(indices[t + 2]) - stream.Position(indices[t]));
        const Vector3f expected = sum / Magnitude(sum);
        const Vector3f n = stream.Normal(v);
        EXPECT_NEAR(expected.x, n.x, 1e-5f) << v;
        EXPECT_NEAR(expected.y, n.y, 1e-5f) << v;
        EXPECT_NEAR(expected.z, n.z, 1e-5f) << v;
    }
}

// The normals' sums have the bits of adding each triangle's normal to its corners in triangle
// order, then normalising: on a flat sheet (zeros of both signs in the products), a bent one, and
// a mesh whose centre vertex is in more triangles than a vertex's slots hold.
TEST_F(ClothTest, NormalsHaveTheBitsOfTheTriangleWalk)
{
    const auto walk = [](const Cloth& cloth)
    {
        const dynamic_array<Vector3f>& vertices = cloth.GetVertices();
        const std::vector<uint16_t>& triangles = cloth.GetTriangles();
        std::vector<Vector3f> normals(vertices.size(), Vector3f(0.0f, 0.0f, 0.0f));
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint16_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
            const Vector3f n = Cross(vertices[i1] - vertices[i0], vertices[i2] - vertices[i0]);
            normals[i0] += n;
            normals[i1] += n;
            normals[i2] += n;
        }
        Cloth::NormalizeNormals(normals);
        return normals;
    };
    const auto check = [&](Cloth& cloth, const char* stage)
    {
        cloth.UpdateNormals();
        const std::vector<Vector3f> expected = walk(cloth);
        ASSERT_EQ(expected.size(), cloth.GetNormals().size()) << stage;
        for (size_t v = 0; v < expected.size(); ++v)
            EXPECT_EQ(0, std::memcmp(&expected[v], &cloth.GetNormals()[v], sizeof(Vector3f)))
                << stage << " vertex " << v;
    };
    Cloth& cloth = MakeCloth(6, false);
    check(cloth, "flat");
    SkinnedStream stream(*renderer->GetMesh());
    for (uint32_t i = 0; i < 36; ++i)
    {
        Vector3f p = stream.Position(i);
        p.z = 0.3f * p.x * p.x - 0.2f * p.y + 0.01f * float(i % 5);
        stream.SetPosition(i, p);
    }
    cloth.SetUpSkinnedBuffers(stream.Positions(), stream.Normals(), nullptr, SkinnedStream::kStride);
    cloth.ReadBackSkinnedBuffers();
    check(cloth, "bent");
    // A fan of twelve triangles around one inner vertex of a 4 × 4 grid.
    Mesh& fan = ClothGridTesting::MakeClothGrid(4, 0.1f);
    const uint32_t ring[] = {0, 1, 2, 3, 7, 11, 15, 14, 13, 12, 8, 4};
    std::vector<uint32_t> indices;
    for (size_t k = 0; k < 12; ++k)
        indices.insert(indices.end(), {5u, ring[k], ring[(k + 1) % 12]});
    fan.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    Cloth& fanCloth = MakeCloth(4, false, &fan);
    ASSERT_EQ(16u, fanCloth.GetNormals().size());
    check(fanCloth, "fan");
}

// ---- The frame exchange ----

TEST_F(ClothTest, TheRandomGeneratorsGoldensAndItsThreeDrawsAFrame)
{
    ResetClothRandom();
    EXPECT_EQ(1u, gClothRand.x);
    EXPECT_EQ(1812433254u, gClothRand.y);
    EXPECT_EQ(1900727103u, gClothRand.z);
    EXPECT_EQ(3690981084u, gClothRand.w);
    // By hand: t = 1 ^ (1 << 11) = 2049; w = w ^ (w >> 19) ^ t ^ (t >> 8).
    const uint32_t w0 = 3690981084u;
    const uint32_t first = w0 ^ (w0 >> 19) ^ 2049u ^ (2049u >> 8);
    EXPECT_EQ(first, gClothRand.Get());
    const uint32_t t1 = 1812433254u ^ (1812433254u << 11);
    EXPECT_EQ(first ^ (first >> 19) ^ t1 ^ (t1 >> 8), gClothRand.Get());

    // A cloth with no random acceleration still takes three draws each late update.
    Cloth& cloth = MakeCloth(3, true);
    ResetClothRandom();
    cloth.LateUpdate();
    Rand expected(1);
    for (int i = 0; i < 3; ++i)
        expected.Get();
    EXPECT_EQ(expected.w, gClothRand.w);
    EXPECT_EQ(expected.x, gClothRand.x);
}

TEST_F(ClothTest, TheFadeStepsByTheFramesTimeAndAZeroFadeTimeJumps)
{
    Cloth& cloth = MakeCloth(3, true);
    Advance(0.025);
    time->Update();
    const float dt = time->GetDeltaTime();
    ASSERT_GT(dt, 0.0f);
    cloth.LateUpdate();
    EXPECT_NEAR(dt / 0.1f, cloth.GetFade(), 1e-6f);
    cloth.SetEnabledFading(false, 0.0f);
    cloth.LateUpdate();
    EXPECT_EQ(0.0f, cloth.GetFade());
    // A finished fade-out keeps the cloth and its component.
    EXPECT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_TRUE(cloth.GetEnabled());
    cloth.SetEnabledFading(true, 1.0f);
    cloth.LateUpdate();
    EXPECT_NEAR(dt, cloth.GetFade(), 1e-6f);
}

TEST_F(ClothTest, FadeBlendsTheSkinnedAndTheSimulatedPose)
{
    Cloth& cloth = MakeCloth(4, false);
    SkinnedStream stream(*renderer->GetMesh());
    cloth.SetEnabledFading(true, 0.0f);
    cloth.LateUpdate();
    ASSERT_EQ(1.0f, cloth.GetFade());
    // All unlimited at fade 1: no motion constraints.
    ClothFrame(cloth, stream);
    EXPECT_EQ(0u, cloth.GetKitCloth()->getNbMotionConstraints());
    for (int i = 0; i < 10; ++i)
        ClothFrame(cloth, stream);
    // At fade 0.5 the written positions are halfway between skinned and simulated.
    SkinnedStream skinned(*renderer->GetMesh());
    cloth.SetEnabledFading(false, 0.0f);
    cloth.LateUpdate();
    cloth.SetEnabledFading(true, 2.0f * float(time->GetDeltaTime()) / 1.0f);
    Advance(1.0 / 60.0);
    time->Update();
    cloth.SetEnabledFading(true, 2.0f * time->GetDeltaTime());
    cloth.LateUpdate();
    ASSERT_NEAR(0.5f, cloth.GetFade(), 1e-6f);
    cloth.SetUpSkinnedBuffers(skinned.Positions(), skinned.Normals(), nullptr, SkinnedStream::kStride);
    ASSERT_EQ(16u, cloth.GetKitCloth()->getNbMotionConstraints());
    const std::vector<physx::PxClothParticle> simulated = Particles(cloth);
    SkinnedStream original(*renderer->GetMesh());
    cloth.ReadBackSkinnedBuffers();
    float moved = 0.0f;
    for (uint32_t i = 0; i < 16; ++i)
    {
        const physx::PxVec3 p = simulated[cloth.GetRemap()[i]].pos;
        const Vector3f s = original.Position(i);
        const Vector3f half = (s + Vector3f(p.x, p.y, p.z)) * 0.5f;
        const Vector3f written = skinned.Position(i);
        EXPECT_NEAR(half.x, written.x, 1e-5f) << i;
        EXPECT_NEAR(half.y, written.y, 1e-5f) << i;
        EXPECT_NEAR(half.z, written.z, 1e-5f) << i;
        moved = std::max(moved, Magnitude(written - s));
    }
    EXPECT_GT(moved, 0.01f) << "the free sheet fell, so the blend is not the skinned pose";
}

// A 5 × 7 sheet (35 particles: the blend's four-particle runs end with three over) followed by
// copies of its third column, as a seam leaves them: the copies weld back to earlier particles,
// so the stream reaches particles out of order and some twice.
Mesh& MakeSeamedSheet()
{
    constexpr uint32_t kRows = 5, kColumns = 7, kSeam = 2;
    Mesh& mesh = ClothGridTesting::MakeClothSheet(int(kRows), int(kColumns), 0.1f, Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<Vector3f> p(mesh.GetVertexCount());
    mesh.ExtractVertexArray(p.data());
    // The copies last, bottom row first; the cells right of the seam use them.
    const auto copyOf = [&](uint32_t row) { return kRows * kColumns + (kRows - 1 - row); };
    for (uint32_t row = kRows; row-- > 0;)
        p.push_back(p[row * kColumns + kSeam]);
    std::vector<uint32_t> tris;
    for (uint32_t row = 0; row + 1 < kRows; ++row)
        for (uint32_t column = 0; column + 1 < kColumns; ++column)
        {
            const auto at = [&](uint32_t r, uint32_t c)
            { return column >= kSeam && c == kSeam ? copyOf(r) : r * kColumns + c; };
            const uint32_t a = at(row, column), b = at(row, column + 1), c = at(row + 1, column),
                           d = at(row + 1, column + 1);
            tris.insert(tris.end(), {a, b, c, b, d, c});
        }
    const std::vector<Vector3f> normals(p.size(), Vector3f(0.0f, 0.0f, 1.0f));
    const std::vector<BoneInfluence> w(p.size(), BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
    const uint32_t count = uint32_t(p.size());
    mesh.SetVertices(p.data(), count);
    mesh.SetNormals(normals.data(), count);
    mesh.SetBoneWeights(w.data(), count);
    mesh.SetIndices(tris.data(), uint32_t(tris.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// The read-back against the plain per-vertex walk, bit for bit: for every mesh vertex i with
// particle k = remap[i], the stream at i · stride and welded position k get the constraint's
// position · (1 − fade) + the particle's · fade while fading with constraints, else the
// particle's; the bytes between positions are left, and nothing past the stream is written.
// Streams of positions only (a mesh without normals) and wider ones; fades 0, between, and 1;
// the seamed sheet, and sheets without seams (each vertex its own particle, in order) of 35
// particles (three over the four- and eight-particle runs) and 28 (four over the eight-particle
// runs, none over the four-particle ones).
TEST_F(ClothTest, TheReadBackHasThePlainBlendsBitsThroughTheRemap)
{
    struct Case
    {
        const char* name;
        size_t stride;
        bool fadeIn;     // false: a fade out to 0
        float fadeTime;  // in frames; 0 jumps to the target
        bool blends;
        uint32_t rows;   // 0: the seamed sheet; else a sheet of this many rows of 7 without seams
    };
    const Case cases[] = {
        {"positions only, fade 1/3", 12, true, 3.0f, true, 0},
        {"positions only, fade 0", 12, false, 0.0f, true, 0},
        {"positions only, fade 1", 12, true, 0.0f, false, 0},
        {"stride 20, fade 0.625", 20, true, 1.6f, true, 0},
        {"stride 44, fade 1", 44, true, 0.0f, false, 0},
        {"no seams, positions only, fade 1/3", 12, true, 3.0f, true, 5},
        {"no seams, positions only, fade 0", 12, false, 0.0f, true, 5},
        {"no seams, positions only, fade 1", 12, true, 0.0f, false, 5},
        {"no seams, 28 particles, fade 0", 12, false, 0.0f, true, 4},
        {"no seams, 28 particles, fade 1", 12, true, 0.0f, false, 4},
        {"no seams, stride 16, fade 0.625", 16, true, 1.6f, true, 5},
    };
    // Both roads of the blend: the 256-bit one where the processor has it, and the four-lane one.
    const bool wideBefore = Orvane::AllowWideClothBlend(true);
    for (size_t run = 0; run < 2 * std::size(cases); ++run)
    {
        const bool wide = run < std::size(cases);
        const Case& c = cases[run % std::size(cases)];
        Orvane::AllowWideClothBlend(wide);
        SCOPED_TRACE(wide ? "wide road allowed" : "four-lane road");
        SCOPED_TRACE(c.name);
        Mesh& mesh = c.rows == 0 ? MakeSeamedSheet()
                                 : ClothGridTesting::MakeClothSheet(int(c.rows), 7, 0.1f, Vector3f(0.0f, 0.0f, 0.0f));
        Cloth& cloth = MakeCloth(5, false, &mesh);
        ASSERT_NE(nullptr, cloth.GetKitCloth());
        const std::vector<uint16_t>& remap = cloth.GetRemap();
        if (c.rows == 0)
        {
            ASSERT_EQ(40u, remap.size());
            ASSERT_EQ(35u, cloth.GetVertices().size());
            ASSERT_EQ(remap[2], remap[39]) << "the seam's copies weld to the column";
        }
        else
        {
            ASSERT_EQ(c.rows * 7, remap.size());
            ASSERT_EQ(c.rows * 7, cloth.GetVertices().size());
            for (uint32_t i = 0; i < remap.size(); ++i)
            {
                ASSERT_EQ(i, remap[i]) << "every vertex its own particle";
            }
        }
        std::vector<ClothConstrainCoefficients> k = cloth.GetCoefficients();
        for (size_t i = 0; i < k.size(); ++i)
            k[i].maxDistance = i < 7 ? 0.0f : 0.05f + 0.01f * float(i % 5);
        ASSERT_TRUE(cloth.SetCoefficientsChecked(k));
        SkinnedStream frames(*renderer->GetMesh());
        for (int f = 0; f < 8; ++f)
            ClothFrame(cloth, frames);

        cloth.SetEnabledFading(false, 0.0f);
        cloth.LateUpdate();
        ASSERT_EQ(0.0f, cloth.GetFade());
        Advance(1.0 / 60.0);
        time->Update();
        cloth.SetEnabledFading(c.fadeIn, c.fadeTime * time->GetDeltaTime());
        cloth.LateUpdate();
        const float fade = cloth.GetFade();
        ASSERT_EQ(!c.blends, fade == 1.0f) << fade;

        // The skinned pose swung sideways, so constraints and particles differ in every axis.
        const uint32_t vertices = renderer->GetMesh()->GetVertexCount();
        // Marked bytes past the stream's end show a write beyond it.
        constexpr size_t kPast = 32;
        std::vector<uint8_t> stream(vertices * c.stride + kPast);
        for (size_t b = 0; b < stream.size(); ++b)
            stream[b] = uint8_t(b * 37u + 11u);
        for (uint32_t i = 0; i < vertices; ++i)
        {
            const Vector3f s = frames.Position(i) + Vector3f(0.03f, -0.02f, 0.04f) * float(1 + i % 3);
            std::memcpy(stream.data() + i * c.stride, &s, 12);
        }
        cloth.SetUpSkinnedBuffers(stream.data(), nullptr, nullptr, c.stride);
        physx::PxScene& scene = *GetClothingSceneIfExists();
        scene.simulate(float(time->GetDeltaTime()));
        scene.fetchResults(true);

        const std::vector<physx::PxClothParticle> particles = Particles(cloth);
        std::vector<physx::PxClothParticleMotionConstraint> motion(particles.size());
        ASSERT_EQ(particles.size(), cloth.GetKitCloth()->getNbMotionConstraints());
        ASSERT_TRUE(cloth.GetKitCloth()->getMotionConstraints(motion.data()));
        std::vector<uint8_t> expected = stream;
        std::vector<Vector3f> welded(particles.size());
        float apart = 0.0f;
        for (uint32_t i = 0; i < vertices; ++i)
        {
            const physx::PxVec3& p = particles[remap[i]].pos;
            Vector3f q(p.x, p.y, p.z);
            if (c.blends)
            {
                const physx::PxVec3& m = motion[remap[i]].pos;
                q = Vector3f(m.x, m.y, m.z) * (1.0f - fade) + q * fade;
                apart = std::max(apart, std::fabs(m.x - p.x));
            }
            welded[remap[i]] = q;
            std::memcpy(expected.data() + i * c.stride, &q, 12);
        }
        if (c.blends)
        {
            EXPECT_GT(apart, 0.01f) << "the constraints are not the particles";
        }
        cloth.ReadBackSkinnedBuffers();
        EXPECT_EQ(0, std::memcmp(expected.data(), stream.data(), stream.size()));
        ASSERT_EQ(welded.size(), cloth.GetVertices().size());
        for (size_t j = 0; j < welded.size(); ++j)
        {
            EXPECT_EQ(0, std::memcmp(&welded[j], &cloth.GetVertices()[j], 12)) << j;
        }
        DestroyObjectHighLevel(&renderer->GetGameObject(), true);
        DestroySingleObject(&mesh);
    }
    Orvane::AllowWideClothBlend(wideBefore);
}

TEST_F(ClothTest, WithoutNormalsThereAreNoSeparationConstraintsAndNoNormalsWritten)
{
    Cloth& cloth = MakeCloth(3, true);
    std::vector<ClothConstrainCoefficients> c = cloth.GetCoefficients();
    for (size_t i = 3; i < c.size(); ++i)
        c[i] = {0.5f, 0.05f};
    cloth.SetCoefficientsChecked(c);
    SkinnedStream stream(*renderer->GetMesh());
    ClothFrame(cloth, stream);
    EXPECT_EQ(9u, cloth.GetKitCloth()->getNbSeparationConstraints());
    EXPECT_EQ(9u, cloth.GetKitCloth()->getNbMotionConstraints());
    // Mark the normals: a read-back without normals leaves them.
    for (uint32_t i = 0; i < 9; ++i)
        std::memset(stream.bytes.data() + i * SkinnedStream::kStride + 12, 0x7A, 12);
    const std::vector<uint8_t> before = stream.bytes;
    ClothFrame(cloth, stream, false);
    EXPECT_EQ(0u, cloth.GetKitCloth()->getNbSeparationConstraints());
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(0, std::memcmp(before.data() + i * SkinnedStream::kStride + 12,
                                 stream.bytes.data() + i * SkinnedStream::kStride + 12, 12));
}

TEST_F(ClothTest, DestroyedSpheresLeaveTheLastSpheresAndADisabledClothWritesNothing)
{
    Cloth& cloth = MakeCloth(3, true);
    Orvane::GameObject& ball = CreateGameObject("ball", "Transform", "SphereCollider", nullptr);
    ball.GetComponentTransform().SetPosition(Vector3f(0.1f, -0.5f, 0.0f));
    const std::vector<Cloth::SpherePair> pairs = {{PPtr<SphereCollider>(ball.QueryComponent<SphereCollider>()), {}}};
    cloth.SetSphereColliders(&pairs);
    SkinnedStream stream(*renderer->GetMesh());
    ClothFrame(cloth, stream);
    ASSERT_EQ(1u, cloth.GetKitCloth()->getNbCollisionSpheres());
    DestroyObjectHighLevel(&ball, true);
    ClothFrame(cloth, stream);
    EXPECT_EQ(0u, cloth.GetCollisionSpheres().size());
    ASSERT_EQ(1u, cloth.GetKitCloth()->getNbCollisionSpheres());
    EXPECT_NEAR(-0.5f, cloth.GetKitCloth()->getCollisionSpheres()[0].pos.y, 1e-6f);

    // A read-back without a hand-over this frame writes nothing: the last stream may be gone.
    stream.SetPosition(5, Vector3f(7.0f, 7.0f, 7.0f));
    cloth.ReadBackSkinnedBuffers();
    EXPECT_EQ(Vector3f(7.0f, 7.0f, 7.0f), stream.Position(5));

    // Disabled: nothing is written back.
    ClothFrame(cloth, stream);
    const std::vector<uint8_t> before = stream.bytes;
    cloth.SetEnabled(false);
    cloth.ReadBackSkinnedBuffers();
    EXPECT_EQ(before, stream.bytes);
}

TEST_F(ClothTest, SkinnedBuffersAreCheckedAndAChangedMeshRebuildsTheCloth)
{
    Cloth& cloth = MakeCloth(3, true);
    SkinnedStream stream(*renderer->GetMesh());
    CapturedLog log;
    cloth.SetUpSkinnedBuffers(nullptr, nullptr, nullptr, SkinnedStream::kStride);
    cloth.SetUpSkinnedBuffers(stream.Positions(), stream.Normals(), nullptr, 20);
    cloth.SetUpSkinnedBuffers(stream.Positions(), nullptr, nullptr, 8);
    EXPECT_EQ(3u, log.Count("Cloth: the skinned buffers are missing or their stride is too small"));
    cloth.ReadBackSkinnedBuffers(); // nothing kept: nothing written
    // A larger mesh on the renderer: the cloth is made again for it before the stream is read.
    Mesh& larger = ClothGridTesting::MakeClothGrid(5, 0.1f);
    renderer->SetMesh(&larger);
    SkinnedStream big(larger);
    cloth.SetUpSkinnedBuffers(big.Positions(), big.Normals(), nullptr, SkinnedStream::kStride);
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    EXPECT_EQ(25u, cloth.GetKitCloth()->getNbParticles());
}

TEST_F(ClothTest, TheClothingSceneFollowsTheGravityAndGoesWithItsLastCloth)
{
    Cloth& cloth = MakeCloth(3, true);
    physx::PxScene* scene = GetClothingSceneIfExists();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(GetDynamicsScene()->getGravity(), scene->getGravity()) << "given the manager's gravity";
    EXPECT_EQ(0u, scene->getFlags());
    manager->SetGravity(Vector3f(1.0f, -3.0f, 0.0f));
    EXPECT_EQ(physx::PxVec3(1.0f, -3.0f, 0.0f), scene->getGravity());
    // With a cloth the frame's step simulates and reads back; once the last cloth is gone the
    // scene is released.
    Advance(1.0 / 60.0);
    time->Update();
    manager->UpdateCloths();
    manager->FinishUpdatingCloths();
    EXPECT_EQ(scene, GetClothingSceneIfExists());
    EXPECT_GE(callLog->Count("PxScene::simulate"), 1);
    cloth.SetEnabled(false);
    manager->UpdateCloths();
    manager->FinishUpdatingCloths();
    EXPECT_EQ(nullptr, GetClothingSceneIfExists());
    cloth.SetEnabled(true);
    EXPECT_NE(nullptr, GetClothingSceneIfExists()) << "made again on request";
    EXPECT_NE(nullptr, cloth.GetKitCloth());
}

TEST_F(ClothTest, AFlagPinnedAlongItsTopDrapesOverASphere)
{
    Cloth& cloth = MakeCloth(10, true);
    Orvane::GameObject& ball = CreateGameObject("ball", "Transform", "SphereCollider", nullptr);
    ball.QueryComponent<SphereCollider>()->SetRadius(0.3f);
    // In front of the sheet's lower middle, reaching 5 cm through it: the sheet goes round it.
    ball.GetComponentTransform().SetPosition(Vector3f(0.45f, -0.7f, 0.25f));
    const std::vector<Cloth::SpherePair> pairs = {{PPtr<SphereCollider>(ball.QueryComponent<SphereCollider>()), {}}};
    cloth.SetSphereColliders(&pairs);
    std::vector<ClothConstrainCoefficients> c = cloth.GetCoefficients();
    SkinnedStream stream(*renderer->GetMesh());
    for (int frame = 0; frame < 200; ++frame)
        ClothFrame(cloth, stream);
    float deepest = 0.0f;
    for (const physx::PxClothParticle& p : Particles(cloth))
    {
        const float d = std::sqrt((p.pos.x - 0.45f) * (p.pos.x - 0.45f) + (p.pos.y + 0.7f) * (p.pos.y + 0.7f) +
                                  (p.pos.z - 0.25f) * (p.pos.z - 0.25f));
        deepest = std::max(deepest, 0.3f - d);
    }
    EXPECT_LT(deepest, 0.001f);
    // The top row stayed on its skinned place; the lower middle was pushed aside by the ball.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), stream.Position(0));
    EXPECT_LT(stream.Position(74).z, -0.04f);
    EXPECT_LT(stream.Position(95).y, -0.5f) << "and still hangs down";
    EXPECT_FALSE(cloth.GetWorldBounds().GetExtent() == Vector3f(0.0f, 0.0f, 0.0f));
}
} // namespace ClothTests
