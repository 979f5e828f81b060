// A renderer of one indexed quad that shares the benchmark scene's buffers and declaration, with
// one material, placed by its matrix; its bounds are its local box carried by the matrix.
// BenchQuadMesh makes those shared buffers and points each quad at them.
#pragma once

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Shaders/Material.h"

#include <cstdint>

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

// The buffers a scene's quads share: four corners (x, y, z each) in one vertex buffer, the two
// triangles (0 1 2, 2 1 3) in an index buffer, positions the only channel. The scene deletes
// them while its device lives.
struct BenchQuadMesh
{
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;

    void Create(GfxDevice& device, const float (&corners)[12])
    {
        const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
        vertices = device.CreateVertexBuffer();
        device.UpdateBuffer(vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(corners), corners, 0);
        indices = device.CreateIndexBuffer();
        device.UpdateBuffer(indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(order), order, 0);
        VertexChannelsInfo layout;
        layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration = device.GetVertexDeclaration(layout);
    }

    void Delete(GfxDevice& device)
    {
        device.DeleteBuffer(vertices);
        device.DeleteBuffer(indices);
        vertices = indices = nullptr;
    }

    // The quad draws these buffers: six indices over four 12-byte vertices.
    void Aim(BenchQuad& quad) const
    {
        quad.indices = indices;
        quad.stream.buffer = vertices;
        quad.stream.stride = 12;
        quad.range.topology = kPrimitiveTriangles;
        quad.range.indexCount = 6;
        quad.range.vertexCount = 4;
        quad.declaration = declaration;
    }
};
