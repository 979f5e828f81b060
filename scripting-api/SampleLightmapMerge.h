#pragma once
// The lightmap-merge sample's behaviours. SampleLightmapQuad gives its object a one-unit quad in
// its local XY plane facing -Z, with baked lightmap UVs (the second set) running 0 to 1 across
// it, so the renderer draws the lightmap its index names. SampleLightmapMerge, on the first
// scene, lights the scene's diffuse objects from the sky (DynamicGI.UpdateEnvironment) and opens
// build scene 1 additively, whose lightmaps join the first scene's; it logs
// "SampleLightmapMerge: the second scene is loaded additively". On its 15th update it unloads
// build scene 1 again, whose quad and lightmaps go while the first scene's stay, and logs
// "SampleLightmapMerge: the second scene is unloaded".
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
    void Update();

    static constexpr int kUnloadAtUpdate = 15;
    int m_Updates = 0;
};

// The classes "Samples.SampleLightmapQuad" (Awake) and "Samples.SampleLightmapMerge" (Start,
// Update).
MonoClass* RegisterSampleLightmapQuad(MonoImage* image);
MonoClass* RegisterSampleLightmapMerge(MonoImage* image);
} // namespace Samples
