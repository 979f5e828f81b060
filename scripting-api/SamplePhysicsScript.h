#pragma once
// SamplePhysicsScript: a small game script that plays the script-physics sample through the 3D
// physics script face alone. At its start it sets the world's gravity; at its first frame, once
// the bodies are in the world, it pushes the middle sphere away from the camera with AddForce;
// at frame 60 it casts RaycastAll from the main camera through the screen centre and tints every
// collider the ray hits green, logging each.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace Samples
{
struct SamplePhysicsScript : OrvaneEngine::MonoBehaviour
{
    // The gravity the script sets, the push (a velocity change along +z) and the frame of the ray.
    static constexpr float kGravity = -20.0f;
    static constexpr float kPush = 3.0f;
    static constexpr int kPushFrame = 1;
    static constexpr int kRayFrame = 60;

    void Start();
    void Update();
    void Push();

    int m_Frames = 0;
};

// The class "Samples.SamplePhysicsScript" in the given assembly image, with Start and Update.
MonoClass* RegisterSamplePhysicsScript(MonoImage* image);
} // namespace Samples
