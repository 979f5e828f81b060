// Mesh emission shapes: the triangle table a mesh gives (areas, strips, submeshes, unusable
// data), the three placements, the mesh colours, and the mesh's change and deletion reaching a
// particle system.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ShapeModuleMeshTests
{
namespace
{
void RegisterParticleClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
}

class ShapeModuleMeshTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&RegisterParticleClasses); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }

    // Triangles in the z = 0 plane: the first of area 0.5, the second of area 1.5, normals +z.
    static Mesh& TwoTriangles(const ColorRGBA32* colors = nullptr)
    {
        auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f p[6] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                               Vector3f(2, 0, 0), Vector3f(5, 0, 0), Vector3f(2, 1, 0)};
        const Vector3f n[6] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1),
                               Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
        mesh.SetVertices(p, 6);
        mesh.SetNormals(n, 6);
        if (colors != nullptr)
            mesh.SetColors(colors, 6);
        const uint16_t t[6] = {0, 1, 2, 3, 4, 5};
        mesh.SetIndices(t, 6, 0, kPrimitiveTriangles);
        mesh.RecalculateBounds();
        mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return mesh;
    }

    // Particles at the origin moving along +z at speed 1 with the given start colour, placed.
    static void Place(ShapeModule& module, ParticleSystemParticles& ps, size_t count,
                      ColorRGBA32 start = ColorRGBA32(200, 100, 50, 255))
    {
        ParticleSystemReadOnlyState ro;
        ro.randomSeed = 7;
        ParticleSystemState state;
        state.emitterScale = Vector3f::one;
        module.ResetSeed(ro);
        module.AcquireMeshData(Matrix4x4f());
        ps.array_resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            ps.position[i] = Vector3f::zero;
            ps.velocity[i] = Vector3f(0, 0, 1);
            ps.color[i] = start;
        }
        module.Start(ro, state, ps, Matrix4x4f(), 0, 0.0f, true);
        module.ReleaseMeshData();
    }

    static void UseMesh(ShapeModule& module, Mesh& mesh, int placement)
    {
        module.m_Type = kShapeMesh;
        module.m_Mesh = &mesh;
        module.m_PlacementMode = placement;
        module.UpdateCachedMesh();
    }
};
} // namespace
} // namespace ShapeModuleMeshTests

using namespace ShapeModuleMeshTests;

TEST_F(ShapeModuleMeshTest, TriangleTableHoldsAreasLargestFirst)
{
    Mesh& mesh = TwoTriangles();
    ShapeModule module;
    UseMesh(module, mesh, 2);
    ASSERT_EQ(module.GetCachedMesh(), &mesh);
    ASSERT_EQ(module.GetTriangles().size(), 2u);
    EXPECT_FLOAT_EQ(module.GetTriangles()[0].area, 1.5f);
    EXPECT_FLOAT_EQ(module.GetTriangles()[1].area, 0.5f);
    EXPECT_EQ(module.GetTriangles()[0].indices[0], 3);
    EXPECT_FLOAT_EQ(module.GetMeshArea(), 2.0f);
}

// Area placement: every particle on one of the triangles, three in four on the larger one,
// leaving along the normal with its speed.
TEST_F(ShapeModuleMeshTest, TrianglePlacementFollowsTheAreas)
{
    Mesh& mesh = TwoTriangles();
    ShapeModule module;
    UseMesh(module, mesh, 2);
    ParticleSystemParticles ps;
    Place(module, ps, 10000);
    int onLarge = 0;
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        const Vector3f p = ps.position[i];
        ASSERT_NEAR(p.z, 0.0f, 1e-6f);
        const bool small = p.x >= -1e-5f && p.y >= -1e-5f && p.x + p.y <= 1.0f + 1e-5f;
        const bool large = p.x >= 2.0f - 1e-5f && p.y >= -1e-5f && (p.x - 2.0f) / 3.0f + p.y <= 1.0f + 1e-5f;
        ASSERT_TRUE(small || large) << i << ": " << p.x << ", " << p.y;
        onLarge += large ? 1 : 0;
        EXPECT_NEAR(ps.velocity[i].z, 1.0f, 1e-5f);
    }
    EXPECT_NEAR(onLarge / 10000.0, 0.75, 0.02);
}

// Edge placement: each particle on an edge of its triangle, the three edges about equally often.
TEST_F(ShapeModuleMeshTest, EdgePlacementPutsParticlesOnEdges)
{
    Mesh& mesh = TwoTriangles();
    ShapeModule module;
    UseMesh(module, mesh, 1);
    ParticleSystemParticles ps;
    Place(module, ps, 9000);
    int edges[3] = {0, 0, 0};
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        const Vector3f p = ps.position[i];
        if (p.x > 1.5f)
            continue; // the large triangle
        // The small triangle's edges: y = 0, x = 0 and x + y = 1.
        if (std::fabs(p.y) < 1e-5f)
            ++edges[0];
        else if (std::fabs(p.x) < 1e-5f)
            ++edges[1];
        else
        {
            ASSERT_NEAR(p.x + p.y, 1.0f, 1e-5f) << i;
            ++edges[2];
        }
    }
    const int total = edges[0] + edges[1] + edges[2];
    ASSERT_GT(total, 1500);
    // Chi-squared against equal thirds, 2 degrees of freedom, 1 %: 9.21.
    double chi = 0.0;
    for (const int e : edges)
        chi += (e - total / 3.0) * (e - total / 3.0) / (total / 3.0);
    EXPECT_LT(chi, 9.21);
}

// Vertex placement puts particles on vertices; the mesh colour tints the start colour:
// white keeps it, black clears it, 127 halves it (rounded down).
TEST_F(ShapeModuleMeshTest, VertexPlacementAndMeshColours)
{
    const ColorRGBA32 colors[6] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                   ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 0, 0, 0),
                                   ColorRGBA32(0, 0, 0, 0),         ColorRGBA32(127, 127, 127, 127)};
    Mesh& mesh = TwoTriangles(colors);
    ShapeModule module;
    UseMesh(module, mesh, 0);
    ParticleSystemParticles ps;
    Place(module, ps, 600, ColorRGBA32(200, 101, 50, 255));
    int seen[6] = {0, 0, 0, 0, 0, 0};
    const Vector3f corners[6] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                 Vector3f(2, 0, 0), Vector3f(5, 0, 0), Vector3f(2, 1, 0)};
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        int v = -1;
        for (int k = 0; k < 6; ++k)
            if (SqrMagnitude(ps.position[i] - corners[k]) < 1e-10f)
                v = k;
        ASSERT_GE(v, 0) << i;
        ++seen[v];
        const ColorRGBA32 c = ps.color[i];
        if (v < 3)
            EXPECT_EQ(c, ColorRGBA32(200, 101, 50, 255));
        else if (v < 5)
            EXPECT_EQ(c, ColorRGBA32(0, 0, 0, 0));
        else
            EXPECT_EQ(c, ColorRGBA32(100, 50, 25, 127));
    }
    for (const int n : seen)
        EXPECT_GT(n, 50);

    // Mesh colours off: every particle keeps its start colour.
    module.m_UseMeshColors = false;
    Place(module, ps, 100, ColorRGBA32(200, 101, 50, 255));
    for (size_t i = 0; i < ps.array_size(); ++i)
        EXPECT_EQ(ps.color[i], ColorRGBA32(200, 101, 50, 255));
}

// A strip with a degenerate joint gives only its real triangles; two submeshes with one chosen
// take only that one's; an index out of range is clamped to the last submesh.
TEST_F(ShapeModuleMeshTest, StripsAndChosenSubmeshes)
{
    auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f p[6] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                           Vector3f(1, 1, 0), Vector3f(3, 0, 0), Vector3f(3, 2, 0)};
    mesh.SetVertices(p, 6);
    mesh.SetSubMeshCount(2);
    // 0 1 2 3, degenerate 3 3, then 4 5 ...: two real triangles in the first part.
    const uint16_t strip[4] = {0, 1, 2, 3};
    mesh.SetIndices(strip, 4, 0, kPrimitiveTriangleStrip);
    const uint16_t list[3] = {3, 4, 5};
    mesh.SetIndices(list, 3, 1, kPrimitiveTriangles);
    mesh.RecalculateBounds();
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    ShapeModule module;
    UseMesh(module, mesh, 2);
    EXPECT_EQ(module.GetTriangles().size(), 3u);

    module.m_UseMeshMaterialIndex = true;
    module.m_MeshMaterialIndex = 5;
    module.UpdateCachedMesh();
    EXPECT_EQ(module.m_MeshMaterialIndex, 1);
    ASSERT_EQ(module.GetTriangles().size(), 1u);
    EXPECT_FLOAT_EQ(module.GetTriangles()[0].area, 2.0f);
}

// Lines cannot be sampled: the cache is dropped and the particles keep the emitter's origin.
TEST_F(ShapeModuleMeshTest, LineTopologyDropsTheMesh)
{
    auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f p[2] = {Vector3f(1, 1, 1), Vector3f(2, 2, 2)};
    mesh.SetVertices(p, 2);
    const uint16_t line[2] = {0, 1};
    mesh.SetIndices(line, 2, 0, kPrimitiveLines);
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ShapeModule module;
    UseMesh(module, mesh, 0);
    EXPECT_EQ(module.GetCachedMesh(), nullptr);
    ParticleSystemParticles ps;
    Place(module, ps, 10);
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        EXPECT_EQ(ps.position[i], Vector3f::zero);
        EXPECT_EQ(ps.velocity[i], Vector3f(0, 0, 1));
    }
}

// Through a particle system: a changed mesh rebuilds the table, a deleted one leaves it empty.
TEST_F(ShapeModuleMeshTest, MeshChangeAndDeletionReachTheSystem)
{
    Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *go.QueryComponent<ParticleSystem>();
    Mesh& mesh = TwoTriangles();
    ShapeModule& shape = system.GetShapeModule();
    shape.m_Type = kShapeMesh;
    shape.m_Mesh = &mesh;
    system.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(shape.GetCachedMesh(), &mesh);
    EXPECT_FLOAT_EQ(shape.GetMeshArea(), 2.0f);

    const Vector3f bigger[6] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0),
                                Vector3f(2, 0, 0), Vector3f(5, 0, 0), Vector3f(2, 1, 0)};
    mesh.SetVertices(bigger, 6);
    EXPECT_FLOAT_EQ(shape.GetMeshArea(), 3.5f);

    DestroyObjectHighLevel(&mesh);
    EXPECT_EQ(shape.GetCachedMesh(), nullptr);
    EXPECT_TRUE(shape.GetTriangles().empty());
}

// A mesh renderer's shape samples the mesh its filter gives it; with the renderer gone the cache
// is dropped at the next acquisition and the particles keep the emitter's origin.
TEST_F(ShapeModuleMeshTest, MeshRendererShapeSamplesItsMesh)
{
    Orvane::GameObject& holder = CreateGameObject("holder", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    Mesh& mesh = TwoTriangles();
    holder.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
    ShapeModule module;
    module.m_Type = kShapeMeshRenderer;
    module.m_MeshRenderer = holder.QueryComponent<MeshRenderer>();
    module.m_PlacementMode = 2;
    module.UpdateCachedMesh();
    ASSERT_EQ(module.GetCachedMesh(), &mesh);
    ParticleSystemParticles ps;
    Place(module, ps, 200);
    int placed = 0;
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        ASSERT_NEAR(ps.position[i].z, 0.0f, 1e-6f);
        placed += ps.position[i].x > 1e-4f || ps.position[i].y > 1e-4f ? 1 : 0;
    }
    EXPECT_GT(placed, 190) << "on the triangles, not at the origin";

    DestroyObjectHighLevel(holder.QueryComponent<MeshRenderer>());
    Place(module, ps, 10);
    EXPECT_EQ(module.GetCachedMesh(), nullptr);
    for (size_t i = 0; i < ps.array_size(); ++i)
        EXPECT_EQ(ps.position[i], Vector3f::zero);
}
