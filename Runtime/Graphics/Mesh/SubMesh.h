#pragma once
// One drawn part of a mesh: a range of its 16-bit indices over a range of its vertices. The
// first seven fields have the layout of the device's draw range, so a draw range is a copy.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxBuffer.h"

#include <cstddef>
#include <cstdint>

struct SubMesh
{
    // Stored as "SubMesh" version 2 (MeshTransfer.cpp): firstByte, indexCount, topology,
    // firstVertex, vertexCount, localAABB; version 1 had isTriStrip instead of a topology.
    static const char* GetTypeString() { return "SubMesh"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    // Where the triangle-list form of a strip or quads submesh starts in the uploaded indices.
    uint32_t trianglesFirstByte = 0;
    uint32_t trianglesIndexCount = 0;
    AABB localAABB;
};

static_assert(offsetof(SubMesh, topology) == offsetof(DrawBuffersRange, topology) &&
                  offsetof(SubMesh, firstByte) == offsetof(DrawBuffersRange, firstIndexByte) &&
                  offsetof(SubMesh, instanceCount) == offsetof(DrawBuffersRange, instanceCount),
              "a submesh starts with the device's draw range");

// The sub-mesh's draw range; a strip (with stripsAsTriangles, for tessellation stages) or else
// a quads sub-mesh is drawn from its triangle-list form.
inline DrawBuffersRange GetSubMeshDrawRange(const SubMesh& subMesh, bool stripsAsTriangles)
{
    DrawBuffersRange range;
    range.topology = subMesh.topology;
    range.firstIndexByte = subMesh.firstByte;
    range.indexCount = subMesh.indexCount;
    range.baseVertex = static_cast<uint32_t>(subMesh.baseVertex);
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    range.instanceCount = subMesh.instanceCount;
    const GfxPrimitiveType replaced = stripsAsTriangles ? kPrimitiveTriangleStrip : kPrimitiveQuads;
    if (subMesh.topology == replaced)
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = subMesh.trianglesFirstByte;
        range.indexCount = subMesh.trianglesIndexCount;
    }
    return range;
}
