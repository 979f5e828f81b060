/*
 * Checks the stages by which terrain trees become drawing work, without drawing a frame. Distances
 * are turned into limits, a walk of the tree hierarchy sorts trees into meshes, single billboards
 * and whole-leaf batches, and the billboard code turns the last two into vertices, triangle orders
 * and meshes. The stages share state through the leaf: the walk writes currentDirection, the
 * ordering step compares it with sortedDirection, and batch rendering keeps mesh and visibility
 * there. Expected values come from brute force or from arithmetic worked by hand, so a changed
 * formula or boundary comparison has to be changed here too.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace TreeRendererTests
{
namespace
{
// The limits nest: the billboard distance is cut to the tree distance, and the fade to the room
// left between them. With 100, 80 and a fade of 30, only 100 - 80 = 20 remains, so meshes end at
// 80 + 20 = 100. A negative fade becomes 0.
TEST(TreeDrawDistances, FollowTheLimitsAndImposterSupport)
{
    struct Case
    {
        float tree, billboard, fade;
        bool imposters;
        float wantTree, wantBillboard, wantFade;
    };
    const Case cases[] = {
        // A billboard distance past the tree distance: meshes up to 100, nothing beyond, no fade.
        {100.0f, 150.0f, 10.0f, true, 100.0f, 100.0f, 0.0f},
        {100.0f, 50.0f, -5.0f, true, 100.0f, 50.0f, 0.0f},
        {100.0f, 80.0f, 30.0f, true, 100.0f, 80.0f, 20.0f},
        {100.0f, 50.0f, 10.0f, true, 100.0f, 50.0f, 10.0f},
        // Without imposters the billboard distance ends the drawing.
        {100.0f, 80.0f, 30.0f, false, 80.0f, 80.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        const TreeDrawDistances d = CalculateTreeDrawDistances(c.tree, c.billboard, c.fade, c.imposters);
        EXPECT_EQ(d.treeDistance, c.wantTree) << c.tree << " " << c.billboard << " " << c.fade;
        EXPECT_EQ(d.billboardDistance, c.wantBillboard) << c.tree << " " << c.billboard << " " << c.fade;
        EXPECT_EQ(d.crossFadeLength, c.wantFade) << c.tree << " " << c.billboard << " " << c.fade;
        EXPECT_EQ(d.meshLimit, c.wantBillboard + c.wantFade);
        // The squares are those of the clamped limits, not of the values passed in: the first case
        // gives 100 * 100 = 10000 here, not 150 * 150.
        EXPECT_EQ(d.squaredMeshLimit, d.meshLimit * d.meshLimit);
        EXPECT_EQ(d.squaredTreeDistance, c.wantTree * c.wantTree);
    }
}

TEST(TreeCrossFade, IsFullAtTheBillboardDistanceHalfWayAtTheMiddleAndNoneAtTheMeshLimit)
{
    const TreeDrawDistances d = CalculateTreeDrawDistances(100.0f, 50.0f, 20.0f, true);
    struct Case
    {
        float distance;
        float fade;
    };
    // The fade band runs from 50 to 50 + 20 = 70 and its curve is smooth, not linear. At 65 a
    // quarter of the band is left, so t = 0.25 and 3t^2 - 2t^3 = 0.1875 - 0.03125 = 0.15625.
    const Case cases[] = {{10.0f, 1.0f}, {50.0f, 1.0f}, {60.0f, 0.5f}, {65.0f, 0.15625f}, {70.0f, 0.0f}, {90.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(CalculateTreeCrossFade(d, c.distance * c.distance), c.fade, 1e-5f) << c.distance;
    // The squash goes from the full tree down to 0.04 at the mesh limit.
    EXPECT_NEAR(0.04f + 0.96f * CalculateTreeCrossFade(d, 70.0f * 70.0f), 0.04f, 1e-6f);

    // A fade length of 0 leaves no band to interpolate over, and a tree inside the billboard
    // distance must still come out as exactly 1.
    const TreeDrawDistances noFade = CalculateTreeDrawDistances(100.0f, 50.0f, 0.0f, true);
    EXPECT_EQ(CalculateTreeCrossFade(noFade, 49.0f * 49.0f), 1.0f);
}
// ---- The walk ----

using WalkPrototypes = TreeBinaryTreeBuilder::Prototypes;

// Appends the leaves depth first, left before right. A null node is accepted, so a missing child
// or an empty tree adds nothing. The pointers are borrowed: they are valid while the root lives.
void Leaves(TreeBinaryTree* node, std::vector<TreeBinaryTree*>& out)
{
    if (node == nullptr)
        return;
    if (node->IsLeaf())
    {
        out.push_back(node);
        return;
    }
    Leaves(node->left.get(), out);
    Leaves(node->right.get(), out);
}

// Compares the walk, which may skip whole subtrees, with a plain loop over all leaves that applies
// the same limits and frustum tests one leaf at a time.
TEST(TreeWalk, ClassifiesEveryTreeAsABruteForceCheckOfItsLeafDoesOverRandomCameras)
{
    // The offset origin and unequal sides make a walk that forgets the terrain position, or mixes
    // up the axes, give different distances.
    const Vector3f position(-100, 5, 50), size(1000, 60, 1000);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    dynamic_array<TreeInstance> instances(kMemTerrain);
    for (int i = 0; i < 3000; ++i)
    {
        TreeInstance tree;
        // Positions are fractions of the terrain size. The braces matter: they fix a left-to-right
        // order for the random draws, which parentheses would leave unspecified, so the same seed
        // could scatter the trees differently.
        tree.position = Vector3f{unit(random), unit(random) * 0.5f, unit(random)};
        tree.widthScale = 0.5f + unit(random);
        tree.heightScale = 0.5f + unit(random);
        instances.push_back(tree);
    }
    const WalkPrototypes prototypes = TerrainTesting::MakeTreePrototypes();
    std::unique_ptr<TreeBinaryTree> root = TreeBinaryTreeBuilder::Build(instances, prototypes, position, size, 60);
    ASSERT_NE(root, nullptr);
    std::vector<TreeBinaryTree*> leaves;
    Leaves(root.get(), leaves);
    // With only a few leaves the batch and skip cases would hardly be exercised.
    ASSERT_GT(leaves.size(), 20u);

    int meshes = 0, billboards = 0, batched = 0;
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        // Cameras range from 100 units outside the terrain on one side to 100 outside on the
        // other, since 1200 - 100 = 1100 against a size of 1000. This gives leaves under, beside
        // and far from the camera.
        const Vector3f camera{position.x + unit(random) * 1200.0f - 100.0f, 20.0f + unit(random) * 200.0f,
                              position.z + unit(random) * 1200.0f - 100.0f};
        Matrix4x4f view, projection, clip;
        view.SetTRInverse(camera, AxisAngleToQuaternion(Vector3f(0, 1, 0), unit(random) * 6.2831853f));
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 2000.0f);
        MultiplyMatrices4x4(&projection, &view, &clip);
        Plane planes[6];
        ExtractProjectionPlanes(clip, planes);
        // M is the mesh limit and T the tree distance. T is built on top of M, so the limits can
        // never be in the wrong order.
        const float M = 40.0f + unit(random) * 100.0f, T = M + unit(random) * 300.0f;

        dynamic_array<uint32_t> meshTrees(kMemTempAlloc), singles(kMemTempAlloc);
        dynamic_array<TreeBinaryTree*> batches(kMemTempAlloc);
        TreeWalkInput input{&instances, &prototypes, position, size, planes, camera, M * M, T * T};
        WalkTreeBinaryTree(root.get(), input, TreeWalkOutput{&meshTrees, &singles, &batches});

        std::vector<uint32_t> wantMeshes, wantSingles;
        std::vector<TreeBinaryTree*> wantBatches;
        for (TreeBinaryTree* leaf : leaves)
        {
            // The distance to the leaf's footprint is a lower bound for the trees placed in it.
            // Past T the leaf is skipped whole; between M and T none of its trees can be a mesh,
            // so it is one batch. Otherwise its trees are judged singly: with M = 40 and T = 100,
            // a leaf at 30 may hold a mesh at 35 and a single billboard at 45.
            const float d2 = TreeSquaredHorizontalDistance(leaf->bounds, camera);
            if (d2 > T * T)
                continue;
            if (d2 > M * M)
            {
                if (IntersectAABBFrustumFull(AABB(leaf->bounds), planes))
                    wantBatches.push_back(leaf);
                continue;
            }
            for (uint32_t i : leaf->instances)
            {
                const TreeInstance& tree = instances[i];
                const Vector3f at = position + Scale(tree.position, size);
                // Heights play no part: only x and z.
                const float t = (at.x - camera.x) * (at.x - camera.x) + (at.z - camera.z) * (at.z - camera.z);
                // The walk leaves the squared distance in the instance. The comparison is exact,
                // so reordering the arithmetic above could break it by the last bit. It is made
                // only for leaves that are opened, not for batched or skipped ones.
                EXPECT_EQ(tree.temporaryDistance, t);
                const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
                // The prototype's box has centre (0, 2, 0) and half size (1, 2, 1), scaled per
                // tree with the width used for both x and z. Only billboards are tested against
                // the frustum; a tree inside M is listed as a mesh even when out of view.
                const AABB box(at + Scale(Vector3f(0, 2, 0), scale), Scale(Vector3f(1, 2, 1), scale));
                if (t < M * M)
                    wantMeshes.push_back(i);
                else if (t < T * T && IntersectAABBFrustumFull(box, planes))
                    wantSingles.push_back(i);
            }
        }
        std::vector<uint32_t> gotMeshes(meshTrees.begin(), meshTrees.end()), gotSingles(singles.begin(), singles.end());
        std::vector<TreeBinaryTree*> gotBatches(batches.begin(), batches.end());
        // The order in which the walk reports trees and batches is not checked, so both sides are
        // sorted before they are compared.
        for (auto* list : {&gotMeshes, &gotSingles, &wantMeshes, &wantSingles})
            std::sort(list->begin(), list->end());
        std::sort(gotBatches.begin(), gotBatches.end());
        std::sort(wantBatches.begin(), wantBatches.end());
        EXPECT_EQ(gotMeshes, wantMeshes);
        EXPECT_EQ(gotSingles, wantSingles);
        EXPECT_EQ(gotBatches, wantBatches);
        // The walk must also store the camera's region on the batches it reports, because the
        // triangle order is later chosen from currentDirection.
        for (TreeBinaryTree* leaf : batches)
            EXPECT_EQ(leaf->currentDirection, TreeBatchRegion(leaf->bounds, camera));
        meshes += int(gotMeshes.size());
        billboards += int(gotSingles.size());
        batched += int(gotBatches.size());
    }
    // The cameras reached every kind.
    EXPECT_GT(meshes, 0);
    EXPECT_GT(billboards, 0);
    EXPECT_GT(batched, 0);
}

// Both comparisons are strict. With squared limits 100 and 400, the tree under the camera is a
// mesh, the one at 10 units is no longer below the mesh limit and becomes a billboard, and the one
// at 20 is not below 400 and is dropped.
TEST(TreeWalk, TheMeshLimitItselfIsABillboardAndTheTreeDistanceItselfIsNotDrawn)
{
    dynamic_array<TreeInstance> instances(kMemTerrain);
    for (float x : {0.5f, 0.6f, 0.7f})
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.0f, 0.5f);
        instances.push_back(tree);
    }
    const WalkPrototypes prototypes = TerrainTesting::MakeTreePrototypes();
    const Vector3f size(100, 10, 100);
    std::unique_ptr<TreeBinaryTree> root =
        TreeBinaryTreeBuilder::Build(instances, prototypes, Vector3f(0, 0, 0), size, 500);
    ASSERT_NE(root, nullptr);
    // The trees at 0, 10 and 20 units from the camera at (50, 2, 50), with planes that hold
    // every point (signed distance 1 everywhere).
    Plane planes[6];
    for (Plane& plane : planes)
    {
        plane.normal = Vector3f(0, 0, 0);
        plane.distance = 1.0f;
    }
    dynamic_array<uint32_t> meshTrees(kMemTempAlloc), singles(kMemTempAlloc);
    dynamic_array<TreeBinaryTree*> batches(kMemTempAlloc);
    TreeWalkInput input{&instances, &prototypes, Vector3f(0, 0, 0), size, planes, Vector3f(50, 2, 50), 100.0f, 400.0f};
    WalkTreeBinaryTree(root.get(), input, TreeWalkOutput{&meshTrees, &singles, &batches});
    ASSERT_EQ(meshTrees.size(), 1u);
    EXPECT_EQ(meshTrees[0], 0u);
    ASSERT_EQ(singles.size(), 1u);
    EXPECT_EQ(singles[0], 1u);
    EXPECT_TRUE(batches.empty());
}

TEST(TreeWalk, RegionsAroundALeafFootprint)
{
    const MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(10, 5, 10));
    // The region is a column for x plus three times a row for z: columns go left, within, right,
    // and rows go beyond, within, before. A coordinate equal to the minimum counts as outside and
    // one equal to the maximum as within, so x = 0 gives column 0 and x = 10 column 1. Height is
    // ignored, as the camera at y = 90 shows.
    const std::pair<Vector3f, int> cases[] = {
        {Vector3f(-1, 0, 11), 0}, {Vector3f(5, 0, 11), 1},  {Vector3f(11, 0, 11), 2},
        {Vector3f(0, 0, 5), 3},   {Vector3f(5, 90, 5), 4},  {Vector3f(10.5f, 0, 10), 5},
        {Vector3f(-1, 0, 0), 6},  {Vector3f(10, 0, -1), 7}, {Vector3f(11, 0, -1), 8},
    };
    for (const auto& [camera, region] : cases)
        EXPECT_EQ(TreeBatchRegion(box, camera), region) << camera.x << " " << camera.z;
    // The distance goes to the nearest point of the footprint: 13 - 10 = 3 and 14 - 10 = 4. Over
    // the footprint it is 0, whatever the height.
    EXPECT_EQ(TreeSquaredHorizontalDistance(box, Vector3f(13, 100, 14)), 9.0f + 16.0f);
    EXPECT_EQ(TreeSquaredHorizontalDistance(box, Vector3f(5, -100, 5)), 0.0f);
}

// ---- Billboard meshes ----

TEST(TreeBillboard, OneTreesFourVerticesFieldByField)
{
    TreeDatabase::Prototype prototype;
    prototype.treeHeight = 4.0f;
    prototype.treeVisibleHeight = 3.0f;
    prototype.treeWidth = 2.0f;
    prototype.scale = Vector3f(1.5f, 2.0f, 1.5f);
    TreeInstance tree;
    tree.widthScale = 2.0f;
    tree.heightScale = 0.5f;
    tree.color = ColorRGBA32(200, 100, 50, 255);
    tree.lightmapColor = ColorRGBA32(255, 128, 255, 51);
    const Vector3f at(10, 20, 30);
    TreeBillboardVertex corners[4];
    WriteTreeBillboardVertices(corners, at, tree, prototype, 0.25f, 0.5f, false);
    // S = max(4, 2) = 4, sx = 3, sy = 1.
    const float uv0[4][2] = {{0.25f, -6.0f}, {0.5f, -6.0f}, {0.25f, 6.0f}, {0.5f, 6.0f}};
    // The corner offsets are half the scaled width, 2 * 3 / 2 = 3, on each side. They run from the
    // visible height down by the full height: the top is 3 * 1 = 3 and the bottom 3 - 4 = -1. In
    // uv0 the second value is S * sx / 2 = 6, signed by bottom or top.
    const float uv1[4][2] = {{-3.0f, -1.0f}, {3.0f, -1.0f}, {-3.0f, 3.0f}, {3.0f, 3.0f}};
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        // Reading raw bytes pins the vertex layout as well as the values: position at 0, colour at
        // 12, uv0 at 16 and uv1 at 24. Moving a field would fail here even if its name stayed the
        // same.
        uint8_t bytes[32];
        std::memcpy(bytes, &corners[k], 32);
        float f[8];
        std::memcpy(f, bytes, 12);
        std::memcpy(f + 3, bytes + 16, 16);
        EXPECT_EQ(f[0], 10.0f);
        EXPECT_EQ(f[1], 20.0f);
        EXPECT_EQ(f[2], 30.0f);
        EXPECT_EQ(bytes[12], 200);
        EXPECT_EQ(bytes[13], 50);  // 100 x 128 / 255 / 255 = 0.197
        EXPECT_EQ(bytes[14], 50);
        EXPECT_EQ(bytes[15], 51);
        EXPECT_EQ(f[3], uv0[k][0]);
        EXPECT_EQ(f[4], uv0[k][1]);
        EXPECT_EQ(f[5], uv1[k][0]);
        EXPECT_EQ(f[6], uv1[k][1]);
    }
    // Linear colour space: r, g, b from gamma, alpha kept.
    WriteTreeBillboardVertices(corners, at, tree, prototype, 0.25f, 0.5f, true);
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    // The two colours are multiplied first and converted afterwards; converting each one before
    // multiplying gives another green. Red 200 becomes about 147 and green 50 about 8, and the
    // tolerance leaves room for rounding to a byte.
    const float r = linear(200.0f / 255.0f), g = linear((100.0f / 255.0f) * (128.0f / 255.0f));
    EXPECT_NEAR(corners[2].color.r, r * 255.0f, 0.51f);
    EXPECT_NEAR(corners[2].color.g, g * 255.0f, 0.51f);
    EXPECT_EQ(corners[2].color.a, 51);
    // The bounds: centred at the visible height less half the height, W sx wide, H sy high.
    const MinMaxAABB box = TreeBillboardBounds(at, tree, prototype);
    EXPECT_EQ(box.m_Min, Vector3f(7, 20 + 1 - 2, 27));
    EXPECT_EQ(box.m_Max, Vector3f(13, 20 + 1 + 2, 33));
}

TEST(TreeBillboard, BatchesDrawFarthestFirstForTheirRegionAndInListOrderOverTheLeaf)
{
    dynamic_array<TreeInstance> instances(kMemTerrain);
    const float places[4][2] = {{0.1f, 0.1f}, {0.9f, 0.2f}, {0.2f, 0.8f}, {0.7f, 0.9f}};
    for (const auto& p : places)
    {
        TreeInstance tree;
        tree.position = Vector3f(p[0], 0, p[1]);
        instances.push_back(tree);
    }
    TreeBinaryTree leaf(nullptr);
    for (uint32_t i = 0; i < 4; ++i)
        leaf.instances.push_back(i);
    // -1 matches no region, so the first update has to write an order.
    leaf.sortedDirection = -1;
    // Each tree takes six indices and four vertices, so the first index of each group of six,
    // divided by 4, is the tree's place in the leaf's list.
    auto firstCorners = [](const dynamic_array<uint16_t>& triangles)
    {
        std::vector<int> order;
        for (size_t k = 0; k < triangles.size(); k += 6)
            order.push_back(triangles[k] / 4);
        return order;
    };
    struct Case
    {
        int region;
        std::vector<int> order;
    };
    const Case cases[] = {
        // From beyond and left (direction (-1, 0, 1)): key -x + z, smallest first.
        {0, {1, 0, 3, 2}},
        // From before (direction (0, 0, -1)): the trees of largest z first.
        {7, {3, 2, 1, 0}},
        // From the right (direction (1, 0, 0)): the smallest x first.
        {5, {0, 2, 3, 1}},
        // Over the leaf: list order.
        {4, {0, 1, 2, 3}},
    };
    // Sixteen-bit indices reach 65536 vertices, which is 16384 trees of four vertices in one mesh.
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.region);
        leaf.currentDirection = c.region;
        ASSERT_TRUE(UpdateTreeBatchOrder(leaf, instances, triangles));
        EXPECT_EQ(firstCorners(triangles), c.order);
        ASSERT_EQ(triangles.size(), 24u);
        // The two triangles share the edge k + 1, k + 2. For region 0 the first tree is 1, so k =
        // 4 and the indices are 4, 5, 6, 6, 5, 7.
        const uint16_t k = uint16_t(4 * c.order[0]);
        EXPECT_EQ(std::vector<uint16_t>(triangles.begin(), triangles.begin() + 6),
                  (std::vector<uint16_t>{k, uint16_t(k + 1), uint16_t(k + 2), uint16_t(k + 2), uint16_t(k + 1),
                                         uint16_t(k + 3)}));
        // The same region again keeps the order written.
        EXPECT_FALSE(UpdateTreeBatchOrder(leaf, instances, triangles));
    }
}
using TreeBillboardMeshTest = ObjectModelTesting::ObjectModelTest;

TEST_F(TreeBillboardMeshTest, ALeafBatchIsMadeOnceKeptWhileDrawnAndDroppedAtCleanUp)
{
    TreeBinaryTreeBuilder::Prototypes prototypes = TerrainTesting::MakeTreePrototypes();
    prototypes[0]->treeHeight = 4.0f;
    prototypes[0]->treeVisibleHeight = 4.0f;
    prototypes[0]->treeWidth = 2.0f;
    dynamic_array<TreeInstance> instances(kMemTerrain);
    for (float x : {0.1f, 0.5f, 0.9f})
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.2f, 0.5f);
        tree.color = ColorRGBA32(255, 255, 255, 255);
        instances.push_back(tree);
    }
    TreeInstance lod = instances[0];
    lod.index = 7; // no such prototype: left out
    instances.push_back(lod);
    const std::vector<Rectf> tiles = {Rectf(0.0f, 0.0f, 0.5f, 1.0f), Rectf(0.5f, 0.0f, 0.5f, 1.0f)};
    // World x is 10 + 100 * x, which puts the trees at 20, 60 and 100, with y = 0.2 * 50 = 10 and
    // z = 50.
    const TreeBillboardSource source{&instances, &prototypes, &tiles, Vector3f(10, 0, 0), Vector3f(100, 50, 100), false};
    TreeBinaryTree leaf(nullptr);
    for (uint32_t i = 0; i < 4; ++i)
        leaf.instances.push_back(i);

    dynamic_array<TreeBinaryTree*> batches(kMemTempAlloc);
    RenderTreeBatch(leaf, source, batches);
    ASSERT_NE(leaf.mesh, nullptr);
    Mesh* mesh = leaf.mesh;
    EXPECT_STREQ(mesh->GetName(), "tree billboard");
    EXPECT_EQ(mesh->GetHideFlags(), 61);
    // Three trees of four vertices each; the instance without a prototype takes no space in the
    // mesh.
    EXPECT_EQ(mesh->GetVertexCount(), 12u);
    EXPECT_EQ(leaf.visibility, 1);
    EXPECT_EQ(leaf.sortedDirection, -1);
    ASSERT_EQ(batches.size(), 1u);
    // Bounds: x from 20 - 1 to 100 + 1, y 10 .. 14, z 50 +- 1.
    const AABB bounds = mesh->GetLocalAABB();
    EXPECT_NEAR(bounds.GetCenter().x, 60.0f, 1e-4f);
    EXPECT_NEAR(bounds.GetExtent().x, 41.0f, 1e-4f);
    EXPECT_NEAR(bounds.GetCenter().y, 12.0f, 1e-4f);
    EXPECT_NEAR(bounds.GetExtent().y, 2.0f, 1e-4f);
    EXPECT_NEAR(bounds.GetExtent().z, 1.0f, 1e-4f);
    std::vector<Vector2f> uv0(12);
    mesh->ExtractUvArray(0, &uv0[0].x, 2);
    EXPECT_EQ(uv0[0].x, 0.0f);
    EXPECT_EQ(uv0[1].x, 0.5f);

    // Drawn again next frame (marked -1 at its start): the same mesh.
    leaf.visibility = -1;
    batches.clear();
    RenderTreeBatch(leaf, source, batches);
    EXPECT_EQ(leaf.mesh, mesh);
    EXPECT_EQ(leaf.visibility, 1);

    // The near-billboard mesh with its triangles in list order.
    auto* nearMesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<uint32_t> singles(kMemTempAlloc);
    // The list is deliberately not in instance order: tree 2 must fill vertices 0 to 3 and tree 0
    // vertices 4 to 7.
    singles.push_back(2);
    singles.push_back(0);
    GenerateTreeBillboardMesh(*nearMesh, singles, source, true);
    EXPECT_EQ(nearMesh->GetVertexCount(), 8u);
    std::vector<Vector3f> positions(8);
    nearMesh->ExtractVertexArray(positions.data());
    EXPECT_EQ(positions[0], Vector3f(100, 10, 50));
    EXPECT_EQ(positions[4], Vector3f(20, 10, 50));

    // The IDs are taken before the clean-up, since the meshes can't be asked afterwards. The
    // clean-up clears the pointer passed to it, but nearMesh keeps its old value and must not be
    // used again.
    const int meshID = mesh->GetInstanceID(), nearID = nearMesh->GetInstanceID();
    Mesh* nearPointer = nearMesh;
    CleanupTreeBillboardMeshes(batches, nearPointer);
    EXPECT_EQ(Object::IDToPointer(meshID), nullptr);
    EXPECT_EQ(Object::IDToPointer(nearID), nullptr);
    EXPECT_EQ(nearPointer, nullptr);
    EXPECT_EQ(leaf.mesh, nullptr);
    EXPECT_EQ(leaf.visibility, 0);
    EXPECT_TRUE(batches.empty());
}
} // namespace
} // namespace TreeRendererTests
