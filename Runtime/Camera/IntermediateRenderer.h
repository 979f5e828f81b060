#pragma once
// One-frame renderers: a mesh a script draws for this frame, or one UI batch of a canvas a
// camera renders. They are culled and drawn like component renderers through renderer lists
// 2 (for all cameras, the renderer scene's list) and 3 (one camera's own list), and deleted
// when their list is cleared. The asset they draw from (a mesh, a canvas) keeps them in an
// intrusive users list, so that its death only empties them: they stay valid, drawing
// nothing, until their list is cleared.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Camera;
class IntermediateRenderer;
class Mesh;
class MemoryPool;
namespace UI
{
class Canvas;
}

enum IntermediateNotify : int
{
    kImNotifyAssetDeleted = 0,
    kImNotifyBoundsChanged = 1,
};

// Links a renderer into its asset's users list.
struct IntermediateUserNode
{
    IntermediateUserNode* prev = nullptr;
    IntermediateUserNode* next = nullptr;
    IntermediateRenderer* owner = nullptr;

    bool IsInList() const { return prev != nullptr; }
    void Unlink();
};

// The one-frame renderers that draw from an asset's data; kept inside the asset.
class IntermediateUsers
{
public:
    IntermediateUsers();
    ~IntermediateUsers();
    IntermediateUsers(const IntermediateUsers&) = delete;
    IntermediateUsers& operator=(const IntermediateUsers&) = delete;

    void Add(IntermediateUserNode& node);
    // kImNotifyBoundsChanged tells every user OnAssetBoundsChanged, kImNotifyAssetDeleted
    // OnAssetDeleted; other kinds do nothing.
    void Notify(int kind);
    // Notify, then unlink every user: none of them touches the asset again.
    void NotifyAndClear(int kind);
    size_t GetCount() const;
    bool IsEmpty() const { return m_Head.next == &m_Head; }

private:
    // Sentinel of a circular list: empty when it points at itself.
    IntermediateUserNode m_Head;
};

class IntermediateRenderer : public BaseRenderer
{
public:
    static constexpr uint8_t kRendererType = 10;

    IntermediateRenderer();
    ~IntermediateRenderer() override;

    // Places the renderer for this frame: a layer above 31 becomes 0; always flagged visible.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Orvane::Material> material, int layer,
                    int castShadows, bool receiveShadows);

    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Orvane::Material> GetMaterial(int) const override { return m_Material; }
    // The placement is given once, by Initialize.
    void UpdateTransformInfo() override {}

    // 1 shifted by the layer; 0 for a layer of 32 or more.
    virtual uint32_t GetLayerMask() const;
    virtual Mesh* GetMesh() const { return nullptr; }
    Mesh* GetMeshUsedForRendering() const override { return GetMesh(); }
    virtual void OnAssetDeleted() = 0;
    virtual void OnAssetBoundsChanged() {}
    virtual void UpdateAABB() {}

    // Makes the renderer's sheet hold source's values (copying only when they differ) and
    // points the renderer's custom properties at it.
    void CopyCustomPropertiesFrom(const ShaderPropertySheet& source);
    // A sheet shared with anybody else is replaced by a private copy.
    void UnshareProperties();
    ShaderPropertySheet* GetPropertySheet() const { return m_Properties; }
    // Sorting layer value + 32768 high, sorting order + 32768 low.
    void SetSortingKey(uint32_t key) { m_SortingKey = key; }

protected:
    // The sub-mesh with the renderer's custom properties (copied, or shared with the renderers
    // that hold the same sheet); nothing without a mesh.
    void RenderMesh(Mesh* mesh, int subMeshIndex, const ChannelAssigns& channels, bool sharedProperties = false);
    // A node whose draw asks the renderer's Render for the node's subset; none without a mesh.
    void AddMeshAsRenderNode(Mesh* mesh, RenderNodeQueue& queue, int a, int b, int tagID);

    IntermediateUserNode m_UserNode;
    PPtr<Orvane::Material> m_Material;
    ShaderPropertySheet* m_Properties = nullptr;
    int m_Layer = 0;
};

class MeshIntermediateRenderer final : public IntermediateRenderer
{
public:
    // From the class's pool.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    MeshIntermediateRenderer() = default;
    // Links into the mesh's users and clamps a sub-mesh index outside the mesh's to 0; without
    // a mesh the index is kept as given.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Orvane::Material> material,
                    int layer, int castShadows, bool receiveShadows, int subMeshIndex);

    // Draws the sub-mesh whatever subset is asked for; nothing without a mesh.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // Without a mesh no node is added.
    void AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID) override;
    bool AllowsBatching() const override { return m_Mesh != nullptr; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }
    Mesh* GetMesh() const override { return m_Mesh; }
    void OnAssetDeleted() override { m_Mesh = nullptr; }

    int GetSubMeshIndex() const { return m_SubMeshIndex; }

private:
    Mesh* m_Mesh = nullptr;
    int m_SubMeshIndex = 0;
};

class CanvasBatchIntermediateRenderer final : public IntermediateRenderer
{
public:
    struct InternalSubBatch
    {
        DrawBuffersRange range;
        // One reference held while the renderer lives; may be null.
        ShaderPropertySheet* properties = nullptr;
    };

    static void* operator new(size_t size);
    static void operator delete(void* block);

    CanvasBatchIntermediateRenderer() = default;
    ~CanvasBatchIntermediateRenderer() override;
    // With a canvas, links into the canvas's users.
    void Initialize(UI::Canvas* canvas, GfxBuffer* vertexBuffer, VertexDeclaration* vertexDeclaration,
                    uint32_t vertexStride, GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                    uint16_t distanceSortPriority, const AABB& localBounds, PPtr<Orvane::Material> material, int layer,
                    int castShadows, bool receiveShadows);
    void AddSubBatch(const DrawBuffersRange& range, const ShaderPropertySheet* properties);

    // One draw per sub-batch, in order.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetDistanceSortPriority() const override { return m_DistanceSortPriority; }
    // The canvas's buffers went away: nothing more is drawn from them.
    void OnAssetDeleted() override;

    const dynamic_array<InternalSubBatch>& GetSubBatches() const { return m_SubBatches; }
    uint32_t GetVertexStride() const { return m_VertexStride; }
    GfxBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
    GfxBuffer* GetIndexBuffer() const { return m_IndexBuffer; }

private:
    void ReleaseSubBatches();

    uint16_t m_DistanceSortPriority = 0;
    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_IndexBuffer = nullptr;
    uint32_t m_VertexStride = 0;
    VertexDeclaration* m_VertexDeclaration = nullptr;
    dynamic_array<InternalSubBatch> m_SubBatches;
};

// A list of one-frame renderers as culling reads it (scene nodes and bounds, parallel); owns
// the renderers its nodes point to.
class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    ~IntermediateRenderers() { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    void Add(IntermediateRenderer* renderer);
    // Deletes the renderers from first on and shrinks the list to first.
    void Clear(size_t first = 0);
    const dynamic_array<SceneNode>& GetSceneNodes() const { return m_SceneNodes; }
    const dynamic_array<AABB>& GetBoundingBoxes() const { return m_BoundingBoxes; }
    size_t size() const { return m_SceneNodes.size(); }
    bool empty() const { return m_SceneNodes.empty(); }
    IntermediateRenderer& operator[](size_t i) const
    {
        return *static_cast<IntermediateRenderer*>(m_SceneNodes[i].renderer);
    }
    RendererCullData GetCullData() const
    {
        return RendererCullData{m_BoundingBoxes.data(), m_SceneNodes.data(), static_cast<int>(m_SceneNodes.size())};
    }

private:
    dynamic_array<SceneNode> m_SceneNodes;
    dynamic_array<AABB> m_BoundingBoxes;
};

// Registers in camera's own list, or for all cameras in the renderer scene's without one.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera);
// The mesh's local bounds (a zero box without a mesh).
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      PPtr<Orvane::Material> material, int layer, int castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera);
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds,
                                                      PPtr<Orvane::Material> material, int layer, int castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera);
// With no sub-batches yet: the canvas adds them.
CanvasBatchIntermediateRenderer*
AddCanvasIntermediateRenderer(UI::Canvas* canvas, GfxBuffer* vertexBuffer, VertexDeclaration* vertexDeclaration,
                              uint32_t vertexStride, GfxBuffer* indexBuffer, const Matrix4x4f& matrix,
                              uint16_t distanceSortPriority, const AABB& localBounds, PPtr<Orvane::Material> material,
                              int layer, int castShadows, bool receiveShadows, Camera* camera);

// The two classes' pools: made by the run-time start-up (or on first use) and freed by its
// clean-up.
void StaticInitializeIntermediateRendererPools();
void StaticDestroyIntermediateRendererPools();
