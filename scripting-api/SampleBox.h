#pragma once
// SampleBox: a small game script that gives its object a box to draw. At Awake it builds a cube
// of side 1 about the object's origin (four vertices per face, each face's normal pointing out)
// and hands it to the mesh filter on its object; the transform's scale sizes it.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct SampleBox : OrvaneEngine::MonoBehaviour
{
    void Awake();

    OrvaneEngine::Mesh m_Mesh;
};

// The class "Samples.SampleBox" in the given assembly image, with Awake.
MonoClass* RegisterSampleBox(MonoImage* image);
} // namespace Samples
