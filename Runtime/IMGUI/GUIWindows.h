#pragma once
// The windows of one display's immediate-mode GUI: floating panels that scripts declare every
// frame with an id, a rectangle and a callback. They are kept front to back between frames,
// take input before the scripts behind them, are drawn above the scripts, each in its own clip
// area and control-id list, keep focus, allow one modal window, and can be dragged. A display
// has a window state once a script declared a window; without one every pass does nothing.
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class GUIState;
class InputEvent;

namespace IMGUI
{
struct GUIWindow
{
    ~GUIWindow();
    // One pass of the window's contents through the scripts' window callback.
    void OnGUI(GUIState& state);
    void ReleaseScriptingObjects();

    int m_ID = 0;
    // The control ids of the window's contents.
    ObjectGUIState m_ObjectGUIState;
    Rectf m_Position;
    int m_Depth = -1; // 0 is the front after every sort
    GUIContent m_Title;
    bool m_Used = false;       // declared since the last layout pass
    bool m_MoveWindow = false; // the next declaration keeps the stored position
    bool m_ForceRect = false;
    uint32_t m_Delegate = 0, m_Skin = 0, m_Style = 0; // strong handles, released after every event
    ColorRGBAf m_Color{1, 1, 1, 1}, m_BackgroundColor{1, 1, 1, 1}, m_ContentColor{1, 1, 1, 1};
    Matrix4x4f m_Matrix = Matrix4x4f::identity;
    bool m_Enabled = true;
};

class GUIWindowState
{
public:
    bool HasModalWindow() const { return m_ModalWindow != nullptr; }
    // Front to back, depths renumbered 0, 1, 2, ...
    void SortWindows();
    GUIWindow* FindWindowUnderMouse(GUIState& state);
    // Frees the scripting references the windows hold (the end of every event).
    void ReleaseScriptingObjects();
    GUIWindow* FindWindow(int id);
    // The list window of that id, else the modal window when it has it.
    GUIWindow* FindWindowOrModal(int id);

    std::vector<std::unique_ptr<GUIWindow>> m_WindowList;
    int m_FocusedWindow = -1;
    bool m_LayersChanged = false;
    GUIWindow* m_CurrentWindow = nullptr;
    std::unique_ptr<GUIWindow> m_ModalWindow;
};

// The GUI state's matrix, colours and enabled flag, saved around the window passes.
struct GUIStatePropertiesCache
{
    Matrix4x4f matrix;
    ColorRGBAf color, contentColor, backgroundColor;
    int enabled = 1;
};
void CacheGUIStateProperties(GUIState& state, GUIStatePropertiesCache& cache);
void RestoreGUIStateProperties(GUIState& state, InputEvent& event, const GUIStatePropertiesCache& cache);

// Declares a window for this frame and answers its current rectangle.
Rectf DoWindow(GUIState& state, int id, const Rectf& rect, ScriptingObjectPtr callback, GUIContent& title,
               ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRectOnLayout, bool isModal);
void BeginWindows(GUIState& state, bool setupClipping, bool ignoreModalWindow);
void EndWindows(GUIState& state, bool ignoreModalWindow);
void RepaintModalWindow(GUIState& state);
void DragWindow(GUIState& state, const Rectf& dragRect);
void BringWindowToFront(GUIState& state, int id);
void BringWindowToBack(GUIState& state, int id);
// id -1 unfocuses.
void FocusWindow(GUIState& state, int id);
GUIWindow* GetFocusedWindow(GUIState& state);
void MoveWindowFromLayout(GUIState& state, int id, const Rectf& rect);
Rectf GetWindowRect(GUIState& state, int id);
Rectf GetWindowsBounds(GUIState& state);
} // namespace IMGUI
