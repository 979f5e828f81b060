// A renderer of one indexed quad that shares the benchmark scene's buffers and declaration, with
// one material, placed by its matrix; its bounds are its local box carried by the matrix.
#pragma once

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"

class BenchQuad : public BaseRenderer
{
public:
    BenchQuad() : BaseRenderer(0) {}
    void Render(int, const ChannelAssigns& channels) override
    {
        GetGfxDevice().DrawBuffers(indices, &stream, 1, &range, 1, declaration, channels);
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Orvane::Material> GetMaterial(int) const override { return material; }
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix = matrix;
        m_TransformInfo.localAABB = localBounds;
        TransformAABB(localBounds, matrix, m_TransformInfo.worldAABB);
    }

    Orvane::Material* material = nullptr;
    Matrix4x4f matrix;
    AABB localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.01f, 0.01f, 0.01f));
    GfxBuffer* indices = nullptr;
    VertexStreamSource stream;
    DrawBuffersRange range;
    VertexDeclaration* declaration = nullptr;
};
