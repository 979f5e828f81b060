#pragma once
// BillboardRenderer: draws a billboard asset at its game object, turned to the camera. Only the
// object's yaw and its x and y scale reach the billboard; runs of billboards are batched.
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

class BillboardAsset;

class BillboardRenderer : public Renderer
{
    ORVANE_DECLARE_OBJECT(BillboardRenderer, Renderer, 227, "BillboardRenderer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    BillboardRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~BillboardRenderer() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;

    void SetBillboard(PPtr<BillboardAsset> billboard);
    PPtr<BillboardAsset> GetBillboard() const { return m_Billboard; }
    BillboardAsset* GetCachedBillboard() const { return m_CachedBillboard; }
    int GetMaterialCount() const override { return m_CachedMaterial.IsNull() ? 0 : 1; }
    PPtr<Orvane::Material> GetMaterial(int) const override { return m_CachedMaterial; }

    float GetWidthScale() const { return m_WidthScale; }
    float GetHeightScale() const { return m_HeightScale; }
    float GetRotation() const { return m_Rotation; }
    // The wind value handed to the batch manager with each billboard (a tree's first wind time).
    float GetFourth() const { return m_Fourth; }
    void SetFourth(float value) { m_Fourth = value; }

    // ---- Drawing ----
    bool AllowsBatching() const override { return m_CachedBillboard != nullptr; }
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    void RenderInstance(const ChannelAssigns& channels);

    // The asset's messages.
    void DidDeleteBillboard() { m_CachedBillboard = nullptr; }
    void DidModifyBillboardBounds();

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void UpdateCachedBillboard();

    PPtr<BillboardAsset> m_Billboard;
    ListNode<Object> m_BillboardNode;
    BillboardAsset* m_CachedBillboard = nullptr;
    PPtr<Orvane::Material> m_CachedMaterial;
    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    float m_Rotation = 0.0f;
    float m_Fourth = 0.0f;
};

void RegisterClass_BillboardRenderer();
