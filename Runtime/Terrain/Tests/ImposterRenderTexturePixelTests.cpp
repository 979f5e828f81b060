// The billboard atlas rendered for real on Mesa: two prototypes of different colours, each a quad
// narrower than its strip. Each colour must appear inside its own strip only, and the rest of the
// atlas keeps the clear colour. Then a far tree drawn by the tree renderer: its billboard, cut
// from the atlas by the billboard shader, stands where the tree is and nowhere else.
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ImposterRenderTexturePixelTests
{
namespace
{
void RegisterMaterialAndTerrainData()
{
    RegisterClass_Material();
    RegisterClass_TerrainData();
}

class ImposterPixels : public RenderablePixelTest
{
protected:
    ImposterPixels() { extraRegistration = &RegisterMaterialAndTerrainData; }
    void TearDown() override
    {
        trees.reset();
        atlas.reset();
        if (data != nullptr)
            data->GetTreeDatabase().MainThreadCleanup();
        TerrainTesting::ReleaseTerrainsAndAssets();
        RenderablePixelTest::TearDown();
    }
    // A quad x -1..1, y 0.5..3.5 at z = 0: half the width of a tree 4 high and 2 wide.
    static Mesh& QuadMesh() { return TerrainTesting::MakeUprightQuadMesh(1.0f, 0.5f, 3.5f); }

    // Prepared prototypes of the quad tree, one per colour, with their imposter materials.
    void PrepareQuadTrees(const std::vector<ColorRGBAf>& colors)
    {
        dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
        prototypes.resize_initialized(colors.size());
        {
            CapturedLog log;
            data->GetTreeDatabase().SetTreePrototypes(prototypes);
        }
        Mesh& mesh = QuadMesh();
        const auto& prepared = data->GetTreeDatabase().GetPrototypes();
        for (size_t i = 0; i < colors.size(); ++i)
        {
            TreeDatabase::Prototype& p = *prepared[i];
            p.kind = TreeDatabase::Prototype::kMeshTree;
            p.bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
            p.mesh = &mesh;
            p.treeHeight = 4.0f;
            p.treeVisibleHeight = 4.0f;
            p.treeWidth = 2.0f;
            p.treeAspectRatio = 1.0f;
            // The prototype owns its imposter materials and destroys them.
            const std::string name = "T/ImposterTree" + std::to_string(i);
            p.imposterMaterials.push_back(
                &MakeMaterial(LoopTesting::UnlitColorShader(name, "", "ZTest Always Cull Off"), colors[i]));
        }
    }

    TerrainData* data = nullptr;
    std::unique_ptr<ImposterRenderTexture> atlas;
    std::unique_ptr<TreeRenderer> trees;
};

TEST_F(ImposterPixels, EachPrototypeIsDrawnOnlyInsideItsOwnStrip)
{
    data = &TerrainTesting::BuildTerrainData(33, Vector3f(60, 10, 60), TerrainTesting::Flat(0.0f));
    dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
    prototypes.resize_initialized(2);
    {
        CapturedLog log;
        data->GetTreeDatabase().SetTreePrototypes(prototypes);
    }
    const ColorRGBAf colors[] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1)};
    const char* names[] = {"T/ImposterRed", "T/ImposterGreen"};
    Mesh& mesh = QuadMesh();
    const auto& prepared = data->GetTreeDatabase().GetPrototypes();
    for (size_t i = 0; i < 2; ++i)
    {
        TreeDatabase::Prototype& p = *prepared[i];
        p.mesh = &mesh;
        p.treeHeight = 4.0f;
        p.treeVisibleHeight = 4.0f;
        p.treeWidth = 2.0f;
        p.treeAspectRatio = 1.0f;
        // The prototype owns its imposter materials and destroys them.
        p.imposterMaterials.push_back(
            &MakeMaterial(LoopTesting::UnlitColorShader(names[i], "", "ZTest Always Cull Off"), colors[i]));
    }
    ASSERT_TRUE(GetGraphicsCaps().hasRenderToTexture);
    atlas = std::make_unique<ImposterRenderTexture>(data->GetTreeDatabase());
    ASSERT_TRUE(atlas->IsSupported());
    // 2 × 257 texels: the atlas is 512 wide, each strip 257/514 of it less a texel each side.
    ASSERT_EQ(atlas->GetTexture()->GetWidth(), 512);

    Camera& viewer = MakeCamera();
    viewer.GetGameObject().GetComponentTransform().SetRotation(Quaternionf::identity);
    atlas->UpdateImposters(viewer);

    RenderTexture* target = atlas->GetCurrentTexture();
    ASSERT_TRUE(RenderTexture::SetActive(target, 0, -1, 0));
    const std::vector<Pixel> pixels = gpu.Read(512, 256);
    RenderTexture::SetActive(nullptr, 0, -1, 0);

    const std::vector<Rectf>& tiles = atlas->GetUVRects();
    int counts[2] = {0, 0};
    int outside[2] = {0, 0};
    int cleared = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
        {
            const Pixel p = RealGfxDeviceGLES::At(pixels, x, y, 512);
            const float u = (x + 0.5f) / 512.0f;
            for (int i = 0; i < 2; ++i)
                if (Near(p, Pixel{static_cast<uint8_t>(255 * (1 - i)), static_cast<uint8_t>(255 * i), 0, 255}))
                {
                    const bool inside = u >= tiles[i].x && u <= tiles[i].x + tiles[i].width;
                    ++(inside ? counts[i] : outside[i]);
                }
            if (Near(p, Pixel{51, 51, 51, 0}))
                ++cleared;
        }
    // The strip is about 254 texels across 4 units and 256 up 4 units; the quad is half its width
    // and 3/4 of its height: about 127 × 192 texels.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_GT(counts[i], 127 * 192 * 9 / 10) << i;
        EXPECT_LT(counts[i], 127 * 192 * 11 / 10) << i;
        EXPECT_EQ(outside[i], 0) << i;
    }
    EXPECT_GT(cleared, 512 * 256 / 2);
}
TEST_F(ImposterPixels, AFarTreeIsDrawnAsItsBillboardCutFromTheAtlas)
{
    data = &TerrainTesting::BuildTerrainData(33, Vector3f(60, 10, 60), TerrainTesting::Flat(0.0f));
    PrepareQuadTrees({ColorRGBAf(1, 0, 0, 1)});
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.0f, 40.0f / 60.0f);
    data->GetTreeDatabase().GetInstances().push_back(tree);
    Register(MakeShader(ShaderTesting::ReadBuiltinShaderSource("TerrainEngine-BillboardTree.shader")),
             "Hidden/TerrainEngine/BillboardTree");
    trees = std::make_unique<TreeRenderer>(data->GetTreeDatabase(), Vector3f(0, 0, 0));
    ASSERT_NE(trees->GetBillboardMaterial(), nullptr);

    // 10 units before the tree at its middle's height, looking at it with a narrow view.
    Camera& camera = MakeCamera();
    camera.SetOrthographic(false);
    camera.SetFov(20.0f);
    camera.SetFar(500.0f);
    camera.GetGameObject().GetComponentTransform().SetPosition(Vector3f(30, 2, 30));
    camera.GetGameObject().GetComponentTransform().SetRotation(Quaternionf::identity);
    dynamic_array<Light*> lights(kMemTempAlloc);
    trees->Render(camera, lights, 200.0f, 2.0f, 0.0f, 50, 0);
    ASSERT_EQ(trees->GetRenderedBatches().size(), 1u) << "the tree's leaf is a far batch";
    const std::vector<Pixel> pixels = RenderAndRead();

    // The quad shows 1 unit wide (half the billboard's width) and 3 high at 10 units: about 0.85
    // of the view's height and 0.28 of its width, centred.
    const int c = kSize / 2;
    const Pixel red{255, 0, 0, 255};
    EXPECT_TRUE(Near(At(pixels, c, c), red, 8)) << Text(At(pixels, c, c));
    EXPECT_TRUE(Near(At(pixels, c, c + kSize / 5), red, 8)) << Text(At(pixels, c, c + kSize / 5));
    EXPECT_TRUE(Near(At(pixels, c, c - kSize / 5), red, 8)) << Text(At(pixels, c, c - kSize / 5));
    // Beside the quad and above and below it the atlas is clear and the billboard is cut away.
    for (const auto& [x, y] : {std::pair{c + kSize / 6, c}, std::pair{c - kSize / 6, c}, std::pair{c, kSize - 2},
                               std::pair{c, 1}})
        EXPECT_TRUE(Near(At(pixels, x, y), Pixel{0, 0, 0, 255}, 8)) << x << " " << y << " " << Text(At(pixels, x, y));
    int reds = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            reds += Near(At(pixels, x, y), red, 8) ? 1 : 0;
    EXPECT_GT(reds, kSize * kSize / 6);
    EXPECT_LT(reds, kSize * kSize * 3 / 10);
}
} // namespace
} // namespace ImposterRenderTexturePixelTests
