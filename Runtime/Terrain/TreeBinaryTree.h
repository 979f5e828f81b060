#pragma once
// TreeBinaryTree: the terrain's legacy mesh trees in a binary partition of the ground plane (x and
// z only). Each camera walks it every frame: subtrees beyond the tree distance are skipped, far
// leaves are drawn as one cached billboard mesh each, near leaves tree by tree. LOD-group trees
// are never in it.
//
// TreeBinaryTreeBuilder builds it from the tree database and files a newly placed tree into its
// leaf without a rebuild while the leaf has room.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <memory>
#include <vector>

class Mesh;

class TreeBinaryTree
{
public:
    explicit TreeBinaryTree(TreeDatabase* database) : database(database) {}
    // The cached mesh, then the right subtree, then the left one.
    ~TreeBinaryTree();
    TreeBinaryTree(const TreeBinaryTree&) = delete;
    TreeBinaryTree& operator=(const TreeBinaryTree&) = delete;

    bool IsLeaf() const { return left == nullptr; }
    // Destroys the leaf's cached billboard mesh, if any.
    void DestroyMesh();

    TreeDatabase* database;
    // Indices into the instance list; in leaves only.
    dynamic_array<uint32_t> instances = dynamic_array<uint32_t>(kMemTerrain);
    MinMaxAABB bounds;
    Mesh* mesh = nullptr;
    int sortedDirection = 0; // -1 forces the cached mesh's order to be rebuilt
    int currentDirection = 0;
    int visibility = 0; // 0 no cached mesh, 1 batched last frame, -1 drawn last frame, not yet now
    Plane plane;
    std::unique_ptr<TreeBinaryTree> left;  // signed distance > 0
    std::unique_ptr<TreeBinaryTree> right; // signed distance <= 0
};

class TreeBinaryTreeBuilder
{
public:
    using Prototypes = std::vector<std::unique_ptr<TreeDatabase::Prototype>>;

    // Null when no instance is a legacy mesh tree. Callers pass 500 trees a leaf.
    static std::unique_ptr<TreeBinaryTree> Build(TreeDatabase& database, const Vector3f& position, const Vector3f& size,
                                                 int maxTreesPerLeaf);
    static std::unique_ptr<TreeBinaryTree> Build(const dynamic_array<TreeInstance>& instances,
                                                 const Prototypes& prototypes, const Vector3f& position,
                                                 const Vector3f& size, int maxTreesPerLeaf,
                                                 TreeDatabase* database = nullptr);
    // Files the last instance into its leaf; false when that leaf is full (twice the maximum),
    // and the caller rebuilds.
    static bool AddLastTree(TreeBinaryTree& root, const Vector3f& position, const Vector3f& size, int maxTreesPerLeaf);
    static bool AddLastTree(TreeBinaryTree& root, const dynamic_array<TreeInstance>& instances,
                            const Prototypes& prototypes, const Vector3f& position, const Vector3f& size,
                            int maxTreesPerLeaf);
    static void Split(TreeBinaryTree& node, const dynamic_array<TreeInstance>& instances, const Prototypes& prototypes,
                      const Vector3f& position, const Vector3f& size, int maxTreesPerLeaf);

    static MinMaxAABB CalculateBounds(const dynamic_array<TreeInstance>& instances,
                                      const dynamic_array<uint32_t>& indices, const Prototypes& prototypes,
                                      const Vector3f& position, const Vector3f& size);
    static MinMaxAABB CalculatePosBounds(const dynamic_array<TreeInstance>& instances,
                                         const dynamic_array<uint32_t>& indices, const Vector3f& position,
                                         const Vector3f& size);
    static void EncapsulateBounds(MinMaxAABB& box, const TreeInstance& instance, const Prototypes& prototypes,
                                  const Vector3f& position, const Vector3f& size);

    // A 16-bit index buffer holds 65,536 vertices: four per tree.
    static constexpr int kMaxTreesPerMesh = 16384;
};
