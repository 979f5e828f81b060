#pragma once
// MeshRenderer: the renderer that draws a mesh, one sub-mesh per material. Its mesh comes from
// the game object's mesh filter; it listens to that mesh as a user, so edits and deletion of the
// mesh reach its bounds. Each frame it either queues a render node that holds references to the
// mesh's shared data, or draws the mesh directly. A statically batched renderer draws ranges of
// a combined mesh through its subset indices.
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
class AABB;

class MeshRenderer : public Renderer
{
    ORVANE_DECLARE_OBJECT(MeshRenderer, Renderer, 23, "MeshRenderer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    MeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void UpdateLocalAABB() override;

    // ---- The mesh ----
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // The resolved mesh; null without one or once it was deleted.
    Mesh* GetMeshUsedForRendering() const override { return m_CachedMesh; }
    void SetAdditionalVertexStreams(Mesh* mesh);
    Mesh* GetAdditionalVertexStreams() const override;
    // Set while another component drives this renderer's per-renderer properties.
    void SetDisallowBatching(bool disallow) { m_DisallowBatching = disallow; }
    void UpdateCachedMesh();
    // The mesh's box, or for a statically batched renderer the union of its sub-mesh boxes.
    static void CalculateLocalAABB(AABB& out, const Renderer& renderer, const Mesh& mesh);

    // ---- Drawing ----
    bool AllowsBatching() const override { return !m_DisallowBatching; }
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    // -1 without a mesh; else the new node's index.
    void AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID) override;
    int GetStaticBatchIndex() const override { return GetMeshStaticBatchIndex(); }
    int GetMeshStaticBatchIndex() const;
    uint32_t GetMeshIDSmall() const override;
    // The node's index from the last AddAsRenderNode (-1 when none was made).
    int GetLastNodeIndex() const { return m_LastNodeIndex; }

    // The mesh messages the renderer hears as a user of its mesh.
    void DidModifyMesh();
    void DidDeleteMesh() { m_CachedMesh = nullptr; }

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ListNode<Object> m_MeshNode;
    Mesh* m_CachedMesh = nullptr;
    PPtr<Mesh> m_Mesh;
    PPtr<Mesh> m_AdditionalVertexStreams;
    bool m_DisallowBatching = false;
    int m_LastNodeIndex = -1;
};

void RegisterClass_MeshRenderer();
