#include "Runtime/AI/Internal/Crowd/Crowd.h"

NavStatus dtCrowd::init(int capacity)
{
    if (capacity <= 0)
        return kNavFailure | kNavInvalidParam;
    m_Capacity = capacity;
    for (float& cost : m_AreaCosts)
        cost = 1.0f;
    return kNavSuccess;
}

bool dtCrowd::setNavMesh(const dtNavMesh* mesh, const HeightMeshQuery* heights, float extentBase, int nodeCount)
{
    m_NavMesh = mesh;
    m_HeightQuery = heights;
    m_ExtentBase = extentBase;
    return mesh != nullptr && nodeCount > 0;
}

void dtCrowd::update(float, void*, int)
{
    ++m_UpdateCount;
}

dtCrowdHandle dtCrowd::AddObstacle()
{
    ++m_ObstacleCount;
    return m_NextObstacle++;
}

void dtCrowd::RemoveObstacle(dtCrowdHandle handle)
{
    if (handle >= 0)
        --m_ObstacleCount;
}

void dtCrowd::UpdateFilterCost(int area, float cost)
{
    m_AreaCosts[area & 31] = cost;
}
