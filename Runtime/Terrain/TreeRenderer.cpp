#include "Runtime/Terrain/TreeRenderer.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Rect.h"

#include <algorithm>
#include <cmath>

TreeDrawDistances CalculateTreeDrawDistances(float treeDistance, float billboardDistance, float crossFadeLength,
                                             bool impostersSupported)
{
    TreeDrawDistances d;
    if (!impostersSupported)
    {
        treeDistance = billboardDistance;
        crossFadeLength = 0.0f;
    }
    else
    {
        billboardDistance = std::min(billboardDistance, treeDistance);
        crossFadeLength = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - billboardDistance);
    }
    d.treeDistance = treeDistance;
    d.billboardDistance = billboardDistance;
    d.crossFadeLength = crossFadeLength;
    d.meshLimit = billboardDistance + crossFadeLength;
    d.squaredMeshLimit = d.meshLimit * d.meshLimit;
    d.squaredTreeDistance = treeDistance * treeDistance;
    return d;
}

float CalculateTreeCrossFade(const TreeDrawDistances& distances, float squaredDistance)
{
    if (std::fabs(distances.crossFadeLength) <= 1e-6f)
        return 1.0f;
    const float x =
        std::clamp((distances.meshLimit - std::sqrt(squaredDistance)) / distances.crossFadeLength, 0.0f, 1.0f);
    return 3.0f * x * x - 2.0f * x * x * x;
}

// ---- The binary tree walk ----

float TreeSquaredHorizontalDistance(const MinMaxAABB& bounds, const Vector3f& point)
{
    float d = 0.0f;
    for (int axis : {0, 2})
    {
        const float m = 0.5f * (bounds.m_Min[axis] + bounds.m_Max[axis]);
        const float e = 0.5f * (bounds.m_Max[axis] - bounds.m_Min[axis]);
        const float delta = point[axis] - m;
        if (delta < -e)
            d += (delta + e) * (delta + e);
        else if (delta > e)
            d += (delta - e) * (delta - e);
    }
    return d;
}

int TreeBatchRegion(const MinMaxAABB& bounds, const Vector3f& camera)
{
    const int x = camera.x <= bounds.m_Min.x ? 0 : (camera.x <= bounds.m_Max.x ? 1 : 2);
    const int z = camera.z > bounds.m_Max.z ? 0 : (camera.z > bounds.m_Min.z ? 3 : 6);
    return x + z;
}

namespace TreeRendererLocal
{
namespace
{
Vector3f WorldPosition(const TreeWalkInput& input, const TreeInstance& tree)
{
    return input.terrainPosition + Scale(tree.position, input.terrainSize);
}

// The prototype's bounds scaled by the tree's width and height, placed at its world position.
AABB TreeBounds(const TreeBinaryTreeBuilder::Prototypes& prototypes, const TreeInstance& tree, const Vector3f& at)
{
    if (tree.index < 0 || size_t(tree.index) >= prototypes.size() || prototypes[size_t(tree.index)] == nullptr)
        return AABB(at, Vector3f(0.0f, 0.0f, 0.0f));
    const AABB& box = prototypes[size_t(tree.index)]->bounds;
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    return AABB(at + Scale(box.GetCenter(), scale), Scale(box.GetExtent(), scale));
}

// Farthest first along the region's direction: the direction from the camera's side across
// the leaf (region 4, over the leaf, has none).
const Vector3f kSortDirections[9] = {
    Vector3f(-1, 0, 1), Vector3f(0, 0, 1), Vector3f(1, 0, 1),   Vector3f(-1, 0, 0), Vector3f(0, 0, 0),
    Vector3f(1, 0, 0),  Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1),
};
} // namespace
} // namespace TreeRendererLocal

void WalkTreeBinaryTree(TreeBinaryTree* node, TreeWalkInput& input, const TreeWalkOutput& output)
{
    // Inner nodes continue with their second child in the loop instead of recursing: only one
    // call per level is on the stack, and the depth is the tree's.
    while (node != nullptr)
    {
        const float d2 = TreeSquaredHorizontalDistance(node->bounds, input.camera);
        if (d2 > input.squaredTreeDistance)
            return;
        if (!node->IsLeaf())
        {
            const float s = Dot(node->plane.normal, input.camera) + node->plane.distance;
            TreeBinaryTree* first = s <= 0.0f ? node->left.get() : node->right.get();
            TreeBinaryTree* second = s <= 0.0f ? node->right.get() : node->left.get();
            WalkTreeBinaryTree(first, input, output);
            node = second;
            continue;
        }
        dynamic_array<TreeInstance>& instances = *input.instances;
        if (d2 <= input.squaredMeshLimit)
        {
            for (uint32_t i : node->instances)
            {
                if (i >= instances.size())
                    continue;
                TreeInstance& tree = instances[i];
                const Vector3f at = TreeRendererLocal::WorldPosition(input, tree);
                const float dx = at.x - input.camera.x, dz = at.z - input.camera.z;
                tree.temporaryDistance = dx * dx + dz * dz;
                if (!(tree.temporaryDistance < input.squaredTreeDistance))
                    continue;
                if (tree.temporaryDistance < input.squaredMeshLimit)
                    output.meshTrees->push_back(i);
                else if (IntersectAABBFrustumFull(TreeRendererLocal::TreeBounds(*input.prototypes, tree, at),
                                                  input.planes))
                    output.billboards->push_back(i);
            }
            return;
        }
        if (!IntersectAABBFrustumFull(AABB(node->bounds), input.planes))
            return;
        node->currentDirection = TreeBatchRegion(node->bounds, input.camera);
        output.batches->push_back(node);
        return;
    }
}

// ---- Billboard meshes ----

ColorRGBA32 TreeBillboardColor(const TreeInstance& tree, bool linear)
{
    const uint8_t color[4] = {tree.color.r, tree.color.g, tree.color.b, tree.color.a};
    const uint8_t light[4] = {tree.lightmapColor.r, tree.lightmapColor.g, tree.lightmapColor.b, tree.lightmapColor.a};
    float v[4];
    for (int c = 0; c < 4; ++c)
    {
        v[c] = (float(color[c]) / 255.0f) * (float(light[c]) / 255.0f);
        if (linear && c < 3)
            v[c] = GammaToLinearSpace(v[c]);
    }
    return ColorRGBA32(ColorRGBAf(v[0], v[1], v[2], v[3]));
}

void WriteTreeBillboardVertices(TreeBillboardVertex* corners, const Vector3f& worldPosition, const TreeInstance& tree,
                                const TreeDatabase::Prototype& prototype, float tileLeft, float tileRight, bool linear)
{
    const float H = prototype.treeHeight, V = prototype.treeVisibleHeight, W = prototype.treeWidth;
    const float S = std::max(H, W);
    const float sx = tree.widthScale * prototype.scale.x, sy = tree.heightScale * prototype.scale.y;
    const ColorRGBA32 color = TreeBillboardColor(tree, linear);
    const float down = -sy * ((H - V) + (S - H) * 0.5f), up = sy * (V + (S - H) * 0.5f);
    for (int k = 0; k < 4; ++k)
    {
        TreeBillboardVertex& v = corners[k];
        const bool right = (k & 1) != 0, top = k >= 2;
        v.position = worldPosition;
        v.color = color;
        v.uv0 = Vector2f(right ? tileRight : tileLeft, (top ? 0.5f : -0.5f) * S * sx);
        v.uv1 = Vector2f((right ? 0.5f : -0.5f) * W * sx, top ? up : down);
    }
}

MinMaxAABB TreeBillboardBounds(const Vector3f& worldPosition, const TreeInstance& tree,
                               const TreeDatabase::Prototype& prototype)
{
    const float H = prototype.treeHeight, V = prototype.treeVisibleHeight, W = prototype.treeWidth;
    const float sx = tree.widthScale * prototype.scale.x, sy = tree.heightScale * prototype.scale.y;
    const Vector3f centre(worldPosition.x, worldPosition.y + sy * (V - H * 0.5f), worldPosition.z);
    const Vector3f extent(W * sx * 0.5f, H * sy * 0.5f, W * sx * 0.5f);
    return MinMaxAABB(centre - extent, centre + extent);
}

bool UpdateTreeBatchOrder(TreeBinaryTree& leaf, const dynamic_array<TreeInstance>& instances,
                          dynamic_array<uint16_t>& triangles)
{
    if (leaf.currentDirection == leaf.sortedDirection)
        return false;
    leaf.sortedDirection = leaf.currentDirection;
    struct BatchItem
    {
        int index;
        float key;
    };
    const size_t count = std::min(leaf.instances.size(), size_t(TreeBinaryTreeBuilder::kMaxTreesPerMesh));
    dynamic_array<BatchItem> items(kMemTempAlloc);
    items.resize_uninitialized(count);
    const int region = leaf.currentDirection;
    const bool sorted = region != 4 && region >= 0 && region < 9;
    for (size_t k = 0; k < count; ++k)
    {
        const uint32_t i = leaf.instances[k];
        items[k].index = int(k);
        items[k].key = sorted && i < instances.size()
                           ? Dot(TreeRendererLocal::kSortDirections[region], instances[i].position)
                           : 0.0f;
    }
    if (sorted)
        std::stable_sort(items.begin(), items.end(),
                         [](const BatchItem& a, const BatchItem& b) { return a.key < b.key; });
    triangles.clear();
    triangles.reserve(count * 6);
    for (const BatchItem& item : items)
    {
        const auto base = uint16_t(4 * item.index);
        for (uint16_t corner : {0, 1, 2, 2, 1, 3})
            triangles.push_back(uint16_t(base + corner));
    }
    return true;
}

void GenerateTreeBillboardMesh(Mesh& mesh, const dynamic_array<uint32_t>& indices, const TreeBillboardSource& source,
                               bool writeTriangles)
{
    const dynamic_array<TreeInstance>& instances = *source.instances;
    const TreeBinaryTreeBuilder::Prototypes& prototypes = *source.prototypes;
    dynamic_array<TreeBillboardVertex> corners(kMemTempAlloc);
    corners.reserve(indices.size() * 4);
    MinMaxAABB bounds;
    for (uint32_t i : indices)
    {
        if (corners.size() >= size_t(TreeBinaryTreeBuilder::kMaxTreesPerMesh) * 4)
            break;
        if (i >= instances.size())
            continue;
        const TreeInstance& tree = instances[i];
        if (tree.index < 0 || size_t(tree.index) >= prototypes.size() || prototypes[size_t(tree.index)] == nullptr)
            continue;
        const TreeDatabase::Prototype& prototype = *prototypes[size_t(tree.index)];
        float left = 0.0f, right = 0.0f;
        if (size_t(tree.index) < source.tiles->size())
        {
            const Rectf& tile = (*source.tiles)[size_t(tree.index)];
            left = tile.x;
            right = tile.x + tile.width;
        }
        const Vector3f at = source.terrainPosition + Scale(tree.position, source.terrainSize);
        corners.resize_uninitialized(corners.size() + 4);
        WriteTreeBillboardVertices(corners.data() + corners.size() - 4, at, tree, prototype, left, right,
                                   source.linear);
        bounds.Encapsulate(TreeBillboardBounds(at, tree, prototype));
    }
    const auto count = uint32_t(corners.size());
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                              (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    mesh.ResizeVertices(count, channels);
    std::vector<Vector3f> positions(count);
    std::vector<ColorRGBA32> colors(count);
    std::vector<Vector2f> uv0(count), uv1(count);
    for (uint32_t k = 0; k < count; ++k)
    {
        positions[k] = corners[k].position;
        colors[k] = corners[k].color;
        uv0[k] = corners[k].uv0;
        uv1[k] = corners[k].uv1;
    }
    if (count > 0)
    {
        mesh.SetVertices(positions.data(), count);
        mesh.SetColors(colors.data(), count);
        mesh.SetUv(0, uv0.data(), count);
        mesh.SetUv(1, uv1.data(), count);
    }
    if (writeTriangles)
    {
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        triangles.reserve(size_t(count / 4) * 6);
        for (uint32_t k = 0; k < count / 4; ++k)
            for (uint16_t corner : {0, 1, 2, 2, 1, 3})
                triangles.push_back(uint16_t(4 * k + corner));
        mesh.SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    }
    mesh.SetBounds(count > 0 ? AABB(bounds) : AABB());
}

void RenderTreeBatch(TreeBinaryTree& leaf, const TreeBillboardSource& source, dynamic_array<TreeBinaryTree*>& batches)
{
    if (leaf.visibility == 0)
    {
        leaf.DestroyMesh();
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        mesh->SetHideFlags(61);
        mesh->SetName("tree billboard");
        GenerateTreeBillboardMesh(*mesh, leaf.instances, source, false);
        leaf.mesh = mesh;
        leaf.sortedDirection = -1;
    }
    leaf.visibility = 1;
    batches.push_back(&leaf);
}

void CleanupTreeBillboardMeshes(dynamic_array<TreeBinaryTree*>& batches, Mesh*& nearBillboardMesh)
{
    for (TreeBinaryTree* leaf : batches)
        if (leaf->visibility != 0)
        {
            leaf->DestroyMesh();
            leaf->visibility = 0;
        }
    batches.clear();
    if (nearBillboardMesh != nullptr)
        DestroySingleObject(nearBillboardMesh);
    nearBillboardMesh = nullptr;
}
