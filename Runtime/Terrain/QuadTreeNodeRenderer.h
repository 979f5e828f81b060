#pragma once
// The one-frame renderer of one terrain patch with one material. It builds the patch's vertex
// buffer and picks the shared index buffer of its edge mask lazily, when it is first drawn, so
// culled patches cost no upload. Objects come from the "QuadTreeNodeRenderer" pool: a frame
// with many patches allocates no general heap memory for them.
#include "Runtime/Camera/IntermediateRenderer.h"

struct QuadTreeNode;
class TerrainRenderer;
class Transform;

class QuadTreeNodeRenderer final : public IntermediateRenderer
{
public:
    static void* operator new(size_t size);
    static void operator delete(void* block);
    // The pool's lifetime, run by the run-time start-up and clean-up; a renderer still alive at
    // clean-up returns its block before the pool goes.
    static void StaticInitialize();
    static void StaticDestroy();
    static size_t GetLiveCountForTests();

    QuadTreeNodeRenderer() = default;

    void Setup(TerrainRenderer* renderer, QuadTreeNode* node, int probeUsage, Transform* probeAnchor);
    void SetLightmapParams(uint16_t index, const Vector4f& scaleOffset, int lightmapType);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // Without a secondary mesh only the patch stream is drawn. A secondary mesh (uploaded here when
    // it changed) adds its streams and channels after the patch's; one with fewer vertices than a
    // patch is left out, since the draw would read past its buffers.
    void RenderWithSecondaryMesh(const ChannelAssigns& channels, Mesh* secondary);
    void OnAssetDeleted() override {}

    TerrainRenderer* GetTerrainRenderer() const { return m_TerrainRenderer; }
    QuadTreeNode* GetNode() const { return m_Node; }

private:
    TerrainRenderer* m_TerrainRenderer = nullptr;
    QuadTreeNode* m_Node = nullptr;
};
