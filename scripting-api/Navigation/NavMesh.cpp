/*
 * Script calls are turned into queries on the engine's navigation manager and its area table, both
 * fetched anew on each call and both allowed to be absent. A hit query clears the caller's hit,
 * refuses input that is not finite, then runs through a shared helper that finds the mesh and
 * copies the engine's hit back. Path calculation follows the same checks but writes into the
 * path's native object. The registration at the end ties these functions to the names that scripts
 * call.
 */
#include "scripting-api/Navigation/NavMesh.h"

#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/FaceInternalCalls.h"

#include <cmath>
#include <string>

namespace OrvaneEngine
{
namespace
{
Vector3f EngineNavVector(const Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// One NaN or infinite component is enough to fail the whole vector.
bool IsFiniteNavVector(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Always returns false, so a query can log and leave in a single return statement. A bad start of
// a ray logs "NavMesh.Raycast: the source position is not a finite number; the query was refused."
bool RefuseNavQuery(const char* call, const char* argument)
{
    WarningString(
        (std::string("NavMesh.") + call + ": the " + argument + " is not a finite number; the query was refused.")
            .c_str());
    return false;
}

// The manager when a mesh is loaded to ask; null otherwise.
NavMeshManager* LoadedMesh()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    // A manager can exist with no mesh query behind it, so both are tested. The settings further
    // down need the manager alone and do not go through here.
    return manager != nullptr && manager->GetInternalNavMeshQuery() != nullptr ? manager : nullptr;
}

// The area mask and the area table's costs, as the agents' filters carry them.
dtQueryFilter FilterFor(int areaMask)
{
    dtQueryFilter filter;
    // The cast keeps the bits: kAllAreas, which is -1, becomes 0xFFFFFFFF, so every area bit is
    // set.
    filter.setIncludeMask(static_cast<uint32_t>(areaMask));
    // Without the area table the filter keeps the costs it was constructed with. As a filter is
    // built for each query, a cost changed by SetAreaCost counts from the next query on.
    if (const NavMeshAreas* areas = GetNavMeshAreasPtr())
    {
        for (int i = 0; i < dtQueryFilter::kAreaCount; ++i)
            filter.setAreaCost(i, areas->GetAreaCost(unsigned(i)));
    }
    return filter;
}

// Runs one hit query against the loaded mesh. The callable receives the manager and an engine hit
// to fill, and its answer is passed on unchanged. Without a mesh the script's hit is not touched,
// so callers must clear it beforehand.
template<class Query>
bool RunQuery(NavMeshHit& hit, Query query)
{
    NavMeshManager* manager = LoadedMesh();
    if (manager == nullptr)
        return false;
    ::NavMeshHit found = {};
    // The engine hit starts out zeroed and is copied back whatever the answer, so a query that
    // fails without filling it yields zeros rather than indeterminate values.
    const bool result = query(*manager, &found);
    CopyNavMeshHit(found, hit);
    return result;
}
} // namespace

// Copies member by member between two distinct types that share a name, so their layouts need not
// agree. A field added to the script's hit must be added here too.
void CopyNavMeshHit(const ::NavMeshHit& from, NavMeshHit& to)
{
    to.m_Position = Vector3(from.position.x, from.position.y, from.position.z);
    to.m_Normal = Vector3(from.normal.x, from.normal.y, from.normal.z);
    to.m_Distance = from.distance;
    to.m_Mask = from.mask;
    to.m_Hit = from.hit;
}

bool NavMesh::Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit, int areaMask)
{
    // Cleared before any check, so that a refused query or an absent mesh cannot leave an earlier
    // result in the caller's hit.
    hit = NavMeshHit();
    if (!IsFiniteNavVector(sourcePosition))
        return RefuseNavQuery("Raycast", "source position");
    if (!IsFiniteNavVector(targetPosition))
        return RefuseNavQuery("Raycast", "target position");
    // The answer is the engine's own, while the details of what was met are in the hit. The lambda
    // may capture by reference because RunQuery calls it before returning.
    return RunQuery(hit,
                    [&](NavMeshManager& m, ::NavMeshHit* out) {
                        return m.Raycast(out, EngineNavVector(sourcePosition), EngineNavVector(targetPosition),
                                         FilterFor(areaMask));
                    });
}

bool NavMesh::FindClosestEdge(const Vector3& sourcePosition, NavMeshHit& hit, int areaMask)
{
    hit = NavMeshHit();
    if (!IsFiniteNavVector(sourcePosition))
        return RefuseNavQuery("FindClosestEdge", "source position");
    return RunQuery(hit, [&](NavMeshManager& m, ::NavMeshHit* out)
                    { return m.DistanceToEdge(out, EngineNavVector(sourcePosition), FilterFor(areaMask)); });
}

bool NavMesh::SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask)
{
    hit = NavMeshHit();
    if (!IsFiniteNavVector(sourcePosition))
        return RefuseNavQuery("SamplePosition", "source position");
    // Only finiteness is tested here; a zero or negative distance goes on to the manager.
    if (!std::isfinite(maxDistance))
        return RefuseNavQuery("SamplePosition", "distance");
    return RunQuery(hit,
                    [&](NavMeshManager& m, ::NavMeshHit* out) {
                        return m.SamplePosition(out, EngineNavVector(sourcePosition), FilterFor(areaMask), maxDistance);
                    });
}

bool NavMesh::CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                            NavMeshPath& path)
{
    // Done here and not in the internal form, so a caller that goes straight to
    // CalculatePathInternal has to deal with old corners itself.
    path.ClearCorners();
    return CalculatePathInternal(sourcePosition, targetPosition, areaMask, &path);
}

bool NavMesh::CalculatePathInternal(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                                    NavMeshPath* path)
{
    // Comes first because the next step dereferences the path; a null path therefore raises even
    // when the positions would have been refused as well.
    if (path == nullptr)
        ObjectRefBase::RaiseNullReference();
    ::NavMeshPath& native = path->Native();
    if (!IsFiniteNavVector(sourcePosition))
        return RefuseNavQuery("CalculatePath", "source position");
    if (!IsFiniteNavVector(targetPosition))
        return RefuseNavQuery("CalculatePath", "target position");
    NavMeshManager* manager = LoadedMesh();
    if (manager == nullptr)
        return false;
    // The manager answers with a number and anything above zero counts as success: 3 gives true, 0
    // gives false.
    return manager->CalculatePolygonPath(&native, EngineNavVector(sourcePosition), EngineNavVector(targetPosition),
                                         FilterFor(areaMask)) > 0;
}

// Copies the engine's triangulation into script lists. The three lists come back empty when no
// mesh is loaded, so callers need no separate test for one.
NavMeshTriangulation NavMesh::CalculateTriangulation()
{
    NavMeshTriangulation out;
    const NavMeshManager* manager = LoadedMesh();
    if (manager == nullptr)
        return out;
    NavMeshManager::Triangulation triangulation;
    manager->Triangulate(triangulation);
    out.vertices.reserve(triangulation.vertices.size());
    for (const Vector3f& v : triangulation.vertices)
        out.vertices.emplace_back(v.x, v.y, v.z);
    // assign converts element by element, so the engine's index and area types need not be int.
    out.indices.assign(triangulation.indices.begin(), triangulation.indices.end());
    out.areas.assign(triangulation.areas.begin(), triangulation.areas.end());
    return out;
}

// The whole triangulation is computed even if just one list is wanted. The lists are moved out of
// the local result, and the areas are dropped. With no mesh, a given list ends up empty rather
// than keeping its old contents.
void NavMesh::Triangulate(std::vector<Vector3>* vertices, std::vector<int>* indices)
{
    NavMeshTriangulation triangulation = CalculateTriangulation();
    if (vertices != nullptr)
        *vertices = std::move(triangulation.vertices);
    if (indices != nullptr)
        *indices = std::move(triangulation.indices);
}

void NavMesh::SetAreaCost(int areaIndex, float cost)
{
    // Without a table the cost is dropped silently. A negative index turns into a very large
    // unsigned one, -1 into 4294967295, and so falls under the table's handling of an index past
    // its end.
    if (NavMeshAreas* areas = GetNavMeshAreasPtr())
        areas->SetAreaCost(static_cast<unsigned>(areaIndex), cost);
}

float NavMesh::GetAreaCost(int areaIndex)
{
    const NavMeshAreas* areas = GetNavMeshAreasPtr();
    // 0 stands for the absent table, so a caller cannot tell it from a cost of 0.
    return areas != nullptr ? areas->GetAreaCost(static_cast<unsigned>(areaIndex)) : 0.0f;
}

int NavMesh::GetAreaFromName(const std::string& areaName)
{
    const NavMeshAreas* areas = GetNavMeshAreasPtr();
    // -1 is the answer without a table, the same value the script binding below gives for a null
    // name.
    return areas != nullptr ? areas->GetAreaFromName(areaName) : -1;
}

namespace
{
// A null name names no area.
int NavMesh_GetAreaFromName(MonoString* areaName)
{
    return areaName != nullptr ? NavMesh::GetAreaFromName(areaName->text) : -1;
}
// Goes through the binding above rather than the static method, so the null test is shared.
int NavMesh_GetNavMeshLayerFromName(MonoString* layerName)
{
    return NavMesh_GetAreaFromName(layerName);
}
} // namespace

// Needs the manager but no loaded mesh, so the setting can be read and changed before a mesh
// arrives; 0 means there is no manager.
float NavMesh::get_avoidancePredictionTime()
{
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetAvoidancePredictionTime() : 0.0f;
}

void NavMesh::set_avoidancePredictionTime(float value)
{
    // A NaN or infinite time would otherwise be stored in the manager, so it is refused and the
    // earlier value stays in force.
    if (!std::isfinite(value))
    {
        WarningString("NavMesh.avoidancePredictionTime: a time that is not finite was refused.");
        return;
    }
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->SetAvoidancePredictionTime(value);
}

int NavMesh::get_pathfindingIterationsPerFrame()
{
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    return manager != nullptr ? manager->GetPathfindingIterationsPerFrame() : 0;
}

// The value is handed to the manager as it is, and is lost if no manager exists yet.
void NavMesh::set_pathfindingIterationsPerFrame(int value)
{
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->SetPathfindingIterationsPerFrame(value);
}
// Binds each function to the name under which scripts look it up, so a name changed here breaks
// the scripts' side even though this code still compiles. Several names differ from the function:
// CalculateTriangulation answers to "TriangulateInternal", and the get_ and set_ pairs to "Get"
// and "Set" names. The two name lookups are bound through the wrappers above because they take a
// MonoString pointer that may be null. The layer calls end in the area functions, so both sets
// work on the same costs.
void NavMesh::Register()
{
    FaceCalls("OrvaneEngine.NavMesh")
        .Static<&NavMesh::Raycast>("INTERNAL_CALL_Raycast")
        .Static<&NavMesh::FindClosestEdge>("INTERNAL_CALL_FindClosestEdge")
        .Static<&NavMesh::SamplePosition>("INTERNAL_CALL_SamplePosition")
        .Static<&NavMesh::SetAreaCost>("SetAreaCost")
        .Static<&NavMesh::GetAreaCost>("GetAreaCost")
        .Static<&NavMesh_GetAreaFromName>("GetAreaFromName")
        .Static<&NavMesh::SetLayerCost>("SetLayerCost")
        .Static<&NavMesh::GetLayerCost>("GetLayerCost")
        .Static<&NavMesh_GetNavMeshLayerFromName>("GetNavMeshLayerFromName")
        .Static<&NavMesh::AddOffMeshLinks>("AddOffMeshLinks")
        .Static<&NavMesh::RestoreNavMesh>("RestoreNavMesh")
        .Static<&NavMesh::CalculatePathInternal>("INTERNAL_CALL_CalculatePathInternal")
        .Static<&NavMesh::CalculateTriangulation>("TriangulateInternal")
        .Static<&NavMesh::Triangulate>("Triangulate")
        .Static<&NavMesh::get_avoidancePredictionTime>("GetAvoidancePredictionTime")
        .Static<&NavMesh::set_avoidancePredictionTime>("SetAvoidancePredictionTime")
        .Static<&NavMesh::get_pathfindingIterationsPerFrame>("GetPathfindingIterationsPerFrame")
        .Static<&NavMesh::set_pathfindingIterationsPerFrame>("SetPathfindingIterationsPerFrame");
}
} // namespace OrvaneEngine
