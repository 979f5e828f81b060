#pragma once
// SampleTerrainScript: edits the scene's terrain and sends its agent, all through the script
// faces. At Start it raises a round hill on the flat terrain with SetHeights, paints the
// terrain's second layer over the hill with SetAlphamaps and sets the wind of the wind zone on
// its own object; from its first update on, until the agents take it, it sends the scene's
// navigation agents across the flat ground with SetDestination (an agent takes a destination
// only once it stands on the mesh). Each step logs one line.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace Samples
{
struct SampleTerrainScript : OrvaneEngine::MonoBehaviour
{
    // The hill, in the terrain's normalized space (x, z across it): its middle and radius, and
    // its peak as a share of the terrain's height.
    static constexpr float kHillX = 0.3f;
    static constexpr float kHillZ = 0.7f;
    static constexpr float kHillRadius = 0.2f;
    static constexpr float kHillPeak = 0.5f;
    // Texels whose height is above this share of the peak take the second layer.
    static constexpr float kPaintAbove = 0.1f;
    // The agent's goal, in world units on the flat ground.
    static constexpr float kGoalX = 48.0f;
    static constexpr float kGoalZ = 12.0f;
    static constexpr float kWindMain = 0.8f;

    void Start();
    void Update();

    bool m_Sent = false;
};

// The class "Samples.SampleTerrainScript" in the given assembly image, with Start and Update.
MonoClass* RegisterSampleTerrainScript(MonoImage* image);
} // namespace Samples
