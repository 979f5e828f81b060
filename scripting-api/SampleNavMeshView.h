#pragma once
// SampleNavMeshView: draws the loaded navigation mesh as its floor plan. At Start it builds a
// mesh from the manager's triangulation (heights on the detailed ground) and adds a small sphere
// at each corner of the path from one room to the other, and hands the mesh to the mesh filter
// on its object.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct SampleNavMeshView : OrvaneEngine::MonoBehaviour
{
    static constexpr int kMaxCorners = 8;
    static constexpr float kCornerRadius = 0.6f;

    void Start();

    OrvaneEngine::Mesh m_Mesh;
};

// The class "Samples.SampleNavMeshView" in the given assembly image, with Start.
MonoClass* RegisterSampleNavMeshView(MonoImage* image);
} // namespace Samples
