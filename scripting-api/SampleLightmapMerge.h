#pragma once
// The lightmap-merge sample's behaviours. SampleLightmapQuad gives its object a one-unit quad in
// its local XY plane facing -Z, with baked lightmap UVs (the second set) running 0 to 1 across
// it, so the renderer draws the lightmap its index names. SampleLightmapMerge, on the first
// scene, lights the scene's diffuse objects from the sky (DynamicGI.UpdateEnvironment) and opens
// build scene 1 additively, whose lightmaps join the first scene's; it logs
// "SampleLightmapMerge: the second scene is loaded additively".
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct SampleLightmapQuad : OrvaneEngine::MonoBehaviour
{
    void Awake();

    OrvaneEngine::Mesh m_Mesh;
};

struct SampleLightmapMerge : OrvaneEngine::MonoBehaviour
{
    void Start();
};

// The classes "Samples.SampleLightmapQuad" (Awake) and "Samples.SampleLightmapMerge" (Start).
MonoClass* RegisterSampleLightmapQuad(MonoImage* image);
MonoClass* RegisterSampleLightmapMerge(MonoImage* image);
} // namespace Samples
