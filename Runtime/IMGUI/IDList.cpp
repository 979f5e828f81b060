/*
 * Hands out control ids by matching each request's hint against the stored list from a moving
 * cursor, and appends a new entry when nothing ahead matches. BeginOnGUI has to run before each
 * pass, because the ids stay stable only if the scan restarts at the first entry. During key-down
 * passes GetNext also notes the controls around the focused one, for tab moves.
 */
#include "Runtime/IMGUI/IDList.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
constexpr int kKeyDownEvent = 4;
constexpr int kLayoutEvent = 8;
} // namespace

void IDList::BeginOnGUI()
{
    m_Idx = 0;
    m_TabState = kLookingForFocused;
    m_FirstKeyboardControl = m_LastKeyboardControl = m_PreviousKeyboardControl = m_NextKeyboardControl = -1;
    m_HasKeyboardControl = false;
}

int IDList::CalculateNextFromHintList(GUIState& state, int hint, bool isKeyboard)
{
    for (size_t i = static_cast<size_t>(m_Idx); i < m_IDs.size(); ++i)
        if (m_IDs[i].hint == hint)
        {
            // Entries jumped over are out of reach until the next rewind. With hints 5, 7, 9
            // stored, asking for 7 first puts the cursor at 2, and a later 5 gets a new id.
            m_Idx = static_cast<int>(i) + 1;
            return m_IDs[i].id;
        }
    const int id = state.m_EternalGUIState->m_NextControlID++;
    m_IDs.push_back(ID{hint, id, isKeyboard, Rectf(-1, -1, -1, -1)});
    m_Idx = static_cast<int>(m_IDs.size());
    return id;
}

int IDList::GetNext(GUIState& state, int hint, FocusType focusType)
{
    const InputEvent& event = state.GetCurrentEvent();
    if (event.type == InputEvent::kUsed)
        return -1;
    const bool isKeyboard = IsFocusable(focusType);
    const int id = CalculateNextFromHintList(state, hint, isKeyboard);
    if (event.type == kKeyDownEvent && isKeyboard && state.m_OnGUIState.m_Enabled != 0)
    {
        if (m_TabState == kSawFocused)
        {
            m_NextKeyboardControl = id;
            m_TabState = kRecordedNext;
        }
        else if (m_TabState == kLookingForFocused)
        {
            if (m_FirstKeyboardControl == -1)
                m_FirstKeyboardControl = id;
            if (id == state.m_MultiFrameGUIState.m_KeyboardControl)
            {
                m_TabState = kSawFocused;
                m_HasKeyboardControl = true;
            }
            else
                m_PreviousKeyboardControl = id;
        }
        m_LastKeyboardControl = id;
    }
    return id;
}

int IDList::GetNext(GUIState& state, int hint, FocusType focusType, const Rectf& rect)
{
    const int id = GetNext(state, hint, focusType);
    const int type = state.GetCurrentEvent().type;
    // Both lookup paths leave the cursor one past the entry they answered, so m_Idx - 1 is this
    // control's entry.
    if (id != -1 && IsFocusable(focusType) && type != kLayoutEvent && type != InputEvent::kUsed && m_Idx > 0)
        m_IDs[size_t(m_Idx - 1)].rect = rect;
    return id;
}
