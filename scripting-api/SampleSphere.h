#pragma once
// SampleSphere: a small game script that gives its object a sphere to draw. At Awake it builds
// a sphere of radius 0.5 (rings of latitude from the top, each vertex's normal pointing out)
// and hands it to the mesh filter on its object, whose renderer then draws it lit.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct SampleSphere : OrvaneEngine::MonoBehaviour
{
    static constexpr int kRings = 32;
    static constexpr int kSegments = 64;

    void Awake();

    OrvaneEngine::Mesh m_Mesh;
};

// The class "Samples.SampleSphere" in the given assembly image, with Awake.
MonoClass* RegisterSampleSphere(MonoImage* image);

// Hands the mesh to the mesh filter on the behaviour's object; without a filter, a warning
// naming the script.
void GiveMeshToFilter(OrvaneEngine::MonoBehaviour& behaviour, OrvaneEngine::Mesh& mesh, const char* script);
} // namespace Samples
