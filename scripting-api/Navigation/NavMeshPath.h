#pragma once
// NavMeshPath: a script's path object. It owns a native path (polygons, ends and status) and
// caches the corners it last worked out; ClearCorners empties both, so no stale corner
// outlives a new calculation.
#include "scripting-api/Vector3.h"

#include <memory>
#include <optional>
#include <vector>

class NavMeshPath;

namespace OrvaneEngine
{
enum class NavMeshPathStatus : int
{
    PathComplete = 0,
    PathPartial = 1,
    PathInvalid = 2,
};

class NavMeshPath
{
public:
    NavMeshPath();
    ~NavMeshPath();
    NavMeshPath(const NavMeshPath&) = delete;
    NavMeshPath& operator=(const NavMeshPath&) = delete;

    // Writes at most the list's length corners and answers how many it wrote (null: none).
    int GetCornersNonAlloc(std::vector<Vector3>* results) const;
    void ClearCorners();
    const std::vector<Vector3>& get_corners();
    NavMeshPathStatus get_status() const;

    ::NavMeshPath& Native() { return *m_Native; }
    const ::NavMeshPath& Native() const { return *m_Native; }

private:
    std::vector<Vector3> CalculateCornersInternal() const;

    std::unique_ptr<::NavMeshPath> m_Native;
    std::optional<std::vector<Vector3>> m_Corners;
};
} // namespace OrvaneEngine
