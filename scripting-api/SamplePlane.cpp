/*
 * Builds a four-vertex quad when the script awakes and passes it to GiveMeshToFilter, a helper
 * shared with the sphere script, which finds the mesh filter or logs a warning. The registration
 * function binds Awake by name for the managed runtime.
 */
#include "scripting-api/SamplePlane.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/SampleSphere.h"

#include <vector>

namespace Samples
{
void SamplePlane::Awake()
{
    using OrvaneEngine::Vector3;
    const std::vector<Vector3> positions = {Vector3(-0.5f, 0.0f, -0.5f), Vector3(-0.5f, 0.0f, 0.5f),
                                            Vector3(0.5f, 0.0f, 0.5f), Vector3(0.5f, 0.0f, -0.5f)};
    const std::vector<Vector3> normals(4, Vector3(0.0f, 1.0f, 0.0f));
    // Clockwise seen from above, the side the renderer keeps when culling back faces.
    const std::vector<int> triangles = {0, 1, 3, 1, 2, 3};
    // The vertices go in before the triangles that index them, and the bounds come last because
    // they are computed from the positions.
    m_Mesh = OrvaneEngine::Mesh();
    m_Mesh.set_vertices(positions);
    m_Mesh.set_normals(normals);
    m_Mesh.set_triangles(triangles);
    m_Mesh.RecalculateBounds();
    GiveMeshToFilter(*this, m_Mesh, "SamplePlane");
}

MonoClass* RegisterSamplePlane(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SamplePlane")
        .Parent(monoBehaviour)
        .CppType<SamplePlane>()
        .Method<&SamplePlane::Awake>("Awake");
}
} // namespace Samples
