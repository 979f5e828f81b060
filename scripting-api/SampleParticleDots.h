#pragma once
// SampleParticleDots: a small game script that shows the particles of a particle system below
// its object. Every LateUpdate it waits for the frame's particle jobs, then builds one square
// per live particle, the particle's size across and facing the object's -z, at the particle's
// place seen from its own object, and hands the mesh to the mesh filter on its object, whose
// renderer then draws it. It logs how many particles it drew every 60 frames.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct SampleParticleDots : OrvaneEngine::MonoBehaviour
{
    static constexpr int kLogEveryFrames = 60;

    void Awake();
    void LateUpdate();

    OrvaneEngine::Mesh m_Mesh;
    int m_Frames = 0;
};

// The class "Samples.SampleParticleDots" in the given assembly image, with Awake and LateUpdate.
MonoClass* RegisterSampleParticleDots(MonoImage* image);
} // namespace Samples
