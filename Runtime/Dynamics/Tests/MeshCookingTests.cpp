// Collision meshes from engine meshes: extraction welds positions and unstrips strips, refuses
// what cooking cannot take with the mesh's place in the message, and cooking applies the
// transform, flips mirrored triangles, bakes either byte order without touching the cooking
// parameters and makes live meshes from stored bytes; the module's interface and the texture
// coordinate under a ray hit.
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/NxMeshCreation.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Dynamics/nxmemorystream.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace MeshCookingTests
{
using namespace PhysicsTesting;
using namespace physx;

// Class 154 stands for the terrain collider, which the terrain physics module will bring.
class FakeTerrainCollider : public Collider
{
    // The ID 154 must match the one RaycastTexcoordsFollowTheHitCollider passes to
    // QueryComponentExactTypeImplementation, which looks the component up by class number; the
    // name string is what CreateGameObject is given there.
    ORVANE_DECLARE_OBJECT(FakeTerrainCollider, Collider, 154, "FakeTerrainCollider")
public:
    FakeTerrainCollider(MemLabelIdentifier label, ObjectCreationMode mode) : Collider(label, mode) {}
    // Create and ScaleChanged do nothing, so this collider never builds a shape of its own. The
    // tests only pass it by pointer to the texture coordinate lookup.
    void Create(const Rigidbody*) override {}
    void ScaleChanged() override {}
};
ORVANE_IMPLEMENT_OBJECT(FakeTerrainCollider, false)

void RegisterMeshCookingTestClasses()
{
    RegisterInitializeClassCallback(FakeTerrainCollider::kClassID, &FakeTerrainCollider::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

// A terrain at (10, 0, 20) of size 100 × 30 × 50.
struct FakeTerrainPhysics : ITerrainPhysics
{
    void AttachTerrainCollider(Orvane::GameObject&, TerrainData&) override {}
    // Answers true for whatever collider it is given. The reciprocal is one over the terrain's
    // size, so a coordinate is (point - position) * reciprocal: the hit (110, 5, 70) gives (110 -
    // 10) / 100 = 1 and (70 - 20) / 50 = 1. The height plays no part in the expected result.
    bool GetTerrainColliderTexcoordFrame(const Collider&, Vector3f& position, Vector3f& reciprocal) override
    {
        position = Vector3f(10.0f, 0.0f, 20.0f);
        reciprocal = Vector3f(1.0f / 100.0f, 1.0f / 30.0f, 1.0f / 50.0f);
        return true;
    }
};

class MeshCooking : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // The hook has to be in place before the base set-up runs, and TearDown clears it only
        // after the base tear-down, so fixtures that follow do not register this file's class. The
        // module is set up last and cleaned up first.
        s_ExtraPhysicsTestClasses = &RegisterMeshCookingTestClasses;
        PhysicsTest::SetUp();
        InitializePhysicsModule();
    }
    void TearDown() override
    {
        CleanupPhysicsModule();
        PhysicsTest::TearDown();
        s_ExtraPhysicsTestClasses = nullptr;
    }
    // Gives back a mesh with a name and no vertices, indices or submesh data set by the caller;
    // used as it is, it serves as the "empty" case for extraction and baking.
    static Mesh& NewMesh(const char* name)
    {
        auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh.SetName(name);
        return mesh;
    }
    // A unit cube with its own four vertices per face (24 in all, 8 places), as an importer makes it.
    static Mesh& Cube(const char* name = "cube")
    {
        Mesh& mesh = NewMesh(name);
        std::vector<Vector3f> points;
        std::vector<uint16_t> triangles;
        // Three axes times two sides make six faces, and each adds four vertices of its own, so
        // every cube corner appears three times, once for each face that meets there. That
        // repetition is what the welding checks need.
        for (int axis = 0; axis < 3; ++axis)
            for (const float side : {-0.5f, 0.5f})
            {
                const auto base = static_cast<uint16_t>(points.size());
                for (int corner = 0; corner < 4; ++corner)
                {
                    // The three coordinates are addressed as an array starting at x, so one loop
                    // can build faces on any axis. For axis 1 the side goes to y, u to z and v to
                    // x. Bit 0 of corner picks the sign of u and bit 1 the sign of v, so corner 1
                    // is (+0.5, -0.5) in (u, v).
                    Vector3f p;
                    const float u = (corner & 1) ? 0.5f : -0.5f, v = (corner & 2) ? 0.5f : -0.5f;
                    (&p.x)[axis] = side;
                    (&p.x)[(axis + 1) % 3] = u;
                    (&p.x)[(axis + 2) % 3] = v;
                    points.push_back(p);
                }
                // Both triangles share the diagonal from corner 0 to corner 3. Corners are
                // numbered by bits, not around the edge, so 0, 1, 3, 2 is the way round the
                // square. For the second face, base is 4 and the indices become 4, 5, 7, 4, 7, 6.
                const uint16_t quad[6] = {0, 1, 3, 0, 3, 2};
                for (const uint16_t k : quad)
                    triangles.push_back(static_cast<uint16_t>(base + k));
            }
        mesh.SetVertices(points.data(), static_cast<uint32_t>(points.size()));
        mesh.SetIndices(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, kPrimitiveTriangles);
        return mesh;
    }
    // A 2 × 1 strip of quads in the XZ plane: six vertices, the given topology over all of them.
    static Mesh& Strip(const char* name, GfxPrimitiveType topology, const std::vector<uint16_t>& indices)
    {
        Mesh& mesh = NewMesh(name);
        const Vector3f p[6] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0),
                               Vector3f(1, 0, 1), Vector3f(2, 0, 0), Vector3f(2, 0, 1)};
        mesh.SetVertices(p, 6);
        mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, topology);
        return mesh;
    }
};

TEST_F(MeshCooking, ExtractionWeldsTheCubeAndUnstripsStrips)
{
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles, remap;
    CapturedLog log;
    // The same three arrays are handed to every extraction in this test, so the later size checks
    // also show that a call replaces what an earlier one left.
    ASSERT_TRUE(ExtractDataFromMesh(Cube(), vertices, triangles, remap));
    EXPECT_EQ(vertices.size(), 8u);
    // Welding merges vertices but drops no triangle: 6 faces with 2 triangles of 3 indices remain
    // 36. The remap keeps one entry for each of the 24 source vertices, not for each welded one.
    EXPECT_EQ(triangles.size(), 36u);
    EXPECT_EQ(remap.size(), 24u);
    // Source indices run up to 23, so an index that was not translated to the welded numbering
    // would show up here as 8 or more.
    for (const uint16_t index : triangles)
        EXPECT_LT(index, 8u);

    ASSERT_TRUE(
        ExtractDataFromMesh(Strip("strip", kPrimitiveTriangleStrip, {0, 1, 2, 3, 4, 5}), vertices, triangles, remap));
    // A strip of n indices holds n - 2 triangles, here 6 - 2 = 4, written out as 12 separate
    // indices.
    EXPECT_EQ(triangles.size(), 12u); // four triangles
    std::vector<uint16_t> expected;
    std::vector<uint16_t> strip = {0, 1, 2, 3, 4, 5};
    // The strip's six positions all differ, so welding has nothing to merge and the extracted
    // indices can be compared one for one with what Destripify makes of the same strip, including
    // the order within each triangle.
    Destripify(strip.data(), 6, expected);
    EXPECT_EQ(std::vector<uint16_t>(triangles.begin(), triangles.end()), expected);
    EXPECT_EQ(log.Entries(), 0u);

    // A mesh without vertices: nothing, silently.
    EXPECT_FALSE(ExtractDataFromMesh(NewMesh("empty"), vertices, triangles, remap));
    EXPECT_EQ(log.Entries(), 0u);
}

TEST_F(MeshCooking, ExtractionRefusesWhatCookingCannotTake)
{
    struct Case
    {
        const char* name;
        Mesh* mesh;
        const char* message;
        bool quadsHint;
    };
    // Each group of four goes round one square: 0, 1, 3, 2 is the first and 2, 3, 5, 4 the second,
    // sharing the edge between vertices 2 and 3.
    Mesh& quads = Strip("quads", kPrimitiveQuads, {0, 1, 3, 2, 2, 3, 5, 4});
    Mesh& lines = Strip("lines", kPrimitiveLines, {0, 1, 2, 3});
    Mesh& noIndices = NewMesh("bare");
    const Vector3f p[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)};
    noIndices.SetVertices(p, 3);
    Mesh& hidden = Cube("hidden");
    // Dropping the vertex data after the cube is built makes the mesh count as non-accessible,
    // which is reported differently from a mesh that never had vertices; that one fails without a
    // message.
    hidden.GetWritableVertexData().Deallocate();
    const Case cases[] = {
        {"quads", &quads,
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". "
         "Please use either \"TriangleStrip\" or \"Triangles\".",
         true},
        {"lines", &lines, "Submesh 0 uses unsupported primitive type \"Lines\".", false},
        {"no indices", &noIndices, "Failed getting triangles. Submesh 0 has no indices.", false},
        {"not accessible", &hidden,
         "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case keeps the count of exactly one entry from including
        // messages of the case before.
        CapturedLog log;
        dynamic_array<Vector3f> vertices;
        dynamic_array<uint16_t> triangles, remap;
        EXPECT_FALSE(ExtractDataFromMesh(*c.mesh, vertices, triangles, remap));
        EXPECT_EQ(log.Entries(), 1u);
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        // The "Keep Quads" hint belongs to the quads message alone; the other three refusals must
        // not carry it.
        EXPECT_EQ(log.Contains("Keep Quads"), c.quadsHint);
        // The name comes from the mesh and not from the case, since the two can differ: the "no
        // indices" case uses the mesh called "bare". The asset path is empty for these meshes made
        // in memory.
        EXPECT_TRUE(log.Contains(std::string("Mesh asset path \"\" Mesh name \"") + c.mesh->GetName() + "\""))
            << log.Text();
        // Cooking from the same mesh must pass the refusal on as false. This comes after the log
        // checks because the capture is still active, and further messages would upset the count
        // of one.
        MemoryStream stream;
        EXPECT_FALSE(CreatePxStreamFromOrvaneMesh(c.mesh, false, Matrix4x4f::identity, kNoScaleTransform, stream));
    }
}

TEST_F(MeshCooking, OnlyTheFirstNonFiniteVertexIsWarnedAboutAndCookingGoesOn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mesh& mesh = NewMesh("nan");
    // Vertices 1 and 3 are both non-finite, yet one warning is expected, naming the lower index.
    // The triangles below use only vertices 0, 2 and 4.
    const Vector3f p[5] = {Vector3f(0, 0, 0), Vector3f(nan, 0, 0), Vector3f(1, 0, 0), Vector3f(0, nan, 1),
                           Vector3f(0, 0, 1)};
    mesh.SetVertices(p, 5);
    const uint16_t t[6] = {0, 2, 4, 2, 4, 0};
    mesh.SetIndices(t, 6, 0, kPrimitiveTriangles);
    CapturedLog log;
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles, remap;
    // A non-finite vertex is a warning and not a refusal, so extraction still reports success,
    // unlike the cases in ExtractionRefusesWhatCookingCannotTake.
    EXPECT_TRUE(ExtractDataFromMesh(mesh, vertices, triangles, remap));
    EXPECT_EQ(log.Count("contains a non-finite value"), 1u);
    EXPECT_TRUE(log.Contains("Collision mesh vertex at index 1 contains a non-finite value (nan, 0.000000, 0.000000). "
                             "This might cause a crash."))
        << log.Text();
}

TEST_F(MeshCooking, CookingAppliesTheTransformAndFlipsMirroredTriangles)
{
    Mesh& cube = Cube();
    Matrix4x4f stretch;
    // The scale of -2 mirrors x and doubles it: the cube's range of -0.5 to 0.5 becomes -1 to 1,
    // hence the minimum of -1 in the scaled cases.
    stretch.SetScale(Vector3f(-2.0f, 1.0f, 1.0f));
    struct Case
    {
        TransformType type;
        float minX;
        bool flipped;
    };
    // The second and third cases use the same mirroring matrix but differ in the odd-negative bit.
    // Flipping is thus driven by the type the caller passes and not worked out from the matrix, so
    // callers must set the bit themselves.
    const Case cases[] = {
        {kNoScaleTransform, -0.5f, false}, // the matrix is not used
        {kNonUniformScaleTransform, -1.0f, false},
        {TransformType(kNonUniformScaleTransform | kOddNegativeScaleTransform), -1.0f, true},
    };
    for (const Case& c : cases)
    {
        PxRefCounted* made = CreatePxMeshFromOrvaneMesh(&cube, false, stretch, c.type);
        ASSERT_NE(made, nullptr);
        // The result comes back as the common base type. The second argument decides the real one,
        // false for a triangle mesh and true for a convex mesh, and the cast has to agree with it.
        auto* mesh = static_cast<PxTriangleMesh*>(made);
        EXPECT_EQ(mesh->getNbTriangles(), 12u);
        EXPECT_EQ(mesh->getNbVertices(), 8u);
        EXPECT_FLOAT_EQ(mesh->getLocalBounds().minimum.x, c.minX);
        EXPECT_EQ(mesh->getNormalsFlipped(), c.flipped);
        ASSERT_NE(mesh->getTrianglesRemap(), nullptr);
        mesh->release();
    }
    PxRefCounted* hull = CreatePxMeshFromOrvaneMesh(&cube, true, stretch, kNonUniformScaleTransform);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(static_cast<PxConvexMesh*>(hull)->getNbVertices(), 8u);
    // The stretched cube measures 2 by 1 by 1, so its volume is 2; the mirroring must not turn it
    // negative.
    EXPECT_NEAR(static_cast<PxConvexMesh*>(hull)->getVolume(), 2.0f, 1e-4f);
    hull->release();
}

TEST_F(MeshCooking, BakingWritesEitherByteOrderAndRestoresTheParameters)
{
    Mesh& cube = Cube();
    const PxPlatform::Enum before = GetCooking()->getParams().targetPlatform;
    for (const bool swapped : {true, false})
    {
        std::vector<uint8_t> bytes;
        GetIPhysics()->BakeNxMeshStreamFromOrvaneMesh(cube, false, swapped, bytes);
        // An assertion that stops the test, because byte 5 is read next and a failed bake leaves
        // the vector empty. That byte is 1 for swapped data and 0 otherwise.
        ASSERT_GT(bytes.size(), 24u);
        EXPECT_EQ(bytes[5], swapped ? 1u : 0u);
        // Checked after each bake, so a target platform left changed by the swapped bake is caught
        // in its own round.
        EXPECT_EQ(GetCooking()->getParams().targetPlatform, before);
        // Stored bytes become a live mesh again, whatever their order.
        PhysicsModuleMesh* mesh = GetIPhysics()->CreateNxMeshFromNxStream(false, bytes.data(), bytes.size());
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(ToPxTriangleMesh(mesh)->getNbTriangles(), 12u);
        GetIPhysics()->ReleaseNxTriangleMesh(mesh);
    }
    std::vector<uint8_t> hull;
    GetIPhysics()->BakeNxMeshStreamFromOrvaneMesh(cube, true, false, hull);
    PhysicsModuleMesh* convex = GetIPhysics()->CreateNxMeshFromNxStream(true, hull.data(), hull.size());
    ASSERT_NE(convex, nullptr);
    EXPECT_EQ(ToPxConvexMesh(convex)->getNbVertices(), 8u);
    GetIPhysics()->ReleaseNxConvexMesh(convex);

    // A failed bake leaves the output empty; malformed stored bytes make no mesh.
    std::vector<uint8_t> none = {1, 2, 3};
    // The vector starts with three bytes in it, so an empty result shows that a failed bake clears
    // old contents and does not merely leave the output alone.
    GetIPhysics()->BakeNxMeshStreamFromOrvaneMesh(NewMesh("empty"), false, false, none);
    EXPECT_TRUE(none.empty());
    // The copy lacks only its last byte, which leaves the header intact; the refusal therefore has
    // to come from comparing the counts with the size. The undamaged hull is needed again below,
    // where it is refused for being the wrong kind of mesh.
    std::vector<uint8_t> damaged = hull;
    damaged.pop_back();
    CapturedLog log;
    EXPECT_EQ(GetIPhysics()->CreateNxMeshFromNxStream(true, damaged.data(), damaged.size()), nullptr);
    EXPECT_TRUE(log.Contains("createConvexMesh: Cooked convex hull refused: counts need")) << log.Text();
    EXPECT_EQ(GetIPhysics()->CreateNxMeshFromNxStream(false, hull.data(), hull.size()), nullptr);
    EXPECT_TRUE(log.Contains("createTriangleMesh: Cooked triangle mesh refused: not a triangle mesh")) << log.Text();
}

// Two threads bake the cube in opposite byte orders while a third cooks live meshes (as a
// threaded load does): each bake keeps its own order, and every live mesh is whole.
TEST_F(MeshCooking, ThreadedBakesKeepTheirByteOrder)
{
    Mesh& cube = Cube();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // The swapped flag is captured by value because the loop variable changes while the first
    // thread may still be running. The cube and the counter are shared by reference.
    for (const bool swapped : {true, false})
        threads.emplace_back(
            [&, swapped]()
            {
                for (int i = 0; i < 100; ++i)
                {
                    std::vector<uint8_t> bytes;
                    BakePxMeshStreamFromOrvaneMesh(&cube, false, swapped, bytes);
                    // The size test comes first so that a short result is counted as wrong without
                    // reading byte 5. GoogleTest checks are kept off the worker threads; they only
                    // count, and the main thread judges the total.
                    if (bytes.size() < 24 || bytes[5] != (swapped ? 1u : 0u))
                        ++wrong;
                }
            });
    threads.emplace_back(
        [&]()
        {
            for (int i = 0; i < 100; ++i)
            {
                PxRefCounted* made = CreatePxMeshFromOrvaneMesh(&cube, false, Matrix4x4f::identity, kNoScaleTransform);
                // The null test guards the triangle count, and the release below runs even when
                // the count is wrong, so a bad mesh is still given back.
                if (made == nullptr || static_cast<PxTriangleMesh*>(made)->getNbTriangles() != 12)
                    ++wrong;
                if (made != nullptr)
                    made->release();
            }
        });
    // All threads must be joined before the cube reference, the counter and the thread objects
    // leave scope; destroying a thread that is still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(MeshCooking, StoredHeightFieldsGoThroughTheModule)
{
    std::vector<PxHeightFieldSample> samples(9);
    // Samples are stored row by row, so index 4 is row 1, column 1 of the 3 by 3 grid (1 * 3 + 1),
    // the point read back below.
    samples[4].height = 7;
    PxHeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 3;
    desc.samplesData = samples.data();
    void* field = GetIPhysics()->CreateNxHeightField(&desc);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(static_cast<PxHeightField*>(field)->getHeight(1, 1), 7.0f);
    GetIPhysics()->ReleaseHeightField(field);
    // A single row has no cell between rows, so the module must answer null although the samples
    // pointer is still valid.
    desc.nbRows = 1;
    EXPECT_EQ(GetIPhysics()->CreateNxHeightField(&desc), nullptr);
}

TEST_F(MeshCooking, TheModuleStaysInstalledUntilItsCleanUp)
{
    IPhysics* installed = GetIPhysics();
    ASSERT_NE(installed, nullptr);
    InitializePhysicsModule(); // a second set-up keeps the first object
    EXPECT_EQ(GetIPhysics(), installed);
    // One clean-up removes the module even after two set-ups: the calls are not counted. The
    // set-up that follows shows it can be installed again and leaves one for TearDown.
    CleanupPhysicsModule();
    EXPECT_EQ(GetIPhysics(), nullptr);
    InitializePhysicsModule();
    EXPECT_NE(GetIPhysics(), nullptr);
}

TEST_F(MeshCooking, RaycastTexcoordsFollowTheHitCollider)
{
    Mesh& quad = NewMesh("quad");
    const Vector3f p[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 1), Vector3f(0, 0, 1)};
    // Each texture coordinate equals the vertex's x and z, so an expected result can be read as a
    // place on the quad.
    const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    quad.SetVertices(p, 4);
    quad.SetUv(0, uv, 4);
    const uint16_t t[6] = {0, 1, 2, 0, 2, 3};
    quad.SetIndices(t, 6, 0, kPrimitiveTriangles);
    Orvane::GameObject& meshObject = CreateGameObject("ground", "Transform", "MeshCollider", nullptr);
    auto& meshCollider = *static_cast<MeshCollider*>(meshObject.QueryComponentExactTypeImplementation(64));
    meshCollider.SetSharedMesh(&quad);
    Orvane::GameObject& boxObject = CreateGameObject("box", "Transform", "BoxCollider", nullptr);
    auto* box = static_cast<Collider*>(boxObject.QueryComponentExactTypeImplementation(65));
    Orvane::GameObject& terrainObject = CreateGameObject("terrain", "Transform", "FakeTerrainCollider", nullptr);
    auto* terrain = static_cast<Collider*>(terrainObject.QueryComponentExactTypeImplementation(154));
    FakeTerrainPhysics terrainPhysics;
    // The service is a local object registered by address, so it has to be unregistered before the
    // test ends.
    SetITerrainPhysics(&terrainPhysics);

    struct Case
    {
        const char* name;
        Collider* collider;
        Vector2f barycentric;
        Vector3f point;
        unsigned face;
        int channel;
        Vector2f expected;
    };
    // In the second-triangle case u is 0.25, v is 0.5 and w is the remaining 0.25: 0.25 * (0, 0) +
    // 0.25 * (1, 1) + 0.5 * (0, 1) = (0.25, 0.75). The quad has faces 0 and 1 only, so face 2 is
    // the first one past the end and yields zero instead of a read outside the indices.
    const Case cases[] = {
        {"box", box, Vector2f(0.5f, 0.5f), Vector3f(1, 1, 1), 0, 0, Vector2f(0, 0)},
        {"no collider", nullptr, Vector2f(0.5f, 0.5f), Vector3f(1, 1, 1), 0, 0, Vector2f(0, 0)},
        // Triangle 1 is (0, 2, 3): w · uv0 + u · uv2 + v · uv3.
        {"second triangle", &meshCollider, Vector2f(0.25f, 0.5f), Vector3f(), 1, 0, Vector2f(0.25f, 0.75f)},
        {"channel 1 falls back to the first set", &meshCollider, Vector2f(0.5f, 0.25f), Vector3f(), 0, 1,
         Vector2f(0.75f, 0.25f)},
        {"face past the mesh", &meshCollider, Vector2f(0.5f, 0.25f), Vector3f(), 2, 0, Vector2f(0, 0)},
        {"terrain origin corner", terrain, Vector2f(), Vector3f(10, 5, 20), 0, 0, Vector2f(0, 0)},
        {"terrain far corner", terrain, Vector2f(), Vector3f(110, 5, 70), 0, 0, Vector2f(1, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector2f got = CalculateRaycastTexcoord(c.collider, c.barycentric, c.point, c.face, c.channel);
        EXPECT_NEAR(got.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-6f);
    }
    SetITerrainPhysics(nullptr);
    // The same hit gave (1, 1) while the service was registered; without it a terrain collider
    // falls back to zero.
    EXPECT_EQ(CalculateRaycastTexcoord(terrain, Vector2f(), Vector3f(110, 5, 70), 0, 0), Vector2f(0, 0));
}
} // namespace MeshCookingTests
