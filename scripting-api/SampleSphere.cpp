/*
 * Generates a latitude and longitude sphere and attaches it to the object's mesh filter. Awake
 * lays out a grid of vertices, joins neighbouring rows with triangles and fills m_Mesh;
 * GiveMeshToFilter, which other sample scripts call too, does the attaching.
 */
#include "scripting-api/SampleSphere.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "scripting-api/Debug.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <cmath>
#include <string>
#include <vector>

namespace Samples
{
void SampleSphere::Awake()
{
    using OrvaneEngine::Vector3;
    constexpr float kPi = 3.14159265f;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    // Both loops include their end value, giving 33 rows of 65 vertices, 2145 in all. Theta runs
    // from 0 at the top to pi at the bottom, so row 16 is the equator.
    for (int r = 0; r <= kRings; ++r)
    {
        const float theta = kPi * static_cast<float>(r) / kRings;
        // The last column lies where the first does, a full turn on. That repeat closes the seam,
        // as the triangles below never wrap back to column 0.
        for (int s = 0; s <= kSegments; ++s)
        {
            const float phi = 2.0f * kPi * static_cast<float>(s) / kSegments;
            const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            normals.push_back(n);
            // The normal has length 1, so halving it puts the vertex on the sphere of radius 0.5.
            positions.emplace_back(n.x * 0.5f, n.y * 0.5f, n.z * 0.5f);
        }
    }
    // Clockwise seen from outside, the winding the renderer keeps when culling back faces.
    std::vector<int> triangles;
    const int row = kSegments + 1;
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s)
        {
            // Each grid cell becomes two triangles. For the first cell a is 0 and b is 65, giving
            // (0, 1, 65) and (1, 66, 65). In the rows touching a pole, one of the two shrinks to
            // practically nothing.
            const int a = r * row + s;
            const int b = a + row;
            triangles.insert(triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    m_Mesh = OrvaneEngine::Mesh();
    m_Mesh.set_vertices(positions);
    m_Mesh.set_normals(normals);
    m_Mesh.set_triangles(triangles);
    m_Mesh.RecalculateBounds();

    GiveMeshToFilter(*this, m_Mesh, "SampleSphere");
}

void GiveMeshToFilter(OrvaneEngine::MonoBehaviour& behaviour, OrvaneEngine::Mesh& mesh, const char* script)
{
    Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(&behaviour);
    MeshFilter* filter = go != nullptr ? go->QueryComponent<MeshFilter>() : nullptr;
    if (filter == nullptr)
    {
        OrvaneEngine::Debug::LogWarning(std::string(script) + ": no MeshFilter on the object to hold the mesh");
        return;
    }
    // The filter gets a pointer to the native mesh behind the wrapper; the callers pass their
    // m_Mesh member, which outlives Awake.
    filter->SetSharedMesh(PPtr<::Mesh>(&mesh.Native()));
}

MonoClass* RegisterSampleSphere(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleSphere")
        .Parent(monoBehaviour)
        .CppType<SampleSphere>()
        .Method<&SampleSphere::Awake>("Awake");
}
} // namespace Samples
