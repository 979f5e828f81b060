#pragma once
// The unit test cube: six faces of four vertices each, centred on the origin with side 1, normals
// along the face axes, one submesh of 16-bit triangles wound clockwise seen from outside.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <cstdint>
#include <vector>

namespace UnitCubeTesting
{
inline Mesh& MakeUnitCube()
{
    auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f})
        {
            Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
            n[axis] = sign;
            u[(axis + 1) % 3] = 1.0f;
            v[(axis + 2) % 3] = 1.0f;
            const auto base = static_cast<uint16_t>(positions.size());
            for (int k = 0; k < 4; ++k)
            {
                const float a = (k == 1 || k == 2) ? 0.5f : -0.5f, b = k >= 2 ? 0.5f : -0.5f;
                positions.push_back(0.5f * n + a * u + b * v);
                normals.push_back(n);
            }
            // Wound clockwise seen from outside, so back-face culling keeps the faces turned to the viewer.
            const uint16_t positive[6] = {0, 1, 2, 0, 2, 3}, negative[6] = {0, 2, 1, 0, 3, 2};
            for (uint16_t i : sign > 0.0f ? positive : negative)
                indices.push_back(static_cast<uint16_t>(base + i));
        }
    mesh.SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    mesh.SetNormals(normals.data(), static_cast<uint32_t>(normals.size()));
    mesh.SetSubMeshCount(1);
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    return mesh;
}
} // namespace UnitCubeTesting
