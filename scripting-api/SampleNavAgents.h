#pragma once
// SampleNavAgents: sends the scene's navigation agents from the first room to the second. At
// Start it draws the floor plan of the loaded mesh on its own object, paints every agent's
// capsule in one flat colour, and gives each agent a destination in the far room: the agents
// stand in rows and columns, and the agent of row r and column c (rows by distance from the door's
// wall, columns from the left) goes to the point of the same row and column of the far room's
// grid. The agents' own components and the crowd do the rest, frame by frame.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct SampleNavAgents : OrvaneEngine::MonoBehaviour
{
    static constexpr int kColumns = 5;
    static constexpr int kRows = 4;

    void Start();

    OrvaneEngine::Mesh m_Mesh;
};

// The class "Samples.SampleNavAgents" in the given assembly image, with Start.
MonoClass* RegisterSampleNavAgents(MonoImage* image);
} // namespace Samples
