#pragma once
// SampleGUIControls: the game script of the GUI sample scene. Its OnGUI draws a box with a
// label, a button, a toggle and a toolbar of three with the built-in skin; a click on the
// button logs a line, so a run of the app shows the press reached it.
#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace Samples
{
struct SampleGUIControls : OrvaneEngine::MonoBehaviour
{
    void OnGUI();

    bool m_Toggle = true;
    int m_Tab = 1;
    int m_Clicks = 0;
};

// The class "Samples.SampleGUIControls" in the given assembly image, with OnGUI.
MonoClass* RegisterSampleGUIControls(MonoImage* image);
} // namespace Samples
