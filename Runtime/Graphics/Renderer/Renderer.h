#pragma once
// Renderer: the abstract component every drawable component derives from. It is a component
// of its game object and a renderable of the render loop at once, and owns what all renderers
// share: the enabled switch, the material slots and their sub-mesh mapping, the static-batch
// root, the per-renderer shader properties, the sorting layer and order, the lightmap and
// probe settings, its node in the renderer scene and the cached world transform and bounds.
//
// Joining the renderer scene is deferred: enabling, becoming visible, activation and loading
// only queue the renderer, and the next UpdateAllRenderersInternal adds it and writes its node.
// Leaving is immediate. All of it runs on the main thread.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>
#include <string>
#include <vector>

class LODGroup;
class Transform;
class Matrix4x4f;

class Renderer : public Orvane::Component, public BaseRenderer
{
    ORVANE_DECLARE_OBJECT(Renderer, Orvane::Component, 25, "Renderer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum RendererType : uint8_t
    {
        kRendererMesh = 1,
        kRendererSkinnedMesh = 2,
        kRendererSprite = 4,
        kRendererLegacyParticle = 5,
        kRendererTrail = 6,
        kRendererLine = 7,
        kRendererParticleSystem = 8,
        kRendererBillboard = 9,
    };

    Renderer(uint8_t rendererType, MemLabelIdentifier label, ObjectCreationMode mode);
    ~Renderer() override;

    // ---- Component life cycle ----
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void SmartReset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Orvane::DeactivateOperation operation) override;

    // ---- Visibility, layer and transform (shared with the renderable base) ----
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    // Fills the local bounds; nothing here, each subclass knows its geometry.
    virtual void UpdateLocalAABB() {}

    // ---- Materials and sub-meshes ----
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    // Null past the count.
    PPtr<Orvane::Material> GetMaterial(int slot) const override;
    int GetSubsetIndex(int slot) const override;
    virtual void SetSubsetIndex(int slot, int subset);

    // ---- Scene membership ----
    virtual void UpdateRenderer();
    virtual void AddToScene();
    virtual void RemoveFromScene();

    // ---- Enabling ----
    bool ShouldBeInScene() const;
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible);
    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    void NotifySceneHandleChange(int newHandle) override { m_SceneHandle = newHandle; }
    void UpdateSceneHandle();
    void UpdateLODGroup();
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    // Queues the renderer for the next update when true, takes it off the queue when false.
    void UpdateManagerState(bool needsUpdate);
    bool IsQueuedForUpdate() const { return m_RenderersListNode.IsInList(); }
    void BoundsChanged();
    void TransformChanged(int changeMask);
    void LayerMaskChanged();
    void SendWillRenderObjectMessage() override;

    // ---- Transform ----
    // The transform drawn with: the game object's, or for a statically batched renderer its
    // batch root (the identity transform without one).
    Transform& GetTransform() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrix() const;

    // ---- Materials ----
    void SetMaterialCount(int count);
    void SetMaterial(PPtr<Orvane::Material> material, int slot);
    // A material owned by this renderer for the slot, cloned on first access.
    Orvane::Material* GetAndAssignInstantiatedMaterial(int slot, bool allowInEditMode);
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void ClearSubsetIndices();
    // Subset indices, when present, follow the material count.
    void HealSubsetIndices();
    bool IsPartOfStaticBatch() const { return !m_SubsetIndices.empty(); }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }

    // ---- Per-renderer shader properties ----
    void ClearCustomProperties();
    // A sheet this renderer alone holds; the caller recomputes its hash after changing it.
    ShaderPropertySheet& GetCustomPropertiesRememberToUpdateHash();
    void CopyCustomPropertiesFrom(const ShaderPropertySheet& source);

    // ---- Lightmaps and probes ----
    void SetLightmapIndexInt(int index, LightmapType type);
    void SetLightmapST(const Vector4f& scaleOffset, LightmapType type);
    void SetLightProbeUsage(int usage) { m_UseLightProbes = usage; }
    void SetReflectionProbeUsage(int usage) { m_ReflectionProbeUsage = usage; }
    PPtr<Transform> GetProbeAnchor() const { return m_ProbeAnchor; }
    void SetProbeAnchor(PPtr<Transform> anchor) { m_ProbeAnchor = anchor; }

    // ---- Sorting ----
    int GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int id);
    std::string GetSortingLayerName() const;
    void SetSortingLayerName(const std::string& name);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int GetSortingLayer() const { return m_SortingLayer; }
    // The key as the render queue sorts it: layer value and order, each biased by 0x8000.
    static uint32_t CalculateSortingKey(int16_t layerValue, int16_t order);

    // ---- The update pass ----
    // Once per frame before culling with includeDeferred, again without after the culling
    // callbacks: every queued renderer is updated once; those queued meanwhile wait for the
    // next pass that includes the deferred ones.
    static void UpdateAllRenderersInternal(bool includeDeferred);
    // Renderers waiting in each list (tests and statistics).
    static size_t GetQueuedRendererCount();
    static size_t GetDeferredRendererCount();

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    // The hidden transform at the origin statically batched renderers fall back to.
    static Transform* GetIdentityTransform();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void RefreshSortingLayerValue();
    void UpdateSortingKey() { m_SortingKey = CalculateSortingKey(m_SortingLayer, m_SortingOrder); }

    int m_SceneHandle = -1;
    std::vector<PPtr<Orvane::Material>> m_Materials;
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup = nullptr;
    ListNode<Renderer> m_RenderersListNode;
    bool m_Enabled = true;
    bool m_Visible = true;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;
};

void RegisterClass_Renderer();
