/*
 * Calls Tree's pre-render hook directly and reads back what it left behind, without drawing a
 * frame. The hook's results are the renderer's property sheet, its permission to batch, the tree's
 * last wind time and the entries in the wind manager. The fixture builds trees with a renderer, a
 * material and an optional wind asset, and resets the global managers around each test so that
 * counts start from nothing. A tree with a wind asset gets a full set of wind properties, while
 * one without gets a single "_Wind" vector.
 */
#include "Runtime/Terrain/Tree.h"

#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"
#include "Runtime/Terrain/WindManager.h"
#include "Runtime/Terrain/WindZone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace TreeTests
{
namespace
{
void RegisterTreeTestClasses()
{
    RegisterClass_Material();
}

class TreeTest : public ShaderTesting::ShaderTest
{
protected:
    // Set in the constructor so that it is in place before ShaderTest::SetUp runs.
    TreeTest() { extraRegistration = &RegisterTreeTestClasses; }
    void SetUp() override
    {
        // A scene left by an earlier test goes before the base fixture starts. The wind manager is
        // dropped as well, because tests below expect exactly one global or local wind.
        Orvane::DestroyRendererSceneForTests();
        ShaderTest::SetUp();
        InitializeLODGroupManager();
        DestroySpeedTreeWindManager();
        // The program itself reads no wind. The shader is needed for its "_WindQuality" property,
        // which the materials made from it then set for themselves.
        const std::string program = LoopTesting::ProgramText(
            "in highp vec4 _glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }",
            "void main() { fragColor = vec4(1.0); }", "", "Bind \"vertex\" Vertex");
        shader =
            &MakeShader("Shader \"Wind Tree\" { Properties { _WindQuality (\"W\", Float) = 1\n} SubShader { Pass {\n" +
                        program + "} } }");
    }
    void TearDown() override
    {
        // The LOD group manager and the renderer scene are removed after the base fixture's
        // tear-down, so both still exist while it runs.
        DestroySpeedTreeWindManager();
        ShaderTest::TearDown();
        CleanupLODGroupManager();
        Orvane::DestroyRendererSceneForTests();
    }

    // A tree object with a mesh renderer whose first material has the wind quality given.
    MeshRenderer& MakeTree(const char* name, float windQuality, SpeedTreeWindAsset* asset)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "MeshRenderer", "Tree", nullptr);
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        // Each tree gets a material of its own, so changing the wind quality of one leaves the
        // others alone.
        Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, 0);
        material->SetFloat(Prismel::FastPropertyName("_WindQuality"), windQuality);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Orvane::Material>(material), 0);
        // A null asset is allowed and selects the legacy path.
        go.QueryComponent<Tree>()->SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(asset));
        return renderer;
    }
    static Tree& TreeOf(Renderer& renderer) { return *renderer.GetGameObject().QueryComponent<Tree>(); }

    SpeedTreeWindAsset& MakeAsset()
    {
        SpeedTreeWindAsset& asset = *static_cast<SpeedTreeWindAsset*>(
            Object::Produce(SpeedTreeWindAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        asset.AwakeFromLoad(kDefaultAwakeFromLoad);
        return asset;
    }
    static void MakeDirectionalZone()
    {
        Orvane::GameObject& go = CreateGameObject("Zone", "Transform", "WindZone", nullptr);
        go.QueryComponent<WindZone>()->SetWindMain(0.7f);
    }
    static float FirstFloat(const Renderer& renderer)
    {
        // Property 0 is a float only when the sheet's float range is not empty. The value -99
        // stands for "no float", which keeps a missing sheet apart from a real 0 or 1.
        const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
        if (sheet == nullptr || sheet->GetTypeEnd(ShaderPropertySheet::kFloat) <= 0)
            return -99.0f;
        return sheet->GetFloatValue(sheet->GetPropertyOffset(0));
    }
    static int PropertyCount(const Renderer& renderer)
    {
        // A missing sheet and an emptied one both count as 0, so callers can check that the wind
        // is gone without caring which it is.
        const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
        return sheet != nullptr ? sheet->GetPropertyCount() : 0;
    }

    Shader* shader = nullptr;
};

Vector4f LegacyWind(const Renderer& renderer)
{
    const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
    const int32_t offset =
        sheet != nullptr ? sheet->FindPropertyOffset(Prismel::FastPropertyName("_Wind"), ShaderPropertySheet::kVector)
                         : -1;
    // -9 in all four components means the vector was never set. That differs from a zero vector,
    // which a legacy tree gets when there is no wind.
    return offset >= 0 ? sheet->GetVectorValue(offset) : Vector4f(-9, -9, -9, -9);
}

TEST_F(TreeTest, WithoutARendererNothingHappens)
{
    Orvane::GameObject& go = CreateGameObject("Bare", "Transform", "Tree", nullptr);
    Tree& tree = *go.QueryComponent<Tree>();
    SpeedTreeWindAsset& asset = MakeAsset();
    // The asset alone decides HasSpeedTreeWind. The hook still has to stop without a renderer,
    // which leaves the wind time at its "not ticked" value of -1.
    tree.SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>(&asset));
    tree.OnWillRenderObject();
    EXPECT_EQ(tree.GetLastWindTime(), -1.0f);
    EXPECT_TRUE(tree.HasSpeedTreeWind());
    EXPECT_EQ(tree.GetTreeData(), nullptr);
    EXPECT_EQ(tree.CalculateSupportedMessages(), 16);
}

TEST_F(TreeTest, WindQualityZeroTurnsWindOff)
{
    SpeedTreeWindAsset& asset = MakeAsset();
    MakeDirectionalZone();
    MeshRenderer& renderer = MakeTree("Tree", 1.0f, &asset);
    TreeOf(renderer).OnWillRenderObject();
    EXPECT_EQ(FirstFloat(renderer), 1.0f);
    EXPECT_FALSE(renderer.AllowsBatching());
    // 0 is a real tick at time zero, since -1 is the mark for none.
    EXPECT_EQ(TreeOf(renderer).GetLastWindTime(), 0.0f);

    renderer.GetMaterial(0)->SetFloat(Prismel::FastPropertyName("_WindQuality"), 0.0f);
    TreeOf(renderer).OnWillRenderObject();
    EXPECT_EQ(PropertyCount(renderer), 0);
    EXPECT_TRUE(renderer.AllowsBatching());
    EXPECT_EQ(TreeOf(renderer).GetLastWindTime(), -1.0f); // the next enabled frame ticks again
}

TEST_F(TreeTest, ThreeLODRenderersShareOneTick)
{
    SpeedTreeWindAsset& asset = MakeAsset();
    MakeDirectionalZone();
    MeshRenderer& a = MakeTree("LOD0", 1.0f, &asset);
    MeshRenderer& b = MakeTree("LOD1", 1.0f, &asset);
    MeshRenderer& c = MakeTree("LOD2", 1.0f, &asset);
    Orvane::GameObject& groupObject = CreateGameObject("Group", "Transform", "LODGroup", nullptr);
    LODGroup& group = *groupObject.QueryComponent<LODGroup>();
    std::vector<LODGroup::LOD> levels(3);
    Renderer* renderers[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
    {
        // The heights fall from level to level: 0.5, 0.25 and about 0.17.
        levels[i].screenRelativeHeight = 0.5f / float(i + 1);
        levels[i].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(renderers[i])});
    }
    group.SetLODArray(levels);
    // Setting the array must also link the renderers back to the group, which is how a tree can
    // find the others that share its wind.
    ASSERT_EQ(b.GetLODGroup(), &group);

    // Drawn in reverse order: the owner is still the first listed.
    TreeOf(c).OnWillRenderObject();
    TreeOf(b).OnWillRenderObject();
    TreeOf(a).OnWillRenderObject();
    // The wind time is kept on the owner alone. The other two stay at -1 although they were drawn
    // first, and they end up with the owner's properties.
    EXPECT_EQ(TreeOf(a).GetLastWindTime(), 0.0f);
    EXPECT_EQ(TreeOf(b).GetLastWindTime(), -1.0f);
    EXPECT_EQ(TreeOf(c).GetLastWindTime(), -1.0f);
    ASSERT_NE(a.GetCustomProperties(), nullptr);
    EXPECT_EQ(PropertyCount(a), 16);
    for (MeshRenderer* copy : {&b, &c})
    {
        ASSERT_NE(copy->GetCustomProperties(), nullptr);
        // Equal hashes show that the sheets have the same content without comparing the properties
        // one by one.
        EXPECT_EQ(copy->GetCustomProperties()->GetHash(), a.GetCustomProperties()->GetHash());
        EXPECT_EQ(FirstFloat(*copy), 1.0f);
        EXPECT_FALSE(copy->AllowsBatching());
    }
    // One tick: the wind was marked used once, so it is stepped in the next update.
    const SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    ASSERT_EQ(manager.GetGlobalWinds().size(), 1u);
    EXPECT_TRUE(manager.GetGlobalWinds()[0].used);
}

TEST_F(TreeTest, LegacyTreesGetTheZonesWindInLocalSpace)
{
    MeshRenderer& still = MakeTree("Still", 1.0f, nullptr);
    // There is no zone yet, so the tree gets an explicit zero vector and may still be batched.
    TreeOf(still).OnWillRenderObject();
    EXPECT_EQ(LegacyWind(still), Vector4f(0, 0, 0, 0));
    EXPECT_TRUE(still.AllowsBatching());

    MakeDirectionalZone(); // blows along +z
    MeshRenderer& turned = MakeTree("Turned", 1.0f, nullptr);
    turned.GetGameObject().GetComponentTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 2.0f));
    // The bounds are read after the turn, and the force computed for them serves as the
    // world-space reference.
    AABB bounds;
    turned.GetWorldAABB(bounds);
    const Vector4f world = WindManager::GetInstance().ComputeWindForce(bounds);
    // Without real wind the comparison of local.x with -world.z would pass as 0 against 0.
    ASSERT_GT(world.z, 0.1f);
    TreeOf(turned).OnWillRenderObject();
    const Vector4f local = LegacyWind(turned);
    // Turned 90 degrees about y, the world's +z is the tree's -x.
    EXPECT_NEAR(local.x, -world.z, 1e-5f);
    EXPECT_NEAR(local.y, 0.0f, 1e-5f);
    EXPECT_NEAR(local.z, 0.0f, 1e-5f);
    // Only x, y and z are turned into the tree's space; w passes through unchanged, hence the
    // exact comparison.
    EXPECT_EQ(local.w, world.w);
}

TEST_F(TreeTest, DestroyingTheTreeClearsItsRendererAndLocalWind)
{
    SpeedTreeWindAsset& asset = MakeAsset();
    Orvane::GameObject& sphere = CreateGameObject("Sphere", "Transform", "WindZone", nullptr);
    // A spherical zone pushes by position, so the tree gets a local wind of its own instead of the
    // global one a directional zone gives.
    sphere.QueryComponent<WindZone>()->SetMode(WindZone::Spherical);
    MeshRenderer& renderer = MakeTree("Tree", 1.0f, &asset);
    renderer.GetGameObject().GetComponentTransform().SetPosition(Vector3f(5, 0, 0)); // pushed along +x
    TreeOf(renderer).OnWillRenderObject();
    ASSERT_NE(TreeOf(renderer).GetLocalWind(), nullptr);
    EXPECT_FALSE(renderer.AllowsBatching());
    ASSERT_EQ(SpeedTreeWindManager::GetInstance().GetLocalWinds().size(), 1u);

    // Only the Tree component is destroyed. The renderer lives on, so the tree has to empty its
    // sheet and allow batching again, or the last wind would stay on it. TreeOf must not be called
    // on this renderer from here on.
    DestroyObjectHighLevel(&TreeOf(renderer));
    EXPECT_EQ(PropertyCount(renderer), 0);
    EXPECT_TRUE(renderer.AllowsBatching());
    EXPECT_TRUE(SpeedTreeWindManager::GetInstance().GetLocalWinds().empty());
}

// Tree records of the terrain asset's fuzz target: ORVANE_FUZZ_CORPUS=fuzz/corpus and run this
// test alone. The reference names nothing, the tree's own game object (another class) or a wind
// asset made by the fuzz run itself.
TEST_F(TreeTest, DISABLED_WriteTreeFuzzSeeds)
{
    // The disabled prefix keeps this out of normal runs, as it writes files. Without the variable
    // it stops before creating anything.
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    struct Variant
    {
        const char* name;
        int instanceID;
    };
    const Variant variants[] = {{"tree-missing-asset", 987654}, {"tree-wrong-class", -1}, {"tree-null", 0}};
    for (const Variant& variant : variants)
    {
        MeshRenderer& renderer = MakeTree("Seed", 1.0f, nullptr);
        Tree& tree = TreeOf(renderer);
        // -1 is a marker, not an ID: it is replaced by the ID of this seed's own game object,
        // which exists only from this point on.
        const int id = variant.instanceID == -1 ? renderer.GetGameObject().GetInstanceID() : variant.instanceID;
        tree.SetSpeedTreeWindAsset(PPtr<SpeedTreeWindAsset>::FromInstanceID(id));
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(tree);
        // Each variant is written twice, which makes six files. The selector is the first byte of
        // the file and the tree's serialized bytes follow, so the order of the two writes is part
        // of the format.
        for (uint8_t selector : {uint8_t(8), uint8_t(10)})
        {
            const std::string path =
                std::string(corpus) + "/terrain_data/" + variant.name + (selector == 8 ? "-streamed" : "-checked");
            // Opening for writing replaces an older seed but does not create directories:
            // terrain_data must already exist under the corpus path, or the check below ends the
            // test.
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr) << path;
            std::fwrite(&selector, 1, 1, file);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
}
} // namespace
} // namespace TreeTests
