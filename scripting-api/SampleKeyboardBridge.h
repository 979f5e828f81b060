#pragma once
// SampleKeyboardBridge: the game script of the keyboard sample. Start opens a number-pad
// keyboard with a placeholder; OnGUI draws what was typed, read from the keyboard each time
// (the typed number is kept nowhere else), and a "done" label once the keyboard's Done closed
// it.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/TouchScreenKeyboard.h"

namespace Samples
{
struct SampleKeyboardBridge : OrvaneEngine::MonoBehaviour
{
    void Start();
    void OnGUI();

    ScriptRef<OrvaneEngine::TouchScreenKeyboard> m_Keyboard;
    ScriptRef<OrvaneEngine::GUIStyle> m_Style;
    ScriptRef<OrvaneEngine::GUIStyle> m_CaptionStyle;
};

// The class "Samples.SampleKeyboardBridge" in the given assembly image, with Start and OnGUI.
MonoClass* RegisterSampleKeyboardBridge(MonoImage* image);
} // namespace Samples
