/*
 * Turns the live particles of a system below the object into one mesh of squares, rebuilt from
 * nothing each LateUpdate. Awake hands the mesh to the filter once; LateUpdate then refills that
 * same mesh and does not hand it over again, so Awake has to run first. Positions pass from the
 * system's space through world space into the script's own local space, where the mesh lives.
 */
#include "scripting-api/SampleParticleDots.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "scripting-api/Debug.h"
#include "scripting-api/SampleSphere.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <cstdio>
#include <vector>

namespace Samples
{
namespace
{
// The first particle system on a child of the transform, depth first.
ParticleSystem* FindChildSystem(Transform& transform, int depth)
{
    // Bounds the recursion. The search starts at depth 0 with the direct children, so it reaches
    // objects up to 17 levels down.
    if (depth > 16)
        return nullptr;
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        // A child is asked before its own descendants, and those before the next sibling. The
        // transform the search starts from is never asked.
        if (ParticleSystem* system = child.GetGameObject().QueryComponent<ParticleSystem>())
            return system;
        if (ParticleSystem* system = FindChildSystem(child, depth + 1))
            return system;
    }
    return nullptr;
}
} // namespace

void SampleParticleDots::Awake()
{
    m_Mesh = OrvaneEngine::Mesh();
    m_Mesh.MarkDynamic();
    GiveMeshToFilter(*this, m_Mesh, "SampleParticleDots");
}

void SampleParticleDots::LateUpdate()
{
    using OrvaneEngine::Vector3;
    Transform* own = OrvaneEngine::UI::TransformOf(this);
    ParticleSystem* system = own != nullptr ? FindChildSystem(*own, 0) : nullptr;
    // Leaves the mesh as it was last filled, and the frame is not counted in m_Frames.
    if (system == nullptr)
        return;
    // The jobs of this frame may still be moving the particles.
    ParticleSystem::SyncJobs();
    const ParticleSystemParticles& particles = system->GetParticles();
    const Transform& emitter = system->GetGameObject().GetComponentTransform();
    const bool local = system->GetReadOnlyState().useLocalSpace;
    const size_t count = particles.array_size();

    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<int> triangles;
    positions.reserve(count * 4);
    normals.reserve(count * 4);
    triangles.reserve(count * 6);
    for (size_t i = 0; i < count; ++i)
    {
        // Particles simulated in local space are stored relative to the emitter, the others
        // already in world space. Both must be in world space before the step into this object's
        // space.
        const Vector3f world = local ? emitter.TransformPoint(particles.position[i]) : particles.position[i];
        const Vector3f p = own->InverseTransformPoint(world);
        // Half the size to each side: size 0.5 at x 1 spans 0.75 to 1.25. The offset is added in
        // local space, so this object's own scale and rotation apply to the squares as well.
        const float h = 0.5f * particles.size[i];
        // The index of this square's first corner, read before the four are added: 0, 4, 8 and so
        // on.
        const int base = static_cast<int>(positions.size());
        positions.emplace_back(p.x - h, p.y + h, p.z);
        positions.emplace_back(p.x + h, p.y + h, p.z);
        positions.emplace_back(p.x + h, p.y - h, p.z);
        positions.emplace_back(p.x - h, p.y - h, p.z);
        for (int k = 0; k < 4; ++k)
            normals.emplace_back(0.0f, 0.0f, -1.0f);
        // Clockwise seen from -z, the side the renderer keeps.
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // The particle count changes between frames. Clearing first keeps old triangles from pointing
    // past a shorter vertex list, and with no particles the mesh ends up empty.
    m_Mesh.Clear();
    m_Mesh.set_vertices(positions);
    m_Mesh.set_normals(normals);
    m_Mesh.set_triangles(triangles);
    m_Mesh.RecalculateBounds();

    if (++m_Frames % kLogEveryFrames == 0)
    {
        // The longest text fits: 46 fixed characters, up to 20 digits for the count and 11 for the
        // frame make 77, plus the terminator.
        char line[96];
        std::snprintf(line, sizeof(line), "SampleParticleDots: %zu particles drawn at frame %d", count, m_Frames);
        OrvaneEngine::Debug::Log(line);
    }
}

MonoClass* RegisterSampleParticleDots(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleParticleDots")
        .Parent(monoBehaviour)
        .CppType<SampleParticleDots>()
        .Method<&SampleParticleDots::Awake>("Awake")
        .Method<&SampleParticleDots::LateUpdate>("LateUpdate");
}
} // namespace Samples
