#pragma once
// SampleNavMeshCrowd: the crowd's parts on the loaded navigation mesh, drawn once at Start. It
// builds the floor plan as the floor-plan sample does, places two agents in the navigation
// manager's crowd, gives the first the path from one room to the other (the crowd keeps the
// corners from the agent's polygon on), puts the second on its way to the first corner, and
// samples the first agent's avoiding velocity against the second and the walls around it. Spheres
// mark the agents and the corners; a trail of dots shows where the chosen velocity leads over the
// next 1.5 s.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct SampleNavMeshCrowd : OrvaneEngine::MonoBehaviour
{
    static constexpr float kAgentRadius = 0.5f;
    static constexpr float kCornerRadius = 0.3f;
    static constexpr float kDotRadius = 0.15f;

    void Start();

    OrvaneEngine::Mesh m_Mesh;
};

// The class "Samples.SampleNavMeshCrowd" in the given assembly image, with Start.
MonoClass* RegisterSampleNavMeshCrowd(MonoImage* image);
} // namespace Samples
