#pragma once
// The 2D physics sample's behaviours. SampleSprite2D gives its object a sprite drawn from the
// object's own collider (a unit square, a unit disc, or the polygon collider's first path at 32
// pixels per unit) in its stored colour, so what a person sees is the shape the physics moves.
// SamplePhysics2DTrigger sits on a trigger collider and tints the sprite of every object whose
// collider enters it, logging "SamplePhysics2DTrigger: NAME entered" once per entry.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"

#include <cstdint>

namespace OrvaneEngine
{
class Sprite;
class Texture2D;
} // namespace OrvaneEngine

namespace Samples
{
struct SampleSprite2D : OrvaneEngine::MonoBehaviour
{
    enum Shape : int32_t
    {
        kSquare = 0,
        kDisc = 1,
        kPolygon = 2,
    };

    void Start();

    OrvaneEngine::Color m_Color = OrvaneEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    int32_t m_Shape = kSquare;
    ScriptRef<OrvaneEngine::Texture2D> m_Texture;
    ScriptRef<OrvaneEngine::Sprite> m_Sprite;
};

struct SamplePhysics2DTrigger : OrvaneEngine::MonoBehaviour
{
    // The other side's collider. Taken as any object: scripts have no "Collider2D" class yet,
    // and its wrapper is of the nearest engine class they know.
    void OnTriggerEnter2D(MonoObject* other);

    OrvaneEngine::Color m_Tint = OrvaneEngine::Color(1.0f, 0.2f, 0.2f, 1.0f);
};

// The classes "Samples.SampleSprite2D" (stored "m_Color", "m_Shape") and
// "Samples.SamplePhysics2DTrigger" (stored "m_Tint") in the given assembly image.
MonoClass* RegisterSampleSprite2D(MonoImage* image);
MonoClass* RegisterSamplePhysics2DTrigger(MonoImage* image);
} // namespace Samples
