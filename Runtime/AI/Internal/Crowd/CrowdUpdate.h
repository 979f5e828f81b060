#pragma once
// The crowd frame's job data. The active agents are cut into slices, one per job; a job writes
// only the agents of its slice and uses only its own navigation query, and reads other agents
// only through the read-only info (from the snapshot where the batch moves agents).
#include "Runtime/AI/Internal/Crowd/Crowd.h"

class dtNavMeshQuery;
class dtProximityGrid;
class dtQueryFilter;
class HeightMeshQuery;
struct dtObstacleAvoidanceParams;

enum
{
    kCrowdMaxJobs = 16,
    kCrowdAgentsPerJob = 50,
    kCrowdJobsPerThread = 4,
};

struct UpdateCrowdInfo
{
    dtCrowdAgent* agents;
    dtCrowdAgentLinkAnimation* linkAnimations;
    int* ids;
    int count;
};

struct ReadonlyCrowdInfo
{
    const HeightMeshQuery* heightMeshQuery;
    const dtObstacleAvoidanceParams* avoidanceParams;
    const dtProximityGrid* proximityGrid;
    const dtQueryFilter* agentFilters;
    const dtCrowdAgent* agents;
    const dtCrowdObstacle* obstacles;
    const int* activeAgentIds;
    const int* activeObstacleIds;
    int activeAgentCount;
    int activeObstacleCount;
    float avoidancePredictionTime;
    // Other agents as they stood when the batch began, by active index (steering and avoidance).
    const dtCrowdAgentSnapshot* snapshot;
};

struct CrowdInfo
{
    UpdateCrowdInfo slices[kCrowdMaxJobs];
    dtNavMeshQuery* queries[kCrowdMaxJobs];
    ReadonlyCrowdInfo readonlyInfo;
    dtCrowd* crowd;
    float dt;
};

int CalculateNumberOfJobs(const UpdateCrowdInfo& all);
void PrepareJobData(const UpdateCrowdInfo& all, UpdateCrowdInfo* slices, int jobs);
void CrowdUpdateMultiThreaded(const ReadonlyCrowdInfo& ro, UpdateCrowdInfo& all, dtCrowd* crowd, float dt);

// Job functions: info is the CrowdInfo, index the job's slice.
void UpdatePathJob(void* info, unsigned index);
void UpdateMoveJob(void* info, unsigned index);
void UpdateProximityJob(void* info, unsigned index);
void UpdateSteeringJob(void* info, unsigned index);
void UpdateAvoidanceJob(void* info, unsigned index);
void UpdateVelocityJob(void* info, unsigned index);

// Movement helpers.
void CalculateRangeBounds(float t, float* bounds, const float* pos, const float* vel, const float* ext);
void CollectNeighbourObstacles(dtCrowdAgent& agent, const ReadonlyCrowdInfo& ro);
float GetDistanceToGoal(const dtCrowdAgent& agent, float range);
