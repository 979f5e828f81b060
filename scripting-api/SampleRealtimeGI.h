#pragma once
// The realtime-GI sample's behaviours. SampleGISurface gives its object a one-unit quad in its
// local XZ plane facing +Y, with realtime lightmap UVs running 0 to 1 across it (x and z), so
// the renderer draws its realtime lightmap and the meta pass lays it out in its GI system.
// SampleRealtimeGI steps the frames at 30 a second and solves realtime GI synchronously, so each
// frame shows that frame's lighting; at frame 10 it makes the object named "Panel" emit green,
// logging "SampleRealtimeGI: frame 10: the panel emits green"; at frame 25 it selects the object
// named "Floor" for the GI debug overlay, showing its system's irradiance, and logs
// "SampleRealtimeGI: frame 25: the GI overlay shows the floor's irradiance".
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Mesh.h"

namespace Samples
{
struct SampleGISurface : OrvaneEngine::MonoBehaviour
{
    void Awake();

    OrvaneEngine::Mesh m_Mesh;
};

struct SampleRealtimeGI : OrvaneEngine::MonoBehaviour
{
    static constexpr int kChangeFrame = 10;
    static constexpr int kOverlayFrame = 25;

    void Start();
    void Update();
    void ShowFloorOverlay();

    int m_Frame = 0;
};

// The classes "Samples.SampleGISurface" (Awake) and "Samples.SampleRealtimeGI" (Start, Update).
MonoClass* RegisterSampleGISurface(MonoImage* image);
MonoClass* RegisterSampleRealtimeGI(MonoImage* image);
} // namespace Samples
