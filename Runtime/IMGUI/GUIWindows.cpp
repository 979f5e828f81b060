/*
 * Keeps the script windows of a GUIState from one event to the next and runs their callbacks
 * around the scripts' own GUI code. DoWindow records a window's rectangle, script handles and
 * current GUI properties, but does not call it. BeginWindows then hands an input event to at most
 * one window, and EndWindows paints or lays out the windows and drops those that were not declared
 * again. The list is kept sorted front to back, with a modal window held outside it, and focus is
 * stored as a window id with -1 for none. m_CurrentWindow marks a running callback: declaring
 * windows or starting a pass is refused then, while DragWindow requires it.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cfloat>

namespace
{
// These are compared directly with the type of an InputEvent, so the numbers must match the ones
// used there.
enum
{
    kWinMouseDown = 0,
    kWinMouseUp = 1,
    kWinMouseMove = 2,
    kWinMouseDrag = 3,
    kWinScrollWheel = 6,
    kWinRepaint = 7,
    kWinLayout = 8,
    kWinDragUpdated = 9,
    kWinDragPerform = 10,
    kWinDragExited = 15
};

// Despite its name this holds the distance from the window's corner to the mouse at the moment of
// the grab. One pair serves all windows because DragWindow reads it only for the control that
// holds m_HotControl.
Vector2f s_DragStartPos;
Vector2f s_DragStartSize;

// Gives null until the first DoWindow call creates the state, so the entry points below test for
// it.
IMGUI::GUIWindowState* WindowsOf(GUIState& state)
{
    return state.m_MultiFrameGUIState.m_Windows.get();
}

// A window outlives the call that declares it, so its script objects are held through handles
// rather than raw pointers. A handle of 0 stands for no object, and each nonzero one must go
// through Free.
uint32_t Hold(ScriptingObjectPtr object)
{
    return object != nullptr ? scripting_gchandle_new(object) : 0;
}

void Free(uint32_t& handle)
{
    if (handle != 0)
        scripting_gchandle_free(handle);
    // Zeroing the handle lets ReleaseScriptingObjects run repeatedly on one window, as it does
    // from DoWindow, the passes and the destructor.
    handle = 0;
}

ScriptingObjectPtr Target(uint32_t handle)
{
    return handle != 0 ? scripting_gchandle_get_target(handle) : nullptr;
}

// The corner through the matrix, affinely.
Vector2f Affine(const Matrix4x4f& m, const Vector2f& p)
{
    // The matrix is stored by columns, with the translation in elements 12 and 13. With a scale of
    // 2 and a translation of 10, an x of 5 becomes 20.
    return Vector2f(m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]);
}

// A window pass walks the windows and runs their functions; begun from inside one of them it
// would run that function again, which would begin it again, without end.
bool RefusedInsideAWindow(const IMGUI::GUIWindowState& windows)
{
    if (windows.m_CurrentWindow == nullptr)
        return false;
    ErrorString("GUI Error: the windows were begun or ended inside a window's function. Call GUI.BeginWindows and "
                "GUI.EndWindows in a OnGUI code path.");
    return true;
}
} // namespace

namespace IMGUI
{
// ---- one window ----

GUIWindow::~GUIWindow()
{
    ReleaseScriptingObjects();
}

// Leaves m_Delegate at 0, which makes BeginWindows pass over the window until DoWindow supplies
// new handles.
void GUIWindow::ReleaseScriptingObjects()
{
    Free(m_Delegate);
    Free(m_Skin);
    Free(m_Style);
}

// Runs the callback under the properties recorded by DoWindow. Colors, matrix and enabled flag are
// left changed on return, which is why BeginWindows and EndWindows save them beforehand and
// restore them afterwards.
void GUIWindow::OnGUI(GUIState& state)
{
    GUIWindowState& windows = *WindowsOf(state);
    InputEvent& event = state.GetCurrentEvent();
    state.m_OnGUIState.m_Color = m_Color;
    state.m_OnGUIState.m_BackgroundColor = m_BackgroundColor;
    state.m_OnGUIState.m_ContentColor = m_ContentColor;
    state.m_OnGUIState.m_Enabled = m_Enabled ? 1 : 0;
    // The matrix has to be in place before the hover test and the clip push, since m_Position is
    // expressed in the space of this matrix.
    state.m_ClipState.SetMatrix(event, m_Matrix);
    // From here until the reset at the end, DoWindow and the window passes refuse to run. The
    // callback therefore cannot add, erase or sort windows under a loop that is walking the list.
    windows.m_CurrentWindow = this;
    if (event.type == kWinRepaint && GUIRectContains(m_Position, event.mousePosition))
        state.m_MouseUsed = 1;
    const bool focused = windows.m_FocusedWindow == m_ID;
    const int savedShow = state.m_OnGUIState.m_ShowKeyboardControl;
    state.m_OnGUIState.m_ShowKeyboardControl = focused && savedShow != 0 ? 1 : 0;
    // The window's own look (background and title through its script style) is drawn by the
    // GUI API's window delegate, which resolves the style.
    const size_t clipDepth = state.m_ClipState.GetCount();
    // The depth was read before this push, so the loop after the callback removes this area as
    // well as any that the callback left behind.
    state.m_ClipState.Push(event, m_Position, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // BeginOnGUI switches to the window's own object state; the caller's pointer is kept so that
    // its controls can carry on afterwards.
    ObjectGUIState* savedObject = state.m_ObjectGUIState;
    state.BeginOnGUI(m_ObjectGUIState);
    state.m_OnGUIState.m_ShowKeyboardControl = focused ? 1 : 0;

    const IMGUIScriptingClasses& classes = GetIMGUIScriptingClasses();
    if (!classes.guiCallWindowDelegate.IsNull())
    {
        ScriptingInvocation call(classes.guiCallWindowDelegate);
        // The order of the arguments must match the script method's parameters. A handle that has
        // been released arrives as null.
        call.arguments.AddObject(Target(m_Delegate));
        call.arguments.AddInt(m_ID);
        call.arguments.AddObject(Target(m_Skin));
        call.arguments.AddInt(m_ForceRect ? 1 : 0);
        call.arguments.AddFloat(m_Position.width);
        call.arguments.AddFloat(m_Position.height);
        call.arguments.AddObject(Target(m_Style));
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception, false);
        // The exception is offered to the script side first and logged only if that does not claim
        // it. Either way execution goes on to the cleanup below.
        if (exception != nullptr)
        {
            bool handled = false;
            if (!classes.guiUtilityEndGUIFromException.IsNull())
            {
                ScriptingInvocation fromException(classes.guiUtilityEndGUIFromException);
                fromException.arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
                handled = fromException.Invoke<bool>(nullptr);
            }
            if (!handled)
                Scripting::LogException(exception, 0, "");
        }
    }

    state.EndOnGUI();
    state.m_ObjectGUIState = savedObject;
    // A callback that threw may have left areas pushed: back to this window's parent.
    while (state.m_ClipState.GetCount() > clipDepth && state.m_ClipState.GetCount() > 1)
        state.m_ClipState.Pop(state.GetCurrentEvent());
    // This must be reached after a failed callback too; if the pointer stayed set, later passes
    // and DoWindow calls would all be refused.
    windows.m_CurrentWindow = nullptr;
    state.m_OnGUIState.m_ShowKeyboardControl = savedShow;
}

// ---- the window state ----

void GUIWindowState::SortWindows()
{
    // Lower depths come first and are nearer the front. The sort is stable, so windows of equal
    // depth keep their order.
    std::stable_sort(m_WindowList.begin(), m_WindowList.end(),
                     [](const std::unique_ptr<GUIWindow>& a, const std::unique_ptr<GUIWindow>& b)
                     { return a->m_Depth < b->m_Depth; });
    // Renumbers from 0 so that callers can move a window with a single out-of-range depth. Depths
    // 0, 1 and -1 put the third window first, and the list then reads 0, 1, 2 again.
    for (size_t i = 0; i < m_WindowList.size(); ++i)
        m_WindowList[i]->m_Depth = int(i);
    m_LayersChanged = false;
}

// Searches the ordered list alone; a modal window is found through FindWindowOrModal.
GUIWindow* GUIWindowState::FindWindow(int id)
{
    for (const std::unique_ptr<GUIWindow>& window : m_WindowList)
        if (window->m_ID == id)
            return window.get();
    return nullptr;
}

GUIWindow* GUIWindowState::FindWindowOrModal(int id)
{
    if (GUIWindow* window = FindWindow(id))
        return window;
    return m_ModalWindow != nullptr && m_ModalWindow->m_ID == id ? m_ModalWindow.get() : nullptr;
}

// Tests against a copy of the event, so the real mouse position is not touched. The clip state's
// matrix, however, is left at that of the last window tested, and the passes put it right with
// RestoreGUIStateProperties.
GUIWindow* GUIWindowState::FindWindowUnderMouse(GUIState& state)
{
    InputEvent copy = state.GetCurrentEvent();
    if (m_ModalWindow != nullptr && GUIRectContains(m_ModalWindow->m_Position, copy.mousePosition))
        return m_ModalWindow.get();
    // The list runs front to back, so the first hit is the topmost window. This holds only once
    // pending layer changes have been sorted.
    for (const std::unique_ptr<GUIWindow>& window : m_WindowList)
    {
        state.m_ClipState.SetMatrix(copy, window->m_Matrix);
        if (GUIRectContains(window->m_Position, copy.mousePosition))
            return window.get();
    }
    return nullptr;
}

// Drops the script handles but keeps the windows, whose position, order and object state must last
// until the next event.
void GUIWindowState::ReleaseScriptingObjects()
{
    for (const std::unique_ptr<GUIWindow>& window : m_WindowList)
        window->ReleaseScriptingObjects();
    if (m_ModalWindow != nullptr)
        m_ModalWindow->ReleaseScriptingObjects();
}

void CacheGUIStateProperties(GUIState& state, GUIStatePropertiesCache& cache)
{
    cache.matrix = state.m_ClipState.GetMatrix();
    cache.color = state.m_OnGUIState.m_Color;
    cache.contentColor = state.m_OnGUIState.m_ContentColor;
    cache.backgroundColor = state.m_OnGUIState.m_BackgroundColor;
    cache.enabled = state.m_OnGUIState.m_Enabled;
}

// Counterpart of CacheGUIStateProperties; a property added to one has to be added to the other.
// Clip areas and keyboard state are not covered.
void RestoreGUIStateProperties(GUIState& state, InputEvent& event, const GUIStatePropertiesCache& cache)
{
    state.m_ClipState.SetMatrix(event, cache.matrix);
    state.m_OnGUIState.m_Color = cache.color;
    state.m_OnGUIState.m_ContentColor = cache.contentColor;
    state.m_OnGUIState.m_BackgroundColor = cache.backgroundColor;
    state.m_OnGUIState.m_Enabled = cache.enabled;
}

// ---- declaring ----

Rectf DoWindow(GUIState& state, int id, const Rectf& rect, ScriptingObjectPtr callback, GUIContent& title,
               ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect, bool isModal)
{
    std::unique_ptr<GUIWindowState>& slot = state.m_MultiFrameGUIState.m_Windows;
    if (slot == nullptr)
        slot = std::make_unique<GUIWindowState>();
    GUIWindowState& windows = *slot;
    if (windows.m_CurrentWindow != nullptr)
    {
        ErrorString("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a "
                    "OnGUI code path.");
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // A known id reuses its window, which is how depth and object state survive although scripts
    // declare the window anew on each event.
    GUIWindow* window = windows.FindWindowOrModal(id);
    if (window == nullptr)
    {
        if (isModal && windows.m_ModalWindow != nullptr)
        {
            ErrorString("You cannot show two modal windows at once");
            return rect;
        }
        auto created = std::make_unique<GUIWindow>();
        created->m_ID = id;
        created->m_Position = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        // The raw pointer stays valid after the move below, since moving a unique_ptr does not
        // move the window itself.
        window = created.get();
        if (isModal)
            windows.m_ModalWindow = std::move(created);
        else
        {
            windows.m_WindowList.push_back(std::move(created));
            // The sort is left to the next pass; the modal window needs none because it is not in
            // the list.
            windows.m_LayersChanged = true;
        }
    }
    else if (isModal && window != windows.m_ModalWindow.get())
    {
        if (windows.m_ModalWindow == nullptr)
        {
            auto it = std::find_if(windows.m_WindowList.begin(), windows.m_WindowList.end(),
                                   [window](const std::unique_ptr<GUIWindow>& w) { return w.get() == window; });
            // Turns a listed window into the modal one without recreating it. The move leaves a
            // null entry behind, which has to be erased at once because the other loops
            // dereference entries unchecked.
            windows.m_ModalWindow = std::move(*it);
            windows.m_WindowList.erase(it);
            windows.m_LayersChanged = true;
        }
        else
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
    }
    // A drag or layout move has already set the position while the script may still pass its old
    // rectangle, so that rectangle is ignored once. If the script passes x 10 after a drag to 30,
    // it gets 30 back and can pass that next time.
    if (window->m_MoveWindow)
        window->m_MoveWindow = false;
    else
        window->m_Position = rect;
    window->m_Title.m_Text.CopyString(title.m_Text);
    window->m_Title.m_Tooltip.CopyString(title.m_Tooltip);
    window->m_Title.m_Image = title.m_Image;
    // The handles from the previous declaration must be freed before new ones overwrite them, or
    // they would leak.
    window->ReleaseScriptingObjects();
    window->m_Style = Hold(style);
    window->m_Delegate = Hold(callback);
    window->m_Skin = Hold(skin);
    // BeginWindows clears this on layout, and EndWindows removes the windows where it is still
    // false.
    window->m_Used = true;
    // The callback runs later, when the script may have changed these properties, so their values
    // at the time of the declaration are recorded.
    window->m_Enabled = state.m_OnGUIState.m_Enabled != 0;
    window->m_Color = state.m_OnGUIState.m_Color;
    window->m_BackgroundColor = state.m_OnGUIState.m_BackgroundColor;
    window->m_ContentColor = state.m_OnGUIState.m_ContentColor;
    window->m_Matrix = state.m_ClipState.GetMatrix();
    window->m_ForceRect = forceRect;
    return window->m_Position;
}

// ---- the passes around the scripts ----

void BeginWindows(GUIState& state, bool setupClipping, bool ignoreModal)
{
    GUIWindowState* windows = WindowsOf(state);
    if (windows == nullptr || RefusedInsideAWindow(*windows))
        return;
    // With ignoreModal the pass treats the ordinary windows as if no modal window were open.
    const bool modalActive = windows->m_ModalWindow != nullptr && !ignoreModal;
    InputEvent& event = state.GetCurrentEvent();
    GUIStatePropertiesCache cache;
    CacheGUIStateProperties(state, cache);
    if (setupClipping)
        state.m_ClipState.BeginOnGUI(event);
    // Must come before the hit tests below, which rely on the front-to-back order.
    if (windows->m_LayersChanged)
        windows->SortWindows();

    // Read before the callback runs, because a control that uses the event changes its type.
    const int type = event.type;
    const int hot = state.m_EternalGUIState->m_HotControl;
    GUIWindow* modal = windows->m_ModalWindow.get();
    GUIWindow* target = nullptr;
    switch (type)
    {
    case kWinMouseDown:
        // Cleared first, so a press outside the windows takes the focus away from them.
        windows->m_FocusedWindow = -1;
        target = modalActive ? modal : windows->FindWindowUnderMouse(state);
        if (target != nullptr)
        {
            // Sorted depths start at 0, so -1 puts the pressed window in front.
            target->m_Depth = -1;
            windows->m_FocusedWindow = target->m_ID;
            windows->SortWindows();
        }
        break;
    case kWinMouseUp:
    case kWinMouseMove:
    case kWinMouseDrag:
        // With no hot control the window under the mouse gets the event. During a drag it goes to
        // the focused window instead, so the control that was grabbed still gets it when the mouse
        // has left the window.
        target = modalActive ? modal : hot == 0 ? windows->FindWindowUnderMouse(state) : GetFocusedWindow(state);
        break;
    case kWinScrollWheel:
    case kWinDragUpdated:
    case kWinDragPerform:
    case kWinDragExited:
        target = modalActive ? modal : windows->FindWindowUnderMouse(state);
        break;
    case kWinRepaint:
        // Only the hover permission; the windows draw after the scripts.
        state.m_EternalGUIState->m_AllowHover = !modalActive && windows->FindWindowUnderMouse(state) == nullptr;
        break;
    case kWinLayout:
        // Starts the check for windows no longer declared: DoWindow sets the flag again before
        // EndWindows looks at it.
        for (const std::unique_ptr<GUIWindow>& window : windows->m_WindowList)
            window->m_Used = false;
        if (!ignoreModal && modal != nullptr)
            modal->m_Used = false;
        break;
    default:
        // Other events, such as key presses, have no place on screen to decide by and follow the
        // focus.
        target = modalActive ? modal : GetFocusedWindow(state);
        break;
    }
    if (target != nullptr && target->m_Delegate != 0)
    {
        target->OnGUI(state);
        // Nothing behind a modal window reacts to the pointer.
        const bool pointer = type == kWinMouseDown || type == kWinScrollWheel ||
                             ((type == kWinMouseUp || type == kWinMouseMove || type == kWinMouseDrag) &&
                              state.m_EternalGUIState->m_HotControl == 0);
        // The hot control is read again here because the callback may have just taken or released
        // it. While a control holds it, drag and release events keep their type.
        if (modalActive && pointer)
            state.GetCurrentEvent().type = InputEvent::kIgnore;
    }
    // Uses the event as it is now, and comes before EndOnGUI so that the clipping started above is
    // ended under the matrix that was saved.
    RestoreGUIStateProperties(state, state.GetCurrentEvent(), cache);
    if (setupClipping)
        state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
}

void EndWindows(GUIState& state, bool ignoreModal)
{
    GUIWindowState* windows = WindowsOf(state);
    if (windows == nullptr || RefusedInsideAWindow(*windows))
        return;
    const bool modalActive = windows->m_ModalWindow != nullptr && !ignoreModal;
    GUIStatePropertiesCache cache;
    CacheGUIStateProperties(state, cache);
    const int type = state.GetCurrentEvent().type;
    if (type == kWinRepaint)
    {
        GUIWindow* hover =
            windows->m_ModalWindow != nullptr ? windows->m_ModalWindow.get() : windows->FindWindowUnderMouse(state);
        // Walks the list backwards so that the front window is painted last, over the others.
        // Hover is allowed only in the window under the mouse, and in none while a modal window
        // exists.
        for (auto it = windows->m_WindowList.rbegin(); it != windows->m_WindowList.rend(); ++it)
        {
            state.m_EternalGUIState->m_AllowHover = it->get() == hover && windows->m_ModalWindow == nullptr;
            (*it)->OnGUI(state);
        }
        state.m_EternalGUIState->m_AllowHover = !modalActive;
    }
    else if (type == kWinLayout)
    {
        auto& list = windows->m_WindowList;
        const size_t before = list.size();
        // Erasing a window also frees its script handles through the destructor.
        list.erase(
            std::remove_if(list.begin(), list.end(), [](const std::unique_ptr<GUIWindow>& w) { return !w->m_Used; }),
            list.end());
        if (list.size() != before)
            windows->m_LayersChanged = true;
        // With ignoreModal the flag was not cleared by BeginWindows, so it says nothing and the
        // modal window is kept.
        if (!ignoreModal && windows->m_ModalWindow != nullptr && !windows->m_ModalWindow->m_Used)
            windows->m_ModalWindow.reset();
        const bool modalFocused =
            windows->m_ModalWindow != nullptr && windows->m_ModalWindow->m_ID == windows->m_FocusedWindow;
        // FindWindow does not look at the modal window, hence the separate test; without it a
        // focused modal window would lose its focus on each layout.
        if (windows->FindWindow(windows->m_FocusedWindow) == nullptr && !modalFocused)
            windows->m_FocusedWindow = -1;
        if (windows->m_LayersChanged)
            windows->SortWindows();
        if (!ignoreModal && windows->m_ModalWindow != nullptr)
            windows->m_ModalWindow->OnGUI(state);
        for (size_t i = 0; i < windows->m_WindowList.size(); ++i)
            windows->m_WindowList[i]->OnGUI(state);
    }
    RestoreGUIStateProperties(state, state.GetCurrentEvent(), cache);
    // After layout the handles are kept, because BeginWindows for the next event calls a window
    // before the scripts have declared it again. With an active modal window they are kept for
    // RepaintModalWindow, which releases them.
    if (type != kWinLayout && !modalActive)
        windows->ReleaseScriptingObjects();
}

void RepaintModalWindow(GUIState& state)
{
    GUIWindowState* windows = WindowsOf(state);
    if (windows == nullptr || RefusedInsideAWindow(*windows))
        return;
    const int type = state.GetCurrentEvent().type;
    if (type == kWinRepaint)
    {
        // EndWindows switches hover off while a modal window is active, so it has to be allowed
        // again before that window is painted.
        state.m_EternalGUIState->m_AllowHover = true;
        if (windows->m_ModalWindow != nullptr)
            windows->m_ModalWindow->OnGUI(state);
    }
    if (type != kWinLayout)
        windows->ReleaseScriptingObjects();
}

// ---- dragging, order and focus ----

void DragWindow(GUIState& state, const Rectf& dragRect)
{
    GUIWindowState* windows = WindowsOf(state);
    if (windows == nullptr || windows->m_CurrentWindow == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    GUIWindow& window = *windows->m_CurrentWindow;
    // Requested on each event, before the switch, so that the id stays comparable with the hot
    // control stored at mouse down.
    const int id = state.GetControlID(0, kFocusTypePassive);
    InputEvent& event = state.GetCurrentEvent();
    int& hot = state.m_EternalGUIState->m_HotControl;
    // The event's own mouse position is relative to the window, which moves during the drag, so
    // the absolute one is used for the offset.
    const Vector2f mouse = state.m_ClipState.m_AbsoluteMousePosition;
    switch (GetEventTypeForControl(state, event, id))
    {
    case kWinMouseDown:
        if (!GUIRectContains(dragRect, event.mousePosition))
            return;
        hot = id;
        event.type = InputEvent::kUsed;
        // With an identity matrix, a mouse at (120, 80) and a corner at (100, 50) store (20, 30).
        // Dragging to (150, 90) then puts the corner at (130, 60).
        s_DragStartPos = mouse - Affine(window.m_Matrix, Vector2f(window.m_Position.x, window.m_Position.y));
        s_DragStartSize = Vector2f(window.m_Position.width, window.m_Position.height);
        return;
    case kWinMouseDrag:
    {
        if (hot != id)
            return;
        Matrix4x4f inverse = window.m_Matrix;
        // A matrix without an inverse, such as one with zero scale, gives no way back to window
        // coordinates, so the window stays where it is.
        if (!inverse.Invert_Full())
            return;
        const Vector2f corner = Affine(inverse, mouse - s_DragStartPos);
        window.m_Position = Rectf(corner.x, corner.y, s_DragStartSize.x, s_DragStartSize.y);
        // Tells the next DoWindow call to keep this position instead of the script's rectangle.
        window.m_MoveWindow = true;
        event.type = InputEvent::kUsed;
        return;
    }
    case kWinMouseUp:
        if (hot != id)
            return;
        hot = 0;
        event.type = InputEvent::kUsed;
        return;
    default:
        return;
    }
}

void BringWindowToFront(GUIState& state, int id)
{
    GUIWindowState* windows = WindowsOf(state);
    GUIWindow* window = windows != nullptr ? windows->FindWindow(id) : nullptr;
    if (window == nullptr)
        return;
    // Starting from 0 makes the new depth at most -1; depths 0, 1 and 2 give -1. Only the flag is
    // set here, so a callback can call this while a pass is walking the list, and the order
    // changes at a later sort.
    int smallest = 0;
    for (const std::unique_ptr<GUIWindow>& w : windows->m_WindowList)
        smallest = std::min(smallest, w->m_Depth);
    window->m_Depth = smallest - 1;
    windows->m_LayersChanged = true;
}

void BringWindowToBack(GUIState& state, int id)
{
    GUIWindowState* windows = WindowsOf(state);
    GUIWindow* window = windows != nullptr ? windows->FindWindow(id) : nullptr;
    if (window == nullptr)
        return;
    // The mirror image of BringWindowToFront: depths 0, 1 and 2 give 3, which sorts behind the
    // rest.
    int largest = 0;
    for (const std::unique_ptr<GUIWindow>& w : windows->m_WindowList)
        largest = std::max(largest, w->m_Depth);
    window->m_Depth = largest + 1;
    windows->m_LayersChanged = true;
}

void FocusWindow(GUIState& state, int id)
{
    GUIWindowState* windows = WindowsOf(state);
    if (windows == nullptr)
        return;
    // Focus never leaves a modal window.
    if (windows->m_ModalWindow != nullptr && windows->m_ModalWindow->m_ID != id)
        return;
    // The id is not checked against the list. If no window has it, EndWindows resets the focus to
    // -1 at the next layout.
    windows->m_FocusedWindow = id;
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    GUIWindowState* windows = WindowsOf(state);
    if (windows == nullptr)
        return nullptr;
    return windows->FindWindowOrModal(windows->m_FocusedWindow);
}

// ---- layout utilities ----

void MoveWindowFromLayout(GUIState& state, int id, const Rectf& rect)
{
    GUIWindowState* windows = WindowsOf(state);
    if (windows == nullptr)
        return;
    GUIWindow* window = windows->FindWindowOrModal(id);
    if (window == nullptr)
        return;
    const Rectf& p = window->m_Position;
    // The flag is set only for a real change; otherwise the next rectangle passed by the script
    // would be ignored for nothing.
    if (p.x != rect.x || p.y != rect.y || p.width != rect.width || p.height != rect.height)
    {
        window->m_Position = rect;
        window->m_MoveWindow = true;
    }
}

Rectf GetWindowRect(GUIState& state, int id)
{
    GUIWindowState* windows = WindowsOf(state);
    if (windows == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    GUIWindow* window = windows->FindWindowOrModal(id);
    return window != nullptr ? window->m_Position : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

Rectf GetWindowsBounds(GUIState& state)
{
    GUIWindowState* windows = WindowsOf(state);
    if (windows == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    // The start rectangle (largest x and y, most negative sizes) has its far edges at 0, so the
    // union's right and bottom edges never fall below 0.
    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = 0.0f, y1 = 0.0f;
    bool any = false;
    // Uses the stored positions as they are, without the windows' matrices. A single window at x
    // -50 with a width of 20 gives a width of 50, since the right edge stays at 0.
    const auto grow = [&](const GUIWindow& w)
    {
        any = true;
        x0 = std::min(x0, w.m_Position.x);
        y0 = std::min(y0, w.m_Position.y);
        x1 = std::max(x1, w.m_Position.x + w.m_Position.width);
        y1 = std::max(y1, w.m_Position.y + w.m_Position.height);
    };
    for (const std::unique_ptr<GUIWindow>& w : windows->m_WindowList)
        grow(*w);
    if (windows->m_ModalWindow != nullptr)
        grow(*windows->m_ModalWindow);
    // Without any window the untouched start rectangle is returned, which differs from the zero
    // rectangle given when no window state exists.
    if (!any)
        return Rectf(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    return Rectf(x0, y0, x1 - x0, y1 - y0);
}
} // namespace IMGUI
