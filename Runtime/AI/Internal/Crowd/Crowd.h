#pragma once
// dtCrowd: many agents moving over one navigation mesh. It owns, per agent, a path corridor, a
// wall boundary, the agent's parameters, its query filter with area costs, its neighbours and its
// off-mesh link animation; per dynamic obstacle a box or capsule that agents steer around; and
// one sliced path queue, a proximity grid, the avoidance presets, a main-thread query and the set
// of off-mesh connections being crossed. Every operation here runs on the main thread, outside
// update.
//
// Handles are slot indices, reused last-freed first. The crowd checks every handle it is given
// (range and the slot being in use) and ignores a bad one with an error, so an owner's mistake
// cannot write outside the arrays or into another agent.
#include "Runtime/AI/Internal/Crowd/LocalBoundary.h"
#include "Runtime/AI/Internal/Crowd/ObstacleAvoidance.h"
#include "Runtime/AI/Internal/Crowd/PathCorridor.h"
#include "Runtime/AI/Internal/Crowd/PathQueue.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshStatus.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"

#include <cstdint>
#include <set>

class dtNavMesh;
class dtNavMeshQuery;
class dtProximityGrid;
class dtPathQueryInfo;
class HeightMeshQuery;
struct dtCrowdAgentDebugInfo;

typedef int dtCrowdHandle;

struct dtCrowdAgentParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    float stoppingDistance;
    uint32_t walkableMask;
    uint8_t avoidanceImportance;
    uint8_t updateFlags;
    uint8_t obstacleAvoidanceType;
};

enum UpdateFlags : uint8_t
{
    kObstacleAvoidance = 1,
    kAutoTraverseOffMeshLink = 2,
    kAutoBraking = 4,
    kAutoRepath = 8,
};

struct dtCrowdNeighbour
{
    int id;     // the neighbour's proximity id
    float time; // estimated time until the two touch
};

enum MoveRequestState : uint8_t
{
    MoveRequestNone = 0,
    MoveRequestPending = 1,
    MoveRequestWaitingForQueue = 2,
};

enum CrowdAgentState : uint8_t
{
    AgentStateIdle = 0,
    AgentStateWalking = 1,
    AgentStateOffMeshLink = 2,
    AgentStateWaitingForLink = 3,
};

enum CrowdAgentFlags : uint8_t
{
    AgentFlagActive = 1,
    AgentFlagBraking = 2,
    AgentFlagMoveRequestPending = 4,
    AgentFlagStopped = 8,
    AgentFlagTargetByPosition = 16,
    AgentFlagRepathRequested = 32,
};

struct dtCrowdAgent
{
    enum
    {
        kMaxNeighbours = 8,
        kMaxCorners = 4,
    };

    dtPathCorridor corridor;
    dtLocalBoundary boundary;
    dtCrowdAgentParams params;
    dtCrowdNeighbour neighbours[kMaxNeighbours];
    int neighbourCount; // while the slot is free: the next free slot
    uint64_t cornerPolys[kMaxCorners];
    float cornerVerts[kMaxCorners * 3];
    uint8_t cornerFlags[kMaxCorners];
    int cornerCount;
    float position[3];
    float displacement[3];
    float desiredVelocity[3];
    float velocity[3];
    float newVelocity[3];
    float movementVelocity[3];
    float remainingDistance; // -1: not computed since the last change; +infinity: unknown
    float topologyOptimizationTime;
    float desiredSpeed;
    float requestedTarget[3];
    float moveTarget[3];
    uint64_t targetRef;
    uint8_t moveRequestState;
    uint8_t state;
    uint8_t flags;
};

// What the steering and avoidance jobs read of other agents: copied on the main thread before
// each of those batches, so that one job's arrival snaps and integration stay out of another's
// sampling whatever the split.
struct dtCrowdAgentSnapshot
{
    float position[3];
    float velocity[3];
    float desiredVelocity[3];
    float radius;
    float height;
    dtCrowdNeighbour neighbours[dtCrowdAgent::kMaxNeighbours];
    int neighbourCount;
    uint8_t avoidanceImportance;
};

struct dtCrowdAgentLinkAnimation
{
    float initialPosition[3];
    float startPosition[3];
    float endPosition[3];
    uint64_t linkRef;
    float t;
    float tMax;
};

struct dtCrowdObstacle
{
    enum
    {
        kShapeFree = 0,
        kShapeCapsule = 1,
        kShapeBox = 2,
    };
    float position[3];
    float velocity[3];
    float extents[3];
    float worldExtents[3];
    float xAxis[3], yAxis[3], zAxis[3];
    int shape;
    int nextFree;
};

// The 16 per-thread queries the crowd's jobs use, made on the crowd's mesh.
enum
{
    kCrowdStaticQueryCount = 16,
    kCrowdStaticQueryNodes = 500,
};
void AllocateStaticQueries(const dtNavMesh* mesh);
void FreeStaticQueries();
dtNavMeshQuery* GetStaticQuery(int index);

// The length of the known rest of a path: through the corners when they reach its end,
// +infinity when the end lies beyond them.
float CalculateKnownPathLength(const float* pos, int cornerCount, const uint8_t* cornerFlags, const float* cornerVerts,
                               const dtPathCorridor* corridor);

class dtCrowd
{
public:
    enum
    {
        kMaxObstacleAvoidanceParams = 5,
        kPathResultStep = 32,
        kCorridorPathSize = 32,
        kGridItemsPerSlot = 8,
    };

    dtCrowd();
    ~dtCrowd();
    dtCrowd(const dtCrowd&) = delete;
    dtCrowd& operator=(const dtCrowd&) = delete;

    // kNavSuccess, or a failure (capacity 0, or memory).
    NavStatus init(int maxAgents);
    void purge();
    bool setNavMesh(const dtNavMesh* mesh, const HeightMeshQuery* heights, float extentBase, int maxSearchNodes);
    bool ReserveAgents(int n);
    bool ReserveObstacles(int n);
    void ResizeProximityGrid();

    // The frame: paths are kept valid and delivered, agents steer, avoid each other and the
    // walls, are pushed apart, cross off-mesh links and move. The debug arguments are ignored.
    void update(float dt, dtCrowdAgentDebugInfo* debug, int debugIndex);

    // ---- the frame's main-thread phases (called by update, in this order) ----
    void UpdateActiveAgentIDs();
    void UpdateActiveObstacleIDs();
    void RequestRepaths();
    void UpdateMoveRequest();
    void UpdateTopologyOptimization(float dt);
    void UpdateProximityGrid();
    void UpdateProximityGridCellSize(float* cellSizeX, float* cellSizeZ, int agentCount, int obstacleCount) const;
    // Copies what steering and avoidance read of other agents; false when it cannot grow.
    bool TakeSnapshot();
    const dtCrowdAgentSnapshot* getSnapshot() const { return m_Snapshot; }
    void ResolveCollisions();
    void UpdateOffMeshLinks(float dt);
    int getActiveAgentCount() const { return m_ActiveAgentCount; }
    const int* getActiveAgentIds() const { return m_ActiveAgentIds; }
    int getActiveObstacleCount() const { return m_ActiveObstacleCount; }
    dtCrowdAgent* getAgents() { return m_Agents; }
    dtCrowdAgentLinkAnimation* getLinkAnimations() { return m_LinkAnimations; }
    const dtQueryFilter* getAgentFilters() const { return m_AgentFilters; }
    const dtCrowdObstacle* getObstacles() const { return m_Obstacles; }
    const dtObstacleAvoidanceParams* getAvoidanceParamsArray() const { return m_AvoidanceParams; }

    // ---- agents ----
    bool addAgent(dtCrowdHandle& h, const float* pos, const dtCrowdAgentParams* p);
    void removeAgent(dtCrowdHandle& h);
    void updateAgentParameters(const dtCrowdHandle& h, const dtCrowdAgentParams* p);
    const dtCrowdAgent* getAgent(const dtCrowdHandle& h) const;
    dtCrowdAgentLinkAnimation* getAgentAnimation(const dtCrowdHandle& h);
    const dtQueryFilter* getAgentFilter(int index) const;
    void updateAgentPosition(const dtCrowdHandle& h, const float* pos);
    void moveAgent(const dtCrowdHandle& h, const float* pos);
    void updateAgentVelocity(const dtCrowdHandle& h, const float* vel);
    void stopExplicit(const dtCrowdHandle& h, bool stop);

    // ---- targets and paths ----
    // By handle or slot index (a handle is the slot index).
    bool requestMoveTarget(int index, const float* pos);
    void requestMoveTarget(int index, uint64_t ref, const float* pos);
    void getMoveTarget(const dtCrowdHandle& h, float* out) const;
    void resetAgentPath(const dtCrowdHandle& h);
    void setAgentPath(const dtCrowdHandle& h, const float* startPos, const float* endPos, const uint64_t* path,
                      int count, bool partial);
    bool hasPath(int index) const;
    float CalculateRemainingPath(const dtCrowdHandle& h) const;
    void getSteerTarget(const dtCrowdHandle& h, float* out) const;
    void markPathStale(int index);

    // ---- area costs and filters ----
    void initializeAgentFilter(const dtCrowdHandle& h, const float* costs, int n);
    void updateAgentFilterCost(int index, int area, float cost);
    void UpdateFilterCost(int area, float cost);
    float GetFilterCost(int area) const;

    // ---- off-mesh links ----
    bool IsRefOccupied(uint64_t ref) const { return m_OccupiedLinks.count(ref) != 0; }
    void OccupyRef(uint64_t ref) { m_OccupiedLinks.insert(ref); }
    void completeOffMeshLink(int index, bool warpToEnd);
    void setAgentAnimationPolyRef(const dtCrowdHandle& h, uint64_t ref);

    // ---- obstacles ----
    bool AddObstacle(dtCrowdHandle& h);
    // The manager's form: the new handle, -1 when none could be had.
    dtCrowdHandle AddObstacle();
    void RemoveObstacle(dtCrowdHandle& h);
    void SetObstaclePositionAndVelocity(const dtCrowdHandle& h, const float* pos, const float* vel);
    void SetObstacleCylinder(const dtCrowdHandle& h, const float* extents, const float* xAxis, const float* yAxis,
                             const float* zAxis);
    void SetObstacleBox(const dtCrowdHandle& h, const float* extents, const float* xAxis, const float* yAxis,
                        const float* zAxis);
    const dtCrowdObstacle* getObstacle(const dtCrowdHandle& h) const;

    // ---- avoidance presets (the index is the caller's to keep in range) ----
    const dtObstacleAvoidanceParams& getObstacleAvoidanceParams(int index) const { return m_AvoidanceParams[index]; }
    void setObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams& params)
    {
        m_AvoidanceParams[index] = params;
    }
    void setObstacleAvoidanceParams(int index, const dtObstacleAvoidanceParams* params)
    {
        m_AvoidanceParams[index] = *params;
    }

    const dtNavMesh* getNavMesh() const;
    const dtNavMeshQuery* getNavMeshQuery() const { return m_NavQuery; }
    const HeightMeshQuery* getHeightMeshQuery() const { return m_HeightMeshQuery; }
    const dtProximityGrid* getProximityGrid() const { return m_ProximityGrid; }
    dtPathQueue& getPathQueue() { return m_PathQueue; }
    const float* getQueryExtents() const { return m_QueryExtents; }
    int getAgentCount() const { return m_MaxAgents; }
    int getObstacleCapacity() const { return m_MaxObstacles; }
    int getObstacleCount() const { return m_ObstaclesInUse; }
    int getUpdateCount() const { return m_UpdateCount; }
    int getMoveRequestCount() const { return m_MoveRequestCount; }
    const int* getMoveRequestQueue() const { return m_MoveRequestQueue; }
    uint32_t getActiveMoveRequest() const { return m_ActiveMoveRequest; }
    size_t getOccupiedLinkCount() const { return m_OccupiedLinks.size(); }
    // The records of agents' last searches, kept while recordPathQueries is set.
    int getPathQueryInfoCount() const { return m_PathQueryInfoCount; }
    dtPathQueryInfo* getPathQueryInfo(int i) const { return m_PathQueryInfos[i]; }
    // Takes a record into the list (the crowd frees it); false when the list cannot grow.
    bool addPathQueryInfo(dtPathQueryInfo* info);

    // The storage invariants: both free lists reach every free slot once and end at the
    // capacity; an agent is in the move-request queue exactly when it has a request, only the
    // oldest entry waits for the path queue, and a running search belongs to it.
    bool CheckConsistency() const;

    float avoidancePredictionTime = 2.0f;
    int pathfindingIterationsPerFrame = 100;
    bool recordPathQueries = false;

private:
    // Tests stand in for the update's move-request phase through it.
    friend struct dtCrowdTestAccess;

    enum CallSite
    {
        kSiteRemoveAgent,
        kSiteUpdateParameters,
        kSiteGetAgent,
        kSiteGetAnimation,
        kSiteGetFilter,
        kSiteUpdatePosition,
        kSiteMoveAgent,
        kSiteUpdateVelocity,
        kSiteStop,
        kSiteRequestTarget,
        kSiteGetMoveTarget,
        kSiteResetPath,
        kSiteSetPath,
        kSiteHasPath,
        kSiteRemainingPath,
        kSiteSteerTarget,
        kSiteMarkStale,
        kSiteInitFilter,
        kSiteUpdateFilterCost,
        kSiteCompleteLink,
        kSiteAnimationRef,
        kSiteRemoveObstacle,
        kSiteObstaclePosition,
        kSiteObstacleCylinder,
        kSiteObstacleBox,
        kSiteGetObstacle,
        kSiteAddAgent,
        kSiteCount,
    };
    bool validAgent(int index, CallSite site) const;
    bool validObstacle(int index, CallSite site) const;
    bool finiteOrLog(bool finite, CallSite site) const;
    void resetCorridorAndInvalidate(dtCrowdAgent& agent);
    void removeMoveRequest(int index);

    int m_MaxAgents = 0;
    int m_AgentFreeHead = 0;
    dtQueryFilter* m_DefaultFilter = nullptr;
    dtCrowdAgent* m_Agents = nullptr;
    dtCrowdAgentLinkAnimation* m_LinkAnimations = nullptr;
    dtQueryFilter* m_AgentFilters = nullptr;
    dtPathQueue m_PathQueue;
    dtObstacleAvoidanceParams m_AvoidanceParams[kMaxObstacleAvoidanceParams];
    dtProximityGrid* m_ProximityGrid = nullptr;
    uint64_t* m_PathResult = nullptr;
    int m_PathResultCapacity = 0;
    std::set<uint64_t> m_OccupiedLinks;
    int* m_ActiveAgentIds = nullptr;
    int* m_ActiveObstacleIds = nullptr;
    int m_ActiveAgentCount = 0;
    int m_ActiveObstacleCount = 0;
    int m_MaxObstacles = 0;
    int m_ObstacleFreeHead = 0;
    dtCrowdObstacle* m_Obstacles = nullptr;
    dtPathQueryInfo** m_PathQueryInfos = nullptr;
    int m_PathQueryInfoCount = 0;
    float m_QueryExtents[3] = {};
    uint32_t m_ActiveMoveRequest = 0;
    int* m_MoveRequestQueue = nullptr;
    int m_MoveRequestCount = 0;
    dtNavMeshQuery* m_NavQuery = nullptr;
    const HeightMeshQuery* m_HeightMeshQuery = nullptr;

    dtCrowdAgentSnapshot* m_Snapshot = nullptr;
    int m_SnapshotCapacity = 0;

    int m_ObstaclesInUse = 0;
    int m_UpdateCount = 0;
    mutable uint32_t m_LoggedSites = 0;
    mutable uint32_t m_LoggedNonFinite = 0;
};
