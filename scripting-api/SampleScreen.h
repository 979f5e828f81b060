#pragma once
// SampleScreen: a small game script that draws a picture of its own. At Start it fills a 64 x 64
// texture in four quadrants (red top-left, green top-right, blue bottom-left, white
// bottom-right), clamped at its edges, and hands it to the raw image on its object, so the app's
// screen shows a texture the script made beside the canvas's other graphics.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace OrvaneEngine
{
class Texture2D;
}

namespace Samples
{
struct SampleScreen : OrvaneEngine::MonoBehaviour
{
    static constexpr int kSize = 64;

    void Start();

    ScriptRef<OrvaneEngine::Texture2D> m_Texture;
};

// The class "Samples.SampleScreen" in the given assembly image, with Start.
MonoClass* RegisterSampleScreen(MonoImage* image);
} // namespace Samples
