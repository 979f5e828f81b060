#pragma once
// SamplePlane: a small game script that gives its object a ground to draw. At Awake it builds a
// flat square of side 1 in the object's x-z plane, its face and normals pointing up, and hands
// it to the mesh filter on its object; the transform's scale sizes it.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct SamplePlane : OrvaneEngine::MonoBehaviour
{
    void Awake();

    OrvaneEngine::Mesh m_Mesh;
};

// The class "Samples.SamplePlane" in the given assembly image, with Awake.
MonoClass* RegisterSamplePlane(MonoImage* image);
} // namespace Samples
