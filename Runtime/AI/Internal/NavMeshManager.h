#pragma once
// NavMeshManager: the one owner of the navigation mesh. Every loaded NavMeshData occupies a layer
// of the single mesh (keys 1, 2, ... never reused within one mesh); the scene registry records
// which scene loaded which data, so a data shared by scenes loads once and goes with its last
// scene. The queries scripts and agents ask run on its one query object (NavMeshQueries.cpp).
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class NavMeshAgent;
class NavMeshCarving;
class NavMeshObstacle;
class OffMeshLink;
class Transform;
class dtQueryFilter;
class HeightMeshQuery;
class NavMeshPath;

// A source tile's place, for carving.
struct TileLocation
{
    MinMaxAABB bounds;
    int x = 0;
    int y = 0;
    int layer = 0;
};

// Which scene holds which data: several data per scene and several scenes per data; unordered.
class NavMeshSceneDataRegistry
{
public:
    struct SceneData
    {
        int scene;
        const NavMeshData* data;
    };

    void Add(int scene, const NavMeshData* data);
    void RemoveScene(int scene);
    void GetData(int scene, dynamic_array<const NavMeshData*>& out) const;
    void GetScenes(const NavMeshData* data, dynamic_array<int>& out) const;
    bool HoldsData(const NavMeshData* data) const;
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    dynamic_array<SceneData> m_Entries;
};

// The result record of the queries.
struct NavMeshHit
{
    Vector3f position;
    Vector3f normal;
    float distance;
    int mask; // the polygon's flags
    int hit;
};

class NavMeshManager
{
public:
    struct TilePosition
    {
        int x;
        int y;
    };
    struct LayerData
    {
        const NavMeshData* data = nullptr;
        dynamic_array<TilePosition> tiles;
        dynamic_array<uint64_t> connections; // the data's automatic links
    };
    struct NavMeshObstacleInfo
    {
        NavMeshObstacle* obstacle;
        int carveHandle; // -1: not carved
        int crowdHandle; // -1: not an avoidance obstacle of the crowd
    };
    // One transform write-back job's slice of the agents and of the two output arrays.
    struct UpdateTransformGetMessagesInfo
    {
        NavMeshAgent** agents;
        Transform** transforms;
        int* masks;
        int count;
        float deltaTime;
    };
    static constexpr int kMaxWriteBackJobs = 16;
    // The write-back's split: min(agents / 10 + 1, 16) jobs, the remainder going to the later ones.
    static int SplitWriteBackJobs(int agentCount, int* counts);

    struct Triangulation
    {
        dynamic_array<int> areas; // one per triangle
        dynamic_array<int> indices;
        dynamic_array<Vector3f> vertices;
    };

    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Loading and unloading. LoadData answers the new layer, 0 on failure.
    int LoadData(const NavMeshData* data);
    void LoadNavMeshData(int scene, const NavMeshData* data);
    void UnloadNavMeshData(int scene);
    void PurgeData(const NavMeshData* data);
    void UnloadData(int layer);
    int GetLayerCount() const { return int(m_Layers.size()); }
    // The instance ID of the data of the index-th layer, in layer order.
    int GetNavMeshDataInstanceID(int index) const;
    const std::map<int, LayerData>& GetLayers() const { return m_Layers; }
    const NavMeshSceneDataRegistry& GetSceneRegistry() const { return m_SceneRegistry; }

    void InitializeNavMeshSystems(const NavMeshData* data);
    bool InitializeCrowdSystem(float extentBase);
    void InitializeCarvingSystem();
    void Cleanup();
    void CleanupWithError(const char* step);
    void NotifyNavMeshCleanup();

    // Components register while enabled, with or without a mesh; each keeps its index.
    void RegisterAgent(NavMeshAgent& agent, int& index);
    void UnregisterAgent(int& index);
    void RegisterObstacle(NavMeshObstacle& obstacle, int& index);
    void UnregisterObstacle(int& index);
    void RegisterOffMeshLink(OffMeshLink& link, int& index);
    void UnregisterOffMeshLink(int& index);
    const dynamic_array<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    const dynamic_array<NavMeshObstacleInfo>& GetObstacles() const { return m_Obstacles; }
    const dynamic_array<OffMeshLink*>& GetOffMeshLinks() const { return m_OffMeshLinks; }

    // The frame: Update before the scripts' update, the obstacles and carving after it.
    void Update();
    void UpdateOffMeshLinks();
    void UpdateCrowdSystem();
    void UpdateNavMeshObstacles();
    void UpdateCarving();
    static void UpdateTransformsGetMessagesMultiThreaded(UpdateTransformGetMessagesInfo* infos, unsigned index);
    // The agent counts of the last write-back's jobs, and how many agents it wrote on the main
    // thread because another agent moves one of their ancestors.
    const dynamic_array<int>& GetLastWriteBackJobs() const { return m_LastWriteBackJobs; }
    int GetLastMainThreadWriteBacks() const { return m_LastMainThreadWriteBacks; }

    // Source tiles, which carved tiles replace in the mesh and which are swapped back after.
    void GetSourceTileDataBounds(dynamic_array<TileLocation>& out) const;
    const NavMeshTileData* GetSourceTileDataAt(int layer, int x, int y) const;
    void RemoveTileAt(int layer, int x, int y);
    void RestoreTileAt(int layer, int x, int y);
    // Hands data (from dtAlloc) to the mesh; freed here when the mesh refuses it.
    void AddTile(unsigned char* data, int size, int layer);

    // Off-mesh connections.
    uint64_t AddOffMeshConnection(const Vector3f& start, const Vector3f& end, int instanceID, bool bidirectional,
                                  unsigned char area);
    void RemoveOffMeshConnection(uint64_t ref);
    bool GetOffMeshConnection(uint64_t ref, Vector3f* start, Vector3f* end, float* radius) const;
    void SetOffMeshConnectionActive(uint64_t ref, bool active);
    void SetOffMeshConnectionCostOverride(uint64_t ref, float cost);
    bool IsOffMeshConnectionOccupied(uint64_t ref) const;

    // Settings (stored as 0 when not positive), passed on to the crowd.
    void SetAvoidancePredictionTime(float t);
    float GetAvoidancePredictionTime() const { return m_AvoidancePredictionTime; }
    void SetPathfindingIterationsPerFrame(int n);
    int GetPathfindingIterationsPerFrame() const { return m_PathfindingIterationsPerFrame; }
    // Every agent's filter takes the area's new cost.
    void UpdateAllNavMeshAgentCosts(int area, float cost);

    // Queries (NavMeshQueries.cpp).
    bool Raycast(NavMeshHit* hit, const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter);
    bool DistanceToEdge(NavMeshHit* hit, const Vector3f& position, const dtQueryFilter& filter);
    bool SamplePosition(NavMeshHit* hit, const Vector3f& position, const dtQueryFilter& filter, float maxDistance);
    int CalculatePolygonPath(NavMeshPath* path, const Vector3f& source, const Vector3f& target,
                             const dtQueryFilter& filter);
    int CalculatePathCorners(Vector3f* corners, int maxCorners, const NavMeshPath& path) const;
    void Triangulate(Triangulation& triangulation) const;

    const NavMeshParams& GetParams() const { return m_Params; }
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }
    dtNavMesh* GetInternalNavMesh() const { return m_NavMesh; }
    dtNavMeshQuery* GetInternalNavMeshQuery() const { return m_NavMeshQuery; }
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery; }
    dtCrowd* GetCrowd() const { return m_Crowd; }
    NavMeshCarving* GetCarving() const { return m_Carving; }

private:
    int LoadDataInternal(const NavMeshData* data);
    // Removes the tiles of the mesh whose bytes are this data's, layer entry or not.
    void RemoveTilesReadingFrom(const NavMeshData* data);
    void WriteBackTransforms(float deltaTime);

    NavMeshParams m_Params;
    Vector3f m_QueryExtents = Vector3f(0.0f, 0.0f, 0.0f);
    float m_AvoidancePredictionTime = 2.0f;
    int m_PathfindingIterationsPerFrame = 100;
    dynamic_array<NavMeshAgent*> m_Agents;
    dynamic_array<NavMeshObstacleInfo> m_Obstacles;
    dynamic_array<OffMeshLink*> m_OffMeshLinks;
    dtCrowd* m_Crowd = nullptr;
    NavMeshCarving* m_Carving = nullptr;
    dtNavMesh* m_NavMesh = nullptr;
    dtNavMeshQuery* m_NavMeshQuery = nullptr;
    HeightMeshQuery* m_HeightMeshQuery = nullptr;
    int m_NextLayer = 0;
    std::map<int, LayerData> m_Layers;
    NavMeshSceneDataRegistry m_SceneRegistry;
    dynamic_array<int> m_LastWriteBackJobs;
    int m_LastMainThreadWriteBacks = 0;
};

void InitializeNavMeshManager();
void CleanupNavMeshManager();
// Null outside the life of the NavMeshSettings class.
NavMeshManager* GetNavMeshManagerPtr();
NavMeshManager& GetNavMeshManager();
