/*
 * Gives scripts a path object that owns one engine path and turns its polygons into corner points.
 * Native() hands out the owned object or raises once it has been destroyed,
 * CalculateCornersInternal does the corner work, and get_corners keeps that result in m_Corners
 * until ClearCorners or Construct drops it. The Path_ functions adapt the methods to the
 * self-first form that Register() binds.
 */
#include "scripting-api/Navigation/NavMeshPath.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/ObjectRef.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
void Path_Construct(NavMeshPath* self)
{
    self->Construct();
}
void Path_Destroy(NavMeshPath* self)
{
    self->DestroyNavMeshPath();
}
int Path_GetCornersNonAlloc(NavMeshPath* self, std::vector<Vector3>* results)
{
    return self->GetCornersNonAlloc(results);
}
void Path_ClearCornersInternal(NavMeshPath* self)
{
    self->Native().ClearCorners();
}
std::vector<Vector3> Path_CalculateCornersInternal(NavMeshPath* self)
{
    return self->CalculateCornersInternal();
}
int Path_GetStatus(NavMeshPath* self)
{
    return static_cast<int>(self->get_status());
}
} // namespace

NavMeshPath::NavMeshPath() : m_Ptr(new ::NavMeshPath()) {}

NavMeshPath::~NavMeshPath()
{
    DestroyNavMeshPath();
}

// Runs as the script's constructor call. An engine path that already exists is kept; a new one is
// allocated only when DestroyNavMeshPath has left the pointer null.
void NavMeshPath::Construct()
{
    if (m_Ptr == nullptr)
        m_Ptr = new ::NavMeshPath();
    m_Corners.reset();
}

void NavMeshPath::DestroyNavMeshPath()
{
    delete m_Ptr;
    // Nulling turns a second call into a no-op: a script may destroy the path itself, and the
    // destructor then deletes null, which does nothing.
    m_Ptr = nullptr;
}

::NavMeshPath& NavMeshPath::Native() const
{
    if (m_Ptr == nullptr)
        ObjectRefBase::RaiseNullReference();
    return *m_Ptr;
}

std::vector<Vector3> NavMeshPath::CalculateCornersInternal() const
{
    const ::NavMeshPath& path = Native();
    std::vector<Vector3> out;
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || manager->GetInternalNavMeshQuery() == nullptr || path.GetPolygonCount() == 0)
        return out;
    // A path turns at most once per polygon, besides its two ends: room for every corner, so a
    // long winding path is never cut short of its end.
    const int capacity = path.GetPolygonCount() + 2;
    std::vector<Vector3f> corners(static_cast<size_t>(capacity));
    const int count = manager->CalculatePathCorners(corners.data(), capacity, path);
    // The count comes from the engine, so it is held between 0 and capacity; a negative one cast
    // to size_t would ask for an enormous reserve.
    out.reserve(static_cast<size_t>(std::clamp(count, 0, capacity)));
    for (int i = 0; i < count && i < capacity; ++i)
        out.emplace_back(corners[size_t(i)].x, corners[size_t(i)].y, corners[size_t(i)].z);
    return out;
}

int NavMeshPath::GetCornersNonAlloc(std::vector<Vector3>* results) const
{
    (void)Native();
    if (results == nullptr || results->empty())
        return 0;
    const std::vector<Vector3> corners = CalculateCornersInternal();
    // Writes only what fits: 5 corners into 3 slots stores 3 and returns 3, while 2 corners leave
    // the third slot with its old value.
    const size_t count = std::min(corners.size(), results->size());
    std::copy_n(corners.begin(), count, results->begin());
    return static_cast<int>(count);
}

void NavMeshPath::ClearCorners()
{
    Native().ClearCorners();
    m_Corners.reset();
}

// The returned reference goes stale once ClearCorners or Construct resets the cache.
const std::vector<Vector3>& NavMeshPath::get_corners()
{
    if (!m_Corners)
        m_Corners = CalculateCornersInternal();
    return *m_Corners;
}

NavMeshPathStatus NavMeshPath::get_status() const
{
    return static_cast<NavMeshPathStatus>(Native().GetStatus());
}

void NavMeshPath::Register()
{
    EngineClassBuilder("OrvaneEngine", "NavMeshPath").Sealed().CppType<NavMeshPath>();
    InternalCallBinder<NavMeshPath*>("OrvaneEngine.NavMeshPath")
        .Instance<&Path_Construct>(".ctor")
        .Instance<&Path_Destroy>("DestroyNavMeshPath")
        .Instance<&Path_GetCornersNonAlloc>("GetCornersNonAlloc")
        .Instance<&Path_ClearCornersInternal>("ClearCornersInternal")
        .Instance<&Path_CalculateCornersInternal>("CalculateCornersInternal")
        .Instance<&Path_GetStatus>("get_status");
}
} // namespace OrvaneEngine
