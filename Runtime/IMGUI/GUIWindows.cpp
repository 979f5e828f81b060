#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIState.h"

// Windows are declared by scripts through the GUI API; until a display has declared one it
// has no window state, and the passes below leave the event and the scripts' order alone.
namespace IMGUI
{
void BeginWindows(GUIState&, bool, bool) {}

void EndWindows(GUIState&, bool) {}

void RepaintModalWindow(GUIState&) {}

void FocusWindow(GUIState& state, int id)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows.get();
    if (windows == nullptr)
        return;
    // Focus never leaves a modal window.
    if (windows->m_ModalWindow != nullptr && windows->m_ModalWindow->m_ID != id)
        return;
    windows->m_FocusedWindow = id;
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows.get();
    if (windows == nullptr)
        return nullptr;
    for (const std::unique_ptr<GUIWindow>& window : windows->m_WindowList)
        if (window->m_ID == windows->m_FocusedWindow)
            return window.get();
    if (windows->m_ModalWindow != nullptr && windows->m_ModalWindow->m_ID == windows->m_FocusedWindow)
        return windows->m_ModalWindow.get();
    return nullptr;
}
} // namespace IMGUI
