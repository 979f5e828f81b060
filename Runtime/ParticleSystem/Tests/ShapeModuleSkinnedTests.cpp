// The skinned renderer's emission shape: particles leave the surface as the bones pose it this
// frame (positions and normals through the weighted bone matrices of 1, 2 or 4 influences), in
// the system's space, and without bones, skin or renderer the shape falls back as it should.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/SkinnedBarMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ShapeModuleSkinnedTests
{
void RegisterSkinnedShapeClasses()
{
    ParticleSystemTimeFixture::RegisterParticleClasses();
    RegisterClass_Material();
}

class ShapeModuleSkinnedTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    ShapeModuleSkinnedTest() : TimedParticleTest(&RegisterSkinnedShapeClasses) {}

    using Rig = SkinnedBarTesting::SkinnedBarRig;
    // A renderer over the bar (rows 0 and 1 on bone 0, rows 2 and 3 on bone 1) with two bone
    // transforms at the origin.
    static Rig MakeRig(Mesh& mesh, bool withBones = true)
    {
        return SkinnedBarTesting::MakeSkinnedBarRig(mesh, withBones);
    }
    static Mesh& Bar(bool skin = true)
    {
        SkinnedBarTesting::BarShape shape;
        shape.skin = skin;
        return SkinnedBarTesting::MakeSkinnedBar(shape);
    }
    static void UseRenderer(ShapeModule& module, SkinnedMeshRenderer* renderer, int placement)
    {
        module.m_Type = kShapeSkinnedMeshRenderer;
        module.m_SkinnedMeshRenderer = renderer;
        module.m_PlacementMode = placement;
        module.UpdateCachedMesh();
    }
    // Particles at the origin moving along +z at speed 1, placed with the frame's skinning.
    static void Place(ShapeModule& module, ParticleSystemParticles& ps, size_t count,
                      const Matrix4x4f& worldToLocal = Matrix4x4f())
    {
        ParticleSystemReadOnlyState ro;
        ro.randomSeed = 3;
        ParticleSystemState state;
        state.emitterScale = Vector3f::one;
        module.ResetSeed(ro);
        module.AcquireMeshData(worldToLocal);
        ps.array_resize(count);
        for (size_t i = 0; i < count; ++i)
        {
            ps.position[i] = Vector3f::zero;
            ps.velocity[i] = Vector3f(0, 0, 1);
            ps.color[i] = ColorRGBA32(255, 255, 255, 255);
        }
        module.Start(ro, state, ps, Matrix4x4f(), 0, 0.0f, true);
        module.ReleaseMeshData();
    }
    static bool Near(const Vector3f& a, const Vector3f& b) { return Magnitude(a - b) < 1e-4f; }
};

// Vertex placement over a posed bar: bone 1 turned 90 degrees about x and raised to y = 3
// carries rows 2 and 3 from (x, y, 0) to (x, 3, y) and their +z normals to -y; the system at
// x = 10 sees everything 10 to its left. Every particle is on one of the eight posed vertices
// leaving along its posed normal, and both bones' vertices are used.
TEST_F(ShapeModuleSkinnedTest, VertexPlacementFollowsTheBonesIntoTheSystemsSpace)
{
    Mesh& mesh = Bar();
    Rig rig = MakeRig(mesh);
    rig.bones[1]->SetPosition(Vector3f(0, 3, 0));
    rig.bones[1]->SetRotation(AxisAngleToQuaternion(Vector3f::xAxis, 1.5707964f));
    ShapeModule module;
    UseRenderer(module, rig.renderer, 0);
    ASSERT_EQ(module.GetCachedMesh(), &mesh);
    Matrix4x4f worldToLocal;
    worldToLocal.SetTranslate(Vector3f(-10, 0, 0));

    struct Expected
    {
        Vector3f position, direction;
    };
    const Expected posed[8] = {
        {Vector3f(-10, 0, 0), Vector3f(0, 0, 1)},  {Vector3f(-9, 0, 0), Vector3f(0, 0, 1)},
        {Vector3f(-10, 1, 0), Vector3f(0, 0, 1)},  {Vector3f(-9, 1, 0), Vector3f(0, 0, 1)},
        {Vector3f(-10, 3, 2), Vector3f(0, -1, 0)}, {Vector3f(-9, 3, 2), Vector3f(0, -1, 0)},
        {Vector3f(-10, 3, 3), Vector3f(0, -1, 0)}, {Vector3f(-9, 3, 3), Vector3f(0, -1, 0)},
    };
    ParticleSystemParticles ps;
    Place(module, ps, 400, worldToLocal);
    int hits[8] = {};
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        int found = -1;
        for (int v = 0; v < 8; ++v)
            if (Near(ps.position[i], posed[v].position))
                found = v;
        ASSERT_GE(found, 0) << i << ": (" << ps.position[i].x << ", " << ps.position[i].y << ", " << ps.position[i].z
                            << ") is on no posed vertex";
        EXPECT_TRUE(Near(ps.velocity[i], posed[found].direction)) << i;
        ++hits[found];
    }
    for (int v = 0; v < 8; ++v)
        EXPECT_GT(hits[v], 0) << "vertex " << v << " never chosen";
}

// Edge placement over the same pose: every particle lies on a segment between two of the eight
// posed vertices, the middle strip's edges (row 1 on bone 0 to row 2 on bone 1) run from
// (x, 1, 0) to (x, 3, 2) and get particles, and the directions blend +z and -y (x = 0, never
// towards +y or -z).
TEST_F(ShapeModuleSkinnedTest, EdgePlacementRunsAlongThePosedEdges)
{
    Mesh& mesh = Bar();
    Rig rig = MakeRig(mesh);
    rig.bones[1]->SetPosition(Vector3f(0, 3, 0));
    rig.bones[1]->SetRotation(AxisAngleToQuaternion(Vector3f::xAxis, 1.5707964f));
    ShapeModule module;
    UseRenderer(module, rig.renderer, 1);
    const Vector3f posed[8] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0),
                               Vector3f(0, 3, 2), Vector3f(1, 3, 2), Vector3f(0, 3, 3), Vector3f(1, 3, 3)};
    ParticleSystemParticles ps;
    Place(module, ps, 2000);
    int onMiddleStrip = 0;
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        const Vector3f p = ps.position[i];
        bool onEdge = false;
        for (int a = 0; a < 8 && !onEdge; ++a)
            for (int b = a + 1; b < 8 && !onEdge; ++b)
                onEdge = std::fabs(Magnitude(p - posed[a]) + Magnitude(p - posed[b]) - Magnitude(posed[a] - posed[b])) <
                         1e-4f;
        ASSERT_TRUE(onEdge) << i << ": (" << p.x << ", " << p.y << ", " << p.z << ") is on no posed edge";
        const Vector3f d = ps.velocity[i];
        ASSERT_NEAR(d.x, 0.0f, 1e-5f) << i;
        ASSERT_TRUE(d.y <= 1e-5f && d.z >= -1e-5f) << i;
        if (p.y > 1.0f + 1e-3f && p.y < 3.0f - 1e-3f)
        {
            EXPECT_NEAR(p.z, p.y - 1.0f, 1e-4f) << i;
            ++onMiddleStrip;
        }
    }
    EXPECT_GT(onMiddleStrip, 0);
}

// Area placement blends the three posed corners: with bone 1 raised by 4 the bar's middle
// strip (rows 1 and 2) reaches from y = 1 to y = 6, where the stored bar stops at y = 3, and
// points fill it.
TEST_F(ShapeModuleSkinnedTest, AreaPlacementFillsThePosedTriangles)
{
    Mesh& mesh = Bar();
    Rig rig = MakeRig(mesh);
    rig.bones[1]->SetPosition(Vector3f(0, 4, 0));
    ShapeModule module;
    UseRenderer(module, rig.renderer, 2);
    ParticleSystemParticles ps;
    Place(module, ps, 3000);
    int stretched = 0;
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        const Vector3f p = ps.position[i];
        ASSERT_NEAR(p.z, 0.0f, 1e-5f);
        ASSERT_TRUE(p.x >= -1e-5f && p.x <= 1.0f + 1e-5f && p.y >= -1e-5f && p.y <= 7.0f + 1e-5f) << i;
        stretched += p.y > 3.5f && p.y < 5.5f ? 1 : 0;
    }
    // The table keeps the stored areas (six equal triangles), so a third of the particles take
    // the middle strip and two fifths of those lie between 3.5 and 5.5: about 400.
    EXPECT_GT(stretched, 250);
    EXPECT_LT(stretched, 550);
}

// The influences the renderer's quality keeps: weights (0.5, 0.25, 0.25) on bones (0, 1, 0)
// with bone 1 raised by 4 move a vertex by 0.25 * 4 with four bones, by 4/3 with two (the
// first two weights made to sum to 1), and not at all with one (bone 0 alone).
TEST_F(ShapeModuleSkinnedTest, OneTwoOrFourInfluencesAVertex)
{
    struct Case
    {
        int quality;
        float rise;
    };
    const Case cases[] = {{4, 1.0f}, {2, 4.0f / 3.0f}, {1, 0.0f}};
    for (const Case& c : cases)
    {
        Mesh& mesh = Bar();
        std::vector<BoneInfluence> influences(mesh.GetVertexCount(),
                                              BoneInfluence{{0.5f, 0.25f, 0.25f, 0}, {0, 1, 0, 0}});
        ASSERT_TRUE(mesh.SetBoneWeights(influences.data(), mesh.GetVertexCount()));
        Rig rig = MakeRig(mesh);
        rig.renderer->SetQuality(c.quality);
        rig.bones[1]->SetPosition(Vector3f(0, 4, 0));
        ShapeModule module;
        UseRenderer(module, rig.renderer, 0);
        ParticleSystemParticles ps;
        Place(module, ps, 50);
        for (size_t i = 0; i < ps.array_size(); ++i)
        {
            const float rest = ps.position[i].y - c.rise;
            // Unposed heights are whole numbers 0 to 3.
            ASSERT_NEAR(rest, std::round(rest), 1e-4f) << "quality " << c.quality << ", particle " << i;
            ASSERT_GE(std::round(rest), 0.0f);
            ASSERT_LE(std::round(rest), 3.0f);
        }
    }
}

// Without bones to skin with, or without skin, the surface is sampled as it is stored; without
// the renderer the cache goes at the next acquisition and the particles keep the origin.
TEST_F(ShapeModuleSkinnedTest, UnposedAndMissingRenderers)
{
    struct Case
    {
        const char* name;
        bool skin, bones;
    };
    for (const Case& c : {Case{"no bones", true, false}, Case{"no skin", false, true}})
    {
        Mesh& mesh = Bar(c.skin);
        Rig rig = MakeRig(mesh, c.bones);
        rig.bones[1]->SetPosition(Vector3f(0, 4, 0));
        ShapeModule module;
        UseRenderer(module, rig.renderer, 0);
        ParticleSystemParticles ps;
        Place(module, ps, 100);
        EXPECT_EQ(module.GetSkin(), nullptr) << c.name << ": released after the frame";
        for (size_t i = 0; i < ps.array_size(); ++i)
            ASSERT_LE(ps.position[i].y, 3.0f + 1e-5f) << c.name << ": the bind pose is sampled";
    }

    Mesh& mesh = Bar();
    Rig rig = MakeRig(mesh);
    ShapeModule module;
    UseRenderer(module, rig.renderer, 2);
    ASSERT_EQ(module.GetCachedMesh(), &mesh);
    DestroyObjectHighLevel(rig.renderer);
    ParticleSystemParticles ps;
    Place(module, ps, 10);
    EXPECT_EQ(module.GetCachedMesh(), nullptr);
    for (size_t i = 0; i < ps.array_size(); ++i)
        EXPECT_EQ(ps.position[i], Vector3f::zero);
}

// The renderer given another mesh: the next acquisition samples the new one, with its skin.
TEST_F(ShapeModuleSkinnedTest, ARendererGivenAnotherMeshIsFollowed)
{
    Mesh& first = Bar();
    Rig rig = MakeRig(first);
    ShapeModule module;
    UseRenderer(module, rig.renderer, 0);
    SkinnedBarTesting::BarShape wide;
    wide.left = 5.0f;
    wide.right = 6.0f;
    Mesh& second = SkinnedBarTesting::MakeSkinnedBar(wide);
    rig.renderer->SetMesh(&second);
    ParticleSystemParticles ps;
    Place(module, ps, 50);
    EXPECT_EQ(module.GetCachedMesh(), &second);
    for (size_t i = 0; i < ps.array_size(); ++i)
        ASSERT_GE(ps.position[i].x, 5.0f - 1e-5f) << i;
}

// The renderer's material tints what its submesh emits, as a mesh renderer's does: "_Color"
// (0, 1, 127/255) turns white particles (0, 255, 127) and leaves alpha; with mesh colours off
// they stay white.
TEST_F(ShapeModuleSkinnedTest, TheRenderersMaterialColourTintsTheParticles)
{
    Mesh& mesh = Bar();
    Rig rig = MakeRig(mesh);
    Orvane::Material* material = Orvane::Material::CreateWithoutShader(0);
    material->SetColor(Prismel::FastPropertyName("_Color"), ColorRGBAf(0.0f, 1.0f, 127.0f / 255.0f, 1.0f));
    rig.renderer->SetMaterialCount(1);
    rig.renderer->SetMaterial(material, 0);
    for (const bool useColors : {true, false})
    {
        ShapeModule module;
        module.m_UseMeshColors = useColors;
        UseRenderer(module, rig.renderer, 2);
        ParticleSystemParticles ps;
        Place(module, ps, 20);
        const ColorRGBA32 expected = useColors ? ColorRGBA32(0, 255, 127, 255) : ColorRGBA32(255, 255, 255, 255);
        for (size_t i = 0; i < ps.array_size(); ++i)
        {
            const ColorRGBA32 c = ps.color[i];
            ASSERT_TRUE(c.r == expected.r && c.g == expected.g && c.b == expected.b && c.a == expected.a)
                << (useColors ? "with" : "without") << " mesh colours, particle " << i << ": " << int(c.r) << ", "
                << int(c.g) << ", " << int(c.b) << ", " << int(c.a);
        }
    }
}

// Through the system: the emitter follows the renderer's root (its own transform at x = 10,
// turned), and world-space particles land on the bar as the bones hold it in the world, bone 1
// raising the upper rows by 3, wherever the renderer itself stands.
TEST_F(ShapeModuleSkinnedTest, ASystemEmitsFromTheWorldPosedSurface)
{
    Mesh& mesh = Bar();
    Rig rig = MakeRig(mesh);
    rig.bones[1]->SetPosition(Vector3f(0, 3, 0));
    Transform& root = rig.renderer->GetGameObject().GetComponentTransform();
    root.SetPosition(Vector3f(10, 0, 0));
    root.SetRotation(AxisAngleToQuaternion(Vector3f::yAxis, 0.7f));

    Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *go.QueryComponent<ParticleSystem>();
    system.SetSimulationSpace(kParticleSystemSimulationSpaceWorld);
    ShapeModule& shape = system.GetShapeModule();
    shape.SetEnabled(true);
    shape.m_Type = kShapeSkinnedMeshRenderer;
    shape.m_SkinnedMeshRenderer = rig.renderer;
    shape.m_PlacementMode = 0;
    system.AwakeFromLoad(kDefaultAwakeFromLoad);
    system.Stop();
    system.SetMaxNumParticles(1000);
    system.Emit(200);
    const ParticleSystemParticles& ps = system.GetParticles();
    ASSERT_EQ(ps.array_size(), 200u);
    int upper = 0;
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        const Vector3f p = ps.position[i];
        const float x = std::round(p.x), y = std::round(p.y);
        ASSERT_TRUE(Near(p, Vector3f(x, y, 0))) << i << ": (" << p.x << ", " << p.y << ", " << p.z << ")";
        ASSERT_TRUE((x == 0 || x == 1) && (y == 0 || y == 1 || y == 5 || y == 6)) << i;
        upper += y >= 5 ? 1 : 0;
    }
    EXPECT_GT(upper, 50);
    EXPECT_LT(upper, 150);
}
} // namespace ShapeModuleSkinnedTests
