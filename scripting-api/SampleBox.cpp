/*
 * Builds the cube face by face from a table of directions, then stores the mesh in the component
 * and passes it to GiveMeshToFilter. Faces share no vertices, which gives 6 * 4 = 24 vertices and
 * 6 * 6 = 36 indices.
 */
#include "scripting-api/SampleBox.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/SampleSphere.h"

#include <vector>

namespace Samples
{
void SampleBox::Awake()
{
    using OrvaneEngine::Vector3;
    // Each face as its outward normal n and two edge directions u, v with u x v = n, so the
    // corners -u-v, +u-v, +u+v, -u+v run clockwise seen from outside.
    struct Face
    {
        Vector3 n, u, v;
    };
    const Face faces[] = {
        {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)},
        {Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0)},
        {Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 0)},
        {Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)},
        {Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 1, 0)},
        {Vector3(0, 0, -1), Vector3(0, 1, 0), Vector3(1, 0, 0)},
    };
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<int> triangles;
    for (const Face& face : faces)
    {
        // Index of this face's first corner, taken before its four are added: 0, 4, 8 and so on up
        // to 20.
        const int base = static_cast<int>(positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            // Each corner is half of n plus or minus u and v. On the first face the corner (-1,
            // -1) gives 0.5 * (1, -1, -1) = (0.5, -0.5, -0.5).
            positions.emplace_back(0.5f * (face.n.x + c[0] * face.u.x + c[1] * face.v.x),
                                   0.5f * (face.n.y + c[0] * face.u.y + c[1] * face.v.y),
                                   0.5f * (face.n.z + c[0] * face.u.z + c[1] * face.v.z));
            // All four corners carry the face's own normal, so shading stays flat up to the edge;
            // a vertex shared between faces could hold just one of their normals.
            normals.push_back(face.n);
        }
        // The square is split along the diagonal from corner 1 to corner 3. Both triangles go
        // round in the order of the corners; reversing one would turn it to face inward.
        triangles.insert(triangles.end(), {base, base + 1, base + 3, base + 1, base + 2, base + 3});
    }
    m_Mesh = OrvaneEngine::Mesh();
    m_Mesh.set_vertices(positions);
    m_Mesh.set_normals(normals);
    m_Mesh.set_triangles(triangles);
    m_Mesh.RecalculateBounds();
    GiveMeshToFilter(*this, m_Mesh, "SampleBox");
}

MonoClass* RegisterSampleBox(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleBox")
        .Parent(monoBehaviour)
        .CppType<SampleBox>()
        .Method<&SampleBox::Awake>("Awake");
}
} // namespace Samples
