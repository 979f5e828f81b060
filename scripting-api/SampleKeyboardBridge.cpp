/*
 * Opens an on-screen number pad at Start and shows its text for as long as the script draws. OnGUI
 * reads the keyboard object afresh each time, so the script has no copy of the text to keep in
 * step.
 */
#include "scripting-api/SampleKeyboardBridge.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/Rect.h"

namespace Samples
{
namespace
{
// The number pad of the keyboard table.
constexpr int kNumberPad = 4;
// Used both as the keyboard's placeholder and as the label on screen, so the two agree.
constexpr const char* kCaption = "Phone number";
} // namespace

void SampleKeyboardBridge::Start()
{
    m_Keyboard = OrvaneEngine::TouchScreenKeyboard::Open("", kNumberPad, false, false, false, false, kCaption);
    // What happened, never what was typed.
    OrvaneEngine::Debug::Log("SampleKeyboardBridge: number pad opened");
}

void SampleKeyboardBridge::OnGUI()
{
    using OrvaneEngine::GUI;
    using OrvaneEngine::Rect;
    // One check covers both styles, since they are made together. They are copies, so the font
    // sizes don't affect the skin's own label style.
    if (m_Style == nullptr)
    {
        m_Style = OrvaneEngine::GUIStyle::Copy(GUI::get_skin()->FindStyle("label"));
        m_Style->set_fontSize(48);
        // Copied from the first style and then given its own size: 28 here leaves the other at 48.
        m_CaptionStyle = OrvaneEngine::GUIStyle::Copy(m_Style.Get());
        m_CaptionStyle->set_fontSize(28);
    }
    // Without a keyboard there is no text to read, so nothing is drawn.
    if (m_Keyboard == nullptr)
        return;
    // The caption says what the field above the keyboard is for before anything is typed.
    GUI::Label(Rect(40, 50, 600, 60), std::string(kCaption), m_CaptionStyle.Get());
    GUI::Label(Rect(40, 120, 600, 80), m_Keyboard->get_text(), m_Style.Get());
    // Both flags are checked so that a cancelled entry doesn't show as done.
    if (m_Keyboard->get_done() && !m_Keyboard->get_wasCanceled())
        GUI::Label(Rect(40, 240, 600, 80), std::string("done"), m_Style.Get());
}

MonoClass* RegisterSampleKeyboardBridge(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleKeyboardBridge")
        .Parent(monoBehaviour)
        .CppType<SampleKeyboardBridge>()
        .Method<&SampleKeyboardBridge::Start>("Start")
        .Method<&SampleKeyboardBridge::OnGUI>("OnGUI");
}
} // namespace Samples
