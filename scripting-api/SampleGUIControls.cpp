/*
 * Draws a fixed set of immediate-mode controls and keeps their state in the script between calls.
 * The controls store nothing themselves: OnGUI passes the current toggle and tab values in and
 * saves what comes back.
 */
#include "scripting-api/SampleGUIControls.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GUI.h"

#include <string>
#include <vector>

namespace Samples
{
// Runs once for each GUI event, so several times a frame. The button returns true only for the
// event that completes a click, so a click counts once.
void SampleGUIControls::OnGUI()
{
    using OrvaneEngine::GUI;
    using OrvaneEngine::Rect;
    GUI::Box(Rect(40, 60, 670, 520), std::string("Orvane GUI"));
    GUI::Label(Rect(70, 110, 610, 40), std::string("Immediate-mode controls with the built-in skin"));
    if (GUI::Button(Rect(70, 180, 300, 80), std::string("Button")))
    {
        ++m_Clicks;
        OrvaneEngine::Debug::Log("SampleGUIControls: the button was clicked (" + std::to_string(m_Clicks) + ")");
    }
    m_Toggle = GUI::Toggle(Rect(70, 290, 300, 60), m_Toggle, std::string("Toggle"));
    // The selected index, from 0 to 2; the initial 1 selects "Two".
    m_Tab = GUI::Toolbar(Rect(70, 390, 610, 80), m_Tab, std::vector<std::string>{"One", "Two", "Three"});
}

MonoClass* RegisterSampleGUIControls(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleGUIControls")
        .Parent(monoBehaviour)
        .CppType<SampleGUIControls>()
        .Method<&SampleGUIControls::OnGUI>("OnGUI");
}
} // namespace Samples
