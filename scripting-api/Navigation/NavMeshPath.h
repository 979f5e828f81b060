#pragma once
// NavMeshPath: a script's path object ("OrvaneEngine.NavMeshPath"). It owns a native path
// (polygons, ends and status), created with it and freed by its finaliser, and caches the
// corners it last worked out; ClearCorners empties both, so no stale corner outlives a new
// calculation. Every member of a path whose native is gone raises the null-reference exception.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Vector3.h"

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

class NavMeshPath : public MonoObject
{
public:
    NavMeshPath();
    ~NavMeshPath() override;
    NavMeshPath(const NavMeshPath&) = delete;
    NavMeshPath& operator=(const NavMeshPath&) = delete;

    // Writes at most the list's length corners and answers how many it wrote (null: none).
    int GetCornersNonAlloc(std::vector<Vector3>* results) const;
    void ClearCorners();
    const std::vector<Vector3>& get_corners();
    NavMeshPathStatus get_status() const;

    // Raises the null-reference exception once the native path is gone.
    ::NavMeshPath& Native() const;
    // The constructor's work: a native path when there is none, and no cached corners.
    void Construct();
    // The finaliser's work; the native path is freed and the pointer cleared.
    void DestroyNavMeshPath();
    // The native corners of the path as it stands, without the cache.
    std::vector<Vector3> CalculateCornersInternal() const;

    // The script class and its internal calls.
    static void Register();

private:
    ::NavMeshPath* m_Ptr = nullptr;
    std::optional<std::vector<Vector3>> m_Corners;
};
} // namespace OrvaneEngine
