/*
 * Handles one event per call for labels, buttons and toggles. In a repaint a control only draws;
 * in other events buttons and toggles share DoButtonEvent, which ties press and release together
 * through the hot control id kept in the state between calls. An event a control takes is marked
 * used, and a click also sets m_Changed.
 */
#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
enum
{
    kControlKeyDown = 4,
    kControlRepaint = 7
};

// The button's event handling; whether it was clicked.
bool DoButtonEvent(GUIState& state, const Rectf& rect, int id)
{
    InputEvent& event = state.GetCurrentEvent();
    int& hot = state.m_EternalGUIState->m_HotControl;
    switch (IMGUI::GetEventTypeForControl(state, event, id))
    {
    case InputEvent::kMouseDown:
        if (GUIRectContains(rect, event.mousePosition))
        {
            // The press claims the mouse: until the release, other ids fail the hot tests below.
            hot = id;
            event.type = InputEvent::kUsed;
        }
        return false;
    case InputEvent::kMouseUp:
        if (hot != id)
            return false;
        // Cleared and consumed before the position test, so letting go outside cancels the click
        // but still ends the press.
        hot = 0;
        event.type = InputEvent::kUsed;
        if (!GUIRectContains(rect, event.mousePosition))
            return false;
        state.m_OnGUIState.m_Changed = 1;
        return true;
    case InputEvent::kMouseDrag:
        if (hot == id)
            event.type = InputEvent::kUsed;
        return false;
    case kControlKeyDown:
        // Space counts only for the control that holds keyboard focus.
        if (event.character != ' ' || state.m_MultiFrameGUIState.m_KeyboardControl != id)
            return false;
        event.type = InputEvent::kUsed;
        state.m_OnGUIState.m_Changed = 1;
        return true;
    default:
        return false;
    }
}
} // namespace

namespace IMGUI
{
void GUILabel(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style)
{
    if (state.GetCurrentEvent().type != kControlRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    const Vector2f mouse = state.GetCurrentEvent().mousePosition;
    // Both tests are needed: a label cut off by its clip area still has its full rectangle.
    if (content.m_Tooltip.length > 0 && GUIRectContains(rect, mouse) &&
        GUIRectContains(state.m_ClipState.m_VisibleRect, mouse))
        state.m_OnGUIState.SetMouseTooltip(content.m_Tooltip);
}

bool GUIButton(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style)
{
    // The id is requested before the event type is looked at, so the sequence of requests does not
    // depend on the event.
    const int id = state.GetControlID(kButtonHint, kFocusTypeNative, rect);
    return GUIButton(state, rect, content, style, id);
}

bool GUIButton(GUIState& state, const Rectf& rect, GUIContent& content, GUIStyle& style, int controlID)
{
    if (IMGUI::GetEventTypeForControl(state, state.GetCurrentEvent(), controlID) == kControlRepaint)
    {
        style.Draw(state, rect, content, controlID, false);
        return false;
    }
    return DoButtonEvent(state, rect, controlID);
}

bool GUIToggle(GUIState& state, const Rectf& rect, bool value, GUIContent& content, GUIStyle& style, int controlID)
{
    if (IMGUI::GetEventTypeForControl(state, state.GetCurrentEvent(), controlID) == kControlRepaint)
    {
        style.Draw(state, rect, content, controlID, value);
        return value;
    }
    return DoButtonEvent(state, rect, controlID) ? !value : value;
}
} // namespace IMGUI
