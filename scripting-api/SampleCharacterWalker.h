#pragma once
// The character-walk sample's behaviour. Every frame it walks the character controller on its
// object forward (+x) by SimpleMove; on its first "OnControllerColliderHit" with the object named
// "Wall" it tints its own renderer's material and logs "SampleCharacterWalker: NAME hit Wall".
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"

namespace Samples
{
struct SampleCharacterWalker : OrvaneEngine::MonoBehaviour
{
    static constexpr float kSpeed = 1.5f; // metres a second

    void Update();
    void OnControllerColliderHit(OrvaneEngine::ControllerColliderHit* hit);

    OrvaneEngine::Color m_Tint = OrvaneEngine::Color(1.0f, 0.45f, 0.1f, 1.0f);
    bool m_Tinted = false;
};

// The class "Samples.SampleCharacterWalker" in the given assembly image.
MonoClass* RegisterSampleCharacterWalker(MonoImage* image);
} // namespace Samples
