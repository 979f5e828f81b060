#pragma once
// The 3D trigger sample's behaviour. On a trigger collider it tints its own renderer's material
// and logs "SampleTriggerTint: OTHER entered NAME" when a collider enters it; on a solid
// collider it logs "SampleTriggerTint: NAME hit by OTHER" when a collision with it begins.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"

namespace Samples
{
struct SampleTriggerTint : OrvaneEngine::MonoBehaviour
{
    // The other side's collider, as the nearest engine class scripts know.
    void OnTriggerEnter(MonoObject* other);
    void OnCollisionEnter(OrvaneEngine::Collision* collision);

    OrvaneEngine::Color m_Tint = OrvaneEngine::Color(0.2f, 0.9f, 0.3f, 0.6f);
};

// The class "Samples.SampleTriggerTint" (stored "m_Tint") in the given assembly image.
MonoClass* RegisterSampleTriggerTint(MonoImage* image);
} // namespace Samples
