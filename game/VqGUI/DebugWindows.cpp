#include "game/VqGUI/DebugWindows.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUILayout.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/Input.h"
#include "scripting-api/Screen.h"

#include <cmath>

namespace
{
constexpr const char* kWindowTitle = "Log";
constexpr const char* kClearText = "Clear";
constexpr const char* kClearTip = "Empty the list";
constexpr const char* kCollapseText = "Collapse";
constexpr const char* kCollapseTip = "Show a repeated message once";
// The label style's bold font style.
constexpr int kBold = 1;
} // namespace

// ---- Log window ----

OrvaneEngine::Color ConsoleLog::ColourOf(OrvaneEngine::LogType type)
{
    switch (type)
    {
    case OrvaneEngine::LogType::Error:
    case OrvaneEngine::LogType::Exception:
        return OrvaneEngine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    case OrvaneEngine::LogType::Warning:
        return OrvaneEngine::Color(1.0f, 0.92f, 0.016f, 1.0f);
    default:
        return OrvaneEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void ConsoleLog::Awake()
{
    windowRect = OrvaneEngine::Rect(20.0f, 20.0f, static_cast<float>(OrvaneEngine::Screen::get_width()) - 40.0f,
                                    static_cast<float>(OrvaneEngine::Screen::get_height()) - 40.0f);
}

void ConsoleLog::Update()
{
    if (OrvaneEngine::Input::GetKeyDown(toggleKey))
        m_Visible = !m_Visible;
    if (shakeToOpen && OrvaneEngine::Input::get_acceleration().get_sqrMagnitude() > shakeAcceleration)
        m_Visible = true;
}

void ConsoleLog::OnGUI()
{
    if (!m_Visible)
        return;
    if (m_Contents == nullptr)
        m_Contents = OrvaneEngine::GUI::WindowFunction::Make([this](int id) { ConsoleWindow(id); });
    windowRect = OrvaneEngine::GUILayout::Window(kWindowId, windowRect, m_Contents.Get(), std::string(kWindowTitle));
}

std::vector<const ConsoleLog::Log*> ConsoleLog::ShownEntries() const
{
    std::vector<const Log*> shown;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (collapse && i > 0 && entries[i].message == entries[i - 1].message)
            continue;
        shown.push_back(&entries[i]);
    }
    return shown;
}

void ConsoleLog::ConsoleWindow(int)
{
    using OrvaneEngine::GUI;
    using OrvaneEngine::GUILayout;
    m_Scroll = GUILayout::BeginScrollView(m_Scroll);
    for (const Log* entry : ShownEntries())
    {
        GUI::set_contentColor(ColourOf(entry->type));
        GUILayout::Label(entry->message);
    }
    GUILayout::EndScrollView();
    GUI::set_contentColor(OrvaneEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    GUILayout::BeginHorizontal();
    if (GUILayout::Button(OrvaneEngine::GUIContent::Temp(kClearText, kClearTip)))
        entries.clear();
    collapse = GUILayout::Toggle(collapse, OrvaneEngine::GUIContent::Temp(kCollapseText, kCollapseTip),
                                 {GUILayout::ExpandWidth(false)});
    GUILayout::EndHorizontal();
    GUI::DragWindow(titleBarRect);
}

void ConsoleLog::HandleLog(const std::string& message, const std::string& stackTrace, OrvaneEngine::LogType type)
{
    entries.push_back({message, stackTrace, type});
}

MonoClass* ConsoleLog::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "ConsoleLog")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ConsoleLog>()
        .Method<&ConsoleLog::Awake>("Awake")
        .Method<&ConsoleLog::OnEnable>("OnEnable")
        .Method<&ConsoleLog::OnDisable>("OnDisable")
        .Method<&ConsoleLog::Update>("Update")
        .Method<&ConsoleLog::OnGUI>("OnGUI");
}

// ---- Frame counter ----

void FPSCounter::Start()
{
    m_IntervalStart = VqGUI::Clock().RealTimeSinceStartup();
    visible = true;
}

void FPSCounter::Update()
{
    ++m_Frames;
    const double now = VqGUI::Clock().RealTimeSinceStartup();
    if (now - m_IntervalStart > 1.0)
    {
        // The frames of the interval, not divided by its length: an interval closes on the first
        // frame past one second.
        m_Shown = static_cast<float>(m_Frames);
        m_Frames = 0;
        m_IntervalStart = now;
    }
}

std::string FPSCounter::Text() const
{
    return std::to_string(static_cast<int>(std::lround(m_Shown))) + " FPS";
}

void FPSCounter::OnGUI()
{
    if (!visible)
        return;
    OrvaneEngine::GUIStyle* label = OrvaneEngine::GUI::get_skin()->get_label();
    label->get_normal()->set_textColor(OrvaneEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    label->set_fontSize(40);
    label->set_fontStyle(kBold);
    OrvaneEngine::GUI::Label(OrvaneEngine::Rect(0.0f, 0.0f, 200.0f, 80.0f), Text());
}

MonoClass* FPSCounter::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "FPSCounter")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<FPSCounter>()
        .Method<&FPSCounter::Start>("Start")
        .Method<&FPSCounter::Update>("Update")
        .Method<&FPSCounter::OnGUI>("OnGUI");
}
