#pragma once
// The window layer of the immediate-mode GUI as the event dispatch sees it: the passes that
// run before and after the scripts' OnGUI calls, the modal repaint, and window focus. A
// display has a window state only once a script declared a window; without one every pass
// does nothing.
#include "Runtime/IMGUI/IDList.h"

#include <memory>
#include <vector>

class GUIState;

namespace IMGUI
{
struct GUIWindow
{
    int m_ID = 0;
    // The control ids of the window's contents.
    IDList m_ObjectGUIState;
};

class GUIWindowState
{
public:
    bool HasModalWindow() const { return m_ModalWindow != nullptr; }
    // Frees the scripting references the windows hold (the end of every event).
    void ReleaseScriptingObjects() {}

    // Front to back.
    std::vector<std::unique_ptr<GUIWindow>> m_WindowList;
    int m_FocusedWindow = -1;
    GUIWindow* m_CurrentWindow = nullptr;
    std::unique_ptr<GUIWindow> m_ModalWindow;
};

void BeginWindows(GUIState& state, bool setupClipping, bool ignoreModalWindow);
void EndWindows(GUIState& state, bool ignoreModalWindow);
void RepaintModalWindow(GUIState& state);
// id -1 unfocuses.
void FocusWindow(GUIState& state, int id);
GUIWindow* GetFocusedWindow(GUIState& state);
} // namespace IMGUI
