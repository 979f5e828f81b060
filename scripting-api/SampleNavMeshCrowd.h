#pragma once
// SampleNavMeshCrowd: the crowd's parts on the loaded navigation mesh, drawn once at Start. It
// builds the floor plan as the floor-plan sample does, places two agents in the navigation
// manager's crowd, gives the first the path from one room to the other (the crowd keeps the
// corners from the agent's polygon on), puts the second on its way to the first corner, and
// samples the first agent's avoiding velocity against the second and the walls around it. Then
// the crowd's own frame moves them: every frame the spheres are drawn where the agents stand, with
// the walker's current corners and a trail of dots where it has been (one every 6 frames).
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

#include <vector>

namespace Samples
{
struct SampleNavMeshCrowd : OrvaneEngine::MonoBehaviour
{
    static constexpr float kAgentRadius = 0.5f;
    static constexpr float kCornerRadius = 0.3f;
    static constexpr float kDotRadius = 0.15f;

    void Start();
    void Update();

    OrvaneEngine::Mesh m_Mesh;
    std::vector<OrvaneEngine::Vector3> m_FloorPositions;
    std::vector<int> m_FloorTriangles;
    std::vector<float> m_Trail;
    int m_Walker = -1;
    int m_Blocker = -1;
    int m_Frames = 0;
};

// The class "Samples.SampleNavMeshCrowd" in the given assembly image, with Start and Update.
MonoClass* RegisterSampleNavMeshCrowd(MonoImage* image);
} // namespace Samples
