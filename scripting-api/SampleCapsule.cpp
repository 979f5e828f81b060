/*
 * Lays out rings of vertices from the top pole to the bottom one, joins neighbouring rings with
 * triangles, and passes the finished mesh to GiveMeshToFilter. The half spheres and the cylinder
 * share one triangle loop, because the cylinder is simply the band between the two equator rings.
 */
#include "scripting-api/SampleCapsule.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/SampleSphere.h"

#include <cmath>
#include <vector>

namespace Samples
{
void SampleCapsule::Awake()
{
    using OrvaneEngine::Vector3;
    constexpr float kPi = 3.14159265f;
    constexpr float kRadius = 0.5f;
    constexpr float kHalfCylinder = 0.5f;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    // Rings of latitude from the top; the equator ring comes twice, once on each half sphere,
    // and the band between the two is the cylinder.
    int rings = 0;
    for (int r = 0; r <= kRings; ++r)
    {
        // Angle from the top pole: 0 at r = 0, a quarter turn at r = 16 (the equator), a half turn
        // at r = 32. An odd ring count would leave no ring on the equator to double.
        const float theta = kPi * static_cast<float>(r) / kRings;
        const int copies = r == kRings / 2 ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy)
        {
            const bool upper = r < kRings / 2 || (r == kRings / 2 && copy == 0);
            // Moves each half sphere away from the centre, so the top pole lies at 0.5 + 0.5 = 1
            // and the bottom one at -1.
            const float offset = upper ? kHalfCylinder : -kHalfCylinder;
            // The last vertex of a ring repeats the first one's place, so the triangles need no
            // wrap-around; that is 49 vertices a ring.
            for (int s = 0; s <= kSegments; ++s)
            {
                const float phi = 2.0f * kPi * static_cast<float>(s) / kSegments;
                const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
                normals.push_back(n);
                positions.emplace_back(n.x * kRadius, n.y * kRadius + offset, n.z * kRadius);
            }
            ++rings;
        }
    }
    // Clockwise seen from outside, as the sphere sample winds it.
    std::vector<int> triangles;
    const int row = kSegments + 1;
    // The doubled equator makes 33 + 1 = 34 rings, hence 33 bands.
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < kSegments; ++s)
        {
            // a lies on the upper ring and b straight below it. For r = 1, s = 0 they are 49 and
            // 98, giving triangles 49, 50, 98 and 50, 99, 98. At the poles a ring shrinks to a
            // point, so one triangle of each pair there has practically no area.
            const int a = r * row + s;
            const int b = a + row;
            triangles.insert(triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    m_Mesh = OrvaneEngine::Mesh();
    m_Mesh.set_vertices(positions);
    m_Mesh.set_normals(normals);
    m_Mesh.set_triangles(triangles);
    m_Mesh.RecalculateBounds();
    GiveMeshToFilter(*this, m_Mesh, "SampleCapsule");
}

MonoClass* RegisterSampleCapsule(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleCapsule")
        .Parent(monoBehaviour)
        .CppType<SampleCapsule>()
        .Method<&SampleCapsule::Awake>("Awake");
}
} // namespace Samples
