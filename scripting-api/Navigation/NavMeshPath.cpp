#include "scripting-api/Navigation/NavMeshPath.h"

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"

#include <algorithm>

namespace OrvaneEngine
{
namespace
{
// The corners of one path: at most one per polygon and its two ends.
constexpr int kMaxPathCorners = 256;
} // namespace

NavMeshPath::NavMeshPath() : m_Native(std::make_unique<::NavMeshPath>())
{
}

NavMeshPath::~NavMeshPath() = default;

std::vector<Vector3> NavMeshPath::CalculateCornersInternal() const
{
    std::vector<Vector3> out;
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager == nullptr || manager->GetInternalNavMeshQuery() == nullptr || m_Native->GetPolygonCount() == 0)
        return out;
    const int capacity = std::min(m_Native->GetPolygonCount() + 2, kMaxPathCorners);
    std::vector<Vector3f> corners(static_cast<size_t>(capacity));
    const int count = manager->CalculatePathCorners(corners.data(), capacity, *m_Native);
    for (int i = 0; i < count && i < capacity; ++i)
        out.emplace_back(corners[size_t(i)].x, corners[size_t(i)].y, corners[size_t(i)].z);
    return out;
}

int NavMeshPath::GetCornersNonAlloc(std::vector<Vector3>* results) const
{
    if (results == nullptr || results->empty())
        return 0;
    const std::vector<Vector3> corners = CalculateCornersInternal();
    const size_t count = std::min(corners.size(), results->size());
    std::copy_n(corners.begin(), count, results->begin());
    return static_cast<int>(count);
}

void NavMeshPath::ClearCorners()
{
    m_Native->ClearCorners();
    m_Corners.reset();
}

const std::vector<Vector3>& NavMeshPath::get_corners()
{
    if (!m_Corners)
        m_Corners = CalculateCornersInternal();
    return *m_Corners;
}

NavMeshPathStatus NavMeshPath::get_status() const
{
    return static_cast<NavMeshPathStatus>(m_Native->GetStatus());
}
} // namespace OrvaneEngine
