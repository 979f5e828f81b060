#pragma once
// NavMesh: the static script entry to the navigation mesh: ray casts along it, the nearest
// point and edge, paths, area costs and the triangulation. Positions and distances that are not
// finite are refused with a log line (and a cleared hit) before the mesh is asked; without a
// mesh every query answers false with a cleared hit.
#include "scripting-api/Navigation/NavMeshHit.h"
#include "scripting-api/Navigation/NavMeshPath.h"
#include "scripting-api/Vector3.h"

#include <string>
#include <vector>

struct NavMeshHit;

namespace OrvaneEngine
{
// The engine query's hit in the script's layout.
void CopyNavMeshHit(const ::NavMeshHit& from, NavMeshHit& to);

struct NavMeshTriangulation
{
    std::vector<Vector3> vertices;
    // Three per triangle.
    std::vector<int> indices;
    // One area index per triangle.
    std::vector<int> areas;

    const std::vector<int>& get_layers() const { return areas; }
};

class NavMesh
{
public:
    static constexpr int kAllAreas = -1;

    static bool Raycast(const Vector3& sourcePosition, const Vector3& targetPosition, NavMeshHit& hit, int areaMask);
    static bool FindClosestEdge(const Vector3& sourcePosition, NavMeshHit& hit, int areaMask);
    static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
    // Clears the path's corners first, so none from an earlier calculation survive a failed one.
    static bool CalculatePath(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                              NavMeshPath& path);
    static NavMeshTriangulation CalculateTriangulation();
    // The retired form: each list given (not null) is replaced by the mesh's vertices or its
    // triangles' indices.
    static void Triangulate(std::vector<Vector3>* vertices, std::vector<int>* indices);

    // The costs held in the navigation area table; an index past it logs and changes nothing.
    static void SetAreaCost(int areaIndex, float cost);
    static float GetAreaCost(int areaIndex);
    static int GetAreaFromName(const std::string& areaName);
    // The calculation alone, into the path's native (null raises the null-reference exception):
    // "INTERNAL_CALL_CalculatePathInternal".
    static bool CalculatePathInternal(const Vector3& sourcePosition, const Vector3& targetPosition, int areaMask,
                                      NavMeshPath* path);
    static void SetLayerCost(int layer, float cost) { SetAreaCost(layer, cost); }
    static float GetLayerCost(int layer) { return GetAreaCost(layer); }
    static int GetNavMeshLayerFromName(const std::string& layerName) { return GetAreaFromName(layerName); }
    // Kept for older scripts: off-mesh links are made by their components, so neither call has
    // anything to do.
    static void AddOffMeshLinks() {}
    static void RestoreNavMesh() {}

    static float get_avoidancePredictionTime();
    static void set_avoidancePredictionTime(float value);
    static int get_pathfindingIterationsPerFrame();
    static void set_pathfindingIterationsPerFrame(int value);

    static void Register();
};
} // namespace OrvaneEngine
