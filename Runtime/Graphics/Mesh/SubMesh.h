#pragma once
// One drawn part of a mesh: a range of its 16-bit indices over a range of its vertices.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxBuffer.h"

#include <cstdint>

struct SubMesh
{
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB;
};
