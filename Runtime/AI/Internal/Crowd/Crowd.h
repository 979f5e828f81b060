#pragma once
// dtCrowd, as far as the navigation manager drives it: set-up, the mesh it moves on, the frame's
// update, the avoidance obstacles and the filter costs. The movement itself lands with the crowd
// simulation; until then the update moves nothing and no connection is occupied.
#include "Runtime/AI/Internal/NavMesh/NavMeshStatus.h"

#include <cstdint>

class dtNavMesh;
class HeightMeshQuery;

// The adaptive sampling of one avoidance quality level.
struct dtObstacleAvoidanceParams
{
    uint8_t adaptiveDivs = 7;
    uint8_t adaptiveRings = 2;
    uint8_t adaptiveDepth = 5;
};

typedef int dtCrowdHandle;

class dtCrowd
{
public:
    enum
    {
        kMaxObstacleAvoidanceParams = 8,
    };

    NavStatus init(int capacity);
    bool setNavMesh(const dtNavMesh* mesh, const HeightMeshQuery* heights, float extentBase, int nodeCount);
    void update(float dt, void* debug, int debugIndex);

    dtCrowdHandle AddObstacle();
    void RemoveObstacle(dtCrowdHandle handle);
    void SetObstaclePositionAndVelocity(dtCrowdHandle, const float*, const float*) {}
    void SetObstacleBox(dtCrowdHandle, const float*, const float*, const float*, const float*) {}
    void SetObstacleCylinder(dtCrowdHandle, const float*, const float*, const float*, const float*) {}

    void UpdateFilterCost(int area, float cost);
    float GetFilterCost(int area) const { return m_AreaCosts[area & 31]; }
    bool IsRefOccupied(uint64_t) const { return false; }

    const dtObstacleAvoidanceParams& getObstacleAvoidanceParams(int index) const { return m_AvoidanceParams[index]; }
    void setObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams& params)
    {
        m_AvoidanceParams[index] = params;
    }
    const dtNavMesh* getNavMesh() const { return m_NavMesh; }
    int getObstacleCount() const { return m_ObstacleCount; }
    int getUpdateCount() const { return m_UpdateCount; }

    float avoidancePredictionTime = 2.0f;
    int pathfindingIterationsPerFrame = 100;

private:
    const dtNavMesh* m_NavMesh = nullptr;
    const HeightMeshQuery* m_HeightQuery = nullptr;
    float m_ExtentBase = 0.0f;
    int m_Capacity = 0;
    int m_ObstacleCount = 0;
    int m_NextObstacle = 0;
    int m_UpdateCount = 0;
    float m_AreaCosts[32] = {};
    dtObstacleAvoidanceParams m_AvoidanceParams[kMaxObstacleAvoidanceParams];
};
