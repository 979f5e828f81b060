/*
 * Draws the navigation mesh's floor plan on the sample's own object, then paints the agents and
 * sends them to a grid of points. All of it happens once, in Start, which gives up with a warning
 * when there is no manager or mesh. Agents are sorted by position first, because an agent's place
 * in the sorted list is what picks its grid point.
 */
#include "scripting-api/SampleNavAgents.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/Color.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Material.h"
#include "scripting-api/RendererRef.h"
#include "scripting-api/SampleNavMeshFloor.h"
#include "scripting-api/SampleSphere.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Samples
{
namespace
{
// The far room's grid: the destination of row index / columns and column index % columns.
Vector3f NavAgentsDestination(int index)
{
    // With 5 columns, index 7 is row 1, column 2, which gives the point (8, 0, 12.5).
    const int row = index / SampleNavAgents::kColumns;
    const int column = index % SampleNavAgents::kColumns;
    return Vector3f(3.0f + 2.5f * float(column), 0.0f, 11.0f + 1.5f * float(row));
}
} // namespace

void SampleNavAgents::Start()
{
    std::vector<OrvaneEngine::Vector3> positions, normals;
    std::vector<int> triangles;
    NavMeshManager* manager = GetNavMeshManagerPtr();
    // The manager is tested first because the agent list below is read through it. A false result
    // from the floor plan also ends Start, so no agent is painted or sent.
    if (manager == nullptr || !AppendNavMeshFloorPlan(positions, normals, triangles))
    {
        OrvaneEngine::Debug::LogWarning("SampleNavAgents: no navigation mesh is loaded");
        return;
    }
    m_Mesh = OrvaneEngine::Mesh();
    m_Mesh.set_vertices(positions);
    m_Mesh.set_normals(normals);
    m_Mesh.set_triangles(triangles);
    m_Mesh.RecalculateBounds();
    GiveMeshToFilter(*this, m_Mesh, "SampleNavAgents");

    // Rows from the room's near side (z), columns from the left (x).
    std::vector<NavMeshAgent*> agents(manager->GetAgents().begin(), manager->GetAgents().end());
    // Sorts a copy of the pointers, so the manager's own list keeps its order. The agents of a row
    // must share exactly the same z: x is compared only when the z values are equal.
    std::sort(agents.begin(), agents.end(),
              [](NavMeshAgent* a, NavMeshAgent* b)
              {
                  const Vector3f pa = a->GetGameObject().GetComponentTransform().GetPosition();
                  const Vector3f pb = b->GetGameObject().GetComponentTransform().GetPosition();
                  return pa.z != pb.z ? pa.z < pb.z : pa.x < pb.x;
              });
    const OrvaneEngine::Color paint(1.0f, 0.5f, 0.0f, 1.0f);
    int sent = 0;
    // At most 20 agents, 5 columns by 4 rows, get a destination. Further ones are neither painted
    // nor sent, yet the log's total counts them: 23 agents give at best "20 of 23".
    for (size_t i = 0; i < agents.size() && i < size_t(kColumns * kRows); ++i)
    {
        if (auto* renderer = agents[i]->GetGameObject().QueryComponent<Renderer>())
            if (OrvaneEngine::Material* material = OrvaneEngine::RendererRef::From(renderer).get_material())
                material->set_color(paint);
        // An agent without a renderer or material is still sent; only accepted destinations are
        // counted.
        sent += agents[i]->SetDestination(NavAgentsDestination(int(i))) ? 1 : 0;
    }
    OrvaneEngine::Debug::Log("SampleNavAgents: " + std::to_string(sent) + " of " + std::to_string(agents.size()) +
                             " agents sent to the far room");
}

MonoClass* RegisterSampleNavAgents(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleNavAgents")
        .Parent(monoBehaviour)
        .CppType<SampleNavAgents>()
        .Method<&SampleNavAgents::Start>("Start");
}
} // namespace Samples
