#pragma once
// SampleButtonHandler: the game script a sample scene's button calls. Its one method is the
// button's stored click listener; it logs a line, so a run of the app shows the tap reached it.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace Samples
{
struct SampleButtonHandler : OrvaneEngine::MonoBehaviour
{
    // "SampleButtonHandler: the button was clicked (<count>)"
    void OnButtonClicked();

    int m_Clicks = 0;
};

// The class "Samples.SampleButtonHandler" in the given assembly image, with OnButtonClicked.
MonoClass* RegisterSampleButtonHandler(MonoImage* image);
} // namespace Samples
