/*
 * Dispatches input and repaint events to the GUI scripts of each display. SendQueuedEvents and
 * Repaint both end in DoGUIEvent, which runs the scripts without automatic layout first, then a
 * layout pass that gathers the depth of the others, then the real event: front to back for input
 * until one uses it, back to front for drawing. MonoBehaviourDoGUI wraps one script's OnGUI in the
 * matching begin and end calls. The display's GUIState carries the event through the passes, with
 * the keyboard state loaded before them and saved after.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>

namespace
{
enum
{
    kEventKeyDown = 4,
    kEventRepaint = 7,
    kEventLayout = 8
};

constexpr int kAutomaticLayout = 1;
constexpr int kNoAutomaticLayout = 0;
constexpr int kGameSkin = 0;

GUIManager* s_GUIManager = nullptr;

bool IsDisplayIndex(int displayIndex)
{
    return displayIndex >= 0 && displayIndex < kMaxGUIDisplays;
}

void RefuseDisplay(const char* caller, int displayIndex)
{
    ErrorString((std::string(caller) + ": GUI display index " + std::to_string(displayIndex) +
                 " is out of range 0-7; the event is not dispatched.")
                    .c_str());
}

bool BehaviourDoGUI(Object* object, int layoutType, int skin, int displayIndex)
{
    return static_cast<MonoBehaviour*>(object)->DoGUI(layoutType, skin, displayIndex);
}

ObjectGUIState& BehaviourObjectGUIState(Object* object)
{
    return static_cast<MonoBehaviour*>(object)->GetObjectGUIState();
}

GUIObjectWrapper WrapperFor(MonoBehaviour& behaviour)
{
    // Holds the instance id, not the pointer: a script may destroy another behaviour between the
    // passes.
    return GUIObjectWrapper{behaviour.GetInstanceID(), &BehaviourDoGUI, &BehaviourObjectGUIState};
}

bool CallDoGUI(const GUIObjectWrapper& wrapper, int layoutType, int displayIndex)
{
    // Looked up again on each call; a behaviour that is gone counts as not having used the event.
    Object* object = Object::IDToPointer(wrapper.instanceID);
    return object != nullptr && wrapper.doGUI(object, layoutType, kGameSkin, displayIndex);
}

// A clip pass around the window layer's drawing, as around each script's.
template<class Function>
void InClipPass(GUIState& state, Function function)
{
    // A balanced script pass leaves the clip stack empty, and Push refuses an empty stack, so the
    // windows need a root area of their own.
    state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
    function();
    state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
}

void IMGUIRenderOverlays(int displayIndex)
{
    if (s_GUIManager != nullptr)
        s_GUIManager->Repaint(displayIndex);
}

void IMGUISendQueuedEvents()
{
    if (s_GUIManager != nullptr)
        s_GUIManager->SendQueuedEvents();
}
} // namespace

GUIManager::GUIManager() = default;
GUIManager::~GUIManager() = default;

void GUIManager::AddGUIScript(BehaviourListNode& node)
{
    if (&node == m_GUIScripts.end())
        return;
    m_GUIScripts.push_back(node);
}

// ---- one event ----

void GUIManager::BuildWrappers(GUIState& state, int displayIndex, bool& usedByPlain)
{
    // Scripts with automatic layout are collected for the later passes; the others run right here,
    // with the event's real type and in list order, until one uses it.
    m_Wrappers.clear();
    // While the dialog is up, no listed script gets the event.
    if (Orvane::Component* dialog = GetUserAuthorizationManager().GetAuthorizationDialog())
    {
        if (MonoBehaviour* behaviour = dynamic_object_cast<MonoBehaviour>(static_cast<Object*>(dialog)))
            m_Wrappers.push_back(WrapperFor(*behaviour));
        return;
    }
    m_Wrappers.reserve(m_GUIScripts.size_slow());
    // Behaviours may add or remove GUI scripts while they run.
    SafeIterator iterator(m_GUIScripts);
    while (BehaviourListNode* node = iterator.Next())
    {
        auto* behaviour = static_cast<MonoBehaviour*>(node->GetData());
        // One bit per display: display 2 tests for 4.
        if ((behaviour->GetGUIDisplayTarget() & (1 << displayIndex)) == 0)
            continue;
        if (behaviour->GetUseGUILayout())
            m_Wrappers.push_back(WrapperFor(*behaviour));
        else if (!usedByPlain)
            usedByPlain = behaviour->DoGUI(kNoAutomaticLayout, kGameSkin, displayIndex);
    }
    (void)state;
}

bool GUIManager::SendInput(GUIState& state, int displayIndex, bool modal, bool usedByPlain)
{
    bool used = usedByPlain;
    if (m_SortedScripts.empty() || used)
        return used;
    const size_t count = m_SortedScripts.size();
    size_t i = 1;
    bool windowsBegun = false;
    for (auto it = m_SortedScripts.begin(); it != m_SortedScripts.end(); ++it, ++i)
    {
        // The windows take the event after the scripts of depth 0 or less and before the
        // others; with a modal window, or at the last script, at once.
        bool beginHere = false;
        if (!modal && i != count)
            beginHere = !windowsBegun && it->depth > 0;
        else
            beginHere = !windowsBegun;
        if (beginHere)
        {
            // Depths -1, 0 and 2 without a modal window: the windows begin before the third
            // script, and not at all if one of the first two uses the event.
            IMGUI::BeginWindows(state, true, !modal);
            windowsBegun = true;
        }
        used = CallDoGUI(it->wrapper, kAutomaticLayout, displayIndex);
        // Comes before the break, so a begun window pass is ended even when the event was used.
        if (beginHere)
            IMGUI::EndWindows(state, !modal);
        if (used)
            break;
    }
    return used;
}

void GUIManager::SendRepaint(GUIState& state, int displayIndex, bool modal)
{
    state.m_MouseUsed = 0;
    m_MouseUsed = false;
    IMGUI::BeginWindows(state, true, !modal);
    const size_t count = m_SortedScripts.size();
    size_t i = 1;
    bool windowsDrawn = false;
    // Back to front; the windows go right above the last script of depth 1 or more.
    for (auto it = m_SortedScripts.rbegin(); it != m_SortedScripts.rend(); ++it, ++i)
    {
        // At the last script this is rend; i == count is tested first, so it is not dereferenced
        // then. With depths -1, 0 and 2, drawing starts with 2 and the windows follow it, as the
        // next depth is 0.
        auto next = std::next(it);
        const bool drawAfter = !windowsDrawn && (i == count || next->depth <= 0);
        if (drawAfter)
            windowsDrawn = true;
        CallDoGUI(it->wrapper, kAutomaticLayout, displayIndex);
        if (drawAfter)
            InClipPass(state, [&] { IMGUI::EndWindows(state, !modal); });
    }
    // Drawn last, so it lies over the scripts and the other windows.
    if (modal)
        InClipPass(state, [&] { IMGUI::RepaintModalWindow(state); });
}

void GUIManager::CycleFocus(GUIState& state, int tab)
{
    std::vector<IDList*> lists;
    // With a focused window the cycle stays among that window's controls; otherwise it runs
    // through the scripts in depth order.
    if (IMGUI::GUIWindow* window = IMGUI::GetFocusedWindow(state))
        lists.push_back(&window->m_ObjectGUIState);
    else
    {
        lists.reserve(m_SortedScripts.size());
        for (const SortedScript& script : m_SortedScripts)
            if (Object* object = Object::IDToPointer(script.wrapper.instanceID))
                lists.push_back(&script.wrapper.getObjectGUIState(object));
    }
    state.CycleKeyboardFocus(lists, tab == 1);
}

void GUIManager::DoGUIEvent(InputEvent& event, bool frontToBack)
{
    const int d = event.displayIndex;
    if (!IsDisplayIndex(d))
    {
        RefuseDisplay("DoGUIEvent", d);
        return;
    }
    GUIKeyboardState& keyboard = m_KeyboardState[d];
    // Nobody to hear it: no script code runs, not even the scripts' event switch.
    if (GetUserAuthorizationManager().GetAuthorizationDialog() == nullptr && m_GUIScripts.empty())
    {
        // The keyboard's frame ends even though nothing was dispatched, as it does after a full
        // pass.
        keyboard.EndFrame();
        m_MouseUsed = false;
        return;
    }
    if (!GUIStatePushDisplayIndex(d))
        return;
    GUIState& state = GetSpecificGUIState(d);
    state.SetEvent(event);
    // Keyboard state is kept per display in the manager; what the scripts change is written back
    // after the passes.
    keyboard.LoadIntoGUIState(state);
    state.BeginFrame(1.0f);

    // A locked cursor is moved far off, so no control on screen finds it inside.
    if (ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && screen->GetLockCursor() == kCursorLocked)
        state.GetCurrentEvent().mousePosition = Vector2f(-10000.0f, -10000.0f);

    // The layout pass overwrites the type and a control may mark it used, so the tests below need
    // the original.
    const int savedType = state.GetCurrentEvent().type;
    int tab = 0;
    // Holds for characters 9 (tab) and 25, as 9 | 16 = 25; the lowest modifier bit picks the other
    // direction.
    if (savedType == kEventKeyDown && (state.GetCurrentEvent().character | 0x10) == 0x19)
        tab = (state.GetCurrentEvent().modifiers & 1) != 0 ? -1 : 1;

    bool usedByPlain = false;
    // Must come before the type is switched to layout: scripts without automatic layout handle the
    // event inside this call.
    BuildWrappers(state, d, usedByPlain);
    const IMGUI::GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows.get();
    // Read once, so that the begin and end calls of the passes below get the same flag even if a
    // script opens a modal window meanwhile.
    const bool modal = windows != nullptr && windows->HasModalWindow();
    m_SortedScripts.clear();

    if (!m_Wrappers.empty())
    {
        state.GetCurrentEvent().type = kEventLayout;
        IMGUI::BeginWindows(state, true, !modal);
        for (const GUIObjectWrapper& wrapper : m_Wrappers)
        {
            // An earlier script in this pass may have destroyed it.
            if (Object::IDToPointer(wrapper.instanceID) == nullptr)
                continue;
            CallDoGUI(wrapper, kAutomaticLayout, d);
            // m_Depth is read right after the script's call, before the next script can set its
            // own.
            m_SortedScripts.push_back(SortedScript{state.m_OnGUIState.m_Depth, wrapper});
        }
        InClipPass(state, [&] { IMGUI::EndWindows(state, !modal); });
        // Stable: equal depths keep the order of the script list.
        m_SortedScripts.sort([](const SortedScript& a, const SortedScript& b) { return a.depth < b.depth; });
        // Also undoes a used mark that a script set during layout.
        state.GetCurrentEvent().type = savedType;
    }

    bool used = usedByPlain;
    if (frontToBack)
    {
        // The manager's flag spans events: a press or release adds to it, and a repaint clears it.
        state.m_MouseUsed = m_MouseUsed;
        used = SendInput(state, d, modal, usedByPlain);
        // Clicking on nothing removes keyboard focus.
        if (savedType == InputEvent::kMouseDown && !used)
            state.m_MultiFrameGUIState.m_KeyboardControl = 0;
        if (savedType == InputEvent::kMouseDown || savedType == InputEvent::kMouseUp)
            state.m_MouseUsed = state.m_MouseUsed || used;
    }
    else
        SendRepaint(state, d, modal);

    // Focus moves only when no script used the key itself.
    if (tab != 0 && !used && !m_SortedScripts.empty())
        CycleFocus(state, tab);

    // After CycleFocus, so that a changed focus is saved with the rest.
    keyboard.SaveFromGUIState(state);
    keyboard.EndFrame();
    m_MouseUsed = state.m_MouseUsed != 0;
    if (m_MouseUsed)
    {
        // The scripts' next pointer pass then finds nothing under the mouse.
        const ScriptingMethodMono& setMouseMoved = GetCoreScriptingClasses().sendMouseEventsSetMouseMoved;
        if (!setMouseMoved.IsNull())
        {
            ScriptingInvocationNoArgs invocation(setMouseMoved);
            invocation.Invoke();
        }
    }
    // Tells the caller the outcome; SendQueuedEvents picks the events to remove by it.
    event.type = state.GetCurrentEvent().type;
    GUIStatePopDisplayIndex();
}

// ---- the player loop's calls ----

void GUIManager::Repaint(int displayIndex)
{
    if (!IsDisplayIndex(displayIndex))
    {
        RefuseDisplay("Repaint", displayIndex);
        return;
    }
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    // The display's last input supplies the mouse position and modifiers for drawing.
    InputEvent repaint = m_LastInputEvent[displayIndex];
    repaint.type = kEventRepaint;
    repaint.displayIndex = displayIndex;
    DoGUIEvent(repaint, false);
}

void GUIManager::SendQueuedEvents()
{
    GUIEventManager* queue = GetGUIEventManagerPtr();
    if (queue == nullptr)
        return;
    // Updated before dispatch; a display for which the queue has no event keeps its older one.
    for (int d = 0; d < kMaxGUIDisplays; ++d)
        if (const InputEvent* last = queue->GetLastEventForDisplay(d))
            m_LastInputEvent[d] = *last;
    m_UsedQueueIndices.clear();
    // The queue may grow while its events are dispatched; the length is read every time.
    for (int i = 0; i < queue->GetEventCount(); ++i)
    {
        // A copy: the queue may change during dispatch, and DoGUIEvent writes the resulting type
        // into its argument.
        InputEvent copy = queue->GetEventAtIndex(i);
        if (copy.type == InputEvent::kMouseMove)
            continue;
        ProcessEventForCursorFlash(copy);
        DoGUIEvent(copy, true);
        if (copy.type == InputEvent::kUsed)
            m_UsedQueueIndices.push_back(i);
    }
    // From the back, so that the remaining indices stay valid: with 1 and 3 used, removing 1 first
    // would make 3 name the former 4.
    for (auto it = m_UsedQueueIndices.rbegin(); it != m_UsedQueueIndices.rend(); ++it)
        queue->RemoveEventAtIndex(*it);
}

void GUIManager::ProcessEventForCursorFlash(const InputEvent& event)
{
    if (event.type != InputEvent::kMouseDown && event.type != InputEvent::kMouseUp && event.type != kEventKeyDown)
        return;
    if (!IsDisplayIndex(event.displayIndex))
        return;
    if (TimeManager* time = GetTimeManagerPtr())
        m_CursorFlashTime[event.displayIndex] = static_cast<float>(time->GetRealtime());
}

float GUIManager::GetCursorFlashTime(int displayIndex) const
{
    return IsDisplayIndex(displayIndex) ? m_CursorFlashTime[displayIndex] : 0.0f;
}

void GUIManager::SetDidGUIWindowsEatLastEvent(bool eaten, int displayIndex)
{
    if (IsDisplayIndex(displayIndex))
        m_DidGUIWindowsEatLastEvent[displayIndex] = eaten;
}

bool GUIManager::GetDidGUIWindowsEatLastEvent(int displayIndex) const
{
    return IsDisplayIndex(displayIndex) && m_DidGUIWindowsEatLastEvent[displayIndex];
}

// ---- the manager's life ----

void InitGUIManager()
{
    gPlayerLoopCallbacks.IMGUIRenderOverlays = &IMGUIRenderOverlays;
    gPlayerLoopCallbacks.IMGUISendQueuedEvents = &IMGUISendQueuedEvents;
    // A second call replaces the former manager instead of leaking it.
    delete s_GUIManager;
    s_GUIManager = new GUIManager();
    for (int d = 0; d < kMaxGUIDisplays; ++d)
        InitGUIState(d);
}

void CleanupGUIManager()
{
    // Cleared only while it still points here, so a callback installed by other code survives.
    if (gPlayerLoopCallbacks.IMGUIRenderOverlays == &IMGUIRenderOverlays)
        gPlayerLoopCallbacks.IMGUIRenderOverlays = nullptr;
    if (gPlayerLoopCallbacks.IMGUISendQueuedEvents == &IMGUISendQueuedEvents)
        gPlayerLoopCallbacks.IMGUISendQueuedEvents = nullptr;
    for (int d = 0; d < kMaxGUIDisplays; ++d)
        CleanupGUIState(d);
    delete s_GUIManager;
    s_GUIManager = nullptr;
    CleanupGlobalGUIState();
}

GUIManager* GetGUIManagerPtr()
{
    return s_GUIManager;
}

// ---- one OnGUI call ----

bool MonoBehaviourDoGUI(int displayIndex, ObjectGUIState& objectState, int layoutType, int skin,
                        ScriptingMethodMono onGUI, PPtr<MonoBehaviour> behaviourReference)
{
    MonoBehaviour* behaviour = behaviourReference;
    if (behaviour == nullptr || !IsDisplayIndex(displayIndex))
        return false;
    ScriptingObjectPtr instance = behaviour->GetInstance();
    // Taken before the call, since OnGUI may destroy the behaviour; nothing after the call goes
    // through its pointer.
    const int instanceID = behaviour->GetInstanceID();
    GUIState& state = GetSpecificGUIState(displayIndex);
    const IMGUIScriptingClasses& classes = GetIMGUIScriptingClasses();

    state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
    state.BeginOnGUI(objectState);
    if (!classes.guiUtilityBeginGUI.IsNull())
    {
        ScriptingInvocation begin(classes.guiUtilityBeginGUI);
        begin.arguments.AddInt(skin);
        begin.arguments.AddInt(instanceID);
        begin.arguments.AddInt(layoutType);
        begin.Invoke();
    }

    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocationNoArgs call(onGUI);
    call.object = instance;
    call.logContext = instanceID;
    call.Invoke(&exception, false);

    if (exception == nullptr)
    {
        if (!classes.guiUtilityEndGUI.IsNull())
        {
            ScriptingInvocation end(classes.guiUtilityEndGUI);
            end.arguments.AddInt(layoutType);
            end.Invoke();
        }
        // Closes in the reverse order of the opening: script side, GUI state, clip state.
        state.EndOnGUI();
        state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
        return state.GetCurrentEvent().type == InputEvent::kUsed;
    }

    bool handled = false;
    if (!classes.guiUtilityEndGUIFromException.IsNull())
    {
        ScriptingInvocation fromException(classes.guiUtilityEndGUIFromException);
        fromException.arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
        // The script side may claim the exception as handled; then it is not logged and the
        // event's used state is still reported.
        handled = fromException.Invoke<bool>(nullptr);
    }
    // The exception may have skipped any number of pops, so the clip stack is emptied without the
    // balance check.
    state.m_ClipState.EndThroughException();
    state.EndOnGUI();
    if (!handled)
    {
        Scripting::LogException(exception, instanceID, "");
        return false;
    }
    return state.GetCurrentEvent().type == InputEvent::kUsed;
}
