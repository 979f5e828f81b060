// Two immediate-mode windows for testers: a draggable log window listing entries in the colour
// of their kind (shown and hidden by the back-quote key, opened by a shake), and a frame
// counter showing the frames drawn in the last second.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GUI.h"
#include "scripting-api/LogType.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector2.h"

#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

class ConsoleLog : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kWindowId = 123456;
    struct Log
    {
        std::string message;
        std::string stackTrace;
        OrvaneEngine::LogType type = OrvaneEngine::LogType::Log;
    };

    void Awake();
    void OnEnable() {}
    void OnDisable() {}
    void Update();
    void OnGUI();
    void ConsoleWindow(int windowId);
    void HandleLog(const std::string& message, const std::string& stackTrace, OrvaneEngine::LogType type);

    bool get_enabledVisible() const { return m_Visible; }
    void set_enabledVisible(bool visible) { m_Visible = visible; }
    // What the window lists: every entry, or with collapse on each run of one message once.
    std::vector<const Log*> ShownEntries() const;
    static OrvaneEngine::Color ColourOf(OrvaneEngine::LogType type);

    std::vector<Log> entries;
    int toggleKey = 96;
    bool shakeToOpen = true;
    float shakeAcceleration = 3.0f;
    bool collapse = false;
    OrvaneEngine::Rect titleBarRect{0.0f, 0.0f, 10000.0f, 20.0f};
    OrvaneEngine::Rect windowRect;

    static MonoClass* Register(MonoImage* image);

private:
    bool m_Visible = false;
    OrvaneEngine::Vector2 m_Scroll;
    ScriptRef<OrvaneEngine::GUI::WindowFunction> m_Contents;
};

class FPSCounter : public OrvaneEngine::MonoBehaviour
{
public:
    void Start();
    void Update();
    void OnGUI();
    // The number shown: the frames counted in the last closed interval.
    float get_FramesPerSecond() const { return m_Shown; }
    std::string Text() const;

    bool visible = true;

    static MonoClass* Register(MonoImage* image);

private:
    int m_Frames = 0;
    double m_IntervalStart = 0.0;
    float m_Shown = 0.0f;
};
