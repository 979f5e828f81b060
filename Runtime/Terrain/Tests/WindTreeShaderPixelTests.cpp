// The samples' wind tree shader drawn for real on Mesa: a tall thin quad standing at the origin
// leans with the wind handed in the tree's "_ST_Wind*" vectors, its top more than its foot, and
// stands still without wind or with a material whose "_WindQuality" is 0. An LOD-group wind
// tree seen from afar is drawn as the camera-facing card of its billboard renderer.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/GfxDevice/opengles/Tests/KeepPNG.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Billboard/SharedBillboardData.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace WindTreeShaderPixelTests
{
namespace
{
class WindTreePixels : public RenderablePixelTest
{
protected:
    // x -0.15..0.15, y 0..1.9 at z = 0.
    static Mesh& TrunkMesh() { return TerrainTesting::MakeUprightQuadMesh(0.15f, 0.0f, 1.9f); }
    // One frame of the trunk under the wind given (strength in w), seen from 5 units before it
    // by an orthographic view two units high whose bottom row is the trunk's foot.
    // With onRenderer the wind goes into the renderer's own sheet, as the tree renderers hand it,
    // instead of onto the material.
    std::vector<Pixel> Draw(float windQuality, const Vector4f& windVector, bool onRenderer = false)
    {
        if (m_Camera == nullptr)
        {
            m_Camera = &MakeCamera();
            m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
            m_Camera->GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 1, -5));
            m_Camera->GetGameObject().GetComponentTransform().SetRotation(Quaternionf::identity);
        }
        Camera& camera = *m_Camera;
        camera.ClearIntermediateRenderers();
        Orvane::Material* material = Orvane::Material::CreateMaterial(
            MakeShader(ShaderTesting::ReadBuiltinShaderSource("Sample-WindTree.shader")), 0);
        material->SetFloat(Prismel::FastPropertyName("_WindQuality"), windQuality);
        MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
            Matrix4x4f::identity, &TrunkMesh(), PPtr<Orvane::Material>(material), 0, 0, false, 0, &camera);
        if (renderer == nullptr)
        {
            ADD_FAILURE() << "no renderer";
            return {};
        }
        // Time a quarter turn (the breath at its fullest), distance 0.5, height 1.9, exponent 1.
        const Vector4f global(std::numbers::pi_v<float> / 2.0f, 0.5f, 1.0f / 1.9f, 1.0f);
        if (onRenderer)
        {
            ShaderPropertySheet sheet(kMemRenderer);
            sheet.SetVector(Prismel::FastPropertyName("_ST_WindVector"), windVector);
            sheet.SetVector(Prismel::FastPropertyName("_ST_WindGlobal"), global);
            sheet.ComputeHash();
            renderer->CopyCustomPropertiesFrom(sheet);
            return RenderAndRead();
        }
        // The same vectors on the material: the program reads them by name either way.
        material->SetColor(Prismel::FastPropertyName("_ST_WindVector"),
                           ColorRGBAf(windVector.x, windVector.y, windVector.z, windVector.w));
        material->SetColor(Prismel::FastPropertyName("_ST_WindGlobal"),
                           ColorRGBAf(global.x, global.y, global.z, global.w));
        return RenderAndRead();
    }
    // Two trunks of one material side by side at x = -0.6 and 0.6, each with the wind in its own
    // sheet: the left one's blows along +x, the right one's along -x (strength in w).
    std::vector<Pixel> DrawPair(float strength)
    {
        std::vector<Pixel> none = Draw(1.0f, Vector4f(1, 0, 0, 0), true);
        if (none.empty())
            return none;
        Camera& camera = *m_Camera;
        camera.ClearIntermediateRenderers();
        Orvane::Material* material = Orvane::Material::CreateMaterial(
            MakeShader(ShaderTesting::ReadBuiltinShaderSource("Sample-WindTree.shader")), 0);
        material->SetFloat(Prismel::FastPropertyName("_WindQuality"), 1.0f);
        const Vector4f global(std::numbers::pi_v<float> / 2.0f, 0.5f, 1.0f / 1.9f, 1.0f);
        for (float side : {-1.0f, 1.0f})
        {
            Matrix4x4f at;
            at.SetTranslate(Vector3f(0.6f * side, 0.0f, 0.0f));
            MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
                at, &TrunkMesh(), PPtr<Orvane::Material>(material), 0, 0, false, 0, &camera);
            if (renderer == nullptr)
            {
                ADD_FAILURE() << "no renderer";
                return {};
            }
            ShaderPropertySheet sheet(kMemRenderer);
            sheet.SetVector(Prismel::FastPropertyName("_ST_WindVector"), Vector4f(-side, 0, 0, strength));
            sheet.SetVector(Prismel::FastPropertyName("_ST_WindGlobal"), global);
            sheet.ComputeHash();
            renderer->CopyCustomPropertiesFrom(sheet);
        }
        return RenderAndRead();
    }
    static bool Drawn(const std::vector<Pixel>& pixels, float worldX, float worldY)
    {
        const int x = int((worldX + 1.0f) * 0.5f * float(kSize));
        const int y = int(worldY * 0.5f * float(kSize));
        return !Near(At(pixels, x, y), Pixel{0, 0, 255, 255}, 8);
    }

    Camera* m_Camera = nullptr;
};

TEST_F(WindTreePixels, TheTrunkLeansWithTheWindByItsHeight)
{
    const std::vector<Pixel> still = Draw(1.0f, Vector4f(1, 0, 0, 0));
    const std::vector<Pixel> blown = Draw(1.0f, Vector4f(1, 0, 0, 1));
    const std::vector<Pixel> off = Draw(0.0f, Vector4f(1, 0, 0, 1));
    const std::vector<Pixel> against = Draw(1.0f, Vector4f(-1, 0, 0, 1));

    // At 1.7 high the lean is 0.5 * 1.7 / 1.9 = 0.45 along the wind.
    for (const std::vector<Pixel>* upright : {&still, &off})
    {
        EXPECT_TRUE(Drawn(*upright, 0.0f, 1.7f));
        EXPECT_FALSE(Drawn(*upright, 0.44f, 1.7f));
        EXPECT_FALSE(Drawn(*upright, -0.44f, 1.7f));
    }
    EXPECT_TRUE(Drawn(blown, 0.44f, 1.7f));
    EXPECT_FALSE(Drawn(blown, 0.0f, 1.7f));
    EXPECT_TRUE(Drawn(against, -0.44f, 1.7f));
    EXPECT_FALSE(Drawn(against, 0.44f, 1.7f));
    // The foot hardly moves: 0.03 at 0.1 high.
    for (const std::vector<Pixel>* frame : {&still, &blown, &off, &against})
        EXPECT_TRUE(Drawn(*frame, 0.0f, 0.1f));
}

// A renderer of the camera's own list hands its sheet to the program as a scene renderer does:
// the wind it holds leans the trunk, and the material's own values do not stand in for it.
TEST_F(WindTreePixels, TheWindInTheRenderersOwnSheetReachesTheProgram)
{
    const std::vector<Pixel> blown = Draw(1.0f, Vector4f(1, 0, 0, 1), true);
    const std::vector<Pixel> against = Draw(1.0f, Vector4f(-1, 0, 0, 1), true);
    const std::vector<Pixel> still = Draw(1.0f, Vector4f(1, 0, 0, 0), true);
    EXPECT_TRUE(Drawn(blown, 0.44f, 1.7f));
    EXPECT_FALSE(Drawn(blown, 0.0f, 1.7f));
    EXPECT_TRUE(Drawn(against, -0.44f, 1.7f));
    EXPECT_FALSE(Drawn(against, 0.44f, 1.7f));
    EXPECT_TRUE(Drawn(still, 0.0f, 1.7f));
    EXPECT_FALSE(Drawn(still, 0.44f, 1.7f));
}

// Two renderers of the camera's list that share a material but not their sheets: each leans
// with its own wind, whether the loop draws them one by one or as a batch.
TEST_F(WindTreePixels, TwoRenderersOfOneMaterialLeanEachWithItsOwnSheet)
{
    const std::vector<Pixel> still = DrawPair(0.0f);
    const std::vector<Pixel> blown = DrawPair(1.0f);
    for (float side : {-1.0f, 1.0f})
    {
        SCOPED_TRACE(side);
        EXPECT_TRUE(Drawn(still, 0.6f * side, 1.7f));
        EXPECT_FALSE(Drawn(still, 0.15f * side, 1.7f));
        EXPECT_FALSE(Drawn(blown, 0.6f * side, 1.7f));
        EXPECT_TRUE(Drawn(blown, 0.15f * side, 1.7f)) << "each trunk leans towards the middle";
        EXPECT_TRUE(Drawn(blown, 0.6f * side, 0.1f));
    }
}

// One LOD-group wind tree at the origin: level 0 the trunk mesh drawn by "Samples/Wind Tree"
// (red), level 1 its billboard renderer, a card 1.6 wide and 1.9 high of a green atlas drawn by
// "Samples/Wind Tree Billboard". A perspective camera at the trunk's middle height looks at it
// from the distance given.
class WindTreeLODPixels : public RenderablePixelTest
{
protected:
    void SetUp() override
    {
        RenderablePixelTest::SetUp();
        InitializeLODGroupManager();
    }
    void TearDown() override
    {
        // The group and its renderers leave the renderer scene while it still exists.
        if (m_Tree != nullptr)
            DestroyObjectHighLevel(m_Tree, true);
        CleanupLODGroupManager();
        RenderablePixelTest::TearDown();
    }
    void MakeTree(float cardWindQuality)
    {
        Orvane::GameObject& tree = CreateGameObject("wind tree", "Transform", "MeshFilter", "MeshRenderer", "LODGroup",
                                                    nullptr);
        m_Tree = &tree;
        tree.QueryComponent<MeshFilter>()->SetSharedMesh(&TerrainTesting::MakeUprightQuadMesh(0.15f, 0.0f, 1.9f));
        Orvane::Material* bark = Orvane::Material::CreateMaterial(
            MakeShader(ShaderTesting::ReadBuiltinShaderSource("Sample-WindTree.shader")), 0);
        bark->SetColor(Prismel::FastPropertyName("_Color"), ColorRGBAf(1, 0, 0, 1));
        bark->SetFloat(Prismel::FastPropertyName("_WindQuality"), 0.0f);
        auto& mesh = *tree.QueryComponent<MeshRenderer>();
        mesh.SetMaterial(PPtr<Orvane::Material>(bark), 0);

        auto& asset = *static_cast<BillboardAsset*>(
            Object::Produce(BillboardAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SharedBillboardData& data = asset.GetWritableData();
        data.width = 1.6f;
        data.height = 1.9f;
        data.bottom = 0.0f;
        data.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        data.indices = {0, 1, 2, 0, 2, 3};
        data.imageTexCoords = {Vector4f(0, 0, 1, 1)};
        Orvane::Material* card = Orvane::Material::CreateMaterial(
            MakeShader(ShaderTesting::ReadBuiltinShaderSource("Sample-WindTreeBillboard.shader")), 0);
        card->SetTexture(Prismel::FastPropertyName("_MainTex"),
                         &MakeTexture(4, 4, std::vector<ColorRGBA32>(16, ColorRGBA32(0, 255, 0, 255))));
        card->SetFloat(Prismel::FastPropertyName("_WindQuality"), cardWindQuality);
        asset.SetMaterial(PPtr<Orvane::Material>(card));
        asset.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        Orvane::GameObject& board = CreateGameObject("wind tree billboard", "Transform", "BillboardRenderer", nullptr);
        board.GetComponentTransform().SetParent(&tree.GetComponentTransform());
        auto& billboard = *board.QueryComponent<BillboardRenderer>();
        billboard.SetBillboard(PPtr<BillboardAsset>(&asset));

        auto& group = *tree.QueryComponent<LODGroup>();
        group.SetLocalReferencePoint(Vector3f(0, 1, 0));
        group.SetSize(2.0f);
        std::vector<LODGroup::LOD> levels(2);
        levels[0].screenRelativeHeight = 0.45f;
        levels[0].renderers = {LODGroup::LODRenderer{PPtr<Renderer>(&mesh)}};
        levels[1].screenRelativeHeight = 0.01f;
        levels[1].renderers = {LODGroup::LODRenderer{PPtr<Renderer>(&billboard)}};
        group.SetLODArray(levels);
    }
    // Perspective, 60 degrees high: the group's 2 units fill 2 / (2 d tan 30) of the screen.
    std::vector<Pixel> DrawFrom(float distance)
    {
        if (m_Camera == nullptr)
        {
            m_Camera = &MakeCamera();
            m_Camera->SetOrthographic(false);
            m_Camera->SetFov(60.0f);
            m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        }
        m_Camera->GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 0.95f, -distance));
        return RenderAndRead();
    }
    // The pixel showing the point (x, 0.95, 0) seen from the distance given.
    static Pixel Seen(const std::vector<Pixel>& pixels, float distance, float worldX)
    {
        const float halfHeight = distance * std::tan(std::numbers::pi_v<float> / 6.0f);
        const int x = int(std::floor((worldX / halfHeight + 1.0f) * 0.5f * float(kSize)));
        return At(pixels, std::clamp(x, 0, kSize - 1), kSize / 2);
    }

    Camera* m_Camera = nullptr;
    Orvane::GameObject* m_Tree = nullptr;
};

TEST_F(WindTreeLODPixels, AFarTreeIsDrawnAsItsBillboardCardAndANearOneAsItsMesh)
{
    MakeTree(0.0f);
    constexpr Pixel kSky{0, 0, 255, 255};
    constexpr Pixel kCard{0, 255, 0, 255};
    // Near: 0.58 of the screen, above level 0's 0.45: the thin trunk, no card beside it.
    const std::vector<Pixel> near = DrawFrom(3.0f);
    EXPECT_FALSE(Near(Seen(near, 3.0f, 0.0f), kSky, 8)) << Text(Seen(near, 3.0f, 0.0f));
    EXPECT_FALSE(Near(Seen(near, 3.0f, 0.0f), kCard, 8)) << "the mesh level, not the card";
    EXPECT_TRUE(Near(Seen(near, 3.0f, 0.55f), kSky, 8)) << Text(Seen(near, 3.0f, 0.55f));
    // Far: 0.29 of the screen: the green card, 0.8 each side of the trunk's line, facing the camera.
    const std::vector<Pixel> far = DrawFrom(6.0f);
    KeepPNG(far, "wind-tree-billboard.png");
    for (float x : {-0.55f, 0.0f, 0.55f})
        EXPECT_TRUE(Near(Seen(far, 6.0f, x), kCard, 8)) << x << ": " << Text(Seen(far, 6.0f, x));
    EXPECT_TRUE(Near(Seen(far, 6.0f, 1.1f), kSky, 8)) << Text(Seen(far, 6.0f, 1.1f));
    EXPECT_TRUE(Near(Seen(far, 6.0f, -1.1f), kSky, 8)) << Text(Seen(far, 6.0f, -1.1f));
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}
} // namespace
} // namespace WindTreeShaderPixelTests
