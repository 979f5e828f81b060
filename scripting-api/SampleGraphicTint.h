#pragma once
// SampleGraphicTint: the sample scenes' way to colour a UI graphic from content. Its stored
// colour becomes the colour of the graphic on its own object when it starts.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"

namespace Samples
{
struct SampleGraphicTint : OrvaneEngine::MonoBehaviour
{
    void Start();

    OrvaneEngine::Color m_Color = OrvaneEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
};

// The class "Samples.SampleGraphicTint" in the given assembly image, with its stored "m_Color".
MonoClass* RegisterSampleGraphicTint(MonoImage* image);
} // namespace Samples
