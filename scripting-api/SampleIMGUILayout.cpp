/*
 * Lays out one window with automatic layout and keeps its state, such as scroll position, text and
 * press count, in the script between GUI events. OnGUI prepares the window callback and two scroll
 * bar styles on its first call and then submits the window; the callback leads to DrawWindow,
 * which draws the contents.
 */
#include "scripting-api/SampleIMGUILayout.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GUILayout.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"

#include <string>

namespace Samples
{
void SampleIMGUILayout::OnGUI()
{
    using OrvaneEngine::GUI;
    using OrvaneEngine::GUILayout;
    // Done here and not earlier because the skin is available only during a GUI event. The empty
    // callback marks the first call, so the setup runs once.
    if (m_Contents == nullptr)
    {
        m_Contents = GUI::WindowFunction::Make([this](int id) { DrawWindow(id); });
        OrvaneEngine::GUISkin* skin = GUI::get_skin();
        // Copies, so that the wider bars don't change the skin that other controls share.
        m_HorizontalBar = OrvaneEngine::GUIStyle::Copy(skin->FindStyle("horizontalscrollbar"));
        m_HorizontalBar->set_fixedHeight(40);
        m_VerticalBar = OrvaneEngine::GUIStyle::Copy(skin->FindStyle("verticalscrollbar"));
        m_VerticalBar->set_fixedWidth(40);
    }
    // The returned rectangle is stored and passed in again next time, which keeps any move or
    // resize by the layout.
    m_Window = GUILayout::Window(1, m_Window, m_Contents.Get(), std::string("GUILayout"));
}

void SampleIMGUILayout::DrawWindow(int)
{
    using OrvaneEngine::GUILayout;
    // Built before the buttons are handled, so a press shows in the label from the next GUI event
    // on.
    const std::string pressed = m_Presses == 0 ? std::string("Not pressed") : "Pressed " + std::to_string(m_Presses);
    GUILayout::Label(pressed, {GUILayout::Height(60)});
    // Each Begin call here needs its End call on every path, or the layout groups no longer match.
    GUILayout::BeginHorizontal();
    GUILayout::Button(std::string("First"), {GUILayout::Height(90)});
    if (GUILayout::Button(std::string("Second"), {GUILayout::Height(90)}))
    {
        ++m_Presses;
        OrvaneEngine::Debug::Log("SampleIMGUILayout: Pressed " + std::to_string(m_Presses));
    }
    GUILayout::EndHorizontal();
    m_Toggle = GUILayout::Toggle(m_Toggle, std::string("Toggle"), {GUILayout::Height(60)});
    m_Text = GUILayout::TextField(m_Text, {GUILayout::Height(60)});
    // Kept to notice a change: the scroll view returns the new position, and only a different y is
    // logged, cut to a whole number, so 49.9 logs 49.
    const float before = m_Scroll.y;
    m_Scroll =
        GUILayout::BeginScrollView(m_Scroll, m_HorizontalBar.Get(), m_VerticalBar.Get(), {GUILayout::Height(500)});
    if (m_Scroll.y != before)
        OrvaneEngine::Debug::Log("SampleIMGUILayout: scrolled to " + std::to_string(int(m_Scroll.y)));
    // Thirty rows of 50 make at least 1500 units in a view 500 high, so there is something to
    // scroll.
    for (int i = 1; i <= 30; ++i)
        GUILayout::Label("Row " + std::to_string(i), {GUILayout::Height(50)});
    GUILayout::EndScrollView();
}

MonoClass* RegisterSampleIMGUILayout(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleIMGUILayout")
        .Parent(monoBehaviour)
        .CppType<SampleIMGUILayout>()
        .Method<&SampleIMGUILayout::OnGUI>("OnGUI");
}
} // namespace Samples
