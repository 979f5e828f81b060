/*
 * Partitions mesh-tree instances by halving the ground area across its wider side until a leaf is
 * small enough, then files later trees down the same planes. Nodes hold indices into the instance
 * list, not trees, so they stay right only while that list keeps its order. Split and AddLastTree
 * must agree on the side test (signed distance <= 0 goes right), or a new tree would land in a
 * leaf that doesn't cover its spot. Bounds are world boxes of whole trees, while the planes are
 * placed by tree positions alone.
 */
#include "Runtime/Terrain/TreeBinaryTree.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <cmath>

namespace
{
// Instance positions are fractions of the terrain size. With the terrain at x = 100 and 1000 wide,
// a tree at 0.25 stands at 100 + 250 = 350.
Vector3f TreeWorldPosition(const TreeInstance& instance, const Vector3f& position, const Vector3f& size)
{
    return position + Scale(instance.position, size);
}

float SignedDistance(const Plane& plane, const Vector3f& point)
{
    return Dot(plane.normal, point) + plane.distance;
}

// A corner that is infinite on all three axes marks a box nothing was added to; infinity on a
// single axis does not count as empty.
bool IsEmptyBox(const MinMaxAABB& box)
{
    const Vector3f& mn = box.GetMin();
    const Vector3f& mx = box.GetMax();
    return (std::isinf(mn.x) && std::isinf(mn.y) && std::isinf(mn.z)) ||
           (std::isinf(mx.x) && std::isinf(mx.y) && std::isinf(mx.z));
}

// Legacy mesh trees only; an instance naming no prepared prototype is not one.
bool IsMeshTree(const TreeInstance& instance, const TreeBinaryTreeBuilder::Prototypes& prototypes)
{
    // The range test has to come first, since the index is cast to size_t and used for the lookup
    // right after.
    return instance.index >= 0 && static_cast<size_t>(instance.index) < prototypes.size() &&
           prototypes[static_cast<size_t>(instance.index)] != nullptr &&
           prototypes[static_cast<size_t>(instance.index)]->kind == TreeDatabase::Prototype::kMeshTree;
}
} // namespace

TreeBinaryTree::~TreeBinaryTree()
{
    DestroyMesh();
    right.reset();
    left.reset();
}

void TreeBinaryTree::DestroyMesh()
{
    if (mesh != nullptr)
        DestroySingleObject(mesh);
    // Clearing the pointer lets the destructor, or a second call, run after an earlier DestroyMesh
    // without destroying the mesh twice.
    mesh = nullptr;
}

// ---- Building ----

std::unique_ptr<TreeBinaryTree> TreeBinaryTreeBuilder::Build(TreeDatabase& database, const Vector3f& position,
                                                             const Vector3f& size, int maxTreesPerLeaf)
{
    return Build(database.GetInstances(), database.GetPrototypes(), position, size, maxTreesPerLeaf, &database);
}

std::unique_ptr<TreeBinaryTree> TreeBinaryTreeBuilder::Build(const dynamic_array<TreeInstance>& instances,
                                                             const Prototypes& prototypes, const Vector3f& position,
                                                             const Vector3f& size, int maxTreesPerLeaf,
                                                             TreeDatabase* database)
{
    auto root = std::make_unique<TreeBinaryTree>(database);
    for (size_t i = 0; i < instances.size(); ++i)
        if (IsMeshTree(instances[i], prototypes))
            root->instances.push_back(static_cast<uint32_t>(i));
    if (root->instances.empty())
        return nullptr;
    Split(*root, instances, prototypes, position, size, maxTreesPerLeaf);
    return root;
}

void TreeBinaryTreeBuilder::Split(TreeBinaryTree& node, const dynamic_array<TreeInstance>& instances,
                                  const Prototypes& prototypes, const Vector3f& position, const Vector3f& size,
                                  int maxTreesPerLeaf)
{
    // Set before the leaf test, so inner nodes get bounds as well as leaves.
    node.bounds = CalculateBounds(instances, node.instances, prototypes, position, size);
    const size_t count = node.instances.size();
    // Without the clamp a negative maximum would turn into a huge size_t and nothing would be
    // split. At 0 a lone tree still ends as a leaf, because its spread is zero and the branch
    // below returns.
    if (count <= static_cast<size_t>(std::max(0, maxTreesPerLeaf)))
        return;

    const MinMaxAABB spread = CalculatePosBounds(instances, node.instances, position, size);
    const float hx = (spread.GetMax().x - spread.GetMin().x) / 2.0f;
    const float hz = (spread.GetMax().z - spread.GetMin().z) / 2.0f;
    dynamic_array<uint32_t> leftList(kMemTerrain), rightList(kMemTerrain);
    if (std::fabs(hx) <= 1e-6f && std::fabs(hz) <= 1e-6f)
    {
        // Trees that share one spot stay one leaf, unless the leaf would pass what one billboard
        // mesh with 16-bit indices holds: then it is halved by list order.
        if (count <= static_cast<size_t>(kMaxTreesPerMesh))
            return;
        const Vector3f centre = spread.GetCenter();
        node.plane = Plane(Vector3f(1.0f, 0.0f, 0.0f), -centre.x);
        // Recursion repeats the halving until a part fits one mesh: 40,000 trees on one spot
        // become 20,000, then 10,000, which is within 16,384.
        leftList.assign(node.instances.begin(), node.instances.begin() + count / 2);
        rightList.assign(node.instances.begin() + count / 2, node.instances.end());
    }
    else
    {
        // The normal follows the wider axis, and a tie takes z. With half spreads hx = 50 and hz =
        // 20 the normal is x, and the plane passes through the middle of the positions.
        const Vector3f normal = hx <= hz ? Vector3f(0.0f, 0.0f, 1.0f) : Vector3f(1.0f, 0.0f, 0.0f);
        node.plane = Plane(normal, -Dot(normal, spread.GetCenter()));
        for (uint32_t index : node.instances)
        {
            const float d = SignedDistance(node.plane, TreeWorldPosition(instances[index], position, size));
            (d <= 0.0f ? rightList : leftList).push_back(index);
        }
    }
    // Rounding can put every tree on one side. The node then keeps its list and stays a leaf,
    // which also stops the recursion from repeating the same split.
    if (leftList.empty() || rightList.empty())
        return;

    // Cleared only once both halves are known to be filled; the returns above rely on the list
    // being intact.
    node.instances.clear();
    node.left = std::make_unique<TreeBinaryTree>(node.database);
    node.right = std::make_unique<TreeBinaryTree>(node.database);
    node.left->instances.swap(leftList);
    node.right->instances.swap(rightList);
    Split(*node.left, instances, prototypes, position, size, maxTreesPerLeaf);
    Split(*node.right, instances, prototypes, position, size, maxTreesPerLeaf);
}

// ---- Insertion ----

bool TreeBinaryTreeBuilder::AddLastTree(TreeBinaryTree& root, const Vector3f& position, const Vector3f& size,
                                        int maxTreesPerLeaf)
{
    // A tree built from plain lists without a database has nothing to look the new instance up in,
    // so the caller has to use the overload that takes the lists.
    if (root.database == nullptr)
        return false;
    return AddLastTree(root, root.database->GetInstances(), root.database->GetPrototypes(), position, size,
                       maxTreesPerLeaf);
}

// Expects exactly one instance appended since the tree was built or last extended; earlier indices
// must be unchanged.
bool TreeBinaryTreeBuilder::AddLastTree(TreeBinaryTree& root, const dynamic_array<TreeInstance>& instances,
                                        const Prototypes& prototypes, const Vector3f& position, const Vector3f& size,
                                        int maxTreesPerLeaf)
{
    if (instances.empty())
        return false;
    const uint32_t last = static_cast<uint32_t>(instances.size() - 1);
    const TreeInstance& tree = instances[last];
    const Vector3f world = TreeWorldPosition(tree, position, size);
    TreeBinaryTree* node = &root;
    // Every node on the path grows by the new tree.
    for (;;)
    {
        // Grown before the leaf test so the leaf is included too; otherwise a parent's box could
        // miss the new tree and the walk could skip it.
        EncapsulateBounds(node->bounds, tree, prototypes, position, size);
        if (node->IsLeaf())
            break;
        node = SignedDistance(node->plane, world) <= 0.0f ? node->right.get() : node->left.get();
    }

    node->sortedDirection = -1;
    // A cached mesh was made without the new tree, so it is dropped and the leaf goes back to the
    // state of having none.
    if (node->visibility != 0)
    {
        node->visibility = 0;
        node->DestroyMesh();
    }
    if (node->instances.empty())
    {
        node->instances.push_back(last);
        node->bounds = CalculateBounds(instances, node->instances, prototypes, position, size);
        return true;
    }
    // A leaf may fill to twice the build maximum before a rebuild is asked for: with 500, a leaf
    // of 999 takes the tree and one of 1000 refuses it.
    if (node->instances.size() < 2u * static_cast<size_t>(std::max(0, maxTreesPerLeaf)))
    {
        node->instances.push_back(last);
        EncapsulateBounds(node->bounds, tree, prototypes, position, size);
        return true;
    }
    return false;
}

// ---- Bounds ----

MinMaxAABB TreeBinaryTreeBuilder::CalculateBounds(const dynamic_array<TreeInstance>& instances,
                                                  const dynamic_array<uint32_t>& indices, const Prototypes& prototypes,
                                                  const Vector3f& position, const Vector3f& size)
{
    MinMaxAABB box;
    for (uint32_t index : indices)
        if (index < instances.size())
            EncapsulateBounds(box, instances[index], prototypes, position, size);
    // With no usable instance the result is a point at the terrain's origin, which keeps
    // infinities out of later arithmetic.
    if (IsEmptyBox(box))
        return MinMaxAABB(position, position);
    return box;
}

MinMaxAABB TreeBinaryTreeBuilder::CalculatePosBounds(const dynamic_array<TreeInstance>& instances,
                                                     const dynamic_array<uint32_t>& indices, const Vector3f& position,
                                                     const Vector3f& size)
{
    MinMaxAABB box;
    for (uint32_t index : indices)
        if (index < instances.size())
            box.Encapsulate(instances[index].position);
    if (!box.IsValid())
        return MinMaxAABB(position, position);
    // The box is gathered in fractions and converted once at the end. This matches converting each
    // tree as long as no size component is negative.
    return MinMaxAABB(Scale(box.GetMin(), size) + position, Scale(box.GetMax(), size) + position);
}

void TreeBinaryTreeBuilder::EncapsulateBounds(MinMaxAABB& box, const TreeInstance& instance,
                                              const Prototypes& prototypes, const Vector3f& position,
                                              const Vector3f& size)
{
    if (instance.index < 0 || static_cast<size_t>(instance.index) >= prototypes.size() ||
        prototypes[static_cast<size_t>(instance.index)] == nullptr)
        return;
    const AABB& bounds = prototypes[static_cast<size_t>(instance.index)]->bounds;
    // Width scales both x and z. For a prototype box from (-2, 0, -2) to (2, 10, 2), width 0.5 and
    // height 2 give (-1, 0, -1) to (1, 20, 1) around the tree. Rotation is left out, as
    // GetTreeInstanceMatrix doesn't turn mesh trees either.
    const Vector3f k(instance.widthScale, instance.heightScale, instance.widthScale);
    const Vector3f world = TreeWorldPosition(instance, position, size);
    box.Encapsulate(world + Scale(k, bounds.GetCenter() - bounds.GetExtent()));
    box.Encapsulate(world + Scale(k, bounds.GetCenter() + bounds.GetExtent()));
}
