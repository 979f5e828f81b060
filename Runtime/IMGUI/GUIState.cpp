/*
 * Holds one GUIState per display, created on first use, plus one EternalGUIState that all displays
 * share for control ids and the hot control. A dispatcher pushes a display index, and GetGUIState
 * then resolves to that display until the pop. Around event processing, GUIKeyboardState moves
 * focus, named controls and windows into the state and back out. Within it, BeginOnGUI and
 * EndOnGUI bracket each script call and decide where GetControlID takes its ids from. The
 * functions at the end turn the raw event type into what a single control may see.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/IMGUI/NamedKeyControlList.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace
{
enum GUIEventType
{
    kKeyDown = 4,
    kKeyUp = 5,
    kScrollWheel = 6,
    kRepaint = 7,
    kLayout = 8,
    kPointerA = 9,
    kPointerB = 10,
    kPointerC = 16
};

// Owning raw pointers; null until InitGUIState or GetSpecificGUIState fills the slot.
GUIState* s_States[kMaxGUIDisplays] = {};
EternalGUIState* s_EternalGUIState = nullptr;
// Entries 0 to s_DisplayIndexDepth - 1 are live and the top is at depth - 1.
int s_DisplayIndexStack[kGUIDisplayIndexStackSize];
int s_DisplayIndexDepth = 0;

} // namespace

// ---- OnGUI and multi-frame parts ----

MultiFrameGUIState::MultiFrameGUIState() = default;
// Defined here because the header only forward-declares the two pointed-to types, and unique_ptr
// needs them complete to delete them.
MultiFrameGUIState::~MultiFrameGUIState() = default;

void MultiFrameGUIState::AddNamedControl(const std::string& name, int id, int windowID)
{
    // The list is created with the first name, so readers must accept a null list.
    if (!m_NamedKeyControlList)
        m_NamedKeyControlList = std::make_unique<NamedKeyControlList>();
    m_NamedKeyControlList->AddNamedControl(name, id, windowID);
}

void OnGUIState::SetNameOfNextKeyboardControl(const std::string& name)
{
    m_NameOfNextKeyboardControl = std::make_unique<std::string>(name);
}

void OnGUIState::SetMouseTooltip(const UTF16String& text)
{
    m_MouseTooltip = std::make_unique<UTF16String>(text);
}

void OnGUIState::SetKeyTooltip(const UTF16String& text)
{
    m_KeyTooltip = std::make_unique<UTF16String>(text);
}

void OnGUIState::EndOnGUI()
{
    m_NameOfNextKeyboardControl.reset();
    m_MouseTooltip.reset();
    m_KeyTooltip.reset();
}

// ---- GUIState ----

GUIState::GUIState(int displayIndex) : m_DisplayIndex(displayIndex)
{
    m_EternalGUIState = &GetEternalGUIState();
    // An owned ignore event makes GetCurrentEvent valid before any SetEvent; it dereferences the
    // pointer unchecked.
    m_CurrentEvent = new InputEvent();
    m_CurrentEvent->Init(displayIndex);
    m_CurrentEvent->type = InputEvent::kIgnore;
    m_OwnsCurrentEvent = true;
}

GUIState::~GUIState()
{
    if (m_OwnsCurrentEvent)
        delete m_CurrentEvent;
}

// Resets what one script may have changed so that it does not leak into the next.
// m_ShowKeyboardControl is left alone because GUIKeyboardState carries it across events.
void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    m_ObjectGUIState = &objectState;
    m_OnGUIState.m_Color = m_OnGUIState.m_BackgroundColor = m_OnGUIState.m_ContentColor = ColorRGBAf(1, 1, 1, 1);
    m_OnGUIState.m_Enabled = 1;
    m_OnGUIState.m_Changed = 0;
    m_OnGUIState.m_Depth = 1;
    objectState.BeginOnGUI();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_OnGUIState.EndOnGUI();
    // From here GetControlID hands out permanent ids again, since a null object state is its sign
    // of being outside OnGUI.
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

int GUIState::GetControlID(int hint, FocusType focusType)
{
    return GetControlID(hint, focusType, nullptr);
}

int GUIState::GetControlID(int hint, FocusType focusType, const Rectf& rect)
{
    return GetControlID(hint, focusType, &rect);
}

int GUIState::GetControlID(int hint, FocusType focusType, const Rectf* rect)
{
    // Outside OnGUI: a permanent id from the shared counter.
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->m_NextControlID++;
    const int id = rect != nullptr ? m_ObjectGUIState->GetNext(*this, hint, focusType, *rect)
                                   : m_ObjectGUIState->GetNext(*this, hint, focusType);
    // A passive control leaves the pending name in place, so the name goes to the next control
    // that is not passive.
    if (focusType == kFocusTypePassive)
        return id;
    if (m_OnGUIState.m_NameOfNextKeyboardControl)
    {
        const IMGUI::GUIWindowState* windows = m_MultiFrameGUIState.m_Windows.get();
        // -1 records that the control lies outside every window; FocusKeyboardControl later passes
        // the same value to FocusWindow.
        const int windowID =
            windows != nullptr && windows->m_CurrentWindow != nullptr ? windows->m_CurrentWindow->m_ID : -1;
        m_MultiFrameGUIState.AddNamedControl(*m_OnGUIState.m_NameOfNextKeyboardControl, id, windowID);
        // Cleared after one use, otherwise every following control would be registered under the
        // same name.
        m_OnGUIState.ClearNameOfNextKeyboardControl();
    }
    return id;
}

std::string GUIState::GetNameOfFocusedControl() const
{
    const NamedKeyControlList* list = m_MultiFrameGUIState.m_NamedKeyControlList.get();
    return list != nullptr ? list->GetNameOfControl(m_MultiFrameGUIState.m_KeyboardControl) : std::string();
}

void GUIState::FocusKeyboardControl(const std::string& name)
{
    const NamedKeyControlList* list = m_MultiFrameGUIState.m_NamedKeyControlList.get();
    const NamedKeyControlList::NamedControl* control = list != nullptr ? list->GetControlNamed(name) : nullptr;
    m_MultiFrameGUIState.m_KeyboardControl = control != nullptr ? control->id : 0;
    IMGUI::FocusWindow(*this, control != nullptr ? control->windowID : -1);
}

// The copy is written through m_CurrentEvent after the script call, so it lands in whichever event
// is current by then.
void GUIState::SetEvent(const InputEvent& event)
{
    // The scripts' current event becomes this display's master event, which reads ours.
    const ScriptingMethodMono& makeCurrent = GetIMGUIScriptingClasses().eventInternalMakeMasterEventCurrent;
    if (!makeCurrent.IsNull())
    {
        ScriptingInvocation invocation(makeCurrent);
        invocation.arguments.AddInt(m_DisplayIndex);
        invocation.Invoke();
    }
    *m_CurrentEvent = event;
}

void GUIState::Internal_SetManagedEvent(InputEvent* event)
{
    // Without this return, an owned event passed back in would be deleted and then kept as the
    // current one.
    if (event == m_CurrentEvent)
        return;
    if (m_OwnsCurrentEvent)
        delete m_CurrentEvent;
    m_CurrentEvent = event;
    m_OwnsCurrentEvent = false;
}

// Must run while the event is still alive, because its contents are copied. States that own their
// event or read another one are untouched.
void GUIState::ForgetManagedEvent(const InputEvent* event)
{
    if (event == nullptr || event != m_CurrentEvent || m_OwnsCurrentEvent)
        return;
    m_CurrentEvent = new InputEvent(*event);
    m_OwnsCurrentEvent = true;
}

// Finds the control that Tab-style cycling reaches next: first a neighbour inside the list that
// has focus, then the nearest list with any focusable control. In the lists -1 means no such
// control, while a returned 0 means no focus.
int GUIState::GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward) const
{
    const int n = static_cast<int>(lists.size());
    if (n == 0)
        return 0;
    int owner = -1;
    for (int k = 0; k < n; ++k)
        if (lists[size_t(k)]->m_HasKeyboardControl)
        {
            owner = k;
            break;
        }
    if (forward)
    {
        if (owner >= 0 && lists[size_t(owner)]->m_NextKeyboardControl != -1)
            return lists[size_t(owner)]->m_NextKeyboardControl;
        // With 3 lists and owner 1, start is 2 and the loop visits 2, 0, 1. The owner comes last,
        // so a lone list wraps to its own first control.
        const int start = owner >= 0 ? (owner + 1) % n : 0;
        for (int step = 0; step < n; ++step)
        {
            const int first = lists[size_t((start + step) % n)]->m_FirstKeyboardControl;
            if (first != -1)
                return first;
        }
        return 0;
    }
    if (owner >= 0 && lists[size_t(owner)]->m_PreviousKeyboardControl != -1)
        return lists[size_t(owner)]->m_PreviousKeyboardControl;
    // From the list before the owner back round to the owner itself, or from the last list
    // down to the first.
    const int start = owner >= 0 ? (owner - 1 + n) % n : n - 1;
    for (int step = 0; step < n; ++step)
    {
        // Adding n keeps the index from going negative: with n = 3 and start = 0, step 1 gives (0
        // - 1 + 3) % 3 = 2.
        const int last = lists[size_t((start - step + n) % n)]->m_LastKeyboardControl;
        if (last != -1)
            return last;
    }
    return 0;
}

void GUIState::CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward)
{
    m_MultiFrameGUIState.m_KeyboardControl = GetNextKeyboardControlID(lists, forward);
}

// ---- keyboard state ----

GUIKeyboardState::GUIKeyboardState() = default;
GUIKeyboardState::~GUIKeyboardState() = default;
GUIKeyboardState::GUIKeyboardState(GUIKeyboardState&&) noexcept = default;
GUIKeyboardState& GUIKeyboardState::operator=(GUIKeyboardState&&) noexcept = default;

// The lists and windows are moved, not copied, so this object holds null pointers until
// SaveFromGUIState. A second load before that save would replace the state's lists and windows
// with null.
void GUIKeyboardState::LoadIntoGUIState(GUIState& state)
{
    state.m_MultiFrameGUIState.m_KeyboardControl = m_KeyboardControl;
    state.m_MultiFrameGUIState.m_NamedKeyControlList = std::move(m_NamedKeyControlList);
    state.m_MultiFrameGUIState.m_Windows = std::move(m_Windows);
    state.m_OnGUIState.m_ShowKeyboardControl = m_ShowKeyboardControl;
}

void GUIKeyboardState::SaveFromGUIState(GUIState& state)
{
    m_KeyboardControl = state.m_MultiFrameGUIState.m_KeyboardControl;
    m_NamedKeyControlList = std::move(state.m_MultiFrameGUIState.m_NamedKeyControlList);
    m_Windows = std::move(state.m_MultiFrameGUIState.m_Windows);
    m_ShowKeyboardControl = state.m_OnGUIState.m_ShowKeyboardControl;
}

// Has an effect only after SaveFromGUIState has brought the windows back; while they are loaded
// into a GUIState, m_Windows is null.
void GUIKeyboardState::EndFrame()
{
    if (m_Windows != nullptr)
        m_Windows->ReleaseScriptingObjects();
}

// ---- the displays ----

EternalGUIState& GetEternalGUIState()
{
    if (s_EternalGUIState == nullptr)
        s_EternalGUIState = new EternalGUIState();
    return *s_EternalGUIState;
}

void ForgetManagedGUIEvent(const InputEvent* event)
{
    // Several displays may read the same event, so the search does not stop at the first match.
    for (GUIState* state : s_States)
        if (state != nullptr)
            state->ForgetManagedEvent(event);
}

// Replaces an existing state, so references obtained earlier for this display become dangling. An
// index out of range is ignored silently.
void InitGUIState(int displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kMaxGUIDisplays)
        return;
    delete s_States[displayIndex];
    s_States[displayIndex] = new GUIState(displayIndex);
}

void CleanupGUIState(int displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kMaxGUIDisplays)
        return;
    delete s_States[displayIndex];
    s_States[displayIndex] = nullptr;
}

void CleanupGlobalGUIState()
{
    for (int d = 0; d < kMaxGUIDisplays; ++d)
        CleanupGUIState(d);
    // Each state caches a raw pointer to this object, so the states are destroyed first. The next
    // GetEternalGUIState starts again with control id 1.
    delete s_EternalGUIState;
    s_EternalGUIState = nullptr;
    s_DisplayIndexDepth = 0;
}

GUIState& GetSpecificGUIState(int displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kMaxGUIDisplays)
    {
        ErrorString(("GUI display index " + std::to_string(displayIndex) + " is out of range 0-7.").c_str());
        displayIndex = 0;
    }
    if (s_States[displayIndex] == nullptr)
        s_States[displayIndex] = new GUIState(displayIndex);
    return *s_States[displayIndex];
}

GUIState& GetGUIState()
{
    return GetSpecificGUIState(GetGUIStateCurrentDisplayIndex());
}

// On false nothing was pushed, so the caller must not pop, or it would remove the entry of an
// outer dispatch.
bool GUIStatePushDisplayIndex(int displayIndex)
{
    if (s_DisplayIndexDepth >= kGUIDisplayIndexStackSize)
    {
        ErrorString("GUI dispatch is nested too deeply: the display-index stack is full.");
        return false;
    }
    s_DisplayIndexStack[s_DisplayIndexDepth++] = displayIndex;
    return true;
}

// Returns the index removed, not the new top. The 0 given for an empty stack looks the same as
// display 0.
int GUIStatePopDisplayIndex()
{
    if (s_DisplayIndexDepth == 0)
    {
        ErrorString("GUI display-index stack popped while empty.");
        return 0;
    }
    return s_DisplayIndexStack[--s_DisplayIndexDepth];
}

int GetGUIStateCurrentDisplayIndex()
{
    return s_DisplayIndexDepth > 0 ? s_DisplayIndexStack[s_DisplayIndexDepth - 1] : 0;
}

void ResetGUIStateDisplayIndexStackForTests()
{
    s_DisplayIndexDepth = 0;
}

// ---- event filtering ----

namespace IMGUI
{
int GetEventType(const GUIState& state, const InputEvent& event)
{
    const int type = event.type;
    if (state.m_OnGUIState.m_Enabled == 0)
        return type == kRepaint || type == kLayout || type == InputEvent::kUsed ? type : InputEvent::kIgnore;
    // Here m_Enabled tells whether the mouse is inside the clip area, unlike the GUI's own enabled
    // flag tested above. Outside it, drags, keys and scrolling still pass.
    if (state.m_ClipState.m_Enabled)
        return type;
    if (type == InputEvent::kMouseDown || type == InputEvent::kMouseUp || type == kPointerA || type == kPointerB ||
        type == kPointerC)
        return InputEvent::kIgnore;
    return type;
}

// Example with control 12 hot and the mouse outside the clip area: a drag reaches 12 and reads as
// ignore for 15, while a key press reaches 12 and also 15 if 15 has keyboard focus. Inside the
// clip area both controls see both events.
int GetEventTypeForControl(const GUIState& state, const InputEvent& event, int controlID)
{
    const int hot = state.m_EternalGUIState->m_HotControl;
    if (hot == 0)
        return GetEventType(state, event);
    const int type = event.type;
    const bool isHot = controlID == hot;
    const bool enabled = state.m_OnGUIState.m_Enabled != 0;
    if (type == kKeyDown || type == kKeyUp || type == kScrollWheel)
    {
        if (!enabled)
            return InputEvent::kIgnore;
        if (!state.m_ClipState.m_Enabled && !isHot)
            return controlID == state.m_MultiFrameGUIState.m_KeyboardControl ? type : InputEvent::kIgnore;
        return type;
    }
    // The range test relies on the mouse types from kMouseDown to kMouseDrag having consecutive
    // values.
    if (type >= InputEvent::kMouseDown && type <= InputEvent::kMouseDrag)
    {
        if (!enabled)
            return InputEvent::kIgnore;
        if (!state.m_ClipState.m_Enabled)
            return isHot ? type : InputEvent::kIgnore;
        return type;
    }
    // Types outside the two groups, such as repaint and layout, reach every control unchanged.
    return type;
}
} // namespace IMGUI
