#pragma once
// Test tools: a mesh of one quad, the element the canvas tests, benchmarks and fuzz targets draw.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <cstdint>

// A quad of four vertices and six indices from (x0, y0) to (x1, y1) at z, with the channels of
// the mask (position always), in one sub-mesh; a new object the caller destroys.
inline Mesh* MakeQuadMesh(float x0, float y0, float x1, float y1, uint32_t channelMask = 1, float z = 0.0f)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResizeVertices(4, channelMask | 1u);
    const Vector3f positions[4] = {Vector3f(x0, y0, z), Vector3f(x0, y1, z), Vector3f(x1, y1, z), Vector3f(x1, y0, z)};
    mesh->SetVertices(positions, 4);
    mesh->SetSubMeshCount(1);
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}
