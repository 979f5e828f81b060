#pragma once
// The per-display state of the immediate-mode GUI that the GUI API reads and writes during an
// OnGUI call: colours, enabled and changed flags, keyboard focus and named controls, the
// current event, and the state shared by every display (the control-id counter, the hot
// control). Up to 8 displays; a display-index stack says which one is being dispatched.
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/UTF16String.h"

#include <memory>
#include <string>
#include <vector>

class InputEvent;
class NamedKeyControlList;
namespace IMGUI
{
class GUIWindowState;
}

constexpr int kMaxGUIDisplays = 8;
constexpr int kGUIDisplayIndexStackSize = 128;

struct EternalGUIState
{
    int m_NextControlID = 1;
    int m_HotControl = 0;
    // False while a window lies under the mouse during a repaint: no hover looks behind it.
    bool m_AllowHover = true;
};

// Survives from event to event through the display's keyboard state.
struct MultiFrameGUIState
{
    MultiFrameGUIState();
    ~MultiFrameGUIState();

    // window: the window whose callback runs now; null outside windows.
    void AddNamedControl(const std::string& name, int id, int windowID);

    int m_KeyboardControl = 0;
    std::unique_ptr<NamedKeyControlList> m_NamedKeyControlList;
    std::unique_ptr<IMGUI::GUIWindowState> m_Windows;
};

// Reset at the start of every OnGUI call.
struct OnGUIState
{
    void SetNameOfNextKeyboardControl(const std::string& name);
    void ClearNameOfNextKeyboardControl() { m_NameOfNextKeyboardControl.reset(); }
    void SetMouseTooltip(const UTF16String& text);
    void SetKeyTooltip(const UTF16String& text);
    // Frees the pending control name and both tooltips.
    void EndOnGUI();

    ColorRGBAf m_Color{1, 1, 1, 1};
    ColorRGBAf m_BackgroundColor{1, 1, 1, 1};
    ColorRGBAf m_ContentColor{1, 1, 1, 1};
    int m_Enabled = 1;
    int m_Changed = 0;
    int m_Depth = 0;
    // Whether keyboard focus may be shown in the current GUI area; carried across events.
    int m_ShowKeyboardControl = 1;
    std::unique_ptr<std::string> m_NameOfNextKeyboardControl;
    std::unique_ptr<UTF16String> m_MouseTooltip;
    std::unique_ptr<UTF16String> m_KeyTooltip;
};

class GUIState
{
public:
    explicit GUIState(int displayIndex);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    void BeginFrame(float pixelsPerPoint) { m_PixelsPerPoint = pixelsPerPoint; }
    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();

    int GetControlID(int hint, FocusType focusType);
    int GetControlID(int hint, FocusType focusType, const Rectf& rect);

    std::string GetNameOfFocusedControl() const;
    // Focus the named control; an unknown name clears focus.
    void FocusKeyboardControl(const std::string& name);
    // Copies the event into the current one (after making the scripts' event this display's).
    void SetEvent(const InputEvent& event);
    // Points the current event at one the scripts own; an owned previous event is destroyed.
    void Internal_SetManagedEvent(InputEvent* event);
    // The scripts' event is going away: a state reading it takes a copy of its own.
    void ForgetManagedEvent(const InputEvent* event);

    int GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward) const;
    void CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward);

    const InputEvent& GetCurrentEvent() const { return *m_CurrentEvent; }
    InputEvent& GetCurrentEvent() { return *m_CurrentEvent; }

    MultiFrameGUIState m_MultiFrameGUIState;
    OnGUIState m_OnGUIState;
    ObjectGUIState* m_ObjectGUIState = nullptr;
    // Its m_Enabled (the mouse inside the innermost area) is what the event filter reads.
    GUIClipState m_ClipState;
    int m_MouseUsed = 0;
    EternalGUIState* m_EternalGUIState = nullptr;
    InputEvent* m_CurrentEvent = nullptr;
    bool m_OwnsCurrentEvent = false;
    int m_OnGUIDepth = 0;
    float m_PixelsPerPoint = 1.0f;
    int m_DisplayIndex = 0;

private:
    int GetControlID(int hint, FocusType focusType, const Rectf* rect);
};

// Carries the multi-frame part of a display's state between events.
struct GUIKeyboardState
{
    GUIKeyboardState();
    ~GUIKeyboardState();
    GUIKeyboardState(GUIKeyboardState&&) noexcept;
    GUIKeyboardState& operator=(GUIKeyboardState&&) noexcept;

    void LoadIntoGUIState(GUIState& state);
    void SaveFromGUIState(GUIState& state);
    // Releases the scripting objects the windows hold.
    void EndFrame();

    int m_KeyboardControl = 0;
    int m_ShowKeyboardControl = 1;
    std::unique_ptr<IMGUI::GUIWindowState> m_Windows;
    std::unique_ptr<NamedKeyControlList> m_NamedKeyControlList;
};

void InitGUIState(int displayIndex);
void CleanupGUIState(int displayIndex);
void CleanupGlobalGUIState();
// The state of the display; an index outside 0-7 is an error and gives display 0's.
GUIState& GetSpecificGUIState(int displayIndex);
// The state of the display on top of the display-index stack (display 0 when empty).
GUIState& GetGUIState();
EternalGUIState& GetEternalGUIState();
// Every display state that reads event lets go of it (the scripts' event is being freed).
void ForgetManagedGUIEvent(const InputEvent* event);

// A 129th push and a pop of the empty stack are refused with an error.
bool GUIStatePushDisplayIndex(int displayIndex);
int GUIStatePopDisplayIndex();
int GetGUIStateCurrentDisplayIndex();
void ResetGUIStateDisplayIndexStackForTests();

namespace IMGUI
{
// The type a control sees: disabled GUIs see only repaint, layout and used; outside the top
// clip area presses and releases read as ignore.
int GetEventType(const GUIState& state, const InputEvent& event);
// The same, with a hot control keeping the pointer (and the focused control the keys).
int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int controlID);
} // namespace IMGUI
