#pragma once
// A square sheet for cloth tests, fuzzing and the benchmark: n × n vertices spaced `step`
// apart in the x-y plane, the top row at y = 0 and the rows going down, normals along +z, two
// triangles per cell, every vertex on bone 0 with an identity bind pose.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <vector>

namespace ClothGridTesting
{
inline Mesh& MakeClothGrid(int n, float step)
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> p, normals;
    std::vector<BoneInfluence> w;
    std::vector<uint32_t> tris;
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
        {
            p.emplace_back(float(column) * step, -float(row) * step, 0.0f);
            normals.emplace_back(0.0f, 0.0f, 1.0f);
            w.push_back(BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        }
    for (int row = 0; row + 1 < n; ++row)
        for (int column = 0; column + 1 < n; ++column)
        {
            const uint32_t a = uint32_t(row * n + column), b = a + 1, c = a + uint32_t(n), d = c + 1;
            tris.insert(tris.end(), {a, b, c, b, d, c});
        }
    const uint32_t count = static_cast<uint32_t>(p.size());
    mesh.SetVertices(p.data(), count);
    mesh.SetNormals(normals.data(), count);
    mesh.SetIndices(tris.data(), static_cast<uint32_t>(tris.size()), 0, kPrimitiveTriangles);
    mesh.SetBoneWeights(w.data(), count);
    const Matrix4x4f pose = Matrix4x4f::identity;
    mesh.SetBindposes(&pose, 1);
    return mesh;
}
} // namespace ClothGridTesting
