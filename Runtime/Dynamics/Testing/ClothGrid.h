#pragma once
// A square sheet for cloth tests, fuzzing and the benchmark: n × n vertices spaced `step`
// apart in the x-y plane, the top row at y = 0 and the rows going down, normals along +z, two
// triangles per cell, every vertex on bone 0 with an identity bind pose.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <vector>

namespace ClothGridTesting
{
// The same sheet as `rows` × `columns`, its first vertex at `origin`.
inline Mesh& MakeClothSheet(int rows, int columns, float step, const Vector3f& origin)
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> p, normals;
    std::vector<BoneInfluence> w;
    std::vector<uint32_t> tris;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            p.push_back(origin + Vector3f(float(column) * step, -float(row) * step, 0.0f));
            normals.emplace_back(0.0f, 0.0f, 1.0f);
            w.push_back(BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
        }
    for (int row = 0; row + 1 < rows; ++row)
        for (int column = 0; column + 1 < columns; ++column)
        {
            const uint32_t a = uint32_t(row * columns + column), b = a + 1, c = a + uint32_t(columns), d = c + 1;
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

inline Mesh& MakeClothGrid(int n, float step)
{
    return MakeClothSheet(n, n, step, Vector3f(0.0f, 0.0f, 0.0f));
}
} // namespace ClothGridTesting
