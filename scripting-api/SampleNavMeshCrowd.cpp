#include "scripting-api/SampleNavMeshCrowd.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/Crowd/LocalBoundary.h"
#include "Runtime/AI/Internal/Crowd/ObstacleAvoidance.h"
#include "Runtime/AI/Internal/NavMesh/QueryFilter.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/NavMeshPath.h"
#include "scripting-api/Debug.h"
#include "scripting-api/SampleNavMeshFloor.h"
#include "scripting-api/SampleSphere.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace Samples
{
namespace
{
// The walker starts in the first room's far corner and is given the path to the second room's.
const Vector3f kCrowdFrom(2.0f, 0.0f, 2.0f);
const Vector3f kCrowdTo(14.0f, 0.0f, 14.0f);
// How far along its way to the first corner the second agent stands.
constexpr float kBlockerShare = 0.25f;
constexpr float kHorizon = 2.0f;
constexpr float kStep = 1.0f / 60.0f;

struct Shapes
{
    std::vector<OrvaneEngine::Vector3> positions, normals;
    std::vector<int> triangles;

    void sphere(const float* centre, float radius)
    {
        constexpr int kRings = 12;
        constexpr int kSegments = 24;
        constexpr float kPi = 3.14159265f;
        const int first = int(positions.size());
        for (int r = 0; r <= kRings; ++r)
        {
            const float theta = kPi * float(r) / kRings;
            for (int s = 0; s <= kSegments; ++s)
            {
                const float phi = 2.0f * kPi * float(s) / kSegments;
                const OrvaneEngine::Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                                              std::sin(theta) * std::sin(phi));
                normals.push_back(n);
                positions.emplace_back(centre[0] + n.x * radius, centre[1] + radius + n.y * radius,
                                       centre[2] + n.z * radius);
            }
        }
        // Clockwise seen from outside, the winding the renderer keeps when culling back faces.
        const int row = kSegments + 1;
        for (int r = 0; r < kRings; ++r)
            for (int s = 0; s < kSegments; ++s)
            {
                const int a = first + r * row + s;
                const int b = a + row;
                triangles.insert(triangles.end(), {a, a + 1, b, a + 1, b + 1, b});
            }
    }
};

dtCrowdAgentParams SampleAgent()
{
    dtCrowdAgentParams p = {};
    p.radius = SampleNavMeshCrowd::kAgentRadius;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 3.5f;
    p.stoppingDistance = 0.0f;
    p.walkableMask = 0xFFFFFFFFu;
    p.avoidanceImportance = 50;
    p.updateFlags = kObstacleAvoidance | kAutoBraking;
    p.obstacleAvoidanceType = 3;
    return p;
}
} // namespace

void SampleNavMeshCrowd::Start()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    dtCrowd* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
    if (manager == nullptr || manager->GetInternalNavMesh() == nullptr || crowd == nullptr)
    {
        OrvaneEngine::Debug::LogWarning("SampleNavMeshCrowd: no navigation mesh is loaded");
        return;
    }
    Shapes shapes;
    AppendNavMeshFloorPlan(shapes.positions, shapes.normals, shapes.triangles);

    const dtCrowdAgentParams params = SampleAgent();
    dtQueryFilter filter;
    NavMeshPath path;
    dtCrowdHandle walker = -1, blocker = -1;
    if (manager->CalculatePolygonPath(&path, kCrowdFrom, kCrowdTo, filter) > 0 &&
        crowd->addAgent(walker, &kCrowdFrom.x, &params))
    {
        crowd->setAgentPath(walker, &kCrowdFrom.x, &kCrowdTo.x, path.GetPolygonPath(), path.GetPolygonCount(),
                            path.GetStatus() == NavMeshPath::kPathPartial);
    }
    const dtCrowdAgent* agent = walker != -1 ? crowd->getAgent(walker) : nullptr;
    if (agent == nullptr || agent->cornerCount == 0)
    {
        OrvaneEngine::Debug::LogWarning("SampleNavMeshCrowd: the walker has no path between the rooms");
        return;
    }
    float steer[3];
    crowd->getSteerTarget(walker, steer);
    const float* from = agent->position;
    const float stand[3] = {from[0] + (steer[0] - from[0]) * kBlockerShare, from[1],
                            from[2] + (steer[2] - from[2]) * kBlockerShare};
    crowd->addAgent(blocker, stand, &params);
    // Adding may grow the crowd's arrays: the walker's record is read again.
    agent = crowd->getAgent(walker);
    const dtCrowdAgent* other = blocker != -1 ? crowd->getAgent(blocker) : nullptr;

    // The desired velocity heads for the first corner at full speed; the sampling weighs it
    // against the other agent, which stands still (so the walker takes all of the avoidance),
    // and the walls within reach.
    float desired[3] = {steer[0] - agent->position[0], 0.0f, steer[2] - agent->position[2]};
    const float length = std::sqrt(desired[0] * desired[0] + desired[2] * desired[2]);
    for (float& d : desired)
        d = length > 0.0f ? d / length * params.maxSpeed : 0.0f;
    dtObstacleAvoidanceQuery avoidance;
    avoidance.reset(agent->position, params.radius, params.height);
    if (other != nullptr)
        avoidance.addCircle(other->position, other->params.radius, 1.0f, other->velocity, other->desiredVelocity);
    dtLocalBoundary walls;
    walls.update(agent->corridor.getFirstPoly(), agent->position, params.maxSpeed * kHorizon,
                 manager->GetInternalNavMeshQuery(), crowd->getAgentFilter(walker));
    for (int i = 0; i < walls.getSegmentCount(); ++i)
        avoidance.addBoundarySegment(walls.getSegment(i), walls.getSegment(i) + 3);
    float chosen[3];
    const int samples = avoidance.sampleVelocityAdaptive(
        desired, desired, params.radius, params.height, params.maxSpeed, chosen, kHorizon,
        &crowd->getObstacleAvoidanceParams(params.obstacleAvoidanceType), nullptr);

    m_Walker = walker;
    m_Blocker = blocker;
    m_FloorPositions = shapes.positions;
    m_FloorTriangles = shapes.triangles;
    m_Trail.assign(agent->position, agent->position + 3);
    char line[256];
    std::snprintf(line, sizeof(line),
                  "SampleNavMeshCrowd: %d corners, first at (%.2f, %.2f); %d walls; %d samples; velocity (%.2f, %.2f) "
                  "for desired (%.2f, %.2f)",
                  agent->cornerCount, steer[0], steer[2], walls.getSegmentCount(), samples, chosen[0], chosen[2],
                  desired[0], desired[2]);
    OrvaneEngine::Debug::Log(line);

    m_Mesh = OrvaneEngine::Mesh();
    Update();
    GiveMeshToFilter(*this, m_Mesh, "SampleNavMeshCrowd");
}

void SampleNavMeshCrowd::Update()
{
    NavMeshManager* manager = GetNavMeshManagerPtr();
    dtCrowd* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
    // Read again every frame: the crowd may have grown its arrays since.
    const dtCrowdAgent* walker = crowd != nullptr ? crowd->getAgent(m_Walker) : nullptr;
    if (walker == nullptr)
        return;
    // The scene has no agent components, so the manager's frame leaves the crowd alone: the
    // sample runs the crowd's frame itself (not at Start, which draws the agents where they
    // begin), a fixed step per drawn frame, so that the picture after a number of frames is the
    // same however fast the machine draws.
    if (m_Frames > 0)
    {
        crowd->update(kStep, nullptr, 0);
        walker = crowd->getAgent(m_Walker);
        if (walker == nullptr)
            return;
    }
    if (++m_Frames % 6 == 0)
        m_Trail.insert(m_Trail.end(), walker->position, walker->position + 3);
    Shapes shapes;
    shapes.positions = m_FloorPositions;
    shapes.normals.assign(m_FloorPositions.size(), OrvaneEngine::Vector3(0.0f, 1.0f, 0.0f));
    shapes.triangles = m_FloorTriangles;
    shapes.sphere(walker->position, kAgentRadius);
    if (const dtCrowdAgent* other = crowd->getAgent(m_Blocker))
        shapes.sphere(other->position, kAgentRadius);
    for (int i = 0; i < walker->cornerCount; ++i)
        shapes.sphere(&walker->cornerVerts[3 * i], kCornerRadius);
    for (size_t i = 0; i + 2 < m_Trail.size(); i += 3)
        shapes.sphere(&m_Trail[i], kDotRadius);
    m_Mesh.Clear();
    m_Mesh.set_vertices(shapes.positions);
    m_Mesh.set_normals(shapes.normals);
    m_Mesh.set_triangles(shapes.triangles);
    m_Mesh.RecalculateBounds();
}

MonoClass* RegisterSampleNavMeshCrowd(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleNavMeshCrowd")
        .Parent(monoBehaviour)
        .CppType<SampleNavMeshCrowd>()
        .Method<&SampleNavMeshCrowd::Start>("Start")
        .Method<&SampleNavMeshCrowd::Update>("Update");
}
} // namespace Samples
