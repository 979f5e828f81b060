// Navigation data, areas and scene settings arrive in loaded scenes and bundles: any bytes are
// read as one (streamed, byte-swapped, or checked against the class's own tree, either byte
// order). A data is then loaded into the mesh, its ground sampled at points over its tiles and
// height meshes, triangulated, crossed by a path, and unloaded. No read may leave a blob or a
// height mesh, and a data with tiles that does not load must have logged why. An agent's settings
// are read into an agent on a floor, which then joins the crowd, walks one crowd frame and has its
// transform written back: stored values that are not numbers, negative or huge must be clamped on
// waking, and nothing the crowd writes back may be not finite. An obstacle's settings are read
// into an obstacle, checked, woken, updated and asked for its carve description. A link's settings
// are read into a link over the floor, which builds its connection (never in the not-walkable
// area), follows a moved end, and leaves no connection behind when destroyed.
// Input: one selector byte (bits 0-1 the read, bits 2-4 the class: data, areas, settings, agent,
// obstacle, link; higher values the agent; bit 5 marks a checked link read as stored by version
// 1), then the data.
#include "FuzzObjectReads.h"

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"

#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshModule.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/Testing/ModuleObjectModel.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tools/navmesh-tiles/AssetBuilder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace FuzzNavMeshData
{
namespace
{
int s_Errors = 0;

using FuzzObjectReads::Require;

void StartOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    SetLogEntryHandler(
        [](LogType type, const char*, va_list)
        {
            if (type == kLogTypeError)
                ++s_Errors;
            return false;
        });
    RegisterModule_AI();
    ModuleObjectModel::Initialize();
    auto* areas =
        static_cast<NavMeshAreas*>(Object::Produce(NavMeshAreas::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    areas->Reset();
    SetManagerPtrInContext(ManagerContext::kNavMeshAreas, areas);
}

// Points over the tiles' boxes and on the height meshes' vertices, and a few fixed ones.
void Sample(const NavMeshData& data, HeightMeshQuery* heights)
{
    if (heights == nullptr)
        return;
    float fixed[][3] = {{0.5f, 0.0f, 0.5f}, {8.0f, 1.0f, 8.0f}, {-3.0f, 0.2f, 20.0f}, {16.0f, 0.1f, 16.0f}};
    for (float* p : fixed)
        heights->SetPositionHeight(p);
    for (const HeightMeshData& mesh : data.GetHeightMeshes())
    {
        for (size_t i = 0; i < mesh.m_Vertices.size() && i < 8; ++i)
        {
            float p[3] = {mesh.m_Vertices[i].x, mesh.m_Vertices[i].y, mesh.m_Vertices[i].z};
            heights->SetPositionHeight(p);
        }
    }
}

void FuzzData(const dynamic_array<uint8_t>& bytes, int read)
{
    auto* data =
        static_cast<NavMeshData*>(Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*data, bytes, read, false);
    NavMeshManager& manager = GetNavMeshManager();
    const int errorsBefore = s_Errors;
    const int layer = manager.LoadData(data);
    bool anyTile = false;
    for (const NavMeshTileData& tile : data->GetNavMeshTiles())
        anyTile = anyTile || !tile.m_MeshData.empty();
    Require(layer != 0 || !anyTile || s_Errors > errorsBefore);
    Sample(*data, manager.GetHeightMeshQuery());
    NavMeshManager::Triangulation triangulation;
    manager.Triangulate(triangulation);
    dtQueryFilter filter;
    NavMeshPath path;
    const Vector3f from = triangulation.vertices.empty() ? Vector3f(1, 0, 1) : triangulation.vertices[0];
    const Vector3f to = triangulation.vertices.empty() ? Vector3f(9, 0, 9) : triangulation.vertices.back();
    if (manager.CalculatePolygonPath(&path, from, to, filter) > 0)
    {
        Vector3f corners[16];
        manager.CalculatePathCorners(corners, 16, path);
    }
    NavMeshHit hit;
    manager.SamplePosition(&hit, to, filter, 2.0f);
    manager.Raycast(&hit, from, to, filter);
    FuzzObjectReads::WriteBack(*data);
    // Destroying the data takes its layer out of the mesh.
    DestroySingleObject(data);
    Require(manager.GetLayerCount() == 0 && manager.GetInternalNavMesh() == nullptr);
}

// A 16 x 16 floor the agents stand on, made once and loaded for each agent read.
NavMeshData& AgentFloor()
{
    static NavMeshData* floor = []
    {
        auto* data =
            static_cast<NavMeshData*>(Object::Produce(NavMeshData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        navmeshtiles::AssetDescription d;
        d.tile.gridX = d.tile.gridZ = 8;
        navmeshtiles::FillNavMeshData(d, *data);
        return data;
    }();
    return *floor;
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void FuzzAgent(const dynamic_array<uint8_t>& bytes, int read)
{
    NavMeshManager& manager = GetNavMeshManager();
    const int layer = manager.LoadData(&AgentFloor());
    Require(layer != 0);
    Orvane::GameObject& go = CreateGameObject("agent", "Transform", "NavMeshAgent", nullptr);
    go.GetComponentTransform().SetPosition(Vector3f(8.0f, 0.0f, 8.0f));
    auto* agent = go.QueryComponent<NavMeshAgent>();
    // Out of the manager and the crowd while its fields change under it.
    agent->SetEnabled(false);
    FuzzObjectReads::Read(*agent, bytes, read, false);
    agent->SetGameObjectInternal(&go);
    agent->AwakeFromLoad(kDidLoadFromDisk);
    Require(agent->GetAvoidancePriority() >= 0 && agent->GetAvoidancePriority() <= 99);
    Require(agent->GetSpeed() >= 0.0f && agent->GetSpeed() <= 1e15f);
    Require(agent->GetAcceleration() >= 0.0f && agent->GetStoppingDistance() >= 0.0f &&
            agent->GetAngularSpeed() >= 0.0f);
    Require(agent->GetRadius() >= 1e-5f && agent->GetHeight() >= 1e-5f);
    Require(std::isfinite(agent->GetBaseOffset()));
    if (agent->InCrowd())
    {
        (void)agent->SetDestination(Vector3f(2.0f, 0.0f, 14.0f));
        manager.GetCrowd()->update(0.1f, nullptr, 0);
        Transform* written = nullptr;
        (void)agent->UpdateTransformGetMessageMask(0.1f, &written);
        Require(written == &go.GetComponentTransform());
        Require(Finite(agent->GetVelocity()) && Finite(agent->GetDesiredVelocity()));
        Require(Finite(go.GetComponentTransform().GetPosition()));
    }
    FuzzObjectReads::WriteBack(*agent);
    DestroyObjectHighLevel(&go, true);
    manager.UnloadData(layer);
    Require(manager.GetLayerCount() == 0 && manager.GetInternalNavMesh() == nullptr);
}

void FuzzObstacle(const dynamic_array<uint8_t>& bytes, int read)
{
    Orvane::GameObject& go = CreateGameObject("obstacle", "Transform", "NavMeshObstacle", nullptr);
    auto* obstacle = go.QueryComponent<NavMeshObstacle>();
    obstacle->SetEnabled(false);
    FuzzObjectReads::Read(*obstacle, bytes, read, false);
    obstacle->SetGameObjectInternal(&go);
    obstacle->CheckConsistency();
    obstacle->AwakeFromLoad(kDidLoadFromDisk);
    const int shape = obstacle->GetShape();
    Require(shape == NavMeshObstacle::kObstacleShapeBox || shape == NavMeshObstacle::kObstacleShapeCapsule);
    const Vector3f e = obstacle->GetExtents();
    Require(e.x >= 1e-5f && e.y >= 1e-5f && e.z >= 1e-5f);
    Require(obstacle->GetMoveThreshold() >= 0.0f && obstacle->GetTimeToStationary() >= 0.0f);
    obstacle->UpdateState();
    NavMeshCarveData carve;
    obstacle->GetCarveData(carve);
    FuzzObjectReads::WriteBack(*obstacle);
    DestroyObjectHighLevel(&go, true);
}

// A link's ends are stored as object references, which name nothing here: a missing end is
// put on the floor so the connection is built from whatever else was read.
void FuzzLink(const dynamic_array<uint8_t>& bytes, int read, bool versionOne)
{
    NavMeshManager& manager = GetNavMeshManager();
    const int layer = manager.LoadData(&AgentFloor());
    Require(layer != 0);
    Orvane::GameObject& go = CreateGameObject("link", "Transform", "OffMeshLink", nullptr);
    Orvane::GameObject& start = CreateGameObject("start", "Transform", nullptr);
    Orvane::GameObject& end = CreateGameObject("end", "Transform", nullptr);
    start.GetComponentTransform().SetPosition(Vector3f(2.0f, 0.0f, 2.0f));
    end.GetComponentTransform().SetPosition(Vector3f(12.0f, 0.0f, 12.0f));
    auto* link = go.QueryComponent<OffMeshLink>();
    link->SetEnabled(false);
    FuzzObjectReads::Read(*link, bytes, read, versionOne);
    link->SetGameObjectInternal(&go);
    if (link->GetStartTransform() == nullptr)
        link->SetStartTransform(&start.GetComponentTransform());
    if (link->GetEndTransform() == nullptr)
        link->SetEndTransform(&end.GetComponentTransform());
    link->SetEnabled(true);
    link->AwakeFromLoad(kDidLoadFromDisk);
    const uint64_t ref = link->GetConnectionRef();
    Require(link->GetArea() != 1 || ref == 0);
    Require(ref == 0 || manager.GetInternalNavMesh()->getOffMeshConnection(ref) != nullptr);
    end.GetComponentTransform().SetPosition(Vector3f(13.0f, 0.0f, 12.0f));
    link->SetAutoUpdatePositions(true);
    link->UpdateMovedPositions();
    (void)link->GetOccupied();
    FuzzObjectReads::WriteBack(*link);
    DestroyObjectHighLevel(&go, true);
    Require(ref == 0 || manager.GetInternalNavMesh()->getOffMeshConnection(ref) == nullptr);
    DestroyObjectHighLevel(&start, true);
    DestroyObjectHighLevel(&end, true);
    manager.UnloadData(layer);
    Require(manager.GetLayerCount() == 0 && manager.GetInternalNavMesh() == nullptr);
}

void FuzzAreas(const dynamic_array<uint8_t>& bytes, int read)
{
    auto* areas = GetNavMeshAreasPtr();
    areas->Reset();
    FuzzObjectReads::Read(*areas, bytes, read, false);
    Require(areas->GetArea(0).name != "Default");
    (void)areas->GetAreaFromName("Jump");
    FuzzObjectReads::WriteBack(*areas);
    areas->Reset();
}

void FuzzSettings(const dynamic_array<uint8_t>& bytes, int read)
{
    auto* settings = static_cast<NavMeshSettings*>(
        Object::Produce(NavMeshSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*settings, bytes, read, false);
    (void)settings->ShouldWriteForBuild();
    FuzzObjectReads::WriteBack(*settings);
    DestroySingleObject(settings);
}
} // namespace
} // namespace FuzzNavMeshData

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzNavMeshData::StartOnce();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    const int read = data[0] & 3;
    switch ((data[0] >> 2) & 7)
    {
    case 0:
        FuzzNavMeshData::FuzzData(bytes, read);
        break;
    case 1:
        FuzzNavMeshData::FuzzAreas(bytes, read);
        break;
    case 2:
        FuzzNavMeshData::FuzzSettings(bytes, read);
        break;
    case 4:
        FuzzNavMeshData::FuzzObstacle(bytes, read);
        break;
    case 5:
        FuzzNavMeshData::FuzzLink(bytes, read, (data[0] & 0x20) != 0);
        break;
    default:
        FuzzNavMeshData::FuzzAgent(bytes, read);
        break;
    }
    return 0;
}
