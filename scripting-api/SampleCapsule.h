#pragma once
// SampleCapsule: a small game script that gives its object a capsule to draw. At Awake it builds
// a capsule of radius 0.5 and total height 2 along the object's y axis (two half spheres joined
// by a cylinder, each vertex's normal pointing out), the shape of a capsule collider's defaults,
// and hands it to the mesh filter on its object.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct SampleCapsule : OrvaneEngine::MonoBehaviour
{
    static constexpr int kRings = 32; // over both half spheres; even
    static constexpr int kSegments = 48;

    void Awake();

    OrvaneEngine::Mesh m_Mesh;
};

// The class "Samples.SampleCapsule" in the given assembly image, with Awake.
MonoClass* RegisterSampleCapsule(MonoImage* image);
} // namespace Samples
