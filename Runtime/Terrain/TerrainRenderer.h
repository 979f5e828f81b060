#pragma once
// TerrainRenderer: draws the height surface of one terrain for one camera. It keeps a complete
// quadtree of 17 x 17 vertex patches over the heightmap (level 0 finest, the root covering the
// whole terrain), chooses each frame which patches to draw from their screen-space height error,
// keeps neighbouring patches, also across terrain borders, within one level of each other, and
// hands every drawn patch to the camera as a one-frame node renderer. Patch meshes persist while
// a patch stays drawn; vertex buffers are recycled first in, first out.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class Heightmap;
class Matrix4x4f;
class MeshVertexFormat;
class Transform;
namespace Orvane
{
class Material;
}

struct QuadTreeNode
{
    enum State : int
    {
        kCovered = 0, // a coarser ancestor is drawn
        kSplit = 1,   // the children decide
        kDrawn = 2,
    };
    enum Flags : uint8_t
    {
        kNear = 1, // inside the base-map distance: drawn with the splat materials
        kVerticesDirty = 2,
        kIndicesDirty = 4,
    };

    GfxBuffer* indexBuffer = nullptr;  // shared by the renderer's nodes of one edge mask
    GfxBuffer* vertexBuffer = nullptr; // owned while the node has a mesh
    int vertexStride = 0;
    DrawBuffersRange drawRange;
    AABB localBounds;
    int edgeMask = 0;
    float maxHeightError = 0.0f;
    int state = kCovered;
    int meshState = kCovered;
    int x = 0, y = 0, level = 0;
    AABB worldBounds;
    uint8_t flags = 0;
};

class TerrainRenderer
{
public:
    static constexpr int kPatchVertexCount = TerrainIndexGenerator::kPatchVertexCount;

    explicit TerrainRenderer(TerrainData* data, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f));
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
    {
        m_LeftNeighbor = left;
        m_TopNeighbor = top;
        m_RightNeighbor = right;
        m_BottomNeighbor = bottom;
    }
    // Null when the asset was destroyed.
    TerrainData* GetTerrainData() const { return m_TerrainData; }

    // Level choice for the camera: its position, near plane, field of view and pixel height.
    void RenderStep1(const Camera& camera, int maximumLOD, float pixelError, float baseMapDistance);
    void RenderStep1(const Vector3f& cameraPosition, float nearPlane, float fovDegrees, float pixelHeight,
                     int maximumLOD, float pixelError, float baseMapDistance);
    // One-level transitions, also against the neighbours' fresh choices.
    void RenderStep2();
    // Hands the drawn patches to the camera: near ones once per splat material, far ones with the
    // base-map material.
    void RenderStep3(Camera* camera, int layer, bool castShadows, int probeUsage, Transform* probeAnchor,
                     const dynamic_array<Orvane::Material*>& splatMaterials, Orvane::Material* baseMapMaterial);

    QuadTreeNode* GetNode(int x, int y, int level);
    QuadTreeNode* GetNodeAndRenderer(int x, int y, int level, TerrainRenderer*& renderer);
    // Direction 0 -x, 1 +x, 2 +z, 3 -z.
    QuadTreeNode* FindNeighbor(const QuadTreeNode& node, int direction);
    QuadTreeNode* FindNeighborAndRenderer(const QuadTreeNode& node, int direction, TerrainRenderer*& renderer);
    QuadTreeNode* FindChild(const QuadTreeNode& node, int k);
    int CalculateEdgeMask(const QuadTreeNode& node);

    void ReloadAll();
    void ReloadPrecomputedError();
    void ReloadBounds();
    void UnloadFromGfxDevice();
    void ReloadToGfxDevice() {}

    // Patch geometry.
    GfxBuffer* GetPatchIndexBuffer(int mask, uint32_t* indexCount = nullptr);
    GfxBuffer* GetPatchVertexStream(int x, int y, int level, int& stride, int* vertexCount = nullptr);
    void ReclaimPatchVertexBuffer(GfxBuffer* buffer);
    MeshVertexFormat* GetPatchMeshVertexFormat();
    static void BuildPatchMeshStreams(StreamInfo& stream, VertexChannelsInfo& channels);

    void SetLightmapIndex(uint16_t index, int type) { m_LightmapIndices[type & 1] = index; }
    void SetLightmapST(const Vector4f& scaleOffset, int type) { m_LightmapST[type & 1] = scaleOffset; }
    uint16_t GetLightmapIndex(int type) const { return m_LightmapIndices[type & 1]; }
    const Vector4f& GetLightmapST(int type) const { return m_LightmapST[type & 1]; }

    const dynamic_array<QuadTreeNode>& GetNodes() const { return m_Nodes; }
    dynamic_array<QuadTreeNode>& GetNodes() { return m_Nodes; }
    int GetLevels() const { return m_Levels; }
    int GetFinestLevel() const { return m_FinestLevel; }
    float GetDistanceFactor() const { return m_DistanceFactor; }
    const Vector3f& GetPosition() const { return m_Position; }
    size_t GetFreeVertexBufferCount() const { return m_FreeVertexBuffers.size(); }
    GfxBuffer* GetFreeVertexBuffer(size_t i) const { return m_FreeVertexBuffers[i]; }

    // Read by the heightmap to sample across terrain borders; not owned.
    TerrainRenderer* m_TopNeighbor = nullptr;    // +z
    TerrainRenderer* m_RightNeighbor = nullptr;  // +x
    TerrainRenderer* m_BottomNeighbor = nullptr; // -z
    TerrainRenderer* m_LeftNeighbor = nullptr;   // -x

private:
    struct RenderParameters
    {
        Camera* camera; // null: the renderer scene's list, drawn by every camera
        int layer;
        bool castShadows;
        int probeUsage;
        Transform* probeAnchor;
        const dynamic_array<Orvane::Material*>* splatMaterials;
        Orvane::Material* baseMapMaterial;
    };

    void RebuildNodes();
    void CleanupMeshes();
    void RecursiveCalculateLod(QuadTreeNode& node);
    void MarkChildVisibilityRecurse(const QuadTreeNode& node, int state);
    void EnforceLodTransitions(QuadTreeNode& node);
    void ForceSplitParent(QuadTreeNode& node);
    void SetDrawnWithNearFlag(QuadTreeNode& node);
    void RecursiveRenderMeshes(QuadTreeNode& node, const Heightmap& heightmap, const RenderParameters& parameters);
    void RecursiveRemoveMeshes(QuadTreeNode& node);
    void BuildRenderer(QuadTreeNode& node, bool rebuildVertices, int edgeMask, const Heightmap& heightmap);
    void CreateQuadTreeNodeRenderer(QuadTreeNode& node, const Matrix4x4f& matrix, Orvane::Material* material,
                                    const RenderParameters& parameters);
    void RemoveMesh(QuadTreeNode& node);
    QuadTreeNode& Root() { return m_Nodes[m_Nodes.size() - 1]; }
    void DeleteDeviceBuffers();

    Vector3f m_Scale{1.0f, 1.0f, 1.0f};
    dynamic_array<QuadTreeNode> m_Nodes = dynamic_array<QuadTreeNode>(kMemTerrain);
    int m_Levels = 0;
    Vector3f m_Position{0.0f, 0.0f, 0.0f};
    Vector3f m_CameraPosition{0.0f, 0.0f, 0.0f};
    int m_FinestLevel = 0;
    float m_DistanceFactor = 0.0f;
    float m_BaseMapDistanceSqr = 0.0f;
    PPtr<TerrainData> m_TerrainData;
    Vector4f m_LightmapST[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    uint16_t m_LightmapIndices[2] = {0xFFFF, 0xFFFF};
    dynamic_array<GfxBuffer*> m_FreeVertexBuffers = dynamic_array<GfxBuffer*>(kMemTerrain);
    struct PatchIndexBuffer
    {
        uint32_t indexCount = 0;
        GfxBuffer* buffer = nullptr;
    };
    PatchIndexBuffer m_IndexBuffers[TerrainIndexGenerator::kMaskCount];
    StreamInfo m_PatchStream;
    VertexChannelsInfo m_PatchChannels;
    MeshVertexFormat* m_PatchVertexFormat = nullptr;
};
