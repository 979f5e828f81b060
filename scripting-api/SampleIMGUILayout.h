#pragma once
// SampleIMGUILayout: the game script of the automatic-layout GUI sample. Its OnGUI lays out a
// window with GUILayout: a label counting the presses of the second of two buttons, a toggle,
// a text field and a scroll view of thirty labels. Each press of the second button logs a line, so a run of
// the app shows the taps reached it.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GUI.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector2.h"

#include <string>

namespace Samples
{
struct SampleIMGUILayout : OrvaneEngine::MonoBehaviour
{
    void OnGUI();
    void DrawWindow(int windowID);

    OrvaneEngine::Rect m_Window{60.0f, 80.0f, 630.0f, 900.0f};
    OrvaneEngine::Vector2 m_Scroll{0.0f, 0.0f};
    ScriptRef<OrvaneEngine::GUI::WindowFunction> m_Contents;
    // The skin's scroll bars, wide enough to drag on a phone screen.
    ScriptRef<OrvaneEngine::GUIStyle> m_HorizontalBar, m_VerticalBar;
    bool m_Toggle = false;
    std::string m_Text = "Some text";
    int m_Presses = 0;
};

// The class "Samples.SampleIMGUILayout" in the given assembly image, with OnGUI.
MonoClass* RegisterSampleIMGUILayout(MonoImage* image);
} // namespace Samples
