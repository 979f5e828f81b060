/*
 * Runs a timed sequence on the navigation mesh: paint the agents and the crate, move the crate
 * into a door, watch for the hole, then send the agents off. Start only paints; Update does the
 * rest, keyed to a frame count that it raises itself. The floor plan is rebuilt on each update, so
 * changes to the mesh show up in the drawing. The crate is whichever obstacle comes first in the
 * manager's list.
 */
#include "scripting-api/SampleNavCarving.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"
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
// The first door's middle, where the crate goes; the crate stands on the floor.
const Vector3f kFirstDoor(3.0f, 0.0f, 9.0f);
const float kCrateHalfHeight = 0.8f;
// The platform beside the far room, reached only over the link.
const Vector3f kPlatformGoal(22.0f, 1.5f, 22.0f);

// The far room's grid: index / columns rows, index % columns columns.
Vector3f NavCarvingDestination(int index)
{
    // With 3 columns, index 4 is row 1, column 1, which gives (7, 0, 23). Rows have no upper limit
    // here, so more agents extend the grid along z.
    const int row = index / SampleNavCarving::kColumns;
    const int column = index % SampleNavCarving::kColumns;
    return Vector3f(4.0f + 3.0f * float(column), 0.0f, 20.0f + 3.0f * float(row));
}

// Leaves the object as it is when it has no renderer or no material.
void PaintRenderer(Orvane::GameObject& go, const OrvaneEngine::Color& colour)
{
    if (auto* renderer = go.QueryComponent<Renderer>())
        if (OrvaneEngine::Material* material = OrvaneEngine::RendererRef::From(renderer).get_material())
            material->set_color(colour);
}

// Returns null when no obstacle is registered, so callers must test the result.
NavMeshObstacle* FirstObstacle(NavMeshManager& manager)
{
    return manager.GetObstacles().empty() ? nullptr : manager.GetObstacles()[0].obstacle;
}
} // namespace

void SampleNavCarving::Start()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    for (NavMeshAgent* agent : manager->GetAgents())
        PaintRenderer(agent->GetGameObject(), OrvaneEngine::Color(1.0f, 0.5f, 0.0f, 1.0f));
    if (NavMeshObstacle* crate = FirstObstacle(*manager))
        PaintRenderer(crate->GetGameObject(), OrvaneEngine::Color(0.8f, 0.1f, 0.6f, 1.0f));
}

void SampleNavCarving::Update()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr)
        return;
    // Updates without a manager return before this, so they do not count towards kCloseFrame or
    // kSendFrame.
    ++m_Frame;
    std::vector<OrvaneEngine::Vector3> positions, normals;
    std::vector<int> triangles;
    // Without a loaded mesh the last drawn plan stays, and the steps below still run.
    if (AppendNavMeshFloorPlan(positions, normals, triangles))
    {
        m_Mesh = OrvaneEngine::Mesh();
        m_Mesh.set_vertices(positions);
        m_Mesh.set_normals(normals);
        m_Mesh.set_triangles(triangles);
        m_Mesh.RecalculateBounds();
        GiveMeshToFilter(*this, m_Mesh, "SampleNavCarving");
    }

    NavMeshObstacle* crate = FirstObstacle(*manager);
    // The test is for equality, so the move happens on one frame only. If no obstacle exists on
    // frame 30, the crate is not moved later.
    if (m_Frame == kCloseFrame && crate != nullptr)
    {
        // Raised by half its height, the crate goes to (3, 0.8, 9), with its base on the floor at
        // y 0.
        crate->GetGameObject().GetComponentTransform().SetPosition(
            Vector3f(kFirstDoor.x, kCrateHalfHeight, kFirstDoor.z));
        OrvaneEngine::Debug::Log("SampleNavCarving: the crate closes the first door");
    }
    // Probes from frame 31 on, after the crate has moved. Finding no mesh within 0.3 of the door's
    // middle is taken as the hole, and m_HoleSeen then stops the probing so the message is logged
    // once.
    if (!m_HoleSeen && m_Frame > kCloseFrame)
    {
        dtQueryFilter filter;
        NavMeshHit hit;
        if (!manager->SamplePosition(&hit, kFirstDoor, filter, 0.3f))
        {
            m_HoleSeen = true;
            OrvaneEngine::Debug::Log("SampleNavCarving: the first door is cut out of the mesh at frame " +
                                     std::to_string(m_Frame));
        }
    }
    // Sending depends on the frame count alone and does not wait for m_HoleSeen.
    if (m_Frame != kSendFrame)
        return;
    // Nearest the door's wall first, then from the left: the last one goes to the platform.
    std::vector<NavMeshAgent*> agents(manager->GetAgents().begin(), manager->GetAgents().end());
    // Here z falls and x rises, so the last agent is the one with the smallest z and, among
    // equals, the largest x.
    std::sort(agents.begin(), agents.end(),
              [](NavMeshAgent* a, NavMeshAgent* b)
              {
                  const Vector3f pa = a->GetGameObject().GetComponentTransform().GetPosition();
                  const Vector3f pb = b->GetGameObject().GetComponentTransform().GetPosition();
                  return pa.z != pb.z ? pa.z > pb.z : pa.x < pb.x;
              });
    int sent = 0, platform = 0;
    for (size_t i = 0; i < agents.size(); ++i)
    {
        // With 7 agents, indices 0 to 5 go to the grid and 6 to the platform; a single agent goes
        // to the platform.
        const bool last = i + 1 == agents.size();
        const bool ok = agents[i]->SetDestination(last ? kPlatformGoal : NavCarvingDestination(int(i)));
        sent += ok ? 1 : 0;
        // The platform agent is counted in both totals, and only if its destination was accepted.
        platform += ok && last ? 1 : 0;
    }
    OrvaneEngine::Debug::Log("SampleNavCarving: " + std::to_string(sent) + " of " + std::to_string(agents.size()) +
                             " agents sent, " + std::to_string(platform) + " to the platform");
}

MonoClass* RegisterSampleNavCarving(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleNavCarving")
        .Parent(monoBehaviour)
        .CppType<SampleNavCarving>()
        .Method<&SampleNavCarving::Start>("Start")
        .Method<&SampleNavCarving::Update>("Update");
}
} // namespace Samples
