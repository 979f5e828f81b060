#include "Runtime/Terrain/TerrainRenderer.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace TerrainRendererTests
{
namespace
{
constexpr float kFov = 60.0f;
constexpr float kNear = 0.3f;
constexpr float kPixels = 600.0f;
const Vector3f kSize(256.0f, 60.0f, 256.0f);

class TerrainRendererTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        Orvane::GetRendererScene().GetIntermediateRenderers().Clear();
        Orvane::DestroyRendererSceneForTests();
        renderers.clear();
        SetGfxDevice(nullptr);
        ObjectModelTest::TearDown();
    }
    TerrainRenderer& Make(TerrainData& data, const Vector3f& position = Vector3f(0, 0, 0))
    {
        renderers.push_back(std::make_unique<TerrainRenderer>(&data, position));
        return *renderers.back();
    }
    // Hands the drawn patches to the scene's one-frame list and draws them as a camera would.
    size_t DrawFrame(TerrainRenderer& renderer)
    {
        dynamic_array<Orvane::Material*> splat(kMemTempAlloc);
        splat.push_back(nullptr);
        renderer.RenderStep3(nullptr, 0, false, 0, nullptr, splat, nullptr);
        IntermediateRenderers& list = Orvane::GetRendererScene().GetIntermediateRenderers();
        ChannelAssigns channels;
        channels.sourceMask = 0x1B;
        const size_t count = list.size();
        for (size_t i = 0; i < count; ++i)
            list[i].Render(0, channels);
        list.Clear();
        return count;
    }
    static std::vector<const QuadTreeNode*> Drawn(const TerrainRenderer& renderer)
    {
        std::vector<const QuadTreeNode*> out;
        for (const QuadTreeNode& node : renderer.GetNodes())
            if (node.state == QuadTreeNode::kDrawn)
                out.push_back(&node);
        return out;
    }
    // The level of the drawn patch holding finest-grid cell (cx, cy), or -1.
    static int DrawnLevelAt(const TerrainRenderer& renderer, int cx, int cy)
    {
        for (const QuadTreeNode* node : Drawn(renderer))
            if ((cx >> node->level) == node->x && (cy >> node->level) == node->y)
                return node->level;
        return -1;
    }

    RecordingGfxDevice device;
    std::vector<std::unique_ptr<TerrainRenderer>> renderers;
};

TerrainTesting::HeightFunction Hills()
{
    return TerrainTesting::Sinusoid(0.4f, 4.0f, 4.0f, 128);
}

TEST_F(TerrainRendererTest, NodesFollowThePatchIndexWithErrorsAndWorldBounds)
{
    TerrainData& data = TerrainTesting::BuildTerrainData(129, kSize, Hills());
    const Vector3f position(10, 5, -20);
    TerrainRenderer& r = Make(data, position);
    const Heightmap& map = data.GetHeightmap();
    ASSERT_EQ(r.GetLevels(), 3);
    ASSERT_EQ(r.GetNodes().size(), size_t((256 - 1) / 3));
    const QuadTreeNode& root = r.GetNodes()[r.GetNodes().size() - 1];
    EXPECT_EQ(root.level, 3);
    for (const QuadTreeNode& node : r.GetNodes())
    {
        EXPECT_EQ(&node, &r.GetNodes()[size_t(map.GetPatchIndex(node.x, node.y, node.level))]);
        EXPECT_EQ(node.maxHeightError, map.GetMaximumHeightError(node.x, node.y, node.level));
        EXPECT_EQ(node.worldBounds.GetCenter(), map.GetBounds(node.x, node.y, node.level).GetCenter() + position);
    }
}

struct LevelCase
{
    const char* name;
    int maximumLOD;
    float pixelError;
    int expectDrawnLevelMin, expectDrawnLevelMax;
    size_t expectDrawn;
};

TEST_F(TerrainRendererTest, LevelChoiceEdgeCases)
{
    // Camera far above the middle: with pixel error 5 the hills choose a mix of levels.
    const LevelCase cases[] = {
        {"maximum above the root draws the root alone", 9, 5.0f, 3, 3, 1},
        {"negative maximum acts as 0, pixel error 0 splits to the finest", -4, 0.0f, 0, 0, 64},
        {"pixel error 0 stops at the maximum level", 1, 0.0f, 1, 1, 16},
    };
    TerrainData& data = TerrainTesting::BuildTerrainData(129, kSize, Hills());
    for (const LevelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TerrainRenderer& r = Make(data);
        r.RenderStep1(Vector3f(128, 400, 128), kNear, kFov, kPixels, c.maximumLOD, c.pixelError, 1000.0f);
        const std::vector<const QuadTreeNode*> drawn = Drawn(r);
        EXPECT_EQ(drawn.size(), c.expectDrawn);
        for (const QuadTreeNode* node : drawn)
        {
            EXPECT_GE(node->level, c.expectDrawnLevelMin);
            EXPECT_LE(node->level, c.expectDrawnLevelMax);
        }
        if (c.pixelError == 0.0f)
        {
            EXPECT_EQ(r.GetDistanceFactor(), std::numeric_limits<float>::infinity());
        }
    }
}

TEST_F(TerrainRendererTest, DistanceFactorFollowsTheFieldOfViewAndPixelHeight)
{
    TerrainData& data = TerrainTesting::BuildTerrainData(33, kSize, TerrainTesting::Flat(0.0f));
    TerrainRenderer& r = Make(data);
    r.RenderStep1(Vector3f(0, 10, 0), kNear, 90.0f, 400.0f, 0, 4.0f, 100.0f);
    // h / (2 pixelError |tan(fov / 2)|) = 400 / (8 * 1).
    EXPECT_NEAR(r.GetDistanceFactor(), 50.0f, 1e-3f);
}

TEST_F(TerrainRendererTest, CameraInsideAPatchSplitsItToTheFinestLevelWhateverItsError)
{
    // Flat: every error is 0, so only the patches holding the camera split.
    TerrainData& data = TerrainTesting::BuildTerrainData(129, kSize, TerrainTesting::Flat(0.0f));
    TerrainRenderer& r = Make(data);
    r.RenderStep1(Vector3f(1, 0, 1), kNear, kFov, kPixels, 0, 5.0f, 1000.0f);
    EXPECT_EQ(DrawnLevelAt(r, 0, 0), 0);
    // Far corner: covered by a coarse patch.
    EXPECT_EQ(DrawnLevelAt(r, 7, 7), 2);
    // Every drawn patch not holding the camera is a sibling of a split one: 4 levels, 3 of each
    // sibling group besides the one at the camera.
    EXPECT_EQ(Drawn(r).size(), size_t(1 + 3 * 3));
}

TEST_F(TerrainRendererTest, BorderPatchesWithoutNeighbourKeepFullEdgesAndCoarserNeighboursClearBits)
{
    TerrainData& data = TerrainTesting::BuildTerrainData(129, kSize, TerrainTesting::Flat(0.0f));
    TerrainRenderer& r = Make(data);
    r.RenderStep1(Vector3f(1, 0, 1), kNear, kFov, kPixels, 0, 5.0f, 1000.0f);
    r.RenderStep2();
    // The level-0 patch at the camera: left and bottom are the terrain's border (set), right and
    // top are level-0 siblings (set).
    EXPECT_EQ(r.CalculateEdgeMask(*r.GetNode(0, 0, 0)), 15);
    // Its sibling (1, 1): right (+x) and top (+z) border level-1 patches, stitched.
    EXPECT_EQ(r.CalculateEdgeMask(*r.GetNode(1, 1, 0)), 1 | 8);
    // A far border patch at level 2: its -z and +x sides are the terrain border.
    EXPECT_EQ(r.CalculateEdgeMask(*r.GetNode(1, 0, 2)), 15);
}

TEST_F(TerrainRendererTest, TwoTerrainsTwoLevelsApartAreSplitToOneLevelAcrossTheBorder)
{
    auto pair = TerrainTesting::BuildTerrainPair(129, kSize, TerrainTesting::Flat(0.2f));
    TerrainRenderer& a = Make(*pair.first);
    TerrainRenderer& b = Make(*pair.second, Vector3f(kSize.x, 0, 0));
    a.SetNeighbors(nullptr, nullptr, &b, nullptr);
    b.SetNeighbors(&a, nullptr, nullptr, nullptr);
    // A at its finest everywhere, B as its root alone.
    a.RenderStep1(Vector3f(0, 100, 0), kNear, kFov, kPixels, 0, 0.0f, 1000.0f);
    b.RenderStep1(Vector3f(0, 100, 0), kNear, kFov, kPixels, 9, 5.0f, 1000.0f);
    ASSERT_EQ(Drawn(b).size(), 1u);
    a.RenderStep2();
    b.RenderStep2();
    // Along the shared edge B is drawn at level 1, one coarser than A; inside B every pair of
    // adjacent cells differs by one level at most.
    for (int cy = 0; cy < 8; ++cy)
        EXPECT_EQ(DrawnLevelAt(b, 0, cy), 1) << cy;
    for (int cy = 0; cy < 8; ++cy)
        for (int cx = 0; cx < 8; ++cx)
        {
            const int here = DrawnLevelAt(b, cx, cy);
            ASSERT_GE(here, 0);
            if (cx + 1 < 8)
            {
                EXPECT_LE(std::abs(here - DrawnLevelAt(b, cx + 1, cy)), 1);
            }
            if (cy + 1 < 8)
            {
                EXPECT_LE(std::abs(here - DrawnLevelAt(b, cx, cy + 1)), 1);
            }
        }
    // A's border patches see B's level-1 patches: their +x edge is stitched.
    EXPECT_EQ(a.CalculateEdgeMask(*a.GetNode(7, 3, 0)) & 2, 0);
}

TEST_F(TerrainRendererTest, DrawnPatchesBuildBuffersLazilyShareIndexBuffersAndRebuildAfterUnload)
{
    TerrainData& data = TerrainTesting::BuildTerrainData(129, kSize, TerrainTesting::Flat(0.0f));
    TerrainRenderer& r = Make(data);
    r.RenderStep1(Vector3f(1, 0, 1), kNear, kFov, kPixels, 0, 5.0f, 1000.0f);
    r.RenderStep2();
    EXPECT_EQ(DrawFrame(r), 10u);
    ASSERT_EQ(device.Draws().size(), 10u);
    std::set<const GfxBuffer*> vertexBuffers, indexBuffers;
    for (const RecordedDraw& draw : device.Draws())
    {
        vertexBuffers.insert(draw.vertexBuffer);
        indexBuffers.insert(draw.indexBuffer);
        EXPECT_EQ(draw.stride, 32u);
        EXPECT_EQ(draw.range.vertexCount, 289u);
        EXPECT_EQ(draw.range.topology, kPrimitiveTriangles);
    }
    EXPECT_EQ(vertexBuffers.size(), 10u);
    // Masks drawn: 15 (fully inside its level), 1|8 at the level-0 sibling, and the level-1 and
    // level-2 siblings that border coarser ones; each mask has one buffer.
    std::set<int> masks;
    for (const QuadTreeNode* node : Drawn(r))
        masks.insert(node->edgeMask);
    EXPECT_EQ(indexBuffers.size(), masks.size());
    EXPECT_EQ(r.GetPatchIndexBuffer(15), r.GetPatchIndexBuffer(15 | 16));

    // A second frame uploads nothing.
    const size_t updates = device.bufferUpdates.size();
    device.ClearDraws();
    EXPECT_EQ(DrawFrame(r), 10u);
    EXPECT_EQ(device.bufferUpdates.size(), updates);

    // After an unload every drawn patch uploads its vertices and indices again.
    r.UnloadFromGfxDevice();
    EXPECT_EQ(r.GetFreeVertexBufferCount(), 0u);
    device.ClearDraws();
    EXPECT_EQ(DrawFrame(r), 10u);
    size_t vertexUploads = 0, indexUploads = 0;
    for (size_t i = updates; i < device.bufferUpdates.size(); ++i)
        (device.bufferUpdates[i].target == kGfxBufferTargetVertex ? vertexUploads : indexUploads)++;
    EXPECT_EQ(vertexUploads, 10u);
    EXPECT_EQ(indexUploads, masks.size());
}

TEST_F(TerrainRendererTest, APatchIndexBufferUploadsTheMasksCacheOrderedList)
{
    TerrainData& data = TerrainTesting::BuildTerrainData(129, kSize, TerrainTesting::Flat(0.0f));
    TerrainRenderer& r = Make(data);
    for (int mask : {0, 9, 15})
    {
        SCOPED_TRACE(mask);
        const size_t before = device.bufferUpdates.size();
        uint32_t indexCount = 0;
        ASSERT_NE(r.GetPatchIndexBuffer(mask, &indexCount), nullptr);
        ASSERT_EQ(device.bufferUpdates.size(), before + 1);
        const RecordedBufferUpdate& upload = device.bufferUpdates.back();
        EXPECT_EQ(upload.target, kGfxBufferTargetIndex);

        uint32_t count = 0;
        const uint16_t* list = TerrainIndexGenerator::GetPatchTriangleList(mask, count);
        EXPECT_EQ(indexCount, count);
        ASSERT_EQ(upload.bytes.size(), size_t(count) * sizeof(uint16_t));
        std::vector<uint16_t> uploaded(count);
        std::memcpy(uploaded.data(), upload.bytes.data(), upload.bytes.size());
        EXPECT_EQ(uploaded, std::vector<uint16_t>(list, list + count));
    }
}

TEST_F(TerrainRendererTest, APatchLeavingAndOneEnteringInOneFrameShareAVertexBuffer)
{
    TerrainData& data = TerrainTesting::BuildTerrainData(129, kSize, TerrainTesting::Flat(0.0f));
    TerrainRenderer& r = Make(data);
    // Whole terrain as the root, then as its four children.
    r.RenderStep1(Vector3f(1, 0, 1), kNear, kFov, kPixels, 3, 5.0f, 1000.0f);
    DrawFrame(r);
    ASSERT_EQ(device.Draws().size(), 1u);
    const GfxBuffer* rootBuffer = device.Draws()[0].vertexBuffer;
    r.RenderStep1(Vector3f(1, 0, 1), kNear, kFov, kPixels, 2, 5.0f, 1000.0f);
    device.ClearDraws();
    DrawFrame(r);
    ASSERT_EQ(device.Draws().size(), 4u);
    // The root's buffer went to the free list and the first patch drawn took it back.
    EXPECT_EQ(device.Draws()[0].vertexBuffer, rootBuffer);
    EXPECT_EQ(r.GetFreeVertexBufferCount(), 0u);
}

TEST_F(TerrainRendererTest, NearPatchesDrawOncePerSplatMaterialFarOnesOnceWithTheBaseMap)
{
    TerrainData& data = TerrainTesting::BuildTerrainData(129, kSize, TerrainTesting::Flat(0.0f));
    TerrainRenderer& r = Make(data);
    r.RenderStep1(Vector3f(1, 0, 1), kNear, kFov, kPixels, 0, 5.0f, 20.0f);
    size_t nearCount = 0;
    for (const QuadTreeNode* node : Drawn(r))
        nearCount += (node->flags & QuadTreeNode::kNear) ? 1 : 0;
    ASSERT_GT(nearCount, 0u);
    ASSERT_LT(nearCount, 10u);
    dynamic_array<Orvane::Material*> splat(kMemTempAlloc);
    splat.push_back(nullptr);
    splat.push_back(nullptr);
    r.RenderStep3(nullptr, 3, true, 0, nullptr, splat, nullptr);
    IntermediateRenderers& list = Orvane::GetRendererScene().GetIntermediateRenderers();
    EXPECT_EQ(list.size(), 2 * nearCount + (10 - nearCount));
    EXPECT_EQ(QuadTreeNodeRenderer::GetLiveCountForTests(), list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(list[i].GetLayer(), 3);
        EXPECT_EQ(list[i].GetShadowCastingMode(), 2);
    }
    list.Clear();
    EXPECT_EQ(QuadTreeNodeRenderer::GetLiveCountForTests(), 0u);
}
// A secondary mesh's streams follow the patch's in the draw and its channels join the
// declaration, while the patch keeps its index buffer and range; a mesh with fewer vertices than
// a patch is left out (the draw would read past it).
TEST_F(TerrainRendererTest, ASecondaryMeshAddsItsStreamsAndAShortOneIsLeftOut)
{
    TerrainData& data = TerrainTesting::BuildTerrainData(129, kSize, TerrainTesting::Flat(0.0f));
    TerrainRenderer& r = Make(data);
    auto mesh = [](uint32_t count) -> Mesh&
    {
        auto& m = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const std::vector<Vector3f> positions(count, Vector3f(0, 0, 0));
        const std::vector<ColorRGBA32> colours(count, ColorRGBA32(255, 0, 0, 255));
        m.SetVertices(positions.data(), count);
        m.SetColors(colours.data(), count);
        return m;
    };
    Mesh& full = mesh(289);
    Mesh& shortMesh = mesh(3);
    auto draw = [&](Mesh* secondary)
    {
        r.RenderStep1(Vector3f(1, 0, 1), kNear, kFov, kPixels, 0, 5.0f, 1000.0f);
        r.RenderStep2();
        dynamic_array<Orvane::Material*> splat(kMemTempAlloc);
        splat.push_back(nullptr);
        r.RenderStep3(nullptr, 0, false, 0, nullptr, splat, nullptr);
        IntermediateRenderers& list = Orvane::GetRendererScene().GetIntermediateRenderers();
        ChannelAssigns channels;
        channels.sourceMask = 0x1B | (1u << kShaderChannelColor);
        device.ClearDraws();
        static_cast<QuadTreeNodeRenderer&>(list[0]).RenderWithSecondaryMesh(channels, secondary);
        list.Clear();
        EXPECT_EQ(device.Draws().size(), 1u);
        return device.Draws().empty() ? RecordedDraw() : device.Draws()[0];
    };
    const RecordedDraw alone = draw(nullptr);
    const RecordedDraw withMesh = draw(&full);
    const RecordedDraw withShort = draw(&shortMesh);
    ASSERT_NE(alone.declaration, nullptr);
    ASSERT_NE(withMesh.declaration, nullptr);
    EXPECT_EQ(withMesh.indexBuffer, alone.indexBuffer);
    EXPECT_EQ(withMesh.range.vertexCount, 289u);
    EXPECT_EQ(withMesh.range.indexCount, alone.range.indexCount);
    EXPECT_EQ(withMesh.stride, 32u);
    // Alone, the colour comes from a default stream; with the mesh, from the mesh's own.
    EXPECT_NE(withMesh.declaration, alone.declaration);
    EXPECT_GE(withMesh.streamCount, 2);
    EXPECT_EQ(withShort.declaration, alone.declaration);
    EXPECT_EQ(withShort.streamCount, alone.streamCount);
    EXPECT_EQ(withShort.indexBuffer, alone.indexBuffer);
    DestroySingleObject(&full);
    DestroySingleObject(&shortMesh);
}
} // namespace
} // namespace TerrainRendererTests
