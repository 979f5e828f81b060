#pragma once
// A small renderer for culling and batching tests: local bounds placed by a matrix, a layer,
// material slots, the meshes batched draws take, and counters of what culling called on it.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Geometry/AABBUtility.h"

#include <vector>

class TestRenderer : public BaseRenderer
{
public:
    explicit TestRenderer(uint8_t type = 0) : BaseRenderer(type) {}

    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return static_cast<int>(materials.size()); }
    PPtr<Orvane::Material> GetMaterial(int i) const override { return materials[i]; }
    int GetSubsetIndex(int i) const override { return subsetBase + i; }
    Mesh* GetMeshUsedForRendering() const override { return mesh; }
    Mesh* GetAdditionalVertexStreams() const override { return additionalStreams; }
    int GetStaticBatchIndex() const override { return staticBatchIndex; }
    void UpdateTransformInfo() override
    {
        ++updateCount;
        m_TransformInfo.worldMatrix = matrix;
        m_TransformInfo.localAABB = localBounds;
        TransformAABB(localBounds, matrix, m_TransformInfo.worldAABB);
    }
    void RendererBecameVisible() override
    {
        ++becameVisible;
        BaseRenderer::RendererBecameVisible();
    }
    void RendererBecameInvisible() override
    {
        ++becameInvisible;
        BaseRenderer::RendererBecameInvisible();
    }

    // Moves the renderer; the cache catches up on the next read.
    void Place(const Matrix4x4f& m)
    {
        matrix = m;
        SetTransformDirty();
    }

    int layer = 0;
    int subsetBase = 0;
    AABB localBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
    Matrix4x4f matrix;
    std::vector<PPtr<Orvane::Material>> materials;
    Mesh* mesh = nullptr;
    Mesh* additionalStreams = nullptr;
    int staticBatchIndex = 0;
    int updateCount = 0;
    int becameVisible = 0;
    int becameInvisible = 0;
};
