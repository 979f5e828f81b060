/*
 * Builds binary trees over hand-made lists of tree instances and checks how the instances are
 * divided among the leaves. Build takes a whole list and splits it by planes until the leaves are
 * small enough, while AddLastTree files the newest list entry into a finished tree. Leaves store
 * indices into the instance list, so the list and the binary tree have to be kept in step. The
 * last test also covers the mesh cached on a leaf, which an insertion has to destroy.
 */
#include "Runtime/Terrain/TreeBinaryTree.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

namespace TreeBinaryTreeTests
{
namespace
{
using Prototypes = TreeBinaryTreeBuilder::Prototypes;

// Positions are fractions of the terrain: with kSize, x = 0.3 stands at 300 world units. The width
// and height scales keep their defaults.
TreeInstance Tree(float x, float z, int prototype = 0)
{
    TreeInstance tree;
    tree.position = Vector3f(x, 0.0f, z);
    tree.index = prototype;
    return tree;
}

const Vector3f kOrigin(0, 0, 0);
const Vector3f kSize(1000, 50, 1000);

// Visits the leaves depth first, left before right. An inner node must hold no instances itself,
// and both of its children are followed without a null check.
void ForEachLeaf(const TreeBinaryTree& node, const std::function<void(const TreeBinaryTree&)>& visit)
{
    if (node.IsLeaf())
        return visit(node);
    EXPECT_TRUE(node.instances.empty());
    ForEachLeaf(*node.left, visit);
    ForEachLeaf(*node.right, visit);
}

TEST(TreeBinaryTree, NoLegacyTreesGiveNoTree)
{
    const Prototypes prototypes = TerrainTesting::MakeTreePrototypes();
    dynamic_array<TreeInstance> none;
    EXPECT_EQ(TreeBinaryTreeBuilder::Build(none, prototypes, kOrigin, kSize, 500), nullptr);
    dynamic_array<TreeInstance> lodOnly;
    // Prototype 1 exists but is not a kind the builder files, and index 7 is past the list; both
    // are skipped, which leaves nothing to build from.
    lodOnly.push_back(Tree(0.5f, 0.5f, 1));
    lodOnly.push_back(Tree(0.2f, 0.5f, 7)); // no such prototype
    EXPECT_EQ(TreeBinaryTreeBuilder::Build(lodOnly, prototypes, kOrigin, kSize, 500), nullptr);
}

TEST(TreeBinaryTree, SplitsAlongTheWiderSpreadTiesAlongZ)
{
    const Prototypes prototypes = TerrainTesting::MakeTreePrototypes();
    struct Case
    {
        const char* name;
        float spreadX, spreadZ;
        Vector3f normal;
    };
    const Case cases[] = {
        {"along x", 0.8f, 0.1f, Vector3f(1, 0, 0)},
        {"along z", 0.1f, 0.8f, Vector3f(0, 0, 1)},
        {"tie", 0.5f, 0.5f, Vector3f(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        dynamic_array<TreeInstance> trees;
        // 501 trees are one more than the maximum of 500, so exactly one split is needed. With a
        // spread of 0.8 the row runs from 0.1 to 0.9 on that axis.
        for (int i = 0; i < 501; ++i)
            trees.push_back(Tree(0.1f + c.spreadX * float(i) / 500.0f, 0.1f + c.spreadZ * float(i) / 500.0f));
        const auto root = TreeBinaryTreeBuilder::Build(trees, prototypes, kOrigin, kSize, 500);
        ASSERT_NE(root, nullptr) << c.name;
        ASSERT_FALSE(root->IsLeaf()) << c.name;
        // The plane's normal names the axis that was split. Equal spreads choose z, so the tie
        // case expects the same normal as the z case.
        EXPECT_EQ(root->plane.normal, c.normal) << c.name;
        EXPECT_TRUE(root->left->IsLeaf() && root->right->IsLeaf()) << c.name;
        EXPECT_EQ(root->left->instances.size() + root->right->instances.size(), 501u) << c.name;
        // The bounds hold every tree's scaled box: 4 high from the ground.
        EXPECT_FLOAT_EQ(root->bounds.GetMax().y, 4.0f) << c.name;
    }
}

TEST(TreeBinaryTree, TreesAtOneSpotStayOneLeafUntilAMeshWouldOverflow)
{
    const Prototypes prototypes = TerrainTesting::MakeTreePrototypes();
    // No plane can part trees that share one position, so the maximum of 500 gives way and all 600
    // stay in a single leaf.
    dynamic_array<TreeInstance> trees(600, Tree(0.3f, 0.3f));
    const auto root = TreeBinaryTreeBuilder::Build(trees, prototypes, kOrigin, kSize, 500);
    ASSERT_TRUE(root->IsLeaf());
    EXPECT_EQ(root->instances.size(), 600u);

    // The sizes below add up to 16385, so the limit for one mesh is 16384. Beyond it the list is
    // cut in half even though the positions are equal.
    dynamic_array<TreeInstance> crowd(TreeBinaryTreeBuilder::kMaxTreesPerMesh + 1, Tree(0.3f, 0.3f));
    const auto halved = TreeBinaryTreeBuilder::Build(crowd, prototypes, kOrigin, kSize, 500);
    ASSERT_FALSE(halved->IsLeaf());
    EXPECT_EQ(halved->left->instances.size(), 8192u);
    EXPECT_EQ(halved->right->instances.size(), 8193u);
    EXPECT_EQ(halved->left->instances[0], 0u); // by list order
    EXPECT_TRUE(halved->left->IsLeaf() && halved->right->IsLeaf());
}

TEST(TreeBinaryTree, ALeafTakesTreesUpToTwiceTheMaximum)
{
    const Prototypes prototypes = TerrainTesting::MakeTreePrototypes();
    // Equal positions keep 999 trees in one leaf, one short of twice the maximum: the first
    // insertion reaches 1000 and is taken, the second would make 1001 and is refused.
    dynamic_array<TreeInstance> trees(999, Tree(0.5f, 0.5f));
    auto root = TreeBinaryTreeBuilder::Build(trees, prototypes, kOrigin, kSize, 500);
    ASSERT_TRUE(root->IsLeaf());
    // AddLastTree files the last entry of the list, so the tree has to be appended before the
    // call.
    trees.push_back(Tree(0.5f, 0.5f));
    EXPECT_TRUE(TreeBinaryTreeBuilder::AddLastTree(*root, trees, prototypes, kOrigin, kSize, 500));
    EXPECT_EQ(root->instances.size(), 1000u);
    trees.push_back(Tree(0.5f, 0.5f));
    EXPECT_FALSE(TreeBinaryTreeBuilder::AddLastTree(*root, trees, prototypes, kOrigin, kSize, 500));
    // A refusal leaves the leaf as it was, while the new tree is already in the list; the two
    // differ until the tree is built again.
    EXPECT_EQ(root->instances.size(), 1000u);
}

TEST(TreeBinaryTree, AnOffsetTerrainFilesAnInsertedTreeAsARebuildWould)
{
    const Prototypes prototypes = TerrainTesting::MakeTreePrototypes();
    // The offset moves the terrain to x from -2500 to -1500, so an insertion that compared
    // terrain-local positions with a world-space plane would file trees on the wrong side.
    const Vector3f offset(-2500, 10, 700);
    dynamic_array<TreeInstance> trees;
    for (int i = 0; i < 600; ++i)
        trees.push_back(Tree(float(i) / 600.0f, 0.5f));
    auto root = TreeBinaryTreeBuilder::Build(trees, prototypes, offset, kSize, 500);
    ASSERT_FALSE(root->IsLeaf());
    // Two trees go near the ends of the row and two near its middle, where a small error in the
    // position would change the side.
    for (float x : {0.1f, 0.9f, 0.45f, 0.55f})
    {
        trees.push_back(Tree(x, 0.5f));
        ASSERT_TRUE(TreeBinaryTreeBuilder::AddLastTree(*root, trees, prototypes, offset, kSize, 500));
        const uint32_t last = uint32_t(trees.size() - 1);
        const auto rebuilt = TreeBinaryTreeBuilder::Build(trees, prototypes, offset, kSize, 500);
        ASSERT_FALSE(rebuilt->IsLeaf());
        // The sides are compared by looking for the new tree's index in each leaf, because the
        // rebuild includes that tree and its plane need not be identical.
        auto holds = [last](const TreeBinaryTree& leaf)
        {
            for (uint32_t index : leaf.instances)
                if (index == last)
                    return true;
            return false;
        };
        EXPECT_EQ(holds(*root->left), holds(*rebuilt->left)) << x;
        EXPECT_EQ(holds(*root->right), holds(*rebuilt->right)) << x;
        // The path grew: the root's box holds the new tree.
        EXPECT_LE(root->bounds.GetMin().x, offset.x + x * kSize.x - 1.0f);
    }
}

TEST(TreeBinaryTree, TenThousandRandomTreesEachInExactlyOneLeafThatBoundsIt)
{
    const Prototypes prototypes = TerrainTesting::MakeTreePrototypes();
    std::mt19937 random(2040);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    dynamic_array<TreeInstance> trees;
    for (int i = 0; i < 10000; ++i)
    {
        // x is drawn into a local first: C++ does not fix the order in which arguments are
        // evaluated, so two draws within one call could swap x and z.
        const float x = unit(random);
        // Every seventh tree uses prototype 1, which the builder leaves out, so the final count
        // expects 0 for those and 1 for the others.
        TreeInstance tree = Tree(x, unit(random), i % 7 == 0 ? 1 : 0);
        tree.widthScale = 0.5f + unit(random);
        tree.heightScale = 0.5f + unit(random);
        trees.push_back(tree);
    }
    const Vector3f position(100, 0, -300);
    const auto root = TreeBinaryTreeBuilder::Build(trees, prototypes, position, kSize, 500);
    ASSERT_NE(root, nullptr);
    std::map<uint32_t, int> seen;
    ForEachLeaf(*root,
                [&](const TreeBinaryTree& leaf)
                {
                    EXPECT_LE(leaf.instances.size(), 500u);
                    for (uint32_t index : leaf.instances)
                    {
                        ++seen[index];
                        const TreeInstance& tree = trees[index];
                        const Vector3f world = position + Scale(tree.position, kSize);
                        // The prototype's box reaches 1 unit to each side, so the tree's width
                        // scale is its half width in world units. The tolerance absorbs float
                        // rounding at coordinates of up to about 1100.
                        for (int axis : {0, 2})
                        {
                            EXPECT_LE(leaf.bounds.GetMin()[axis], world[axis] - tree.widthScale + 1e-3f);
                            EXPECT_GE(leaf.bounds.GetMax()[axis], world[axis] + tree.widthScale - 1e-3f);
                        }
                        EXPECT_GE(leaf.bounds.GetMax().y, 4.0f * tree.heightScale - 1e-3f);
                    }
                });
    // Looking with count first keeps the check from adding an entry to the map for a tree that no
    // leaf held.
    for (uint32_t i = 0; i < trees.size(); ++i)
        EXPECT_EQ(seen.count(i) != 0 ? seen[i] : 0, trees[i].index == 0 ? 1 : 0) << i;
}

using TreeBinaryTreeObjectTest = ObjectModelTesting::ObjectModelTest;

TEST_F(TreeBinaryTreeObjectTest, InsertDropsTheLeafsCachedMesh)
{
    const Prototypes prototypes = TerrainTesting::MakeTreePrototypes();
    dynamic_array<TreeInstance> trees(10, Tree(0.5f, 0.5f));
    auto root = TreeBinaryTreeBuilder::Build(trees, prototypes, kOrigin, kSize, 500);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The ID is kept because the pointer may not be used once the mesh is destroyed; looking the
    // ID up afterwards tells whether the object still exists.
    const int meshID = mesh->GetInstanceID();
    // The leaf is given the state of one that has been drawn: a mesh, a visible mark and a sort
    // direction. The insertion has to reset all three, since the mesh lacks the new tree.
    root->mesh = mesh;
    root->visibility = 1;
    root->sortedDirection = 3;
    trees.push_back(Tree(0.5f, 0.5f));
    ASSERT_TRUE(TreeBinaryTreeBuilder::AddLastTree(*root, trees, prototypes, kOrigin, kSize, 500));
    EXPECT_EQ(root->mesh, nullptr);
    EXPECT_EQ(root->visibility, 0);
    EXPECT_EQ(root->sortedDirection, -1);
    EXPECT_EQ(Object::IDToPointer(meshID), nullptr);
}
} // namespace
} // namespace TreeBinaryTreeTests
