#pragma once
// The drawing of one terrain's trees for one camera: the distance limits a frame works with, the
// frame's walk of the binary tree of legacy trees (which trees are meshes, which single
// billboards, which leaves cached billboard batches), the billboard meshes, the near trees' bend,
// tint and fade, the light arrays the tree shaders read, and the `TreeRenderer` that ties them
// together per terrain and camera.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Terrain/SpeedTreeWind.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class ImposterRenderTexture;
class LegacyTreeInstanceRenderer;
class Light;
class Mesh;
class Plane;
class BillboardAsset;
class LODGroupManager;
class ShaderPropertySheet;
class SpeedTreeWindAsset;
struct SpeedTreeLocalWind;
namespace Orvane
{
class Material;
}

// The limits of one frame: trees nearer than the mesh limit are meshes, those up to the tree
// distance billboards, and the rest are not drawn. All tests compare squared horizontal distances.
struct TreeDrawDistances
{
    float treeDistance = 0.0f;
    float billboardDistance = 0.0f;
    float crossFadeLength = 0.0f;
    float meshLimit = 0.0f;
    float squaredMeshLimit = 0.0f;
    float squaredTreeDistance = 0.0f;
};

// Without imposters there are no billboards: meshes are drawn up to the billboard distance and
// nothing beyond, with no cross-fade. With them the billboard distance is at most the tree
// distance and the cross-fade fits between the two.
TreeDrawDistances CalculateTreeDrawDistances(float treeDistance, float billboardDistance, float crossFadeLength,
                                             bool impostersSupported);

// How far a near tree has faded in as a mesh: 1 up to the billboard distance, falling smoothly to
// 0 at the mesh limit.
float CalculateTreeCrossFade(const TreeDrawDistances& distances, float squaredDistance);

// ---- The binary tree walk ----

// Where the walk puts the frame's legacy trees: instance indices of near trees to draw as meshes
// and of single billboards (each with its squared horizontal distance in temporaryDistance), and
// the far leaves drawn as one batch each, in traversal order.
struct TreeWalkOutput
{
    dynamic_array<uint32_t>* meshTrees;
    dynamic_array<uint32_t>* billboards;
    dynamic_array<TreeBinaryTree*>* batches;
};

// What the walk reads: the instances (their temporaryDistance is written), the prepared
// prototypes, the terrain's place and size, the camera's six frustum planes and position.
struct TreeWalkInput
{
    dynamic_array<TreeInstance>* instances;
    const TreeBinaryTreeBuilder::Prototypes* prototypes;
    Vector3f terrainPosition;
    Vector3f terrainSize;
    const Plane* planes;
    Vector3f camera;
    float squaredMeshLimit;
    float squaredTreeDistance;
};

// The squared distance in the x-z plane from the point to the box (0 inside its footprint).
float TreeSquaredHorizontalDistance(const MinMaxAABB& bounds, const Vector3f& point);
// Which of the nine regions around a leaf's footprint the camera is in: x part 0 (left of it),
// 1 (over it) or 2 (right of it), plus z part 6 (before it), 3 (over it) or 0 (beyond it).
int TreeBatchRegion(const MinMaxAABB& bounds, const Vector3f& camera);
// The frame's walk from the node: subtrees beyond the tree distance are skipped, the far side of
// an inner node's plane is visited first, near leaves are classified tree by tree, far leaves in
// the frustum are batched with their region recorded in currentDirection.
void WalkTreeBinaryTree(TreeBinaryTree* node, TreeWalkInput& input, const TreeWalkOutput& output);

// ---- Billboard meshes ----

// One billboard corner: 32 bytes, channels position, colour, uv0 and uv1 in this order.
struct TreeBillboardVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
};
static_assert(sizeof(TreeBillboardVertex) == 32, "a billboard vertex is 32 bytes");

// The tree's tint, color x lightmapColor per channel; in linear colour space r, g and b are
// converted from gamma.
ColorRGBA32 TreeBillboardColor(const TreeInstance& tree, bool linear);
// The four corners of one tree's billboard (corners 0 and 1 the tile's lower edge, 2 and 3 its
// upper one), tile the prototype's strip in the imposter atlas (x and width as u).
void WriteTreeBillboardVertices(TreeBillboardVertex* corners, const Vector3f& worldPosition, const TreeInstance& tree,
                                const TreeDatabase::Prototype& prototype, float tileLeft, float tileRight, bool linear);
// The box a tree's billboard may cover: centred over its place by the visible height, as wide
// and as high as the prototype's tree.
MinMaxAABB TreeBillboardBounds(const Vector3f& worldPosition, const TreeInstance& tree,
                               const TreeDatabase::Prototype& prototype);
// The triangles of the leaf's trees, farthest from the camera first: trees sorted by their
// normalized place along the region's direction, list order when the camera is over the leaf
// (region 4). Written only when the region changed since the last order (sortedDirection);
// false when the order already holds.
bool UpdateTreeBatchOrder(TreeBinaryTree& leaf, const dynamic_array<TreeInstance>& instances,
                          dynamic_array<uint16_t>& triangles);

// What a billboard mesh is made of: the instances, the prepared prototypes, each prototype's
// strip in the imposter atlas (x and width as u), the terrain's place and size, and whether the
// project draws in linear colour space.
struct TreeBillboardSource
{
    const dynamic_array<TreeInstance>* instances;
    const TreeBinaryTreeBuilder::Prototypes* prototypes;
    const std::vector<Rectf>* tiles;
    Vector3f terrainPosition;
    Vector3f terrainSize;
    bool linear;
};

// Four corners per listed tree (at most a 16-bit mesh's worth), the bounds set to the union of
// the trees' billboard boxes, and, when asked, the triangles in list order as sub-mesh 0.
// Trees whose index or prototype is out of range are left out.
void GenerateTreeBillboardMesh(Mesh& mesh, const dynamic_array<uint32_t>& indices, const TreeBillboardSource& source,
                               bool writeTriangles);
// A far leaf drawn this frame: a leaf without a cached mesh gets one ("tree billboard", its
// triangle order to be written); the leaf is marked drawn and appended to the frame's batches.
void RenderTreeBatch(TreeBinaryTree& leaf, const TreeBillboardSource& source, dynamic_array<TreeBinaryTree*>& batches);
// Every cached leaf mesh of the batches and the near-billboard mesh destroyed; the list emptied.
void CleanupTreeBillboardMeshes(dynamic_array<TreeBinaryTree*>& batches, Mesh*& nearBillboardMesh);

// ---- Near mesh trees ----

// The prototype's bounds scaled by the tree's width and height, placed at `at`; an empty box at
// `at` for a tree whose prototype is gone.
AABB TreeBounds(const TreeBinaryTreeBuilder::Prototypes& prototypes, const TreeInstance& tree, const Vector3f& at);

// What one near mesh tree's renderer is given each frame.
struct NearTreeProperties
{
    Matrix4x4f bend;       // "_TerrainEngineBendTree": the wind bend after the noise sway
    ColorRGBAf color;      // "_TreeInstanceColor", a gamma-space colour
    Vector4f scale;        // "_TreeInstanceScale"
    Vector4f squashPlane;  // "_SquashPlaneNormal": the camera's forward and the squash offset
    float squashAmount;    // "_SquashAmount": 0.04 when faded out, 1 when fully in
    Vector4f wind;         // "_Wind": the zones' force and turbulence at the tree
    bool fullyFadedIn;     // only then does the mesh cast and receive shadows
};

// The tree's bend, tint and squash for the frame: fade from its squared horizontal distance,
// the wind at its box, noise from its place and the time t, squash factor b from the atlas.
NearTreeProperties CalculateNearTreeProperties(const TreeInstance& tree, const TreeDatabase::Prototype& prototype,
                                               const Vector3f& worldPosition, const TreeDrawDistances& distances,
                                               const Vector4f& wind, float time, float squash,
                                               const Vector3f& cameraForward);
// The six properties written onto the renderer's own sheet, its hash recomputed.
void WriteNearTreeProperties(ShaderPropertySheet& sheet, const NearTreeProperties& properties);

// ---- Lights ----

// The first four lights' directions (towards the light) and final colours into the sheet; the
// colours of the slots left over are zero and their directions keep what they held.
void SetTreeLightProperties(ShaderPropertySheet& sheet, const Light* const* lights, size_t count, bool linear);

// ---- The renderer ----

// The trees of one terrain as one camera sees them. Inert (draws nothing) when no prepared
// prototype was usable at construction.
class TreeRenderer
{
public:
    // The shared wind of one LOD-group tree whose prototype has a wind asset: ticked once a
    // frame however many of its renderers are visible, and handed to all of them through
    // reference-counted sheets.
    struct LODTreeInstanceData
    {
        enum : uint16_t
        {
            kTickedThisFrame = 1,
            kWindActive = 2,
        };
        uint16_t flags = 0;
        uint16_t prototypeIndex = 0;
        AABB bounds = AABB::zero;
        SpeedTreeWindAsset* windAsset = nullptr;
        SpeedTreeLocalWind* localWind = nullptr;
        SpeedTreeWindTimes windTimes;
        ShaderPropertySheet* meshWindProperties = nullptr;
        ShaderPropertySheet* billboardWindProperties = nullptr;

        // A sheet that holds nothing yet gets the wind set it is refilled with each frame.
        void PrepareWindProperties();
        void ReleaseWindProperties();
    };
    // One distinct mesh renderer of an LOD-group prototype: where it sits in the prefab and the
    // levels it belongs to.
    struct RendererLODInfo
    {
        int rendererID = 0;
        Matrix4x4f localMatrix;
        uint32_t lodMask = 0;
    };
    // What the scene renderers need of one prepared prototype, resolved once per population.
    struct PrototypeInfo
    {
        Mesh* legacyMesh = nullptr;
        std::vector<RendererLODInfo> renderers;
        PPtr<SpeedTreeWindAsset> windAssetID;
        SpeedTreeWindAsset* windAsset = nullptr;
        PPtr<BillboardAsset> billboardAssetID;
        BillboardAsset* billboardAsset = nullptr;
    };
    struct WindProperties
    {
        ShaderPropertySheet* properties = nullptr;
        bool windActive = false;
        float firstOscillationTime = 0.0f;
    };

    TreeRenderer(TreeDatabase& database, const Vector3f& position);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // One frame for the camera: tree distance T, billboard distance B, cross-fade F. The lights
    // are the directional ones that light the terrain's layer.
    void Render(Camera& camera, const dynamic_array<Light*>& lights, float treeDistance, float billboardDistance,
                float crossFadeLength, int maximumFullLODCount, int layer);
    void UpdateShaderProps(const Camera& camera, float squaredTreeDistance);
    void CleanupBillboardMeshes();

    // The scene renderers of the trees: built from the database, dropped, rebuilt on the next
    // frame after trees were removed or reloaded.
    void PopulateRenderers();
    void ClearRenderers();
    // The database's last instance joins the binary tree (rebuilt when its leaf is full).
    void InjectTree();
    // The binary tree rebuilt from the database; the scene renderers on the next frame.
    void ReloadTrees(int maxTreesPerLeaf);
    void ReloadTrees();
    // One instance's scales changed: its renderer is re-placed and hidden at a zero scale. An
    // index without a renderer (or stale) does nothing.
    void TreeUpdated(int instance);
    // The terrain's light probes for its trees, (-1, 0) when it has none: re-anchors the
    // renderers that use probes when either value changed.
    void UpdateProbeIndex(int probeSetOffset, int probeCount);
    int GetProbeSetOffset() const { return m_ProbeSetOffset; }
    int GetProbeSetCount() const { return m_ProbeSetCount; }
    // The frame's near mesh trees for the camera's culling, after Render chose them.
    void CollectTreeRenderers(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& boxes);
    // The LOD-group trees' renderers, selected per frame by the renderer's own LOD manager.
    void InitializePrototypeInfos();
    void CreateLODRenderersForTree(int instance);
    // The frame's LOD selection settings from the global manager, and the layer for the nodes.
    void RenderLODTrees(const Camera& camera, int layer);
    // After culling: each visible LOD or billboard tree renderer takes its tree's wind, once.
    static void WillRenderTrees(const int* visible, int visibleCount, const SceneNode* nodes, size_t nodeCount,
                                uint8_t* processed);
    // Assets replaced under the prototypes (a reload in a tool) reach the renderers.
    void UpdateWindAssetPointers();
    void UpdateBillboardAssetPointers();
    void UpdateLegacyMeshPointers();
    LODGroupManager* GetTreeLODGroupManager() const { return m_LODGroupManager.get(); }
    const dynamic_array<SceneNode>& GetLODSceneNodes() const { return m_LODSceneNodes; }
    const dynamic_array<AABB>& GetLODBounds() const { return m_LODBounds; }
    const std::vector<PrototypeInfo>& GetPrototypeInfos() const { return m_PrototypeInfos; }
    // The wind sheet of record k for the tree's mesh or billboard renderers; nothing for k < 0
    // or a record without a wind asset.
    WindProperties ComputeWindProperties(int k, bool billboard);
    // A new LOD-instance record with the prepared sheets the tree's levels need; its index.
    int AppendLODTreeInstance(int prototypeIndex, const AABB& worldBounds, SpeedTreeWindAsset* windAsset,
                              bool meshSheet, bool billboardSheet);
    const dynamic_array<LODTreeInstanceData>& GetLODTreeInstances() const { return m_LODTreeInstances; }
    // Tests: how often a tree's wind was ticked.
    uint64_t GetWindTickCount() const { return m_WindTickCount; }

    bool IsInert() const { return m_Database == nullptr; }
    TreeDatabase* GetDatabase() const { return m_Database; }
    TreeBinaryTree* GetBinaryTree() const { return m_TreeBinaryTree.get(); }
    ImposterRenderTexture* GetImposterRenderTexture() const { return m_ImposterRenderTexture.get(); }
    Orvane::Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const ShaderPropertySheet& GetBillboardProperties() const { return *m_BillboardProperties; }
    Mesh* GetNearBillboardMesh() const { return m_NearBillboardMesh; }
    const dynamic_array<Mesh*>& GetExtraBillboardMeshes() const { return m_ExtraBillboardMeshes; }
    const dynamic_array<uint32_t>& GetMeshTreeIndices() const { return m_MeshTreeIndices; }
    const dynamic_array<TreeBinaryTree*>& GetRenderedBatches() const { return m_RenderedBatches; }
    const dynamic_array<uint32_t>& GetBillboardIndices() const { return m_BillboardIndices; }
    int GetLastLayer() const { return m_LastLayer; }
    const dynamic_array<SceneNode>& GetLegacySceneNodes() const { return m_LegacySceneNodes; }
    const dynamic_array<AABB>& GetLegacyBounds() const { return m_LegacyBounds; }
    const dynamic_array<int>& GetInstanceSceneNodeIndex() const { return m_InstanceSceneNodeIndex; }

private:
    TreeBillboardSource BillboardSource() const;
    void SetBillboardTexture();
    // The near billboards past the first 16-bit mesh's worth are drawn from meshes of their own.
    Mesh* ExtraBillboardMesh(size_t index);
    // The near tree's scene renderer gets its frame's properties, shadows and layer.
    void ApplyNearTreeProperties(uint32_t instance, const NearTreeProperties& properties, int layer);
    // The prototype's mesh when it is a usable mesh tree whose mesh resolves, else null.
    Mesh* LegacyMesh(const TreeInstance& tree) const;
    void CreateMeshTreeRendererForTree(int instance);

    TreeDatabase* m_Database = nullptr;
    Orvane::Material* m_BillboardMaterial = nullptr;
    int m_BillboardMaterialID = 0;
    ShaderPropertySheet* m_BillboardProperties = nullptr;
    Vector3f m_TerrainSize = Vector3f(0.0f, 0.0f, 0.0f);
    int m_LastLayer = -1;
    Vector3f m_TerrainPosition = Vector3f(0.0f, 0.0f, 0.0f);
    std::unique_ptr<TreeBinaryTree> m_TreeBinaryTree;
    Mesh* m_NearBillboardMesh = nullptr;
    dynamic_array<Mesh*> m_ExtraBillboardMeshes = dynamic_array<Mesh*>(kMemTerrain);
    dynamic_array<uint32_t> m_MeshTreeIndices;
    dynamic_array<TreeBinaryTree*> m_RenderedBatches;
    // The frame's single billboards, farthest first; kept for the next frame's tests and tools.
    dynamic_array<uint32_t> m_BillboardIndices;
    std::unique_ptr<ImposterRenderTexture> m_ImposterRenderTexture;
    int m_LastColorSpace;
    bool m_NeedsReload = false;
    dynamic_array<int> m_InstanceSceneNodeIndex;
    // One node and world box per legacy mesh tree's renderer, which the tree renderer owns.
    dynamic_array<SceneNode> m_LegacySceneNodes = dynamic_array<SceneNode>(kMemTerrain);
    dynamic_array<AABB> m_LegacyBounds = dynamic_array<AABB>(kMemTerrain);
    int m_ProbeSetOffset = -1;
    int m_ProbeSetCount = 0;
    dynamic_array<LODTreeInstanceData> m_LODTreeInstances = dynamic_array<LODTreeInstanceData>(kMemTerrain);
    uint64_t m_WindTickCount = 0;
    std::vector<PrototypeInfo> m_PrototypeInfos;
    std::unique_ptr<LODGroupManager> m_LODGroupManager;
    dynamic_array<SceneNode> m_LODSceneNodes = dynamic_array<SceneNode>(kMemTerrain);
    dynamic_array<AABB> m_LODBounds = dynamic_array<AABB>(kMemTerrain);
};
