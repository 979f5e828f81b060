/*
 * Makes tree prefabs in code, runs them through the terrain's tree database and checks the
 * prototype data that comes out. Prepare puts a prefab into slot 0 and refreshes; the database
 * then decides the kind, measures the tree and copies its materials, with a second set for the
 * billboard image. The shaders are small texts registered by name, because the bark shader refers
 * to its billboard shader through a dependency. Prefabs that do not qualify are recognised by
 * their kind and by the warning in the captured log.
 */
#include "Runtime/Terrain/TreeDatabase.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace TreeDatabaseTests
{
namespace
{
// Builds a one-pass shader with the properties the database works with: it reads _Color and
// _Cutoff, and writes _HalfOverCutoff on the billboard copies. The dependencies text goes after
// the sub-shader and may be empty.
std::string TreeShaderText(const std::string& name, const std::string& dependencies)
{
    const std::string program = LoopTesting::ProgramText(
        "in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }",
        "void main() { fragColor = vec4(1.0); }", "", "Bind \"vertex\" Vertex");
    return "Shader \"" + name +
           "\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1)\n_Cutoff (\"A\", Float) = 0.5\n"
           "_HalfOverCutoff (\"H\", Float) = 1\n} SubShader { Pass {\n" +
           program + "} } " + dependencies + " }";
}

void RegisterTreeClasses()
{
    RegisterClass_Material();
}

class TreeDatabaseTest : public ShaderTesting::ShaderTest
{
protected:
    // The hook is set in the constructor, so it is in place before ShaderTest::SetUp runs.
    TreeDatabaseTest() { extraRegistration = &RegisterTreeClasses; }
    void SetUp() override
    {
        ShaderTest::SetUp();
        data = &TerrainTesting::BuildTerrainData(33, Vector3f(60, 10, 60), TerrainTesting::Flat(0.0f));
        data->GetSplatDatabase().SetAlphamapResolution(16);
        data->GetSplatDatabase().SetBaseMapResolution(16);
        // Registered under the very name that the bark shader's BillboardShader dependency gives;
        // the plain shader further down has no such dependency.
        billboardShader = &MakeShader(TreeShaderText("Tree Billboard", ""));
        Register(*billboardShader, "Tree Billboard");
        treeShader = &MakeShader(TreeShaderText("Tree Bark", "Dependency \"BillboardShader\" = \"Tree Billboard\""));
        Register(*treeShader, "Tree Bark");
        plainShader = &MakeShader(TreeShaderText("Plain Bark", ""));
        Register(*plainShader, "Plain Bark");
        // A box from (-1, 0, -0.5) to (1, 4, 0.5).
        mesh = &Produce<Mesh>();
        // The first two corners already span the whole box; the third lies on its edge and only
        // completes a triangle.
        const Vector3f corners[] = {Vector3f(-1, 0, -0.5f), Vector3f(1, 4, 0.5f), Vector3f(1, 0, -0.5f)};
        mesh->SetVertices(corners, 3);
        mesh->RecalculateBounds();
    }
    void TearDown() override
    {
        // The databases give up what they hold while the shader test's environment is still up.
        data->GetTreeDatabase().MainThreadCleanup();
        data->GetSplatDatabase().MainThreadCleanup();
        ShaderTest::TearDown();
    }
    template<class T>
    static T& Produce()
    {
        // The cast is unchecked and relies on kClassID being T's own, so T has to name the exact
        // class to create.
        return *static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    Orvane::Material& MaterialOf(Shader& shader, float cutoff)
    {
        Orvane::Material& material = *Orvane::Material::CreateMaterial(shader, 0);
        material.SetFloat(Prismel::FastPropertyName("_Cutoff"), cutoff);
        material.SetColor(Prismel::FastPropertyName("_Color"), ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
        return material;
    }
    // A legacy tree prefab: mesh filter and mesh renderer with the materials (null: an empty slot).
    Orvane::GameObject& MeshTree(std::vector<Orvane::Material*> materials, float scale = 1.0f)
    {
        Orvane::GameObject& go = CreateGameObject("tree", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        go.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        // The slot count comes first, so that each material, null included, has a slot to go into.
        // An empty vector gives a renderer with no slots at all.
        renderer.SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial(materials[i], int(i));
        go.GetComponentTransform().SetLocalScale(Vector3f(scale, scale, scale));
        return go;
    }
    // Makes the prefab prototype 0 and returns what the database worked out for it. The reference
    // leads into the database, so read it before calling Prepare again.
    const TreeDatabase::Prototype& Prepare(Orvane::GameObject& prefab, bool ignoreScale = false)
    {
        TreeDatabase& trees = data->GetTreeDatabase();
        // The flag has to be set before RefreshPrototypes, which measures the prefab with or
        // without its scale.
        trees.SetIgnorePrefabScale(ignoreScale);
        trees.GetTreePrototypes().resize_initialized(1);
        trees.GetTreePrototypes()[0].prefab = &prefab;
        trees.GetTreePrototypes()[0].bendFactor = 0.75f;
        trees.RefreshPrototypes();
        return *trees.GetPrototypes()[0];
    }

    TerrainData* data = nullptr;
    Shader* billboardShader = nullptr;
    Shader* treeShader = nullptr;
    Shader* plainShader = nullptr;
    Mesh* mesh = nullptr;
};

TEST_F(TreeDatabaseTest, AMeshTreeGetsItsSizesAndImposterCopiesOnTheBillboardShader)
{
    Orvane::Material& bark = MaterialOf(*treeShader, 0.25f);
    CapturedLog log;
    const TreeDatabase::Prototype& p = Prepare(MeshTree({&bark}));
    EXPECT_EQ(log.Entries(), 0u) << log.Text();
    ASSERT_EQ(p.kind, TreeDatabase::Prototype::kMeshTree);
    EXPECT_EQ(p.treeHeight, 4.0f);
    EXPECT_EQ(p.treeVisibleHeight, 4.0f);
    // The width comes out at 1.9 for a box 2 wide and 1 deep, so it is not simply the box's x
    // size. The aspect ratio is width over height, 1.9 / 4 = 0.475.
    EXPECT_FLOAT_EQ(p.treeWidth, 1.9f);
    EXPECT_FLOAT_EQ(p.treeAspectRatio, 1.9f / 4.0f);
    EXPECT_EQ(p.bendFactor, 0.75f);
    ASSERT_EQ(p.imposterMaterials.size(), 1u);
    // Half over the cutoff: 0.5 / 0.25 = 2. The same value is written to the billboard material
    // below.
    EXPECT_EQ(p.inverseAlphaCutoff[0], 2.0f);
    EXPECT_EQ(p.originalMaterialColors[0], ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    Orvane::Material& imposter = *p.imposterMaterials[0];
    // The billboard copy has changed from the bark shader to the one its dependency names.
    EXPECT_EQ(imposter.GetShader(), billboardShader);
    EXPECT_EQ(imposter.GetFloat(Prismel::FastPropertyName("_HalfOverCutoff")), 2.0f);
    EXPECT_EQ(imposter.GetHideFlags(), 61);
    // The prototype draws with its own copy of the bark, still on the same shader, so what is set
    // on it does not reach the prefab's material.
    EXPECT_NE(p.materials[0], &bark);
    EXPECT_EQ(p.materials[0]->GetShader(), treeShader);
}

TEST_F(TreeDatabaseTest, PrefabsThatCannotBeTreesWarnAndStayUnusable)
{
    Orvane::Material& plain = MaterialOf(*plainShader, 0.5f);
    Orvane::Material& bark = MaterialOf(*treeShader, 0.5f);
    struct Case
    {
        const char* name;
        // Each prefab is made by a call inside the loop, so it does not exist before its own case
        // runs.
        std::function<Orvane::GameObject&()> make;
        int kind;
        const char* warning;
    };
    // The first case only warns and remains a mesh tree; the other four end up not usable.
    const Case cases[] = {
        {"no billboard shader", [&]() -> Orvane::GameObject& { return MeshTree({&plain}); },
         TreeDatabase::Prototype::kMeshTree, "must use the Nature/Soft Occlusion shader"},
        {"no material", [&]() -> Orvane::GameObject& { return MeshTree({}); }, TreeDatabase::Prototype::kNotUsable,
         "couldn't be instanced because it has no material."},
        {"empty slot", [&]() -> Orvane::GameObject& { return MeshTree({&bark, nullptr}); },
         TreeDatabase::Prototype::kNotUsable, "couldn't be instanced because one of the materials is missing."},
        {"no renderer",
         [&]() -> Orvane::GameObject& { return CreateGameObject("bare", "Transform", nullptr); },
         TreeDatabase::Prototype::kNotUsable, "the prefab contains no valid mesh renderer."},
        {"billboard in the first of two LODs",
         [&]() -> Orvane::GameObject&
         {
             // The billboard stands in level 0 with a mesh level after it. The order is what makes
             // this prefab unfit, since both renderers are valid.
             Orvane::GameObject& root = CreateGameObject("lod tree", "Transform", "LODGroup", nullptr);
             Orvane::GameObject& card = CreateGameObject("card", "Transform", "BillboardRenderer", nullptr);
             Orvane::GameObject& trunk = MeshTree({&bark});
             std::vector<LODGroup::LOD> levels(2);
             levels[0].screenRelativeHeight = 0.5f;
             levels[0].renderers.push_back(LODGroup::LODRenderer{card.QueryComponent<BillboardRenderer>()});
             levels[1].screenRelativeHeight = 0.1f;
             levels[1].renderers.push_back(LODGroup::LODRenderer{trunk.QueryComponent<MeshRenderer>()});
             root.QueryComponent<LODGroup>()->SetLODArray(levels);
             return root;
         },
         TreeDatabase::Prototype::kNotUsable, "billboard can only appear as the last LOD."},
    };
    for (const Case& c : cases)
    {
        Orvane::GameObject& prefab = c.make();
        // The log is opened after the prefab is made, so the count covers only what preparing the
        // prototype writes.
        CapturedLog log;
        const TreeDatabase::Prototype& p = Prepare(prefab);
        EXPECT_EQ(p.kind, c.kind) << c.name;
        EXPECT_EQ(log.Count(c.warning), 1u) << c.name << ": " << log.Text();
        if (c.kind == TreeDatabase::Prototype::kMeshTree)
        {
            // With no dependency to switch to, the billboard copy keeps the material's own shader.
            EXPECT_EQ(p.imposterMaterials[0]->GetShader(), plainShader) << c.name;
        }
    }
}

TEST_F(TreeDatabaseTest, DataStoredBeforePrefabScaleUsesUnitScaleAndAsksForTheUpgrade)
{
    Orvane::Material& bark = MaterialOf(*treeShader, 0.5f);
    Orvane::GameObject& prefab = MeshTree({&bark}, 2.0f);
    // The flag makes the database ignore the prefab's scale of 2, so the box keeps the mesh's own
    // half size of (1, 2, 0.5). The scale that was left out is why an upgrade is asked for.
    const TreeDatabase::Prototype& old = Prepare(prefab, true);
    EXPECT_EQ(old.scale, Vector3f(1, 1, 1));
    EXPECT_EQ(old.bounds.GetExtent(), Vector3f(1, 2, 0.5f));
    EXPECT_TRUE(data->GetTreeDatabase().NeedUpgradeScaledPrototypes());

    const TreeDatabase::Prototype& upgraded = Prepare(prefab, false);
    EXPECT_EQ(upgraded.scale, Vector3f(2, 2, 2));
    // With the scale applied the half size doubles to (2, 4, 1), and the centre moves from (0, 2,
    // 0) to (0, 4, 0), so the tree still stands on the ground.
    EXPECT_EQ(upgraded.bounds.GetExtent(), Vector3f(2, 4, 1));
    EXPECT_EQ(upgraded.bounds.GetCenter(), Vector3f(0, 4, 0));
    EXPECT_FALSE(data->GetTreeDatabase().NeedUpgradeScaledPrototypes());
    // The instance matrix scales by width and height; only LOD-group trees turn.
    TreeInstance tree;
    tree.widthScale = 3.0f;
    tree.heightScale = 5.0f;
    tree.rotation = 1.0f;
    Matrix4x4f m;
    upgraded.GetTreeInstanceMatrix(m, Vector3f(10, 20, 30), tree);
    // The prefab's scale multiplies the instance's: x = 10 + 2 x 3 = 16, y = 20 + 2 x 5 = 30, z =
    // 30 + 2 x 3 = 36. The rotation of 1 leaves no trace because this is a mesh tree.
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(10 + 2 * 3, 20 + 2 * 5, 30 + 2 * 3));

    // An unscaled prefab needs no upgrade even from old data.
    prefab.GetComponentTransform().SetLocalScale(Vector3f(1, 1, 1));
    Prepare(prefab, true);
    EXPECT_FALSE(data->GetTreeDatabase().NeedUpgradeScaledPrototypes());

}
} // namespace
} // namespace TreeDatabaseTests
