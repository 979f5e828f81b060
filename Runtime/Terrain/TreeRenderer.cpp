/*
 * Decides per frame how a terrain's trees are drawn and hands the results to the camera's render
 * loop. Render walks a binary tree of leaves and splits trees by distance into near mesh trees,
 * single billboards, and far leaves whose billboards are drawn as one cached mesh. The walk stores
 * squared distances in the tree instances, and the billboard sort and cross fade read them
 * afterwards. Leaves carry their mesh, visibility mark and sort direction from one frame to the
 * next, so marking, walking, drawing and dropping have to stay in that order. The free functions
 * compute geometry and shader values; TreeRenderer owns the meshes, material and imposter texture
 * they work with.
 */
#include "Runtime/Terrain/TreeRenderer.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/WindManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

// Settles the distances the frame uses. Tree distance 200, billboard distance 50 and fade 30 give
// a mesh limit of 80, squared 6400. A fade of 300 is cut to 150, so the mesh limit ends at the
// tree distance of 200.
TreeDrawDistances CalculateTreeDrawDistances(float treeDistance, float billboardDistance, float crossFadeLength,
                                             bool impostersSupported)
{
    TreeDrawDistances d;
    if (!impostersSupported)
    {
        // Without imposters the billboard distance takes over as tree distance. The mesh limit
        // then equals the tree distance, which leaves no band in which a billboard would be
        // chosen.
        treeDistance = billboardDistance;
        crossFadeLength = 0.0f;
    }
    else
    {
        // The fade length below is cut to the tree distance minus this one, so this clamp has to
        // come first to keep that difference from going negative.
        billboardDistance = std::min(billboardDistance, treeDistance);
        crossFadeLength = crossFadeLength < 0.0f ? 0.0f : std::min(crossFadeLength, treeDistance - billboardDistance);
    }
    d.treeDistance = treeDistance;
    d.billboardDistance = billboardDistance;
    d.crossFadeLength = crossFadeLength;
    d.meshLimit = billboardDistance + crossFadeLength;
    // The squares let the walk compare distances without a square root per tree.
    d.squaredMeshLimit = d.meshLimit * d.meshLimit;
    d.squaredTreeDistance = treeDistance * treeDistance;
    return d;
}

float CalculateTreeCrossFade(const TreeDrawDistances& distances, float squaredDistance)
{
    // With no fade band a tree counts as fully faded in, and the division below is avoided.
    if (std::fabs(distances.crossFadeLength) <= 1e-6f)
        return 1.0f;
    // x runs from 1 at the billboard distance to 0 at the mesh limit. With limit 80 and fade 30, a
    // tree at 65 has x 0.5 and result 0.5, and one at 72.5 has x 0.25 and result about 0.156.
    const float x =
        std::clamp((distances.meshLimit - std::sqrt(squaredDistance)) / distances.crossFadeLength, 0.0f, 1.0f);
    // This smooth step has zero slope at both ends, so the fade starts and stops without a visible
    // jerk. It gives exactly 1 for x 1.
    return 3.0f * x * x - 2.0f * x * x * x;
}

// ---- The binary tree walk ----

float TreeSquaredHorizontalDistance(const MinMaxAABB& bounds, const Vector3f& point)
{
    float d = 0.0f;
    // Only x and z count; height is ignored, so a camera high above a leaf is still at distance 0.
    // For a box from -10 to 10 in x, a point at x 13 and within the box in z gives 9.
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

// Numbers the nine cells around a leaf as seen from above, 4 being over the leaf itself. For a
// leaf from 0 to 10 on both axes, a camera at x -5, z 20 is in region 0, and one at x 5, z 20 in
// region 1. The numbers index kSortDirections, so the two must change together.
int TreeBatchRegion(const MinMaxAABB& bounds, const Vector3f& camera)
{
    const int x = camera.x <= bounds.m_Min.x ? 0 : (camera.x <= bounds.m_Max.x ? 1 : 2);
    const int z = camera.z > bounds.m_Max.z ? 0 : (camera.z > bounds.m_Min.z ? 3 : 6);
    return x + z;
}

AABB TreeBounds(const TreeBinaryTreeBuilder::Prototypes& prototypes, const TreeInstance& tree, const Vector3f& at)
{
    // A tree without a usable prototype gets an empty box at its position, so callers can still
    // test it.
    if (tree.index < 0 || size_t(tree.index) >= prototypes.size() || prototypes[size_t(tree.index)] == nullptr)
        return AABB(at, Vector3f(0.0f, 0.0f, 0.0f));
    const AABB& box = prototypes[size_t(tree.index)]->bounds;
    const Vector3f scale(tree.widthScale, tree.heightScale, tree.widthScale);
    // The box centre is scaled along with the extent because the prototype's bounds need not be
    // centred on the tree's position.
    return AABB(at + Scale(box.GetCenter(), scale), Scale(box.GetExtent(), scale));
}

namespace TreeRendererLocal
{
namespace
{
Vector3f WorldPosition(const TreeWalkInput& input, const TreeInstance& tree)
{
    // Stored positions are fractions of the terrain size: x 0.25 on a terrain 1000 wide lies 250
    // from the terrain's corner.
    return input.terrainPosition + Scale(tree.position, input.terrainSize);
}

// Farthest first along the region's direction: the direction from the camera's side across
// the leaf (region 4, over the leaf, has none).
const Vector3f kSortDirections[9] = {
    Vector3f(-1, 0, 1), Vector3f(0, 0, 1), Vector3f(1, 0, 1),   Vector3f(-1, 0, 0), Vector3f(0, 0, 0),
    Vector3f(1, 0, 0),  Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1),
};
} // namespace
} // namespace TreeRendererLocal

// Visits the leaves within tree distance and sends trees to the mesh list, the billboard list or,
// as whole leaves, to the batch list. It appends only; the caller clears the lists beforehand.
void WalkTreeBinaryTree(TreeBinaryTree* node, TreeWalkInput& input, const TreeWalkOutput& output)
{
    // Inner nodes continue with their second child in the loop instead of recursing: only one
    // call per level is on the stack, and the depth is the tree's.
    while (node != nullptr)
    {
        const float d2 = TreeSquaredHorizontalDistance(node->bounds, input.camera);
        // A node's box encloses its subtree, so one that is out of reach ends the walk for
        // everything below it.
        if (d2 > input.squaredTreeDistance)
            return;
        if (!node->IsLeaf())
        {
            // The sign tells on which side of the split plane the camera lies, and that decides
            // which child is walked first.
            const float s = Dot(node->plane.normal, input.camera) + node->plane.distance;
            TreeBinaryTree* first = s <= 0.0f ? node->left.get() : node->right.get();
            TreeBinaryTree* second = s <= 0.0f ? node->right.get() : node->left.get();
            WalkTreeBinaryTree(first, input, output);
            node = second;
            continue;
        }
        dynamic_array<TreeInstance>& instances = *input.instances;
        // A leaf that comes within the mesh limit is split tree by tree, since it may hold mesh
        // trees and billboards at once.
        if (d2 <= input.squaredMeshLimit)
        {
            for (uint32_t i : node->instances)
            {
                // The leaf's index list may name more trees than the array holds now; those
                // entries are passed over.
                if (i >= instances.size())
                    continue;
                TreeInstance& tree = instances[i];
                const Vector3f at = TreeRendererLocal::WorldPosition(input, tree);
                const float dx = at.x - input.camera.x, dz = at.z - input.camera.z;
                // Written into the shared instance array; the billboard sort and the cross fade
                // depend on this frame's value. Trees in leaves drawn as a batch are not updated
                // and keep an older distance.
                tree.temporaryDistance = dx * dx + dz * dz;
                // The negated comparison also rejects a distance that is not a number.
                if (!(tree.temporaryDistance < input.squaredTreeDistance))
                    continue;
                // Mesh trees are listed without a frustum test, as their scene renderers go
                // through the camera's own culling. Billboards end up in a mesh shared by many
                // trees, so they are tested one by one here.
                if (tree.temporaryDistance < input.squaredMeshLimit)
                    output.meshTrees->push_back(i);
                else if (IntersectAABBFrustumFull(TreeBounds(*input.prototypes, tree, at),
                                                  input.planes))
                    output.billboards->push_back(i);
            }
            return;
        }
        if (!IntersectAABBFrustumFull(AABB(node->bounds), input.planes))
            return;
        // UpdateTreeBatchOrder later compares this with the direction the mesh was last sorted
        // for.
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
        // The two tints multiply as fractions: colour 255 with light 128 gives about 0.502, which
        // becomes about 0.216 in linear space.
        v[c] = (float(color[c]) / 255.0f) * (float(light[c]) / 255.0f);
        // Alpha is not gamma encoded, so only the first three channels are converted.
        if (linear && c < 3)
            v[c] = GammaToLinearSpace(v[c]);
    }
    return ColorRGBA32(ColorRGBAf(v[0], v[1], v[2], v[3]));
}

// The four corners share the tree's position, and the two uv sets carry the tile coordinate and
// the offsets that spread them apart. Corners run bottom left, bottom right, top left, top right,
// the order the triangle pattern 0 1 2, 2 1 3 expects.
void WriteTreeBillboardVertices(TreeBillboardVertex* corners, const Vector3f& worldPosition, const TreeInstance& tree,
                                const TreeDatabase::Prototype& prototype, float tileLeft, float tileRight, bool linear)
{
    const float H = prototype.treeHeight, V = prototype.treeVisibleHeight, W = prototype.treeWidth;
    // The larger of height and width is used as the side of a square, and the difference to the
    // height is split evenly above and below.
    const float S = std::max(H, W);
    const float sx = tree.widthScale * prototype.scale.x, sy = tree.heightScale * prototype.scale.y;
    const ColorRGBA32 color = TreeBillboardColor(tree, linear);
    // With height 10, visible height 8, width 6 and scales of 1, the quad reaches from -2 to 8.
    // With width 14 the side is 14 and it reaches from -4 to 10. In both cases up minus down
    // equals the side times sy.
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
    // The box runs from visible height minus height up to visible height: height 10 and visible
    // height 8 give a centre 3 above the position and reach from -2 to 8.
    const Vector3f centre(worldPosition.x, worldPosition.y + sy * (V - H * 0.5f), worldPosition.z);
    // The depth takes the width too, so the box has the same reach along x and z whichever way the
    // billboard faces.
    const Vector3f extent(W * sx * 0.5f, H * sy * 0.5f, W * sx * 0.5f);
    return MinMaxAABB(centre - extent, centre + extent);
}

// Rebuilds the leaf's triangle list so that farther trees are drawn first. Returns true only when
// the list was rebuilt and the caller has to upload it; otherwise the triangles array is left as
// it was.
bool UpdateTreeBatchOrder(TreeBinaryTree& leaf, const dynamic_array<TreeInstance>& instances,
                          dynamic_array<uint16_t>& triangles)
{
    // The order depends on the region alone, so a camera moving within one region costs no
    // sorting.
    if (leaf.currentDirection == leaf.sortedDirection)
        return false;
    leaf.sortedDirection = leaf.currentDirection;
    struct BatchItem
    {
        int index;
        float key;
    };
    // Vertex indices are 16 bits wide, so no more trees than one mesh can address take part.
    const size_t count = std::min(leaf.instances.size(), size_t(TreeBinaryTreeBuilder::kMaxTreesPerMesh));
    dynamic_array<BatchItem> items(kMemTempAlloc);
    items.resize_uninitialized(count);
    const int region = leaf.currentDirection;
    // Over the leaf there is no common direction, so the trees keep their list order.
    const bool sorted = region != 4 && region >= 0 && region < 9;
    for (size_t k = 0; k < count; ++k)
    {
        const uint32_t i = leaf.instances[k];
        items[k].index = int(k);
        // The smallest key is the farthest tree. In region 3 the camera is on the low x side and
        // the direction is -1 along x: trees at x 0.2 and 0.6 get -0.2 and -0.6, and the one at
        // 0.6 is drawn first.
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
        // The index is the slot before sorting, so slot 3 still refers to vertices 12 to 15
        // wherever it ends up in the order.
        const auto base = uint16_t(4 * item.index);
        for (uint16_t corner : {0, 1, 2, 2, 1, 3})
            triangles.push_back(uint16_t(base + corner));
    }
    return true;
}

// Fills the mesh with one quad per drawable tree, in the order of the given indices. Entries
// beyond the instance array or without a prototype add no quad.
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
        // Counted in corners actually written, four to a tree, so skipped entries do not use up
        // room.
        if (corners.size() >= size_t(TreeBinaryTreeBuilder::kMaxTreesPerMesh) * 4)
            break;
        if (i >= instances.size())
            continue;
        const TreeInstance& tree = instances[i];
        if (tree.index < 0 || size_t(tree.index) >= prototypes.size() || prototypes[size_t(tree.index)] == nullptr)
            continue;
        const TreeDatabase::Prototype& prototype = *prototypes[size_t(tree.index)];
        // A prototype without a tile keeps 0 for both edges.
        float left = 0.0f, right = 0.0f;
        if (size_t(tree.index) < source.tiles->size())
        {
            const Rectf& tile = (*source.tiles)[size_t(tree.index)];
            left = tile.x;
            right = tile.x + tile.width;
        }
        const Vector3f at = source.terrainPosition + Scale(tree.position, source.terrainSize);
        corners.resize_uninitialized(corners.size() + 4);
        // The pointer is taken after the resize, since growing the array could move its storage.
        WriteTreeBillboardVertices(corners.data() + corners.size() - 4, at, tree, prototype, left, right,
                                   source.linear);
        bounds.Encapsulate(TreeBillboardBounds(at, tree, prototype));
    }
    const auto count = uint32_t(corners.size());
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) |
                              (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1);
    mesh.ResizeVertices(count, channels);
    // The mesh setters take one array per channel, so the interleaved corners are split up here.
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
    // Leaf batches pass false because their triangles come from UpdateTreeBatchOrder. The near
    // billboards pass true: their indices are already sorted, so plain vertex order draws them
    // correctly.
    if (writeTriangles)
    {
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        triangles.reserve(size_t(count / 4) * 6);
        for (uint32_t k = 0; k < count / 4; ++k)
            for (uint16_t corner : {0, 1, 2, 2, 1, 3})
                triangles.push_back(uint16_t(4 * k + corner));
        mesh.SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    }
    // With no tree the running bounds were never given a box, so an empty one is set instead.
    mesh.SetBounds(count > 0 ? AABB(bounds) : AABB());
}

// Puts the leaf on this frame's list and makes its mesh if it has none. Visibility is 0 without a
// mesh, 1 when drawn this frame, and -1 when drawn last frame but not yet in this one; both
// nonzero states reuse the mesh.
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
        // Positions and colours are baked in here once and then reused while the leaf stays in
        // view. Whatever alters them has to discard the mesh, as Render does when the colour space
        // changes.
        GenerateTreeBillboardMesh(*mesh, leaf.instances, source, false);
        leaf.mesh = mesh;
        // Regions run from 0 to 8, so -1 matches none of them and forces the first
        // UpdateTreeBatchOrder to supply triangles for the new mesh.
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
    // The caller's pointer is cleared through the reference, so the next frame that needs the mesh
    // creates a new one.
    nearBillboardMesh = nullptr;
}

// ---- Near mesh trees ----

NearTreeProperties CalculateNearTreeProperties(const TreeInstance& tree, const TreeDatabase::Prototype& prototype,
                                               const Vector3f& w, const TreeDrawDistances& distances,
                                               const Vector4f& wind, float time, float squash,
                                               const Vector3f& cameraForward)
{
    NearTreeProperties out;
    // Reads the distance the walk stored, so the tree must have been visited by the walk of this
    // frame.
    const float f = CalculateTreeCrossFade(distances, tree.temporaryDistance);
    const float kDegToRad = 3.14159265358979323846f / 180.0f;

    const uint8_t color[4] = {tree.color.r, tree.color.g, tree.color.b, tree.color.a};
    const uint8_t light[4] = {tree.lightmapColor.r, tree.lightmapColor.g, tree.lightmapColor.b, tree.lightmapColor.a};
    float tint[4];
    // Integer blend in which light 255 leaves the colour unchanged: 256 * 200 >> 8 is 200. Light
    // 127 halves it to 100, and light 0 brings it to 0.
    for (int c = 0; c < 4; ++c)
        tint[c] = float(((int(light[c]) + 1) * int(color[c])) >> 8) / 255.0f;
    out.color = ColorRGBAf(tint[0], tint[1], tint[2], tint[3]);

    // The world position makes trees in different places sway out of step, and the time term
    // slides the sampling point so the sway goes on.
    const float nx = NoiseInUnitRange(w.x * 0.22f - time * 4.7f, w.x * 9.005f);
    const float nz = NoiseInUnitRange(w.z * 0.22f - time * 4.3f, w.z * 9.005f);
    // The fade factor scales the sway, so a tree comes to rest as it reaches the mesh limit, where
    // the still billboard takes over.
    const float k = f * prototype.bendFactor * kDegToRad * wind.w;
    const Quaternionf noise = EulerToQuaternion(Vector3f(0.7f * nx * k, 0.0f, 0.5f * nz * k), math::kOrderZXY);

    Quaternionf bend = Quaternionf::identity;
    // Only the horizontal part of the wind bends the tree. The threshold below avoids dividing by
    // a length near zero and leaves the bend at identity.
    const float length = std::sqrt(wind.z * wind.z + wind.x * wind.x);
    if (length > 1e-5f)
    {
        // This horizontal axis is perpendicular to the wind; turning about it tips the top of the
        // tree downwind.
        const Vector3f axis(wind.z / length, 0.0f, -wind.x / length);
        // Seven degrees per unit of wind: a fully faded in tree with bend factor 1 and a wind
        // length of 2 leans 14 degrees. The quaternion takes half the angle.
        const float angle = 7.0f * kDegToRad * f * prototype.bendFactor * length;
        const float s = std::sin(angle * 0.5f);
        bend = Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    }
    // The noise rotation is applied first and the lean after it, so the sway happens around the
    // leaning pose.
    out.bend.SetTRS(Vector3f(0.0f, 0.0f, 0.0f), bend * noise, Vector3f(1.0f, 1.0f, 1.0f));

    out.scale = Vector4f(tree.widthScale * prototype.scale.x, tree.heightScale * prototype.scale.y,
                         tree.widthScale * prototype.scale.z, 1.0f);
    out.squashPlane = Vector4f(cameraForward.x, cameraForward.y, cameraForward.z,
                               0.5f * prototype.treeWidth * tree.widthScale * squash);
    // Runs from 0.04 at the mesh limit to 1 when fully faded in, with 0.52 halfway. It stays above
    // 0, so the value does not vanish at the end of the fade.
    out.squashAmount = 0.04f + 0.96f * f;
    out.wind = wind;
    // The clamp in the cross fade yields exactly 1 up to the billboard distance, so this
    // comparison is reliably met there.
    out.fullyFadedIn = f >= 1.0f;
    return out;
}

void WriteNearTreeProperties(ShaderPropertySheet& sheet, const NearTreeProperties& p)
{
    sheet.ReservePropertyCount(6);
    sheet.SetMatrix(Prismel::FastPropertyName("_TerrainEngineBendTree"), p.bend);
    sheet.SetVector(Prismel::FastPropertyName("_TreeInstanceColor"),
                    Vector4f(p.color.r, p.color.g, p.color.b, p.color.a), true);
    sheet.SetVector(Prismel::FastPropertyName("_TreeInstanceScale"), p.scale);
    sheet.SetVector(Prismel::FastPropertyName("_SquashPlaneNormal"), p.squashPlane);
    sheet.SetFloat(Prismel::FastPropertyName("_SquashAmount"), p.squashAmount);
    sheet.SetVector(Prismel::FastPropertyName("_Wind"), p.wind);
    // The hash covers the sheet's contents, so it is computed after the last value is set.
    sheet.ComputeHash();
}

// ---- Lights ----

namespace TreeRendererLocal
{
namespace
{
const char* const kLightDirectionNames[4] = {"_TerrainTreeLightDirections0", "_TerrainTreeLightDirections1",
                                             "_TerrainTreeLightDirections2", "_TerrainTreeLightDirections3"};
const char* const kLightColorNames[4] = {"_TerrainTreeLightColors0", "_TerrainTreeLightColors1",
                                         "_TerrainTreeLightColors2", "_TerrainTreeLightColors3"};
constexpr int kTreeHideFlags = 61;

Shader* FindTreeShader(const char* name)
{
    // The script mapper can be absent, in which case the shader counts as not found.
    if (GetScriptMapperPtr() == nullptr)
        return nullptr;
    return GetScriptMapper().FindShader(name);
}

const Transform* TransformOf(Orvane::GameObject* gameObject)
{
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}
} // namespace
} // namespace TreeRendererLocal

void SetTreeLightProperties(ShaderPropertySheet& sheet, const Light* const* lights, size_t count, bool linear)
{
    // There are four shader slots; lights after the fourth are ignored.
    const size_t n = std::min<size_t>(count, 4);
    for (size_t i = 0; i < 4; ++i)
    {
        const Prismel::FastPropertyName colorName(TreeRendererLocal::kLightColorNames[i]);
        if (i >= n || lights[i] == nullptr)
        {
            // The sheet outlives the frame, so an unused slot is set to black; otherwise a light
            // from an earlier call would go on shining. Its direction is left as it was.
            sheet.SetVector(colorName, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
            continue;
        }
        const Light& light = *lights[i];
        const Transform* transform = TreeRendererLocal::TransformOf(light.GetGameObjectPtr());
        const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity;
        // The light shines along its local z axis, and the negated vector stored below points back
        // towards it. Without a transform the unrotated axis is used.
        const Vector3f d = RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 1.0f));
        sheet.SetVector(Prismel::FastPropertyName(TreeRendererLocal::kLightDirectionNames[i]),
                        Vector4f(-d.x, -d.y, -d.z, 0.0f));
        ColorRGBAf c = light.GetColor();
        // The colour is converted before the intensity is applied, since the conversion is not
        // linear and would distort the intensity.
        if (linear)
            c = GammaToLinearSpace(c);
        const float intensity = light.GetIntensity();
        sheet.SetVector(colorName, Vector4f(c.r * intensity, c.g * intensity, c.b * intensity, c.a * intensity));
    }
}

// ---- The renderer ----

TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& position)
    : m_MeshTreeIndices(kMemTerrain), m_RenderedBatches(kMemTerrain), m_BillboardIndices(kMemTerrain),
      m_LastColorSpace(GetActiveColorSpace()), m_InstanceSceneNodeIndex(kMemTerrain)
{
    // Created before the early return below, so the sheet exists even for a renderer with nothing
    // to draw.
    m_BillboardProperties = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemTerrain);
    bool usable = false;
    for (const auto& prototype : database.GetPrototypes())
        usable = usable || (prototype != nullptr && prototype->kind != TreeDatabase::Prototype::kNotUsable);
    // With no usable prototype the database pointer stays unset, and Render uses that as its sign
    // to do nothing.
    if (!usable)
        return;
    m_Database = &database;
    m_TerrainSize = database.GetTerrainData().GetHeightmap().GetSize();
    m_TerrainPosition = position;
    m_ImposterRenderTexture = std::make_unique<ImposterRenderTexture>(database);
    m_LODGroupManager = std::make_unique<LODGroupManager>(kMemTerrain);

    Shader* shader = TreeRendererLocal::FindTreeShader("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader "
                    "in Graphics settings.");
        shader = TreeRendererLocal::FindTreeShader("Diffuse");
    }
    if (shader != nullptr)
    {
        m_BillboardMaterial = Orvane::Material::CreateMaterial(*shader, TreeRendererLocal::kTreeHideFlags);
        // The ID lets the destructor find out whether the material still exists without touching
        // the pointer's target.
        m_BillboardMaterialID = m_BillboardMaterial->GetInstanceID();
        // Needs both the imposter texture and the material, so it can't be called earlier.
        SetBillboardTexture();
    }
    m_TreeBinaryTree = TreeBinaryTreeBuilder::Build(database, m_TerrainPosition, m_TerrainSize, 500);
    PopulateRenderers();
}

TreeRenderer::~TreeRenderer()
{
    // The scene renderers go first, while the LOD group manager and the tree data still exist.
    ClearRenderers();
    CleanupBillboardMeshes();
    // A whole-world tear-down may have destroyed the material already.
    if (m_BillboardMaterial != nullptr && Object::IDToPointer(m_BillboardMaterialID) == m_BillboardMaterial)
        DestroySingleObject(m_BillboardMaterial);
    m_BillboardMaterial = nullptr;
    m_ImposterRenderTexture.reset();
    m_TreeBinaryTree.reset();
    m_LODGroupManager.reset();
    if (m_BillboardProperties != nullptr)
        m_BillboardProperties->Release(kMemShader);
}

void TreeRenderer::SetBillboardTexture()
{
    const Prismel::FastPropertyName mainTex("_MainTex");
    // Either object may be missing, and a fallback shader need not have the property; in those
    // cases nothing is changed.
    if (m_BillboardMaterial != nullptr && m_ImposterRenderTexture != nullptr && m_BillboardMaterial->HasProperty(mainTex))
        m_BillboardMaterial->SetTexture(mainTex, m_ImposterRenderTexture->GetCurrentTexture());
}

// Bundles pointers into the database and the imposter texture, without copying. Replacing the
// imposter texture invalidates the tile pointer, so Render does that before it asks for a source.
TreeBillboardSource TreeRenderer::BillboardSource() const
{
    TreeBillboardSource source;
    source.instances = &m_Database->GetInstances();
    source.prototypes = &m_Database->GetPrototypes();
    source.tiles = &m_ImposterRenderTexture->GetUVRects();
    source.terrainPosition = m_TerrainPosition;
    source.terrainSize = m_TerrainSize;
    // Uses the remembered colour space, which Render brings up to date first.
    source.linear = m_LastColorSpace == kLinearColorSpace;
    return source;
}

namespace TreeRendererLocal
{
namespace
{
Mesh* MakeDynamicMesh()
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kTreeHideFlags);
    // Near billboard meshes are refilled each time they are drawn, so they are marked for frequent
    // updates.
    mesh->MarkDynamic();
    return mesh;
}

// Drawn for this camera only, for this frame, with the renderer's properties.
void RenderMeshIdentityMatrix(Mesh& mesh, Orvane::Material* material, int layer, Camera& camera,
                              const ShaderPropertySheet& properties)
{
    // The identity matrix fits because the billboard vertices already hold world positions.
    MeshIntermediateRenderer* renderer = AddMeshIntermediateRenderer(
        Matrix4x4f::identity, &mesh, PPtr<Orvane::Material>(material), layer, 1, true, 0, &camera);
    if (renderer != nullptr)
        renderer->CopyCustomPropertiesFrom(properties);
}
} // namespace
} // namespace TreeRendererLocal

// Runs one camera's frame: refreshes the scene renderers, walks the trees, then submits far
// batches, near billboards and mesh tree properties. Later steps rely on distances and lists made
// by earlier ones.
void TreeRenderer::Render(Camera& camera, const dynamic_array<Light*>& lights, float treeDistance,
                          float billboardDistance, float crossFadeLength, int, int layer)
{
    if (m_Database == nullptr)
        return;
    // A reload recreates the renderers from the current data, so the pointer updates are needed
    // only when it does not happen.
    if (m_NeedsReload)
    {
        ClearRenderers();
        PopulateRenderers();
        m_NeedsReload = false;
    }
    else
    {
        UpdateWindAssetPointers();
        UpdateBillboardAssetPointers();
        UpdateLegacyMeshPointers();
    }
    RenderLODTrees(camera, layer);
    // The tree renderers have no layer of their own and ask this object for it.
    m_LastLayer = layer;

    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    // The LOD trees were handled above and do not depend on the binary tree; what follows does.
    if (m_TreeBinaryTree == nullptr)
    {
        m_MeshTreeIndices.clear();
        return;
    }
    // When render texture support changes, the imposter texture is rebuilt, and the material has
    // to be pointed at the new one.
    if (GetGraphicsCaps().hasRenderToTexture != m_ImposterRenderTexture->IsSupported())
    {
        m_ImposterRenderTexture = std::make_unique<ImposterRenderTexture>(*m_Database);
        SetBillboardTexture();
    }
    const bool supported = m_ImposterRenderTexture->IsSupported();
    const TreeDrawDistances distances =
        CalculateTreeDrawDistances(treeDistance, billboardDistance, crossFadeLength, supported);

    const Transform* cameraTransform = TreeRendererLocal::TransformOf(camera.GetGameObjectPtr());
    // Position and forward direction come from the camera's transform; without one, the camera's
    // own position and the world z axis serve.
    const Vector3f cameraPosition = cameraTransform != nullptr ? cameraTransform->GetPosition() : camera.GetPosition();
    const Vector3f cameraForward = cameraTransform != nullptr
                                       ? cameraTransform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f))
                                       : Vector3f(0.0f, 0.0f, 1.0f);

    const int colorSpace = GetActiveColorSpace();
    if (colorSpace != m_LastColorSpace)
    {
        m_LastColorSpace = colorSpace;
        // Cached leaf meshes hold colours converted for the old space, so they are dropped. This
        // comes before the copy below because it empties the batch list and resets the leaves'
        // marks.
        CleanupBillboardMeshes();
    }

    // Leaves drawn last frame are marked; those the walk does not draw again lose their mesh.
    dynamic_array<TreeBinaryTree*> previous(m_RenderedBatches, kMemTempAlloc);
    for (TreeBinaryTree* leaf : previous)
        if (leaf->visibility == 1)
            leaf->visibility = -1;
    m_RenderedBatches.clear();
    m_MeshTreeIndices.clear();
    m_BillboardIndices.clear();

    dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    dynamic_array<TreeBinaryTree*> farLeaves(kMemTempAlloc);
    TreeWalkInput input{&instances,      &m_Database->GetPrototypes(),   m_TerrainPosition,
                        m_TerrainSize,   planes,                          cameraPosition,
                        distances.squaredMeshLimit, distances.squaredTreeDistance};
    WalkTreeBinaryTree(m_TreeBinaryTree.get(), input, TreeWalkOutput{&m_MeshTreeIndices, &m_BillboardIndices, &farLeaves});

    const TreeBillboardSource source = BillboardSource();
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    for (TreeBinaryTree* leaf : farLeaves)
    {
        // Sets the mark back to 1, which saves a leaf seen last frame from the clean-up below
        // along with its mesh.
        RenderTreeBatch(*leaf, source, m_RenderedBatches);
        // The order is refreshed even for a reused mesh, as the camera may have moved to another
        // region around the leaf.
        if (leaf->mesh != nullptr && UpdateTreeBatchOrder(*leaf, instances, triangles))
            leaf->mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    }
    for (TreeBinaryTree* leaf : previous)
        if (leaf->visibility == -1)
        {
            leaf->DestroyMesh();
            leaf->visibility = 0;
        }

    // Farthest first, so nearer billboards blend over those behind them. The stable sort keeps
    // trees at equal distance in walk order.
    std::stable_sort(m_BillboardIndices.begin(), m_BillboardIndices.end(), [&](uint32_t a, uint32_t b)
                     { return instances[a].temporaryDistance > instances[b].temporaryDistance; });

    // The tree lights are set before the imposters are updated, so a refresh works with this
    // frame's lights.
    SetTreeLightProperties(GetDefaultPassContext().properties, lights.data(), lights.size(),
                           colorSpace == kLinearColorSpace);

    if (supported && m_ImposterRenderTexture->UpdateImposters(camera))
        SetBillboardTexture();
    // Comes after the imposter update because it reads the imposter's camera matrix and billboard
    // parameters.
    UpdateShaderProps(camera, distances.squaredTreeDistance);

    if (m_BillboardMaterial != nullptr)
        for (TreeBinaryTree* leaf : m_RenderedBatches)
            if (leaf->mesh != nullptr)
                TreeRendererLocal::RenderMeshIdentityMatrix(*leaf->mesh, m_BillboardMaterial, layer, camera,
                                                            *m_BillboardProperties);

    if (supported && !m_BillboardIndices.empty())
    {
        if (m_NearBillboardMesh == nullptr)
            m_NearBillboardMesh = TreeRendererLocal::MakeDynamicMesh();
        // A 16-bit mesh holds a limited number of trees: the list is drawn in chunks of that size.
        const size_t chunk = size_t(TreeBinaryTreeBuilder::kMaxTreesPerMesh);
        dynamic_array<uint32_t> part(kMemTempAlloc);
        for (size_t first = 0; first < m_BillboardIndices.size(); first += chunk)
        {
            // With a chunk of 100 and 250 trees, the near mesh takes 0 to 99, the first extra mesh
            // 100 to 199 and the second 200 to 249. The chunks follow the sorted list, so farther
            // trees are submitted first.
            const size_t last = std::min(m_BillboardIndices.size(), first + chunk);
            part.assign(m_BillboardIndices.begin() + first, m_BillboardIndices.begin() + last);
            Mesh* mesh = first == 0 ? m_NearBillboardMesh : ExtraBillboardMesh(first / chunk - 1);
            GenerateTreeBillboardMesh(*mesh, part, source, true);
            if (m_BillboardMaterial != nullptr)
                TreeRendererLocal::RenderMeshIdentityMatrix(*mesh, m_BillboardMaterial, layer, camera,
                                                            *m_BillboardProperties);
        }
    }

    // Near mesh trees: only those with a scene renderer and still nearer than the mesh limit.
    // Tools and tests may draw with no time manager: the trees sway from time 0.
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? float(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    // b is handed on as the squash factor and stays 1 when there are no imposters to supply it.
    float a = 0.0f, b = 1.0f;
    if (supported)
        m_ImposterRenderTexture->GetBillboardParams(a, b);
    // A tree goes if it has no entry, its entry is -1, or its distance is not below the mesh
    // limit.
    auto dropped = [&](uint32_t i)
    {
        return i >= m_InstanceSceneNodeIndex.size() || m_InstanceSceneNodeIndex[i] == -1 ||
               !(instances[i].temporaryDistance < distances.squaredMeshLimit);
    };
    // Trees are removed from the member list itself, so afterwards it holds only those that
    // passed, still in walk order.
    m_MeshTreeIndices.erase(std::remove_if(m_MeshTreeIndices.begin(), m_MeshTreeIndices.end(), dropped),
                            m_MeshTreeIndices.end());
    const auto& prototypes = m_Database->GetPrototypes();
    for (uint32_t i : m_MeshTreeIndices)
    {
        const TreeInstance& tree = instances[i];
        if (tree.index < 0 || size_t(tree.index) >= prototypes.size() || prototypes[size_t(tree.index)] == nullptr)
            continue;
        const TreeDatabase::Prototype& prototype = *prototypes[size_t(tree.index)];
        const Vector3f w = m_TerrainPosition + Scale(tree.position, m_TerrainSize);
        const Vector3f extent = prototype.bounds.GetExtent();
        // The wind is sampled over a box around the tree's position with the instance's scales,
        // width serving for both x and z.
        const AABB windBox(w, Vector3f(tree.widthScale * extent.x, tree.heightScale * extent.y,
                                       tree.widthScale * extent.z));
        const Vector4f wind = WindManager::GetInstance().ComputeWindForce(windBox);
        const NearTreeProperties properties =
            CalculateNearTreeProperties(tree, prototype, w, distances, wind, time, b, cameraForward);
        ApplyNearTreeProperties(i, properties, layer);
    }
}

void TreeRenderer::UpdateShaderProps(const Camera& camera, float squaredTreeDistance)
{
    // Without imposters the sheet keeps its former contents.
    if (m_ImposterRenderTexture == nullptr || !m_ImposterRenderTexture->IsSupported())
        return;
    float a = 0.0f, b = 0.0f;
    m_ImposterRenderTexture->GetBillboardParams(a, b);
    const Matrix4x4f& m = m_ImposterRenderTexture->GetCameraToWorld();
    const Vector3f right = m.GetAxisX(), up = m.GetAxisY(), front = m.GetAxisZ();
    const Vector3f position = camera.GetPosition();
    ShaderPropertySheet& sheet = *m_BillboardProperties;
    // Old values are cleared first, so the hash at the end reflects only what is set here.
    sheet.Clear(true);
    sheet.ReservePropertyCount(5);
    sheet.SetVector(Prismel::FastPropertyName("_TreeBillboardCameraRight"), Vector4f(right.x, right.y, right.z, 0.0f));
    // The two billboard parameters travel in the spare fourth components: a with the up axis, b
    // with the camera position.
    sheet.SetVector(Prismel::FastPropertyName("_TreeBillboardCameraUp"), Vector4f(up.x, up.y, up.z, a));
    sheet.SetVector(Prismel::FastPropertyName("_TreeBillboardCameraFront"), Vector4f(front.x, front.y, front.z, 0.0f));
    // The axes come from the imposter's camera, but the position is that of the camera being
    // drawn.
    sheet.SetVector(Prismel::FastPropertyName("_TreeBillboardCameraPos"),
                    Vector4f(position.x, position.y, position.z, b));
    sheet.SetVector(Prismel::FastPropertyName("_TreeBillboardDistances"), Vector4f(squaredTreeDistance, 0.0f, 0.0f, 0.0f));
    sheet.ComputeHash();
}

Mesh* TreeRenderer::ExtraBillboardMesh(size_t index)
{
    // Meshes are added until the index exists and are then kept for later frames. A shorter list
    // leaves the surplus unused until CleanupBillboardMeshes destroys them.
    while (m_ExtraBillboardMeshes.size() <= index)
        m_ExtraBillboardMeshes.push_back(TreeRendererLocal::MakeDynamicMesh());
    return m_ExtraBillboardMeshes[index];
}

void TreeRenderer::CleanupBillboardMeshes()
{
    // Also resets the leaves' marks and the near mesh pointer; the extra meshes are known only to
    // this class and are destroyed here.
    CleanupTreeBillboardMeshes(m_RenderedBatches, m_NearBillboardMesh);
    for (Mesh* mesh : m_ExtraBillboardMeshes)
        DestroySingleObject(mesh);
    m_ExtraBillboardMeshes.clear();
}

void TreeRenderer::ReloadTrees()
{
    ReloadTrees(500);
}
